#include "keyboard/views/KeyboardEnableCheck.h"

#include "device/DeviceHub.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "kit/KOpenConfigView.h"
#include "platform/Logging.h"

#include <QWidget>

KeyboardEnableCheck::KeyboardEnableCheck(DeviceHub *hub, QWidget *host)
    : QObject(host), m_hub(hub), m_host(host), m_block(hub, this)
{
}

KeyboardEnableCheck::~KeyboardEnableCheck()
{
    // A read out ends here unheard: the keyboard's next operation goes on.
    if (const auto endTurn = std::exchange(m_endTurn, nullptr))
        endTurn(false, {});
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
    m_keyboard = keyboard;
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
    QPointer<KeyboardEnableCheck> self(this);
    PavlinAnswerTurn::inTurn(m_hub, m_keyboard, this, [self](const TurnQueue::End &end) {
        if (!self || !self->m_block.hasKeyboard())
            return end(false, {});
        self->m_endTurn = end;
        const bool sent = self->m_block.readEnableByte([self](std::optional<quint8> enable, const QString &error) {
            if (!self)
                return;
            // Told first; then the keyboard's next operation goes (a check
            // that goes meanwhile gives its turn back as it goes).
            if (!enable) {
                debugLog() << (QStringLiteral("读取失败: ") + error);
                emit self->checked(std::unexpected(error));
            } else {
                if (*enable == 0)
                    self->showOpenConfigOverlay();
                emit self->checked(*enable);
            }
            if (self)
                if (const auto endTurn = std::exchange(self->m_endTurn, nullptr))
                    endTurn(bool(enable), error);
        });
        if (!sent)
            if (const auto endTurn = std::exchange(self->m_endTurn, nullptr))
                endTurn(false, {});
    })([](bool, const QString &) {});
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
