#include "models/gassin/SGassinFirmwareUpdate.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include "update/AddressedBlockFraming.h"
#include "update/BlockFirmwareEngine.h"
#include "update/HubBootLink.h"
#include "update/ControllerReceiverUpdate.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "platform/AppConfig.h"
#include "platform/Logging.h"

#include <QPointer>
#include <algorithm>

namespace {

using Code = BlockCommandCode;
using Step = BlockFirmwareStep;

Step gassinPlainCommand(Code code, quint32 offset = 0, quint16 params = 0, bool awaitReply = true)
{
    return Step::command(code, [code, offset, params](const FirmwareModel *) {
        return AddressedBlockFraming::packet(quint16(code), {}, 0, offset, params);
    }, awaitReply);
}

// The order the controller takes a file's segments in: the boot segments,
// one per destination address, then the first segment left as the
// application image.
struct SegmentOrder {
    QList<qsizetype> boot;
    std::optional<qsizetype> application;
};

SegmentOrder orderOf(const QList<FirmwareModel> &segments, quint32 bootPid)
{
    SegmentOrder order;
    QList<qsizetype> remaining;
    for (qsizetype i = 0; i < segments.size(); ++i)
        remaining.append(i);
    const auto dropMatching = [&](qsizetype chosen) {
        const auto &header = segments[chosen].header;
        remaining.removeIf([&](qsizetype i) {
            const auto &h = segments[i].header;
            return h.has_value() == header.has_value() && (!h || h->desAddress == header->desAddress);
        });
    };
    for (;;) {
        const auto it = std::find_if(remaining.begin(), remaining.end(), [&](qsizetype i) {
            return segments[i].header && segments[i].header->pid == bootPid;
        });
        if (it == remaining.end())
            break;
        const qsizetype chosen = *it;
        order.boot.append(chosen);
        dropMatching(chosen);
    }
    if (!remaining.isEmpty())
        order.application = remaining.first();
    return order;
}

FIRMWARE_HEADER_T headerOf(const FirmwareModel &segment)
{
    return segment.header.value_or(FIRMWARE_HEADER_T{});
}

} // namespace

SGassinFirmwareUpdate::SGassinFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_engine(std::make_unique<BlockFirmwareEngine>())
    , m_receiver(std::make_unique<ControllerReceiverUpdate>(hub))
{
    m_engine->setFraming(std::make_shared<AddressedBlockFraming>());
    m_engine->setPolicy(AddressedBlockFraming::policy());
    if (hub)
        setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &SGassinFirmwareUpdate::progressChanged);
    connect(m_receiver.get(), &ControllerReceiverUpdate::progressChanged, this, &SGassinFirmwareUpdate::progressChanged);
    connect(m_receiver.get(), &ControllerReceiverUpdate::finished, this,
            [this](bool success, const QString &message) { end(success, message); });
}

SGassinFirmwareUpdate::~SGassinFirmwareUpdate()
{
    m_engine->setLink(nullptr);
    // An update dropped with its page no longer holds the program in its
    // updating state.
    if (m_running)
        KSaveKeyData::shared().isUpdateStatus = false;
}

void SGassinFirmwareUpdate::setScheduler(Scheduler *scheduler)
{
    m_engine->setScheduler(scheduler);
    m_receiver->setScheduler(scheduler);
}

bool SGassinFirmwareUpdate::servesKind(DeviceType kind)
{
    return kind == DeviceType::S_Gassin || kind == DeviceType::S_GassinBoot || kind == DeviceType::S_GassinReceiver;
}

std::expected<QList<FirmwareModel>, FirmwareParseError> SGassinFirmwareUpdate::splitFile(const QByteArray &file)
{
    return parseFirmwareSegments(file);
}

QString SGassinFirmwareUpdate::parseErrorText(const FirmwareParseError &e)
{
    if (e.kind == FirmwareParseError::Kind::insufficientData)
        return QStringLiteral("文件太小，无法读取 header（需要 %1 字节，实际 %2 字节）").arg(e.required).arg(e.available);
    return QStringLiteral("段数据越界（offset: %1，预期结束: %2，文件大小: %3）").arg(e.offset).arg(e.end).arg(e.fileLength);
}

