/*
 * Builds the read, write and save packets, sends them through the transport, and runs
 * configuration reads and chained writes on top. A commit fixes its controller, then sends field
 * writes, flags and the save one by one, each after the answer to the one before. If an answer
 * stays away, the written fields are read back to learn what the controller took, and fields that
 * cannot be read are kept as unknown until a later read or write settles them. Jobs in the write
 * line run one at a time, and a job holds the line until it calls its finish callback.
 * Asynchronous callbacks test a weak token before touching their object, since answers can arrive
 * after it is gone.
 */
#include "models/plinket_pro/PlinketProConfigManager.h"

#include "models/plinket_pro/PlinketProDataManager.h"

#include "device/ByteWriter.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "platform/Logging.h"

#include <utility>

namespace PlinketProWire {

// Four 16-bit fields and two 32-bit fields make 16 bytes. The order matters, as fieldOf parses the
// same header back with GamepadHeader.
QByteArray header(quint16 cmd, quint16 cmdParams, quint16 len, quint16 crc, quint32 totalLen, quint32 offset)
{
    ByteWriter w;
    w.u16(cmd);
    w.u16(cmdParams);
    w.u16(len);
    w.u16(crc);
    w.u32(totalLen);
    w.u32(offset);
    return w.result();
}

QByteArray headerWithOwnCrc(quint16 cmd, quint16 cmdParams, quint16 len, quint32 totalLen, quint32 offset)
{
    // The checksum covers the header with its crc field at zero, so the header is built twice:
    // once to compute the value and once to carry it.
    const quint16 crc = GlobalTool::crc16Modbus(header(cmd, cmdParams, len, 0, totalLen, offset));
    return header(cmd, cmdParams, len, crc, totalLen, offset);
}

QByteArray readRequest(quint16 mode, quint32 offset, quint16 length)
{
    return headerWithOwnCrc(readDataCmd, mode, length, blockSize, offset);
}

QByteArray writePacket(quint32 offset, const QList<quint32> &values)
{
    // The length counts the payload without the header: eight values give 32. Commit relies on
    // this offset and length to know which field a packet sets.
    QByteArray out = header(writeDataCmd, 0, quint16(values.size() * 4), 0, blockSize, offset);
    ByteWriter w;
    for (quint32 v : values)
        w.u32(v);
    return out + w.result();
}

QByteArray savePacket()
{
    // runSequence recognises the save by comparing whole packets with this one, so both places
    // must keep getting identical bytes.
    return header(saveDataCmd, 0, 0, 0, 0, 0);
}

quint16 currentModeCode()
{
    return quint16(GamepadManager::shared().currentPlatform);
}

} // namespace PlinketProWire

// --- Link ---------------------------------------------------------------------------

PlinketProLink::PlinketProLink(PlinketProDataManager *transport, quint8 packetKind, QObject *parent)
    : ConfigTransferLink(parent), m_transport(transport), m_packetKind(packetKind)
{
    // A request the transport held goes out: its wait counts from then.
    connect(this->transport(), &HidRequestTransport::heldSent, this, [this](quint64 ticket) {
        // The transport reports the tickets it sends, not just this link's, so the number is
        // compared. Ticket 0 stands for no request being out.
        if (ticket != 0 && ticket == m_ticket)
            emit sent();
    });
}

bool PlinketProLink::isHolding() const { return m_ticket != 0 && transport()->isHeld(m_ticket); }

PlinketProLink::~PlinketProLink()
{
    *m_alive = false;
    release();
}

PlinketProDataManager *PlinketProLink::transport() const
{
    return m_transport ? m_transport : &PlinketProDataManager::shared();
}

