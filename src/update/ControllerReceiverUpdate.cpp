/*
 * Carries out a receiver update by describing it as a plan that the block engine then runs.
 * start() checks the input, takes a link to the device and either goes straight to beginWriting()
 * or sends the switch to the bootloader and waits on m_pause, whose callback calls beginWriting().
 * That method builds one imagePlan() per segment and starts the engine, whose replies come back
 * through the onReply hooks. m_running guards the run: once it is set, end() is the way out and
 * reports only while it still is.
 */
#include "update/ControllerReceiverUpdate.h"

#include "update/AddressedBlockFraming.h"
#include "update/HubBootLink.h"

#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "platform/Scheduler.h"
#include "platform/Logging.h"

// left() drops what follows the record and append() fills up what is missing. A 10-byte reply
// gains 6 zero bytes, so its last field reads as 0.
BootHeader BootHeader::fromReply(const QByteArray &reply)
{
    QByteArray bytes = reply.left(size);
    bytes.append(size - bytes.size(), '\0');
    ByteReader r(bytes);
    return read(r);
}

QByteArray ControllerReceiverUpdate::checksumPayload(const CheckSumData &check)
{
    // Five u32 values make 20 bytes, the length that imagePlan() writes into the closing packet's
    // header by hand; the two must change together.
    ByteWriter w(20);
    w.u32(0);
    w.u32(4096);
    w.u32(0);
    w.u32(check.checksum);
    w.u32(check.checksum_len);
    return w.result();
}

QByteArray ControllerReceiverUpdate::checksumPayload(const FirmwareModel &image, bool countTail)
{
    // Clearing the two low bits rounds the size down to whole words: of 10 bytes, 8 are summed
    // without the tail and 10 with it.
    const QByteArrayView summed = QByteArrayView(image.bytes).first(countTail ? image.bytes.size()
                                                                              : image.bytes.size() & ~qsizetype(3));
    // The mask keeps the low 32 bits, so a sum of 0x100000005 is sent as 5. The length is the one
    // the image's header states, not the number of bytes summed.
    return checksumPayload(CheckSumData{quint32(GlobalTool::littleEndianWordSum(summed) & 0xFFFFFFFFu),
                                        image.header ? image.header->desLen : 0});
}

ControllerReceiverUpdate::ControllerReceiverUpdate(DeviceHub *hub, QObject *parent) : QObject(parent), m_hub(hub)
{
    m_engine.setFraming(std::make_shared<AddressedBlockFraming>(m_options.writeTotalLength));
    m_engine.setPolicy(AddressedBlockFraming::policy());
    m_pause.setSingleShot(true);
    // A run that has ended in the meantime must not start writing.
    m_pause.setCallback([this] {
        if (m_running)
            beginWriting();
    });
    if (hub)
        setScheduler(hub->scheduler());
    connect(&m_engine, &BlockFirmwareEngine::progressChanged, this, &ControllerReceiverUpdate::progressChanged);
}

ControllerReceiverUpdate::~ControllerReceiverUpdate()
{
    // The engine holds a bare pointer to the link that m_link owns, so it lets go of it before the
    // members are destroyed.
    m_engine.setLink(nullptr);
}

void ControllerReceiverUpdate::setScheduler(Scheduler *scheduler)
{
    m_engine.setScheduler(scheduler);
    m_pause.setScheduler(scheduler);
}

