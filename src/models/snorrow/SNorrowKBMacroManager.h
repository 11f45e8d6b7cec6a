#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataModel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class SNorrowKBDataManager;
struct ChunkedTransferFraming;

// What a macro operation does to the macro and to the selected key.
enum class MacroOperation : quint8 {
    save = 0,    // write the record (new slot or its own) and bind it to the key
    unbind = 1,  // clear the key's binding
    remove = 2,  // erase the macro's slot and clear every binding to it
    rewrite = 3, // write the record into its own slot, bindings unchanged
};

// How a macro operation ended: the keyboard holds what it asked (`done`),
// it does not (`refused`: an error answer, a step that could not go, or
// what was read back after silence), or that is not known (`unknown`: the
// keyboard answered neither the operation in time nor the read after it).
enum class MacroEnd : quint8 { done, refused, unknown };

// The SNorrow keyboard's macros in its flash: one record per 1024-byte slot
// (a 64-byte header, then 4 bytes per step), a slot known by its byte
// offset in the macro area, which is also what a key binding (mapping type
// 4) holds. Reads, writes, binds, unbinds and erases records through the
// keyboard's reply hub, records moving in 54-byte chunks on the one chunked
// engine. The key operated on is the selected one (KData's firmware key
// index, or the accessory key of KSaveKeyData's quorlKeyInfo).
//
// Every operation ends exactly once in its completion; one runs at a time
// (a second is refused with false). The local binding copies change only
// after the keyboard acknowledged the change. Silence is not a refusal: a
// bind, unbind, delete or rewrite whose answer did not come in time is
// settled by what the keyboard holds, read back on it (the key's entry,
// the slot's header; a rewrite's whole record): held, it ends as
// acknowledged; not held, refused; that read unanswered too, unknown, and
// it stays this keyboard's unknown operation until a read of it succeeds
// (readBack). GUI thread only.
class PavlinKBDevice;

class SNorrowKBMacroManager : public QObject
{
    Q_OBJECT
public:
    // The key an operation runs on, taken when the operation is asked for:
    // a keyboard key (its firmware key index) or an accessory key (its
    // record and key number).
    struct SelectedKey {
        int keyIndex = 0;
        bool accessory = false;
        int record = 0;
        int keyNumber = 0;
    };
    // The key selected now (KData's keyCode, KSaveKeyData's quorlKeyInfo).
    static SelectedKey selectedKey();

    static constexpr quint32 macroFlag = 0x20200902;
    static constexpr int chunkSize = 54;
    static constexpr int headerSize = 64;
    static constexpr int slotSize = 1024;
    static constexpr int slotCount = 32;
    static constexpr int maxSteps = (slotSize - headerSize) / 4; // 240
    static constexpr quint8 mappingMacro = 4;

    // How one family's macros differ: the store they are kept in, the
    // number of slots, the layout that names the selected key, how a record
    // is read and whether a written one is read back. The default is the
    // SNorrow keyboard's.
    struct Family {
        MacroDeviceType kind = MacroDeviceType::SNorrowPavlinKb;
        int slotTotal = slotCount;
        KeyLayoutTable layout = KeyLayoutTable::Default;
        // A record is read from its slot's start in chunks of 54 until
        // 64 + 4 x steps bytes are in (the step count taken from the first
        // chunk); a record without steps is read and not listed. Otherwise
        // the 64-byte header, then the steps; no steps fail the read.
        bool wholeRecordReads = false;
        // A written record is read back and compared before the key is bound.
        bool verifyWrites = false;
        // With every slot taken, key reports go back on (0x08/1) and
        // macroLimitReached() is emitted; the operation fails.
        bool limitSwitchesReportsOn = false;
        // A keyboard key's binding (0xA3) names its address in the header's
        // offset and carries the 12 bytes alone (otherwise the address
        // leads the payload and the header's offset is 0).
        bool bindingAddressInHeader = false;
    };

    // The manager of the keyboard `data` speaks to (SNorrowKBDataManager::
    // device(); made on first use, owned by the hub's keyboardOwner()):
    // each keyboard's macro operations, their queue and the macros read are
    // its own, and every operation goes to that keyboard, whichever is
    // shown when it runs. Without a keyboard, the hub's own (which keeps
    // the family the first call named, for every keyboard's manager).
    static SNorrowKBMacroManager *of(SNorrowKBDataManager *data);
    static SNorrowKBMacroManager *of(SNorrowKBDataManager *data, const Family &family);
    const Family &family() const { return m_family; }
    // Whether `offset` is one of this family's slots.
    bool isSlot(quint64 offset) const { return offset % slotSize == 0 && offset < quint64(slotSize) * m_family.slotTotal; }
    static QString macroLimitText() { return QStringLiteral("最多支持8个宏"); }
    // Told when an operation and the read after it went unanswered.
    static QString unknownText();

