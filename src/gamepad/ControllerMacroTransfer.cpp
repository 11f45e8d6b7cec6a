/*
 * Moves macro steps and bind tables between the program and a controller by giving one shared
 * ChunkedTransfer a new framing for each operation. Since that engine is shared, public operations
 * first check both its busy state and m_busy, which covers the gaps between the transfers of a
 * longer operation. readAll() walks its records through readNext() and readSteps(), keeping its
 * state in members between callbacks. writeMacro() works out the new records with bind(), writes
 * the table, and only then erases the region and writes the steps.
 */
#include "gamepad/ControllerMacroTransfer.h"

#include "device/GlobalTool.h"

#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadTransferLink.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/KDeviceManager.h"
#include "platform/Logging.h"

#include <algorithm>

namespace ControllerMacroLayout {

quint16 commandParams() { return currentTarget().commandParams(); }

std::optional<int> currentSlot() { return currentTarget().slot(); }

Target currentTarget()
{
    const auto &gm = GamepadManager::shared();
    return {KDeviceManager::shared().connectedDevice, gm.currentPlatform, int(gm.currentSlot)};
}

// Platform value 2 with slot 1 gives 0x0201. The mask keeps a negative slot state from spilling
// into the platform byte: -1 becomes 0xFF there.
quint16 Target::commandParams() const { return quint16((rawValue(platform) << 8) | (quint16(slotState) & 0xFF)); }

std::optional<int> Target::slot() const
{
    // The PlinketPro's block holds two slots.
    const int last = kind == DeviceType::S_PlinketPro ? 1 : 2;
    if (slotState < 0 || slotState > last)
        return std::nullopt;
    return slotState;
}

quint32 bindTableOffset(DeviceType kind, int slot)
{
    const quint32 base = kind == DeviceType::Corvat ? 500 : kind == DeviceType::S_PlinketPro ? 1136 : 1676;
    // The slots' tables lie back to back, 216 bytes each: for Corvat, slot 0 starts at 500, slot 1
    // at 716 and slot 2 at 932. The slot is not checked here, so callers pass one that
    // Target::slot() accepted.
    return quint32(slot) * quint32(RecordMacroFunRecord::size) + base;
}

quint32 bindTableTotal(DeviceType kind, qsizetype length)
{
    if (kind == DeviceType::Lunden || kind == DeviceType::S_Plinket)
        return 2348;
    if (kind == DeviceType::S_Gassin)
        return 2768;
    if (kind == DeviceType::S_PlinketPro)
        return 2664;
    // Kinds without a fixed total announce just the table's own length, so padding the table
    // changes this value for them.
    return quint32(length);
}

QByteArray bindTableBytes(const QList<RecordMacroContent> &records)
{
    ByteWriter w(tableHeaderSize + records.size() * RecordMacroContent::size);
    w.u32(recordTag);
    // The count is byte 4, right after the four-byte tag; writeBindTable() overwrites it there
    // when it has padded the list. Two records make 8 + 2 * 52 = 112 bytes.
    w.u8(quint8(records.size()));
    w.u8(0);
    w.u8(0);
    w.u8(0);
    for (const RecordMacroContent &r : records)
        r.write(w);
    return w.result();
}

std::optional<quint16> firstFreeRegion(const QList<RecordMacroContent> &records)
{
    // With records at 0x0000 and 0x2000 the answer is 0x1000. A record whose offset is 0 counts as
    // holding the first region, whether or not it has buttons.
    for (quint16 region : regions) {
        const bool used = std::ranges::any_of(records, [region](const RecordMacroContent &r) { return r.offset == region; });
        if (!used)
            return region;
    }
    return std::nullopt;
}

} // namespace ControllerMacroLayout

namespace Layout = ControllerMacroLayout;

namespace {

QByteArray header(quint16 params, quint16 cmd, quint16 len, quint32 total, quint32 offset, bool headerCrc = false)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.cmdParams = params;
    h.len = len;
    h.totalLen = total;
    h.offset = offset;
    if (headerCrc)
        h.crc16 = h.headerCrc();
    return h.toBytes();
}

// Whole multiples stay as they are: with `to` 32, 50 becomes 64, 64 stays 64 and 0 stays 0.
quint32 roundedUp(quint32 n, quint32 to) { return (n + to - 1) / to * to; }

} // namespace

