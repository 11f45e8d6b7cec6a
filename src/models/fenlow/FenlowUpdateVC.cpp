/*
 * Builds the Fenlow's firmware page on the block transport page and registers it by name with the
 * page factory, where it uses the shared transport.
 */
#include "models/fenlow/FenlowUpdateVC.h"

#include "models/fenlow/FenlowDataManager.h"

#include "kit/KLayerView.h"
#include "kit/PageFactory.h"

#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>

FenlowUpdateVC::FenlowUpdateVC(HidRequestTransport *transport, QWidget *parent)
    : BlockTransportUpdatePage(transport ? transport : &FenlowDataManager::shared(), {DeviceType::S_Fenlow}, parent)
{
}

void FenlowUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("FenlowUpdateVC"), [] { return new FenlowUpdateVC; });
}

QLabel *FenlowUpdateVC::makeLabel(int fontSize, QWidget *parent)
{
    QLabel *label = Kit::makeTitleLabel(parent, fontSize);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setFrameShape(QFrame::NoFrame);
    label->setAutoFillBackground(false);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

namespace {

constexpr int fenlowCornerRadius = 4;

// Keeps a view's rounded clip in step with its size.
class FenlowCornerClip : public QObject
{
public:
    // The view is the parent, so the filter is deleted with it. The first mask is set here because
    // no resize may follow.
    explicit FenlowCornerClip(QWidget *view) : QObject(view) { apply(view); }
    static void apply(QWidget *view)
    {
        QPainterPath path;
        path.addRoundedRect(QRectF(view->rect()), fenlowCornerRadius, fenlowCornerRadius);
        // A mask is a fixed region that does not grow with its widget, so it has to be computed
        // again from the new rectangle after each resize.
        view->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply(static_cast<QWidget *>(watched));
        // False passes the event on, so the view still handles its own resize.
        return false;
    }
};

} // namespace

void FenlowUpdateVC::roundCorners(QWidget *view)
{
    // A dynamic property marks a view already handled; without it each further call would install
    // another filter doing the same work.
    static const char *const clipped = "tallowinRoundedCorners";
    if (!view || view->property(clipped).toBool())
        return;
    view->setProperty(clipped, true);
    if (auto *layer = qobject_cast<KLayerView *>(view))
        layer->setCornerRadius(fenlowCornerRadius);
    view->installEventFilter(new FenlowCornerClip(view));
}