    // Macros read by the last readMacros() and added by later saves.
    QList<MacroDataModel> macroArrs;
    // Called after a key binding changed in the local copies.
    std::function<void()> handleMacroComplete;

    bool isBusy() const { return m_busy; }
    // Whether a user's operation (a save, bind, rename or delete) runs or
    // waits; userOperationsEnded() follows the end of the last one.
    bool userOperationsOut() const { return m_userRunning || !m_userOps.isEmpty(); }
    // The manager of `data`'s keyboard if one was made (none: nothing of
    // its runs).
    static SNorrowKBMacroManager *existing(SNorrowKBDataManager *data);

    // Reads every macro some key is bound to (keyboard keys of `profile`,
    // accessory keys of `accessories`: what this keyboard was read to
    // hold), each once, in ascending slot order; false when a record fails
    // (wrong tag, 0 or more than 240 steps, a transfer error): the macros
    // before it stay. The bindings are this keyboard's from then on (its
    // acknowledged binds change them): a new macro never goes into a slot
    // one of them runs, whatever the store on this computer knows.
    void readMacros(const KeyboardMappingInfo &profile, const QList<QUORL_KEYBOARD_MAPPING_INFO> &accessories,
                    std::function<void(bool)> completion);
    // The same with the profile being edited and the accessory records last
    // read, as they are when asked.
    void readMacros(std::function<void(bool)> completion);
    // The operation on the key selected now.
    void performMacroOperation(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                               std::function<void(bool)> completion);
    void performMacroOperation(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                               SelectedKey key, std::function<void(bool)> completion);
    // The same, hearing how it ended (an unknown end is false above).
    using Ended = std::function<void(MacroEnd)>;
    void perform(const MacroDataModel &model, MacroOperation operation, const QString &oldName, SelectedKey key,
                 Ended ended);

    // Whether an operation of this keyboard ended unknown and no read of
    // what it left has succeeded since: what its key runs is not known.
    bool hasUnknownOutcome() const { return m_unknown.has_value(); }
    // What that operation left unknown: what its key runs (a bind, an
    // unbind, a delete), or a rewrite's record: its steps (or how it runs),
    // or only its name (the record otherwise the one the slot held). None
    // while nothing is unknown.
    enum class UnknownPart : quint8 { key, steps, name };
    std::optional<UnknownPart> unknownPart() const;
    // Reads back what the unknown operation left (its key's entry, its
    // slot's header) and ends as it would have: done (the store and the
    // local copies follow, as on an acknowledgement), refused (not held),
    // unknown (unanswered again). Without one, done at once.
    void readBack(Ended ended);

    // A macro operation the user asked for on `key`, held by the manager
    // (and so by the keyboard's hub) rather than by the page that asked:
    // key reports off, the operation, `then` after a success, key reports
    // back on. It runs to its end whatever becomes of the page; the page
    // hears the end while it is there (`context`, `limited` when every slot
    // was taken); a failure whose page went is told on the page shown. One
    // runs at a time: another asked for meanwhile waits and runs after it,
    // in the order asked. When the hub ends, those not ended end failed.
    // An operation that ends unknown keeps its `then` for the read that
    // settles it (readAgain), which runs it when the keyboard holds the
    // change.
    using Then = std::function<void(std::function<void(bool)> done)>;
    using UserDone = std::function<void(MacroEnd end, bool limited)>;
    void runUserOperation(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                          SelectedKey key, Then then, QObject *context, UserDone done);
    // readBack() as a user operation (key reports off around it, in line
    // behind those waiting), for a page's "Read again" and for the read a
    // page makes before a macro write while the outcome is unknown.
    void readAgain(QObject *context, UserDone done);
    ~SNorrowKBMacroManager() override;
    // Whether the selected key (KData's keyCode in this family's layout, or
    // the accessory key quorlKeyInfo names) is one an operation runs on; an
    // operation on any other is refused before anything is sent. Callers
    // that erase a slot ahead of an operation ask first.
    bool selectedKeyResolves() const;
    bool resolves(const SelectedKey &key) const;

