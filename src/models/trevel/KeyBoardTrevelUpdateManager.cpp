/*
 * Sends a firmware image to the Trevel keyboard by joining three parts: a framing that shapes
 * packets, a link that carries them over the hub's device, and a manager that runs one update at a
 * time. The manager checks the segments, makes a fresh link for the run, hooks itself into the
 * data manager's replies and then hands control to the block engine. Packets go from the engine
 * through the link to the device; replies come back through the data manager's callback into the
 * link, which turns them into engine signals. However a run ends, the engine's callback leads to
 * end(), which undoes the hook before it reports.
 */
#include "models/trevel/KeyBoardTrevelUpdateManager.h"

#include "models/trevel/KeyBoardTrevelDataManager.h"

#include "device/ByteWriter.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/PavlinKBDevice.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"
#include "update/AddressedBlockFraming.h"

#include <algorithm>

// --- Framing ------------------------------------------------------------------------

QByteArray KeyBoardTrevelFirmwareFraming::packet(const BlockCommand &command) const
{
    if (command.code != BlockCommandCode::SaveHeader)
        return SNorrowKBFirmwareFraming::packet(command);
    // The image length and version the keyboard would keep: it keeps none,
    // so both stay 0.
    ByteWriter payload(saveHeaderLength);
    payload.u32(0);
    payload.u32(0);
    return AddressedBlockFraming::packet(quint16(command.code), payload.result(), saveHeaderLength);
}

BlockFirmwarePolicy KeyBoardTrevelFirmwareFraming::policy()
{
    // Fields not set below keep the SNorrow policy's values, so a change to that policy reaches
    // this keyboard too.
    BlockFirmwarePolicy p = SNorrowKBFirmwareFraming::policy();
    p.resendIntervalMs = 1500;
    p.resendLimit = 3;
    p.blockRewriteLimit = 0;
    p.restartDelayMs = restartDelayMs;
    return p;
}

// --- Link --------------------------------------------------------------------------

KeyBoardTrevelFirmwareLink::KeyBoardTrevelFirmwareLink(DeviceHub *hub, QObject *parent) : BlockFirmwareLink(parent)
{
    // Without a usable keyboard the link stays empty: hasDevice() is false and sendPacket() fails,
    // which start() checks for before it begins.
    if (!hub || !hub->connectedPavlinKBDevice || hub->connectedPavlinKBDevice->isRemoved())
        return;
    m_device = hub->connectedPavlinKBDevice;
    m_deviceId = hub->connectedPavlinKBDevice->deviceId();
    if (HidBackend *backend = hub->backend())
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            // The backend's signal carries a device id, so the removal of another device must not
            // end this run.
            if (id == m_deviceId)
                emit linkLost();
        });
}

bool KeyBoardTrevelFirmwareLink::hasDevice() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved();
}

quint8 KeyBoardTrevelFirmwareLink::kindByteFor(const QByteArray &packet)
{
    // A packet whose header cannot be parsed counts as an update packet, not as a restart.
    const auto header = GamepadHeader::fromBytes(packet);
    return header && header->cmd == quint16(BlockCommandCode::Restart) ? restartKind : updateKind;
}

bool KeyBoardTrevelFirmwareLink::sendPacket(const QByteArray &packet)
{
    const auto d = m_device.lock();
    if (!d || d->isRemoved())
        return false;
    // Written once: the engine resends what goes unanswered.
    const QByteArray data = QByteArray(1, char(kindByteFor(packet))) + packet;
    // The kind byte is already in front of the packet here, so the prefix is worked out from the
    // bytes that follow it.
    return d->writePadded(PavlinKBDevice::trevelPrefix(data, false) + data);
}

void KeyBoardTrevelFirmwareLink::readReply(const GamepadHeader &header, const QByteArray &payload)
{
    // For example, command 0 with parameters 3 answers the write (3).
    if (header.cmd == 0)
        return emit replyReceived(header.cmdParams, header.offset, payload);
    // Command 4 with parameters 4 answers the erase. The CRC query is accepted whatever its
    // parameters hold, so this test has to come before the refusals below.
    if (header.cmd == header.cmdParams || header.cmd == quint16(BlockCommandCode::BlockCrc))
        return emit replyReceived(header.cmd, header.offset, payload);
    // A command beside a status: the command named is refused (whichever
    // of the two fields names the command waiting).
    emit replyRefused(header.cmd, header.offset);
    // Command 4 with parameters 1 refuses both 4 and 1; with parameters 0 it would already have
    // been taken as a refusal of 4 alone.
    if (header.cmdParams != 0)
        emit replyRefused(header.cmdParams, header.offset);
}

// --- Update --------------------------------------------------------------------------

