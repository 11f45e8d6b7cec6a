#include "models/quessa_mouse/QuessaMouseDataManager.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "platform/Logging.h"

#include <algorithm>

namespace {

QString quessaHexLine(const QByteArray &bytes, qsizetype limit)
{
    QStringList parts;
    for (qsizetype i = 0; i < bytes.size() && i < limit; ++i)
        parts << QStringLiteral("%1").arg(quint8(bytes.at(i)), 2, 16, QLatin1Char('0')).toUpper();
    return parts.join(QLatin1Char(' '));
}

// Product ids of the QuessaMouse, its dongle and their bootloaders.
bool isQuessaMouseProduct(quint16 pid)
{
    return pid == 0x2076 || pid == 0x2075 || pid == 0x2086 || pid == 0x2087;
}

// The application product a bootloader product restarts into (itself
// for any other).
quint16 quessaApplicationOf(quint16 pid)
{
    return pid == 0x2087 ? 0x2076 : pid == 0x2086 ? 0x2075 : pid;
}

// A command as the diagnostic log and the recent-command list give it:
// "[00 00 00 05 04 83] 5B: 01 00 00 00 33".
QString quessaCommandLine(const QByteArray &packet, const QByteArray &payload)
{
    return QStringLiteral("[%1] %2B: %3")
        .arg(quessaHexLine(packet, QuessaMouseDataManager::headerSize))
        .arg(payload.size())
        .arg(quessaHexLine(payload, 48));
}

constexpr quint8 quessaVerifyReadType = 0xB0;
constexpr quint8 quessaVerifyReadId = 0x83;

} // namespace

std::optional<MouseStatus> mouseStatusOf(quint8 byte)
{
    if (byte >= 0xA0 && byte <= 0xA3)
        return MouseStatus(byte);
    return std::nullopt;
}

std::optional<MouseNTFType> mouseNotificationOf(quint8 byte)
{
    switch (byte) {
    case 0x01:
    case 0x03:
    case 0x04:
    case 0x06:
        return MouseNTFType(byte);
    default:
        return std::nullopt;
    }
}

bool isMouseButtonCode(quint8 code)
{
    switch (code) {
    case 0x00:
    case 0x01:
    case 0x02:
    case 0x03:
    case 0x04:
    case 0x05:
    case 0x10:
    case 0x11:
    case 0x14:
        return true;
    default:
        return false;
    }
}

QString mouseStatusName(std::optional<MouseStatus> status)
{
    if (!status)
        return QStringLiteral("none");
    switch (*status) {
    case MouseStatus::busy: return QStringLiteral("busy");
    case MouseStatus::success: return QStringLiteral("success");
    case MouseStatus::failure: return QStringLiteral("failure");
    case MouseStatus::unsupported: return QStringLiteral("unsupported");
    }
    return QString();
}

QString mouseNotificationName(MouseNTFType kind)
{
    switch (kind) {
    case MouseNTFType::dpi: return QStringLiteral("dpi");
    case MouseNTFType::battery: return QStringLiteral("battery");
    case MouseNTFType::button: return QStringLiteral("button");
    case MouseNTFType::rfConnectState: return QStringLiteral("rfConnectState");
    }
    return QString();
}

// --- Transport ------------------------------------------------------------------

bool QuessaMouseTransport::isErasePacket(const QByteArray &report)
{
    if (report.size() < reportSize)
        return false;
    static const QByteArray head = QByteArray::fromHex("00000008B0010000");
    if (!report.startsWith(head))
        return false;
    for (int i = 8; i < reportSize; ++i)
        if (report.at(i) != '\0')
            return false;
    return true;
}

void QuessaMouseTransport::exchange(const std::shared_ptr<PavlinKBDevice> &device, const QByteArray &report,
                                    Done done, std::function<void()> heard)
{
    if (report.size() > reportSize) {
        debugLog() << QStringLiteral("❌ Quessa Mouse report is too large: %1 > %2").arg(report.size()).arg(reportSize);
        return done(std::nullopt);
    }
    QByteArray packet = report;
    packet.append(reportSize - packet.size(), '\0');
    debugLog() << QStringLiteral("⬇️ ") + quessaHexLine(packet, reportSize);
    if (!device) {
        debugLog() << QStringLiteral("❌ SetReport failed");
        return done(std::nullopt);
    }
    auto run = std::make_shared<const Run>(Run{device, ++*m_run, std::move(done), std::move(heard)});
    std::weak_ptr<quint64> alive = m_run;
    // Report id 0, then the packet: the mouse sees exactly the 64 bytes.
    const QByteArray out = QByteArray(1, '\0') + packet;
    if (isErasePacket(packet)) {
        device->exchangeFeature(out, 0, 0, 0, [this, alive, run](std::optional<QByteArray> written) {
            if (!alive.lock() || !current(*run))
                return;
            if (!written) {
                debugLog() << QStringLiteral("❌ SetReport failed");
                return run->done(std::nullopt);
            }
            debugLog() << QStringLiteral("✅ SetReport");
            scheduler()->schedule(erasePauseMs, [this, alive, run] {
                if (alive.lock())
                    readBack(run, 0);
            });
        });
        return;
    }
    device->exchangeFeature(out, 0, reportSize + 1, 0, [this, alive, run](std::optional<QByteArray> read) {
        if (!alive.lock() || !current(*run))
            return;
        if (!read) {
            debugLog() << QStringLiteral("❌ SetReport or GetReport failed");
            return run->done(std::nullopt);
        }
        answered(run, *read, 0);
    });
}