bool PlinketProLink::send(Request kind, const QByteArray &packet)
{
    // A link has one request out at a time; sending again gives up the earlier one.
    dropRequest();
    // An address set beforehand takes precedence. Without one, the first send pins the controller
    // connected at that moment, and later sends stay with it until release, even if another
    // becomes the connected one.
    if (m_addressed) {
        m_device = m_address;
        m_pinned = true;
        m_pinnedToDevice = true;
    } else if (!m_pinned) {
        DeviceHub *hub = DeviceHub::shared();
        const std::shared_ptr<GamepadDevice> now = hub ? hub->connectedGamepadDevice : nullptr;
        m_device = now;
        m_pinned = true;
        // A weak pointer that locks to null could mean that no controller was there or that it has
        // gone. This flag separates the two, and the check below fails the send just for the
        // second.
        m_pinnedToDevice = now != nullptr;
    }
    const std::shared_ptr<GamepadDevice> to = m_device.lock();
    if (m_pinnedToDevice && (!to || to->isRemoved())) {
        debugLog() << "PlinketPro transfer: its controller has gone";
        return false;
    }
    // Both read kinds have their payload cut and checked by readAnswer before it is emitted; the
    // answers to other requests are passed on unchanged.
    const bool expects = kind != Request::Read && kind != Request::MacroRead;
    std::weak_ptr<bool> alive = m_alive;
    // A failure heard while the packet is still being handed over (no
    // device) is the send's own result, not a signal.
    struct Handover {
        bool inSend = true;
        bool failed = false;
    };
    // Shared with the callback because that usually runs after this function has returned.
    auto handover = std::make_shared<Handover>();
    const quint64 ticket = transport()->sendTo(to, packet, m_packetKind, expects,
                                             [this, alive, expects, handover](const auto &result) {
                                                 if (alive.expired())
                                                     return;
                                                 if (handover->inSend) {
                                                     handover->failed = !result;
                                                     return;
                                                 }
                                                 // Cleared before the signals go out: a slot may send
                                                 // the next request at once, and clearing afterwards
                                                 // would wipe the new ticket. A failure with an empty
                                                 // text emits no signal.
                                                 m_ticket = 0;
                                                 if (result && expects)
                                                     emit answered(*result);
                                                 else if (result)
                                                     emit answered(readAnswer(*result));
                                                 else if (!result.error().isEmpty())
                                                     emit failed(result.error());
                                             });
    handover->inSend = false;
    if (handover->failed)
        return false;
    m_ticket = ticket;
    return true;
}

QByteArray PlinketProLink::readAnswer(const QByteArray &payload) const
{
    // The reply header's length says how many of the report's bytes are
    // the answer (the rest is the report's padding).
    const auto header = GamepadHeader::fromBytes(transport()->replyHeader());
    // Without a readable header there is no length to cut by, so the payload is returned whole.
    if (!header)
        return payload;
    // The smaller of the two sizes is taken because first() must not be asked for more than there
    // is. A length of 40 in a 56-byte payload yields 40 bytes.
    const QByteArray answer = payload.first(std::min<qsizetype>(header->len, payload.size()));
    // A crc of 0 in the reply means there is nothing to compare. On a mismatch the result is an
    // empty array, which reaches listeners through answered and not through failed.
    if (header->crc16 != 0 && GlobalTool::crc16Modbus(answer) != header->crc16) {
        debugLog() << "PlinketPro read answer fails its CRC";
        return {};
    }
    return answer;
}

// Ends the pinning, so the next send chooses its controller afresh. An address given through
// address() is kept.
void PlinketProLink::release()
{
    dropRequest();
    m_device.reset();
    m_pinned = false;
    m_pinnedToDevice = false;
}

// Passing null removes the address, and the link goes back to pinning whichever controller is
// connected at its first send.
void PlinketProLink::address(const std::shared_ptr<GamepadDevice> &device)
{
    m_address = device;
    m_addressed = device != nullptr;
}

void PlinketProLink::dropRequest()
{
    // Given up while still out: the transport owes its answers.
    if (m_ticket)
        transport()->drop(std::exchange(m_ticket, 0));
}

// --- Write line -------------------------------------------------------------------

void PlinketProWriteQueue::run(Job job)
{
    DeviceHub *hub = DeviceHub::shared();
    run(hub ? hub->connectedGamepadDevice : nullptr, std::move(job));
}

void PlinketProWriteQueue::run(const std::shared_ptr<GamepadDevice> &to, Job job)
{
    run(to, std::move(job), PlinketProWire::currentModeCode());
}

// Controller and platform are recorded when the job is asked for, not when its turn comes. An idle
// line starts the job before this call returns.
void PlinketProWriteQueue::run(const std::shared_ptr<GamepadDevice> &to, Job job, quint16 mode)
{
    m_jobs << Queued{std::move(job), to, to != nullptr, mode};
    if (!m_busy)
        next();
}

