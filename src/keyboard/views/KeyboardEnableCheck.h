#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <optional>

#include "keyboard/views/KeyboardColourBlock.h"
#include "kit/KOpenConfigView.h"
#include "platform/Scheduler.h"

class DeviceHub;
class QWidget;

// The check that the keyboard's custom configuration is switched on: after
// a change that needs it, and only when no rebuild of the panel happened in
// the last second, the profile's enable byte (1 byte at offset 36) is read
// 0.9 s later from the keyboard the change went to; a 0 puts the
// keyboard's "open the configuration" overlay over the host's window while
// the host is on screen. A failed read is logged ("读取失败: "); a check
// whose keyboard has gone by then ends quietly, reading nothing. The read
// is one of the keyboard's operations (PavlinAnswerTurn): it waits for
// what is out on that keyboard to end.
class KeyboardEnableCheck : public QObject
{
    Q_OBJECT
public:
    static constexpr int holdOffMs = 1000;
    static constexpr int readDelayMs = 900;

    KeyboardEnableCheck(DeviceHub *hub, QWidget *host);
    ~KeyboardEnableCheck() override;

    // The panel was rebuilt: checks are skipped for the next second.
    void holdOff();
    bool canShow() const { return m_canShow; }
    // Schedules a check of `keyboard` when allowed (see above).
    void schedule(const KeyboardTarget &keyboard);
    // The overlay shown by the last check, while it is up.
    KKBOpenConfigView *overlay() const { return m_overlay; }

signals:
    // The read ended: the byte, or the error.
    void checked(const std::expected<quint8, QString> &result);

private:
    void read();
    void showOpenConfigOverlay();

    QPointer<DeviceHub> m_hub;
    QPointer<QWidget> m_host;
    KeyboardColourBlock m_block;
    // The keyboard the check reads.
    KeyboardTarget m_keyboard;
    bool m_canShow = false;
    std::optional<Scheduler::TaskId> m_holdOff;
    std::optional<Scheduler::TaskId> m_pendingRead;
    // Ends the read's turn (the block says nothing once this check goes).
    std::function<void(bool, const QString &)> m_endTurn;
    QPointer<KKBOpenConfigView> m_overlay;
};
