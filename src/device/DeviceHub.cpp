/*
 * Keeps per-device state under the device id, so that answers from several devices present at once
 * do not mix. m_lines only watches the request lines through weak pointers: their users hold them,
 * and m_owing holds a line itself while it owes answers or has requests waiting. line() hands out
 * a device's one live line, owe() and keepWhileOwing() keep it, takeOwedAnswer() settles what it
 * owes and lineGone() ends it. A work-mode or boot answer goes to the one-shot handler left for
 * its device, or without one to the standing handler.
 */
#include "device/DeviceHub.h"

#include "device/HidDeviceObject.h"
#include "device/KDeviceManager.h"
#include "platform/HidBackend.h"
#include "platform/Scheduler.h"

namespace {

QPointer<DeviceHub> g_sharedHub;

} // namespace

DeviceHub::DeviceHub(HidBackend *backend, Scheduler *scheduler, QObject *parent)
    : QObject(parent)
    , m_backend(backend)
    , m_scheduler(scheduler)
{
    m_controllerAnswers.setHub(this);
}

DeviceHub::~DeviceHub()
{
    // Cleared only by the hub that is the shared one, and before its members are destroyed, so
    // shared() gives null from here on.
    if (g_sharedHub == this)
        g_sharedHub.clear();
}

DeviceHub *DeviceHub::shared() { return g_sharedHub.data(); }
void DeviceHub::setSharedHub(DeviceHub *hub) { g_sharedHub = hub; }

HidBackend *DeviceHub::backend() const { return m_backend.data(); }

Scheduler *DeviceHub::scheduler() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }

void DeviceHub::registerDataManager(DataManagerFamily family, InputReportHandler handler)
{
    // One handler per family: registering again replaces the earlier one.
    m_dataManagers.insert(int(family), std::move(handler));
}

void DeviceHub::unregisterDataManager(DataManagerFamily family)
{
    m_dataManagers.remove(int(family));
}

std::shared_ptr<DeviceLine> DeviceHub::line(qint32 deviceId)
{
    if (std::shared_ptr<DeviceLine> held = m_lines.value(deviceId).lock())
        return held;
    // Lines nobody holds any more go as a new one is made.
    m_lines.removeIf([](const auto &it) { return it.value().expired(); });
    // The caller must keep the returned pointer: the map holds a weak one, so a line nobody holds
    // is destroyed, and the next call makes a new one without its state.
    auto made = std::make_shared<DeviceLine>(deviceId);
    m_lines.insert(deviceId, made);
    if (m_goneLines.contains(deviceId))
        made->deviceGone();
    return made;
}

void DeviceHub::lineGone(qint32 deviceId)
{
    // Marked before the line is told, because line() looks here: every line made for this id from
    // now on starts out gone.
    m_goneLines.insert(deviceId);
    // Nothing owed by a device gone will come.
    m_owing.remove(deviceId);
    if (const std::shared_ptr<DeviceLine> held = m_lines.value(deviceId).lock())
        held->deviceGone();
}

namespace {

// Whether the hub keeps `line` at `nowMs` (keepWhileOwing()).
bool keptFor(const DeviceLine &line, qint64 nowMs) { return line.owes(nowMs) || line.hasWaiting(); }

} // namespace

bool DeviceHub::takeOwedAnswer(qint32 deviceId, const QByteArray &report)
{
    const std::shared_ptr<DeviceLine> held = m_lines.value(deviceId).lock();
    const qint64 now = scheduler()->now();
    // The answer is taken before the sweep, so a line that owed only this one is let go in the
    // same call; `held` keeps it alive until the return. The sweep covers the other devices' lines
    // too, since owes() depends on the time.
    const bool owed = held && held->takeOwed(report, now);
    m_owing.removeIf([now](const auto &it) { return !keptFor(*it.value(), now); });
    return owed;
}

bool DeviceHub::isOwedAnswer(qint32 deviceId, const QByteArray &report) const
{
    const std::shared_ptr<DeviceLine> held = heldLine(deviceId);
    return held && held->isOwed(report, scheduler()->now());
}

void DeviceHub::owe(qint32 deviceId, DeviceLine::Owed owed)
{
    if (deviceId == 0 || m_goneLines.contains(deviceId))
        return;
    // Held in a local because nothing else may hold a line just made; it would be gone before
    // keepWhileOwing() could store it.
    const std::shared_ptr<DeviceLine> on = line(deviceId);
    on->owe(std::move(owed));
    keepWhileOwing(on);
}

void DeviceHub::keepWhileOwing(const std::shared_ptr<DeviceLine> &line)
{
    const qint64 now = scheduler()->now();
    m_owing.removeIf([now](const auto &it) { return !keptFor(*it.value(), now); });
    // Only the line that m_lines names for the id is stored, so m_owing never keeps a second line
    // for one device.
    if (line && keptFor(*line, now) && m_lines.value(line->deviceId()).lock() == line)
        m_owing.insert(line->deviceId(), line);
}

std::optional<DataManagerFamily> DeviceHub::lineHolder(qint32 deviceId) const
{
    const std::shared_ptr<DeviceLine> held = m_lines.value(deviceId).lock();
    return held ? held->holder() : std::nullopt;
}

bool DeviceHub::deliverToDataManager(DataManagerFamily family, const QByteArray &report) const
{
    const auto it = m_dataManagers.constFind(int(family));
    if (it == m_dataManagers.cend() || !*it)
        return false;
    // The copy keeps the handler alive while it runs, as it may unregister or replace itself and
    // so change the map `it` points into.
    const InputReportHandler keep = *it;
    keep(report);
    return true;
}

