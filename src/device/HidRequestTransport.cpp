#include "device/HidRequestTransport.h"

#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "platform/Logging.h"

#include <algorithm>

std::function<QByteArray(quint8, DeviceType)> HidRequestRules::prefixByDeviceKind(
    QList<std::pair<DeviceType, QByteArray>> table)
{
    return [table = std::move(table)](quint8, DeviceType kind) {
        for (const auto &[k, prefix] : table)
            if (k == kind)
                return prefix;
        return QByteArray();
    };
}

HidRequestTransport::HidRequestTransport(HidRequestRules rules, QObject *parent)
    : QObject(parent), m_rules(std::move(rules))
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setCallback([this] { retrySend(); });
}

HidRequestTransport::~HidRequestTransport()
{
    *m_alive = false;
    for (const auto &p : std::as_const(m_pending))
        if (p->deadline)
            Scheduler::instance()->cancel(p->deadline);
}

void HidRequestTransport::setHub(DeviceHub *hub)
{
    m_hub = hub;
}

DeviceHub *HidRequestTransport::hub() const
{
    return m_hub ? m_hub.data() : DeviceHub::shared();
}

std::optional<HidRequestTransport::Key> HidRequestTransport::requestKey(const QByteArray &data)
{
    if (data.size() == 1)
        return Key{quint8(data.at(0)), 0};
    if (data.size() >= 16) {
        ByteReader r(data);
        const quint16 cmd = r.u16();
        r.skip(10);
        return Key{cmd, r.u32()};
    }
    return std::nullopt;
}

void HidRequestTransport::watchHub()
{
    DeviceHub *h = hub();
    if (h == m_watched)
        return;
    disconnect(m_lostConnection);
    m_watched = h;
    if (!h)
        return;
    m_lostConnection = connect(h, &DeviceHub::usbDisconnected, this, [this] {
        const auto device = m_device.lock();
        if (!device || device->isRemoved())
            failAll(deviceLostText());
    });
}

bool HidRequestTransport::write(const QByteArray &packet, const std::shared_ptr<GamepadDevice> &to)
{
    // Only to the controller the request was addressed to: none is none.
    if (!to || to->isRemoved())
        return false;
    m_device = to;
    return to->writeRawReport(packet);
}

QByteArray HidRequestTransport::framed(const QByteArray &data, quint8 kind,
                                       const std::shared_ptr<GamepadDevice> &to) const
{
    if (m_rules.prefixFor) {
        DeviceHub *h = hub();
        const DeviceType deviceKind = h && to ? h->kindOf(to->deviceId()) : DeviceType::None;
        return m_rules.prefixFor(kind, deviceKind) + data;
    }
    return (m_rules.prefix ? m_rules.prefix(kind) : QByteArray()) + data;
}

quint64 HidRequestTransport::sendTo(const std::shared_ptr<GamepadDevice> &to, const QByteArray &data, quint8 kind,
                                    bool expectsResponse, Completion completion)
{
    return sendKeyed(data, kind, expectsResponse, std::move(completion), requestKey(data), to);
}

quint64 HidRequestTransport::sendAwaiting(const QByteArray &data, quint8 kind, Key awaited, Completion completion,
                                          const std::shared_ptr<GamepadDevice> &to)
{
    return sendKeyed(data, kind, true, std::move(completion), awaited, to);
}

quint64 HidRequestTransport::sendKeyed(const QByteArray &data, quint8 kind, bool expectsResponse,
                                       Completion completion, std::optional<Key> key,
                                       const std::shared_ptr<GamepadDevice> &to)
{
    watchHub();
    const std::shared_ptr<GamepadDevice> &device = to;
    const quint64 ticket = m_nextTicket++;
    // Addressed to no controller, or to one gone: nothing is written and
    // nothing waiting is replaced; the sender hears it at once.
    if (!device || device->isRemoved()) {
        if (completion)
            completion(std::unexpected(noDeviceText()));
        return ticket;
    }
    const QByteArray packet = framed(data, kind, device);

    auto entry = std::make_shared<Pending>();
    entry->ticket = ticket;
    entry->key = key;
    entry->completion = std::move(completion);
    // A request with the key of a waiting one replaces it; so does an
    // un-keyed one the un-keyed one.
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)->key == entry->key) {
            finish(i, std::unexpected(supersededText()));
            break;
        }
    }
    m_pending.append(entry);
    // A request whose answer could not be told from one its controller
    // still owes (of its command and offset) is held, unsent, until those
    // have come or lapsed; it takes no reply meanwhile.
    if (DeviceHub *h = hub(); m_rules.answersOwed && h && key && device && !device->isRemoved())
        if (const std::shared_ptr<DeviceLine> line = h->heldLine(device->deviceId())) {
            const quint64 name = ControllerAnswers::requestName(key->cmd, key->offset);
            if (line->owesLike(name, h->scheduler()->now())) {
                entry->held = true;
                const std::weak_ptr<bool> alive = m_alive;
                const std::weak_ptr<Pending> held = entry;
                const std::weak_ptr<GamepadDevice> to = device;
                line->afterOwed(name, h->scheduler(), [this, alive, held, to, packet, expectsResponse] {
                    if (alive.expired())
                        return;
                    if (const std::shared_ptr<Pending> p = held.lock(); p && m_pending.contains(p))
                        writeFirst(p, packet, expectsResponse, to.lock());
                });
                h->keepWhileOwing(line);
                return entry->ticket;
            }
        }
    writeFirst(entry, packet, expectsResponse, device);
    return entry->ticket;
}

