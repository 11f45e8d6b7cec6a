#pragma once

#include "device/ChunkedTransfer.h"

#include "device/DeviceType.h"
#include "device/GamepadEnums.h"
#include "device/RecordMacroFunRecord.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class GamepadDevice;

// Macro storage on the Lunden, Corvat and S_Gassin controllers: four flash
// regions of 0x1000 bytes hold macros' 10-byte steps; each configuration
// slot's part of the configuration block holds a bind table (tag, record
// count, up to four 52-byte records naming each macro's region, step count
// and trigger buttons).
namespace ControllerMacroLayout {
constexpr quint32 regionSize = 0x1000;
constexpr std::array<quint16, 4> regions{0x0000, 0x1000, 0x2000, 0x3000};
constexpr int maxRecords = 4;
// Steps that fit one region.
constexpr int maxWriteSteps = int(regionSize / RecordContent::size);
// A bind record claiming more steps than this is not read.
constexpr int maxReadSteps = 1000;
constexpr qsizetype tableHeaderSize = 8;
constexpr int readChunk = 32;
constexpr int stepChunk = 32;
constexpr int bindChunk = 46;

// The command parameters of every macro request: the current platform in
// the high byte, the current slot in the low byte.
quint16 commandParams();
// The current slot (0-2); nothing for any other slot state.
std::optional<int> currentSlot();
// Where slot `slot`'s bind table lies in the configuration block of `kind`.
quint32 bindTableOffset(DeviceType kind, int slot);
// The totalLen of a bind-table packet for `kind` and a table of `length`.
quint32 bindTableTotal(DeviceType kind, qsizetype length);
// The wire form: tag, count, three zero bytes, the records.
QByteArray bindTableBytes(const QList<RecordMacroContent> &records);
// The first region no record uses; nothing when all four are in use.
std::optional<quint16> firstFreeRegion(const QList<RecordMacroContent> &records);

// What the macro requests of one operation address: the controller's kind,
// its platform and the slot edited, as they stood when the operation was
// asked for (the carousel may show another controller by the time it goes).
struct Target {
    DeviceType kind = DeviceType::None;
    GamepadMode platform = GamepadMode::none;
    int slotState = 0; // the raw ConfigSlotState
    quint16 commandParams() const;
    std::optional<int> slot() const;
};
// The kind, platform and slot shown now.
Target currentTarget();
} // namespace ControllerMacroLayout

// One macro read from the controller: its bind record and its steps.
struct ControllerMacro {
    RecordMacroContent record;
    QList<RecordContent> steps;
};

// Reads, binds, erases and writes controller macros over one chunked
// transfer. Every operation ends exactly once in its completion (success,
// or an error text from ChunkedTransfer, GamepadTransferLink or this
// class); an operation asked for while another runs is refused with
// ChunkedTransfer::busyText(). Everything runs on the GUI thread.
class ControllerMacroTransfer : public QObject
{
    Q_OBJECT
public:
    using StepsResult = std::expected<QList<RecordContent>, QString>;
    struct WalkResult {
        QList<ControllerMacro> macros; // macros with steps, in record order
        QList<RecordMacroContent> skipped; // records not read (too many steps, wrong-length answer)
    };
    using WalkOutcome = std::expected<WalkResult, QString>;
    using WriteOutcome = std::expected<quint16, QString>; // the region written
    using Done = std::expected<void, QString>;

    // `link` nullptr: a GamepadTransferLink on the program's hub.
    explicit ControllerMacroTransfer(ConfigTransferLink *link = nullptr, QObject *parent = nullptr);
    ~ControllerMacroTransfer() override;

    bool isBusy() const { return m_busy || m_transfer.isBusy(); }

    // The controller every request goes to from now on, named by the step
    // that asks for them (null: none, each refused).
    void address(const std::shared_ptr<GamepadDevice> &device);

    // The kind, platform and slot the requests address from now on (unset:
    // those shown when each request goes).
    void setTarget(std::optional<ControllerMacroLayout::Target> target) { m_target = std::move(target); }
    // The kind, platform and slot the next request addresses.
    ControllerMacroLayout::Target target() const;

