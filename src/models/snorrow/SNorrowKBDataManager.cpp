#include "models/snorrow/SNorrowKBDataManager.h"

#include "device/ByteWriter.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyTracking.h"
#include "platform/HidBackend.h"

namespace {

constexpr quint8 RSP_OK = 0x03, RSP_ERROR = 0x04;
constexpr quint8 KEY_REPORT = 0x09, QUORL_NOTICE = 0x13;
constexpr qsizetype updateReplyMin = 19, commandReplyMin = 10, versionReplyMin = 61;
constexpr qsizetype versionAt = 18, versionBytes = 46;

quint8 byteAt(const QByteArray &r, qsizetype i) { return i < r.size() ? quint8(r.at(i)) : 0; }

// The waiter kind an acknowledgement of `cmd` answers; nothing for a
// command nobody waits for.
std::optional<int> ackKind(quint8 cmd, bool quorlAckIsDataWrite = false)
{
    using R = SNorrowKBDataManager::Reply;
    switch (cmd) {
    case 0x12:
        return int(quorlAckIsDataWrite ? R::WriteData : R::MacroWrite);
    case 0x0A:
        return int(R::Version);
    case 0x01: case 0x02: case 0x05: case 0x06: case 0x07: case 0x08: case 0x0D: case 0x0E: case 0x0F:
    case 0x11: case 0x15: case 0x19: case 0x20: case 0x21: case 0x22: case 0xA3: case 0xA4: case 0xA6: case 0xA8:
        return int(cmd);
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray sNorrowPacket(quint8 cmd, quint8 params, const QByteArray &payload, quint32 offset, std::optional<quint8> len)
{
    PavlinHeader h;
    h.cmd = cmd;
    h.cmdParams = params;
    h.len = len.value_or(quint8(payload.size()));
    h.offset = offset;
    return h.toBytes() + payload;
}

DeviceHub *SNorrowKBDataManager::hub() const
{
    return m_hub;
}

SNorrowKBDataManager *SNorrowKBDataManager::of(DeviceHub *hub)
{
    return of(hub, Family{});
}

SNorrowKBDataManager *SNorrowKBDataManager::of(DeviceHub *hub, const Family &family)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    const QString name = QStringLiteral("keyboardReplyHub%1").arg(int(family.family));
    if (auto *found = hub->findChild<SNorrowKBDataManager *>(name, Qt::FindDirectChildrenOnly))
        return found;
    auto *made = new SNorrowKBDataManager(hub, family);
    made->setObjectName(name);
    return made;
}

SNorrowKBDataManager::SNorrowKBDataManager(DeviceHub *hub, const Family &family)
    : QObject(hub), m_hub(hub), m_family(family)
{
    QPointer<SNorrowKBDataManager> self(this);
    hub->registerDataManager(m_family.family, [self](const QByteArray &report) {
        if (self)
            self->handleInputReport(report);
    });
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            std::vector<WaitKey> lost;
            for (const auto &[key, p] : m_waiters)
                if (key.first == id)
                    lost.push_back(key);
            for (const WaitKey &key : lost)
                finish(key, std::unexpected(deviceLostText()));
            // A line with nothing left to do goes with its keyboard.
            const auto it = m_lines.find(id);
            if (it != m_lines.end() && !it->second->running && it->second->transactions.isEmpty()
                && !it->second->engine->isBusy())
                m_lines.erase(it);
        });
    }
}

SNorrowKBDataManager::~SNorrowKBDataManager()
{
    // The hub ends (the program's quit): nothing goes out any more, and
    // every wait, the block transfers and every transaction still queued
    // end, their callers told -- the queued ones run against no keyboard
    // and end at once.
    m_ending = true;
    // Its turns leave the devices' lines (another family's go on there);
    // what it still has queued runs here, against no keyboard.
    for (auto &[id, line] : m_lines) {
        if (const std::shared_ptr<DeviceLine> shared = std::exchange(line->shared, nullptr)) {
            for (DeviceLine::Turn t : std::exchange(line->tickets, {}))
                shared->end(t);
            if (const auto t = std::exchange(line->turn, std::nullopt))
                shared->end(*t);
        }
    }
    for (auto &[id, line] : m_lines)
        line->engine->cancel();
    const auto queued = [this] {
        std::vector<qint32> ids;
        for (const auto &[id, line] : m_lines)
            if (!line->transactions.isEmpty())
                ids.push_back(id);
        return ids;
    };
    // (Bounded: a caller told may ask again, and that ends at once too.)
    for (int pass = 0; pass < 256 && (!m_waiters.empty() || !queued().empty()); ++pass) {
        failAll(deviceLostText());
        for (qint32 id : queued()) {
            Line &line = lineOf(id);
            line.running = false;
            nextTransaction(line);
        }
    }
    for (auto &[id, line] : m_lines)
        line->running = false;
    for (auto &[key, p] : m_waiters)
        if (m_hub)
            m_hub->scheduler()->cancel(p.timer);
    if (m_hub)
        m_hub->unregisterDataManager(m_family.family);
}