// Example: the current kind is that of device 9's entry, and device 7 asks. With 7 identified as
// None and not listed, the result is None; once 7 has an entry, it is that entry's kind; with 7
// neither identified nor listed, it is the current kind.
DeviceType DeviceHub::kindOf(qint32 deviceId) const
{
    const DeviceType current = KDeviceManager::shared().connectedDevice;
    QList<DeviceType> own;
    bool currentIsAnothers = false;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices)) {
        // Entries kept while their device re-enumerates (an update) name
        // no device present.
        const auto *object = qobject_cast<const HidDeviceObject *>(
            e.connectedLundenDevice ? e.connectedLundenDevice.data()
                                    : e.connectedPavlinDevice ? e.connectedPavlinDevice.data()
                                                              : e.connectedMouseDevice.data());
        if (!object || object->isRemoved())
            continue;
        const qint32 of = object->deviceId();
        if (of == deviceId)
            own.append(e.device);
        else if (e.device == current)
            currentIsAnothers = true;
    }
    const auto identified = m_identifiedKinds.constFind(deviceId);
    const bool identifiedHere = identified != m_identifiedKinds.cend();
    // Tested before the other devices' claims, so two devices of the same kind both read as the
    // current one.
    if (own.contains(current) || (identifiedHere && *identified == current))
        return current;
    // Other devices that are identified but not yet listed also lay claim to the current kind.
    for (auto it = m_identifiedKinds.cbegin(); !currentIsAnothers && it != m_identifiedKinds.cend(); ++it)
        currentIsAnothers = it.key() != deviceId && it.value() == current;
    if (!currentIsAnothers)
        return current;
    // A device identified as None and since listed reads as its entry.
    if (identifiedHere && (*identified != DeviceType::None || own.isEmpty()))
        return *identified;
    return own.isEmpty() ? current : own.first();
}

void DeviceHub::expectWorkModeAnswer(qint32 deviceId, std::function<void(int)> handler)
{
    m_workModeAnswers.insert(deviceId, std::move(handler));
}

void DeviceHub::expectBootAnswer(qint32 deviceId, std::function<void(int, quint16, const QByteArray &)> handler)
{
    m_bootAnswers.insert(deviceId, std::move(handler));
}

void DeviceHub::answerWorkMode(qint32 deviceId, int mode)
{
    // take() removes the handler before it runs, so it may call expectWorkModeAnswer() again for
    // the next answer without that being erased.
    if (const auto own = m_workModeAnswers.take(deviceId)) {
        own(mode);
        return;
    }
    callSlot(handlerVexleycustomGETWORKMODE, mode);
}

void DeviceHub::answerBoot(qint32 deviceId, int command, quint16 value, const QByteArray &data)
{
    if (const auto own = m_bootAnswers.take(deviceId)) {
        own(command, value, data);
        return;
    }
    answerBootHandler(deviceId, command, value, data);
}

void DeviceHub::setBootAnswerHandler(qint32 deviceId, BootAnswerHandler handler)
{
    if (handler)
        m_bootHandlers.insert(deviceId, std::move(handler));
    else
        m_bootHandlers.remove(deviceId);
}

void DeviceHub::answerBootHandler(qint32 deviceId, int command, quint16 value, const QByteArray &data)
{
    // Copied first: the handler may replace itself.
    callSlot(m_bootHandlers.value(deviceId), command, value, data);
}

namespace {

// Calls the handler `pick` chooses of device `deviceId`'s identification,
// copied first: it may replace itself.
template <typename Handler, typename... Args>
void callIdentifyHandler(const QHash<qint32, DeviceHub::IdentifyAnswers> &all, qint32 deviceId, Handler pick,
                         Args &&...args)
{
    // Looks up without inserting, unlike identifyAnswers(), so an answer from a device nobody
    // listens to adds no entry. The handler stays set after the call and hears later answers too.
    const auto it = all.constFind(deviceId);
    if (it != all.cend())
        callSlot((*it).*pick, std::forward<Args>(args)...);
}

} // namespace

void DeviceHub::answerKeyAndJoy(qint32 deviceId, const QByteArray &payload)
{
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::keyAndJoy, payload);
}

void DeviceHub::answerReceiverStatus(qint32 deviceId, bool present)
{
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::receiverStatus, present);
}

void DeviceHub::answerPavlinReceiverLink(qint32 deviceId, bool present)
{
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::pavlinReceiverLink, present);
}

void DeviceHub::answerNorrowReceiverLink(qint32 deviceId, bool present)
{
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::norrowReceiverLink, present);
}

void DeviceHub::answerTamskAdapterLink(qint32 deviceId, int linked)
{
    // Passed on as the whole number, since both bits can be set: 3 means that keyboard and mouse
    // are both behind the adapter.
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::tamskAdapterLink, linked);
}

void DeviceHub::noteKeyboardLinkedBehind(qint32 receiverId, bool linked)
{
    // Only linked receivers are stored, so one that has not answered yet reads the same as one
    // without a keyboard.
    if (linked)
        m_keyboardsLinked.insert(receiverId);
    else
        m_keyboardsLinked.remove(receiverId);
}

void DeviceHub::answerAdapterLink(qint32 deviceId, bool present)
{
    callIdentifyHandler(m_identifyAnswers, deviceId, &IdentifyAnswers::adapterLink, present);
}

void DeviceHub::setAdapterLinkUp(qint32 deviceId, bool up)
{
    // A device gone is behind nothing (one that comes back has another id).
    if (up && !m_goneLines.contains(deviceId))
        m_adapterLinksUp.insert(deviceId);
    else
        m_adapterLinksUp.remove(deviceId);
}