    // Erases the record in `offset` (0x05), bindings unchanged; refused
    // (false, nothing sent) unless `offset` is a slot of the macro area.
    void eraseMacroSlot(quint32 offset, std::function<void(bool)> completion);
    // Writes the bound macro `renamed` again in its own slot (`old`'s; its
    // bindings unchanged), as one turn of the keyboard's line: the slot
    // erased, then the new record written. When the keyboard refuses a
    // piece of the new record, the record the slot held (as read from this
    // keyboard, else `old`) is written back, so the keys bound to it keep
    // their macro. Silence is not a refusal: what the slot holds is read
    // back (its header and steps): the new record, done; the one it held,
    // refused; anything else (a record cut short, an erased slot), the old
    // one put back, refused. That read unanswered too ends unknown, kept
    // as the keyboard's unknown operation until readBack() settles it the
    // same way. `ended` hears how it ended and whether the slot was known
    // erased (an erase refused or not taken leaves the old record as it
    // was); false, nothing sent, unless `old` names a slot.
    using RewriteEnded = std::function<void(MacroEnd end, bool erased)>;
    void rewrite(const MacroDataModel &old, const MacroDataModel &renamed, RewriteEnded ended);
    // The same, hearing only whether the new record was taken.
    void rewriteInPlace(const MacroDataModel &old, const MacroDataModel &renamed, std::function<void(bool)> completion);

    static QByteArray encodeMacroRecord(const MacroDataModel &model);
    // The macro of one record read from `offset` (at least a header and one
    // step, the right tag); nothing otherwise. A record without decodable
    // steps gives a macro without steps.
    static std::optional<MacroDataModel> decodeMacroRecord(const QByteArray &record, quint32 offset);
    // Decodes and appends to macroArrs (when it has steps); false for a
    // record that does not decode.
    bool parseMacroRecord(const QByteArray &record, quint32 offset);
    // The first slot no open macro of the store holds; nothing when every
    // slot of the macro area is taken.
    static std::optional<quint32> nextFreeMacroOffset();
    static std::optional<quint32> nextFreeMacroOffset(MacroDeviceType kind, int slotTotal);
    // The first slot neither an open macro of the store nor a binding of
    // this keyboard (as read, and as changed since) holds.
    std::optional<quint32> freeSlot() const;
    static bool isMacroSlot(quint64 offset) { return offset % slotSize == 0 && offset < quint64(slotSize) * slotCount; }

    // Local copies: every keyboard binding whose keyCode is the usage.
    void setKeyMapping(quint32 keyCode, quint32 value, quint8 type, MacroOperation operation);

    // The binding packets: a keyboard key (0xA3, the binding's address in
    // the configuration block first, or in the header with
    // `addressInHeader`) and an accessory key (0x12 at its place in the
    // Quorl key block).
    static QByteArray keyBindingPacket(int keyIndex, const KeyboardMapping &mapping, bool addressInHeader = false);
    static QByteArray accessoryBindingPacket(int record, int keyNumber, const KeyboardMapping &mapping);
    static QByteArray erasePacket(quint32 offset);

signals:
    // Every slot is taken: the macro was not written.
    void macroLimitReached();
    // The last user operation out has ended.
    void userOperationsEnded();

private:
    SNorrowKBMacroManager(SNorrowKBDataManager *data, const Family &family, QObject *owner,
                          PavlinKBDevice *keyboard);
    // Runs `work` speaking to this manager's keyboard (the keyboard shown,
    // for the hub's own manager).
    void onOwnKeyboard(const std::function<void()> &work);
    // Whether the profile the pages edit (and the accessory records they
    // show) are this keyboard's: it is the keyboard shown. An operation that
    // ends while another is shown changes this keyboard's bindings alone.
    bool editsShownKeyboard() const;
    // Reads the record at `at` whole (wholeRecordReads); `record` is
    // nothing when it does not decode.
    void readWholeRecord(quint32 at, std::function<void(bool ok, const QByteArray &record)> done);

