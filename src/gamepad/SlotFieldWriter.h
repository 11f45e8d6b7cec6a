#pragma once

#include "device/ChunkedTransfer.h"
#include "device/DeviceLine.h"
#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/EditedSlotOwner.h"

#include "device/GamepadEnums.h"
#include "device/GamepadSlotConfig.h"

#include <QByteArray>
#include <QList>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class ConfigTransferLink;
class GamepadDevice;

// The single fields of a slot the function pages write one at a time.
enum class ControllerField { rumble, stickRanges, triggerRanges, specialFeatures, keyMap };

// What one controller family's field writes need to know: where each
// field of a slot lies in its configuration block, the block's length (the
// totalLen of every packet), whether the feature field carries the CRC-16
// of its payload, its key catalogue (for the key-map position of a
// function), how long the live-input poll stays paused after a write,
// where the slot being edited lives in KSaveGamepadData and how strong a
// vibration test is.
struct ControllerFieldProfile {
    struct Place {
        quint32 base = 0;
        quint32 slotStride = 0;
    };
    quint32 blockLength = 0;
    Place rumble;
    Place stickRanges;
    Place triggerRanges;
    Place specialFeatures;
    Place keyMap; // of the key array: entry i lies 4 x i further on
    bool featureCrc = true;
    const ControllerKeyCatalogue *keys = nullptr;
    int resumePollAfterMs = 300;
    // The slot record the pages edit and its key map; null: the Lunden
    // slot (KSaveGamepadData::currentGamepadConfig).
    ControllerSlotBase &(*slotRecord)() = nullptr;
    MapKeyRecord &(*keyMapRecord)() = nullptr;
    // Whose slot that record holds (null: the Lunden slot's,
    // KSaveGamepadData::currentGamepadOwner).
    EditedSlotOwner &(*slotOwner)() = nullptr;
    // Test amplitudes grow with the square of the level; false: linearly.
    bool squaredRumbleTest = true;
    // Whether the save command follows each acknowledged field write; a
    // family whose function page saves on leaving sets false.
    bool saveAfterWrite = true;
    // Fields whose write is followed by the save all the same (bits of
    // fieldBit()).
    quint32 savedFields = 0;
    static constexpr quint32 fieldBit(ControllerField f) { return 1u << int(f); }
    bool saves(ControllerField f) const { return saveAfterWrite || (savedFields & fieldBit(f)); }
    // Empty: writes pause the live-input poll through
    // GamepadManager::controlNeedStop. Set: they switch key reporting off
    // through GamepadKeyReporting::setKeyReportingState with this source,
    // and on again resumePollAfterMs after the last write ended, when it
    // was on before.
    QString keyReportingSource;

    ControllerSlotBase &record() const;
    MapKeyRecord &keyMapEntries() const;
    EditedSlotOwner &owner() const;
    // The test amplitude of a vibration level by this profile's rule.
    quint8 rumbleTestAmplitude(int level) const;

    Place place(ControllerField field) const;
    // Where `field` of `slot` (0-2) lies; entry `index` for the key map.
    quint32 offset(ControllerField field, int slot, int index = 0) const;
};

// The special-feature bits of a slot (the feature word of its
// JoyTriggerSpecialFeatureStruct).
namespace SpecialFeatureBits {
constexpr quint32 invertLeftX = 0x01;
constexpr quint32 invertLeftY = 0x02;
constexpr quint32 invertRightX = 0x04;
constexpr quint32 invertRightY = 0x08;
constexpr quint32 swapSticks = 0x10;
constexpr quint32 swapTriggers = 0x80;
constexpr quint32 swapDpadAndLeftStick = 0x100;
// The bits the stick page edits, and the trigger page's.
constexpr quint32 stickPage = invertLeftX | invertLeftY | invertRightX | invertRightY | swapSticks
    | swapDpadAndLeftStick;
constexpr quint32 triggerPage = swapTriggers;

// `word` with the stick page's switch for `bit` turned on or off, and the
// switches that cannot be on with it turned off: the stick swap and the
// direction-pad swap exclude each other, and the direction-pad swap turns
// off the left stick's inversions. Other bits are kept.
quint32 withStickSwitch(quint32 word, quint32 bit, bool on);
} // namespace SpecialFeatureBits

