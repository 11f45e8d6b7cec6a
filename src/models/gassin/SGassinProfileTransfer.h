#pragma once

#include "models/gassin/SGassinModel.h"

#include "gamepad/ControllerMacroTransfer.h"

#include "device/RecordMacroFunRecord.h"

#include <QJsonArray>
#include <QList>
#include <QObject>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class ControllerMacroTransfer;
class ControllerWriteLine;
class GamepadTransferLink;
class GamepadWriteConfigManager;

// What the SGassin profile list moves to and from the controller: the
// three slots as one 2768-byte block (45-byte pieces, each with its CRC,
// then the save once every piece is acknowledged), a load (the block, then
// each macro of the loaded profile bound in the slot's whole macro table
// as the previous macros left it, then one save), and a slot's macros read
// for a copy. A stored macro that does not decode, has more than 1000
// steps or cannot be bound is skipped and the others go on; a block that
// is not acknowledged ends the load before any macro or save, and a macro
// the controller does not take ends it before the save (the controller
// keeps what it held).
//
// Each operation is made on the controller connected when it is asked for
// (its kind, platform and slot with it) and takes one turn in that
// controller's line of writes (ControllerWriteSession::lineOf()): it starts
// once the writes asked before it have ended, and writes asked for while it
// runs wait for it; all its requests go to that controller, whatever card is
// shown by then (it ends as the device lost once that controller has gone).
// Each ends exactly once in its completion, after its turn has ended; one
// still waiting when its owner goes (the program's end) ends cancelled. GUI
// thread.
//
// The profile page does not own its transfers: shared() is owned by the
// controller's write session, so leaving the page during a load or a write
// does not cut it short. The page observes through completions guarded by
// itself.
class SGassinProfileTransfer : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString &error)>;

    explicit SGassinProfileTransfer(QObject *parent = nullptr);
    ~SGassinProfileTransfer() override;

    // The transfer the controller's write session owns (made at the first
    // ask).
    static SGassinProfileTransfer &shared();

    // An operation is on its way or waiting for its turn.
    bool isBusy() const;

    // The block of `rows`; the values the slots share come from `shared`
    // when given (what the controller last reported).
    static std::optional<QByteArray> blockOf(const QList<SGassinSlotModel> &rows,
                                             const std::optional<SGassinModel> &shared);

    // Writes `rows`, then (`save`) the save command.
    void writeSlots(const QList<SGassinSlotModel> &rows, const std::optional<SGassinModel> &shared, bool save,
                    Done done);
    // Writes `rows` and then the macros of `rows[slot]` into that slot,
    // then the save. `table` hears the slot's macro table as written.
    // `former` gives the macros the slot held (as readSlotMacros() read
    // them): a macro write that fails after its region was erased puts back
    // the steps those held there.
    void load(const QList<SGassinSlotModel> &rows, const std::optional<SGassinModel> &shared, int slot,
              std::function<void(const QList<RecordMacroContent> &table)> table, Done done,
              std::function<QJsonArray()> former = {});
    // Reads the steps of slot `slot`'s bound macros, as stored profiles
    // keep them (a failed read gives none). `table` is asked for the slot's
    // macro table in the read's turn, once the writes asked before it have
    // ended.
    void readSlotMacros(int slot, std::function<RecordMacroFunRecord()> table,
                        std::function<void(const QJsonArray &)> done);

    // The bind records of a slot's macro table in use.
    static QList<RecordMacroContent> boundMacros(const RecordMacroFunRecord &table);

private:
    // Runs `operation` in its turn, its requests addressed to the controller
    // connected now; it calls `finished` once it has ended (the turn is
    // over before its caller is told). `dropped` runs instead, with the
    // reason, when the turn never comes or that controller has gone.
    using Finished = std::function<void()>;
    void inTurn(std::function<void(Finished finished)> operation, std::function<void(const QString &why)> dropped);
    void writeSlotsNow(const QByteArray &block, bool save, Done done);
    void loadNow(const QByteArray &block, int slot, QList<QJsonValue> macros, QList<RecordMacroContent> records,
                 std::function<void(const QList<RecordMacroContent> &)> table, Done done,
                 std::function<QJsonArray()> former);
    // Writes back the steps of the `former` macros whose regions a failed
    // load erased, one after another; then `then`.
    void putBackErased(QList<QJsonValue> former, std::function<void()> then);
    void readSlotMacrosNow(int slot, QList<RecordMacroContent> records, std::function<void(const QJsonArray &)> done);
    // The operation's controller, its slot `slot`.
    ControllerMacroLayout::Target withSlot(int slot) const;

    // The slot's macro table as written, or the error of the macro the
    // controller did not take (the macros after it are not sent).
    using MacrosWritten = std::expected<QList<RecordMacroContent>, QString>;
    void writeMacros(QList<QJsonValue> macros, QList<RecordMacroContent> records,
                     std::function<void(const MacrosWritten &)> done);

    // The link of every request; addressed, for each operation, to the
    // controller connected when it was asked for.
    GamepadTransferLink *m_link;
    ControllerMacroTransfer *m_macros;
    GamepadWriteConfigManager *m_writer = nullptr;
    // The regions the running load's macro writes erased (or were about to).
    QList<quint16> m_erased;
    bool m_busy = false;
    int m_queued = 0;
    // The lines this transfer took turns in (the controller's line is made
    // anew when another controller is connected).
    QList<std::weak_ptr<ControllerWriteLine>> m_lines;
};