    // A key whose entry an operation writes: a keyboard key (its firmware
    // index) or an accessory key (its record and key number).
    struct Place {
        bool accessory = false;
        int keyIndex = 0;
        int record = 0;
        int keyNumber = 0;
    };
    struct Step {
        QByteArray packet;
        std::function<void()> applied; // local change after the acknowledgement
        // The key the packet writes, and whether an entry read from there
        // holds what it wrote.
        Place place;
        std::function<bool(const KeyboardMapping &)> holds;
    };
    using Done = std::function<void(bool)>;
    // An operation as it went out: the macro as written (a save's slot in
    // its mapping), the slot it works on, and the key.
    struct Plan {
        MacroDataModel model;
        MacroOperation operation = MacroOperation::save;
        QString oldName;
        SelectedKey key;
        quint32 slot = 0;
        Then then;
        // A rewrite's record the slot held before it.
        MacroDataModel before;
    };
    // How a transfer's failure ended it: silence leaves its outcome unknown.
    static MacroEnd endOf(const QString &error);
    // The keyboard's answer to whether it holds what `plan` asked: true,
    // false, or nothing when a read goes unanswered or fails.
    void readHeld(const Plan &plan, std::function<void(std::optional<bool>)> done);
    void readEntries(QList<Step> steps, std::function<void(std::optional<bool>)> done);
    // Settles `plan` after silence: held, it ends as acknowledged.
    void settle(const Plan &plan, Ended done);
    // What `plan` changes here once the keyboard holds it.
    void applyHeld(const Plan &plan);
    // A rewrite's steps, each within the rewrite's turn: the new record
    // written into the erased slot; the slot settled by what it holds
    // after silence; the record it held put back.
    enum class SlotHolds : quint8 { before, after, other };
    void readSlot(const Plan &plan, std::function<void(std::optional<SlotHolds>)> done);
    void writeRewritten(const Plan &plan, Ended done);
    void settleRewrite(const Plan &plan, Ended done);
    void putBack(const Plan &plan, Ended done);
    // The steps that unbind every key bound to `slot`.
    QList<Step> removeSteps(quint32 slot);
    void removeApplied(const MacroDataModel &model, quint32 slot);
    void saveApplied(const MacroDataModel &written, const QString &oldName);
    void useKey(const SelectedKey &key);
    std::optional<Plan> m_unknown;
    // `run` as one transaction of the keyboard's line; `completion` hears
    // its end, once the transaction has ended.
    void inOwnTurn(Ended completion, std::function<void(SNorrowKBMacroManager &, Ended)> run);
    ChunkedTransferFraming flashFraming(quint32 base) const;
    // The operations themselves, each run as one transaction of the hub.
    void performNow(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                    const SelectedKey &key, Ended completion);
    struct UserOperation {
        MacroDataModel model;
        MacroOperation operation = MacroOperation::save;
        QString oldName;
        SelectedKey key;
        Then then;
        QPointer<QObject> context;
        bool hasContext = false;
        UserDone done;
        bool limited = false;
        // The read that settles the unknown operation, not an operation.
        bool readBack = false;
    };
    void startUserOperation();
    void endUserOperation(MacroEnd end);
    void readNext(QList<quint32> offsets, Done done);
    void writeRecord(const QByteArray &record, quint32 slot, Ended done);
    // Sends each packet after the previous was acknowledged.
    void runSteps(QList<Step> steps, Ended done);
    // The key binding of the selected key (keyboard or accessory) as a step.
    Step selectedKeyStep(quint32 slot, MacroOperation operation);
    void accessoryLocalUpdate(int record, int keyNumber, quint32 offset, MacroOperation operation);

    // What this keyboard's keys and accessory keys run, as the last read of
    // its macros went by and its acknowledged binds changed since (none
    // before a read).
    struct Bindings {
        std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> keys{};
        QList<QUORL_KEYBOARD_MAPPING_INFO> accessories;
    };
    std::optional<Bindings> m_bindings;
    void readMacrosNow(const Bindings &bindings, std::function<void(bool)> completion);

    QPointer<SNorrowKBDataManager> m_data;
    Family m_family;
    // The keyboard of a keyboard's own manager.
    QPointer<PavlinKBDevice> m_keyboard;
    bool m_ownKeyboard = false;
    bool m_busy = false;
    // The selected key of the running operation.
    int m_keyIndex = 0;
    quint8 m_usage = 0;
    bool m_accessory = false;
    int m_record = 0;
    int m_keyNumber = 0;
    // The user operations: the first runs (while m_userRunning), the rest wait.
    QList<UserOperation> m_userOps;
    bool m_userRunning = false;
};
