/*
 * Sends the version and stick calibration requests to the hub's connected controller and matches
 * the returning reports to them. There are two slots, one for version requests and one for
 * calibration, each made of a completion, a timer and the id of the device asked. A request fills
 * its slot; the matching report, the timer, the device's removal or a newer request empties it
 * through endVersion() or endCheck(). Stick data that answers neither goes to handlerCheckData.
 */
#include "models/orlet/SOrletManager.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "platform/HidBackend.h"
#include "device/GamepadEnums.h"
#include "device/KData.h"
#include "platform/Logging.h"

// The instance is made on first use as a direct child of the hub, which therefore owns it. Null
// comes back only when there is no hub at all.
SOrletManager *SOrletManager::of(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<SOrletManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SOrletManager(hub);
}

SOrletManager::SOrletManager(DeviceHub *hub) : QObject(hub), m_hub(hub)
{
    m_versionTimer.setScheduler(hub->scheduler());
    m_checkTimer.setScheduler(hub->scheduler());
    m_versionTimer.setSingleShot(true);
    m_checkTimer.setSingleShot(true);
    m_versionTimer.setCallback([this] { endVersion(std::nullopt); });
    m_checkTimer.setCallback([this] { endCheck(false); });
    // Reports reach this manager only while it lives (it may end before
    // its hub: the destructor unregisters it).
    QPointer<SOrletManager> self(this);
    hub->registerDataManager(DataManagerFamily::SOrlet, [self](const QByteArray &r) {
        if (self)
            self->handleInputReport(r);
    });
    // A controller that goes ends what waits for it.
    if (HidBackend *backend = hub->backend())
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            // The stored ids are not cleared when a request ends, so they may match with nothing
            // waiting; the end function then only stops its timer.
            if (id == m_versionFrom)
                endVersion(std::nullopt);
            if (id == m_checkFrom)
                endCheck(false);
            // Only the pointer is dropped here. m_calibrating stays set, which is how
            // endCalibration() later knows that a start was made.
            if (const auto calibrated = m_calibrated.lock(); !calibrated || calibrated->deviceId() == id)
                m_calibrated.reset();
        });
}

SOrletManager::~SOrletManager()
{
    if (m_hub)
        m_hub->unregisterDataManager(DataManagerFamily::SOrlet);
}

std::shared_ptr<GamepadDevice> SOrletManager::device() const
{
    auto d = m_hub ? m_hub->connectedGamepadDevice : nullptr;
    return d && !d->isRemoved() ? d : nullptr;
}

std::optional<QByteArray> SOrletManager::versionBytes(const QByteArray &r)
{
    const qsizetype n = r.size();
    if (n < 6)
        return std::nullopt;
    const quint8 b0 = quint8(r.at(0)), b1 = quint8(r.at(1)), b4 = quint8(r.at(4));
    if (b0 == 0x02 && b1 == 0x22)
        return n >= 9 ? std::optional<QByteArray>(r.mid(2, 6)) : std::nullopt;
    if ((b0 == 0x00 && b1 == 0x05 && b4 == 0x05) || (b0 == 0x02 && b1 == 0x05 && b4 == 0x21))
        return n >= 25 ? std::optional<QByteArray>(r.mid(18, 6)) : std::nullopt;
    return std::nullopt;
}

bool SOrletManager::isCheckData(const QByteArray &r)
{
    const qsizetype n = r.size();
    if (n < 6)
        return false;
    const quint8 b0 = quint8(r.at(0)), b1 = quint8(r.at(1)), b2 = quint8(r.at(2)), b4 = quint8(r.at(4));
    // Version answers (02 22, or 02 05 with 21 at byte 4) and the calibration acknowledgement (02
    // 37) share the leading 02 and must not pass as stick data.
    if (b0 == 0x02 && b1 != 0x22 && b1 != 0x37 && !(b1 == 0x05 && b4 == 0x21))
        return n >= 61;
    if (b0 == 0x81 && b1 == 0x66 && b2 == 0xA5)
        return n >= 61;
    return b0 == 0x01 && b1 == 0x00 && b2 == 0x00 && n >= 11;
}

void SOrletManager::getVersion(std::function<void(std::optional<QByteArray>)> completion)
{
    askVersion(QByteArray(1, 0x21), true, std::move(completion));
}