void QuessaMouseTransport::readBack(std::shared_ptr<const Run> run, int busyCount)
{
    if (!current(*run))
        return; // a newer exchange replaced this one (the engine was reset)
    const auto device = run->device.lock();
    if (!device || device->isRemoved()) {
        debugLog() << QStringLiteral("❌ GetReport failed");
        return run->done(std::nullopt);
    }
    std::weak_ptr<quint64> alive = m_run;
    device->exchangeFeature(QByteArray(), 0, reportSize + 1, 0,
                            [this, alive, run, busyCount](std::optional<QByteArray> read) {
        if (!alive.lock() || !current(*run))
            return;
        if (!read) {
            debugLog() << QStringLiteral("❌ GetReport failed");
            return run->done(std::nullopt);
        }
        answered(run, *read, busyCount);
    });
}

void QuessaMouseTransport::answered(std::shared_ptr<const Run> run, const QByteArray &read, int busyCount)
{
    const QByteArray reply = read.mid(1, reportSize); // the report id is dropped
    debugLog() << QStringLiteral("⬆️ GetReport: ") + quessaHexLine(reply, reportSize);
    const bool busy = !reply.isEmpty() && quint8(reply.at(0)) == quint8(MouseStatus::busy);
    if (busy && busyCount < busyRereads) {
        ++busyCount;
        debugLog() << QStringLiteral("⏳ GetReport busy, retrying in 100ms (%1/%2)").arg(busyCount).arg(busyRereads);
        if (run->heard)
            run->heard();
        std::weak_ptr<quint64> alive = m_run;
        scheduler()->schedule(busyPauseMs, [this, alive, run, busyCount] {
            if (alive.lock())
                readBack(run, busyCount);
        });
        return;
    }
    if (busy)
        debugLog() << QStringLiteral("❌ GetReport remained busy after %1 retries").arg(busyRereads);
    run->done(reply);
}

// --- Engine ------------------------------------------------------------------------

QuessaMouseDataManager::QuessaMouseDataManager(QObject *parent) : QObject(parent)
{
    m_timeout.setSingleShot(true);
    m_timeout.setCallback([this] { timeoutFired(); });
}

QuessaMouseDataManager::~QuessaMouseDataManager()
{
    // The line goes on without the request this engine had on it.
    if (m_inFlight && m_inFlight->line)
        m_inFlight->line->end(m_inFlight->turn);
}

QList<QuessaMouseDataManager *> QuessaMouseDataManager::enginesOf(DeviceHub *hub)
{
    return hub ? hub->findChildren<QuessaMouseDataManager *>(QString(), Qt::FindDirectChildrenOnly)
               : QList<QuessaMouseDataManager *>{};
}

QuessaMouseDataManager *QuessaMouseDataManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    return of(hub, shownDevice(hub));
}

QuessaMouseDataManager *QuessaMouseDataManager::of(DeviceHub *hub, const std::shared_ptr<PavlinKBDevice> &device)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    const QList<QuessaMouseDataManager *> engines = enginesOf(hub);
    if (device && !device->isRemoved()) {
        for (QuessaMouseDataManager *e : engines)
            if (e->serves(device))
                return e;
    }
    const bool present = device && !device->isRemoved();
    if (!present) {
        // Nothing to serve: one whose mouse has left, else any.
        for (QuessaMouseDataManager *e : engines)
            if (!e->servesAMouse())
                return e;
        if (!engines.isEmpty())
            return engines.first();
    } else {
        // The engine awaiting its mouse's restart first, then the one that
        // knows this mouse, then one that never had a mouse.
        const auto pick = [&](auto &&which) -> QuessaMouseDataManager * {
            for (QuessaMouseDataManager *e : engines)
                if (!e->servesAMouse() && which(*e) && e->mayTake(*device, engines))
                    return e;
            return nullptr;
        };
        QuessaMouseDataManager *e = pick([](const QuessaMouseDataManager &x) { return x.m_awaitsRestart; });
        if (!e)
            e = pick([](const QuessaMouseDataManager &x) { return !x.m_seen.isEmpty(); });
        if (!e)
            e = pick([](const QuessaMouseDataManager &) { return true; });
        if (e) {
            e->take(device);
            return e;
        }
    }
    auto *engine = new QuessaMouseDataManager(hub);
    engine->setHub(hub);
    engine->setScheduler(hub->scheduler());
    if (present)
        engine->take(device);
    if (engines.isEmpty()) {
        QPointer<DeviceHub> h(hub);
        hub->registerDataManager(DataManagerFamily::QuessaMouse, [h](const QByteArray &report) {
            if (h)
                routeReport(h, report);
        });
    }
    return engine;
}