// During a turn this is the platform the job was asked on, so a switch made while it waited does
// not change how its packets are framed.
quint16 PlinketProWriteQueue::mode() const { return m_busy ? m_mode : PlinketProWire::currentModeCode(); }

void PlinketProWriteQueue::next()
{
    if (m_jobs.isEmpty()) {
        m_busy = false;
        m_device.reset();
        m_addressed = false;
        return;
    }
    m_busy = true;
    // Taken off the list before it runs, because the job may queue another or finish immediately,
    // and both come back into this class.
    const Queued queued = m_jobs.takeFirst();
    // These have to be set before the job is called: targetOf and mode() read them while the job
    // builds its packets.
    m_device = queued.device;
    m_addressed = queued.addressed;
    m_mode = queued.mode;
    std::weak_ptr<bool> alive = m_alive;
    // Makes a second call of the finish callback harmless. Otherwise it would start another job
    // while the following one was still running.
    auto done = std::make_shared<bool>(false);
    queued.job([this, alive, done] {
        if (alive.expired() || std::exchange(*done, true))
            return;
        next();
    });
}

// --- Manager --------------------------------------------------------------------------

PlinketProConfigManager::PlinketProConfigManager(PlinketProDataManager *transport, QObject *parent)
    : QObject(parent), m_transport(transport), m_link(transport, PlinketProDataManager::Config)
{
    ChunkedTransferFraming framing;
    framing.chunkSize = PlinketProWire::readChunk;
    framing.exactAnswers = true;
    framing.answerTimeoutMs = readTimeoutMs;
    framing.readRequest = [](quint32 offset, quint16 length, quint32) {
        return PlinketProWire::readRequest(PlinketProWire::currentModeCode(), offset, length);
    };
    m_transfer.setFraming(framing);
    m_transfer.setLink(&m_link);
    connect(&m_transfer, &ChunkedTransfer::progressChanged, this, &PlinketProConfigManager::readProgress);
}

PlinketProConfigManager::~PlinketProConfigManager()
{
    *m_alive = false;
}

PlinketProConfigManager &PlinketProConfigManager::shared()
{
    // Allocated once and not deleted, so its destructor does not run among the other statics at
    // program exit.
    static PlinketProConfigManager *manager = new PlinketProConfigManager;
    return *manager;
}

PlinketProDataManager *PlinketProConfigManager::transport() const
{
    return m_transport ? m_transport : &PlinketProDataManager::shared();
}

void PlinketProConfigManager::readConfig(std::function<void(const ReadResult &)> completion)
{
    // While a read is running its framing is left alone, so its remaining pieces keep the mode
    // they started with.
    if (!m_transfer.isBusy()) {
        // Every piece framed for the platform shown as the read is asked
        // for (a controller found beside meanwhile changes the one shown).
        ChunkedTransferFraming framing = m_transfer.framing();
        framing.readRequest = [mode = PlinketProWire::currentModeCode()](quint32 offset, quint16 length, quint32) {
            return PlinketProWire::readRequest(mode, offset, length);
        };
        m_transfer.setFraming(framing);
    }
    std::weak_ptr<bool> alive = m_alive;
    m_transfer.read(PlinketProWire::blockSize, [this, alive, completion](const ReadResult &result) {
        if (result)
            debugLog() << "PlinketPro 读取完成 = " << result->size();
        // What the controller holds is known again, every field of it.
        if (result && !alive.expired() && !m_unknown.isEmpty()) {
            // The whole block has just been read, so no range needs checking. The signal is sent
            // just when there was something to clear.
            m_unknown.clear();
            emit unknownChanged();
        }
        if (completion)
            completion(result);
    });
}

std::optional<PlinketProModel> PlinketProConfigManager::parseConfig(const QByteArray &block)
{
    auto model = PlinketProModel::fromBytes(block);
    if (!model) {
        debugLog() << "PlinketPro parse:" << model.error();
        return std::nullopt;
    }
    return *std::move(model);
}

namespace {

// The field a write packet sets: its header's offset and length.
std::pair<quint32, quint16> fieldOf(const QByteArray &write)
{
    // The eight values of a combo entry give its offset and 32. An unreadable header gives a range
    // of length zero, which overlaps nothing in the unknown list.
    const auto header = GamepadHeader::fromBytes(write);
    return header ? std::pair{header->offset, header->len} : std::pair<quint32, quint16>{0, 0};
}

} // namespace

