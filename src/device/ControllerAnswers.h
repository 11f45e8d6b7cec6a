#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>

#include <functional>
#include <memory>
#include <optional>

class DeviceHub;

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
// owed (owe()), on the line of the device they come from (DeviceLine::owe,
// the one record of what a device owes, whichever family asked), under the
// controllers' rule: an acknowledgement is owed by the command and offset
// it names, an error answer by its command (it does not always name the
// offset). An owed answer is nobody's: the reply routes and parsers take it
// from the line before a wait or a slot hears it (DeviceHub::takeOwedAnswer),
// no wait takes it (takes()), and it ends nothing (isForeign(): the request
// out then goes on being resent). A request whose answer could not be told
// from one owed (of its command: an error answer names no offset) is asked
// through ask(): it sends nothing until what is owed of its command has
// come or stopped being owed, and its wait goes on then. Answers stop being
// owed once a wait of the device takes an answer (nothing owed comes after
// that), once a wait is put for the same command and offset without ask()
// (its answer and an owed one are alike: the first to come is taken), when
// the device leaves, and at the time given. GUI thread only.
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
    };

    ControllerAnswers() = default;
    ControllerAnswers(const ControllerAnswers &) = delete;
    ControllerAnswers &operator=(const ControllerAnswers &) = delete;
    ~ControllerAnswers() { *m_alive = false; }

    // The lines the answers owed are kept on (the hub's own).
    void setHub(DeviceHub *hub) { m_hub = hub; }

    // Puts `wait` behind the waits of device `deviceId`.
    void await(qint32 deviceId, Wait wait);
    // A request of device `deviceId`: puts `wait` and then runs `write`
    // (which writes the request) once nothing the device owes could be
    // taken for its answer (DeviceLine::afterOwed): within the call when
    // nothing is; else the request keeps its turn and sends nothing until
    // the answers owed of its command have come, stopped being owed or
    // lapsed, or the device has gone, and `write` runs then, as a task of
    // its own (it finds its device gone then, if it has). Returns whether
    // it waits. The owner's drop() meanwhile drops it, unwritten.
    bool ask(qint32 deviceId, Wait wait, std::function<void()> write);
    // Every wait of `owner`, on any device, ends unheard; a request of its
    // waiting in ask() is never written.
    void drop(const void *owner);
    // Every wait on device `deviceId` ends unheard (the device left).
    void dropDevice(qint32 deviceId);

    // The request for `command` (at `offset`, where its wait named one) of
    // device `deviceId` was given up: up to `answers` of its answers may
    // still come, until `untilMs` on the scheduler's clock; they are owed
    // on the device's line.
    void owe(qint32 deviceId, quint16 command, std::optional<quint32> offset, int answers, qint64 untilMs);
    // The name a request for `command` (at `offset`) owes under on its
    // line (DeviceLine::Owed::request): a request of the same name asked
    // there makes what the one given up owes its own.
    static quint64 requestName(quint16 command, std::optional<quint32> offset);
    // The controllers' rule: whether `report` (header at byte 2) is an
    // answer to the request for `command` (at `offset`): an
    // acknowledgement naming both, or an error answer naming the command.
    static bool answers(const QByteArray &report, quint16 command, std::optional<quint32> offset);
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
    // A wait was put for `command` at `offset`: what one like it owes
    // lapses.
    void asked(qint32 deviceId, quint16 command, std::optional<quint32> offset);
    // A wait of `deviceId` took its answer: nothing owed comes after it.
    void answeredInOrder(qint32 deviceId);
    bool isOwed(qint32 deviceId, const QByteArray &report) const;

    QHash<qint32, QList<Wait>> m_waits;
    // The requests waiting in ask(), by their number, and their owners.
    QHash<quint64, const void *> m_held;
    quint64 m_asks = 0;
    DeviceHub *m_hub = nullptr;
    // Gone with the answers: a request let go after them is not written.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
