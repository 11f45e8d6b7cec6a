/*
 * Updates a Plinket controller or receiver through its bootloader. start() checks the image, binds
 * the link to one controller and runs the block engine over the steps from plan(): enter the
 * bootloader, write the image, record its version, restart. A receiver's run ends with the engine.
 * A controller's run goes on in awaitReturn(), which waits for it to reappear under a new id, then
 * readReturnedVersion() compares versions and endReturn() reports the result. Two shared switches
 * follow the run: isUpdateStatus marks an update in progress, and the data manager's canRequest
 * lets replies through.
 */
#include "models/plinket/PlinketFirmwareUpdate.h"

#include "device/DeviceHub.h"
#include "models/plinket/PlinketDataManager.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

// --- Link --------------------------------------------------------------------

PlinketBootLink::PlinketBootLink(DeviceHub *hub, QObject *parent) : BlockFirmwareLink(parent), m_hub(hub) {}

PlinketBootLink::~PlinketBootLink() { listen(false); }

DeviceHub *PlinketBootLink::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

void PlinketBootLink::bind(const std::shared_ptr<GamepadDevice> &controller)
{
    // Binding fixes the target for the whole run, so packets keep going to this controller even if
    // the hub's connected controller changes.
    if (controller) {
        m_device = controller;
        return;
    }
    DeviceHub *h = hub();
    m_device = h ? h->connectedGamepadDevice : nullptr;
}

std::shared_ptr<GamepadDevice> PlinketBootLink::device() const
{
    // The link does not keep the controller alive. A removed controller counts as absent even
    // while its object still exists, so sends then return false.
    const auto d = m_device.lock();
    return d && !d->isRemoved() ? d : nullptr;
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
    // Dropped first in both directions, so a repeated listen(true) leaves one connection and
    // linkLost() is emitted once per removal.
    disconnect(m_removed);
    PlinketDataManager *dm = hub() ? PlinketDataManager::of(hub()) : nullptr;
    if (!dm)
        return;
    if (!on) {
        dm->handlerBootReply = nullptr;
        return;
    }
    QPointer<PlinketBootLink> self(this);
    // The manager can outlive the link, hence the guarded pointer. The slot is one per hub, so
    // installing this handler replaces the previous one.
    dm->handlerBootReply = [self](quint16 code, const PlinketDataManager::Reply &reply) {
        if (self)
            emit self->replyReceived(code, reply.header.offset, reply.payload);
    };
    if (const auto d = device())
        m_removed = connect(d.get(), &GamepadDevice::requestFailed, this, [this](GamepadDevice::Failure f) {
            // Other failures of the device's own requests do not end the link; only removal does.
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
    // The size of the region travels in totalLen, and len is 0 because the packet has no payload.
    case C::Erase:
        // The whole segment at once.
        return PlinketFirmwareUpdate::bootPacket(4, 0, command.blockLength, command.address);
    // len is the size of this packet and totalLen that of the whole image. For a 1000-byte image
    // in packets of 46, the 22nd and last has len 34 and totalLen still 1000.
    case C::Write:
        return PlinketFirmwareUpdate::bootPacket(3, quint16(command.data.size()), total, command.address,
                                                 command.data);
    default:
        return BlockFirmwareFraming::packet(command);
    }
}

// --- Update ------------------------------------------------------------------

PlinketFirmwareUpdate::PlinketFirmwareUpdate(DeviceHub *hub, QObject *parent) : QObject(parent), m_link(hub)
{
    m_engine.setLink(&m_link);
    m_engine.setFraming(std::make_shared<PlinketBootFraming>());
    BlockFirmwarePolicy policy;
    // The payload starts at byte 18 of a 64-byte report, which leaves 46 bytes.
    policy.packetSize = 46;
    policy.resendIntervalMs = 1000;
    policy.resendLimit = 3;
    policy.queryBlockCrc = false;
    m_engine.setPolicy(policy);
    // Without a hub no scheduler is set here, and awaitReturn() falls back on
    // Scheduler::instance().
    if (hub)
        setScheduler(hub->scheduler());
    m_engine.progressCallback = [this](double) {
        // The engine's own figure is ignored: the callback hears processed bytes, and hears
        // nothing while no segment is being written.
        if (progress && m_engine.writtenSegment())
            progress(quint32(m_engine.processedBytes()));
    };
}

PlinketFirmwareUpdate::~PlinketFirmwareUpdate()
{
    // The watch's lambda uses this object directly, so it is cut before the members go; QObject's
    // own cleanup would come after them.
    disconnect(m_returnWatch);
    disconnect(m_returnFailure);
}

QByteArray PlinketFirmwareUpdate::bootPacket(quint16 cmd, quint16 len, quint32 totalLen, quint32 offset,
                                             const QByteArray &payload)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len;
    // The checksum covers the payload alone and is 0 without one. len is sent as given and need
    // not match the payload: the product id request has len 4 and no data.
    h.crc16 = payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload);
    h.totalLen = totalLen;
    h.offset = offset;
    return h.toBytes() + payload;
}