void PlinketProConfigManager::commit(const QList<QByteArray> &writes, std::optional<quint32> recordFlagOffset,
                                     Done done, const QList<QByteArray> &heldWrites, Held held)
{
    // Kept apart from the field writes because it may have to be sent again alone. The save has to
    // stay last: the flags must be in place before it, and runSequence treats it as a save just in
    // that position.
    QList<QByteArray> tail;
    tail << PlinketProWire::writePacket(0, {PlinketProWire::validFlag});
    if (recordFlagOffset)
        tail << PlinketProWire::writePacket(*recordFlagOffset, {PlinketProWire::validFlag});
    tail << PlinketProWire::savePacket();
    // Built in the order of the writes, since the read-back below compares entry i with write i.
    QList<std::pair<quint32, quint16>> fields;
    for (const QByteArray &w : writes)
        fields << fieldOf(w);
    // Fixed now, because by the time a late answer leads to a read-back the write line or the
    // connected controller may have changed.
    const auto [device, pinned] = targetOf(nullptr);
    // The platform of the chain's turn (its controller's, as it was asked).
    const quint16 mode = m_writes.mode();
    std::weak_ptr<bool> alive = m_alive;
    // Common end of all paths: a success settles the written fields, and the caller is told the
    // result in either case.
    const auto ended = [this, alive, fields, done](const std::expected<void, QString> &result) {
        if (result && !alive.expired())
            forgetUnknown(fields);
        if (done)
            done(result);
    };
    runSequence(writes + tail, [this, alive, writes, tail, fields, device, pinned, mode, ended, held](
                                   const std::expected<void, QString> &result) {
        // Just a missing answer leads to a read-back. A refusal or a lost controller is a definite
        // result and is passed on as it is.
        if (result || result.error() != PlinketProDataManager::noAnswerText() || alive.expired())
            return ended(result);
        // Unanswered is not refused: what the controller holds is read.
        readFields(device, pinned, mode, fields, [this, alive, writes, tail, fields, device, pinned, ended,
                                             held](const FieldsRead &read) {
            if (alive.expired())
                return ended(std::unexpected(PlinketProDataManager::noAnswerText()));
            // Neither the write nor the read-back gave certainty. The fields are remembered
            // without duplicates, and the caller gets the missing answer as the error.
            if (!read) {
                for (const auto &f : fields)
                    if (!m_unknown.contains(f))
                        m_unknown << f;
                emit unknownChanged();
                return ended(std::unexpected(PlinketProDataManager::noAnswerText()));
            }
            QList<QByteArray> bytes;
            bool taken = true;
            for (qsizetype i = 0; i < read->size(); ++i) {
                bytes << read->at(i).second;
                // The write's header is skipped so that payload is compared with payload. One
                // differing field is enough to call the whole change not taken.
                taken = taken && read->at(i).second == writes.at(i).mid(GamepadHeader::size);
            }
            // Comes before the branch because the read settled the contents, whether they are the
            // new values or the old ones.
            forgetUnknown(fields);
            // On a difference the caller receives what the controller really holds, in the order
            // of the writes. On a match the tail's result goes straight to ended, so a second
            // silence does not start another read-back.
            if (!taken) {
                if (held)
                    held(bytes);
                return ended(std::unexpected(notTakenText()));
            }
            // The controller holds the change: the flags and the save go again.
            runSequence(tail, ended, 4, {}, device, pinned);
        });
    }, 4, heldWrites, device, pinned);
}

// An explicit controller comes first, then the one of the running write turn, then the connected
// one. The bool tells that a controller was chosen, so a pointer that no longer locks means it has
// gone.
std::pair<std::weak_ptr<GamepadDevice>, bool>
PlinketProConfigManager::targetOf(const std::shared_ptr<GamepadDevice> &to) const
{
    if (to)
        return {to, true};
    if (m_writes.isAddressed())
        return {m_writes.device(), true};
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> now = hub ? hub->connectedGamepadDevice : nullptr;
    return {now, now != nullptr};
}

