#include "models/plinket/PlinketFirmwareUpdate.h"

#include "device/HIDManager.h"
#include "models/plinket/PlinketDataManager.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "platform/Logging.h"

// --- Link --------------------------------------------------------------------

PlinketBootLink::PlinketBootLink(HIDManager *hub, QObject *parent) : BlockFirmwareLink(parent), m_hub(hub) {}

PlinketBootLink::~PlinketBootLink() { listen(false); }

HIDManager *PlinketBootLink::hub() const { return m_hub ? m_hub.data() : HIDManager::shared(); }

std::shared_ptr<GamepadDevice> PlinketBootLink::device() const
{
    HIDManager *h = hub();
    return h ? h->connectedGamepadDevice : nullptr;
}

bool PlinketBootLink::sendPacket(const QByteArray &packet)
{
    const auto d = device();
    return d && d->writeFramedData(packet, false, true);
}

bool PlinketBootLink::sendBootRequest()
{
    const auto d = device();
    return d && d->writeRawReport(QByteArray::fromHex("810050"));
}

void PlinketBootLink::listen(bool on)
{
    disconnect(m_removed);
    PlinketDataManager *dm = hub() ? PlinketDataManager::of(hub()) : nullptr;
    if (!dm)
        return;
    if (!on) {
        dm->handlerBootReply = nullptr;
        return;
    }
    QPointer<PlinketBootLink> self(this);
    dm->handlerBootReply = [self](quint16 code, const PlinketDataManager::Reply &reply) {
        if (self)
            emit self->replyReceived(code, reply.header.offset, reply.payload);
    };
    if (const auto d = device())
        m_removed = connect(d.get(), &GamepadDevice::requestFailed, this, [this](GamepadDevice::Failure f) {
            if (f == GamepadDevice::Failure::DeviceRemoved)
                emit linkLost();
        });
}

// --- Framing -----------------------------------------------------------------

QByteArray PlinketBootFraming::packet(const BlockCommand &command) const
{
    using C = BlockCommandCode;
    const quint32 total = command.segment && command.segment->header ? command.segment->header->desLen : 0;
    switch (command.code) {
    case C::Erase:
        // The whole segment at once.
        return PlinketFirmwareUpdate::bootPacket(4, 0, command.blockLength, command.address);
    case C::Write:
        return PlinketFirmwareUpdate::bootPacket(3, quint16(command.data.size()), total, command.address,
                                                 command.data);
    default:
        return BlockFirmwareFraming::packet(command);
    }
}

// --- Update ------------------------------------------------------------------

PlinketFirmwareUpdate::PlinketFirmwareUpdate(HIDManager *hub, QObject *parent) : QObject(parent), m_link(hub)
{
    // The controller's version record is not awaited; its acknowledgement
    // is noted as it comes.
    connect(&m_link, &BlockFirmwareLink::replyReceived, this, [this](quint16 answered, quint32 offset, const QByteArray &) {
        if (answered == 2 && offset == versionAddress)
            m_versionAcknowledged = true;
    });
    m_engine.setLink(&m_link);
    m_engine.setFraming(std::make_shared<PlinketBootFraming>());
    BlockFirmwarePolicy policy;
    policy.packetSize = 46;
    policy.resendIntervalMs = 1000;
    policy.resendLimit = 3;
    policy.queryBlockCrc = false;
    m_engine.setPolicy(policy);
    if (hub)
        m_engine.setScheduler(hub->scheduler());
    m_engine.progressCallback = [this](double) {
        if (progress && m_engine.writtenSegment())
            progress(quint32(m_engine.processedBytes()));
    };
}

PlinketFirmwareUpdate::~PlinketFirmwareUpdate() = default;

QByteArray PlinketFirmwareUpdate::bootPacket(quint16 cmd, quint16 len, quint32 totalLen, quint32 offset,
                                             const QByteArray &payload)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len;
    h.crc16 = payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload);
    h.totalLen = totalLen;
    h.offset = offset;
    return h.toBytes() + payload;
}

QByteArray PlinketFirmwareUpdate::bootInfoRecord(const FirmwareModel &segment)
{
    const FIRMWARE_HEADER_T h = segment.header.value_or(FIRMWARE_HEADER_T{});
    ByteWriter w(12);
    w.u8(quint8(bootInfoTag >> 24));
    w.u8(quint8(bootInfoTag >> 16));
    w.u8(quint8(bootInfoTag >> 8));
    w.u8(quint8(bootInfoTag));
    w.u32(h.desLen - 4);
    w.u32(h.reserved1);
    return w.result();
}

