/*
 * Moves whole slot blocks and macros between the profile list and the controller, one operation at
 * a time. The public calls prepare their data at once and pass an operation to inTurn(), which
 * waits for the controller's write line, fixes the link and macro target, and then runs the
 * matching "Now" method. That method works through asynchronous callbacks and must end by calling
 * the finished function, because this gives the turn back. Callbacks hold a QPointer to the
 * transfer and check it before touching members.
 */
#include "models/gassin/SGassinProfileTransfer.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadConfigManager.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/SlotFieldWriter.h"
#include "macro/ControllerMacroDataModel.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QPointer>

#include <algorithm>

namespace {

ConfigSlotState slotState(int row)
{
    // The upper bound is included, so configSlotNone itself passes. Rows outside the range, such
    // as -1, fall back to the first slot.
    return row >= 0 && row <= int(ConfigSlotState::configSlotNone) ? ConfigSlotState(row) : ConfigSlotState::configSlot1;
}

} // namespace

SGassinProfileTransfer::SGassinProfileTransfer(QObject *parent)
    : QObject(parent),
      m_link(new GamepadTransferLink(nullptr, this)),
      m_macros(new ControllerMacroTransfer(m_link, this))
{
    setObjectName(QStringLiteral("SGassinProfileTransfer"));
}

// This has to happen in the destructor body, while the members and the QPointer guards are still
// valid, because the cancel callbacks lower m_queued. The list is emptied before the loop, so
// nothing those callbacks do can change what is being iterated.
SGassinProfileTransfer::~SGassinProfileTransfer()
{
    // Only the program's end takes the transfer with operations waiting:
    // each ends now, cancelled.
    for (const auto &weak : std::exchange(m_lines, {}))
        if (const auto line = weak.lock())
            line->leave(this);
}

SGassinProfileTransfer &SGassinProfileTransfer::shared()
{
    ControllerWriteSession &session = ControllerWriteSession::shared();
    // The lookup relies on the object name set in the constructor and on the session being the
    // direct parent. If either changed, each call would make another transfer.
    if (auto *t = session.findChild<SGassinProfileTransfer *>(QStringLiteral("SGassinProfileTransfer"),
                                                               Qt::FindDirectChildrenOnly))
        return *t;
    return *new SGassinProfileTransfer(&session);
}

// m_queued covers operations still waiting, m_writer a block on its way, and m_busy the whole of a
// load or macro read, including the gaps between its requests.
bool SGassinProfileTransfer::isBusy() const { return m_busy || m_writer || m_macros->isBusy() || m_queued > 0; }

void SGassinProfileTransfer::inTurn(std::function<void(Finished finished)> operation,
                                    std::function<void(const QString &why)> dropped)
{
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> asked = hub ? hub->connectedGamepadDevice : nullptr;
    // Held weakly, so a waiting operation does not keep a disconnected controller alive.
    const std::weak_ptr<GamepadDevice> device = asked;
    // Tells "no controller when asked" from "that controller has gone since". In the first case
    // the operation still runs, with a null address.
    const bool addressed = asked != nullptr;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(asked);
    // Its kind, platform and slot as they stand now, too.
    const ControllerMacroLayout::Target target = ControllerMacroLayout::currentTarget();
    m_lines.removeIf([](const std::weak_ptr<ControllerWriteLine> &l) { return l.expired(); });
    // Lines are remembered once each for the destructor; expired ones were dropped just above, so
    // the list does not grow with every reconnection.
    if (std::ranges::none_of(m_lines, [&line](const auto &l) { return l.lock() == line; }))
        m_lines.append(line);
    // Counted before hold(), so the count is right even if the turn starts at once. It is lowered
    // again either when the turn starts or when it is cancelled.
    ++m_queued;
    QPointer<SGassinProfileTransfer> self(this);
    // A plain pointer that serves only as the holder's identity for letGo(), which must also work
    // after the QPointer has become null.
    const QObject *me = this;
    line->hold(this, [self, line, me, device, addressed, target, operation = std::move(operation), dropped] {
        if (!self)
            return;
        --self->m_queued;
        const std::shared_ptr<GamepadDevice> to = device.lock();
        if (addressed && (!to || to->isRemoved())) {
            // The turn is given back before the caller hears of the loss, as in the normal ending.
            line->letGo(me);
            if (dropped)
                dropped(GamepadTransferLink::deviceLostText());
            return;
        }
        // Every request of the operation goes to its controller, framed for
        // its kind, platform and slot as they were when it was asked for.
        self->m_link->address(to);
        self->m_macros->setTarget(target);
        operation([self, line, me] {
            // The address and target are cleared before letGo(), because the next operation may
            // start from there and set its own; clearing afterwards would wipe those. letGo()
            // stands outside the guard so that the line is freed even when the transfer no longer
            // exists.
            if (self) {
                self->m_link->address(nullptr);
                self->m_macros->setTarget(std::nullopt);
            }
            line->letGo(me);
        });
    }, [self, dropped] {
        if (self)
            --self->m_queued;
        if (dropped)
            dropped(ChunkedTransfer::cancelledText());
    });
}

