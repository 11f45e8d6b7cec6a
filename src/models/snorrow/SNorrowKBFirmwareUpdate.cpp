#include "models/snorrow/SNorrowKBFirmwareUpdate.h"

#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBFirmwareFraming.h"

#include "update/BlockFirmwareEngine.h"

#include "device/HIDManager.h"
#include "platform/Logging.h"

namespace {

int g_running = 0;

} // namespace

SNorrowKBFirmwareUpdate::SNorrowKBFirmwareUpdate(HIDManager *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_engine(std::make_unique<BlockFirmwareEngine>())
{
    m_engine->setFraming(std::make_shared<SNorrowKBFirmwareFraming>());
    m_engine->setPolicy(SNorrowKBFirmwareFraming::policy());
    if (hub)
        m_engine->setScheduler(hub->scheduler());
    connect(m_engine.get(), &BlockFirmwareEngine::progressChanged, this, &SNorrowKBFirmwareUpdate::progressChanged);
}

SNorrowKBFirmwareUpdate::~SNorrowKBFirmwareUpdate()
{
    if (m_running) {
        --g_running;
        if (SNorrowKBDataManager *data = m_hub ? SNorrowKBDataManager::of(m_hub) : nullptr)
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
    // Every address a segment reaches is a 32-bit flash address.
    for (const FirmwareModel &segment : segments)
        if (segment.header && quint64(segment.header->desAddress) + segment.header->desLen > 0x100000000ull) {
            emit finished(false, BlockFirmwareEngine::invalidFileText());
            return false;
        }
    m_engine->setLink(nullptr);
    m_link = std::make_unique<SNorrowKBFirmwareLink>(m_hub, kind);
    if (!servesKind(kind) || !m_link->hasDevice()) {
        emit finished(false, BlockFirmwareEngine::deviceLostText());
        return false;
    }
    m_engine->setLink(m_link.get());
    m_engine->firmwareArray = segments;
    m_running = true;
    ++g_running;
    // The keyboard's replies are update replies until the run ends.
    if (SNorrowKBDataManager *data = m_hub ? SNorrowKBDataManager::of(m_hub) : nullptr)
        data->isUpdating = true;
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
    if (SNorrowKBDataManager *data = m_hub ? SNorrowKBDataManager::of(m_hub) : nullptr)
        data->isUpdating = false;
    debugLog() << "SNorrow firmware update ended:" << success << message;
    emit finished(success, message);
}
