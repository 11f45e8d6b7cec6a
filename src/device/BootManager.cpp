/*
 * Matches identity reports to the queries waiting for them. A query is put in m_queries first and
 * its request sent afterwards; a report is then parsed by its leading bytes and answers one entry
 * of the same device. The timer, a failed request and the device's removal are the other ways out,
 * and they answer with no type. Each way takes the entry out of the list before calling back, so a
 * callback runs once at most.
 */
#include "device/BootManager.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "platform/Logging.h"

namespace {

// Reads the low byte first: 0B 20 gives 0x200B. The caller must make sure that at + 1 lies inside
// the array.
quint16 le16(const QByteArray &b, qsizetype at)
{
    return quint16(quint8(b.at(at)) | (quint8(b.at(at + 1)) << 8));
}

// Ids for reports starting 00 05 or 02 05. The report's form has to choose the table, because one
// id can stand for different kinds: 0x600F is S_GassinBoot here but S_Gassin in tableB.
std::optional<DeviceType> tableA(quint16 pid)
{
    switch (pid) {
    case 0x200B: return DeviceType::MerrowXbox;
    case 0x3019: return DeviceType::S_Orlet;
    case 0x301A: return DeviceType::HarnelBlue;
    case 0x301B: return DeviceType::CorvatWireless;
    case 0x301C: return DeviceType::CorvatWirelessReceiver;
    case 0x301E: return DeviceType::Merrow;
    case 0x3021: return DeviceType::S_OrletJoyStickBoot;
    case 0x310A: return DeviceType::CorvatWireless;
    case 0x6009: return DeviceType::LundenBoot;
    case 0x600A: return DeviceType::LundenReceiverBoot;
    case 0x600B: return DeviceType::S_PlinketBoot;
    case 0x600C: return DeviceType::S_PlinketReceiverBoot;
    case 0x600F: return DeviceType::S_GassinBoot;
    case 0x6011: return DeviceType::S_GassinReceiver;
    case 0x6012: return DeviceType::CorvatBoot;
    case 0x9028: return DeviceType::S_WendleBleAdapterBoot;
    case 0x902A: return DeviceType::ObrinReceiver;
    case 0x902B: return DeviceType::OmbrelReceiver;
    default: return std::nullopt;
    }
}

// Ids for reports starting 02 04 with 01 at offset 4. An id listed only in another table, such as
// 0x6009, gives no type here.
std::optional<DeviceType> tableB(quint16 pid)
{
    switch (pid) {
    case 0x301A: return DeviceType::HarnelBlue;
    case 0x301B: return DeviceType::CorvatWireless;
    case 0x301C: return DeviceType::CorvatWirelessReceiver;
    case 0x301E: return DeviceType::Merrow;
    case 0x310A: return DeviceType::CorvatWireless;
    case 0x600F: return DeviceType::S_Gassin;
    case 0x6011: return DeviceType::S_GassinReceiver;
    case 0x902A: return DeviceType::ObrinReceiver;
    case 0x902B: return DeviceType::OmbrelReceiver;
    default: return std::nullopt;
    }
}

// Ids for the console-style form. 0x600B is S_Plinket here, while tableA gives S_PlinketBoot for
// it.
std::optional<DeviceType> tableC(quint16 pid)
{
    switch (pid) {
    case 0x3019: return DeviceType::S_Orlet;
    case 0x301A: return DeviceType::HarnelBlue;
    case 0x600B: return DeviceType::S_Plinket;
    case 0x6011: return DeviceType::S_GassinReceiver;
    default: return std::nullopt;
    }
}

} // namespace

namespace {
// As long as the controller watchdog keeps an unanswered request.
constexpr int kQueryLifetimeMs = 7000;
} // namespace

BootManager::BootManager(DeviceHub *hub) : m_hub(hub) {}

// The timer is not cancelled when a query is answered early; its serial is then no longer in the
// list and the call does nothing. A list index could not serve here, since indexes shift as
// entries leave.
void BootManager::expire(quint64 serial)
{
    for (qsizetype i = 0; i < m_queries.size(); ++i) {
        if (m_queries.at(i).serial == serial) {
            Callback cb = m_queries.takeAt(i).callback;
            if (cb)
                cb(std::nullopt);
            return;
        }
    }
}

void BootManager::addQuery(GamepadDevice *device, Callback callback)
{
    // A missing or removed device is answered at once, before the caller's query function returns,
    // and nothing is queued.
    if (!device || device->isRemoved()) {
        if (callback)
            callback(std::nullopt);
        return;
    }
    const quint64 serial = m_nextSerial++;
    m_queries.append({serial, device->deviceId(), std::move(callback)});
    Scheduler *sched = m_hub ? m_hub->scheduler() : Scheduler::instance();
    sched->schedule(kQueryLifetimeMs, [this, serial] { expire(serial); }, this);
    // The connection lasts as long as the device, so it is made once, however many queries follow.
    // It captures the id by value and needs no device pointer later.
    if (!m_watched.contains(device)) {
        m_watched.append(device);
        // A query the device never answers ends with its request.
        connect(device, &GamepadDevice::requestFailed, this, [this, id = device->deviceId()] {
            finishQueriesOf(id);
        });
    }
}