ControllerMacroLayout::Target SGassinProfileTransfer::withSlot(int slot) const
{
    // Keeps the kind and platform fixed for the current turn and replaces only the slot in a copy.
    ControllerMacroLayout::Target t = m_macros->target();
    t.slotState = int(slotState(slot));
    return t;
}

QList<RecordMacroContent> SGassinProfileTransfer::boundMacros(const RecordMacroFunRecord &table)
{
    QList<RecordMacroContent> out;
    // A table without the record tag counts as empty, whatever its other bytes say.
    if (table.flag != recordTag)
        return out;
    // totalCnt is part of the stored data, so it is limited to the array's size before it is used
    // as a loop bound.
    const int count = std::min<int>(table.totalCnt, RecordMacroFunRecord::entryCount);
    for (int i = 0; i < count; ++i)
        out << table.record[std::size_t(i)];
    return out;
}

std::optional<QByteArray> SGassinProfileTransfer::blockOf(const QList<SGassinSlotModel> &rows,
                                                          const std::optional<SGassinModel> &shared)
{
    SGassinModel model = SGassinModel::fromSlots(rows);
    // fromSlots() takes these single values from the last slot kept, which may be older than what
    // the controller reported, so the reported ones replace them.
    if (shared) {
        model.crcValue = shared->crcValue;
        model.gamepadMode = shared->gamepadMode;
        model.curSlot = shared->curSlot;
    }
    const auto bytes = model.toBytes();
    if (!bytes) {
        debugLog() << "SGassin block not written:" << bytes.error();
        return std::nullopt;
    }
    return *bytes;
}

void SGassinProfileTransfer::writeSlots(const QList<SGassinSlotModel> &rows, const std::optional<SGassinModel> &shared,
                                        bool save, Done done)
{
    // The block is encoded when the write is asked for, so later edits to the rows do not reach it
    // while it waits. A failed encoding is reported at once and takes no turn.
    const auto bytes = blockOf(rows, shared);
    if (!bytes) {
        done(false, QStringLiteral("配置数据无法解析"));
        return;
    }
    QPointer<SGassinProfileTransfer> self(this);
    inTurn([self, block = *bytes, save, done](const Finished &finished) {
        if (!self)
            return;
        self->writeSlotsNow(block, save, [finished, done](bool ok, const QString &error) {
            // The turn ends before done() runs, so a completion that asks for another write does
            // not find this one still holding the line.
            finished();
            done(ok, error);
        });
    }, [done](const QString &why) { done(false, why); });
}

void SGassinProfileTransfer::writeSlotsNow(const QByteArray &block, bool save, Done done)
{
    m_writer = new GamepadWriteConfigManager(m_link, this);
    QPointer<SGassinProfileTransfer> self(this);
    m_writer->write(block, [self, done](const ChunkedTransfer::WriteResult &result) {
        if (!self)
            return;
        const QString error = result ? QString() : result.error();
        // The follow-up runs after the transfer has ended.
        Scheduler::instance()->schedule(0, [self, ok = result.has_value(), error, done] {
            if (!self)
                return;
            // This runs inside a chain started by the writer, so the writer is deleted later
            // rather than directly.
            if (self->m_writer)
                self->m_writer->deleteLater();
            // Cleared before done(), which may go straight on to further steps or start another
            // write that sets m_writer again.
            self->m_writer = nullptr;
            done(ok, error);
        }, self);
    }, save);
}

