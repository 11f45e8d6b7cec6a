#include "gamepad/ControllerMacroWriter.h"

#include "gamepad/GamepadTransferLink.h"
#include "gamepad/SlotFieldWriter.h"

#include "device/ConfigTransferLink.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "platform/Logging.h"

#include <algorithm>

ControllerMacroWriter::ControllerMacroWriter(const LinkMaker &makeLink, QObject *parent)
    : QObject(parent), m_line(std::make_shared<ControllerWriteLine>())
{
    setObjectName(QStringLiteral("ControllerMacroWriter"));
    m_link = makeLink ? makeLink(this) : nullptr;
    if (!m_link)
        m_link = new GamepadTransferLink(nullptr, this);
    m_transfer = new ControllerMacroTransfer(m_link, this);
}

ControllerMacroWriter::~ControllerMacroWriter()
{
    // Only the program's end (the hub going) or a family's owner going
    // takes a writer with operations still open: each ends now, told so.
    m_closing = true;
    if (m_line)
        m_line->leave(this);
    const auto open = std::exchange(m_open, {});
    for (const std::shared_ptr<Open> &o : open) {
        if (o->ended)
            continue;
        o->ended = true;
        if (o->cancel)
            o->cancel(ChunkedTransfer::cancelledText());
    }
}

void ControllerMacroWriter::setLine(std::shared_ptr<ControllerWriteLine> line)
{
    m_line = line ? std::move(line) : std::make_shared<ControllerWriteLine>();
}

bool ControllerMacroWriter::isBusy() const
{
    return std::ranges::any_of(m_open, [](const std::shared_ptr<Open> &o) { return !o->ended; });
}

void ControllerMacroWriter::setTable(RecordMacroFunRecord &record, const QList<RecordMacroContent> &records)
{
    record.flag = recordTag;
    record.totalCnt = quint8(records.size());
    for (int i = 0; i < RecordMacroFunRecord::entryCount; ++i)
        record.record[std::size_t(i)] = i < records.size() ? records.at(i) : RecordMacroContent{};
}

void ControllerMacroWriter::run(Operation operation, std::function<void(const QString &)> cancel)
{
    m_open.removeIf([](const std::shared_ptr<Open> &o) { return o->ended; });
    auto open = std::make_shared<Open>(Open{false, std::move(cancel)});
    m_open.append(open);
    const QPointer<ControllerMacroWriter> self(this);
    // The controller the user asked of: every request of the operation
    // goes there.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> asked = m_hasDevice ? m_device.lock()
                                                 : hub ? hub->connectedGamepadDevice
                                                       : nullptr;
    const std::weak_ptr<GamepadDevice> device = asked;
    const bool toDevice = m_hasDevice || asked != nullptr;
    // Its kind, platform and slot as they stand now, too.
    const ControllerMacroLayout::Target target = ControllerMacroLayout::currentTarget();
    const auto onTurn = [self, operation = std::move(operation), open, device, toDevice,
                         target](std::function<void()> letGo) {
        if (!self || self->m_closing || open->ended) {
            // Ended already, as its writer went.
            letGo();
            return;
        }
        const std::shared_ptr<GamepadDevice> to = device.lock();
        if (toDevice && (!to || to->isRemoved())) {
            open->ended = true;
            letGo();
            if (open->cancel)
                open->cancel(GamepadTransferLink::deviceLostText());
            if (self && !self->m_closing && !self->isBusy())
                emit self->idle();
            return;
        }
        self->m_link->address(to);
        self->m_transfer->setTarget(target);
        operation([self, open, letGo](std::function<void()> tell) {
            if (open->ended)
                return;
            open->ended = true;
            if (self) {
                self->m_link->address(nullptr);
                self->m_transfer->setTarget(std::nullopt);
            }
            // The controller's next write goes once this one's turn is
            // over; the caller hears the end after that.
            letGo();
            if (tell)
                tell();
            if (self && !self->m_closing && !self->isBusy())
                emit self->idle();
        });
    };
    if (m_turns) {
        m_turns(onTurn);
        return;
    }
    const std::shared_ptr<ControllerWriteLine> line = m_line;
    const QObject *me = this;
    line->hold(this, [onTurn, line, me] { onTurn([line, me] { line->letGo(me); }); });
}

QList<RecordMacroContent> ControllerMacroWriter::tableOf(const RecordMacroFunRecord &record)
{
    QList<RecordMacroContent> out;
    if (record.flag != recordTag)
        return out;
    const int count = std::min<int>(record.totalCnt, RecordMacroFunRecord::entryCount);
    for (int i = 0; i < count; ++i)
        out << record.record[std::size_t(i)];
    return out;
}

