#pragma once

#include "device/DataManagerFamily.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class Scheduler;

// The line of one physical HID device (one device id): every request to
// the device, from every family that speaks through it (a Tamsk adapter
// carries its keyboard's and its mouse's), takes a turn on it, one turn
// out at a time, in the order asked. A turn is one whole exchange of its
// family (a transaction: key reports off, the commands, key reports on),
// so an answer that comes while a turn is out is that turn's: nothing has
// to guess whose it is from the card shown. A turn waits, it is never
// refused for another's being out.
//
// A turn starts within ask() when the line is free and nothing waits, else
// when every turn asked before it has ended. It is out until end(turn) is
// called for it (once its last answer is in, or it gave up); end() of a
// turn still waiting takes it out of the line, unstarted. Ending a turn
// twice, or one not of this line, does nothing. Whoever sends on the line
// holds it (a std::shared_ptr from DeviceHub::line()) from the moment the
// request is asked for to its end: the line outlives its device's removal
// while anyone holds it.
//
// When the device goes (deviceGone(), from the hub at its removal) nothing
// waits for it: the turn out and every waiting turn that was asked with a
// `gone` handler end at once, each told (in the order asked), and a turn
// asked from then on is told within its ask. A turn asked without one is
// its family's to end: out, it stays out until its family ends it (a family
// that hears the removal itself); waiting, it starts in its turn, to find
// its device gone. GUI thread only.
class DeviceLine
{
public:
    using Turn = quint64;
    using Start = std::function<void(Turn turn)>;
    // The turn has ended, unanswered, because its device has gone.
    using Gone = std::function<void(Turn turn)>;

    explicit DeviceLine(qint32 deviceId) : m_deviceId(deviceId) {}
    ~DeviceLine();
    DeviceLine(const DeviceLine &) = delete;
    DeviceLine &operator=(const DeviceLine &) = delete;

    qint32 deviceId() const { return m_deviceId; }

    // Puts a turn of `family` in line; `start` runs when it comes, or
    // `gone` once the device has gone (at once when it has).
    Turn ask(DataManagerFamily family, Start start, Gone gone = {});
    void end(Turn turn);
    // The device has gone (see above). Once only; later calls do nothing.
    void deviceGone();
    bool isGone() const { return m_gone; }

    // The family whose turn is out; none while the line is free.
    std::optional<DataManagerFamily> holder() const;
    bool isOut(Turn turn) const { return m_out && m_out->turn == turn; }
    bool isFree() const { return !m_out; }
    int waiting() const { return int(m_waiting.size()); }

    // The answers the device still owes to requests that have ended (a
    // packet written again and answered for an earlier sending, or one
    // given up on at its time-out), whichever family sent them: the one
    // record of them for the device. Each family declares how its answers
    // are told apart (the rule), the record keeps them:
    // - an owed answer is nobody's: takeOwed() says so of a report the
    //   rule of an entry owed still takes (and counts it as come),
    //   whichever family's turn is out then;
    // - a family that names its requests (a controller's: command and
    //   offset) owes under that name, and a request whose answer could not
    //   be told from one owed (Owed::alike) waits before it is written
    //   (afterOwed()) until what is owed has come or lapsed: else the first
    //   of the two to come would be taken for its own. A request of the
    //   same name asked all the same (asked()) takes what is owed for its
    //   own: that entry is owed no more;
    // - a device that answers in order owes nothing more of what came
    //   before once a request takes its answer (answeredInOrder()).
    // Nothing is owed past its time, nor once the device has gone.
    struct Owed {
        // Whether `report` is one of these answers.
        std::function<bool(const QByteArray &report)> matches;
        // Owed until then, on the scheduler's clock.
        qint64 untilMs = 0;
        // How many of them may come (one per sending).
        int answers = 1;
        // The name of the request they answer (0: none).
        quint64 request = 0;
        // The device answers in order (see answeredInOrder()).
        bool inOrder = false;
        // Whether the answer of a request named `request` could be taken
        // for one of these (none: a request of the same name alone).
        std::function<bool(quint64 request)> alike = {};
    };
    void owe(Owed owed);
    void owe(std::function<bool(const QByteArray &report)> matches, qint64 untilMs)
    {
        owe(Owed{.matches = std::move(matches), .untilMs = untilMs});
    }
    bool takeOwed(const QByteArray &report, qint64 nowMs);
    // Whether `report` would be taken as owed (nothing is counted).
    bool isOwed(const QByteArray &report, qint64 nowMs) const;
    // A request named `request` was asked on the line.
    void asked(quint64 request);
    // A request of a device that answers in order took its answer.
    void answeredInOrder();
    // Whether an answer is owed still at `nowMs`.
    bool owes(qint64 nowMs) const;
    // Whether an answer owed at `nowMs` could be taken for that of a
    // request named `request` (Owed::alike).
    bool owesLike(quint64 request, qint64 nowMs) const;
    // Runs `go` once nothing owed on the line could be taken for the answer
    // of a request named `request`: at once (within the call) when nothing
    // is; else once those answers have come (takeOwed()), stopped being
    // owed (asked(), answeredInOrder()), lapsed at their time on `clock`,
    // or the device has gone, as a task of its own on `clock`. The request
    // keeps whatever turn it holds meanwhile and sends nothing. Whoever
    // gives the request up meanwhile makes `go` do nothing (its own
    // check): the wait ends at the latest when what it waits for lapses.
    // Returns whether it waits.
    bool afterOwed(quint64 request, Scheduler *clock, std::function<void()> go);
    // Whether a request waits for answers owed (afterOwed()).
    bool hasWaiting() const { return !m_afterOwed.isEmpty(); }

private:
    struct Asked {
        Turn turn = 0;
        DataManagerFamily family = DataManagerFamily::SNorrowKB;
        Start start;
        Gone gone;
    };
    void next();

    qint32 m_deviceId;
    Turn m_turns = 0;
    std::optional<Asked> m_out;
    QList<Asked> m_waiting;
    // The index of the entry owed at `nowMs` that takes `report`; -1: none.
    qsizetype findOwed(const QByteArray &report, qint64 nowMs) const;

    QList<Owed> m_owed;
    // Whether `o` could be taken for the answer of a request named
    // `request`.
    static bool isAlike(const Owed &o, quint64 request);
    // The requests waiting for what is owed (afterOwed()), in the order
    // they asked; those that need wait no more go, and the clock is set
    // for the earliest lapse that lets one go.
    struct AfterOwed {
        quint64 request = 0;
        std::function<void()> go;
    };
    void releaseAfterOwed();
    QList<AfterOwed> m_afterOwed;
    Scheduler *m_clock = nullptr;
    std::weak_ptr<Scheduler *> m_clockAlive;
    quint64 m_lapseTask = 0;
    // Gone with the line: a lapse task of a line gone does nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    // next() is on the stack: a turn that ends while it starts is followed
    // by the loop there.
    bool m_advancing = false;
    bool m_gone = false;
};