QuessaMouseDataManager *QuessaMouseDataManager::ofDeviceId(DeviceHub *hub, qint32 deviceId)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    const auto isIt = [deviceId](const std::shared_ptr<PavlinKBDevice> &d) {
        return deviceId != 0 && d && !d->isRemoved() && d->deviceInfo().id == deviceId
               && isQuessaMouseProduct(d->deviceInfo().productId);
    };
    if (isIt(hub->connectedPavlinKBDevice))
        return of(hub, hub->connectedPavlinKBDevice);
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (auto d = hub->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); isIt(d))
            return of(hub, d);
    return of(hub);
}

void QuessaMouseDataManager::routeReport(DeviceHub *hub, const QByteArray &report)
{
    // An answer of a request that ended unanswered is nobody's.
    if (hub->takeOwedAnswer(hub->currentReportSource(), report)) {
        debugLog() << QStringLiteral("QuessaMouse 超时请求的迟到响应，丢弃: ") + quessaHexLine(report, 8);
        return;
    }
    // To the engine of the mouse that sent it (made for it when it has
    // none yet), else to the one of the mouse shown.
    if (QuessaMouseDataManager *engine = ofDeviceId(hub, hub->currentReportSource()))
        engine->receiveReport(report);
}

void QuessaMouseDataManager::setHub(DeviceHub *hub) { m_hub = hub; }

DeviceHub *QuessaMouseDataManager::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

void QuessaMouseDataManager::setScheduler(Scheduler *scheduler)
{
    m_scheduler = scheduler;
    m_timeout.setScheduler(scheduler);
    m_transport.setScheduler(scheduler);
}

bool QuessaMouseDataManager::serves(const std::shared_ptr<PavlinKBDevice> &device) const
{
    return device && !device->isRemoved() && m_own.lock() == device;
}

bool QuessaMouseDataManager::servesAMouse() const
{
    const auto own = m_own.lock();
    return own && !own->isRemoved();
}

QuessaMouseDataManager::Identity QuessaMouseDataManager::identityOf(const PavlinKBDevice &device)
{
    const HidDeviceInfo &info = device.deviceInfo();
    return Identity{info.productId, info.serialNumber.trimmed(), info.systemHandle};
}

QString QuessaMouseDataManager::storageOwner() const
{
    if (m_seen.isEmpty() || m_seen.first().serialNumber.isEmpty())
        return {};
    const Identity &own = m_seen.first();
    // Percent-encoded: a slash or backslash would open a settings group.
    return QStringLiteral("%1-%2")
        .arg(quessaApplicationOf(own.productId), 4, 16, QLatin1Char('0'))
        .arg(QString::fromLatin1(own.serialNumber.toUtf8().toPercentEncoding()));
}

bool QuessaMouseDataManager::sameMouse(const Identity &seen, const Identity &arrived)
{
    // A bootloader comes with a product id, path and serial number of its
    // own: it is like the mouse it restarts into, and that mouse like it.
    if (arrived.productId != seen.productId) {
        const auto isBootloader = [](quint16 pid) { return quessaApplicationOf(pid) != pid; };
        return (isBootloader(arrived.productId) || isBootloader(seen.productId))
               && quessaApplicationOf(arrived.productId) == quessaApplicationOf(seen.productId);
    }
    if (arrived.serialNumber != seen.serialNumber)
        return false;
    return !arrived.serialNumber.isEmpty() || arrived.path == seen.path;
}

bool QuessaMouseDataManager::knows(const Identity &identity, bool surely) const
{
    return std::any_of(m_seen.begin(), m_seen.end(), [&identity, surely](const Identity &s) {
        return surely ? s.productId == identity.productId && !identity.serialNumber.isEmpty()
                            && s.serialNumber == identity.serialNumber
                      : sameMouse(s, identity);
    });
}

bool QuessaMouseDataManager::mayTake(const PavlinKBDevice &device, const QList<QuessaMouseDataManager *> &engines) const
{
    if (servesAMouse())
        return false;
    if (m_seen.isEmpty())
        return true;
    const Identity identity = identityOf(device);
    if (knows(identity, true))
        return true; // the same serial number
    // Another mouse (another serial number, or another path without one)
    // is never this engine's, not even while its own restarts.
    if (!knows(identity))
        return false;
    // Its own mouse restarting: the bootloader it restarts into, and the
    // mouse back from it.
    if (m_awaitsRestart)
        return true;
    // Without a serial number two mice of one kind on one path look alike
    // (and a bootloader like any mouse of its kind): taken only when no
    // other engine whose mouse left knows such a mouse.
    return std::none_of(engines.begin(), engines.end(), [this, &identity](const QuessaMouseDataManager *e) {
        return e != this && !e->servesAMouse() && e->knows(identity);
    });
}

