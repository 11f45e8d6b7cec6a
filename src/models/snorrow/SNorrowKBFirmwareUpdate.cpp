#include "models/snorrow/SNorrowKBFirmwareUpdate.h"

#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBFirmwareFraming.h"

#include "update/BlockFirmwareEngine.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "platform/Logging.h"

namespace {

int g_running = 0;

} // namespace

SNorrowKBFirmwareUpdate::Family SNorrowKBFirmwareUpdate::sNorrowFamily()
{
    Family f;
    f.framing = [](DeviceType) { return std::make_shared<SNorrowKBFirmwareFraming>(); };
    f.policy = SNorrowKBFirmwareFraming::policy();
    f.serves = servesKind;
    f.prefix = [](DeviceType kind, const QByteArray &) { return SNorrowKBFirmwareLink::prefixFor(kind); };
    f.replies = [](DeviceHub *hub) { return SNorrowKBDataManager::of(hub); };
    return f;
}

SNorrowKBFirmwareUpdate::SNorrowKBFirmwareUpdate(DeviceHub *hub, QObject *parent)
    : SNorrowKBFirmwareUpdate(hub, sNorrowFamily(), parent)
{
}

SNorrowKBDataManager *SNorrowKBFirmwareUpdate::replies() const
{
    return m_hub && m_family.replies ? m_family.replies(m_hub) : nullptr;
}

SNorrowKBFirmwareUpdate::SNorrowKBFirmwareUpdate(DeviceHub *hub, const Family &family, QObject *parent)
    : QObject(parent), m_hub(hub), m_family(family), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(m_family.framing(DeviceType::None));
    m_engine->setPolicy(m_family.policy);
    if (hub)
        m_engine->setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &SNorrowKBFirmwareUpdate::progressChanged);
}

SNorrowKBFirmwareUpdate::~SNorrowKBFirmwareUpdate()
{
    if (m_running) {
        --g_running;
        if (SNorrowKBDataManager *data = replies())
            data->isUpdating = false;
    }
    // The engine ends its run as a lost link; nobody listens any more.
    m_engine->disconnect(this);
    m_engine->setLink(nullptr);
}

void SNorrowKBFirmwareUpdate::setScheduler(Scheduler *scheduler) { m_engine->setScheduler(scheduler); }

bool SNorrowKBFirmwareUpdate::anyRunning() { return g_running > 0; }

bool SNorrowKBFirmwareUpdate::servesKind(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
    case DeviceType::S_NorrowKeyBoardBoot:
    case DeviceType::S_NorrowKeyBoardReceiver:
    case DeviceType::S_NorrowKeyBoardReceiverBoot:
    case DeviceType::S_WirelessDualQuorl:
    case DeviceType::S_WirelessSingleQuorl:
    case DeviceType::S_WirelessStickQuorl:
        return true;
    default:
        return false;
    }
}

std::expected<QList<FirmwareModel>, FirmwareParseError> SNorrowKBFirmwareUpdate::splitFile(const QByteArray &file)
{
    auto segments = parseFirmwareSegments(file);
    if (segments && segments->size() > maxSegments)
        segments->resize(maxSegments);
    return segments;
}

bool SNorrowKBFirmwareUpdate::start(DeviceType kind, const QList<FirmwareModel> &segments)
{
    if (m_running) {
        debugLog() << "SNorrow firmware update already running; second start refused";
        return false;
    }
    if (segments.isEmpty()) {
        emit finished(false, noFirmwareText());
        return false;
    }
    // Every address a segment reaches is a 32-bit flash address; a family
    // that writes at even addresses refuses an odd one, and a segment whose
    // length reaches past its data is refused before anything is sent.
    for (const FirmwareModel &segment : segments) {
        if (!segment.header)
            continue;
        if (quint64(segment.header->desAddress) + segment.header->desLen > 0x100000000ull) {
            emit finished(false, BlockFirmwareEngine::invalidFileText());
            return false;
        }
        if (m_family.evenAddresses
            && ((segment.header->desAddress & 1) || segment.header->desLen == 0
                || segment.header->desLen > quint64(segment.bytes.size()))) {
            emit finished(false, badSegmentText());
            return false;
        }
    }
    m_engine->setLink(nullptr);
    m_engine->setFraming(m_family.framing(kind));
    m_link = std::make_unique<SNorrowKBFirmwareLink>(m_hub, kind);
    const auto prefix = m_family.prefix;
    m_link->setPrefix([prefix, kind](const QByteArray &packet) { return prefix(kind, packet); });
    if (!m_family.serves(kind) || !m_link->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_engine->setLink(m_link.get());
    m_engine->firmwareArray = segments;
    m_running = true;
    ++g_running;
    // The keyboard's replies are update replies until the run ends.
    if (SNorrowKBDataManager *data = replies()) {
        data->isUpdating = true;
        data->updatingDevice = m_link->deviceId();
    }
    QPointer<SNorrowKBFirmwareUpdate> self(this);
    return m_engine->startUpdate([self](bool success, const QString &message) {
        if (self)
            self->end(success, message);
    });
}

void SNorrowKBFirmwareUpdate::end(bool success, const QString &message)
{
    if (!m_running)
        return;
    m_running = false;
    --g_running;
    if (SNorrowKBDataManager *data = replies())
        data->isUpdating = false;
    debugLog() << "SNorrow firmware update ended:" << success << message;
    emit finished(success, message);
}
