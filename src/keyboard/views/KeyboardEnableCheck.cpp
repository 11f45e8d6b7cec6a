#include "keyboard/views/KeyboardEnableCheck.h"

#include "device/DeviceHub.h"
#include "kit/KOpenConfigView.h"
#include "platform/Logging.h"

#include <QWidget>

KeyboardEnableCheck::KeyboardEnableCheck(DeviceHub *hub, QWidget *host)
    : QObject(host), m_hub(hub), m_host(host), m_block(hub, this)
{
}

void KeyboardEnableCheck::holdOff()
{
    if (!m_hub)
        return;
    m_canShow = false;
    if (m_holdOff)
        m_hub->scheduler()->cancel(*m_holdOff);
    m_holdOff = m_hub->scheduler()->schedule(holdOffMs, [this] {
        m_holdOff.reset();
        m_canShow = true;
    }, this);
}

void KeyboardEnableCheck::schedule(const KeyboardTarget &keyboard)
{
    if (!m_canShow || !m_hub || m_pendingRead || !keyboard.device())
        return;
    m_block.address(keyboard);
    m_pendingRead = m_hub->scheduler()->schedule(readDelayMs, [this] {
        m_pendingRead.reset();
        read();
    }, this);
}

void KeyboardEnableCheck::read()
{
    // Its keyboard gone (unplugged, perhaps plugged back as a new device):
    // nothing is read, nothing shown.
    if (!m_block.hasKeyboard())
        return;
    m_block.readEnableByte([this](std::optional<quint8> enable, const QString &error) {
        if (!enable) {
            debugLog() << (QStringLiteral("读取失败: ") + error);
            emit checked(std::unexpected(error));
            return;
        }
        if (*enable == 0)
            showOpenConfigOverlay();
        emit checked(*enable);
    });
}

void KeyboardEnableCheck::showOpenConfigOverlay()
{
    // Only over the page that asked, while it is on screen.
    if (!m_host || m_overlay || !m_host->isVisible())
        return;
    QWidget *window = m_host->window();
    auto *overlay = new KKBOpenConfigView(window);
    overlay->updateKeyboardImage();
    overlay->showOver(window);
    m_overlay = overlay;
}