void QuessaMouseDataManager::take(const std::shared_ptr<PavlinKBDevice> &device)
{
    m_own = device;
    if (const Identity identity = identityOf(*device); !knows(identity))
        m_seen << identity;
}

std::shared_ptr<PavlinKBDevice> QuessaMouseDataManager::device() const
{
    if (auto own = m_own.lock(); own && !own->isRemoved())
        return own;
    // Its mouse gone: only that mouse back (or the bootloader it restarts
    // into) is this engine's; an engine that never had a mouse has none.
    if (m_seen.isEmpty())
        return nullptr;
    DeviceHub *h = hub();
    // The device shown, else the family's first that no engine serves and
    // this one may take (its mouse back, or its bootloader beside another
    // mouse): another mouse's device is never this one's.
    const QList<QuessaMouseDataManager *> engines = enginesOf(h);
    const auto free = [&engines, this](const std::shared_ptr<PavlinKBDevice> &d) {
        return std::none_of(engines.begin(), engines.end(),
                            [&d, this](const QuessaMouseDataManager *e) { return e != this && e->serves(d); });
    };
    for (const auto &d : familyDevices(h))
        if (free(d) && mayTake(*d, engines))
            return d;
    return nullptr;
}

std::shared_ptr<PavlinKBDevice> QuessaMouseDataManager::shownDevice(DeviceHub *h)
{
    const QList<std::shared_ptr<PavlinKBDevice>> devices = familyDevices(h);
    return devices.isEmpty() ? nullptr : devices.first();
}

QList<std::shared_ptr<PavlinKBDevice>> QuessaMouseDataManager::familyDevices(DeviceHub *h)
{
    QList<std::shared_ptr<PavlinKBDevice>> out;
    if (!h)
        return out;
    if (auto d = h->connectedPavlinKBDevice; d && !d->isRemoved() && isQuessaMouseProduct(d->deviceInfo().productId))
        out << d;
    // The entries of the family: the shown kind's first, then the mouse's,
    // then the dongle's (back from its bootloader the dongle is an entry
    // again while the slot still holds the bootloader's object).
    const DeviceType shown = KDeviceManager::shared().connectedDevice;
    const auto rank = [shown](DeviceType kind) {
        if (kind != DeviceType::S_QuessaMouse && kind != DeviceType::S_QuessaMouseDongle)
            return 0;
        return kind == shown ? 3 : kind == DeviceType::S_QuessaMouse ? 2 : 1;
    };
    for (int r = 3; r > 0; --r) {
        for (const AllDeviceModel &e : KDeviceManager::shared().devices) {
            if (rank(e.device) != r)
                continue;
            if (auto d = h->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
                d && !d->isRemoved() && !out.contains(d))
                out << d;
        }
    }
    return out;
}

QByteArray QuessaMouseDataManager::buildPacket(const QByteArray &header, const QByteArray &payload)
{
    QByteArray packet = header.left(headerSize);
    packet.append(headerSize - packet.size(), '\0');
    packet += payload;
    if (!payload.isEmpty() && quint8(packet.at(5)) != 0x83)
        packet[3] = char(std::min<qsizetype>(payload.size(), maxPayloadSize));
    return packet;
}

void QuessaMouseDataManager::sendCommand(const QByteArray &header, const QByteArray &payload, bool retry,
                                         bool returnsRawResponse, Completion completion)
{
    const QByteArray packet = buildPacket(header, payload);
    const quint8 type = quint8(packet.at(4));
    if (type == 0x03 || type == 0x04) {
        debugLog() << QStringLiteral("Quessa 命令下发 ") + quessaCommandLine(packet, payload);
        m_recentCommands.append({packet, payload});
        while (m_recentCommands.size() > 8)
            m_recentCommands.removeFirst();
    }
    enqueue(packet, retry, returnsRawResponse, std::move(completion));
}

QStringList QuessaMouseDataManager::recentCommandLog() const
{
    QStringList lines;
    for (const auto &[packet, payload] : m_recentCommands)
        lines << quessaCommandLine(packet, payload);
    return lines;
}

void QuessaMouseDataManager::enqueue(const QByteArray &packet, bool retry, bool returnsRawResponse,
                                     Completion completion)
{
    Request r;
    r.commandType = packet.size() > 4 ? quint8(packet.at(4)) : 0;
    r.commandID = packet.size() > 5 ? quint8(packet.at(5)) : 0;
    r.retryLeft = retry ? maxRetryCount : 0;
    r.returnsRawResponse = returnsRawResponse;
    r.completion = std::move(completion);
    if (auto d = device()) {
        r.target = d;
        r.pinned = true;
    }
    if (packet.size() > packetSize) {
        // Nothing longer than a report goes out, and nothing waits for it.
        debugLog() << QStringLiteral("QuessaMouse 数据包过长 %1B type=%2 id=%3")
                          .arg(packet.size())
                          .arg(r.commandType)
                          .arg(r.commandID);
        return complete(std::move(r.completion), QuessaMouseReply{});
    }
    r.bytes = packet;
    r.bytes.append(packetSize - r.bytes.size(), '\0');
    m_queue.append(std::move(r));
    processQueue();
}