SNorrowKBDataManager::Speaking::Speaking(const SNorrowKBDataManager *owner, qint32 deviceId, PavlinKBDevice *device)
    : m_owner(owner), m_before(owner->m_speaking)
{
    owner->m_speaking = std::pair{deviceId, QPointer<PavlinKBDevice>(device)};
}

SNorrowKBDataManager::Speaking::~Speaking()
{
    m_owner->m_speaking = m_before;
}

template <typename R>
std::function<void(const R &)> SNorrowKBDataManager::spoken(qint32 id, std::function<void(const R &)> done)
{
    QPointer<SNorrowKBDataManager> self(this);
    return [self, id, done](const R &r) {
        if (!self)
            return done(r);
        const Line *line = self->findLine(id);
        Speaking speaking(self, id, line ? line->device.data() : nullptr);
        done(r);
    };
}

qint32 SNorrowKBDataManager::idOf(const PavlinKBDevice *d)
{
    return d ? d->deviceId() : noKeyboard;
}

SNorrowKBDataManager::Line &SNorrowKBDataManager::lineOf(qint32 id)
{
    std::unique_ptr<Line> &line = m_lines[id];
    if (!line) {
        line = std::make_unique<Line>();
        line->deviceId = id;
        line->engine = std::make_unique<ChunkedTransfer>();
    }
    return *line;
}

SNorrowKBDataManager::Line &SNorrowKBDataManager::currentLine()
{
    PavlinKBDevice *d = device();
    Line &line = lineOf(idOf(d));
    if (d)
        line.device = d;
    return line;
}

SNorrowKBDataManager::Line *SNorrowKBDataManager::findLine(qint32 id) const
{
    const auto it = m_lines.find(id);
    return it == m_lines.end() ? nullptr : it->second.get();
}

PavlinKBDevice *SNorrowKBDataManager::shownKeyboard() const
{
    if (m_ending || !m_hub || !m_hub->connectedPavlinKBDevice || m_hub->connectedPavlinKBDevice->isRemoved())
        return nullptr;
    return m_hub->connectedPavlinKBDevice.get();
}

PavlinKBDevice *SNorrowKBDataManager::device() const
{
    if (m_speaking && m_speaking->first != noKeyboard) {
        PavlinKBDevice *d = m_speaking->second.data();
        if (m_ending || !d || d->isRemoved())
            return nullptr;
        return d;
    }
    return shownKeyboard();
}

void SNorrowKBDataManager::onKeyboard(PavlinKBDevice *keyboard, const std::function<void()> &work)
{
    Speaking speaking(this, keyboard ? keyboard->deviceId() : goneKeyboard, keyboard);
    work();
}

void SNorrowKBDataManager::onKeyboard(const KeyboardTarget &target, const std::function<void()> &work)
{
    if (!target.isTaken())
        return work();
    PavlinKBDevice *keyboard = target.device();
    Speaking speaking(this, keyboard ? keyboard->deviceId() : goneKeyboard, keyboard);
    work();
}