// Value conversions of the stick, trigger and vibration fields.
namespace ControllerFieldValues {
// A stick range value 0...1 as its byte: 0 for v <= 0, else v x 128 to the
// nearest integer (halves away from zero), at most 128.
quint8 stickByte(double v);
// A trigger range value 0...1 as its byte: 0 for v <= 0, else round(v x 255),
// at most 255.
quint8 triggerByte(double v);
// A trigger range as the Switch takes it: one knob, the start at least
// 0.01, the end always 1.0.
std::pair<double, double> switchTriggerRange(double start, double end);
// A vibration level 0-5 as stored (level / 5).
float rumbleZoom(int level);
// A stored vibration value as the level shown: 0 below 0.1, 1 from 0.1, 2
// from 0.3, 3 from 0.5, 4 from 0.7, 5 from 0.9 (single precision).
int rumbleLevel(float zoom);
// A test amplitude: floor((level / 5)^2 x 255) in single precision (0, 10,
// 40, 91, 163, 255); 0 for levels outside 1-5.
quint8 rumbleAmplitude(int level);
// A test amplitude growing linearly: floor(level / 5 x 255) (0, 51, 102,
// 153, 204, 255); 0 for levels outside 1-5.
quint8 linearRumbleAmplitude(int level);
// The vibration test: header cmd 8, cmdParams 1000, len = left amplitude
// | right amplitude << 8, crc 0, totalLen 6, offset 0; no payload.
QByteArray rumbleTestPacket(quint8 leftAmplitude, quint8 rightAmplitude);
} // namespace ControllerFieldValues

// The writes of one controller taking turns, whichever writer (tab) asked
// for them: each write starts once every write put in line before it has
// ended, in the order asked, so two writes of one owner let another
// owner's write asked between them go between them. An owner lets go when
// its write has ended; a write still in line when its owner leaves (or
// goes) takes no turn and is told so (its `dropped`). Each write is a turn
// of the device's line (DeviceLine), the one every request to that HID
// device takes its turn on (a receiver's own queries beside the writes of
// the controller behind it); made without one, the line is its own. GUI
// thread only.
class ControllerWriteLine
{
public:
    explicit ControllerWriteLine(std::shared_ptr<DeviceLine> deviceLine = {});
    ~ControllerWriteLine();
    ControllerWriteLine(const ControllerWriteLine &) = delete;
    ControllerWriteLine &operator=(const ControllerWriteLine &) = delete;

    // Puts one write of `owner` in line: `start` runs once no request is
    // out on the device's line and those asked before it have had their
    // turns (at once, within this call, when none is out or waiting);
    // `dropped` runs instead when `owner` leaves or goes before the
    // write's turn.
    void hold(QObject *owner, std::function<void()> start, std::function<void()> dropped = {});
    // `owner`'s write that is out has ended: the next in line starts. Its
    // writes still in line keep their places.
    void letGo(const QObject *owner);
    // `owner` goes: its write out (if any) ends its turn and its writes in
    // line are dropped.
    void leave(const QObject *owner);
    // The owner whose write is out; null when none is.
    QObject *holder() const { return m_holder.data(); }
    bool isWaiting(const QObject *owner) const;
    // The device's line the writes take their turns on.
    const std::shared_ptr<DeviceLine> &deviceLine() const { return m_device; }

private:
    struct InLine {
        QPointer<QObject> owner;
        // The owner as it was given: an owner leaving as it goes is still
        // known by it.
        const QObject *address = nullptr;
        quint64 id = 0;
        DeviceLine::Turn turn = 0;
        std::function<void()> start;
        std::function<void()> dropped;
    };
    void started(quint64 id, DeviceLine::Turn turn);
    // The write out ends its turn on the device's line.
    void endOut();
    // Takes the writes in line of `owner` (or, null, of owners gone) out
    // of it and tells them.
    void drop(const QObject *owner);
    // An owner gone while its write was out has let go.
    void letGoOfGoneHolder();
    std::shared_ptr<DeviceLine> m_device;
    QPointer<QObject> m_holder;
    const QObject *m_holderAddress = nullptr;
    bool m_holding = false;
    DeviceLine::Turn m_out = 0;
    quint64 m_asked = 0;
    QList<InLine> m_line;
};

