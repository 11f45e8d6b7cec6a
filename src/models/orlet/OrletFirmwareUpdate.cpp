#include "models/orlet/OrletFirmwareUpdate.h"

#include "models/orlet/OrletRecords.h"

#include "update/AddressedBlockFraming.h"
#include "update/BlockFirmwareEngine.h"
#include "update/HubBootLink.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

using Code = BlockCommandCode;
using Step = BlockFirmwareStep;

constexpr int orletMaxSegments = 3;

// The controller's update packets go out behind the packet byte 05 alone;
// its answers are 00 05 <status, the answered command, the address>.
class OrletControllerLink : public HubBootLink
{
public:
    using HubBootLink::HubBootLink;
    bool sendPacket(const QByteArray &packet) override
    {
        const auto d = device();
        return d && d->sendRaw(QByteArray(1, char(GamepadDevice::BOOT_CMD_PACKET)) + packet);
    }
};

// The joystick's packets carry no command or address in its answers: an
// acknowledgement answers the packet sent last, and is stamped with that
// packet's command and the offset the engine reads from it.
class OrletJoyLink : public HubControllerLink
{
public:
    using HubControllerLink::HubControllerLink;

    // What a joystick packet is, by its prefix.
    static std::optional<Code> codeOf(const QByteArray &packet)
    {
        if (packet.size() < 8)
            return std::nullopt;
        const quint8 b0 = quint8(packet.at(0)), b2 = quint8(packet.at(2));
        if (b0 == 0x23)
            return Code::BootInfo; // first header
        if (b0 == 0x05 && b2 == 0x1D)
            return Code::Erase; // second header
        if (b0 == 0x27)
            return Code::Write;
        if (b0 == 0x13)
            return Code::BlockCrc; // check
        if (b0 == 0x05 && b2 == 0x16)
            return Code::Restart; // completion
        return std::nullopt;
    }

    bool sendPacket(const QByteArray &packet) override
    {
        const auto d = device();
        if (!d)
            return false;
        m_sent = codeOf(packet);
        const auto header = GamepadHeader::fromBytes(packet);
        m_sentOffset = header ? header->offset : 0;
        return d->sendRaw(packet);
    }

protected:
    void readReply(const QByteArray &report) override
    {
        if (!m_sent)
            return;
        if (report.startsWith(Orlet::joyAck)) {
            // The first header's acknowledgement must carry the serial words.
            if (*m_sent == Code::BootInfo && report.size() < Orlet::OrletJoySerialAck::size)
                return;
            emit replyReceived(quint16(*m_sent), m_sentOffset, report);
        } else if (report.startsWith(Orlet::joyDone) && *m_sent == Code::BlockCrc) {
            // The joystick may end the check this way; only the check's
            // answer counts, never one while data is still being written.
            emit replyReceived(quint16(Code::BlockCrc), m_sentOffset, report);
        }
    }

private:
    std::optional<Code> m_sent;
    quint32 m_sentOffset = 0;
};

class OrletJoyFraming : public BlockFirmwareFraming
{
public:
    QByteArray packet(const BlockCommand &command) const override
    {
        const QByteArray header = command.segment && command.segment->header ? command.segment->header->toBytes()
                                                                               : QByteArray();
        switch (command.code) {
        case Code::Erase: return Orlet::joySecondHeader(header);
        case Code::Write: return Orlet::joyData(command.data);
        default: return {};
        }
    }
    bool replyNamesPosition(Code) const override { return false; }
};

QByteArray littleEndianWord(quint32 v)
{
    ByteWriter w(4);
    w.u32(v);
    return w.result();
}

// The controller or joystick the update's link was made for (null once it
// left): the steps outside the engine's packets go to it.
std::shared_ptr<GamepadDevice> linkedDevice(const std::unique_ptr<BlockFirmwareLink> &link)
{
    return link ? static_cast<const HubControllerLink *>(link.get())->device() : nullptr;
}

Step rawAction(const std::unique_ptr<BlockFirmwareLink> &link, QByteArray report)
{
    return Step::act([&link, report]() -> std::optional<QString> {
        const auto d = linkedDevice(link);
        if (!d || !d->sendRaw(report))
            return BlockFirmwareEngine::sendFailedText();
        return std::nullopt;
    });
}

} // namespace

OrletFirmwareUpdate::OrletFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    if (hub)
        setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, [this](double fraction) {
        emit progressChanged(fraction);
        emit bytesWritten(quint32(m_engine->processedBytes()));
    });
}

OrletFirmwareUpdate::~OrletFirmwareUpdate()
{
    m_engine->setLink(nullptr);
    if (m_running)
        KSaveKeyData::shared().isUpdateStatus = false;
}

void OrletFirmwareUpdate::setScheduler(Scheduler *scheduler)
{
    m_scheduler = scheduler;
    m_engine->setScheduler(scheduler);
}

std::expected<QList<FirmwareModel>, QString> OrletFirmwareUpdate::splitFile(const QByteArray &file)
{
    const qint64 length = file.size();
    QList<FirmwareModel> segments;
    qint64 offset = 0;
    while (segments.size() < orletMaxSegments && length - offset >= FIRMWARE_HEADER_T::size) {
        const auto header = firmwareHeaderAt(file, offset);
        const qint64 end = offset + FIRMWARE_HEADER_T::size + qint64(header->desLen);
        if (end > length)
            break; // a segment past the end: the list ends before it
        segments.append(FirmwareModel{header, file.mid(offset + FIRMWARE_HEADER_T::size, header->desLen)});
        offset = end;
    }
    if (segments.isEmpty() || segments.first().bytes.isEmpty())
        return std::unexpected(fileRefusedText());
    return segments;
}

