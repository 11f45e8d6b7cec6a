#pragma once

#include "gamepad/ControllerMacroTransfer.h"

#include "device/RecordMacroFunRecord.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ConfigTransferLink;
class ControllerWriteLine;
class GamepadDevice;

// The owner of one controller's macro transfers: the macro tab starts its
// reads and writes here and observes them, so leaving the tab (Back, home,
// the carousel turned, the tab rebuilt) neither cancels a write nor skips
// the table save that follows it. A change runs to its end in this object:
// the bind table (and the macro's region and steps) written, the slot's
// table in memory and what this computer keeps with it (the macro cache)
// updated once the controller took it, then the save command; the caller's
// observer hears each stage while it is still there.
//
// Every operation goes to the controller connected when it was asked for
// (or the one setDevice() names), all its requests (the table, the erase,
// the steps, the save), whatever card the carousel shows before it ends;
// it fails once that controller has gone. Every operation takes one turn in the controller's line of writes (the
// ControllerWriteLine its field writers share, or a family's own queue,
// setTurns()): it starts once the writes asked before it have ended, and
// writes asked for while it runs wait for it. Each operation ends exactly
// once and its caller hears how; one that was still waiting when its owner
// went ends with ChunkedTransfer::cancelledText(). GUI thread only.
class ControllerMacroWriter : public QObject
{
    Q_OBJECT
public:
    using LinkMaker = std::function<ConfigTransferLink *(QObject *owner)>;
    // One turn among the controller's writes: `finished` is called once
    // the turn's work has ended.
    using Turn = std::function<void(std::function<void()> finished)>;
    using Turns = std::function<void(Turn turn)>;
    using Done = ControllerMacroTransfer::Done;

    // `makeLink` unset: a GamepadTransferLink on the program's hub.
    explicit ControllerMacroWriter(const LinkMaker &makeLink = {}, QObject *parent = nullptr);
    ~ControllerMacroWriter() override;

    // The line this writer's operations take turns in (the controller's;
    // without one, a line of its own).
    void setLine(std::shared_ptr<ControllerWriteLine> line);
    // A family's own queue of the controller's writes, in place of a line.
    void setTurns(Turns turns) { m_turns = std::move(turns); }
    // The controller every operation goes to (its write session's); unset:
    // the controller connected when the operation is asked for.
    void setDevice(const std::shared_ptr<GamepadDevice> &device)
    {
        m_device = device;
        m_hasDevice = device != nullptr;
    }

    // Whether an operation is on its way or waiting for its turn.
    bool isBusy() const;

    // What a change of the slot's bind table keeps once the controller
    // took it, whoever is still there to see it.
    struct Change {
        // The slot's bind table as it becomes.
        QList<RecordMacroContent> table = {};
        // Where the slot's table is kept in memory (unset: nowhere).
        std::function<RecordMacroFunRecord &()> slotTable = {};
        // What this computer keeps with it (the macro cache), run once the
        // table was taken, before the save.
        std::function<void()> taken = {};
        // Puts back what `taken` kept when the controller did not keep the
        // change (its save refused), before the failure is told.
        std::function<void()> refused = {};
        // Runs once the save was taken, after this turn has ended (a
        // family's follow-up of a bind, in its own turn).
        std::function<void()> saved = {};
        // The macro's steps as the controller held them before the change
        // (an edit of a bound macro; unset: it held none): put back in the
        // macro's region when the change is refused after they were
        // overwritten.
        std::optional<QList<RecordContent>> previousSteps = {};
    };
    // How the caller follows the change (each guarded by the caller).
    struct Observer {
        // The table is on the controller and kept; its save goes next.
        std::function<void()> taken = {};
        // Saved, or the failure of the step that failed.
        std::function<void(const Done &)> ended = {};
    };

