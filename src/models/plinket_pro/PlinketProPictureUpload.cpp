/*
 * Sends a picture to the controller through the block firmware engine, or clears the stored one
 * with a single erase. The framing turns the engine's commands into PlinketPro packets and matches
 * answers to them, while the link carries them to the bound controller. Both paths finish with the
 * close packet, on which the controller restarts without answering, so neither waits for a reply
 * to it.
 */
#include "models/plinket_pro/PlinketProPictureUpload.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProPicture.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GlobalTool.h"

QByteArray PlinketProPictureFraming::packet(const BlockCommand &c) const
{
    switch (c.code) {
    case BlockCommandCode::Erase:
        return PlinketProWire::header(eraseCmd, 0, 0, 0, 4096, c.address);
    case BlockCommandCode::Write: {
        // The header carries the length of the whole upload next to this packet's own size and
        // checksum; it is 0 when the command has no segment header.
        const quint32 total = c.segment && c.segment->header ? c.segment->header->desLen : 0;
        return PlinketProWire::header(writeCmd, 0, quint16(c.data.size()), GlobalTool::crc16Modbus(c.data), total,
                                      c.address)
               + c.data;
    }
    // Every code other than erase and write, the restart included, becomes the close packet.
    default:
        return PlinketProPictureUpload::closePacket();
    }
}

bool PlinketProPictureFraming::answers(BlockCommandCode sent, quint16 answered) const
{
    // A command code not listed here matches no answer. The constructor's policy turns the block
    // checksum query off, so the upload does not depend on one.
    switch (sent) {
    case BlockCommandCode::Erase: return answered == eraseCmd;
    case BlockCommandCode::Write: return answered == writeCmd;
    case BlockCommandCode::Restart: return answered == closeCmd;
    default: return false;
    }
}

PlinketProPictureUpload::PlinketProPictureUpload(PlinketProDataManager *transport, QObject *parent) : QObject(parent)
{
    m_engine.setFraming(std::make_shared<PlinketProPictureFraming>());
    BlockFirmwarePolicy policy;
    policy.blockSize = 4096;
    policy.packetSize = 46;
    policy.queryBlockCrc = false;
    policy.pauseAfterEraseMs = pauseAfterEraseMs;
    m_engine.setPolicy(policy);
    m_engine.progressCallback = [this](double f) { emit progressChanged(f); };
    rebind(transport);
}

void PlinketProPictureUpload::rebind(PlinketProDataManager *transport)
{
    // The engine holds a bare pointer to the link, and assigning m_link destroys the old one, so
    // the engine is detached first and given the new link afterwards.
    m_engine.setLink(nullptr);
    m_link = std::make_unique<PlinketProFirmwareLink>(transport, PlinketProDataManager::Picture);
    m_engine.setLink(m_link.get());
}

// Image, plan and controller are all put in place before startUpdate(), which is why the refusals
// come first. A refusal calls the completion before start() returns false; the completion may be
// empty.
bool PlinketProPictureUpload::start(const QByteArray &bytes, BlockFirmwareEngine::Completion completion,
                                    const std::shared_ptr<GamepadDevice> &controller)
{
    // A second start leaves the running upload's image and plan alone.
    if (m_engine.isUpdating()) {
        if (completion)
            completion(false, BlockFirmwareEngine::busyText());
        return false;
    }
    if (!controller || controller->isRemoved()) {
        if (completion)
            completion(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    FIRMWARE_HEADER_T header;
    header.version = PlinketProPicture::blockTag;
    // The header and the segment plan below must name the same flash address.
    header.desAddress = PlinketProPicture::flashAddress;
    header.desLen = quint32(bytes.size());
    BlockSegmentPlan segment;
    segment.segment = 0;
    segment.mode = BlockSegmentPlan::Mode::Blocks;
    segment.baseAddress = PlinketProPicture::flashAddress;
    segment.confirmBlocks = false;
    // The controller restarts on the close and does not answer it: the
    // upload stands on the blocks already acknowledged.
    segment.closing << BlockFirmwareStep::command(
        BlockCommandCode::Restart, [](const FirmwareModel *) { return closePacket(); }, false);
    m_engine.setPlan(BlockFirmwarePlan{{segment}});
    m_engine.firmwareArray = {FirmwareModel{header, bytes}};
    m_link->bind(controller);
    return m_engine.startUpdate([this, completion](bool ok, const QString &message) {
        // The close is not answered: its wait ends with the upload (a start
        // refused while one runs leaves the running one alone).
        if (!m_engine.isUpdating())
            m_link->dropPending();
        // On success the engine's message is replaced by the upload's own text; on failure it is
        // passed on as it is.
        if (completion)
            completion(ok, ok ? successText() : message);
    });
}

QByteArray PlinketProPictureUpload::closePacket()
{
    return PlinketProWire::header(PlinketProPictureFraming::closeCmd, 0, 0, 0, 0, 0);
}

// Erases only the 4096 bytes at flashAddress, where start() begins writing, and not the whole
// picture. `done` is called on every path, at once when there is no controller.
void PlinketProPictureUpload::clear(PlinketProConfigManager &config, PlinketProConfigManager::Done done,
                                    const std::shared_ptr<GamepadDevice> &device)
{
    PlinketProDataManager *transport = config.transport();
    // The erase and the restart after it go to the controller asked of.
    if (!device || device->isRemoved())
        return done(std::unexpected(PlinketProDataManager::noDeviceText()));
    // Held weakly, so a waiting erase does not keep a removed controller alive; it is looked up
    // and checked again before the restart is sent.
    const std::weak_ptr<GamepadDevice> erased = device;
    const QByteArray erase = PlinketProWire::header(PlinketProPictureFraming::eraseCmd, 0, 0, 0, 4096,
                                                    PlinketProPicture::flashAddress);
    config.sendSequence(
        {erase},
        [transport, erased, done = std::move(done)](const std::expected<void, QString> &result) {
            // A failed erase ends here, without restarting the controller.
            if (!result)
                return done(result);
            // Sent once: the controller restarts and does not answer.
            const std::shared_ptr<GamepadDevice> to = erased.lock();
            if (!to || to->isRemoved())
                return done(std::unexpected(PlinketProDataManager::noDeviceText()));
            if (!transport->sendOnce(closePacket(), PlinketProDataManager::Picture, to))
                return done(std::unexpected(PlinketProDataManager::noDeviceText()));
            // Success means that the erase went through and the close packet was sent, not that
            // the controller has come back.
            done({});
        },
        PlinketProDataManager::Picture, {}, device);
}
