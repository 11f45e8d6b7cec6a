#include "kit/BaseVC.h"

#include "kit/KLayerView.h"
#include "kit/OverlayView.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

// The click-blocking cover laid over a page while a child page is shown.
class ChildPageCover : public QWidget
{
public:
    explicit ChildPageCover(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        setAutoFillBackground(false);
        OverlayView::markAsCover(this);
    }

    // The child page's own background, painted where the page does not
    // reach (a window larger than the page); none until the page is there.
    void takeBackgroundOf(QWidget *page)
    {
        if (!page || page->width() < 1 || page->height() < 1)
            return;
        // Its top right corner holds only its background.
        const QImage corner = page->grab(QRect(page->width() - 1, 0, 1, 1)).toImage();
        if (!corner.isNull())
            m_background = corner.pixelColor(0, 0);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!m_background.isValid())
            return;
        QPainter p(this);
        p.fillRect(rect(), m_background);
    }
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }

private:
    QColor m_background;
};

} // namespace

BaseVC::BaseVC(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    noDataView = new QLabel(this);
    noDataView->hide();
    verison = new QLabel(this);
    verison->setObjectName(QStringLiteral("versionLabel"));
    QFont f = verison->font();
    f.setPixelSize(10);
    verison->setFont(f);
    Kit::setTextColor(verison, QColor(255, 255, 255, 153));
    verison->setText(versionText());
    verison->adjustSize();
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] { refreshUI(); });
}

BaseVC::~BaseVC() = default;

QString BaseVC::versionText()
{
    QString version = QCoreApplication::applicationVersion();
    if (version.isEmpty())
        version = QStringLiteral("1");
    QString build = qApp ? qApp->property("buildNumber").toString() : QString();
    if (build.isEmpty())
        build = QStringLiteral("1");
    return version + QStringLiteral(" (") + build + QLatin1Char(')');
}

int BaseVC::versionLabelTop() const { return height() - 10 - verison->sizeHint().height(); }

void BaseVC::placeVersionLabel()
{
    verison->adjustSize();
    verison->move(width() - 10 - verison->width(), height() - 10 - verison->height());
    verison->raise();
}

QRect BaseVC::childPageRect(const BaseVC *child) const
{
    if (!child || child->growsWithWindow())
        return rect();
    const QSize size = this->size().boundedTo(QSize(largestPageWidth, largestPageHeight));
    return QRect(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void BaseVC::fillChildren()
{
    if (overlayView)
        overlayView->setGeometry(rect());
    if (currentChildViewController)
        currentChildViewController->setGeometry(childPageRect(currentChildViewController));
    if (auto *cover = dynamic_cast<ChildPageCover *>(overlayView.data()))
        cover->takeBackgroundOf(currentChildViewController);
    placeChildVersionLabel();
}

bool BaseVC::showsOwnVersion() const
{
    const auto *opener = qobject_cast<const BaseVC *>(parentWidget());
    if (!opener || opener->currentChildViewController.data() != this)
        return true;
    return geometry() == opener->rect() && opener->showsOwnVersion();
}

void BaseVC::placeChildVersionLabel()
{
    if (!currentChildViewController)
        return;
    // One version label, in the window's corner: that of the outermost page
    // reaching the corner. A child page filling this one shows its own when
    // this one shows its own; one smaller than this page (or inside a page
    // smaller than the window) leaves it to the page whose label is in the
    // corner, kept above the cover.
    BaseVC *child = currentChildViewController;
    const bool fills = child->showsOwnVersion();
    child->verison->setVisible(fills);
    if (fills)
        verison->lower();
    else if (showsOwnVersion())
        verison->raise();
    child->placeChildVersionLabel();
}

void BaseVC::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    installHandlers();
    isCurrent = true;
}

void BaseVC::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    isCurrent = false;
}

void BaseVC::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeVersionLabel();
    fillChildren();
}

void BaseVC::dismiss()
{
    if (dismissHandler)
        dismissHandler();
}

void BaseVC::closeChildPage()
{
    QPointer<BaseVC> self(this);
    Scheduler::instance()->schedule(0, [self] {
        if (!self)
            return;
        if (self->overlayView) {
            self->overlayView->hide();
            self->overlayView->deleteLater();
            self->overlayView = nullptr;
        }
        if (self->currentChildViewController) {
            BaseVC *child = self->currentChildViewController;
            self->currentChildViewController = nullptr;
            child->hide();
            child->deleteLater();
            self->verison->raise();
        }
    }, this);
}

void BaseVC::presentChildPage(const QString &pageClass, PageStep configure, PageStep completion)
{
    closeChildPage();
    QPointer<BaseVC> opener(this);
    Scheduler::instance()->schedule(0, [opener, pageClass, configure = std::move(configure),
                                        completion = std::move(completion)] {
        if (!opener)
            return;
        auto *cover = new ChildPageCover(opener);
        cover->setGeometry(opener->rect());
        cover->show();
        if (opener->overlayView)
            opener->overlayView->deleteLater();
        opener->overlayView = cover;

        BaseVC *page = PageFactory::create(pageClass);
        if (configure)
            configure(page);
        page->setParent(opener);
        page->setGeometry(opener->childPageRect(page));
        page->show();
        page->raise();
        // The keyboard focus leaves the page now covered: Tab and Enter
        // act on the page shown (from its start), never on the one below.
        if (QWidget *focus = QApplication::focusWidget(); focus && opener->isAncestorOf(focus))
            page->setFocus(Qt::OtherFocusReason);
        cover->takeBackgroundOf(page);
        opener->currentChildViewController = page;
        opener->placeChildVersionLabel();
        if (completion)
            completion(page);
        emit opener->childPagePresented(page);
    });
}