void PlinketProConfigManager::sendSequence(const QList<QByteArray> &packets, Done done, quint8 kind,
                                           const QList<QByteArray> &heldPackets,
                                           const std::shared_ptr<GamepadDevice> &to)
{
    // Every packet of the sequence goes to the controller it was made on,
    // whatever card the carousel shows when the packet leaves: in a turn of
    // the write line, the controller that turn was asked for.
    const auto [device, pinned] = targetOf(to);
    runSequence(packets, std::move(done), kind, heldPackets, device, pinned);
}

void PlinketProConfigManager::readFields(const std::weak_ptr<GamepadDevice> &device, bool pinned, quint16 mode,
                                         const QList<std::pair<quint32, quint16>> &ranges,
                                         std::function<void(const FieldsRead &)> done)
{
    const std::shared_ptr<GamepadDevice> to = device.lock();
    if (pinned && (!to || to->isRemoved()))
        return done(std::unexpected(PlinketProDataManager::deviceLostText()));
    // Nothing to read counts as a success with an empty list, and no request is sent.
    if (ranges.isEmpty())
        return done(QList<std::pair<quint32, QByteArray>>{});
    // A transfer of its own, on the controller asked of, for each field.
    auto *link = new PlinketProLink(m_transport, PlinketProDataManager::Config, this);
    link->address(to);
    // Created with the link as its parent, so deleting the link at the end disposes of both.
    auto *transfer = new ChunkedTransfer(link);
    transfer->setLink(link);
    auto out = std::make_shared<QList<std::pair<quint32, QByteArray>>>();
    auto step = std::make_shared<std::function<void(qsizetype)>>();
    // The step refers to itself weakly, as a strong reference would form a cycle and keep it alive
    // for good. The pending read's callback holds the strong one, which carries the chain from one
    // field to the next.
    std::weak_ptr<std::function<void(qsizetype)>> weakStep = step;
    *step = [link, transfer, ranges, out, weakStep, mode, done](qsizetype i) {
        if (i >= ranges.size()) {
            // Deletion is deferred because this point can be reached from inside the transfer's
            // own callback.
            link->deleteLater();
            return done(*out);
        }
        const auto [offset, length] = ranges.at(i);
        ChunkedTransferFraming framing;
        framing.chunkSize = PlinketProWire::readChunk;
        framing.exactAnswers = true;
        framing.answerTimeoutMs = readTimeoutMs;
        // The transfer counts from the start of the field, while the controller counts from the
        // start of the block. A piece at 56 of a field at 200 is asked for at 256.
        framing.readRequest = [base = offset, mode](quint32 at, quint16 len, quint32) {
            return PlinketProWire::readRequest(mode, base + at, len);
        };
        transfer->setFraming(framing);
        const auto keep = weakStep.lock();
        transfer->read(length, [link, out, offset, keep, i, done](const ChunkedTransfer::ReadResult &r) {
            // The first failing field ends the chain; fields already read are not handed over.
            if (!r) {
                link->deleteLater();
                return done(std::unexpected(r.error()));
            }
            *out << std::pair{offset, *r};
            (*keep)(i + 1);
        });
    };
    (*step)(0);
}

void PlinketProConfigManager::forgetUnknown(const QList<std::pair<quint32, quint16>> &ranges)
{
    const qsizetype before = m_unknown.size();
    m_unknown.removeIf([&ranges](const std::pair<quint32, quint16> &u) {
        return std::ranges::any_of(ranges, [&u](const std::pair<quint32, quint16> &r) {
            // Both ranges exclude their end, so (100, 32) and (132, 4) merely touch and do not
            // overlap. An entry that overlaps in part is removed whole.
            return u.first < r.first + r.second && r.first < u.first + u.second;
        });
    });
    if (m_unknown.size() != before)
        emit unknownChanged();
}

// The end is exclusive here too: with (100, 32) unknown, asking for 131 to 140 gives true and 132
// to 140 gives false.
bool PlinketProConfigManager::isUnknown(quint32 from, quint32 to) const
{
    return std::ranges::any_of(m_unknown, [from, to](const std::pair<quint32, quint16> &u) {
        return u.first < to && from < u.first + u.second;
    });
}

