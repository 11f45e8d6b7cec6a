#include "models/brindle/BrindleFirmwareUpdate.h"

#include "device/HidRequestTransport.h"
#include "platform/Logging.h"

#include <QPointer>

BrindleFirmwareUpdate::BrindleFirmwareUpdate(HidRequestTransport *transport, QObject *parent) : QObject(parent)
{
    m_engine.setPolicy(policy());
    m_engine.progressCallback = [this](double fraction) {
        debugLog() << QStringLiteral("Progress: ") + QString::number(fraction * 100.0, 'f', 1) + QStringLiteral("%");
        emit progressChanged(fraction);
    };
    rebind(transport);
}

BrindleFirmwareUpdate::~BrindleFirmwareUpdate()
{
    // Nothing is reported from here on.
    m_running = false;
    if (m_ticket && m_transport)
        m_transport->drop(m_ticket);
    m_engine.setLink(nullptr);
}

BlockFirmwarePolicy BrindleFirmwareUpdate::policy()
{
    BlockFirmwarePolicy p;
    p.blockSize = 4096;
    p.packetSize = 46;
    p.resendIntervalMs = 3000;
    p.resendLimit = 5;
    return p;
}

bool BrindleFirmwareUpdate::namesProduct(const QList<FirmwareModel> &segments, quint16 productId)
{
    return std::ranges::any_of(segments, [productId](const FirmwareModel &s) {
        return s.header && s.header->pid == productId;
    });
}

void BrindleFirmwareUpdate::rebind(HidRequestTransport *transport)
{
    if (m_running)
        return;
    m_engine.setLink(nullptr);
    m_transport = transport;
    m_link = std::make_unique<HidRequestFirmwareLink>(transport, 0, [](const GamepadHeader &h) {
        return h.cmd != okStatus;
    });
    m_engine.setLink(m_link.get());
}

bool BrindleFirmwareUpdate::start(const QList<FirmwareModel> &segments, const std::shared_ptr<GamepadDevice> &controller)
{
    if (m_running) {
        debugLog() << "Brindle update already running; the start is refused";
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    if (const auto problem = BlockFirmwareEngine::imageProblem(segments, 0)) {
        emit finished(false, *problem);
        return false;
    }
    m_running = true;
    m_segments = segments;
    const quint64 run = ++m_run;
    // The run is the controller's it was asked for: its product id query
    // and every packet go to it.
    m_link->bind(controller);
    QPointer<BrindleFirmwareUpdate> self(this);
    m_ticket = m_transport->sendTo(m_link->device(), productIdRequest(), 0, true,
                                   [self, run](const HidRequestTransport::Result &r) {
        if (!self || run != self->m_run || !self->m_running)
            return;
        self->m_ticket = 0;
        if (!r)
            return self->end(false, r.error().isEmpty() ? BlockFirmwareEngine::noAnswerText() : r.error());
        self->productIdAnswered(*r);
    });
    return m_running;
}

void BrindleFirmwareUpdate::productIdAnswered(const QByteArray &payload)
{
    const auto productId = readUInt16LE(payload);
    if (!productId)
        return end(false, BlockFirmwareEngine::noAnswerText());
    if (!namesProduct(m_segments, *productId)) {
        debugLog() << "Firmware file has no segment for product id" << Qt::hex << *productId;
        return end(false, BlockFirmwareEngine::otherModelText());
    }
    m_engine.firmwareArray = m_segments;
    const quint64 run = m_run;
    QPointer<BrindleFirmwareUpdate> self(this);
    m_engine.startUpdate([self, run](bool success, const QString &message) {
        if (self && run == self->m_run)
            self->end(success, message);
    });
}

void BrindleFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    // The restart is not answered: its wait ends here.
    if (m_link)
        m_link->dropPending();
    emit finished(success, message);
}