BlockFirmwarePlan PlinketFirmwareUpdate::plan(bool receiver)
{
    using C = BlockCommandCode;
    using Step = BlockFirmwareStep;
    BlockSegmentPlan entry;
    entry.segment = 0;
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = fwArrs.isEmpty() || !fwArrs.first().header ? 0 : fwArrs.first().header->desAddress;

    QPointer<HIDManager> hub(m_link.hub());
    QPointer<PlinketBootLink> link(&m_link);
    entry.opening.append(Step::act([link]() -> std::optional<QString> {
        if (!link || !link->sendBootRequest())
            return BlockFirmwareEngine::sendFailedText();
        return std::nullopt;
    }));
    entry.opening.append(Step::pause(bootDelayMs));
    entry.opening.append(Step::act([link, hub]() -> std::optional<QString> {
        if (hub)
            PlinketDataManager::of(hub)->canRequest = true;
        if (link)
            link->listen(true);
        return std::nullopt;
    }));
    if (!receiver) {
        Step pid = Step::command(C::ProductId, [](const FirmwareModel *) { return bootPacket(8, 4, 4, 0); });
        const QList<FirmwareModel> segments = fwArrs;
        pid.onReply = [segments](const QByteArray &reply, BlockSegmentPlan &) -> std::optional<QString> {
            if (reply.size() < 2)
                return BlockFirmwareEngine::otherModelText();
            const quint16 id = quint16(quint8(reply.at(0)) | quint8(reply.at(1)) << 8);
            debugLog() << "pid = 0x" + QString::number(id, 16);
            for (const FirmwareModel &s : segments)
                if ((s.header ? s.header->pid : 0) == id)
                    return std::nullopt;
            return BlockFirmwareEngine::otherModelText();
        };
        entry.opening.append(pid);
    }

    const quint32 version = fwArrs.isEmpty() || !fwArrs.first().header ? 0 : fwArrs.first().header->version;
    entry.closing.append(Step::pause(versionDelayMs));
    entry.closing.append(Step::command(C::Erase, [](const FirmwareModel *) {
        return bootPacket(4, 0, 32, versionAddress);
    }));
    // The controller's bootloader cannot read the version word back, and
    // the controller restarts 0.5 s after the record whether or not the
    // record is acknowledged: it is never left in its bootloader waiting for
    // an answer. An acknowledgement that came by the restart makes the run a
    // success; without one the run fails after the restart. The receiver
    // goes on to its boot information area only once the record is written.
    QPointer<PlinketFirmwareUpdate> self(this);
    if (!receiver)
        entry.closing.append(Step::act([self]() -> std::optional<QString> {
            if (self)
                self->m_versionAcknowledged = false;
            return std::nullopt;
        }));
    entry.closing.append(Step::command(
        C::WriteWord,
        [version](const FirmwareModel *) {
            ByteWriter w(4);
            w.u32(version);
            return bootPacket(2, 4, 4, versionAddress, w.result());
        },
        receiver));
    if (receiver) {
        entry.closing.append(Step::command(C::Erase, [](const FirmwareModel *) {
            return bootPacket(4, 12, 12, bootInfoAddress);
        }));
        const QByteArray record = fwArrs.isEmpty() ? QByteArray() : bootInfoRecord(fwArrs.first());
        entry.closing.append(Step::command(C::WriteWord, [record](const FirmwareModel *) {
            return bootPacket(2, 12, 12, bootInfoAddress, record);
        }));
    }
    // The controller's record may be acknowledged during the pause, so
    // replies are taken until the restart.
    const Step stopReplies = Step::act([hub]() -> std::optional<QString> {
        if (hub)
            PlinketDataManager::of(hub)->canRequest = false;
        return std::nullopt;
    });
    if (receiver)
        entry.closing.append(stopReplies);
    entry.closing.append(Step::pause(restartDelayMs));
    if (!receiver)
        entry.closing.append(stopReplies);
    entry.closing.append(Step::act([]() -> std::optional<QString> {
        KSaveKeyData::shared().isUpdateStatus = false;
        return std::nullopt;
    }));
    entry.closing.append(Step::command(C::Restart, [](const FirmwareModel *) { return bootPacket(7, 8, 8, 0); },
                                       false));
    if (!receiver)
        entry.closing.append(Step::act([self]() -> std::optional<QString> {
            if (self && self->m_versionAcknowledged)
                return std::nullopt;
            return BlockFirmwareEngine::noAnswerText();
        }));
    BlockFirmwarePlan p;
    p.segments.append(entry);
    return p;
}

bool PlinketFirmwareUpdate::start(bool receiver, Completion completion)
{
    const auto refuse = [&completion](const QString &why) {
        KSaveKeyData::shared().isUpdateStatus = false;
        if (completion)
            completion(false, why);
        return false;
    };
    if (m_engine.isUpdating())
        return completion ? (completion(false, BlockFirmwareEngine::busyText()), false) : false;
    if (fwArrs.isEmpty() || !fwArrs.first().header || fwArrs.first().header->desLen == 0)
        return refuse(BlockFirmwareEngine::invalidFileText());
    if (receiver && fwArrs.first().header->desLen < 4)
        return refuse(BlockFirmwareEngine::invalidFileText());
    // Only the first segment is written.
    m_engine.firmwareArray = {fwArrs.first()};
    m_engine.setPlan(plan(receiver));
    KSaveKeyData::shared().isUpdateStatus = true;
    QPointer<PlinketFirmwareUpdate> self(this);
    return m_engine.startUpdate([self, completion](bool ok, const QString &message) {
        KSaveKeyData::shared().isUpdateStatus = false;
        if (self) {
            self->m_link.listen(false);
            if (HIDManager *h = self->m_link.hub())
                PlinketDataManager::of(h)->canRequest = true;
        }
        if (completion)
            completion(ok, message);
    });
}