BlockFirmwarePlan OrletFirmwareUpdate::controllerPlan(const FirmwareModel &segment, bool boot, bool dinput) const
{
    BlockSegmentPlan entry;
    entry.segment = 0;
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = segment.header->desAddress;
    if (!boot) {
        if (dinput) {
            entry.opening.append(rawAction(m_link, QByteArray::fromHex("810050")));
        } else {
            entry.opening.append(Step::act([this]() -> std::optional<QString> {
                const auto d = linkedDevice(m_link);
                if (!d)
                    return BlockFirmwareEngine::sendFailedText();
                d->armAndWriteCommand(GamepadCustomCommand::customGETWORKMODE);
                return std::nullopt;
            }));
        }
        entry.opening.append(Step::pause(Orlet::controllerEnterPauseMs));
    }
    const quint32 version = segment.header->version;
    entry.closing = {
        Step::pause(Orlet::controllerRecordPauseMs),
        Step::command(Code::Erase, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::Erase), {}, Orlet::versionRecordEraseLength,
                                                 Orlet::versionRecordAddress);
        }),
        // The controller does not answer the record write.
        Step::command(Code::WriteWord, [version](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::WriteWord), littleEndianWord(version),
                                                 Orlet::versionRecordLength, Orlet::versionRecordAddress);
        }, false),
        Step::act([]() -> std::optional<QString> {
            KSaveKeyData::shared().isUpdateStatus = false;
            return std::nullopt;
        }),
        Step::pause(Orlet::controllerRebootPauseMs),
        Step::command(Code::Restart, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::Restart), {}, 8, 0, 0, 8);
        }, false),
    };
    return BlockFirmwarePlan{{entry}};
}

BlockFirmwarePlan OrletFirmwareUpdate::joystickPlan(const FirmwareModel &segment, bool boot)
{
    BlockSegmentPlan entry;
    entry.segment = 0;
    entry.mode = BlockSegmentPlan::Mode::Image;
    if (!boot) {
        entry.opening.append(rawAction(m_link, Orlet::joyEnterUpdate));
        entry.opening.append(Step::pause(Orlet::joystickEnterPauseMs));
    }
    Step first = Step::command(Code::BootInfo, [header = segment.header->toBytes()](const FirmwareModel *) {
        return Orlet::joyFirstHeader(header);
    });
    first.onReply = [this](const QByteArray &reply, BlockSegmentPlan &) -> std::optional<QString> {
        const auto ack = Orlet::OrletJoySerialAck::fromBytes(reply);
        if (!ack)
            return BlockFirmwareEngine::noAnswerText();
        m_serial = ack->serial;
        return std::nullopt;
    };
    entry.opening.append(first);
    entry.closing = {
        Step::command(Code::BlockCrc, [this](const FirmwareModel *) { return Orlet::joyCheck(Orlet::joyIdentity(m_serial)); }),
        Step::command(Code::Restart, [this](const FirmwareModel *) {
            return Orlet::joyCompletion(Orlet::joyIdentity(m_serial));
        }, false),
    };
    return BlockFirmwarePlan{{entry}};
}

bool OrletFirmwareUpdate::start(DeviceType kind, const QList<FirmwareModel> &segments, quint16 productId, bool dinput,
                                const std::shared_ptr<GamepadDevice> &device)
{
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    const bool controller = kind == DeviceType::S_Orlet || kind == DeviceType::S_OrletBoot;
    const bool joystick = kind == DeviceType::S_OrletJoyStick || kind == DeviceType::S_OrletJoyStickBoot;
    if ((!controller && !joystick) || segments.isEmpty() || !segments.first().header
        || segments.first().bytes.isEmpty()) {
        emit finished(false, fileRefusedText());
        return false;
    }
    if (controller) {
        // Some segment of the file must be for this controller.
        const bool forThis = std::any_of(segments.begin(), segments.end(), [productId](const FirmwareModel &s) {
            return (s.header ? s.header->pid : 0) == productId;
        });
        if (!forThis) {
            emit finished(false, otherModelText());
            return false;
        }
    }
    m_engine->setLink(nullptr);
    if (controller) {
        m_link = device ? std::make_unique<OrletControllerLink>(m_hub, device)
                        : std::make_unique<OrletControllerLink>(m_hub);
        m_engine->setFraming(std::make_shared<AddressedBlockFraming>());
        m_engine->setPolicy(AddressedBlockFraming::policy());
        m_engine->setPlan(controllerPlan(segments.first(), kind == DeviceType::S_OrletBoot, dinput));
    } else {
        m_link = device ? std::make_unique<OrletJoyLink>(m_hub, device) : std::make_unique<OrletJoyLink>(m_hub);
        m_serial = {};
        BlockFirmwarePolicy policy = AddressedBlockFraming::policy();
        policy.packetSize = Orlet::joystickChunk;
        policy.queryBlockCrc = false;
        m_engine->setFraming(std::make_shared<OrletJoyFraming>());
        m_engine->setPolicy(policy);
        m_engine->setPlan(joystickPlan(segments.first(), kind == DeviceType::S_OrletJoyStickBoot));
    }
    if (!static_cast<HubDeviceLink *>(m_link.get())->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_engine->setLink(m_link.get());
    m_engine->firmwareArray = segments;
    m_segmentLength = quint32(segments.first().bytes.size());
    m_running = true;
    KSaveKeyData::shared().isUpdateStatus = true;
    emit bytesWritten(0);
    return m_engine->startUpdate([this](bool success, const QString &message) { end(success, message); });
}

void OrletFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    KSaveKeyData::shared().isUpdateStatus = false;
    debugLog() << "Orlet update ended:" << success << message;
    emit finished(success, message);
}