QObject *SNorrowKBDataManager::keyboardOwner()
{
    const PavlinKBDevice *d = device();
    if (!d)
        return this;
    const QString name = QStringLiteral("keyboard%1").arg(d->deviceId());
    if (auto *found = findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return found;
    auto *made = new QObject(this);
    made->setObjectName(name);
    return made;
}

bool SNorrowKBDataManager::inTransaction() const
{
    const Line *line = findLine(idOf(device()));
    return line && line->running;
}

bool SNorrowKBDataManager::isBlockBusy() const
{
    const Line *line = findLine(idOf(device()));
    return line && line->engine->isBusy();
}

ChunkedTransfer &SNorrowKBDataManager::engine()
{
    return *currentLine().engine;
}

// --- Waiters ------------------------------------------------------------------------

void SNorrowKBDataManager::expect(Reply kind, Waiter done, int timeoutMs)
{
    // With the hub gone or ending nothing can answer: a caller told of an
    // end that asks again (key reports back on) ends at once.
    if (!m_hub || m_ending) {
        if (done)
            done(std::unexpected(deviceLostText()));
        return;
    }
    PavlinKBDevice *d = device();
    const WaitKey key{idOf(d), int(kind)};
    // The waiter replaced (of the same keyboard) is told only once the new
    // one is in place: what it does next (a request of the same kind among
    // them) then meets the new waiter, and no waiter is overwritten unended.
    std::optional<Pending> replaced;
    if (auto it = m_waiters.find(key); it != m_waiters.end()) {
        replaced = std::move(it->second);
        m_waiters.erase(it);
        if (replaced->timer && m_hub)
            m_hub->scheduler()->cancel(replaced->timer);
    }
    Pending p;
    p.done = std::move(done);
    p.serial = ++m_serial;
    p.device = d;
    const quint64 serial = p.serial;
    QPointer<SNorrowKBDataManager> self(this);
    p.timer = m_hub->scheduler()->schedule(timeoutMs, [self, key, serial] {
        if (!self)
            return;
        auto it = self->m_waiters.find(key);
        if (it != self->m_waiters.end() && it->second.serial == serial) {
            it->second.timer = 0;
            self->finish(key, std::unexpected(noAnswerText()));
        }
    }, this);
    m_waiters[key] = std::move(p);
    if (replaced && replaced->done) {
        Speaking speaking(this, key.first, replaced->device);
        replaced->done(std::unexpected(replacedText()));
    }
}

bool SNorrowKBDataManager::isWaiting(Reply kind) const
{
    return m_waiters.contains({idOf(device()), int(kind)});
}

void SNorrowKBDataManager::finish(const WaitKey &key, const Result &result)
{
    auto it = m_waiters.find(key);
    if (it == m_waiters.end())
        return;
    Pending p = std::move(it->second);
    m_waiters.erase(it);
    if (p.timer && m_hub)
        m_hub->scheduler()->cancel(p.timer);
    noteOwed(key, p, result);
    // What the waiter does next speaks to its own keyboard.
    Speaking speaking(this, key.first, p.device);
    if (p.done)
        p.done(result);
}

void SNorrowKBDataManager::noteOwed(const WaitKey &key, const Pending &p, const Result &result)
{
    // Only a packet the keyboard answered is known to be answered again for
    // each other sending of it; one never answered may never be (a
    // keyboard that ignores it), and owing its answers would take the
    // answers of the requests after it.
    const bool answered = result.has_value() || result.error() == errorReplyText();
    // An answer taken as an earlier request's while this one waited may
    // have been one of its own sendings' (that earlier answer never came):
    // it is not owed again.
    const int owed = p.sends - 1 - p.owedTaken;
    if (!answered || owed <= 0 || !m_hub || key.first < 0 || p.packet.isEmpty())
        return;
    const auto header = PavlinHeader::fromBytes(p.packet);
    if (!header)
        return;
    const std::shared_ptr<DeviceLine> line = m_hub->line(key.first);
    const quint8 cmd = header->cmd;
    const quint32 offset = header->offset;
    const auto matches = [cmd, offset](const QByteArray &report) {
        const auto reply = KeyboardReply::parse(report);
        return reply && (reply->header.cmd == RSP_OK || reply->header.cmd == RSP_ERROR) && reply->header.cmdParams == cmd
            && reply->header.offset == offset;
    };
    // Long enough for the last sending's answer to come late.
    const qint64 until = m_hub->scheduler()->now() + KeyboardConfigLink::trevelWaitMs;
    for (int i = 0; i < owed; ++i)
        line->owe(matches, until);
}

void SNorrowKBDataManager::failAll(const QString &reason)
{
    std::vector<WaitKey> keys;
    for (const auto &[key, p] : m_waiters)
        keys.push_back(key);
    for (const WaitKey &key : keys)
        finish(key, std::unexpected(reason));
}

bool SNorrowKBDataManager::isTrevel()
{
    return KDeviceManager::shared().connectedDevice == DeviceType::S_TrevelKeyboard;
}

bool SNorrowKBDataManager::speaksTrevel() const
{
    const PavlinKBDevice *d = device();
    return d ? d->ownKind() == DeviceType::S_TrevelKeyboard : isTrevel();
}

bool SNorrowKBDataManager::send(const QByteArray &packet)
{
    if (!needsTurn())
        return write(packet);
    if (!device())
        return false;
    // Nothing waits for its answer, but the answer comes all the same: the
    // packet holds the keyboard's line until it is in, so that it is not
    // taken as another request's.
    const std::optional<int> kind = packet.isEmpty() ? std::nullopt : ackKind(quint8(packet.at(0)), m_family.quorlAckIsDataWrite);
    QPointer<SNorrowKBDataManager> self(this);
    transaction([self, packet, kind](End end) {
        if (!self)
            return end();
        if (!kind) {
            self->write(packet);
            return end();
        }
        self->request(Reply(*kind), packet, [end](const Result &) { end(); });
    });
    return true;
}

bool SNorrowKBDataManager::write(const QByteArray &packet)
{
    PavlinKBDevice *d = device();
    if (!d)
        return false;
    bool written = false;
    if (m_family.prefix)
        written = d->writePadded(m_family.prefix(packet, *d) + packet);
    // The Trevel keyboard takes its commands behind 0x81 and the mode byte,
    // written once: its acknowledgements are matched to the waiters here.
    else if (speaksTrevel())
        written = d->writePadded(PavlinKBDevice::trevelPrefix(packet, true, d->ownKind()) + packet);
    else
        written = d->sendReport(packet, true);
    if (written && packet.size() > 1 && quint8(packet.at(0)) == 0x08)
        currentLine().reportsLeftOff = packet.at(1) == 0;
    return written;
}

bool SNorrowKBDataManager::owesReportsOn() const
{
    const PavlinKBDevice *d = device();
    const Line *line = findLine(idOf(d));
    return d && line && line->reportsLeftOff;
}

bool SNorrowKBDataManager::needsTurn() const
{
    if (!m_family.queued || m_ending)
        return false;
    const PavlinKBDevice *d = device();
    if (!d)
        return false;
    const Line *line = findLine(d->deviceId());
    return !line || !line->running;
}

template <typename R>
bool SNorrowKBDataManager::ownTransaction(std::function<void(const std::function<void(const R &)> &)> ask,
                                          std::function<void(const R &)> done, R lost)
{
    if (!needsTurn())
        return false;
    QPointer<SNorrowKBDataManager> self(this);
    transaction([self, ask, done, lost](End end) {
        const std::function<void(const R &)> ended = [end, done](const R &r) {
            end();
            if (done)
                done(r);
        };
        // `ask` speaks to this hub: not run once it has gone.
        if (!self)
            return ended(lost);
        ask(ended);
    });
    return true;
}

void SNorrowKBDataManager::request(Reply kind, const QByteArray &packet, Waiter done, int timeoutMs)
{
    if (ownTransaction<Result>([this, kind, packet, timeoutMs](const Waiter &ended) { request(kind, packet, ended, timeoutMs); },
                               done, std::unexpected(deviceLostText())))
        return;
    // The Trevel keyboard's packets are written again every second until
    // answered, at most five times; the waiter ends one second after the
    // last.
    const bool resend = resends();
    const WaitKey key{idOf(device()), int(kind)};
    expect(kind, std::move(done), resend ? KeyboardConfigLink::trevelWaitMs : timeoutMs);
    if (!write(packet))
        return finish(key, std::unexpected(noDeviceText()));
    if (const auto it = m_waiters.find(key); it != m_waiters.end()) {
        it->second.packet = packet;
        it->second.sends = 1;
    }
    if (const auto it = m_waiters.find(key); resend && it != m_waiters.end())
        resendWhileWaiting(key, it->second.serial, packet, 1);
}

void SNorrowKBDataManager::resendWhileWaiting(WaitKey key, quint64 serial, const QByteArray &packet, int resend)
{
    if (resend > KeyboardConfigLink::trevelResendLimit)
        return; // the waiter's time-out ends it
    QPointer<SNorrowKBDataManager> self(this);
    m_hub->scheduler()->schedule(KeyboardConfigLink::trevelResendIntervalMs, [self, key, serial, packet, resend] {
        if (!self)
            return;
        const auto it = self->m_waiters.find(key);
        if (it == self->m_waiters.end() || it->second.serial != serial)
            return;
        bool sent = false;
        {
            // Written again to the keyboard it first went to.
            Speaking speaking(self, key.first, it->second.device);
            sent = self->write(packet);
        }
        if (!sent)
            return self->finish(key, std::unexpected(noDeviceText()));
        if (const auto again = self->m_waiters.find(key); again != self->m_waiters.end())
            ++again->second.sends;
        self->resendWhileWaiting(key, serial, packet, resend + 1);
    }, this);
}

// --- Transactions ----------------------------------------------------------------------

void SNorrowKBDataManager::transaction(std::function<void(End end)> body)
{
    // Unqueued, or the hub ending: at once (against no keyboard, when
    // ending, so it ends at once too).
    if (!m_family.queued || m_ending)
        return body([] {});
    // On the line of the keyboard whose work asks for it, else of the one
    // shown: its requests go to that keyboard, whichever is shown when they
    // go out (the user may have turned to another keyboard meanwhile).
    const bool inLine = m_speaking && m_speaking->first != noKeyboard;
    PavlinKBDevice *target = inLine ? m_speaking->second.data() : shownKeyboard();
    Line &line = lineOf(inLine ? m_speaking->first : idOf(target));
    if (target)
        line.device = target;
    line.transactions.append(std::move(body));
    // A keyboard's transactions take turns on its device's one line, with
    // those of every other family speaking through that device; one asked
    // with no keyboard there runs on a line of this hub alone.
    if (line.deviceId >= 0 && m_hub) {
        if (!line.shared)
            line.shared = m_hub->line(line.deviceId);
        return askTurn(line);
    }
    if (!line.running)
        nextTransaction(line);
}

void SNorrowKBDataManager::askTurn(Line &line)
{
    QPointer<SNorrowKBDataManager> self(this);
    const qint32 id = line.deviceId;
    const std::shared_ptr<DeviceLine> shared = line.shared;
    const std::weak_ptr<DeviceLine> held = shared;
    auto started = std::make_shared<bool>(false);
    const DeviceLine::Turn turn = shared->ask(m_family.family, [self, id, held, started](DeviceLine::Turn t) {
        *started = true;
        Line *l = self ? self->findLine(id) : nullptr;
        if (!l || l->shared != held.lock() || l->transactions.isEmpty()) {
            // Nothing of this hub left to run in it: the turn goes on.
            if (l)
                l->tickets.removeOne(t);
            if (const std::shared_ptr<DeviceLine> line = held.lock())
                line->end(t);
            return;
        }
        l->tickets.removeOne(t);
        l->turn = t;
        self->nextTransaction(*l);
    });
    if (!*started)
        if (Line *l = findLine(id))
            l->tickets.append(turn);
}

void SNorrowKBDataManager::endTurn(Line &line)
{
    const std::shared_ptr<DeviceLine> shared = line.shared;
    const std::optional<DeviceLine::Turn> turn = std::exchange(line.turn, std::nullopt);
    if (shared && turn)
        shared->end(*turn);
}

void SNorrowKBDataManager::nextTransaction(Line &line)
{
    if (line.transactions.isEmpty()) {
        line.running = false;
        return endTurn(line);
    }
    auto body = line.transactions.takeFirst();
    line.running = true;
    const quint64 serial = ++line.serial;
    const qint32 id = line.deviceId;
    // One asked for with no keyboard shown runs against the one shown when
    // it starts.
    PavlinKBDevice *d = id != noKeyboard ? line.device.data() : shownKeyboard();
    Speaking speaking(this, id != noKeyboard ? id : idOf(d), d);
    QPointer<SNorrowKBDataManager> self(this);
    body([self, id, serial] {
        // Ends once: a second call, or one for an older transaction, does nothing.
        Line *l = self ? self->findLine(id) : nullptr;
        if (!l || l->serial != serial || !l->running)
            return;
        l->running = false;
        // On a device's line the next transaction of this hub comes with
        // its own turn; else it starts now.
        if (l->turn)
            return self->endTurn(*l);
        self->nextTransaction(*l);
    });
}

void SNorrowKBDataManager::transact(std::function<void(Done done)> run, Done done)
{
    transaction([run, done](End end) {
        run([end, done](bool ok) {
            end();
            if (done)
                done(ok);
        });
    });
}

// --- The chunked engine ----------------------------------------------------------------

KeyboardConfigLink *SNorrowKBDataManager::link()
{
    PavlinKBDevice *d = device();
    if (!d)
        return nullptr;
    Line &line = currentLine();
    if (!line.link || line.linkDevice != d) {
        line.engine->setLink(nullptr);
        line.link = std::make_unique<KeyboardConfigLink>(d, m_hub->backend(), true);
        line.linkDevice = d;
        if (m_family.prefix)
            line.link->setPrefix([prefix = m_family.prefix, keyboard = QPointer<PavlinKBDevice>(d)](const QByteArray &p) {
                return keyboard ? prefix(p, *keyboard) : QByteArray();
            });
        line.link->setKeepAnswersAhead(m_family.keepAnswersAhead);
        if (resends()) {
            line.link->setTrevelReports(speaksTrevel());
            line.link->setAnswerOffsets(true);
            line.link->setResends(KeyboardConfigLink::trevelResendLimit, KeyboardConfigLink::trevelResendIntervalMs);
        }
    }
    line.engine->setLink(line.link.get());
    return line.link.get();
}

ChunkedTransferFraming SNorrowKBDataManager::withResendWait(ChunkedTransferFraming framing) const
{
    // The Trevel link resends each chunk itself and fails it after the last
    // resend; the engine's watchdog only backs that up.
    if (resends())
        framing.answerTimeoutMs = std::max(framing.answerTimeoutMs, KeyboardConfigLink::trevelWaitMs + 1000);
    return framing;
}

void SNorrowKBDataManager::readBlock(const ChunkedTransferFraming &framing, quint32 total,
                                     ChunkedTransfer::ReadCompletion done)
{
    if (ownTransaction<ChunkedTransfer::ReadResult>(
            [this, framing, total](const ChunkedTransfer::ReadCompletion &ended) { readBlock(framing, total, ended); }, done,
            std::unexpected(noDeviceText())))
        return;
    Line &line = currentLine();
    if (line.engine->isBusy())
        return done(std::unexpected(ChunkedTransfer::busyText()));
    if (!link())
        return done(std::unexpected(noDeviceText()));
    line.engine->setFraming(withResendWait(framing));
    line.engine->read(total, spoken<ChunkedTransfer::ReadResult>(line.deviceId, std::move(done)));
}

void SNorrowKBDataManager::writeBlock(const ChunkedTransferFraming &framing, const QByteArray &block,
                                      ChunkedTransfer::WriteCompletion done)
{
    if (ownTransaction<ChunkedTransfer::WriteResult>(
            [this, framing, block](const ChunkedTransfer::WriteCompletion &ended) { writeBlock(framing, block, ended); },
            done, std::unexpected(noDeviceText())))
        return;
    Line &line = currentLine();
    if (line.engine->isBusy())
        return done(std::unexpected(ChunkedTransfer::busyText()));
    if (!link())
        return done(std::unexpected(noDeviceText()));
    line.engine->setFraming(withResendWait(framing));
    line.engine->write(block, false, spoken<ChunkedTransfer::WriteResult>(line.deviceId, std::move(done)));
}

// --- Input ----------------------------------------------------------------------------------

void SNorrowKBDataManager::handleInputReport(const QByteArray &report)
{
    if (report.size() < 3)
        return;
    // An answer owed to a request that has ended answers nothing now,
    // whichever family's request is out on the device.
    if (dropOwed(report))
        return;
    if (updatesFrom(reportSource()))
        parseUpdateReply(report);
    else
        parseCommandReply(report);
}

bool SNorrowKBDataManager::dropOwed(const QByteArray &report)
{
    const qint32 source = reportSource();
    if (source <= 0 || !m_hub || !m_hub->takeOwedAnswer(source, report))
        return false;
    const auto reply = KeyboardReply::parse(report);
    if (!reply)
        return true;
    for (auto &[key, p] : m_waiters) {
        if (key.first != source || p.packet.isEmpty())
            continue;
        const auto asked = PavlinHeader::fromBytes(p.packet);
        if (asked && asked->cmd == reply->header.cmdParams && asked->offset == reply->header.offset) {
            ++p.owedTaken;
            break;
        }
    }
    return true;
}

void SNorrowKBDataManager::parseUpdateReply(const QByteArray &report)
{
    if (report.size() < updateReplyMin || byteAt(report, 1) != 5)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(2, 16));
    if (!header)
        return;
    const QByteArray payload = report.mid(versionAt, header->len);
    if (onUpdateResponse)
        onUpdateResponse(*header, payload);
}