// Writes single fields of the current slot's configuration block, as the
// function pages edit them: the field goes out as one packet (header cmd 1,
// cmdParams 0, len, the CRC the profile's rule gives, totalLen = the block
// length, offset of the field) through the chunked transfer, and once the
// controller has acknowledged it the save command follows.
//
// Every write first updates KSaveGamepadData's current slot record (also
// when nothing is sent). It goes to the controller only while
// KSaveKeyData::isNeedSync is set and the current slot is 0-2; otherwise
// the completion hears StoredOnly, or badSlotText() for a slot state
// outside 0-2 while syncing. Writes asked for while one is on its way wait
// their turn; a later write of the same field takes a waiting one's place
// (the record holds the later value), and both completions hear how it
// went. A writer given a line (setLine(): the controller's, from its write
// session) puts each write in that line when asked and sends it on its
// turn, so the writes of every writer of one controller go out one after
// another, in the order asked (a write merged into a waiting one keeps
// that one's place); each still ends and is told on its own. Each completion
// runs exactly once:
// Saved (also when the profile sends no save), StoredOnly, or the failure of the write or the save (no answer,
// error answer, device lost, no device). A write whose pieces were taken
// but whose save was refused (an error answer) is put back in the
// controller's working copy (its saved bytes written again, unsaved)
// before the next write goes. A write that timed out was not refused:
// the controller may have taken it. In the same turn the field is read
// back from the controller: holding what was written, the write is Saved
// (nothing is told); holding another value, the record takes that value,
// the controller's working copy is given it again (unsaved) and the write
// fails with notTakenText(); the read unanswered too, the record goes back
// to the value last known, the write fails with the time-out and the field
// is unknown (isUnknown()) until a read of it (readAgain()) or a write of
// it succeeds. While writes are on their way
// GamepadManager::controlNeedStop is set (the live-input poll pauses); it
// is cleared resumePollAfterMs after the last ends. GUI thread only.
class SlotFieldWriter : public QObject
{
    Q_OBJECT
public:
    enum class Outcome { Saved, StoredOnly };
    using Result = std::expected<Outcome, QString>;
    using Done = std::function<void(const Result &)>;

    // `link` nullptr: a GamepadTransferLink on the program's hub.
    explicit SlotFieldWriter(const ControllerFieldProfile &profile, ConfigTransferLink *link = nullptr,
                                   QObject *parent = nullptr);
    ~SlotFieldWriter() override;

    const ControllerFieldProfile &profile() const { return m_profile; }
    // The controller every write of this writer goes to (its write
    // session's): a write whose turn comes once it has gone ends as the
    // device lost, sending nothing. Unset: each write goes to the
    // controller connected when it was asked for.
    void setDevice(const std::shared_ptr<GamepadDevice> &device);
    // The controller a write asked for now goes to (null: none).
    std::shared_ptr<GamepadDevice> device() const { return target(); }
    // The line this writer's writes take turns in (null: none, each goes
    // as soon as the one before it of this writer has ended).
    void setLine(std::shared_ptr<ControllerWriteLine> line) { m_line = std::move(line); }
    bool isBusy() const { return m_transfer.isBusy() || !m_queue.isEmpty(); }
    // The page that switched key reporting on has gone: the writes on
    // their way leave it off when they end.
    void leaveReportingOff() { m_reportingWasOn = false; }