    // Reads the steps of one macro (none for a record of 0 steps). A record
    // of more than 1000 steps is refused.
    void readSteps(const RecordMacroContent &record, std::function<void(const StepsResult &)> completion);
    // Reads every record's steps one after another. A record of more than
    // 1000 steps, or whose read is answered with the wrong length, is
    // skipped and the walk goes on; any other failure ends the walk.
    void readAll(const QList<RecordMacroContent> &records, std::function<void(const WalkOutcome &)> completion);
    // Sends the save command (the controller keeps what was written).
    void save(std::function<void(const Done &)> completion);
    // Writes the current slot's bind table. `entries` above the number of
    // records: the table is filled with empty records to that many, its
    // count still naming only the records given.
    void writeBindTable(const QList<RecordMacroContent> &records, std::function<void(const Done &)> completion,
                        int entries = 0);
    // Binds (or, `unbind`, unbinds) `key` for `macro` (`isNew`: not yet on
    // the controller) in the slot's `records`, then writes the bind table,
    // erases the macro's region and writes its steps. The region is the
    // record's own, or with `keepOffset` false and an own region of 0 the
    // first free one. Refused before anything is sent: a slot outside 0-2,
    // more than 409 steps, a fifth record, no free region, or binding with
    // no button (`key` 0).
    void writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                    const QList<RecordMacroContent> &records, quint32 key, bool unbind, bool keepOffset,
                    std::function<void(const WriteOutcome &)> completion);
    // Reads the current slot's bind table as the controller holds it (its
    // 216 bytes where the table lies in the configuration block).
    using TableResult = std::expected<RecordMacroFunRecord, QString>;
    void readBindTable(std::function<void(const TableResult &)> completion);
    // Erases `region` and writes `steps` there (a macro's steps put back as
    // the controller held them).
    void restoreSteps(quint16 region, const QList<RecordContent> &steps, std::function<void(const Done &)> completion);
    // Whether the last writeMacro's bind table was taken (its steps may
    // still have failed after it).
    bool tookBindTable() const { return m_tookBindTable; }

    // The records writeMacro stores (for callers that keep the slot's table).
    struct Binding {
        QList<RecordMacroContent> records;
        quint16 region = 0;
    };
    static std::expected<Binding, QString> bind(const RecordMacroContent &macro, int stepCount, bool isNew,
                                                const QList<RecordMacroContent> &records, quint32 key,
                                                bool unbind, bool keepOffset);
    // The same for the controller `target` names.
    static std::expected<Binding, QString> bind(const RecordMacroContent &macro, int stepCount, bool isNew,
                                                const QList<RecordMacroContent> &records, quint32 key,
                                                bool unbind, bool keepOffset,
                                                const ControllerMacroLayout::Target &target);

    // Error texts (string-table keys).
    static QString badSlotText() { return QStringLiteral("当前配置槽无效"); }
    static QString tooManyStepsText() { return QStringLiteral("宏步骤过多"); }
    static QString tableFullText() { return QStringLiteral("宏数量已达上限"); }
    static QString noRegionText() { return QStringLiteral("宏存储空间已满"); }
    static QString noKeyText() { return QStringLiteral("未选择按键"); }

private:
    // The slot the next request addresses, or why none can go now (another
    // transfer runs, or no slot 0-2 is shown).
    std::expected<int, QString> slotToAddress() const;
    void readNext();
    void writeSteps(quint16 region, const QByteArray &steps, std::function<void(const Done &)> completion);

    ChunkedTransfer m_transfer;
    ConfigTransferLink *m_ownLink = nullptr;
    std::optional<ControllerMacroLayout::Target> m_target;
    bool m_busy = false;
    bool m_tookBindTable = false;
    // The running walk.
    QList<RecordMacroContent> m_walk;
    int m_walkIndex = 0;
    WalkResult m_walked;
    std::function<void(const WalkOutcome &)> m_walkDone;
};