qint32 SNorrowKBDataManager::reportSource() const
{
    return m_hub ? m_hub->currentReportSource() : 0;
}

std::optional<SNorrowKBDataManager::WaitKey> SNorrowKBDataManager::waiterFor(int kind) const
{
    const qint32 source = reportSource();
    if (source != 0) {
        // The keyboard's own waiter; one set while no keyboard was there
        // takes the answer of any.
        for (const WaitKey &key : {WaitKey{source, kind}, WaitKey{-1, kind}})
            if (m_waiters.contains(key))
                return key;
        return std::nullopt;
    }
    // Outside a dispatch the source is not known: the report counts as the
    // keyboard spoken to's, else as the one that has waited longest.
    if (const WaitKey own{idOf(device()), kind}; m_waiters.contains(own))
        return own;
    std::optional<WaitKey> oldest;
    quint64 serial = 0;
    for (const auto &[key, p] : m_waiters)
        if (key.second == kind && (!oldest || p.serial < serial)) {
            oldest = key;
            serial = p.serial;
        }
    return oldest;
}

void SNorrowKBDataManager::finishFromSource(int kind, const Result &result)
{
    if (const auto key = waiterFor(kind))
        finish(*key, result);
}

void SNorrowKBDataManager::parseCommandReply(const QByteArray &report)
{
    const qsizetype n = report.size();
    if (n < commandReplyMin)
        return;
    if (byteAt(report, 1) == 5 && n >= versionReplyMin) {
        if (byteAt(report, 4) == 0x21) {
            // A reply shorter than 64 bytes gives the bytes it has.
            finishFromSource(int(Reply::Version), report.mid(versionAt, versionBytes));
            return;
        }
        if (byteAt(report, 4) == 0xC0) {
            QByteArray values;
            values.append(char(byteAt(report, 21)));
            values.append(char(byteAt(report, 50)));
            finishFromSource(int(Reply::Battery), values);
            return;
        }
    }
    // A reply the block transfer of its keyboard takes answers no waiter
    // too: its error reply would otherwise also end a request sent from the
    // transfer's completion. Another keyboard's reports never reach the
    // transfer.
    const qint32 source = reportSource();
    Line *line = findLine(source != 0 ? source : idOf(device()));
    if (line && line->link && line->link->isWaiting() && (source == 0 || line->link->deviceId() == source)
        && line->link->handleReport(report))
        return;
    const auto reply = KeyboardReply::parse(report);
    if (reply)
        dispatchReply(reply->header, reply->payload);
}