    // Remaps the key whose default function is `source` to `target`: the
    // entry of `source`'s position in the current platform's default table
    // becomes `target`. A source with no position changes nothing and is
    // refused with notMappableText().
    void remapKey(KeyMap source, KeyMap target, Done done = {});
    // Key-map entry `index` (0-21) becomes `value`.
    void writeKeyMapEntry(int index, quint32 value, Done done = {});
    // Stick ranges (fractions 0...1) of the left and the right stick.
    void writeStickRanges(double leftStart, double leftEnd, double rightStart, double rightEnd, Done done = {});
    // Trigger ranges (fractions 0...1) of L2 and R2.
    void writeTriggerRanges(double leftStart, double leftEnd, double rightStart, double rightEnd, Done done = {});
    // The feature word of the current record with the bits of `mask` set
    // as in `bits`; every other bit is kept as the record has it.
    void writeFeatureBits(quint32 mask, quint32 bits, Done done = {});
    // Vibration levels 0-5 of the left and the right motor.
    void writeRumbleLevels(int left, int right, Done done = {});

    // Plays a vibration test at the given levels (0 stops a motor); sent
    // whatever isNeedSync says and never saved. It is no request of its
    // own: asked for while field writes are on their way, it is written
    // once they have ended (only the latest such test). False when no
    // controller is connected or the report could not be written.
    bool sendRumbleTest(int leftLevel, int rightLevel);

    // Whether what the controller holds of `field` of the slot being edited
    // (entry `index` of the key map) is not known: its write and the read
    // after it went unanswered.
    bool isUnknown(ControllerField field, int index = 0) const;
    // Whether any field of the slot being edited (of `field`, any entry of
    // the key map, when given) is unknown.
    bool hasUnknown(std::optional<ControllerField> field = std::nullopt) const;
    // Reads the unknown fields of the slot being edited again, in this
    // writer's turn among the controller's writes; `done` hears whether
    // every one was read (the record then holds what the controller holds).
    void readAgain(std::function<void(bool read)> done = {});
    // The controller's block was read (the record holds what it holds): no
    // field is unknown any more.
    void forgetUnknown();

    // Error texts (string-table keys).
    static QString badSlotText();
    static QString notMappableText() { return QStringLiteral("该按键无法映射"); }
    static QString notTakenText() { return QStringLiteral("控制器未接受此设置"); }

signals:
    // A write asked of this writer failed (refused at once, no answer,
    // an error answer, the device lost): once per write, after its
    // completions ran, with the error text (a string-table key). A write
    // cancelled because the writer itself goes is not reported.
    void writeFailed(const QString &error);
    // The last write on its way has ended and none waits.
    void idle();
    // A field became unknown, or known again.
    void unknownChanged();

private:
    // Completes `done` with `error` at once and reports the failure.
    void refuse(const Done &done, const QString &error);
    // Puts one field of the record back to a value (the device's, when a
    // write of it did not go through).
    using Restore = std::function<void()>;
    struct Pending {
        quint32 offset = 0;
        QByteArray payload;
        bool crc = false;
        bool save = true;
        std::vector<Done> done = {};
        Restore written = {}; // the record's field as this write sets it
        // The pieces were taken and the save refused.
        bool saveRefused = false;
        // Puts what the controller saved back into its working copy after
        // a refused save: no save, no completion, never told.
        bool putBack = false;
        // The controller it was asked for (addressed; else none was
        // connected then).
        std::weak_ptr<GamepadDevice> device = {};
        bool addressed = false;
        // The field it writes, the slot (0-2) it goes to, and the platform
        // its slot is read for.
        ControllerField field = ControllerField::rumble;
        int index = 0;
        int slot = -1;
        GamepadMode platform = GamepadMode::switchMode;
        // Not a write: a read of the field (a read-back after a time-out,
        // or readAgain()); `done` of a readAgain() then hears it.
        bool readOnly = false;
        std::function<void(bool)> readDone = {};
    };
    // Sets the record's `field` from the bytes the controller holds (only
    // checks them, unless `apply`); false when they do not decode.
    bool takeHeld(ControllerField field, int index, const QByteArray &bytes, bool apply = true);
    // Whether the record the pages edit holds the slot `p` went to, on its
    // controller: what that controller holds may be put into it.
    bool holdsRecord(const Pending &p) const;
    // Reads the field of m_current back from the controller.
    void readBack();
    void readBackEnded(const ChunkedTransfer::ReadResult &r);
    // What follows a write or read that ended in this writer's turn.
    void afterEnded();
    // The controller a write asked for now goes to.
    std::shared_ptr<GamepadDevice> target() const;
    // The write out has ended with `r`.
    void written(const ChunkedTransfer::WriteResult &r);