void BootManager::queryBootDevice(Callback callback)
{
    // Without a hub or a connected controller this passes null, which addQuery() answers with no
    // type.
    queryBootDevice(m_hub ? m_hub->connectedGamepadDevice.get() : nullptr, std::move(callback));
}

void BootManager::queryBootDevice(GamepadDevice *device, Callback callback)
{
    // The query is listed before the request goes out, so a reply or failure raised during send()
    // would already find it. The device is tested again below because addQuery() does not tell
    // whether it accepted the query.
    addQuery(device, std::move(callback));
    if (device && !device->isRemoved())
        device->send(QByteArray::fromHex("0166AA0021010000"), false, false);
}

void BootManager::queryBootPid(bool needReportID, Callback callback)
{
    queryBootPid(m_hub ? m_hub->connectedGamepadDevice.get() : nullptr, needReportID, std::move(callback));
}

void BootManager::queryBootPid(GamepadDevice *device, bool needReportID, Callback callback)
{
    addQuery(device, std::move(callback));
    if (device && !device->isRemoved()) {
        GamepadHeader h{};
        h.cmd = 0x0008;
        h.len = 4;
        h.totalLen = 4;
        device->send(h.toBytes(), needReportID, true);
    }
}

std::optional<BootManager::Parsed> BootManager::parseBootReport(const QByteArray &b)
{
    const qsizetype n = b.size();
    // The fixed offsets read below go up to 19, so this one length check covers them all.
    if (n < 21)
        return std::nullopt;
    const quint8 b0 = quint8(b.at(0)), b1 = quint8(b.at(1));
    std::optional<DeviceType> type;
    quint16 pid = 0;
    bool console = false;
    if ((b0 == 0x00 || b0 == 0x02) && b1 == 0x05) {
        pid = le16(b, 18);
        debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        type = tableA(pid);
    } else if (b0 == 0x02 && b1 == 0x04 && quint8(b.at(4)) == 0x01) {
        pid = le16(b, 18);
        debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        type = tableB(pid);
    } else if ((b0 == 0x01 || b0 == 0x81) && b1 == 0x66) {
        // This form carries its id high byte first at offsets 3 and 4, so 30 19 gives 0x3019; the
        // other two forms carry it low byte first at 18.
        pid = quint16((quint8(b.at(3)) << 8) | quint8(b.at(4)));
        debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        type = tableC(pid);
        console = true;
    } else {
        return std::nullopt;
    }
    // An unknown id counts as no identity report at all, so the query stays in the list and can
    // still be answered by a later report.
    if (!type)
        return std::nullopt;
    Parsed p{*type, std::nullopt};
    if (console)
        p.versionBeta = std::make_pair(le16(b, 6), le16(b, 8));
    return p;
}

void BootManager::handleBootReport(qint32 deviceId, const QByteArray &report)
{
    const auto parsed = parseBootReport(report);
    if (!parsed)
        return;
    // Version and beta are stored even if no query is waiting. Reports of the other forms leave
    // the previous values in place.
    if (parsed->versionBeta) {
        Version = parsed->versionBeta->first;
        beta = parsed->versionBeta->second;
    }
    for (qsizetype i = 0; i < m_queries.size(); ++i) {
        if (m_queries.at(i).deviceId != deviceId)
            continue;
        // One report answers one query; a second query of the same device keeps waiting. The loop
        // must end after the callback, which may have changed the list by adding a query.
        Callback cb = m_queries.takeAt(i).callback;
        if (cb)
            cb(parsed->type);
        return;
    }
    // Nobody asked this device: the report is not kept for another device.
}

// Takes out all matching entries before the first callback runs. A callback may queue a new query,
// even for the same device, and that one must neither disturb the loop nor be ended with the old
// ones.
void BootManager::finishQueriesOf(qint32 deviceId)
{
    QList<Callback> ended;
    for (qsizetype i = 0; i < m_queries.size();) {
        if (m_queries.at(i).deviceId == deviceId)
            ended.append(m_queries.takeAt(i).callback);
        else
            ++i;
    }
    for (const Callback &cb : std::as_const(ended))
        if (cb)
            cb(std::nullopt);
}

void BootManager::deviceRemoved(qint32 deviceId)
{
    finishQueriesOf(deviceId);
    // Only devices already destroyed leave the watch list here; one whose object still exists
    // stays until a later call finds its pointer null.
    m_watched.removeIf([](const QPointer<GamepadDevice> &p) { return p.isNull(); });
}
