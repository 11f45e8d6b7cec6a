/*
 * Sends version, calibration start and check data requests to the connected joystick and hands the
 * reports that come back to whoever waits for them. The version and start requests each have one
 * slot: a completion, a single-shot timer and the id of the device asked. An answer, the timeout,
 * the removal of that device or a newer request of the same kind empties the slot. Check data has
 * no slot: startCalibration must have found a joystick before pollCheckData sends anything, and
 * the replies go to handlerCheckData.
 */
#include "models/orlet/SOrletJoyDataManager.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "platform/HidBackend.h"
#include "device/KData.h"

SOrletJoyDataManager *SOrletJoyDataManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    // The constructor makes the manager a direct child of its hub, so a later call finds it here
    // and each hub keeps one.
    if (auto *found = hub->findChild<SOrletJoyDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SOrletJoyDataManager(hub);
}

SOrletJoyDataManager::SOrletJoyDataManager(DeviceHub *hub) : QObject(hub), m_hub(hub)
{
    m_versionTimer.setScheduler(hub->scheduler());
    m_startTimer.setScheduler(hub->scheduler());
    m_versionTimer.setSingleShot(true);
    m_startTimer.setSingleShot(true);
    m_versionTimer.setCallback([this] { endVersion(std::nullopt); });
    m_startTimer.setCallback([this] { endStart(StartResult::noAnswer); });
    // Reports reach this manager only while it lives (it may end before
    // its hub: the destructor unregisters it).
    QPointer<SOrletJoyDataManager> self(this);
    hub->registerDataManager(DataManagerFamily::SOrletJoy, [self](const QByteArray &r) {
        if (self)
            self->handleInputReport(r);
    });
    // A joystick that goes ends what waits for it.
    if (HidBackend *backend = hub->backend())
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            // The ids stay set after a request ends, but ending an empty slot calls nothing, so a
            // late removal has no effect.
            if (id == m_versionFrom)
                endVersion(std::nullopt);
            if (id == m_startFrom)
                endStart(StartResult::noJoystick);
        });
}

SOrletJoyDataManager::~SOrletJoyDataManager()
{
    if (m_hub)
        m_hub->unregisterDataManager(DataManagerFamily::SOrletJoy);
}

std::shared_ptr<GamepadDevice> SOrletJoyDataManager::device() const
{
    auto d = m_hub ? m_hub->connectedGamepadDevice : nullptr;
    return d && !d->isRemoved() ? d : nullptr;
}

void SOrletJoyDataManager::getVersion(bool bootLoader, std::function<void(std::optional<QByteArray>)> completion)
{
    // An earlier caller still waiting gets nullopt now; otherwise its completion would be
    // overwritten and never called.
    endVersion(std::nullopt);
    const auto d = device();
    if (!d) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    // Id, completion and timer are set before sending, so the answer finds them in place however
    // soon it comes.
    m_versionFrom = d->deviceId();
    m_versionDone = std::move(completion);
    m_versionTimer.start(answerTimeoutMs);
    if (bootLoader)
        d->send(QByteArray::fromHex("050016010004 0C"), false, false);
    else
        d->send(QByteArray(1, 0x04), true, true);
}

void SOrletJoyDataManager::startCalibration(std::function<void(StartResult)> completion)
{
    endStart(StartResult::replaced);
    const auto d = device();
    if (!d) {
        if (completion)
            completion(StartResult::noJoystick);
        return;
    }
    // The run is this joystick's: its polls and its data are this one's.
    m_calibrated = d;
    m_startFrom = d->deviceId();
    m_startDone = std::move(completion);
    m_startTimer.start(answerTimeoutMs);
    d->send(QByteArray::fromHex("0136"), true, true);
}

void SOrletJoyDataManager::pollCheckData()
{
    // The poll is answered by check data or not at all: nothing is armed.
    // It goes to the joystick the run was started on, never to another.
    if (const auto d = m_calibrated.lock(); d && !d->isRemoved())
        d->sendRaw(QByteArray::fromHex("81050236"));
}

void SOrletJoyDataManager::endVersion(std::optional<QByteArray> answer)
{
    m_versionTimer.stop();
    // The slot is emptied before the call, so the completion runs once and may itself start a new
    // request without losing it.
    if (auto done = std::exchange(m_versionDone, nullptr))
        done(std::move(answer));
}

void SOrletJoyDataManager::endStart(StartResult result)
{
    m_startTimer.stop();
    if (auto done = std::exchange(m_startDone, nullptr))
        done(result);
}

void SOrletJoyDataManager::handleInputReport(const QByteArray &r)
{
    const qsizetype n = r.size();
    // At least six bytes remain after this, which covers the header reads below; the version
    // branches check their own longer lengths.
    if (n <= 5)
        return;
    KData::shared().keyCode = 0;
    const auto at = [&](qsizetype i) { return quint8(r.at(i)); };
    // An answer counts only from the joystick its request went to.
    const qint32 from = m_hub ? m_hub->currentReportSource() : 0;
    // A source id of 0 names no device and matches every request.
    const auto fromDevice = [from](qint32 id) { return from == 0 || from == id; };
    if (at(0) == 0x36 && at(3) == 0x36) {
        // 36 00 00 36 gives accepted, 36 01 00 36 gives refused.
        if (fromDevice(m_startFrom))
            endStart(at(1) == 0x00 && at(2) == 0x00 ? StartResult::accepted : StartResult::refused);
        return;
    }
    if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0x0F) {
        const auto calibrated = m_calibrated.lock();
        // Once the calibrated joystick's object is gone, check data from any source passes.
        if (handlerCheckData && (!calibrated || fromDevice(calibrated->deviceId())))
            handlerCheckData(r);
        return;
    }
    if (!fromDevice(m_versionFrom))
        return;
    // Seven bytes from offset 8 end at byte 14, hence the minimum of 15.
    if (at(0) == 0x10 && at(1) == 0x00 && at(2) == 0x16 && n >= 15)
        return endVersion(r.mid(8, 7));
    // Here six bytes from offset 3 need 9.
    if (at(0) == 0x10 && at(1) == 0x05 && at(2) == 0x04 && n >= 9)
        return endVersion(r.mid(3, 6));
}
