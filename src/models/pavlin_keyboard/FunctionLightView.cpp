#include "models/pavlin_keyboard/FunctionLightView.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

FunctionLightView::FunctionLightView(HIDManager *hub, QWidget *parent)
    : QWidget(parent), m_hub(hub ? hub : HIDManager::shared())
{
    m_lightView = new KeyboardLightEffectView(m_hub, this);
    m_singlelightView = new KeyboardLightView(m_hub, this);
    m_channel = new PavlinKeyboardChannel(m_hub, this);
    m_config = KSaveKeyData::shared().currentPavlinKbConfig;
}

FunctionLightView::~FunctionLightView() = default;

bool FunctionLightView::isWriting() const { return m_channel->isBusy(); }

void FunctionLightView::showLightMode(bool custom) { m_custom = custom; }

void FunctionLightView::refreshFromModel() { m_config = KSaveKeyData::shared().currentPavlinKbConfig; }

QByteArray FunctionLightView::flagPacket(bool custom)
{
    return PavlinWriteConfigManager::makePacket(1, 1, ledCustomEnableOffset, QByteArray(1, custom ? '\1' : '\0'));
}

void FunctionLightView::showEvent(QShowEvent *event) { QWidget::showEvent(event); }
void FunctionLightView::resizeEvent(QResizeEvent *) { placeShownView(); }
void FunctionLightView::placeShownView() {}
void FunctionLightView::writeFlag(bool) {}
