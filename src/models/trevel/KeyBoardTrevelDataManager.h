#pragma once

#include "device/GamepadHeader.h"
#include "device/DeviceType.h"

class DeviceHub;
#include "models/snorrow/SNorrowKBDataManager.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <map>
#include <optional>

// The reply hub of the Trevel keyboard, one per device hub (registered for
// the Trevel keyboard's reports).
//
// A report goes, in this order: while a firmware update runs, to
// onUpdateResponse (byte 1 = 5, the 16-byte header at byte 2, the payload
// from byte 18); a version reply (byte 1 = 5, byte 4 = 0x21, at least 61
// bytes) to the keyboard reply hub's version waiter; a 16-byte-header reply
// to the sendPacket() waiter of its token; everything else, in the 8-byte
// form, to the one keyboard reply hub (SNorrowKBDataManager), whose
// one-shot waiters and key-report guards the SNorrow and Trevel pages
// share. That hub writes its requests for a Trevel keyboard behind the
// Trevel prefix (81 04).
//
// sendPacket() waiters are one-shot: each ends once, with its answer, a
// time-out, the keyboard's removal or a refusal to send. An answer is
// matched by its token (the header's cmd_params and offset); failing that,
// by cmd_params alone when exactly one waiter has it; failing that, by the
// one unnamed waiter. GUI thread only.
class KeyBoardTrevelDataManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int answerTimeoutMs = KeyboardBlockFraming::answerTimeoutMs;

    using Result = std::expected<QByteArray, QString>;
    using Waiter = std::function<void(const Result &)>;

    struct ResponseToken {
        quint16 cmdParam = 0;
        quint32 offset = 0;
        auto operator<=>(const ResponseToken &) const = default;
    };

    // The hub of `hub` (made on first use, owned by the hub); nullptr
    // without a hub. `hub` nullptr: the program's hub.
    static KeyBoardTrevelDataManager *of(DeviceHub *hub = nullptr);
    ~KeyBoardTrevelDataManager() override;

    // The keyboard reply hub the command replies go to.
    SNorrowKBDataManager *keyboard() const { return m_keyboard; }
    DeviceHub *hub() const;

    void handleInputReport(const QByteArray &report);
    void parseUpdateReply(const QByteArray &report);
    void parseCommandReply(const QByteArray &report);

    // Sends `packet` (behind 0x81 and, when asked, the mode byte) and waits
    // for its 16-byte-header answer: a 1-byte packet waits under (that
    // byte, 0); one of 16 bytes or more under (u16 at bytes 0-1, u32 at
    // bytes 12-15); any other is the unnamed waiter (replacing an earlier
    // one). The waiter gets the answer's bytes from 18 on.
    void sendPacket(const QByteArray &packet, bool withModeByte, Waiter done, int timeoutMs = answerTimeoutMs);
    bool hasWaiters() const { return !m_pending.empty() || m_current.has_value(); }

    // --- Firmware update (set by the update engine) ------------------------------
    bool isUpdating = false;
    std::function<void(const GamepadHeader &, const QByteArray &)> onUpdateResponse;

    static QString noDeviceText() { return SNorrowKBDataManager::noDeviceText(); }
    static QString noAnswerText() { return SNorrowKBDataManager::noAnswerText(); }
    static QString deviceLostText() { return SNorrowKBDataManager::deviceLostText(); }
    static QString replacedText() { return SNorrowKBDataManager::replacedText(); }

private:
    explicit KeyBoardTrevelDataManager(DeviceHub *hub);

    struct Pending {
        Waiter done;
        quint64 serial = 0;
        quint64 timer = 0;
    };
    // Takes the waiter out (timer cancelled) and ends it with `result`.
    void end(Pending p, const Result &result);
    void failAll(const QString &reason);
    quint64 arm(std::optional<ResponseToken> token, int timeoutMs);

    QPointer<DeviceHub> m_hub;
    QPointer<SNorrowKBDataManager> m_keyboard;
    std::map<ResponseToken, Pending> m_pending;
    std::optional<Pending> m_current;
    quint64 m_serial = 0;
};