bool QuessaMouseDataManager::isSettingsWrite(const Request &r)
{
    // Group 0 (byte 2), a settings type, a write id; the mode switch
    // restarts the mouse and is answered by nothing.
    return r.bytes.size() > 5 && r.bytes.at(2) == '\0' && r.commandType <= 0x02 && r.commandID < 0x80
           && !(r.commandType == 0x00 && r.commandID == 0x00);
}

void QuessaMouseDataManager::processQueue()
{
    if (m_inFlight || m_queue.isEmpty())
        return;
    const Request &next = m_queue.first();
    if (!m_staleAnswer && m_bufferKind && *m_bufferKind == std::pair{next.commandType, next.commandID}
        && isSettingsWrite(next)) {
        // The buffer holds an answer of this very kind (an earlier write's):
        // were the mouse to leave this write unanswered, that answer would
        // read as its own. A read of the active profile replaces it first.
        Request separator;
        separator.bytes = buildPacket(QByteArray::fromHex("000000010085"), {});
        separator.bytes.append(packetSize - separator.bytes.size(), '\0');
        separator.commandType = 0x00;
        separator.commandID = 0x85;
        separator.separator = true;
        separator.target = next.target;
        separator.pinned = next.pinned;
        m_inFlight = std::move(separator);
        return takeTurn();
    }
    m_inFlight = m_queue.takeFirst();
    takeTurn();
}

void QuessaMouseDataManager::takeTurn()
{
    if (!m_inFlight)
        return;
    const auto target = m_inFlight->pinned ? m_inFlight->target.lock() : device();
    DeviceHub *h = hub();
    // Without its mouse it ends at once (transmitInFlight says so).
    if (!target || target->isRemoved() || !h)
        return transmitInFlight();
    m_inFlight->target = target;
    m_inFlight->pinned = true;
    m_inFlight->serial = ++m_serials;
    const quint64 serial = m_inFlight->serial;
    const std::shared_ptr<DeviceLine> line = h->line(target->deviceId());
    m_inFlight->line = line;
    QPointer<QuessaMouseDataManager> self(this);
    const DeviceLine::Turn turn = line->ask(DataManagerFamily::QuessaMouse, [self, serial, line](DeviceLine::Turn t) {
        if (!self || !self->m_inFlight || self->m_inFlight->serial != serial)
            return line->end(t);
        self->m_inFlight->turn = t;
        self->transmitInFlight();
    });
    if (m_inFlight && m_inFlight->serial == serial)
        m_inFlight->turn = turn;
}

void QuessaMouseDataManager::endTurn(const Request &r, bool unanswered)
{
    if (!r.line)
        return;
    if (unanswered && r.sent) {
        // Its answer may still be reported: it answers no later request.
        const quint8 type = r.commandType;
        const quint8 id = r.commandID;
        r.line->owe(
            [type, id](const QByteArray &report) {
                const qsizetype at = report.size() >= 2 && quint8(report.at(0)) == 0x81 ? 2 : 0;
                return report.size() >= at + headerSize && mouseStatusOf(quint8(report.at(at)))
                    && quint8(report.at(at + 4)) == type && quint8(report.at(at + 5)) == id;
            },
            scheduler()->now() + lateAnswerMs);
        m_owedOn = r.line;
    }
    r.line->end(r.turn);
}

void QuessaMouseDataManager::transmitInFlight()
{
    if (!m_inFlight)
        return;
    // A request goes to the mouse it was asked of, or nowhere.
    const auto target = m_inFlight->pinned ? m_inFlight->target.lock() : device();
    if (!target || target->isRemoved()) {
        debugLog() << QStringLiteral("QuessaMouse 设备未连接，跳过 type=%1 id=%2")
                          .arg(m_inFlight->commandType)
                          .arg(m_inFlight->commandID);
        m_inFlight->mouseGone = true;
        ++m_goneCount;
        return finishInFlight({}, true);
    }
    m_inFlight->target = target;
    m_inFlight->pinned = true;
    m_inFlight->sent = true;
    const quint64 sending = ++m_sending;
    QPointer<QuessaMouseDataManager> self(this);
    const auto current = [self, sending] { return self && sending == self->m_sending && self->m_inFlight; };
    // The time-out runs from the start of the sending and again from each
    // answer the mouse gives to it (busy ones included) and from its end:
    // a mouse that never answers a read ends the request in its time-out,
    // and a reply read back may end the request at once.
    armTimeout();
    m_transport.exchange(target, m_inFlight->bytes, [self, current](std::optional<QByteArray> reply) {
        if (!current())
            return;
        if (!reply) {
            self->armTimeout();
            return;
        }
        // The completions this answer ends run once the engine's step is
        // over (its request ended, the next one sent), not inside it.
        self->m_answering = true;
        self->parseReport(*reply);
        if (!self)
            return;
        self->m_answering = false;
        // An answer that leaves the request waiting (busy to the end, too
        // short, another command's) restarts its time-out.
        if (current())
            self->armTimeout();
        self->runEnded();
        if (self)
            self->stopTimeoutWhenIdle();
    }, [self, current] {
        if (current())
            self->armTimeout();
    });
}