void ControllerMacroWriter::putBack(const QList<RecordMacroContent> &before, HeldSteps steps,
                                    std::function<void()> then)
{
    m_transfer->writeBindTable(
        before,
        [this, steps, then](const Done &back) {
            if (!back)
                debugLog() << "macro table not put back:" << back.error();
            if (!steps || steps->second.isEmpty())
                return then();
            m_transfer->restoreSteps(steps->first, steps->second, [then](const Done &restored) {
                if (!restored)
                    debugLog() << "macro steps not put back:" << restored.error();
                then();
            });
        },
        ControllerMacroLayout::maxRecords);
}

namespace {

// No answer is not a refusal: the controller may have taken the request.
bool unanswered(const QString &error) { return error == ChunkedTransfer::noAnswerText(); }

} // namespace

QString ControllerMacroWriter::notTakenText() { return SlotFieldWriter::notTakenText(); }

void ControllerMacroWriter::tell(const Op &op, const Done &r)
{
    op->finished([op, r] {
        if (r && op->change.saved)
            op->change.saved();
        if (op->observer.ended)
            op->observer.ended(r);
    });
}

void ControllerMacroWriter::tableTaken(const Op &op)
{
    // What the controller took is kept in memory and on this computer now:
    // the save below only makes the controller keep it over a power cycle.
    const Change &change = op->change;
    if (change.slotTable)
        setTable(change.slotTable(), change.table);
    if (change.taken)
        change.taken();
    if (op->observer.taken)
        op->observer.taken();
    m_transfer->save([this, op](const Done &r) { saveEnded(op, r, false); });
}

void ControllerMacroWriter::saveEnded(const Op &op, const Done &r, bool again)
{
    if (r) {
        m_unknown = false;
        return tell(op, r);
    }
    if (!unanswered(r.error()))
        return saveRefused(op, r.error());
    if (again)
        return unknown(op, true);
    // The save unanswered: the table where it was written is read, in this
    // same turn. Holding the change, the save goes again.
    debugLog() << "macro table save unanswered: reading back what the controller holds";
    m_transfer->readBindTable([this, op](const ControllerMacroTransfer::TableResult &held) {
        if (!held)
            return unknown(op, true);
        if (tableOf(*held) != op->change.table)
            return saveRefused(op, notTakenText());
        m_transfer->save([this, op](const Done &saved) { saveEnded(op, saved, true); });
    });
}

void ControllerMacroWriter::saveRefused(const Op &op, const QString &why)
{
    // The controller did not keep the change: this computer's copy of its
    // macros goes back with it, whoever is still there to see it.
    debugLog() << "macro table save failed:" << why;
    const Change &change = op->change;
    if (change.refused)
        change.refused();
    const auto told = [op, why] { tell(op, std::unexpected(why)); };
    if (!op->before)
        return told();
    // The table it held (and the macro's steps) go back, in memory and in
    // its working copy, so that no later save keeps what it refused; the
    // refusal is told once.
    if (change.slotTable)
        setTable(change.slotTable(), *op->before);
    putBack(*op->before, op->steps, told);
}

void ControllerMacroWriter::tableUnanswered(const Op &op)
{
    debugLog() << "macro table unanswered: reading back what the controller holds";
    m_transfer->readBindTable([this, op](const ControllerMacroTransfer::TableResult &held) {
        if (!held)
            return unknown(op, false);
        if (tableOf(*held) == op->change.table) {
            // Taken: its steps follow, or its save.
            if (!op->region)
                return tableTaken(op);
            m_transfer->restoreSteps(*op->region, op->written, [this, op](const Done &w) { stepsEnded(op, w); });
            return;
        }
        // Its working copy gets the table it held again, unsaved, so no
        // later save keeps a table it may have staged.
        const auto told = [op] { tell(op, std::unexpected(notTakenText())); };
        if (!op->before)
            return told();
        putBack(*op->before, std::nullopt, told);
    });
}

void ControllerMacroWriter::stepsEnded(const Op &op, const Done &w)
{
    if (w)
        return tableTaken(op);
    // The controller took the new table but maybe not the macro's steps:
    // its working copy would name a macro it does not hold, and its next
    // save (of any field) keep it. The table it held goes back there
    // (unsaved, in this same turn), and the steps the macro had, before the
    // failure is told.
    const auto putBackThenTell = [this, op](const QString &why) {
        putBack(op->before.value_or(QList<RecordMacroContent>{}), op->steps,
                [op, why] { tell(op, std::unexpected(why)); });
    };
    if (!unanswered(w.error()) || !op->region)
        return putBackThenTell(w.error());
    // Unanswered: the macro's region is read; holding its steps, the save
    // follows.
    debugLog() << "macro steps unanswered: reading back what the controller holds";
    RecordMacroContent where;
    where.offset = *op->region;
    where.maxSteps = quint16(op->written.size());
    m_transfer->readSteps(where, [this, op, putBackThenTell](const ControllerMacroTransfer::StepsResult &held) {
        if (!held)
            return unknown(op, false);
        if (*held == op->written)
            return tableTaken(op);
        putBackThenTell(notTakenText());
    });
}