void SOrletManager::readVersionRecord(std::function<void(std::optional<QByteArray>)> completion)
{
    // Uses the same slot as getVersion(), so either call ends the other's wait with nothing.
    askVersion(GamepadHeader::commandBytes(5, 0, 4, 4, 0x01017040), false, std::move(completion));
}

void SOrletManager::askVersion(const QByteArray &request, bool reportId,
                               std::function<void(std::optional<QByteArray>)> completion)
{
    endVersion(std::nullopt);
    const auto d = device();
    if (!d) {
        if (completion)
            completion(std::nullopt);
        return;
    }
    m_versionFrom = d->deviceId();
    m_versionDone = std::move(completion);
    m_versionTimer.start(answerTimeoutMs);
    d->send(request, reportId, true);
}

void SOrletManager::startCalibration(std::function<void(bool)> completion)
{
    // The calibration is the controller's addressed now: its end and the
    // data it reports meanwhile are that controller's alone.
    m_calibrated = device();
    sendCalibration(m_calibrated.lock(), 0x36, std::move(completion));
}

void SOrletManager::endCalibration(std::function<void(bool)> completion)
{
    // To the controller calibrating (none started: the one addressed now);
    // one that left is not replaced by another.
    const bool started = !m_calibrated.expired() || m_calibrating;
    // If A was started and unplugged and B is now connected, m_calibrating is still true, lock()
    // gives null, and the end completes with false instead of reaching B.
    const auto d = started ? m_calibrated.lock() : device();
    // Both are cleared before the send, because that may run an earlier completion, and a
    // calibration started from there must keep its own state.
    m_calibrated.reset();
    m_calibrating = false;
    sendCalibration(d && !d->isRemoved() ? d : nullptr, 0x38, std::move(completion));
}

void SOrletManager::sendCalibration(const std::shared_ptr<GamepadDevice> &d, quint8 request,
                                    std::function<void(bool)> completion)
{
    // Start and end share one slot: an end sent while the start still waits completes the start
    // with false.
    endCheck(false);
    if (!d) {
        if (completion)
            completion(false);
        return;
    }
    if (request == 0x36)
        m_calibrating = true;
    m_checkFrom = d->deviceId();
    m_checkDone = std::move(completion);
    m_checkTimer.start(answerTimeoutMs);
    if (GamepadManager::shared().currentPlatform == GamepadMode::dinputMode)
        d->send(QByteArray::fromHex("00") + char(request), true, false);
    else
        d->send(QByteArray::fromHex("0166AA00") + char(request), false, false);
}

void SOrletManager::endVersion(std::optional<QByteArray> answer)
{
    m_versionTimer.stop();
    // The member is emptied before the call. A completion may then make a new request without
    // losing it, and a second end finds nothing to run.
    if (auto done = std::exchange(m_versionDone, nullptr))
        done(std::move(answer));
}

void SOrletManager::endCheck(bool ok)
{
    m_checkTimer.stop();
    if (auto done = std::exchange(m_checkDone, nullptr))
        done(ok);
}

void SOrletManager::handleInputReport(const QByteArray &r)
{
    if (r.size() < 6)
        return;
    KData::shared().keyCode = 0;
    // An answer counts only from the controller its request went to; the
    // calibration data only from the controller calibrating.
    const qint32 from = m_hub ? m_hub->currentReportSource() : 0;
    // A source of 0, also used when the hub is gone, matches any id.
    const auto fromDevice = [from](qint32 id) { return from == 0 || from == id; };
    if (const auto version = versionBytes(r)) {
        if (m_versionDone && fromDevice(m_versionFrom))
            endVersion(*version);
        return;
    }
    if (quint8(r.at(0)) == 0x02 && quint8(r.at(1)) == 0x37) {
        // The same 02 37 report answers a start and an end; whichever waits takes it. 01 in byte 2
        // is success, any other value gives false.
        if (m_checkDone && fromDevice(m_checkFrom))
            endCheck(quint8(r.at(2)) == 0x01);
        return;
    }
    const auto calibrated = m_calibrated.lock();
    // With no calibrating controller held, stick data from any source is passed on.
    if (isCheckData(r) && handlerCheckData && (!calibrated || fromDevice(calibrated->deviceId())))
        handlerCheckData(r);
}