void HidRequestTransport::writeFirst(const std::shared_ptr<Pending> &entry, const QByteArray &packet,
                                     bool expectsResponse, const std::shared_ptr<GamepadDevice> &device)
{
    const bool held = std::exchange(entry->held, false);
    if (held && (!device || device->isRemoved())) {
        // Its controller went while it was held.
        const qsizetype i = m_pending.indexOf(entry);
        if (i >= 0)
            finish(i, std::unexpected(deviceLostText()));
        return;
    }
    // What a request like it given up owes is its answer's as well now.
    if (DeviceHub *h = hub(); m_rules.answersOwed && h && entry->key && device)
        if (const std::shared_ptr<DeviceLine> line = h->heldLine(device->deviceId()))
            line->asked(ControllerAnswers::requestName(entry->key->cmd, entry->key->offset));

    m_retryTimer.stop();
    m_retryData = packet;
    m_retryCount = 0;
    m_retryTicket = entry->ticket;
    if (!write(packet, device)) {
        m_retryData.clear();
        const qsizetype i = m_pending.indexOf(entry);
        if (i >= 0)
            finish(i, std::unexpected(noDeviceText()));
        return;
    }
    if (const auto written = m_device.lock())
        entry->deviceId = written->deviceId();
    entry->sendings = 1;
    if (held)
        emit heldSent(entry->ticket);
    if (expectsResponse) {
        const quint64 ticket = entry->ticket;
        entry->deadline = Scheduler::instance()->schedule(answerDeadlineMs, [this, ticket] {
            for (qsizetype i = 0; i < m_pending.size(); ++i) {
                if (m_pending.at(i)->ticket == ticket) {
                    m_pending.at(i)->deadline = 0;
                    debugLog() << "Request unanswered after" << answerDeadlineMs << "ms";
                    giveUp(i, std::unexpected(noAnswerText()));
                    return;
                }
            }
        }, this);
        scheduleRetry();
    }
}

bool HidRequestTransport::sendOnce(const QByteArray &data, quint8 kind, const std::shared_ptr<GamepadDevice> &to)
{
    watchHub();
    return write(framed(data, kind, to), to);
}

void HidRequestTransport::scheduleRetry()
{
    m_retryTimer.start(retryIntervalMs);
}

void HidRequestTransport::retrySend()
{
    if (m_retryCount >= maxRetryCount || m_retryData.isEmpty()) {
        m_retryData.clear();
        return;
    }
    ++m_retryCount;
    debugLog() << "Retry sending data... count: " << m_retryCount;
    // To the controller the packet was written to, whatever card is on
    // show now.
    const auto device = m_device.lock();
    if (!device || !write(m_retryData, device)) {
        m_retryData.clear();
        failAll(deviceLostText());
        return;
    }
    for (const auto &p : std::as_const(m_pending))
        if (p->ticket == m_retryTicket)
            ++p->sendings;
    scheduleRetry();
}

bool HidRequestTransport::isHeld(quint64 ticket) const
{
    return std::ranges::any_of(m_pending, [ticket](const auto &p) { return p->ticket == ticket && p->held; });
}

void HidRequestTransport::drop(quint64 ticket)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)->ticket == ticket) {
            m_pending.at(i)->completion = nullptr;
            giveUp(i, std::unexpected(QString()));
            return;
        }
    }
}

void HidRequestTransport::failAll(const QString &reason)
{
    m_retryTimer.stop();
    m_retryData.clear();
    while (!m_pending.isEmpty())
        finish(0, std::unexpected(reason));
}

void HidRequestTransport::finish(qsizetype index, const Result &result)
{
    const std::shared_ptr<Pending> entry = m_pending.takeAt(index);
    if (entry->deadline)
        Scheduler::instance()->cancel(entry->deadline);
    if (m_pending.isEmpty()) {
        m_retryTimer.stop();
        m_retryData.clear();
    }
    if (entry->completion)
        entry->completion(result);
}