void SNorrowKBDataManager::dispatchReply(const PavlinHeader &header, const QByteArray &payload)
{
    if (header.cmd == RSP_OK) {
        if (header.cmdParams == KEY_REPORT)
            return keyReport(payload);
        if (const auto kind = ackKind(header.cmdParams, m_family.quorlAckIsDataWrite))
            finishFromSource(*kind, payload);
        return;
    }
    if (header.cmd == RSP_ERROR) {
        // The error reply names the refused command: it ends that waiter
        // alone (on the keyboard that sent it), and nothing when nobody
        // waits for that command. One naming none ends what waits on that
        // keyboard, as nothing else will answer it.
        if (header.cmdParams != 0) {
            if (const auto kind = ackKind(header.cmdParams, m_family.quorlAckIsDataWrite))
                finishFromSource(*kind, std::unexpected(errorReplyText()));
            return;
        }
        const qint32 source = reportSource();
        std::vector<WaitKey> keys;
        for (const auto &[key, p] : m_waiters)
            if (source == 0 || key.first == source || key.first < 0)
                keys.push_back(key);
        for (const WaitKey &key : keys)
            finish(key, std::unexpected(errorReplyText()));
        return;
    }
    if (header.cmd == QUORL_NOTICE && header.cmdParams == 0)
        emit quorlInfoReported(payload);
}

