#include "kit/BaseVC.h"

#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace {

// The click-blocking cover laid over a page while a child page is shown.
class ChildPageCover : public QWidget
{
public:
    explicit ChildPageCover(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_NoMousePropagation);
        setAutoFillBackground(false);
    }

protected:
    void mousePressEvent(QMouseEvent *e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent *e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent *e) override { e->accept(); }
    void wheelEvent(QWheelEvent *e) override { e->accept(); }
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
    verison->setStyleSheet(QStringLiteral("color: rgba(255,255,255,153); background: transparent;"));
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

void BaseVC::placeVersionLabel()
{
    verison->adjustSize();
    verison->move(width() - 10 - verison->width(), height() - 10 - verison->height());
    verison->raise();
}

void BaseVC::fillChildren()
{
    if (overlayView)
        overlayView->setGeometry(rect());
    if (currentChildViewController)
        currentChildViewController->setGeometry(rect());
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
        page->setGeometry(opener->rect());
        page->show();
        page->raise();
        opener->verison->lower();
        opener->currentChildViewController = page;
        if (completion)
            completion(page);
        emit opener->childPagePresented(page);
    });
}