void PlinketProConfigManager::readAgain(std::function<void(const FieldsRead &)> done)
{
    // A copy, so that fields becoming unknown while this read waits for its turn are neither read
    // nor forgotten by it.
    const QList<std::pair<quint32, quint16>> ranges = m_unknown;
    const auto [device, pinned] = targetOf(nullptr);
    // Framed for the platform shown as it is asked.
    const quint16 mode = PlinketProWire::currentModeCode();
    std::weak_ptr<bool> alive = m_alive;
    m_writes.run([this, alive, ranges, device, pinned, mode, done](std::function<void()> finished) {
        if (alive.expired())
            return finished();
        readFields(device, pinned, mode, ranges, [this, alive, ranges, done, finished](const FieldsRead &read) {
            if (read && !alive.expired())
                forgetUnknown(ranges);
            // The line is released on failure as well, or later jobs would stay queued. It happens
            // before the caller is told, so the next job may already have started by then.
            finished();
            if (done)
                done(read);
        });
    });
}

// Sends the packets strictly in order, each after the success of the one before; the first failure
// leaves the rest unsent. An empty list succeeds at once.
void PlinketProConfigManager::runSequence(const QList<QByteArray> &packets, Done done, quint8 kind,
                                          const QList<QByteArray> &heldPackets,
                                          const std::weak_ptr<GamepadDevice> &startedOn, bool pinned)
{
    // Shared by the steps and their answer callbacks, so the position and the caller's callback
    // outlive this function.
    struct Run {
        QList<QByteArray> packets;
        qsizetype next = 0;
        Done done;
    };
    auto run = std::make_shared<Run>(Run{packets, 0, std::move(done)});
    auto step = std::make_shared<std::function<void()>>();
    std::weak_ptr<bool> alive = m_alive;
    std::weak_ptr<std::function<void()>> weakStep = step;
    *step = [this, run, alive, weakStep, kind, startedOn, pinned, heldPackets] {
        // If the manager has gone between packets, the sequence stops here without calling done.
        if (alive.expired())
            return;
        if (run->next >= run->packets.size()) {
            if (run->done)
                run->done({});
            return;
        }
        DeviceHub *h = DeviceHub::shared();
        const std::shared_ptr<GamepadDevice> device = startedOn.lock();
        // Tested before each packet, so a controller that leaves halfway ends the sequence with an
        // error and the remaining packets are not sent to another one.
        if (pinned && (!h || !device || device->isRemoved())) {
            debugLog() << "PlinketPro write ended: its controller has gone";
            if (run->done)
                run->done(std::unexpected(PlinketProDataManager::deviceLostText()));
            return;
        }
        const QByteArray packet = run->packets.at(run->next++);
        // The answer callback takes this strong reference. Without it the step would be destroyed
        // when this function returns, and no second packet could follow.
        auto keep = weakStep.lock();
        // The index has already moved on, so equality with the size means the packet being sent is
        // the last. With four packets that is when next reaches 4.
        const bool saving = run->next == run->packets.size() && packet == PlinketProWire::savePacket();
        // Addressed to its controller: the card on show keeps its own.
        transport()->sendTo(device, packet, kind, true, [this, run, keep, alive, kind, saving, heldPackets,
                                                         startedOn, pinned](const auto &result) {
            if (!result) {
                debugLog() << "PlinketPro write ended:" << result.error();
                // An empty error text stands for a missing answer. Giving it the fixed text
                // matters, because commit compares against that text to decide on a read-back.
                const QString error =
                    result.error().isEmpty() ? PlinketProDataManager::noAnswerText() : result.error();
                // Just a refused save puts the old values back. With a missing answer it is not
                // known what was saved, and commit reads the fields instead.
                if (saving && error == PlinketProDataManager::refusedText() && !heldPackets.isEmpty()
                    && !alive.expired()) {
                    // What the controller saved goes back into its working copy.
                    return runSequence(heldPackets, [run, error](const std::expected<void, QString> &back) {
                        // A failed put-back is logged and nothing more; the caller still gets the
                        // original refusal. The nested run is given no held packets, so it cannot
                        // start a further put-back.
                        if (!back)
                            debugLog() << "PlinketPro fields not put back:" << back.error();
                        if (run->done)
                            run->done(std::unexpected(error));
                    }, kind, {}, startedOn, pinned);
                }
                if (run->done)
                    run->done(std::unexpected(error));
                return;
            }
            (*keep)();
        });
    };
    (*step)();
}
