#include "models/lunden/LundenFirmwareUpdate.h"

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

constexpr int maxSegments = 3;

Step plainCommand(Code code, quint32 offset = 0, quint16 params = 0, bool awaitReply = true)
{
    return Step::command(code, [code, offset, params](const FirmwareModel *) {
        return AddressedBlockFraming::packet(quint16(code), {}, 0, offset, params);
    }, awaitReply);
}

Step infoHeader(std::function<QByteArray(const FirmwareModel *)> block)
{
    return Step::command(Code::SaveHeader, [block = std::move(block)](const FirmwareModel *segment) {
        return AddressedBlockFraming::packet(quint16(Code::SaveHeader), block(segment), 16);
    });
}

bool hasSameTarget(const FirmwareModel &a, const FirmwareModel &b)
{
    return a.header.has_value() == b.header.has_value()
           && (!a.header || a.header->desAddress == b.header->desAddress);
}

} // namespace

LundenFirmwareUpdate::LundenFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
    , m_engine(std::make_unique<BlockFirmwareEngine>())
    , m_receiver(std::make_unique<ControllerReceiverUpdate>(hub))
{
    m_engine->setFraming(std::make_shared<AddressedBlockFraming>());
    m_engine->setPolicy(AddressedBlockFraming::policy());
    if (hub)
        setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &LundenFirmwareUpdate::progressChanged);
    connect(m_receiver.get(), &ControllerReceiverUpdate::progressChanged, this, &LundenFirmwareUpdate::progressChanged);
    connect(m_receiver.get(), &ControllerReceiverUpdate::finished, this, [this](bool success, const QString &message) {
        end(success, message);
    });
}

LundenFirmwareUpdate::~LundenFirmwareUpdate()
{
    m_engine->setLink(nullptr);
    // An update dropped with its page no longer holds the program in its
    // updating state.
    if (m_running)
        KSaveKeyData::shared().isUpdateStatus = false;
}

void LundenFirmwareUpdate::setScheduler(Scheduler *scheduler)
{
    m_scheduler = scheduler;
    m_engine->setScheduler(scheduler);
    m_receiver->setScheduler(scheduler);
}

std::expected<QList<FirmwareModel>, FirmwareParseError> LundenFirmwareUpdate::splitFile(const QByteArray &file)
{
    const qint64 length = file.size();
    if (length < FIRMWARE_HEADER_T::size) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::insufficientData;
        e.required = FIRMWARE_HEADER_T::size;
        e.available = length;
        return std::unexpected(e);
    }
    QList<FirmwareModel> segments;
    qint64 offset = 0;
    while (segments.size() < maxSegments && length - offset >= FIRMWARE_HEADER_T::size) {
        const auto header = firmwareHeaderAt(file, offset);
        // 64-bit arithmetic: a length near 2^32 cannot wrap around.
        const qint64 end = offset + FIRMWARE_HEADER_T::size + qint64(header->desLen);
        if (end > length) {
            FirmwareParseError e;
            e.kind = FirmwareParseError::Kind::segmentOutOfBounds;
            e.offset = offset;
            e.end = end;
            e.fileLength = length;
            return std::unexpected(e);
        }
        segments.append(FirmwareModel{header, file.mid(offset + FIRMWARE_HEADER_T::size, header->desLen)});
        offset = end;
    }
    return segments;
}

std::optional<BlockFirmwarePlan> LundenFirmwareUpdate::controllerPlan(const QList<FirmwareModel> &segments) const
{
    BlockFirmwarePlan plan;
    QList<qsizetype> remaining;
    for (qsizetype i = 0; i < segments.size(); ++i)
        remaining.append(i);
    // The normal-mode segments, one per destination, block by block.
    std::optional<FIRMWARE_HEADER_T> first;
    for (;;) {
        const auto it = std::find_if(remaining.begin(), remaining.end(), [&](qsizetype i) {
            return segments[i].header && segments[i].header->pid == blockSegmentPid;
        });
        if (it == remaining.end())
            break;
        const qsizetype chosen = *it;
        if (!first)
            first = segments[chosen].header;
        remaining.removeIf([&](qsizetype i) {
            return segments[i].header && segments[i].header->desAddress == segments[chosen].header->desAddress;
        });
        BlockSegmentPlan entry;
        entry.segment = chosen;
        entry.mode = BlockSegmentPlan::Mode::Blocks;
        plan.segments.append(entry);
    }
    // Then the first other segment as the bootloader's image.
    if (!remaining.isEmpty()) {
        // Erased whole, written as one stream, then read back block by block.
        BlockSegmentPlan entry = AddressedBlockFraming::erasedImageReadBack(
            remaining.first(), imageBase, {plainCommand(Code::BootInfo, 0, 0x8000), Step::pause(openPauseMs)});
        const quint32 tag = AppConfig::bootInfoTag();
        entry.closing = {
            Step::pause(infoPauseMs),
            infoHeader([first, tag](const FirmwareModel *image) {
                ByteWriter w(16);
                w.u32(first ? first->desLen : 0);
                w.u32(first ? first->version : 0);
                w.u32(tag);
                w.u32(image && image->header ? image->header->desLen : 0);
                return w.result();
            }),
            // The controller takes its new configuration area.
            configurationUpdatedStep(m_link),
            Step::pause(restartPauseMs),
            plainCommand(Code::Restart, 0, 0, false),
        };
        plan.segments.append(entry);
    }
    if (plan.segments.isEmpty())
        return std::nullopt;
    return plan;
}