void QuessaMouseDataManager::armTimeout()
{
    const qint64 due = scheduler()->now() + requestTimeoutMs;
    m_timeoutDue = due;
    if (m_timeout.isActive() && m_timeoutFires <= due)
        return; // it fires first and is then set for the rest
    m_timeout.start(requestTimeoutMs);
    m_timeoutFires = due;
}

void QuessaMouseDataManager::timeoutFired()
{
    if (!m_timeoutDue)
        return;
    const qint64 left = *m_timeoutDue - scheduler()->now();
    if (left > 0) {
        m_timeout.start(int(left));
        m_timeoutFires = *m_timeoutDue;
        return;
    }
    m_timeoutDue.reset();
    onTimeout();
}

void QuessaMouseDataManager::stopTimeoutWhenIdle()
{
    if (m_inFlight || m_answering)
        return;
    m_timeoutDue.reset();
    m_timeout.stop();
}

void QuessaMouseDataManager::onTimeout()
{
    if (!m_inFlight)
        return;
    if (m_inFlight->retryLeft < 1) {
        debugLog() << QStringLiteral("QuessaMouse 请求超时 type=%1 id=%2")
                          .arg(m_inFlight->commandType)
                          .arg(m_inFlight->commandID);
        return finishInFlight({}, true);
    }
    --m_inFlight->retryLeft;
    debugLog() << QStringLiteral("QuessaMouse 重试 type=%1 id=%2 剩余 %3")
                      .arg(m_inFlight->commandType)
                      .arg(m_inFlight->commandID)
                      .arg(m_inFlight->retryLeft);
    transmitInFlight();
}

void QuessaMouseDataManager::finishInFlight(const QByteArray &data, bool timedOut)
{
    if (!m_inFlight)
        return;
    if (timedOut) {
        m_currentStatus.reset();
        m_lastTimedOut = true;
        // The read meant to replace the buffer's answer went unanswered: the
        // buffer still holds it, and it answers nothing from now on.
        if (m_inFlight->separator && m_bufferKind)
            m_staleAnswer = m_bufferAnswer;
    }
    QuessaMouseReply reply;
    reply.payload = data;
    reply.status = m_currentStatus;
    reply.timedOut = m_lastTimedOut;
    reply.reachedMouse = m_inFlight->sent;
    reply.mouseGone = m_inFlight->mouseGone;
    Completion completion = std::move(m_inFlight->completion);
    const Request ended = std::move(*m_inFlight);
    m_inFlight.reset();
    endTurn(ended, timedOut);
    ++m_sending;
    m_timeoutDue.reset();
    complete(std::move(completion), std::move(reply));
    processQueue();
    stopTimeoutWhenIdle();
}

void QuessaMouseDataManager::complete(Completion completion, QuessaMouseReply reply)
{
    if (!completion)
        return;
    if (m_answering) {
        m_ended.append({std::move(completion), std::move(reply)});
        return;
    }
    // Completions run after the engine's own step, never inside it.
    scheduler()->schedule(0, [completion = std::move(completion), reply = std::move(reply)] { completion(reply); },
                          this);
}

void QuessaMouseDataManager::runEnded()
{
    // A completion may send, cancel or even destroy the engine: the list is
    // taken first and nothing of the engine is touched after.
    const QList<std::pair<Completion, QuessaMouseReply>> ended = std::exchange(m_ended, {});
    for (const auto &[completion, reply] : ended)
        completion(reply);
}