void SGassinProfileTransfer::load(const QList<SGassinSlotModel> &rows, const std::optional<SGassinModel> &shared,
                                  int slot, std::function<void(const QList<RecordMacroContent> &)> table, Done done,
                                  std::function<QJsonArray()> former)
{
    // Checked before rows.at(slot) is used below; a bad slot ends in done() at once, with nothing
    // sent.
    if (slot < 0 || slot >= rows.size()) {
        done(false, ControllerMacroTransfer::badSlotText());
        return;
    }
    const auto bytes = blockOf(rows, shared);
    if (!bytes) {
        done(false, QStringLiteral("配置数据无法解析"));
        return;
    }
    QList<QJsonValue> macros;
    for (const QJsonValue &v : rows.at(slot).macros)
        macros << v;
    // The first macro is bound against the table stored in the profile, and each later one against
    // the table its predecessor left.
    const QList<RecordMacroContent> records = boundMacros(rows.at(slot).recordMacroFun);
    QPointer<SGassinProfileTransfer> self(this);
    inTurn([self, block = *bytes, slot, macros, records, table, done, former](const Finished &finished) {
        if (!self)
            return;
        self->loadNow(block, slot, macros, records, table, [finished, done](bool ok, const QString &error) {
            finished();
            done(ok, error);
        }, former);
    }, [done](const QString &why) { done(false, why); });
}

void SGassinProfileTransfer::loadNow(const QByteArray &block, int slot, QList<QJsonValue> macros,
                                     QList<RecordMacroContent> records,
                                     std::function<void(const QList<RecordMacroContent> &)> table, Done done,
                                     std::function<QJsonArray()> former)
{
    // Set for the whole load, since m_writer is already null again when the macros begin. Each
    // ending below must clear it while the transfer exists.
    m_busy = true;
    m_erased.clear();
    QPointer<SGassinProfileTransfer> self(this);
    // Written without a save: the single save follows the last macro, so a load that fails on the
    // way is not saved.
    writeSlotsNow(block, false, [self, slot, macros, records, table, done, former](bool ok, const QString &error) {
        if (!self)
            return;
        if (!ok) {
            // Nothing follows a block the controller did not take.
            self->m_busy = false;
            done(false, error);
            return;
        }
        // The macro requests address the slot loaded. The slot the pages
        // edit stays as it is: by now it may be another slot, or another
        // controller's, that the user opened while the block was out.
        self->m_macros->setTarget(self->withSlot(slot));
        self->writeMacros(macros, records, [self, table, done, former](const MacrosWritten &written) {
            if (!self)
                return;
            if (!written) {
                // A macro the controller did not take ends the load unsaved;
                // the steps the slot's macros held where it erased go back
                // first.
                const QJsonArray held = former ? former() : QJsonArray();
                self->putBackErased(QList<QJsonValue>(held.begin(), held.end()),
                                    [self, done, error = written.error()] {
                                        if (self)
                                            self->m_busy = false;
                                        // Called even if the transfer has gone meanwhile, so the
                                        // load still ends in its completion.
                                        done(false, error);
                                    });
                return;
            }
            // The caller gets the new table before the save is sent, so it hears it even when the
            // save then fails.
            if (table)
                table(*written);
            self->m_macros->save([self, done](const ControllerMacroTransfer::Done &saved) {
                if (!self)
                    return;
                self->m_busy = false;
                done(saved.has_value(), saved ? QString() : saved.error());
            });
        });
    });
}

void SGassinProfileTransfer::writeMacros(QList<QJsonValue> macros, QList<RecordMacroContent> records,
                                         std::function<void(const MacrosWritten &)> done)
{
    // Skipped macros are passed over in the loop; the first usable one starts an asynchronous
    // write and returns, and its completion calls this method again with the rest. With macros A,
    // B and C where A does not decode, B is bound against the given records and C against the
    // table that results from B.
    while (!macros.isEmpty()) {
        const auto macro = ControllerMacroDataModel::fromJson(macros.takeFirst());
        if (!macro) {
            debugLog() << "stored macro does not decode:" << macro.error();
            continue;
        }
        const RecordMacroContent &head = macro->model;
        const int steps = int(macro->lundenDatas.size());
        if (steps > ControllerMacroLayout::maxReadSteps) {
            debugLog() << "macro skipped, too many steps:" << head.nameText() << steps;
            continue;
        }
        // Bound here with the same arguments the write below gets, to learn the region and the
        // resulting table beforehand and to skip a macro that cannot be bound without ending the
        // load.
        const auto binding =
            ControllerMacroTransfer::bind(head, steps, false, records, head.keyMap, false, false, m_macros->target());
        if (!binding) {
            debugLog() << "macro skipped:" << head.nameText() << binding.error();
            continue;
        }
        QPointer<SGassinProfileTransfer> self(this);
        const QList<RecordMacroContent> next = binding->records;
        // Noted before the write starts, because a write can fail after it has erased the region,
        // and putBackErased() restores only regions listed here.
        m_erased.append(binding->region);
        m_macros->writeMacro(head, macro->lundenDatas, false, records, head.keyMap, false, false,
                             [self, macros, next, done](const ControllerMacroTransfer::WriteOutcome &r) {
                                 if (!self)
                                     return;
                                 if (!r) {
                                     debugLog() << "macro write failed:" << r.error();
                                     // A failed write stops the chain, unlike a skipped macro; the
                                     // remaining macros are not sent.
                                     done(std::unexpected(r.error()));
                                     return;
                                 }
                                 self->writeMacros(macros, next, done);
                             });
        return;
    }
    // Reached when no macro is left. If none was written, this is the table the load began with.
    done(records);
}