QByteArray PlinketFirmwareUpdate::bootInfoRecord(const FirmwareModel &segment)
{
    const FIRMWARE_HEADER_T h = segment.header.value_or(FIRMWARE_HEADER_T{});
    ByteWriter w(12);
    // The tag is written by hand with its high byte first.
    w.u8(quint8(bootInfoTag >> 24));
    w.u8(quint8(bootInfoTag >> 16));
    w.u8(quint8(bootInfoTag >> 8));
    w.u8(quint8(bootInfoTag));
    // An image length of 1000 is recorded as 996. A length below 4 would wrap to a huge number,
    // which start() prevents by refusing such an image for a receiver.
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

    // The steps run long after plan() returns, so they hold guarded pointers and copies. Changing
    // fwArrs during a run alters neither the accepted product ids nor the version record.
    QPointer<DeviceHub> hub(m_link.hub());
    QPointer<PlinketBootLink> link(&m_link);
    entry.opening.append(Step::act([link]() -> std::optional<QString> {
        // An act step that returns a text fails the update with it; returning nothing lets the
        // plan go on.
        if (!link || !link->sendBootRequest())
            return BlockFirmwareEngine::sendFailedText();
        return std::nullopt;
    }));
    entry.opening.append(Step::pause(bootDelayMs));
    entry.opening.append(Step::act([link, hub]() -> std::optional<QString> {
        // Must be on before the first command that waits for a reply, as handleInputReport()
        // otherwise drops the bootloader's answers.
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
            // Low byte first: 34 12 is id 0x1234. A match with the pid of any loaded segment is
            // enough, although only the first segment is written; a segment without a header
            // counts as pid 0.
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
    // The 32-byte version area is erased before its 4-byte record is written.
    entry.closing.append(Step::command(C::Erase, [](const FirmwareModel *) {
        return bootPacket(4, 0, 32, versionAddress);
    }));
    // The controller's bootloader never acknowledges the version record:
    // it is sent once, and the restart follows 0.5 s later. Whether it was
    // written shows in the version the controller comes back with. The
    // receiver goes on to its boot information area only once the record
    // is written.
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
    // From here on reports are dropped, so no later step may wait for a reply; the restart command
    // below is accordingly sent without awaiting one. The completion in start() turns replies back
    // on.
    entry.closing.append(Step::act([hub]() -> std::optional<QString> {
        if (hub)
            PlinketDataManager::of(hub)->canRequest = false;
        return std::nullopt;
    }));
    entry.closing.append(Step::pause(restartDelayMs));
    // The receiver's run ends with its restart; the controller's once it is
    // back, which the update flag covers until then.
    if (receiver)
        entry.closing.append(Step::act([]() -> std::optional<QString> {
            KSaveKeyData::shared().isUpdateStatus = false;
            return std::nullopt;
        }));
    entry.closing.append(Step::command(C::Restart, [](const FirmwareModel *) { return bootPacket(7, 8, 8, 0); },
                                       false));
    BlockFirmwarePlan p;
    p.segments.append(entry);
    return p;
}

bool PlinketFirmwareUpdate::start(bool receiver, Completion completion, const std::shared_ptr<GamepadDevice> &controller)
{
    const auto refuse = [&completion](const QString &why) {
        KSaveKeyData::shared().isUpdateStatus = false;
        if (completion)
            completion(false, why);
        return false;
    };
    // Does not go through refuse(), which would clear the update flag that the running update
    // still needs.
    if (isUpdating())
        return completion ? (completion(false, BlockFirmwareEngine::busyText()), false) : false;
    if (fwArrs.isEmpty() || !fwArrs.first().header || fwArrs.first().header->desLen == 0)
        return refuse(BlockFirmwareEngine::invalidFileText());
    if (receiver && fwArrs.first().header->desLen < 4)
        return refuse(BlockFirmwareEngine::invalidFileText());
    // Only the first segment is written.
    m_engine.firmwareArray = {fwArrs.first()};
    m_engine.setPlan(plan(receiver));
    KSaveKeyData::shared().isUpdateStatus = true;
    m_link.bind(controller);
    const auto device = m_link.device();
    // -1 stands for no controller; the engine is still started, and the first send step reports
    // the failure.
    const qint32 updatedId = device ? device->deviceId() : -1;
    // The controllers beside it now are not the one coming back.
    QSet<qint32> beside;
    // With controllers 7 and 9 connected and 7 updated, the set holds 9. When 12 appears later it
    // is taken for the returned one, while 9 is passed over.
    for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices))
        if (const qint32 id = DeviceHub::entryDeviceId(entry); id != 0 && id != updatedId)
            beside.insert(id);
    const quint32 imageVersion = fwArrs.first().header->version;
    QPointer<PlinketFirmwareUpdate> self(this);
    return m_engine.startUpdate([self, completion, receiver, updatedId, beside, imageVersion](bool ok,
                                                                                             const QString &message) {
        if (self) {
            // Runs after success and failure alike, since the engine may have stopped with the
            // boot handler installed or with replies switched off.
            self->m_link.listen(false);
            if (DeviceHub *h = self->m_link.hub())
                PlinketDataManager::of(h)->canRequest = true;
            // For a controller, success of the engine only means that everything was sent. The
            // update flag stays set and the completion is kept until the new version has been
            // read.
            if (ok && !receiver)
                return self->awaitReturn(updatedId, beside, imageVersion, completion);
        }
        KSaveKeyData::shared().isUpdateStatus = false;
        if (completion)
            completion(ok, message);
    });
}

// --- After the restart ---------------------------------------------------------

void PlinketFirmwareUpdate::awaitReturn(qint32 updatedId, const QSet<qint32> &beside, quint32 imageVersion,
                                        Completion completion)
{
    DeviceHub *hub = m_link.hub();
    m_awaitingReturn = true;
    m_returnCompletion = std::move(completion);
    // Numbers this wait so that late callbacks can tell it is over. If the first wait is run 1,
    // endReturn() moves the counter to 2 and the next wait is 3, so a timer left from run 1 does
    // nothing even though a wait is active again.
    const quint64 run = ++m_returnRun;
    // The controller is back once the carousel holds a controller entry
    // under another id than the one updated, and than those of the
    // controllers that were beside it when the update began.
    const auto check = [this, hub, updatedId, beside, imageVersion] {
        if (!hub || !m_awaitingReturn)
            return;
        for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices)) {
            if (entry.device != DeviceType::S_Plinket)
                continue;
            const auto object = hub->entryObjectAs<GamepadDevice>(entry.connectedLundenDevice.data());
            if (!object || object->isRemoved() || object->deviceId() == updatedId
                || beside.contains(object->deviceId()))
                continue;
            // Cut before the entries are removed, so that a list change made by removeEntries()
            // cannot start this check again. The function then has to return at once, because the
            // list being walked has changed.
            disconnect(m_returnWatch);
            // The entry of the controller that left goes now, so that the
            // removal held back while the update ran finds nothing to take
            // off the carousel.
            hub->removeEntries([updatedId](const AllDeviceModel &e) { return DeviceHub::entryDeviceId(e) == updatedId; });
            return readReturnedVersion(object, imageVersion);
        }
    };
    m_returnWatch = connect(&KDeviceManager::shared(), &KDeviceManager::devicesChanged, this, check);
    // The controller may already be in the list, in which case no further change signal would
    // announce it. The watch is connected first so that check() can disconnect it.
    check();
    QPointer<PlinketFirmwareUpdate> self(this);
    Scheduler *scheduler = m_scheduler ? m_scheduler : Scheduler::instance();
    // The limit covers the whole wait, including the version query, because m_awaitingReturn stays
    // set until endReturn().
    scheduler->schedule(returnWaitMs, [self, run] {
        if (self && self->m_awaitingReturn && run == self->m_returnRun) {
            debugLog() << "the Plinket controller did not come back after its restart";
            self->endReturn(false, BlockFirmwareEngine::deviceLostText());
        }
    }, this);
}