void QuessaMouseDataManager::cancelAllRequests()
{
    QList<std::pair<Completion, QuessaMouseReply>> dropped;
    // A request whose mouse has gone ends as that, whether or not it was
    // sent: nothing more of it goes anywhere.
    const auto ended = [this](const Request &r) {
        QuessaMouseReply reply;
        reply.reachedMouse = r.sent;
        const auto target = r.pinned ? r.target.lock() : device();
        reply.mouseGone = !target || target->isRemoved();
        m_goneCount += reply.mouseGone ? 1 : 0;
        return reply;
    };
    // The request out may have been carried out: its outcome is unknown.
    if (m_inFlight)
        dropped.append({std::move(m_inFlight->completion), ended(*m_inFlight)});
    for (Request &r : m_queue)
        dropped.append({std::move(r.completion), ended(r)});
    m_queue.clear();
    if (m_inFlight) {
        const Request ended = std::move(*m_inFlight);
        m_inFlight.reset();
        endTurn(ended, true);
    }
    m_bufferKind.reset();
    m_staleAnswer.reset();
    ++m_sending;
    m_timeoutDue.reset();
    m_timeout.stop();
    m_currentStatus.reset();
    m_lastTimedOut = true;
    if (dropped.isEmpty())
        return;
    scheduler()->schedule(0, [dropped] {
        for (const auto &[c, reply] : dropped)
            if (c)
                c(reply);
    }, this);
}

void QuessaMouseDataManager::receiveReport(const QByteArray &report) { parseReport(report); }

void QuessaMouseDataManager::parseReport(QByteArray report)
{
    if (report.size() >= 2 && quint8(report.at(0)) == 0x81)
        report.remove(0, 2);
    if (report.isEmpty())
        return;
    const quint8 first = quint8(report.at(0));
    if (const auto status = mouseStatusOf(first))
        return handleStatusReply(*status, report);
    if (first == 0x04 && report.size() >= 2) {
        if (const auto kind = mouseNotificationOf(quint8(report.at(1)))) {
            const QByteArray data = report.mid(1);
            // A button notice names the buttons pressed: never logged.
            if (*kind != MouseNTFType::button)
                debugLog() << QStringLiteral("QuessaMouse 上报 %1: %2").arg(mouseNotificationName(*kind), quessaHexLine(data, 8));
            QPointer<QuessaMouseDataManager> self(this);
            const MouseNTFType k = *kind;
            scheduler()->schedule(0, [self, k, data] {
                if (!self)
                    return;
                if (self->notificationHandler)
                    self->notificationHandler(k, data);
                const QList<NotificationHandler> observers = self->m_observers.values();
                for (const NotificationHandler &o : observers)
                    if (o)
                        o(k, data);
            }, this);
            return;
        }
    }
    debugLog() << QStringLiteral("这个 忽略 非响应: ") + quessaHexLine(report, 8);
}

void QuessaMouseDataManager::handleStatusReply(MouseStatus status, const QByteArray &report)
{
    if (report.size() < headerSize)
        return; // too short to be an answer: the request keeps waiting
    const quint8 size = quint8(report.at(3));
    const quint8 t = quint8(report.at(4));
    const quint8 i = quint8(report.at(5));
    if (m_staleAnswer && report == *m_staleAnswer) {
        debugLog() << QStringLiteral("QuessaMouse 缓冲区仍是旧响应 type=%1 id=%2").arg(t).arg(i);
        return;
    }
    m_staleAnswer.reset();
    m_bufferKind = std::pair{t, i};
    m_bufferAnswer = report;
    // Whether it answers the request in flight: its command type and id
    // both. The type byte alone is 0 for most settings, and the id alone
    // repeats across types: an answer left in the mouse's buffer by an
    // earlier command matches one of them often.
    const bool answers = m_inFlight && t == m_inFlight->commandType && i == m_inFlight->commandID;
    if (m_inFlight && !answers) {
        debugLog() << QStringLiteral("QuessaMouse 响应与请求不一致（req %1/%2 res %3/%4）")
                          .arg(m_inFlight->commandType)
                          .arg(m_inFlight->commandID)
                          .arg(t)
                          .arg(i);
        return;
    }
    if (status == MouseStatus::busy) {
        debugLog() << QStringLiteral("Mouse command busy type=%1 id=%2").arg(t).arg(i);
        m_currentStatus.reset();
        m_lastTimedOut = true;
        return;
    }
    if (status == MouseStatus::failure)
        debugLog() << QStringLiteral("QuessaMouse 命令失败 type=%1 id=%2").arg(t).arg(i);
    if (status == MouseStatus::unsupported)
        debugLog() << QStringLiteral("QuessaMouse 命令不支持 type=%1 id=%2").arg(t).arg(i);
    if (m_inFlight && m_inFlight->returnsRawResponse) {
        m_currentStatus = status;
        m_lastTimedOut = false;
        return finishInFlight(report, false);
    }
    const qsizetype start = (t == quessaVerifyReadType && i == quessaVerifyReadId) ? 11 : headerSize;
    if (report.size() < start)
        return;
    qsizetype n = std::min<qsizetype>(size, report.size() - start);
    if (n == 0 && status == MouseStatus::success) {
        // No declared size: the payload runs to the last byte that is not 0.
        qsizetype end = report.size();
        while (end > start && report.at(end - 1) == '\0')
            --end;
        n = end - start;
        if (n > 0)
            debugLog() << QStringLiteral("QuessaMouse 响应 DataSize=0，按剩余 %1B 解析 type=%2 id=%3").arg(n).arg(t).arg(i);
    }
    const QByteArray payload = report.mid(start, n);
    m_currentStatus = status;
    m_lastTimedOut = false;
    if (handlerData)
        handlerData(payload);
    if (!m_inFlight)
        return;
    finishInFlight(payload, false);
}