KeyBoardTrevelUpdateManager *KeyBoardTrevelUpdateManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    // The hub's child list is the only registry: the constructor makes the manager a direct child,
    // so the next call finds it here.
    if (auto *found = hub->findChild<KeyBoardTrevelUpdateManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new KeyBoardTrevelUpdateManager(hub);
}

KeyBoardTrevelUpdateManager::KeyBoardTrevelUpdateManager(DeviceHub *hub)
    : QObject(hub), m_hub(hub), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(std::make_shared<KeyBoardTrevelFirmwareFraming>());
    m_engine->setPolicy(KeyBoardTrevelFirmwareFraming::policy());
    m_engine->setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &KeyBoardTrevelUpdateManager::progressChanged);
    // The keyboard sender writes each packet once while an update runs.
    QPointer<KeyBoardTrevelUpdateManager> self(this);
    // The probe is stored in the hub and reads m_running at each call; once the manager is gone it
    // answers false.
    hub->updateProbes.trevelKeyboardUpdating = [self] { return self && self->m_running; };
}

KeyBoardTrevelUpdateManager::~KeyBoardTrevelUpdateManager()
{
    if (m_running)
        bindHub(false);
    // The engine ends its run as a lost link; nobody listens any more.
    m_engine->disconnect(this);
    m_engine->setLink(nullptr);
}

void KeyBoardTrevelUpdateManager::setScheduler(Scheduler *scheduler) { m_engine->setScheduler(scheduler); }

bool KeyBoardTrevelUpdateManager::hasProductSegment(const QList<FirmwareModel> &segments)
{
    return std::any_of(segments.cbegin(), segments.cend(),
                       [](const FirmwareModel &s) { return s.header && s.header->pid == productId; });
}

std::optional<QString> KeyBoardTrevelUpdateManager::refusal(DeviceType kind, const QList<FirmwareModel> &segments)
{
    if (kind != DeviceType::S_TrevelKeyboard || !hasProductSegment(segments))
        return BlockFirmwareEngine::otherModelText();
    // The sum is made in 64 bits so that it cannot wrap: address 0xFFFFF000 with length 0x1000
    // ends exactly at 0x100000000 and passes, one byte more is refused. Segments without a header
    // are not checked here.
    for (const FirmwareModel &segment : segments) {
        if (!segment.header)
            continue;
        // Write packets start at even addresses; every address is a 32-bit
        // flash address.
        if (segment.header->desAddress % 2 != 0
            || quint64(segment.header->desAddress) + segment.header->desLen > 0x100000000ull)
            return BlockFirmwareEngine::invalidFileText();
    }
    return BlockFirmwareEngine::imageProblem(segments, 0);
}

bool KeyBoardTrevelUpdateManager::start(DeviceType kind, const QList<FirmwareModel> &segments)
{
    if (m_running) {
        debugLog() << "Trevel firmware update already running; second start refused";
        return false;
    }
    if (const auto problem = refusal(kind, segments)) {
        debugLog() << "Trevel firmware update refused:" << *problem;
        emit finished(false, *problem);
        return false;
    }
    // The engine must let go of the previous run's link before the next line destroys it.
    m_engine->setLink(nullptr);
    m_link = std::make_unique<KeyBoardTrevelFirmwareLink>(m_hub);
    if (!m_link->hasDevice() || !KeyBoardTrevelDataManager::of(m_hub)) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_engine->setLink(m_link.get());
    m_engine->firmwareArray = segments;
    // Set before the engine starts, because end() ignores a result while this is false and
    // finished() would then never be sent.
    m_running = true;
    bindHub(true);
    QPointer<KeyBoardTrevelUpdateManager> self(this);
    return m_engine->startUpdate([self](bool success, const QString &message) {
        if (self)
            self->end(success, message);
    });
}

void KeyBoardTrevelUpdateManager::bindHub(bool running)
{
    KeyBoardTrevelDataManager *data = m_hub ? KeyBoardTrevelDataManager::of(m_hub) : nullptr;
    if (!data)
        return;
    // The keyboard's replies are update replies until the run ends.
    data->isUpdating = running;
    if (!running) {
        data->onUpdateResponse = nullptr;
        return;
    }
    // The callback stays in the data manager, so it holds the link weakly and drops replies once
    // that link is destroyed.
    QPointer<KeyBoardTrevelFirmwareLink> link(m_link.get());
    data->onUpdateResponse = [link](const GamepadHeader &header, const QByteArray &payload) {
        if (link)
            link->readReply(header, payload);
    };
}

void KeyBoardTrevelUpdateManager::end(bool success, const QString &message)
{
    // Lets only the first result of a run through, which keeps finished() to one per run.
    if (!m_running)
        return;
    m_running = false;
    bindHub(false);
    debugLog() << "Trevel firmware update ended:" << success << message;
    // Emitted last, so a slot already sees isUpdating() false and the replies released, and a run
    // it starts is not unhooked by this one.
    emit finished(success, message);
}