void SNorrowKBDataManager::keyReport(const QByteArray &payload)
{
    // The keys held on a keyboard beside the one shown are not the shown
    // one's: its pages never light them, nor do they hold back its reports.
    const qint32 source = reportSource();
    if (const PavlinKBDevice *shown = shownKeyboard(); shown && source != 0 && source != shown->deviceId())
        return;
    if (payload.size() >= 18) {
        processSuperKeyMask(quint16(quint8(payload.at(16)) | (quint8(payload.at(17)) << 8)));
        processQuorlKeyData(payload.mid(18));
    }
    if (KSaveKeyData::shared().isStopDealKey || isProcessing)
        return;
    isProcessing = true;
    if (!previousTempData || *previousTempData != payload) {
        KeyManager::shared().processKeyBitmap(payload);
        previousTempData = payload;
    }
    QPointer<SNorrowKBDataManager> self(this);
    const int gapMs = int(KeyManager::shared().timaGap * 1000.0 + 0.5);
    m_hub->scheduler()->schedule(gapMs, [self] {
        if (self)
            self->isProcessing = false;
    }, this);
}

void SNorrowKBDataManager::processSuperKeyMask(quint16 mask)
{
    if (isProcessingSuperKeys)
        return;
    isProcessingSuperKeys = true;
    if (mask != previousKeyValue) {
        KeyManager::shared().processSuperKeyMask(mask);
        previousKeyValue = mask;
    }
    QPointer<SNorrowKBDataManager> self(this);
    m_hub->scheduler()->schedule(superKeyGapMs, [self] {
        if (self)
            self->isProcessingSuperKeys = false;
    }, this);
}