QUuid QuessaMouseDataManager::addNotificationObserver(NotificationHandler observer)
{
    const QUuid id = QUuid::createUuid();
    m_observers.insert(id, std::move(observer));
    return id;
}

void QuessaMouseDataManager::removeNotificationObserver(const QUuid &id) { m_observers.remove(id); }

// --- Typed requests -------------------------------------------------------------------

QByteArray QuessaMouseDataManager::dpiStagePayload(quint8 profile, const QList<StagePair> &stages)
{
    QByteArray payload;
    payload.append(char(profile));
    payload.append(char(6));
    for (int k = 0; k < 6; ++k) {
        const StagePair p = k < stages.size() ? stages.at(k) : StagePair{0, 0};
        payload.append(char(p.first >> 8));
        payload.append(char(p.first & 0xFF));
        payload.append(char(p.second >> 8));
        payload.append(char(p.second & 0xFF));
    }
    return payload;
}

void QuessaMouseDataManager::writeDPIStages(quint8 profile, const QList<StagePair> &stages, bool retry,
                                            Completion completion)
{
    sendCommand(QByteArray::fromHex("0000001A0101"), dpiStagePayload(profile, stages), retry, false,
                std::move(completion));
}

void QuessaMouseDataManager::readButtonMapping(quint8 profile, quint8 button, Completion completion)
{
    QByteArray payload;
    payload.append(char(profile));
    payload.append(char(button));
    payload.append(6, '\0');
    QPointer<QuessaMouseDataManager> self(this);
    sendCommand(QByteArray::fromHex("000002080380"), payload, false, false,
                [self, profile, button, completion](const QuessaMouseReply &reply) {
        const QByteArray &p = reply.payload;
        if (self && (p.size() == 1 || p.size() == 2) && quint8(p.at(0)) == profile) {
            debugLog() << QStringLiteral("Quessa 按键映射疑似回显（%1B），按声明长度 5 再试一次").arg(p.size());
            QByteArray again;
            again.append(char(profile));
            again.append(char(button));
            again.append(3, '\0');
            self->sendCommand(QByteArray::fromHex("000002050380"), again, false, false, completion);
            return;
        }
        if (completion)
            completion(reply);
    });
}

void QuessaMouseDataManager::readMacroInfo(quint16 macroId, bool retry, Completion completion)
{
    QByteArray payload;
    payload.append(char(macroId >> 8));
    payload.append(char(macroId & 0xFF));
    payload.append(4, '\0');
    sendCommand(QByteArray::fromHex("000002060481"), payload, retry, false, std::move(completion));
}

void QuessaMouseDataManager::deleteMacro(quint16 macroId, bool retry, Completion completion)
{
    QByteArray payload;
    payload.append(char(macroId >> 8));
    payload.append(char(macroId & 0xFF));
    sendCommand(QByteArray::fromHex("000002020402"), payload, retry, false, std::move(completion));
}

void QuessaMouseDataManager::readMacroIDList(quint16 firstId, bool retry, Completion completion)
{
    QByteArray payload;
    payload.append(char(firstId >> 8));
    payload.append(char(firstId & 0xFF));
    payload.append(14, '\0');
    sendCommand(QByteArray::fromHex("000002100485"), payload, retry, false, std::move(completion));
}

void QuessaMouseDataManager::readMacroName(quint16 macroId, bool retry, Completion completion)
{
    QByteArray payload;
    payload.append(char(macroId >> 8));
    payload.append(char(macroId & 0xFF));
    payload.append(55, '\0');
    sendCommand(QByteArray::fromHex("000002390486"), payload, retry, false, std::move(completion));
}

QByteArray QuessaMouseDataManager::macroNamePayload(quint16 macroId, const QString &name)
{
    qsizetype units = std::min<qsizetype>(name.size(), 27);
    // Never half a character: a pair of surrogates stays whole or goes.
    if (units > 0 && units < name.size() && name.at(units - 1).isHighSurrogate())
        --units;
    QByteArray payload;
    payload.append(char(macroId >> 8));
    payload.append(char(macroId & 0xFF));
    payload.append(char(units * 2));
    for (qsizetype k = 0; k < units; ++k) {
        const char16_t u = name.at(k).unicode();
        payload.append(char(u & 0xFF));
        payload.append(char(u >> 8));
    }
    return payload;
}

void QuessaMouseDataManager::writeMacroName(quint16 macroId, const QString &name, bool retry, Completion completion)
{
    const QByteArray payload = macroNamePayload(macroId, name);
    QByteArray header = QByteArray::fromHex("000002000406");
    header[3] = char(payload.size());
    sendCommand(header, payload, retry, false, std::move(completion));
}
