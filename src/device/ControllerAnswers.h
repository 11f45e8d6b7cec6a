#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <optional>

// The answers the controllers' requests wait for, by the device each went
// to. A controller's answer names the command it answers in its header's
// command parameters (and, for a read or a write of its configuration
// block, the offset asked); an error answer names the command it refuses.
// A requester puts the wait for its answer here, on the device it writes
// to, before it writes; the controller reply parser and the controller
// families' data managers hand every answer of a device to that device's
// waits before anything else hears it:
// - an answer completes the oldest wait of the device it came from that
//   names its command (and its offset, where the wait names one); no other
//   device's wait hears it, whatever the kind of either device;
// - an error answer fails the oldest wait of its device that names the
//   command it refuses; one that names no command (0) fails the device's
//   wait when exactly one is out, else nothing;
// - an answer or error answer of a device that has waits, but that none of
//   them takes (the late answer of a request given up, another command's),
//   is foreign: it ends nothing, and the device's pending request goes on
//   being resent (isForeign()); an acknowledgement of a device whose waits
//   are all for answers of another status is not foreign.
// A wait takes the controller's acknowledgements (status 4) or, naming
// another status, the answers of that kind (bootStatus: a read from flash,
// such as a version word; dockVersionStatus: the dock's version); an answer
// of another status never ends it.
// A wait ends once: it is taken out before its completion runs, and a wait
// its owner drops is never called.
//
// A request given up unanswered (its resends spent) may still be answered,
// once per sending, and a controller answers in order: those answers are
// owed (owe()). An owed answer is nobody's: no wait takes it, no slot hears
// it, and it ends nothing (the request out then goes on being resent). An
// acknowledgement is owed by the command and offset it names, an error
// answer by its command (it does not always name the offset). Answers stop
// being owed once a wait of the device takes an answer (nothing owed comes
// after that), once a wait is put for the same command and offset (its
// answer and an owed one are alike: the first to come is taken, as before),
// when the device leaves, and at the time given. GUI thread only.
class ControllerAnswers
{
public:
    struct Wait {
        // The command asked (the answer's command parameters).
        quint16 command = 0;
        // The offset the answer must name (none: any).
        std::optional<quint32> offset = {};
        std::function<void(const QByteArray &payload)> answered = {};
        // An error answer refused the request.
        std::function<void()> refused = {};
        // Who drops it (drop()); never dereferenced.
        const void *owner = nullptr;
        // The status of the answer it takes (okStatus or bootStatus).
        quint16 status = okStatus;
    };
    enum class Heard {
        NotAwaited, // the device has no wait: the answer goes where it did before
        Taken,      // a wait of the device took it
        Foreign,    // the device has waits, none takes it: it ends nothing
        Owed,       // owed to a request given up: nobody hears it
    };

    // Puts `wait` behind the waits of device `deviceId`.
    void await(qint32 deviceId, Wait wait);
    // Every wait of `owner`, on any device, ends unheard.
    void drop(const void *owner);
    // Every wait on device `deviceId` ends unheard (the device left).
    void dropDevice(qint32 deviceId);

    // The request for `command` (at `offset`, where its wait named one) of
    // device `deviceId` was given up: up to `answers` of its answers may
    // still come, until `untilMs` on the clock (setClock()).
    void owe(qint32 deviceId, quint16 command, std::optional<quint32> offset, int answers, qint64 untilMs);
    // The clock the owed answers' time is read on (none: they never lapse).
    void setClock(std::function<qint64()> now) { m_now = std::move(now); }
    // For a requester whose transport matches the answers to its own
    // requests (it puts no wait here) and owes here what its requests
    // given up may still bring:
    // - the request for `command` (at `offset`) was asked of device
    //   `deviceId`: what one like it owes lapses, as when a wait is put;
    void asked(qint32 deviceId, quint16 command, std::optional<quint32> offset);
    // - one of its requests took an answer of device `deviceId`: nothing
    //   owed by the device comes after it;
    void answeredInOrder(qint32 deviceId) { m_owed.remove(deviceId); }
    // - whether an answer of device `deviceId` naming `command` and
    //   `offset` (a refusal, `refused`: by its command alone) is owed, by
    //   the requester's own reading of the answer's status; when it is, it
    //   is counted as come (it ends nothing and nobody hears it).
    bool takeOwedAnswer(qint32 deviceId, bool refused, quint16 command, quint32 offset)
    {
        return takeOwed(deviceId, refused ? errorStatus : okStatus, command, offset);
    }
    bool awaits(qint32 deviceId) const { return m_waits.contains(deviceId); }
    int waitCount(qint32 deviceId) const { return int(m_waits.value(deviceId).size()); }

    // An answer of device `deviceId` to `command` at `offset`, with status
    // `status` (okStatus or bootStatus).
    Heard answer(qint32 deviceId, quint16 command, quint32 offset, const QByteArray &payload,
                 quint16 status = okStatus);
    // An error answer of device `deviceId` naming `command` (0: none).
    Heard error(qint32 deviceId, quint16 command);
    // Whether `report` (a controller's input report, header at byte 2) is
    // an answer or an error answer that no wait of device `deviceId` would
    // take while the device has waits.
    bool isForeign(qint32 deviceId, const QByteArray &report) const;
    // Whether `report` (header at byte 2) is an acknowledgement or an error
    // answer that a wait of device `deviceId` takes.
    bool takes(qint32 deviceId, const QByteArray &report) const;

    // The status words of the controllers' answers.
    static constexpr quint16 okStatus = 0x0004;
    static constexpr quint16 errorStatus = 0x0005;
    static constexpr quint16 bootStatus = 0x0000;
    // The dock's version answer (status byte 0x22), which names no command
    // (a wait for it names command 0).
    static constexpr quint16 dockVersionStatus = 0x0022;

private:
    // The index of the wait of `deviceId` that takes the answer (of status
    // `status`, or an error answer); -1: none.
    qsizetype find(qint32 deviceId, quint16 status, quint16 command, quint32 offset) const;
    // The owed entry an answer of `status` (okStatus or errorStatus) would
    // be taken as; -1: none.
    qsizetype findOwed(qint32 deviceId, quint16 status, quint16 command, quint32 offset) const;
    // Takes it as owed, when it is.
    bool takeOwed(qint32 deviceId, quint16 status, quint16 command, quint32 offset);

    QHash<qint32, QList<Wait>> m_waits;
    struct Owed {
        quint16 command = 0;
        std::optional<quint32> offset;
        int answers = 0;
        qint64 untilMs = 0;
    };
    QHash<qint32, QList<Owed>> m_owed;
    std::function<qint64()> m_now;
};