void SNorrowKBDataManager::processQuorlKeyData(const QByteArray &bytes)
{
    if (isProcessingKeyData)
        return;
    isProcessingKeyData = true;
    if (!previousQuorlData || *previousQuorlData != bytes) {
        KeyStateManager::shared().processKeyStates(bytes);
        previousQuorlData = bytes;
    }
    QPointer<SNorrowKBDataManager> self(this);
    m_hub->scheduler()->schedule(quorlKeyGapMs, [self] {
        if (self)
            self->isProcessingKeyData = false;
    }, this);
}

// --- Composite commands ----------------------------------------------------------------------

void SNorrowKBDataManager::switchKeyReports(bool off, Done done)
{
    request(Reply::KeyReports, sNorrowPacket(0x08, off ? 0 : 1), [done](const Result &r) {
        if (done)
            done(r.has_value());
    });
}

void SNorrowKBDataManager::bracket(const QByteArray &packet, Reply kind, bool backOn, Waiter done)
{
    QPointer<SNorrowKBDataManager> self(this);
    // Once 08 00 has gone out the keyboard may have its key reports off:
    // 08 01 follows whatever became of the steps before it (answer, error
    // reply, silence), unless the keyboard is gone, a newer operation took
    // the waiter over (that one closes its own bracket) or a switch written
    // meanwhile put the reports on again. The result is the first failure,
    // else the packet's reply.
    const auto close = [self, backOn, done](const Result &result) {
        const bool gone = !result && (result.error() == deviceLostText() || result.error() == noDeviceText());
        const bool taken = !result && result.error() == replacedText();
        if (!self || !backOn || gone || taken || !self->owesReportsOn())
            return done(result);
        self->request(Reply::KeyReports, sNorrowPacket(0x08, 1), [result, done](const Result &on) {
            done(!result || on ? result : Result(std::unexpected(on.error())));
        });
    };
    request(Reply::KeyReports, sNorrowPacket(0x08, 0), [self, packet, kind, close](const Result &off) {
        if (!self)
            return close(std::unexpected(deviceLostText()));
        if (!off)
            return close(off);
        self->request(kind, packet, close);
    });
}