ControllerMacroTransfer::ControllerMacroTransfer(ConfigTransferLink *link, QObject *parent) : QObject(parent)
{
    if (!link)
        link = m_ownLink = new GamepadTransferLink(nullptr, this);
    m_transfer.setLink(link);
}

ControllerMacroTransfer::~ControllerMacroTransfer() = default;

void ControllerMacroTransfer::address(const std::shared_ptr<GamepadDevice> &device)
{
    if (ConfigTransferLink *link = m_transfer.link())
        link->address(device);
}

// A target that is set stays the same through a whole operation. While it is unset, each call
// looks up what is shown at that moment, which is why readSteps() takes one copy for both its slot
// check and its parameters.
Layout::Target ControllerMacroTransfer::target() const { return m_target.value_or(Layout::currentTarget()); }

void ControllerMacroTransfer::readSteps(const RecordMacroContent &record,
                                        std::function<void(const StepsResult &)> completion)
{
    if (m_busy || m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    if (record.maxSteps > Layout::maxReadSteps)
        return completion(std::unexpected(tooManyStepsText()));
    const Layout::Target to = target();
    if (!to.slot())
        return completion(std::unexpected(badSlotText()));
    // Region and parameters are copied into the request function, as it runs after this call has
    // returned and the caller's record may be gone by then.
    const quint32 region = record.offset;
    const quint16 params = to.commandParams();
    ChunkedTransferFraming f;
    f.chunkSize = Layout::readChunk;
    f.readKind = ConfigTransferLink::Request::MacroRead;
    f.exactAnswers = true;
    // The engine counts offsets from the macro's first byte, while the controller wants them from
    // the start of macro storage: offset 32 of a macro at 0x2000 is requested as 0x2020.
    f.readRequest = [region, params](quint32 offset, quint16 length, quint32 total) {
        return header(params, rawValue(GamepadCustomCommand::customReadRecordMacroData), length, total,
                      region + offset, true);
    };
    m_transfer.setFraming(f);
    m_transfer.read(quint32(record.maxSteps) * RecordContent::size,
                    [completion = std::move(completion)](const ChunkedTransfer::ReadResult &r) {
                        if (!r)
                            return completion(std::unexpected(r.error()));
                        completion(RecordContent::records(*r));
                    });
}

void ControllerMacroTransfer::readAll(const QList<RecordMacroContent> &records,
                                      std::function<void(const WalkOutcome &)> completion)
{
    if (m_busy || m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    // Held for the whole walk, so that no other operation can slip in between two records.
    m_busy = true;
    m_walk = records;
    m_walkIndex = 0;
    m_walked = {};
    m_walkDone = std::move(completion);
    readNext();
}

void ControllerMacroTransfer::readNext()
{
    if (m_walkIndex >= m_walk.size()) {
        m_busy = false;
        // The busy flag is cleared and the callback moved out before it is called, so the
        // completion may start another walk at once without its new m_walkDone being overwritten
        // or cleared.
        auto done = std::exchange(m_walkDone, nullptr);
        done(std::exchange(m_walked, {}));
        return;
    }
    // The index moves on before the read starts, so every later call of readNext(), after a skip
    // or a success, finds the following record.
    const RecordMacroContent record = m_walk.at(m_walkIndex++);
    if (record.maxSteps > Layout::maxReadSteps) {
        debugLog() << "macro record skipped:" << record.maxSteps << "steps";
        m_walked.skipped.append(record);
        return readNext();
    }
    // readSteps() refuses while m_busy is set, so the flag is lowered for the call and raised
    // again first thing in the callback. While the read runs, the engine's own busy state keeps
    // other operations out.
    m_busy = false;
    readSteps(record, [this, record](const StepsResult &r) {
        m_busy = true;
        if (!r) {
            // The error is recognised by its text, so this must stay the same text the engine
            // reports for a wrong-length answer. Any other error drops the macros gathered so far
            // and ends the walk.
            if (r.error() == ChunkedTransfer::shortReplyText()) {
                m_walked.skipped.append(record);
                return readNext();
            }
            m_busy = false;
            m_walked = {};
            auto done = std::exchange(m_walkDone, nullptr);
            return done(std::unexpected(r.error()));
        }
        // A record without steps is left out of both lists: it is neither a macro to show nor a
        // failed read.
        if (!r->isEmpty())
            m_walked.macros.append(ControllerMacro{record, *r});
        readNext();
    });
}

std::expected<int, QString> ControllerMacroTransfer::slotToAddress() const
{
    if (m_busy || m_transfer.isBusy())
        return std::unexpected(ChunkedTransfer::busyText());
    const auto slot = target().slot();
    if (!slot)
        return std::unexpected(badSlotText());
    return *slot;
}

void ControllerMacroTransfer::readBindTable(std::function<void(const TableResult &)> completion)
{
    const auto slot = slotToAddress();
    if (!slot)
        return completion(std::unexpected(slot.error()));
    const Layout::Target to = target();
    const quint32 base = Layout::bindTableOffset(to.kind, *slot);
    const quint32 total = Layout::bindTableTotal(to.kind, RecordMacroFunRecord::size);
    // The framing for reading the configuration block is reused with shifted offsets. Its request
    // function is copied into the new lambda before being replaced; otherwise the lambda would end
    // up calling itself. For Corvat slot 1, offset 32 is requested as 716 + 32 = 748, and the
    // total is the kind's own instead of the one the engine passes.
    ChunkedTransferFraming f = controllerConfigFraming(to.platform);
    f.exactAnswers = true;
    // The block read's request, placed where the table lies.
    f.readRequest = [request = f.readRequest, base, total](quint32 at, quint16 length, quint32) {
        return request(base + at, length, total);
    };
    m_transfer.setFraming(f);
    m_transfer.read(quint32(RecordMacroFunRecord::size),
                    [completion = std::move(completion)](const ChunkedTransfer::ReadResult &r) {
                        if (!r)
                            return completion(std::unexpected(r.error()));
                        // Bytes that arrived but do not parse as a table are reported with the
                        // same text as an answer of the wrong length.
                        const auto table = RecordMacroFunRecord::fromBytes(*r);
                        if (!table)
                            return completion(std::unexpected(ChunkedTransfer::shortReplyText()));
                        completion(*table);
                    });
}

void ControllerMacroTransfer::save(std::function<void(const Done &)> completion)
{
    if (m_busy || m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    // The save command alone: the engine's opening command of an empty
    // write, sent as the save request.
    ChunkedTransferFraming f;
    f.openKind = ConfigTransferLink::Request::Save;
    f.openEmpty = true;
    f.openPacket = [] { return GamepadHeader::commandBytes(rawValue(GamepadCustomCommand::customSaveDataCmd)); };
    m_transfer.setFraming(f);
    m_transfer.write(QByteArray(), false, [completion = std::move(completion)](const ChunkedTransfer::WriteResult &r) {
        completion(r ? Done() : Done(std::unexpected(r.error())));
    });
}

void ControllerMacroTransfer::writeBindTable(const QList<RecordMacroContent> &records,
                                             std::function<void(const Done &)> completion, int entries)
{
    const auto slot = slotToAddress();
    if (!slot)
        return completion(std::unexpected(slot.error()));
    const Layout::Target to = target();
    if (records.size() > Layout::maxRecords)
        return completion(std::unexpected(tableFullText()));
    const DeviceType kind = to.kind;
    const quint16 params = to.commandParams();
    // The PlinketPro's table always carries its four records (216 bytes),
    // and each piece its CRC.
    const bool plinketPro = kind == DeviceType::S_PlinketPro;
    QList<RecordMacroContent> written = records;
    // Two records with `entries` 4 gain two empty ones; `entries` at or below the number of
    // records adds none, and the cap keeps the table at four.
    const int filled = plinketPro ? Layout::maxRecords : std::min(entries, Layout::maxRecords);
    while (written.size() < filled)
        written.append(RecordMacroContent{});
    QByteArray table = Layout::bindTableBytes(written);
    // bindTableBytes() counted the padding too, so the count is put back to the records given: two
    // records padded to four make 216 bytes with a count of 2.
    table[4] = char(records.size());
    if (plinketPro) {
        // The PlinketPro's count covers only records that have a button: three records, one of
        // them with keyMap 0, give 2.
        int bound = 0;
        for (const RecordMacroContent &r : std::as_const(written))
            bound += r.keyMap != 0 ? 1 : 0;
        table[4] = char(bound);
    }
    const quint32 base = Layout::bindTableOffset(kind, *slot);
    const quint32 total = Layout::bindTableTotal(kind, table.size());
    ChunkedTransferFraming f;
    f.chunkSize = Layout::bindChunk;
    f.writeKind = ConfigTransferLink::Request::MacroBind;
    // Each packet gives the piece's place in the configuration block, not in the table. A full
    // table of 216 bytes goes as four pieces of 46 and a last one of 32.
    f.writePacket = [base, total, plinketPro, params](quint32 offset, QByteArrayView piece, quint32) {
        QByteArray p = header(params, rawValue(GamepadCustomCommand::customWriteDataCmd), quint16(piece.size()), total,
                              base + offset);
        if (plinketPro) {
            // The CRC covers the piece alone and is patched into bytes 6 and 7 of the header, low
            // byte first: 0x1234 is stored as 0x34, 0x12.
            const quint16 crc = GlobalTool::crc16Modbus(piece);
            p[6] = char(crc & 0xFF);
            p[7] = char(crc >> 8);
        }
        p.append(piece);
        return p;
    };
    m_transfer.setFraming(f);
    m_transfer.write(table, false, [completion = std::move(completion)](const ChunkedTransfer::WriteResult &r) {
        completion(r ? Done() : Done(std::unexpected(r.error())));
    });
}

void ControllerMacroTransfer::writeSteps(quint16 region, const QByteArray &steps,
                                         std::function<void(const Done &)> completion)
{
    // The total runs from the start of macro storage to the end of the padded steps. Five steps at
    // 0x1000 are 50 bytes, padded to 64, so it is 4096 + 64 = 4160. There is no busy check here;
    // callers set m_busy first and clear it in the completion.
    const quint32 total = region + roundedUp(quint32(steps.size()), Layout::stepChunk);
    const quint16 params = target().commandParams();
    ChunkedTransferFraming f;
    f.chunkSize = Layout::stepChunk;
    f.openKind = ConfigTransferLink::Request::MacroErase;
    f.writeKind = ConfigTransferLink::Request::MacroWrite;
    // The erase must go out even when there are no steps, so that writing an empty macro still
    // clears its region.
    f.openEmpty = true;
    f.openPacket = [region, params] {
        return header(params, rawValue(GamepadCustomCommand::customEraseRecordMacroData), quint16(Layout::regionSize),
                      Layout::regionSize, region);
    };
    f.writePacket = [region, total, params](quint32 offset, QByteArrayView piece, quint32) {
        QByteArray p = header(params, rawValue(GamepadCustomCommand::customWriteRecordMacroData), Layout::stepChunk,
                              total, region + offset);
        p.append(piece);
        // The header announces 32 bytes for every piece, so a shorter last one is filled with
        // zeros: of 50 bytes, the second piece carries 18 and gets 14 zeros.
        p.append(QByteArray(Layout::stepChunk - piece.size(), '\0'));
        return p;
    };
    m_transfer.setFraming(f);
    m_transfer.write(steps, false, [completion = std::move(completion)](const ChunkedTransfer::WriteResult &r) {
        completion(r ? Done() : Done(std::unexpected(r.error())));
    });
}

void ControllerMacroTransfer::restoreSteps(quint16 region, const QList<RecordContent> &steps,
                                           std::function<void(const Done &)> completion)
{
    if (m_busy || m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    QByteArray stepBytes;
    for (const RecordContent &s : steps)
        stepBytes.append(s.toBytes());
    m_busy = true;
    writeSteps(region, stepBytes, [this, completion](const Done &w) {
        // Released before the completion runs, so that it can start the next operation.
        m_busy = false;
        completion(w);
    });
}

std::expected<ControllerMacroTransfer::Binding, QString>
ControllerMacroTransfer::bind(const RecordMacroContent &macro, int stepCount, bool isNew,
                              const QList<RecordMacroContent> &records, quint32 key, bool unbind, bool keepOffset)
{
    // Being static, this form cannot see a target given to setTarget(); it goes by the controller
    // shown now.
    return bind(macro, stepCount, isNew, records, key, unbind, keepOffset, Layout::currentTarget());
}

std::expected<ControllerMacroTransfer::Binding, QString>
ControllerMacroTransfer::bind(const RecordMacroContent &macro, int stepCount, bool isNew,
                              const QList<RecordMacroContent> &records, quint32 key, bool unbind, bool keepOffset,
                              const Layout::Target &target)
{
    if (!target.slot())
        return std::unexpected(badSlotText());
    if (stepCount > Layout::maxWriteSteps)
        return std::unexpected(tooManyStepsText());
    if (key == 0 && !unbind)
        return std::unexpected(noKeyText());
    Binding b;
    b.records = records;
    quint16 region = macro.offset;
    const auto named = [&macro](const RecordMacroContent &r) { return r.name == macro.name; };
    // Macros are matched by name. One passed as not new whose name is missing from the table is
    // treated like a new one and appended.
    const bool existing = !isNew && std::ranges::any_of(records, named);
    // An offset of 0 means no region chosen yet, unless `keepOffset` says it is meant. The macro's
    // own record is left out of the search so it does not block itself: stored at 0x0000 beside
    // another at 0x1000, it gets 0x0000 again.
    if (region == 0 && !keepOffset) {
        // A macro already stored keeps the region its own record names.
        QList<RecordMacroContent> others;
        for (const RecordMacroContent &r : records)
            if (!(existing && named(r)))
                others.append(r);
        const auto free = Layout::firstFreeRegion(others);
        if (!free)
            return std::unexpected(noRegionText());
        region = *free;
    }
    if (existing) {
        for (RecordMacroContent &r : b.records) {
            if (!named(r))
                continue;
            // `key` is a bit mask, so other buttons of the macro are kept: with keyMap 5, binding
            // 2 gives 7 and unbinding 4 gives 1.
            r.keyMap = unbind ? (r.keyMap & ~key) : (r.keyMap | key);
            r.maxSteps = quint16(stepCount);
            r.offset = region;
        }
    } else {
        RecordMacroContent r = macro;
        r.gamepadMode = quint8(rawValue(target.platform));
        r.keyMap = unbind ? (macro.keyMap & ~key) : (macro.keyMap | key);
        r.maxSteps = quint16(stepCount);
        // A new record left without buttons names offset 0, but the binding still returns the
        // region found, which is where writeMacro() puts the steps.
        r.offset = r.keyMap == 0 ? 0 : region;
        b.records.append(r);
    }
    // Checked after the change, because updating a macro in a full table of four is allowed and
    // only appending a fifth is not.
    if (b.records.size() > Layout::maxRecords)
        return std::unexpected(tableFullText());
    b.region = region;
    return b;
}

void ControllerMacroTransfer::writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps,
                                         bool isNew, const QList<RecordMacroContent> &records, quint32 key,
                                         bool unbind, bool keepOffset,
                                         std::function<void(const WriteOutcome &)> completion)
{
    if (m_busy || m_transfer.isBusy())
        return completion(std::unexpected(ChunkedTransfer::busyText()));
    const auto binding = bind(macro, int(steps.size()), isNew, records, key, unbind, keepOffset, target());
    if (!binding)
        return completion(std::unexpected(binding.error()));
    QByteArray stepBytes;
    for (const RecordContent &s : steps)
        stepBytes.append(s.toBytes());
    const quint16 region = binding->region;
    debugLog() << "macro region" << region;
    // Cleared before the table goes out and set once it is taken, so that after an error a caller
    // can tell whether the table or only the steps failed.
    m_tookBindTable = false;
    writeBindTable(binding->records, [this, region, stepBytes, completion](const Done &r) {
        if (!r)
            return completion(std::unexpected(r.error()));
        m_tookBindTable = true;
        // Raised only now because writeBindTable() itself refuses while m_busy is set; until here
        // the engine's busy state guarded the operation.
        m_busy = true;
        // The erase and the steps follow once the engine has let go of the
        // bind table's transfer.
        writeSteps(region, stepBytes, [this, region, completion](const Done &w) {
            m_busy = false;
            completion(w ? WriteOutcome(region) : WriteOutcome(std::unexpected(w.error())));
        });
    });
}