void PlinketFirmwareUpdate::readReturnedVersion(const std::shared_ptr<GamepadDevice> &device, quint32 imageVersion)
{
    DeviceHub *hub = m_link.hub();
    PlinketDataManager *dm = PlinketDataManager::of(hub);
    const quint64 run = m_returnRun;
    QPointer<PlinketFirmwareUpdate> self(this);
    // Connected before the request is sent, so that a failure during sending is heard too.
    m_returnFailure = connect(device.get(), &GamepadDevice::requestFailed, this, [self, run](GamepadDevice::Failure f) {
        if (self && self->m_awaitingReturn && run == self->m_returnRun)
            self->endReturn(false, f == GamepadDevice::Failure::DeviceRemoved ? BlockFirmwareEngine::deviceLostText()
                                                                              : BlockFirmwareEngine::noAnswerText());
    });
    dm->canRequest = true;
    dm->handlerGetVersion = [self, run, imageVersion](const QByteArray &payload) {
        if (!self || !self->m_awaitingReturn || run != self->m_returnRun)
            return;
        // The controller's answer: version (u16), beta (u8).
        ByteReader r(payload);
        const quint16 main = r.u16();
        const quint8 beta = r.u8();
        // A payload too short for both fields is ignored, and the wait goes on until a full
        // answer, a failure or the time limit.
        if (!r.ok())
            return;
        // The image version keeps the main number in its low 16 bits and beta in the next 8:
        // 0x00020105 expects main 0x0105 and beta 0x02. The top byte is not compared.
        const bool same = main == quint16(imageVersion) && beta == quint8(imageVersion >> 16);
        debugLog() << "the Plinket controller came back running" << main << beta;
        // endReturn() clears this very handler while it is running, which works because
        // handleInputReport() calls a copy.
        self->endReturn(same, same ? BlockFirmwareEngine::successText() : otherVersionText());
    };
    // Asked of the controller that came back; which card is on show (and so
    // the hub's connected controller) is the shell's to say.
    if (!dm->sendCommand({}, GamepadCustomCommand::customGetVersionCmd, HIDGamepadWriteControlType::Type_None, 0,
                         device))
        endReturn(false, BlockFirmwareEngine::sendFailedText());
}

void PlinketFirmwareUpdate::endReturn(bool ok, const QString &message)
{
    // The answer, a failure and the time limit can each end the wait; the first one wins and the
    // others stop here, so the completion runs once.
    if (!m_awaitingReturn)
        return;
    m_awaitingReturn = false;
    ++m_returnRun;
    disconnect(m_returnWatch);
    disconnect(m_returnFailure);
    m_returnFailure = {};
    if (DeviceHub *hub = m_link.hub())
        if (PlinketDataManager *dm = PlinketDataManager::of(hub))
            dm->handlerGetVersion = nullptr;
    KSaveKeyData::shared().isUpdateStatus = false;
    // Taken out and called last, after all state is reset. A completion that starts another update
    // then finds nothing of this one, and the flag it sets is not cleared behind it.
    const Completion completion = std::exchange(m_returnCompletion, {});
    if (completion)
        completion(ok, message);
}