    // Writes the bind table with `macro` bound (ControllerMacroTransfer::
    // writeMacro), then its steps, then saves.
    void writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                    const QList<RecordMacroContent> &records, quint32 key, bool unbind, bool keepOffset,
                    Change change, Observer observer);
    // Writes the bind table whole (the records, then empty ones up to four),
    // then saves.
    void writeTable(Change change, Observer observer);
    // Reads the slot's bind table from the controller, taken as the slot's
    // in memory (`slotTable`, when set) once read; a read whose `context`
    // has gone when its turn comes is not sent.
    void readTable(std::function<RecordMacroFunRecord &()> slotTable, QPointer<QObject> context,
                   std::function<void(const ControllerMacroTransfer::TableResult &)> completion);
    // Reads every record's steps (ControllerMacroTransfer::readAll). A read
    // whose `context` has gone when its turn comes is not sent (its
    // completion is not called).
    void readAll(const QList<RecordMacroContent> &records, QPointer<QObject> context,
                 std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion);

    // Whether what the controller holds of its macros is not known: a
    // change's request went unanswered and so did the read after it. Until
    // readTable() succeeds the caller changes nothing there.
    bool outcomeUnknown() const { return m_unknown; }
    // Told when a change that went unanswered was read back and the
    // controller holds what it held before.
    static QString notTakenText();

    // `record` holding `records` as the slot's bind table (empty entries
    // after them).
    static void setTable(RecordMacroFunRecord &record, const QList<RecordMacroContent> &records);

signals:
    // The last operation has ended and none waits.
    void idle();

private:
    // Ends an operation's turn, then tells its caller (`tell`).
    using Finished = std::function<void(std::function<void()> tell)>;
    using Operation = std::function<void(Finished finished)>;
    // One operation asked for and not ended.
    struct Open {
        bool ended = false;
        std::function<void(const QString &)> cancel;
    };
    // Puts one operation in line; `cancel` ends it when this writer goes
    // before it has ended.
    void run(Operation operation, std::function<void(const QString &)> cancel);
    // Steps to put back: the macro's region and its steps as they were.
    using HeldSteps = std::optional<std::pair<quint16, QList<RecordContent>>>;
    // One change on its way, in its turn.
    struct Ongoing {
        Change change;
        Observer observer;
        Finished finished;
        // The table the controller held before (when known), and the
        // macro's steps its region held.
        std::optional<QList<RecordMacroContent>> before;
        HeldSteps steps;
        // Where the macro's steps go and what they are (a bind of a macro).
        std::optional<quint16> region;
        QList<RecordContent> written;
    };
    using Op = std::shared_ptr<Ongoing>;
    // Ends the change's turn, then tells its caller `r`.
    static void tell(const Op &op, const Done &r);
    // The table written: kept, then saved. A refused save puts back
    // `before` (when known) and `steps`, in memory and on the controller,
    // and what this computer kept with it, before the failure is told.
    void tableTaken(const Op &op);
    void saveEnded(const Op &op, const Done &r, bool again);
    void saveRefused(const Op &op, const QString &why);
    // The bind table went unanswered: what the controller holds is read.
    void tableUnanswered(const Op &op);
    // The macro's erase or steps ended with `w` after its table was taken.
    void stepsEnded(const Op &op, const Done &w);
    // Neither a request nor the read after it answered: told once, and
    // nothing more is written until the table is read.
    void unknown(const Op &op, bool tookTable);
    // Puts back on the controller (unsaved, in this turn) the table it
    // held before, then the macro's steps; `then` runs after.
    void putBack(const QList<RecordMacroContent> &before, HeldSteps steps, std::function<void()> then);
    static QList<RecordMacroContent> tableOf(const RecordMacroFunRecord &record);

    ConfigTransferLink *m_link;
    ControllerMacroTransfer *m_transfer;
    std::shared_ptr<ControllerWriteLine> m_line;
    Turns m_turns;
    QList<std::shared_ptr<Open>> m_open;
    bool m_closing = false;
    std::weak_ptr<GamepadDevice> m_device;
    bool m_hasDevice = false;
    bool m_unknown = false;
};
