#include "SNorrowKBLightView.h"

#include "device/KData.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"

#include <QShowEvent>
#include <QVBoxLayout>

SNorrowKBLightView::SNorrowKBLightView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &given)
    : QWidget(parent)
    , m_hub(hub)
{
    // Both editors speak to one keyboard.
    const SNorrowKBPages pages = given.openedOn(hub);
    setObjectName(pages.name + QStringLiteral("LightView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);

    m_lightView = new SNorrowKBCombineLightView(hub, this, pages);
    m_singlelightView = new SNorrowKBSingleLightView(hub, this, pages);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, topMargin, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_lightView);
    layout->addWidget(m_singlelightView);
    m_singlelightView->hide();

    QPointer<SNorrowKBLightView> self(this);
    m_lightView->clickHandle = [self] {
        if (self)
            self->showLightView(true);
    };
    m_singlelightView->clickHandle = [self] {
        if (self)
            self->showLightView(false);
    };
}

SNorrowKBLightView::~SNorrowKBLightView() = default;

void SNorrowKBLightView::showLightView(bool single)
{
    QWidget *wanted = single ? static_cast<QWidget *>(m_singlelightView) : m_lightView;
    QWidget *other = single ? static_cast<QWidget *>(m_lightView) : m_singlelightView;
    // The leaving editor hides first, so its transfers see it gone before
    // the other one starts its own.
    // The effects on screen give way to the per-key colours: shown again,
    // they send their record once more.
    if (single && m_lightView->isVisible())
        m_lightView->sendEffectWhenShownAgain();
    other->hide();
    wanted->show();
    wanted->raise();
}

void SNorrowKBLightView::reload()
{
    showLightView(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable == 1);
}

QWidget *SNorrowKBLightView::shownEditor() const
{
    return m_singlelightView->isHidden() ? static_cast<QWidget *>(m_lightView) : m_singlelightView;
}

void SNorrowKBLightView::setVisible(bool visible)
{
    if (visible && isHidden())
        reload();
    QWidget::setVisible(visible);
}

void SNorrowKBLightView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window restored from its minimised state shows the editor the
    // user left on screen.
    if (!event->spontaneous())
        reload();
}