// Describes one segment as opening requests, image and closing steps; nothing is sent here. The
// step functions run later, which is why they capture the segment number and the check by value.
// Only the segment marked `last` can get the restart.
BlockSegmentPlan ControllerReceiverUpdate::imagePlan(qsizetype segment, bool last)
{
    using Step = BlockFirmwareStep;
    using Code = BlockCommandCode;
    BlockSegmentPlan plan;
    plan.segment = segment;
    plan.mode = BlockSegmentPlan::Mode::Image;
    plan.baseAddress = 0;
    if (m_options.bootHeader) {
        // The caller asked the bootloader itself.
        plan.eraseStep = m_options.bootHeader->flashAlignSize;
    } else {
        plan.opening = {
            Step::command(Code::ProductId, [](const FirmwareModel *) {
                return AddressedBlockFraming::packet(quint16(Code::ProductId), {}, 4, 0, 0, 4);
            }),
            Step::command(Code::BootInfo, [](const FirmwareModel *) {
                return AddressedBlockFraming::packet(quint16(Code::BootInfo));
            }),
        };
        // Hooks are attached by position: opening[0] is the product id request and opening[1] the
        // boot information, so the order of the list above matters.
        if (m_options.checkProductId)
            plan.opening[0].onReply = [this, segment](const QByteArray &reply,
                                                      BlockSegmentPlan &) -> std::optional<QString> {
                // The bootloader names the product it belongs to: a file
                // with an image for another is not written (told at the
                // first image, before anything is erased).
                if (reply.size() < 2)
                    return BlockFirmwareEngine::noAnswerText();
                // Low byte first: the reply bytes 34 12 give 0x1234.
                const quint16 pid = quint16(quint8(reply.at(0)) | (quint8(reply.at(1)) << 8));
                if (BlockFirmwareEngine::isForOtherProduct(m_segments, pid)) {
                    debugLog() << "Receiver image" << segment << "of a file not for" << pid;
                    return BlockFirmwareEngine::otherModelText();
                }
                return std::nullopt;
            };
        plan.opening[1].onReply = [this](const QByteArray &reply, BlockSegmentPlan &entry) -> std::optional<QString> {
            // A reply of 12 bytes or fewer is refused below, because the zero padding then covers
            // the whole erase unit field.
            m_bootHeader = BootHeader::fromReply(reply);
            debugLog() << "Receiver boot header: skip" << m_bootHeader.upgradeAddr << "erase unit"
                       << m_bootHeader.flashAlignSize;
            // Without an erase unit the erase could never advance.
            if (m_bootHeader.flashAlignSize == 0)
                return BlockFirmwareEngine::invalidFileText();
            entry.skip = m_bootHeader.upgradeAddr;
            entry.eraseStep = m_bootHeader.flashAlignSize;
            return std::nullopt;
        };
    }
    plan.closing = {
        Step::command(Code::HeaderSaved, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::HeaderSaved));
        }),
        Step::command(Code::BlockCrc, [check = m_options.checksum, tail = m_options.checksumCountsTail](
                                          const FirmwareModel *image) {
            // The check goes without a CRC of its own.
            GamepadHeader header;
            // This header is built by hand instead of by packet(); both lengths are the 20 payload
            // bytes appended below.
            header.cmd = quint16(Code::BlockCrc);
            header.len = 20;
            header.totalLen = 20;
            // The caller's check goes before the computed one. Without either, 20 zero bytes keep
            // the packet at its announced length.
            return header.toBytes()
                   + (check ? checksumPayload(*check) : image ? checksumPayload(*image, tail) : QByteArray(20, '\0'));
        }),
    };
    // Placed behind the check and ahead of the restart, so imageWritten() is emitted before the
    // receiver is told to restart.
    plan.closing << Step::act([this, segment]() -> std::optional<QString> {
        emit imageWritten(int(segment));
        return std::nullopt;
    });
    if (m_options.restartAfterClose && last)
        plan.closing << Step::pause(restartPauseMs) << Step::command(Code::Restart, [](const FirmwareModel *) {
            return AddressedBlockFraming::packet(quint16(Code::Restart));
        }, false);
    return plan;
}