// Works like writeMacros(): one restore at a time, each completion continuing with the rest. The
// list shrinks by at least one macro per call, so the chain ends.
void SGassinProfileTransfer::putBackErased(QList<QJsonValue> former, std::function<void()> then)
{
    while (!former.isEmpty()) {
        const auto macro = ControllerMacroDataModel::fromJson(former.takeFirst());
        // Only a macro whose offset equals the start of an erased region is restored. If the load
        // erased region 2 and the former macros sit at 1 and 2, just the second is written back.
        if (!macro || macro->lundenDatas.isEmpty() || !m_erased.contains(macro->model.offset))
            continue;
        QPointer<SGassinProfileTransfer> self(this);
        m_macros->restoreSteps(macro->model.offset, macro->lundenDatas,
                               [self, former, then, name = macro->model.nameText()](const ControllerMacroTransfer::Done &r) {
                                   // A failed restore is logged and the others are still tried;
                                   // the load reports the original write error either way.
                                   if (!r)
                                       debugLog() << "macro steps not put back:" << name << r.error();
                                   if (self)
                                       self->putBackErased(former, then);
                                   else
                                       then();
                               });
        return;
    }
    // Emptied once the list is worked through, so these regions cannot count for a later load.
    m_erased.clear();
    then();
}

void SGassinProfileTransfer::readSlotMacros(int slot, std::function<RecordMacroFunRecord()> table,
                                            std::function<void(const QJsonArray &)> done)
{
    QPointer<SGassinProfileTransfer> self(this);
    inTurn([self, slot, table, done](const Finished &finished) {
        if (!self)
            return;
        QList<RecordMacroContent> records;
        // The table is asked for inside the turn, so it reflects the writes that ended before it.
        // Entries count as used when maxSteps is not 0, and the whole array is searched;
        // boundMacros() goes by totalCnt instead.
        if (const RecordMacroFunRecord held = table(); held.flag == recordTag)
            for (const RecordMacroContent &r : held.record)
                if (r.maxSteps != 0)
                    records << r;
        // With nothing bound, the turn is given back without a single request.
        if (records.isEmpty()) {
            finished();
            done({});
            return;
        }
        self->readSlotMacrosNow(slot, records, [finished, done](const QJsonArray &macros) {
            finished();
            done(macros);
        });
    }, [done](const QString &) { done({}); });
}

void SGassinProfileTransfer::readSlotMacrosNow(int slot, QList<RecordMacroContent> records,
                                               std::function<void(const QJsonArray &)> done)
{
    // Overrides the slot fixed when the read was asked for, which may differ from the one being
    // copied; the end of the turn clears it.
    m_macros->setTarget(withSlot(slot));
    m_busy = true;
    QPointer<SGassinProfileTransfer> self(this);
    m_macros->readAll(records, [self, done](const ControllerMacroTransfer::WalkOutcome &outcome) {
        if (!self)
            return;
        self->m_busy = false;
        QJsonArray macros;
        if (outcome) {
            for (const ControllerMacro &m : outcome->macros) {
                // A record without steps has nothing to copy, so it is left out and the result can
                // be shorter than the table.
                if (m.steps.isEmpty())
                    continue;
                ControllerMacroDataModel model;
                model.model = m.record;
                model.isActive = true;
                model.lundenDatas = m.steps;
                macros.append(model.toJson());
            }
        } else {
            debugLog() << "slot macros not read:" << outcome.error();
        }
        // Also called after a failed read, with an empty array, so the caller cannot tell a
        // failure from a slot without macros.
        done(macros);
    });
}