std::optional<BlockFirmwarePlan> LundenFirmwareUpdate::bootPlan(const QList<FirmwareModel> &segments) const
{
    const auto it = std::find_if(segments.begin(), segments.end(), [](const FirmwareModel &s) {
        return !s.header || s.header->pid != blockSegmentPid;
    });
    if (it == segments.end())
        return std::nullopt;
    BlockSegmentPlan entry;
    entry.segment = it - segments.begin();
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = imageBase;
    entry.closing = {plainCommand(Code::Restart, 0, 0, false)};
    return BlockFirmwarePlan{{entry}};
}

std::optional<BlockFirmwarePlan> LundenFirmwareUpdate::dockPlan(const QList<FirmwareModel> &segments) const
{
    BlockFirmwarePlan plan;
    QList<qsizetype> remaining;
    for (qsizetype i = 0; i < segments.size(); ++i)
        remaining.append(i);
    QList<FIRMWARE_HEADER_T> written; // the headers the info block names
    // The dock keeps the first bytes its boot information names.
    const auto takeSkip = [](const QByteArray &reply, BlockSegmentPlan &entry) -> std::optional<QString> {
        QByteArray word = reply.left(4);
        word.append(4 - word.size(), '\0');
        entry.skip = *readUInt32LE(word);
        return std::nullopt;
    };
    while (!remaining.isEmpty()) {
        auto it = std::find_if(remaining.begin(), remaining.end(), [&](qsizetype i) {
            return !segments[i].header || segments[i].header->desAddress != 0;
        });
        const bool atZero = it == remaining.end();
        if (atZero)
            it = remaining.begin();
        const qsizetype chosen = *it;
        const quint32 address = segments[chosen].header ? segments[chosen].header->desAddress : 0;
        if (atZero) {
            remaining.removeIf([&](qsizetype i) { return segments[i].header && segments[i].header->desAddress == 0; });
        } else {
            remaining.removeIf([&](qsizetype i) { return hasSameTarget(segments[i], segments[chosen]); });
            if (segments[chosen].header)
                written.append(*segments[chosen].header);
        }
        BlockSegmentPlan entry;
        entry.segment = chosen;
        entry.mode = BlockSegmentPlan::Mode::Blocks;
        entry.baseAddress = address;
        if (atZero)
            entry.opening = {plainCommand(Code::OpenArea, address, 0, false), Step::pause(openPauseMs)};
        entry.opening.append(plainCommand(Code::BootInfo, address));
        entry.opening.last().onReply = takeSkip;
        plan.segments.append(entry);
    }
    if (plan.segments.isEmpty())
        return std::nullopt;
    plan.segments.last().closing = {
        plainCommand(Code::HeaderSaved),
        infoHeader([written](const FirmwareModel *) {
            ByteWriter w(16);
            w.u32(written.isEmpty() ? 0 : written[0].desLen);
            w.u32(written.isEmpty() ? 0 : written[0].version);
            w.u32(written.size() == 2 ? written[1].desLen : 0);
            w.u32(written.size() == 2 ? written[1].version : 0);
            return w.result();
        }),
        plainCommand(Code::Restart, 0, 0, false),
    };
    return plan;
}

bool LundenFirmwareUpdate::start(DeviceType kind, const QList<FirmwareModel> &segments,
                                 const std::shared_ptr<GamepadDevice> &controller)
{
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    m_kind = kind;
    if (kind == DeviceType::LundenReceiver || kind == DeviceType::LundenReceiverBoot) {
        ControllerReceiverUpdate::Options options;
        options.enterBootloader = kind == DeviceType::LundenReceiver;
        options.writeTotalLength = 1136;
        m_receiver->setOptions(options);
        m_running = true;
        KSaveKeyData::shared().isUpdateStatus = true;
        return m_receiver->start(segments, controller);
    }
    std::optional<BlockFirmwarePlan> plan;
    switch (kind) {
    case DeviceType::Lunden: plan = controllerPlan(segments); break;
    case DeviceType::LundenBoot: plan = bootPlan(segments); break;
    case DeviceType::LundenBootDock: plan = dockPlan(segments); break;
    default: break;
    }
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

void LundenFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    KSaveKeyData::shared().isUpdateStatus = false;
    debugLog() << "Lunden update ended:" << success << message;
    emit finished(success, message);
    if (success && m_kind == DeviceType::LundenBoot)
        emit closeRequested();
}