    // Stores nothing itself: the caller has updated the record. Sends the
    // field when syncing, else completes with StoredOnly. `before` puts the
    // field back as it was before the caller's change, `after` as the
    // change set it: a write that does not go through, with no later one of
    // the field waiting, leaves the record as the controller holds it.
    // `heldPayload` is the field's bytes before the change: a write whose
    // save alone is refused writes them back (unsaved), so the controller's
    // working copy and its saved block agree again.
    void submit(ControllerField field, int index, const QByteArray &payload, const QByteArray &heldPayload, Done done,
                Restore before, Restore after);
    // The field of a write that ended: the device took it, or the record
    // goes back to what the device holds.
    void settleHeld(const Pending &p, bool taken);
    // Stick or trigger ranges: left start, left end, right start, right end.
    void writeRanges(ControllerField field, const std::array<double, 4> &values, Done done);
    // Sends this writer's next write (without a line), or ends as idle.
    void sendNext();
    // The line has given this writer's next write its turn.
    void takeTurn();
    // Sends the first write waiting.
    void sendFirst();
    void goIdle();
    // Settles the record and the fields known, then tells.
    void finish(Pending &p, const Result &r);
    // Runs the write's completions and reports a failure.
    void tell(Pending &p, const Result &r);
    // Puts one write (or read) in this writer's queue and in line.
    void enqueue(Pending p);
    void pausePoll();
    void resumePollLater();

    ControllerFieldProfile m_profile;
    ChunkedTransfer m_transfer;
    ConfigTransferLink *m_ownLink = nullptr;
    QList<Pending> m_queue;
    std::optional<Pending> m_current;
    std::shared_ptr<ControllerWriteLine> m_line;
    // This writer's write out holds the line's turn.
    bool m_holdingTurn = false;
    // By offset: how to put a field being written back to what the
    // controller holds.
    QHash<quint32, Restore> m_held;
    // By offset: the bytes the controller holds there.
    QHash<quint32, QByteArray> m_heldBytes;
    // By offset: the fields whose value the controller holds is not known.
    struct Unknown {
        ControllerField field;
        int index = 0;
        GamepadMode platform = GamepadMode::switchMode;
    };
    QHash<quint32, Unknown> m_unknown;

    quint64 m_resumeTask = 0;
    bool m_closing = false;
    // Key reporting was on when the running writes switched it off.
    bool m_reportingWasOn = false;
    bool m_reportingPaused = false;
    void setPollPaused(bool paused);
    // A vibration test waiting for the field writes, and its controller.
    struct DeferredTest {
        int left = 0;
        int right = 0;
        std::weak_ptr<GamepadDevice> device;
    };
    std::optional<DeferredTest> m_deferredTest;
    bool writeRumbleTest(const std::shared_ptr<GamepadDevice> &device, int leftLevel, int rightLevel);
    ConfigTransferLink *m_link = nullptr;
    std::weak_ptr<GamepadDevice> m_device;
    bool m_hasDevice = false;
};