void ControllerMacroWriter::unknown(const Op &op, bool tookTable)
{
    // What the controller holds is not known: nothing is put back (nothing
    // reaches it), the slot's table in memory keeps what was last known,
    // and the time-out is told once.
    debugLog() << "macro change unanswered, and so was the read after it";
    m_unknown = true;
    if (tookTable && op->before && op->change.slotTable)
        setTable(op->change.slotTable(), *op->before);
    tell(op, std::unexpected(ChunkedTransfer::noAnswerText()));
}

void ControllerMacroWriter::writeMacro(const RecordMacroContent &macro, const QList<RecordContent> &steps, bool isNew,
                                       const QList<RecordMacroContent> &records, quint32 key, bool unbind,
                                       bool keepOffset, Change change, Observer observer)
{
    const auto failed = [observer](const QString &why) {
        if (observer.ended)
            observer.ended(std::unexpected(why));
    };
    // Where the macro's steps lie: the steps it held go back there when the
    // change is refused after they were overwritten.
    const auto binding = ControllerMacroTransfer::bind(macro, int(steps.size()), isNew, records, key, unbind,
                                                       keepOffset);
    HeldSteps held;
    if (change.previousSteps && binding)
        held = std::make_pair(binding->region, *change.previousSteps);
    const std::optional<quint16> region = binding ? std::optional<quint16>(binding->region) : std::nullopt;
    run([this, macro, steps, isNew, records, key, unbind, keepOffset, change, observer, failed, held,
         region](const Finished &finished) {
        const Op op = std::make_shared<Ongoing>(Ongoing{change, observer, finished, records, held, region, steps});
        m_transfer->writeMacro(
            macro, steps, isNew, records, key, unbind, keepOffset,
            [this, op](const ControllerMacroTransfer::WriteOutcome &r) {
                if (r)
                    return tableTaken(op);
                if (m_transfer->tookBindTable())
                    return stepsEnded(op, std::unexpected(r.error()));
                if (unanswered(r.error()) && op->region)
                    return tableUnanswered(op);
                tell(op, std::unexpected(r.error()));
            });
    }, failed);
}

void ControllerMacroWriter::writeTable(Change change, Observer observer)
{
    const auto failed = [observer](const QString &why) {
        if (observer.ended)
            observer.ended(std::unexpected(why));
    };
    run([this, change, observer, failed](const Finished &finished) {
        // The table the controller holds, as kept in memory, for a refused
        // save to put back.
        std::optional<QList<RecordMacroContent>> before;
        if (change.slotTable)
            before = tableOf(change.slotTable());
        const Op op = std::make_shared<Ongoing>(Ongoing{change, observer, finished, before, std::nullopt, std::nullopt, {}});
        m_transfer->writeBindTable(
            change.table,
            [this, op](const Done &r) {
                if (r)
                    return tableTaken(op);
                if (unanswered(r.error()))
                    return tableUnanswered(op);
                tell(op, r);
            },
            ControllerMacroLayout::maxRecords);
    }, failed);
}

void ControllerMacroWriter::readTable(std::function<RecordMacroFunRecord &()> slotTable, QPointer<QObject> context,
                                      std::function<void(const ControllerMacroTransfer::TableResult &)> completion)
{
    run([this, slotTable, context, completion](const Finished &finished) {
        if (!context)
            return finished({});
        m_transfer->readBindTable([this, slotTable, finished, completion](const ControllerMacroTransfer::TableResult &r) {
            if (r) {
                m_unknown = false;
                if (slotTable)
                    slotTable() = *r;
            }
            finished([completion, r] { completion(r); });
        });
    }, [completion](const QString &why) { completion(std::unexpected(why)); });
}

void ControllerMacroWriter::readAll(const QList<RecordMacroContent> &records, QPointer<QObject> context,
                                    std::function<void(const ControllerMacroTransfer::WalkOutcome &)> completion)
{
    run([this, records, context, completion](const Finished &finished) {
        if (!context)
            return finished({});
        m_transfer->readAll(records, [finished, completion](const ControllerMacroTransfer::WalkOutcome &r) {
            finished([completion, r] { completion(r); });
        });
    }, [completion](const QString &why) { completion(std::unexpected(why)); });
}