// finished() can be emitted before this returns, so connect to it first. The early refusals emit
// it directly, because end() stays silent while m_running is false.
bool ControllerReceiverUpdate::start(const QList<FirmwareModel> &segments, const std::shared_ptr<GamepadDevice> &receiver)
{
    if (m_running) {
        emit finished(false, BlockFirmwareEngine::busyText());
        return false;
    }
    // An empty list is passed on unchanged so that the check below reports it. Otherwise mid()
    // keeps the last segment alone: index 2 of 3.
    const QList<FirmwareModel> image = segments.isEmpty() || m_options.everySegment
                                           ? segments
                                           : segments.mid(segments.size() - 1);
    if (const auto problem = BlockFirmwareEngine::imageProblem(image, 0)) {
        emit finished(false, *problem);
        return false;
    }
    // Replacing m_link destroys the old link, so the engine must drop its pointer first.
    m_engine.setLink(nullptr);
    m_link = receiver ? std::make_unique<HubCustomLink>(m_hub.data(), receiver)
                      : std::make_unique<HubCustomLink>(m_hub.data());
    if (!m_link->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    // Without an erase unit the erase could never advance.
    if (m_options.bootHeader && m_options.bootHeader->flashAlignSize == 0) {
        emit finished(false, BlockFirmwareEngine::invalidFileText());
        return false;
    }
    // Set only after the checks, so a refused start keeps the last run's segments and boot
    // information.
    m_segments = image;
    m_bootHeader = m_options.bootHeader.value_or(BootHeader{});
    m_besideIds.clear();
    m_running = true;
    if (!m_options.enterBootloader) {
        beginWriting();
        return true;
    }
    // The receiver leaves its normal mode (and may come back as another
    // device); its controller object must not repeat what it had pending.
    if (const auto receiver = m_link->device())
        receiver->autoRetryTick(true);
    // The list is taken before the switch is sent, while the receiver is still known by its old
    // id. That id is left out, since the bootloader may keep it and beginWriting() refuses any id
    // found in the set.
    const qint32 receiverId = m_link->deviceId();
    for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices))
        if (const qint32 id = DeviceHub::entryDeviceId(entry); id != 0 && id != receiverId)
            m_besideIds.insert(id);
    // The entry's write failing later ends the update during the pause.
    connect(m_link.get(), &BlockFirmwareLink::sendFailed, this, [this] {
        // beginWriting() replaces this link, and the connection goes with it.
        if (m_running && !m_engine.isUpdating())
            end(false, BlockFirmwareEngine::sendFailedText());
    });
    if (!m_link->sendPacket(AddressedBlockFraming::packet(enterBootloaderCommand))) {
        end(false, BlockFirmwareEngine::sendFailedText());
        return false;
    }
    m_pause.start(m_options.enterPause);
    return true;
}

void ControllerReceiverUpdate::beginWriting()
{
    // The bootloader is the receiver switched over: its own object while it
    // stays on the bus, else the receiver back under a new id, which the
    // hub serves as its controller then; a device that was there beside it
    // all along is never taken for it.
    const auto switched = m_link ? m_link->device() : nullptr;
    // The device was fetched from the old link above because the assignment below destroys that
    // link.
    m_engine.setLink(nullptr);
    if (switched)
        m_link = std::make_unique<HubCustomLink>(m_hub.data(), switched);
    else
        m_link = std::make_unique<HubCustomLink>(m_hub.data());
    if (!m_link->hasDevice() || m_besideIds.contains(m_link->deviceId()))
        return end(false, BlockFirmwareEngine::deviceLostText());
    // Made anew for each run, since setOptions() may have changed the length after the constructor
    // ran.
    m_engine.setFraming(std::make_shared<AddressedBlockFraming>(m_options.writeTotalLength));
    m_engine.setLink(m_link.get());
    // The plan's segment numbers index this list, so both must come from m_segments and be in
    // place before startUpdate().
    m_engine.firmwareArray = m_segments;
    BlockFirmwarePlan plan;
    for (qsizetype i = 0; i < m_segments.size(); ++i)
        plan.segments.append(imagePlan(i, i + 1 == m_segments.size()));
    m_engine.setPlan(plan);
    m_engine.startUpdate([this](bool success, const QString &message) { end(success, message); });
}

void ControllerReceiverUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    // Cleared before finished() is emitted, so a slot that calls start() again is not refused as
    // busy.
    m_running = false;
    m_pause.stop();
    debugLog() << "Receiver image ended:" << success << message;
    emit finished(success, message);
}
