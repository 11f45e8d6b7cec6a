#include "models/corvat/CorvatFirmwareUpdate.h"

#include "update/AddressedBlockFraming.h"
#include "update/BlockFirmwareEngine.h"
#include "update/HubBootLink.h"

#include "device/ByteWriter.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "platform/AppConfig.h"
#include "platform/Logging.h"

namespace {

using Code = BlockCommandCode;
using Step = BlockFirmwareStep;

// A command whose header names `length` and `totalLength` (the payload's
// CRC, when it has one, over the whole payload).
Step command(Code code, std::function<QByteArray(const FirmwareModel *)> payload, quint32 totalLength = 0,
             std::optional<quint16> length = std::nullopt, quint32 offset = 0, bool awaitReply = true)
{
    return Step::command(code, [code, payload = std::move(payload), totalLength, length, offset](const FirmwareModel *s) {
        return AddressedBlockFraming::packet(quint16(code), payload ? payload(s) : QByteArray(), totalLength, offset, 0,
                                             length);
    }, awaitReply);
}

Step restart()
{
    return command(Code::Restart, nullptr, 0, std::nullopt, 0, false);
}

quint32 imageLength(const FirmwareModel *s)
{
    return s && s->header ? s->header->desLen : 0;
}

quint32 imageVersion(const FirmwareModel *s)
{
    return s && s->header ? s->header->version : 0;
}

} // namespace

CorvatFirmwareUpdate::CorvatFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(std::make_shared<AddressedBlockFraming>());
    m_engine->setPolicy(AddressedBlockFraming::policy());
    if (hub)
        setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &CorvatFirmwareUpdate::progressChanged);
}

CorvatFirmwareUpdate::~CorvatFirmwareUpdate()
{
    m_engine->setLink(nullptr);
    // An update dropped with its page no longer holds the program in its
    // updating state.
    if (m_running)
        KSaveKeyData::shared().isUpdateStatus = false;
}

void CorvatFirmwareUpdate::setScheduler(Scheduler *scheduler)
{
    m_engine->setScheduler(scheduler);
}

bool CorvatFirmwareUpdate::servesKind(DeviceType kind)
{
    return kind == DeviceType::Corvat || kind == DeviceType::CorvatReceiver || kind == DeviceType::CorvatBoot;
}

std::expected<QList<FirmwareModel>, FirmwareParseError> CorvatFirmwareUpdate::readFile(const QByteArray &file)
{
    // Only the first segment is read: the file is cut behind it (a segment
    // running past the end stays cut short and is refused).
    if (const auto header = firmwareHeaderAt(file, 0))
        return parseFirmwareSegments(
            file.left(qsizetype(std::min<qint64>(file.size(), FIRMWARE_HEADER_T::size + qint64(header->desLen)))));
    return parseFirmwareSegments(file);
}

ControllerReceiverUpdate::Options CorvatFirmwareUpdate::receiverWriterOptions(quint32 flashAlignSize,
                                                                          const CheckSumData &check)
{
    ControllerReceiverUpdate::Options options;
    options.enterBootloader = false;
    options.writeTotalLength = 0;
    BootHeader boot;
    boot.flashAlignSize = flashAlignSize;
    options.bootHeader = boot;
    options.checksum = check;
    options.restartAfterClose = false;
    return options;
}

BlockFirmwarePlan CorvatFirmwareUpdate::blockPlan(DeviceType kind) const
{
    // The whole image area is erased before the first block, so no block is
    // asked for or erased before it is written; every written block is
    // asked for its CRC once (our read-back) before the next.
    QList<Step> opening;
    if (kind == DeviceType::CorvatReceiver)
        opening.append(command(Code::ProductId, nullptr, 4, 4));
    opening.append(command(Code::BootInfo, nullptr));
    BlockSegmentPlan entry = AddressedBlockFraming::erasedSegmentInBlocks(0, 0, std::move(opening));

    // The end of the image: length 8 in the header, 16 bytes sent, the CRC
    // over all 16.
    Step endOfImage = command(Code::SaveHeader, [](const FirmwareModel *s) {
        ByteWriter w(16);
        w.u32(imageLength(s));
        w.u32(imageVersion(s));
        w.u32(0);
        w.u32(0);
        return w.result();
    }, 8, 8);
    endOfImage.alsoAnsweredBy = {quint16(Code::HeaderSaved)};
    const bool receiver = kind == DeviceType::CorvatReceiver;
    const quint32 tag = AppConfig::bootInfoTag();
    endOfImage.next = [receiver, tag](quint16 answeredBy) -> QList<Step> {
        if (answeredBy != quint16(Code::HeaderSaved))
            return {Step::pause(restartPauseMs), restart()};
        // The receiver restarts at once.
        if (receiver)
            return {restart()};
        // The controller stores its boot information first.
        return {command(Code::SaveHeader, [tag](const FirmwareModel *s) {
                    ByteWriter w(16);
                    w.u32(imageLength(s));
                    w.u32(imageVersion(s));
                    w.u32(tag);
                    w.u32(imageLength(s));
                    return w.result();
                }, 16),
                Step::pause(restartPauseMs), restart()};
    };
    entry.closing = {endOfImage};
    return BlockFirmwarePlan{{entry}};
}

BlockFirmwarePlan CorvatFirmwareUpdate::bootPlan(const FirmwareModel &image) const
{
    BlockSegmentPlan entry;
    entry.segment = 0;
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = image.header->desAddress;
    entry.closing = {
        // The version word and the restart go without an answer.
        command(Code::WriteWord, [](const FirmwareModel *s) {
            ByteWriter w(4);
            w.u32(imageVersion(s));
            return w.result();
        }, 4, std::nullopt, versionWordAddress, false),
        Step::pause(bootRestartPauseMs),
        Step::command(Code::Restart, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::Restart), {}, 8, 0, 0, 8);
        }, false),
    };
    return BlockFirmwarePlan{{entry}};
}

bool CorvatFirmwareUpdate::start(DeviceType kind, const QList<FirmwareModel> &segments,
                                 const std::shared_ptr<GamepadDevice> &controller)
{
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    const QList<FirmwareModel> image = segments.mid(0, 1);
    if (!servesKind(kind) || BlockFirmwareEngine::imageProblem(image, 0) || !image.first().header) {
        emit finished(false, BlockFirmwareEngine::invalidFileText());
        return false;
    }
    BlockFirmwarePlan plan = kind == DeviceType::CorvatBoot ? bootPlan(image.first()) : blockPlan(kind);
    if (!attachHubCustomLink(*m_engine, m_link, m_hub, image, std::move(plan), controller)) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_running = true;
    KSaveKeyData::shared().isUpdateStatus = true;
    return m_engine->startUpdate([this](bool success, const QString &message) { end(success, message); });
}

void CorvatFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    KSaveKeyData::shared().isUpdateStatus = false;
    debugLog() << "Corvat update ended:" << success << message;
    emit finished(success, message);
}