void HidRequestTransport::oweAnswers(DeviceHub &h, const Pending &p, int answers) const
{
    // Owed on the controller's line, by this family's reading of a reply:
    // any answer, a refusal too, names the command and offset of the
    // request it answers, so a refusal of the next request of the same
    // command is that request's, not one owed.
    const Key key = *p.key;
    h.owe(p.deviceId, {.matches = [at = m_rules.replyHeaderAt, key](const QByteArray &report) {
                           if (at < 0 || report.size() < at + replyHeaderSize)
                               return false;
                           ByteReader r(QByteArrayView(report).sliced(at));
                           r.skip(2);
                           const quint16 cmdParam = r.u16();
                           r.skip(8);
                           return cmdParam == key.cmd && r.u32() == key.offset;
                       },
                       .untilMs = h.scheduler()->now() + answersOwedForMs,
                       .answers = answers,
                       .request = ControllerAnswers::requestName(key.cmd, key.offset),
                       .inOrder = true});
}

void HidRequestTransport::giveUp(qsizetype index, const Result &result)
{
    const Pending &p = *m_pending.at(index);
    DeviceHub *h = hub();
    if (m_rules.answersOwed && h && p.key && p.deviceId && p.sendings > 0) {
        // Its answers may still come, one per sending; a controller
        // answers in order, so they come before the next request's.
        oweAnswers(*h, p, p.sendings);
        if (p.ticket == m_retryTicket) {
            m_retryTimer.stop();
            m_retryData.clear();
        }
    }
    finish(index, result);
}

void HidRequestTransport::handleInputReport(const QByteArray &report)
{
    // Unless only the awaited reply counts, any report stops the resending
    // of the last packet.
    const auto stopResending = [this] {
        m_retryTimer.stop();
        m_retryData.clear();
        m_retryCount = 0;
    };
    // Another controller's report stops nothing.
    DeviceHub *h = hub();
    const qint32 from = h ? h->currentReportSource() : 0;
    const qsizetype payloadAt = m_rules.replyHeaderAt + replyHeaderSize;
    const bool holdsHeader = m_rules.replyHeaderAt >= 0 && report.size() >= payloadAt;
    quint16 status = 0, cmdParam = 0;
    quint32 offset = 0;
    if (holdsHeader) {
        ByteReader r(QByteArrayView(report).sliced(m_rules.replyHeaderAt));
        status = r.u16();
        cmdParam = r.u16();
        r.skip(8);
        offset = r.u32();
    }
    const bool refused = m_rules.refusedStatus && status == *m_rules.refusedStatus;
    // Owed to a request given up: it ends nothing.
    if (m_rules.answersOwed && h && from != 0 && h->takeOwedAnswer(from, report))
        return;
    const auto written = m_device.lock();
    const bool fromWritten = from == 0 || !written || written->deviceId() == from;
    if (!m_rules.awaitedRepliesOnly && fromWritten)
        stopResending();
    if (!holdsHeader)
        return;
    qsizetype payloadLength = report.size() - payloadAt;
    if (cmdParam == 8)
        payloadLength = std::min<qsizetype>(payloadLength, 4);
    else if (cmdParam == 0x20)
        payloadLength = std::min<qsizetype>(payloadLength, 6);
    const QByteArray payload = report.sliced(payloadAt, payloadLength);
    const Key key{cmdParam, offset};
    // Only a request written to the controller the report came from may
    // take it (outside a dispatch: any).
    const auto own = [this, from](qsizetype i) {
        // A request held, unsent, is answered by nothing yet.
        if (m_pending.at(i)->held)
            return false;
        const qint32 to = m_pending.at(i)->deviceId;
        return from == 0 || to == 0 || to == from;
    };
    qsizetype match = -1;
    for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
        if (own(i) && m_pending.at(i)->key == key)
            match = i;
    if (m_rules.awaitedRepliesOnly) {
        // Anything but the awaited reply is not an answer: the request
        // keeps waiting and its resends go on.
        if (match < 0)
            return;
        stopResending();
    }
    m_replyHeader = report.sliced(m_rules.replyHeaderAt, replyHeaderSize);
    const std::weak_ptr<bool> alive = m_alive;
    if (handlerData)
        handlerData(payload);
    if (alive.expired())
        return;

    // The handler may have ended requests meanwhile: look again.
    match = -1;
    for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
        if (own(i) && m_pending.at(i)->key == key)
            match = i;
    if (!m_rules.awaitedRepliesOnly) {
        for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
            if (own(i) && m_pending.at(i)->key && m_pending.at(i)->key->cmd == cmdParam)
                match = i;
        for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
            if (own(i) && !m_pending.at(i)->key)
                match = i;
    }
    if (match < 0)
        return;
    // A controller answers in order: nothing owed comes after this, but
    // the answers of the request's other sendings, behind it.
    if (m_rules.answersOwed && h && from != 0) {
        if (const std::shared_ptr<DeviceLine> line = h->heldLine(from))
            line->answeredInOrder();
        const Pending &p = *m_pending.at(match);
        if (p.key && p.deviceId && p.sendings > 1)
            oweAnswers(*h, p, p.sendings - 1);
    }
    if (refused) {
        debugLog() << "request refused: command" << cmdParam << "offset" << offset;
        finish(match, std::unexpected(refusedText()));
        return;
    }
    finish(match, payload);
}
