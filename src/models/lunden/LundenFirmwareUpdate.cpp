#include "models/lunden/LundenFirmwareUpdate.h"

#include "update/BlockFirmwareEngine.h"

LundenFirmwareUpdate::LundenFirmwareUpdate(HIDManager *hub, QObject *parent)
    : QObject(parent)
    , m_hub(hub)
{
}

LundenFirmwareUpdate::~LundenFirmwareUpdate() = default;

void LundenFirmwareUpdate::setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }

std::expected<QList<FirmwareModel>, FirmwareParseError> LundenFirmwareUpdate::splitFile(const QByteArray &file)
{
    return parseFirmwareSegments(file);
}

bool LundenFirmwareUpdate::start(DeviceType, const QList<FirmwareModel> &)
{
    // Not wired to a device sequence yet: every start is refused.
    emit finished(false, BlockFirmwareEngine::invalidFileText());
    return false;
}