void SNorrowKBDataManager::withKeyReportsOff(std::function<void(Done)> body, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    // The same rule as the bracket's: 08 01 follows whatever became of the
    // steps before it, unless the keyboard is gone or is on again.
    const Done close = [self, done](bool ok) {
        if (!self || !self->owesReportsOn())
            return done ? done(ok) : void();
        self->transact([self](Done ended) {
            if (!self)
                return ended(false);
            self->switchKeyReports(false, ended);
        }, [ok, done](bool on) {
            if (done)
                done(ok && on);
        });
    };
    transact([self](Done ended) {
        if (!self)
            return ended(false);
        self->switchKeyReports(true, ended);
    }, [self, body, close](bool off) {
        if (!self || !off || !body)
            return close(false);
        body(close);
    });
}

void SNorrowKBDataManager::writeKeyData(const QByteArray &packet, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, packet](Done ended) {
        if (!self)
            return ended(false);
        self->bracket(packet, Reply::WriteData, true, [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

void SNorrowKBDataManager::writeMacroKeyData(const QByteArray &packet, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, packet](Done ended) {
        if (!self)
            return ended(false);
        self->bracket(packet, Reply::MacroWrite, true, [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

void SNorrowKBDataManager::writeMacroFlag(bool valid, quint32 offset, Done done)
{
    ByteWriter w;
    w.u32(valid ? validTag : 0);
    writeMacroKeyData(sNorrowPacket(0x12, 0, w.result(), offset), std::move(done));
}

void SNorrowKBDataManager::requestQuorlConfigIndex(const QList<quint32> &uuids,
                                                    std::function<void(std::optional<QByteArray>)> done)
{
    ByteWriter w;
    for (quint32 id : uuids)
        w.u32(id);
    // The header carries no length: the identifiers follow it.
    const QByteArray packet = sNorrowPacket(0x19, 0, w.result(), 0, quint8(0));
    QPointer<SNorrowKBDataManager> self(this);
    transaction([self, packet, done](End end) {
        if (!self) {
            end();
            return done ? done(std::nullopt) : void();
        }
        self->bracket(packet, Reply::QuorlIndex, true, [end, done](const Result &r) {
            end();
            if (done)
                done(r ? std::optional<QByteArray>(*r) : std::nullopt);
        });
    });
}

void SNorrowKBDataManager::deleteQuorlKeys(bool all, const QList<quint32> &uuids, Done done)
{
    if (uuids.size() > maxQuorlIds) {
        if (done)
            done(false);
        return;
    }
    ByteWriter w;
    for (quint32 id : uuids)
        w.u32(id);
    const QByteArray packet = sNorrowPacket(0x15, all ? 0x80 : 0x82, w.result());
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, packet](Done ended) {
        if (!self)
            return ended(false);
        self->bracket(packet, Reply::QuorlDelete, false, [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

void SNorrowKBDataManager::setSleepTime(quint8 value, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, value](Done ended) {
        if (!self)
            return ended(false);
        self->request(Reply::SleepTime, sNorrowPacket(0x20, value), [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

void SNorrowKBDataManager::setLedSleepTime(quint8 value, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, value](Done ended) {
        if (!self)
            return ended(false);
        self->request(Reply::LampSleepTime, sNorrowPacket(0x21, value), [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

void SNorrowKBDataManager::setVolumeStep(quint8 value, Done done)
{
    QPointer<SNorrowKBDataManager> self(this);
    transact([self, value](Done ended) {
        if (!self)
            return ended(false);
        self->request(Reply::Volume, sNorrowPacket(0x22, value), [ended](const Result &r) { ended(r.has_value()); });
    }, std::move(done));
}

std::optional<std::pair<int, int>> SNorrowKBDataManager::batteryOf(const QByteArray &payload)
{
    if (payload.size() < 2)
        return std::nullopt;
    return std::pair{int(quint8(payload.at(0))), int(quint8(payload.at(1)))};
}
