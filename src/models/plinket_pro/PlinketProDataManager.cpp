#include "models/plinket_pro/PlinketProDataManager.h"

#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/HIDManager.h"
#include "platform/Logging.h"

PlinketProDataManager::PlinketProDataManager(QObject *parent) : QObject(parent)
{
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setCallback([this] { retrySend(); });
}

PlinketProDataManager::~PlinketProDataManager()
{
    *m_alive = false;
    for (const auto &p : std::as_const(m_pending))
        if (p->deadline)
            Scheduler::instance()->cancel(p->deadline);
}

PlinketProDataManager &PlinketProDataManager::shared()
{
    static PlinketProDataManager *manager = new PlinketProDataManager;
    return *manager;
}

HIDManager *PlinketProDataManager::hub() const
{
    return m_hub ? m_hub.data() : HIDManager::shared();
}

std::optional<PlinketProDataManager::Key> PlinketProDataManager::requestKey(const QByteArray &data)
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

void PlinketProDataManager::watchHub()
{
    HIDManager *h = hub();
    if (h == m_watched)
        return;
    disconnect(m_lostConnection);
    m_watched = h;
    if (!h)
        return;
    m_lostConnection = connect(h, &HIDManager::usbDisconnected, this, [this] {
        const auto device = m_device.lock();
        if (!device || device->isRemoved())
            failAll(deviceLostText());
    });
}

bool PlinketProDataManager::write(const QByteArray &packet)
{
    HIDManager *h = hub();
    const auto device = h ? h->connectedGamepadDevice : nullptr;
    if (!device || device->isRemoved())
        return false;
    m_device = device;
    return device->writeRawReport(packet);
}

quint64 PlinketProDataManager::send(const QByteArray &data, quint8 kind, bool expectsResponse,
                                    Completion completion)
{
    watchHub();
    QByteArray packet;
    packet.reserve(2 + data.size());
    packet.append(char(0x81)).append(char(kind)).append(data);

    auto entry = std::make_shared<Pending>();
    entry->ticket = m_nextTicket++;
    entry->key = requestKey(data);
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

    m_retryTimer.stop();
    m_retryData = packet;
    m_retryCount = 0;
    if (!write(packet)) {
        m_retryData.clear();
        const qsizetype i = m_pending.indexOf(entry);
        if (i >= 0)
            finish(i, std::unexpected(noDeviceText()));
        return entry->ticket;
    }
    if (expectsResponse) {
        const quint64 ticket = entry->ticket;
        entry->deadline = Scheduler::instance()->schedule(answerDeadlineMs, [this, ticket] {
            for (qsizetype i = 0; i < m_pending.size(); ++i) {
                if (m_pending.at(i)->ticket == ticket) {
                    m_pending.at(i)->deadline = 0;
                    debugLog() << "PlinketPro request unanswered after" << answerDeadlineMs << "ms";
                    finish(i, std::unexpected(noAnswerText()));
                    return;
                }
            }
        }, this);
        scheduleRetry();
    }
    return entry->ticket;
}

bool PlinketProDataManager::sendOnce(const QByteArray &data, quint8 kind)
{
    watchHub();
    QByteArray packet;
    packet.reserve(2 + data.size());
    packet.append(char(0x81)).append(char(kind)).append(data);
    return write(packet);
}

void PlinketProDataManager::scheduleRetry()
{
    m_retryTimer.start(retryIntervalMs);
}

void PlinketProDataManager::retrySend()
{
    if (m_retryCount >= maxRetryCount || m_retryData.isEmpty()) {
        m_retryData.clear();
        return;
    }
    ++m_retryCount;
    debugLog() << "Retry sending data... count: " << m_retryCount;
    if (!write(m_retryData)) {
        m_retryData.clear();
        failAll(deviceLostText());
        return;
    }
    scheduleRetry();
}

void PlinketProDataManager::drop(quint64 ticket)
{
    for (qsizetype i = 0; i < m_pending.size(); ++i) {
        if (m_pending.at(i)->ticket == ticket) {
            m_pending.at(i)->completion = nullptr;
            finish(i, std::unexpected(QString()));
            return;
        }
    }
}

void PlinketProDataManager::failAll(const QString &reason)
{
    m_retryTimer.stop();
    m_retryData.clear();
    while (!m_pending.isEmpty())
        finish(0, std::unexpected(reason));
}

void PlinketProDataManager::finish(qsizetype index, const Result &result)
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

void PlinketProDataManager::handleInputReport(const QByteArray &report)
{
    // Any report stops the resending of the last packet.
    m_retryTimer.stop();
    m_retryData.clear();
    m_retryCount = 0;
    if (report.size() < replyHeaderEnd)
        return;
    ByteReader r(report);
    r.skip(4);
    const quint16 cmdParam = r.u16();
    r.skip(8);
    const quint32 offset = r.u32();
    qsizetype payloadLength = report.size() - replyHeaderEnd;
    if (cmdParam == 8)
        payloadLength = std::min<qsizetype>(payloadLength, 4);
    else if (cmdParam == 0x20)
        payloadLength = std::min<qsizetype>(payloadLength, 6);
    const QByteArray payload = report.sliced(replyHeaderEnd, payloadLength);
    m_replyHeader = report.sliced(2, 16);
    const std::weak_ptr<bool> alive = m_alive;
    if (handlerData)
        handlerData(payload);
    if (alive.expired())
        return;

    const Key key{cmdParam, offset};
    qsizetype match = -1;
    for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
        if (m_pending.at(i)->key == key)
            match = i;
    for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
        if (m_pending.at(i)->key && m_pending.at(i)->key->cmd == cmdParam)
            match = i;
    for (qsizetype i = 0; i < m_pending.size() && match < 0; ++i)
        if (!m_pending.at(i)->key)
            match = i;
    if (match >= 0)
        finish(match, payload);
}