std::optional<BlockFirmwarePlan> SGassinFirmwareUpdate::controllerPlan(const QList<FirmwareModel> &segments) const
{
    const SegmentOrder order = orderOf(segments, bootSegmentPid);
    // Without an application image the bootloader would be left waiting.
    if (!order.application)
        return std::nullopt;
    BlockFirmwarePlan plan;
    for (qsizetype i : order.boot) {
        BlockSegmentPlan entry;
        entry.segment = i;
        entry.mode = BlockSegmentPlan::Mode::Blocks;
        entry.baseAddress = 0;
        plan.segments.append(entry);
    }
    const std::optional<FIRMWARE_HEADER_T> boot =
        order.boot.isEmpty() ? std::nullopt : std::optional(headerOf(segments[order.boot.first()]));
    // Erased whole, written as one stream, then read back block by block.
    BlockSegmentPlan image = AddressedBlockFraming::erasedImageReadBack(
        *order.application, imageBase, {gassinPlainCommand(Code::BootInfo, 0, 0x8000), Step::pause(openPauseMs)});
    const quint32 tag = AppConfig::bootInfoTag();
    image.closing = {
        Step::pause(infoPauseMs),
        Step::command(Code::SaveHeader, [boot, tag](const FirmwareModel *written) {
            // A file without a boot segment has no boot information to
            // give: the header alone, its CRC that of no bytes (0xFFFF).
            if (!boot) {
                GamepadHeader h;
                h.cmd = quint16(Code::SaveHeader);
                h.len = 16;
                h.crc16 = GlobalTool::crc16Modbus(QByteArray());
                h.totalLen = 16;
                return h.toBytes();
            }
            ByteWriter w(16);
            w.u32(boot ? boot->desLen : 0);
            w.u32(boot ? boot->version : 0);
            w.u32(tag);
            w.u32(written ? headerOf(*written).desLen : 0);
            return AddressedBlockFraming::packet(quint16(Code::SaveHeader), w.result(), 16);
        }),
        // The controller takes its new configuration area.
        configurationUpdatedStep(m_link),
        Step::pause(restartPauseMs),
        gassinPlainCommand(Code::Restart, 0, 0, false),
    };
    plan.segments.append(image);
    return plan;
}

std::optional<BlockFirmwarePlan> SGassinFirmwareUpdate::bootPlan(const QList<FirmwareModel> &segments) const
{
    const SegmentOrder order = orderOf(segments, bootSegmentPid);
    if (!order.application)
        return std::nullopt;
    BlockFirmwarePlan plan;
    quint32 bootVersion = 0;
    for (qsizetype i : order.boot) {
        BlockSegmentPlan entry;
        entry.segment = i;
        entry.mode = BlockSegmentPlan::Mode::Image;
        entry.baseAddress = headerOf(segments[i]).desAddress;
        bootVersion = headerOf(segments[i]).version;
        plan.segments.append(entry);
    }
    BlockSegmentPlan image;
    image.segment = *order.application;
    image.mode = BlockSegmentPlan::Mode::Image;
    image.baseAddress = imageBase;
    Step versionWord = Step::command(Code::WriteWord, [bootVersion](const FirmwareModel *) {
        ByteWriter w(4);
        w.u32(bootVersion);
        return AddressedBlockFraming::packet(quint16(Code::WriteWord), w.result(), 4, versionWordAddress);
    }, false);
    // The word is not acknowledged: it is read back before the restart, and
    // the update fails when the bootloader does not hold it.
    Step readBack = Step::command(BlockCommandCode(versionReadCommand), [](const FirmwareModel *) {
        return AddressedBlockFraming::packet(versionReadCommand, {}, 4, versionWordAddress, 0, quint16(4));
    });
    readBack.onReply = [bootVersion](const QByteArray &reply, BlockSegmentPlan &) -> std::optional<QString> {
        const auto word = readUInt32LE(reply);
        if (!word || *word != bootVersion)
            return BlockFirmwareEngine::verifyFailedText();
        return std::nullopt;
    };
    image.closing = {
        // The jump into the new image is kept at its address.
        gassinPlainCommand(Code::Restart, imageBase, 0, false),
        Step::pause(restartPauseMs),
        Step::command(Code::Erase, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::Erase), {}, versionAreaLength, versionWordAddress, 0,
                                                 quint16(0));
        }),
        versionWord,
        readBack,
        Step::pause(restartPauseMs),
        gassinPlainCommand(Code::Restart, 0, 0, false),
    };
    plan.segments.append(image);
    return plan;
}

bool SGassinFirmwareUpdate::start(DeviceType kind, const QList<FirmwareModel> &segments,
                                  const std::shared_ptr<GamepadDevice> &controller)
{
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    if (kind == DeviceType::S_GassinReceiver) {
        ControllerReceiverUpdate::Options options;
        options.enterBootloader = true;
        options.enterPause = receiverEnterPauseMs;
        // The receiver sums whole words only.
        options.checksumCountsTail = false;
        m_receiver->setOptions(options);
        m_running = true;
        KSaveKeyData::shared().isUpdateStatus = true;
        return m_receiver->start(segments, controller);
    }
    std::optional<BlockFirmwarePlan> plan;
    if (kind == DeviceType::S_Gassin)
        plan = controllerPlan(segments);
    else if (kind == DeviceType::S_GassinBoot)
        plan = bootPlan(segments);
    if (!plan) {
        emit finished(false, BlockFirmwareEngine::invalidFileText());
        return false;
    }
    if (!attachHubCustomLink(*m_engine, m_link, m_hub, segments, std::move(plan), controller)) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_running = true;
    KSaveKeyData::shared().isUpdateStatus = true;
    return m_engine->startUpdate([this](bool success, const QString &message) { end(success, message); });
}

void SGassinFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    KSaveKeyData::shared().isUpdateStatus = false;
    debugLog() << "SGassin update ended:" << success << message;
    emit finished(success, message);
}
