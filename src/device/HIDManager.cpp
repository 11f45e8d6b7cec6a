#include "device/HIDManager.h"

#include "device/BootManager.h"
#include "device/DeviceIdentifier.h"
#include "device/GamepadDevice.h"
#include "device/InputReportDispatcher.h"
#include "device/KBDevice.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"

#include <atomic>
#include <mutex>

// The hub's state a reader thread may look at: the device kind and whether
// live key states have a sink. Written on the GUI thread, read anywhere.
struct HIDManager::ReaderView {
    std::atomic<int> kind{int(DeviceType::None)};
    // The devices read as a kind other than the current one (see
    // DeviceHub::kindOf), by id.
    std::mutex ownKindsLock;
    QHash<qint32, int> ownKinds;
    int kindOf(qint32 id)
    {
        std::lock_guard<std::mutex> lock(ownKindsLock);
        return ownKinds.value(id, kind.load(std::memory_order_relaxed));
    }
    std::atomic<bool> keyStatesHeard{false};
    // The hub's controller has a request pending (may lag behind: true a
    // little longer costs only reports that cross for nothing).
    std::atomic<bool> controllerAwaits{false};
};

namespace {

constexpr int kKeyboardPollMs = 2000;
constexpr int kControllerPollMs = 1000;
// The Pavlin keyboard's cable interface reports this id on removal.
constexpr qint32 kPavlinCableId = 0x140000;


} // namespace

HIDManager::HIDManager(HidBackend *backend, Scheduler *scheduler, QObject *parent)
    : DeviceHub(backend, scheduler, parent)
    , m_boot(std::make_unique<BootManager>(this))
    , m_receiver(std::make_unique<ReceiverManager>(this))
    , m_dispatcher(std::make_unique<InputReportDispatcher>(*this))
    , m_readerView(std::make_shared<ReaderView>())
    , m_keyboardPoll(scheduler)
    , m_controllerPoll(scheduler)
{
    m_bootManager = m_boot.get();
    m_receiverManager = m_receiver.get();
    m_keyboardPoll.setCallback([this] { keyboardPollTick(); });
    m_controllerPoll.setCallback([this] { controllerPollTick(); });
    m_readerView->kind = int(KDeviceManager::shared().connectedDevice);
    connect(&KDeviceManager::shared(), &KDeviceManager::connectedDeviceChanged, this, [this](DeviceType type) {
        m_readerView->kind = int(type);
        updateReaderKinds();
    });
    connect(&KDeviceManager::shared(), &KDeviceManager::devicesChanged, this, [this] { updateReaderKinds(); });
    if (backend) {
        // Reports that would change nothing here are dropped on the reader
        // threads, before they cost the GUI thread a wake-up.
        backend->setInputFilter([view = m_readerView](qint32 id, QByteArrayView report) {
            return InputReportDispatcher::isHeard(DeviceType(view->kindOf(id)), report,
                                                  view->keyStatesHeard.load(std::memory_order_relaxed),
                                                  view->controllerAwaits.load(std::memory_order_relaxed));
        });
        connect(backend, &HidBackend::deviceArrived, this, &HIDManager::deviceConnected);
        connect(backend, &HidBackend::deviceRemoved, this, &HIDManager::deviceDisconnected);
        connect(backend, &HidBackend::inputReport, this, &HIDManager::hidReadData);
    }
}

HIDManager::~HIDManager()
{
    if (DeviceHub::shared() == this)
        setSharedHub(nullptr);
    // Objects other code still holds must not write through a dead hub.
    for (const auto &weak : std::as_const(m_objects))
        if (auto o = weak.lock())
            o->markRemoved();
}

// Only the hub derives from DeviceHub, so the shared hub is this class.
HIDManager *HIDManager::shared() { return static_cast<HIDManager *>(DeviceHub::shared()); }
void HIDManager::setShared(HIDManager *hub) { setSharedHub(hub); }

// --- Registration points ---------------------------------------------------

void HIDManager::setKeyStateSink(KeyStateSink sink)
{
    m_keySink = std::move(sink);
    m_readerView->keyStatesHeard = bool(m_keySink.processSuperKeyMask) || bool(m_keySink.processKeyBitmap);
}

// --- Device objects ----------------------------------------------------------

void HIDManager::track(const std::shared_ptr<HidDeviceObject> &object)
{
    // Drop entries of objects nobody holds any more.
    for (auto it = m_objects.begin(); it != m_objects.end();)
        it = it->expired() ? m_objects.erase(it) : std::next(it);
    m_objects.insert(object->deviceId(), object);
    if (m_removedIds.contains(object->deviceId()))
        object->markRemoved();
}

std::shared_ptr<GamepadDevice> HIDManager::makeGamepadDevice(const HidDeviceInfo &info)
{
    auto d = std::make_shared<GamepadDevice>(m_backend.data(), info, this, m_scheduler);
    track(d);
    return d;
}

void HIDManager::keepIdentifyingController(const std::shared_ptr<GamepadDevice> &controller)
{
    if (controller && !controller->isRemoved())
        m_identifying.insert(controller->deviceId(), controller);
}

std::shared_ptr<PavlinKBDevice> HIDManager::makePavlinKBDevice(const HidDeviceInfo &info)
{
    auto d = std::make_shared<PavlinKBDevice>(m_backend.data(), info, this, m_scheduler);
    track(d);
    return d;
}

std::shared_ptr<MouseDevice> HIDManager::makeMouseDevice(const HidDeviceInfo &info)
{
    auto d = std::make_shared<MouseDevice>(m_backend.data(), info, this, m_scheduler);
    track(d);
    return d;
}

// --- Carousel ---------------------------------------------------------------------

AllDeviceModel HIDManager::makeEntry(DeviceType type, const std::shared_ptr<HidDeviceObject> &object,
                                     GamepadMode platform, ConnectionType connection)
{
    AllDeviceModel e;
    e.device = type;
    e.platform = platform;
    e.connectionType = connection;
    if (object) {
        m_entryObjects.insert(object->deviceId(), object);
        if (qobject_cast<GamepadDevice *>(object.get()))
            e.connectedLundenDevice = object.get();
        else if (qobject_cast<MouseDevice *>(object.get()))
            e.connectedMouseDevice = object.get();
        else
            e.connectedPavlinDevice = object.get();
    }
    return e;
}

void HIDManager::appendEntry(const AllDeviceModel &entry)
{
    KDeviceManager::shared().appendDevice(entry);
}

bool HIDManager::hasEntry(DeviceType type) const
{
    return hasEntry([type](const AllDeviceModel &e) { return e.device == type; });
}

bool HIDManager::hasEntry(const std::function<bool(const AllDeviceModel &)> &pred) const
{
    const auto &list = KDeviceManager::shared().devices;
    return std::any_of(list.cbegin(), list.cend(), pred);
}

int HIDManager::removeEntries(const std::function<bool(const AllDeviceModel &)> &pred)
{
    return int(KDeviceManager::shared().removeDevices(pred));
}

int HIDManager::removeEntries(DeviceType type)
{
    return removeEntries([type](const AllDeviceModel &e) { return e.device == type; });
}

namespace {

std::optional<qint32> idOf(const QPointer<QObject> &p)
{
    if (const auto *o = qobject_cast<const HidDeviceObject *>(p.data()))
        return o->deviceId();
    return std::nullopt;
}

} // namespace

qint32 DeviceHub::entryDeviceId(const AllDeviceModel &entry)
{
    for (const auto *slot : {&entry.connectedLundenDevice, &entry.connectedPavlinDevice, &entry.connectedMouseDevice})
        if (const auto id = idOf(*slot))
            return *id;
    return 0;
}

bool DeviceHub::entryDeviceGone(const AllDeviceModel &entry)
{
    for (const auto *slot : {&entry.connectedLundenDevice, &entry.connectedPavlinDevice, &entry.connectedMouseDevice})
        if (const auto *o = qobject_cast<const HidDeviceObject *>(slot->data()))
            return o->isRemoved();
    return true;
}

QList<DeviceType> DeviceHub::entryKinds(qint32 deviceId)
{
    QList<DeviceType> kinds;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (entryDeviceId(e) == deviceId)
            kinds.append(e.device);
    return kinds;
}

std::shared_ptr<GamepadDevice> DeviceHub::entryController(DeviceType kind, qint32 deviceId) const
{
    if (deviceId == 0)
        return nullptr;
    for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
        if (e.device == kind && entryDeviceId(e) == deviceId)
            if (auto controller = entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
                controller && !controller->isRemoved())
                return controller;
    return nullptr;
}

std::shared_ptr<HidDeviceObject> HIDManager::entryObject(const QObject *object) const
{
    const auto *device = qobject_cast<const HidDeviceObject *>(object);
    if (!device)
        return nullptr;
    for (const auto &o : m_entryObjects.values(device->deviceId()))
        if (o.get() == device)
            return o;
    return nullptr;
}

// --- Connect and disconnect ------------------------------------------------------

void HIDManager::deviceConnected(const HidDeviceInfo &info)
{
    DeviceIdentifier(*this).deviceConnected(info);
}

void HIDManager::deviceDisconnected(qint32 id)
{
    // The device's objects refuse writes from now on, whatever else happens:
    // a device that re-enumerates (firmware update) arrives with a new id.
    for (const auto &weak : m_objects.values(id))
        if (auto o = weak.lock())
            o->markRemoved();
    m_objects.remove(id);
    m_removedIds.insert(id);
    m_written.remove(id);
    m_controllerAnswers.dropDevice(id);
    m_identifiedKinds.remove(id);
    m_identifying.remove(id);
    m_workModeAnswers.remove(id);
    m_bootAnswers.remove(id);
    m_bootHandlers.remove(id);
    m_keyboardsLinked.remove(id);
    m_pavlinReceivers.removeIf([id](const std::shared_ptr<PavlinKBDevice> &r) { return r->deviceId() == id; });
    m_identifyAnswers.remove(id);
    m_adapterLinksUp.remove(id);
    m_boot->deviceRemoved(id);
    // Nothing waits on the device's line for a device gone: the requests
    // there end now, each told.
    lineGone(id);

    // While a firmware update runs the carousel keeps its entries (the
    // device re-enumerates); the removal is carried out when it ends.
    if (KSaveKeyData::shared().isUpdateStatus) {
        if (!m_heldRemovals.contains(id))
            m_heldRemovals.append(id);
        return;
    }
    forgetRemovedDevice(id);
}

void HIDManager::updateStatusEnded()
{
    if (KSaveKeyData::shared().isUpdateStatus)
        return;
    const QList<qint32> held = std::exchange(m_heldRemovals, {});
    for (qint32 id : held)
        forgetRemovedDevice(id);
}

void HIDManager::forgetRemovedDevice(qint32 id)
{
    if (id == kPavlinCableId) {
        isUSBConnected = false;
        connectedPavlinKBDevice = m_pavlinReceivers.value(0);
    }
    emit usbDisconnected();

    auto &list = KDeviceManager::shared().devices;
    qsizetype index = -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const AllDeviceModel &e = list.at(i);
        if (idOf(e.connectedLundenDevice) == id || idOf(e.connectedPavlinDevice) == id
            || idOf(e.connectedMouseDevice) == id) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        m_entryObjects.remove(id);
        return;
    }
    QList<AllDeviceModel> rest = list;
    const AllDeviceModel removed = rest.takeAt(index);
    KDeviceManager::shared().setDevices(rest);
    // The receiver is asked again once no Pavlin is left on its cable.
    if (idOf(removed.connectedPavlinDevice) == id)
        isUSBConnected = hasEntry([](const AllDeviceModel &e) {
            return e.device == DeviceType::PavlinKeyBoard && e.connectionType == ConnectionType::usb
                   && !entryDeviceGone(e);
        });

    const auto wireless = [](const AllDeviceModel &e) { return e.connectionType == ConnectionType::wireless; };
    // Each controller, receiver and adapter has a card of its own, and the
    // controller behind a receiver or an adapter is listed on that
    // device: one leaving takes its own cards (below) and only the cards
    // of devices gone, never those of another device present.
    const auto goneOf = [](DeviceType type) {
        return [type](const AllDeviceModel &e) { return e.device == type && entryDeviceGone(e); };
    };
    const auto goneWirelessOf = [&](DeviceType type) {
        return [type, wireless](const AllDeviceModel &e) {
            return e.device == type && wireless(e) && entryDeviceGone(e);
        };
    };
    switch (removed.device) {
    case DeviceType::PavlinKeyBoardReceiver:
        // A keyboard receiver or adapter leaving takes the cards behind it
        // (they carry its id, below) and those of devices gone: a Pavlin on
        // its cable and the keyboards behind another receiver keep theirs.
        removeEntries(goneOf(DeviceType::PavlinKeyBoard));
        break;
    case DeviceType::Lunden:
        if (wireless(removed))
            removeEntries(goneOf(DeviceType::LundenReceiver));
        break;
    case DeviceType::LundenReceiver:
        removeEntries(goneOf(DeviceType::Lunden));
        break;
    case DeviceType::CorvatReceiver:
        removeEntries(goneWirelessOf(DeviceType::Corvat));
        break;
    case DeviceType::S_Gassin:
        removeEntries(goneOf(DeviceType::S_Gassin));
        break;
    case DeviceType::S_GassinReceiver:
        removeEntries(goneWirelessOf(DeviceType::S_Gassin));
        break;
    case DeviceType::S_Plinket:
        removeEntries(goneOf(DeviceType::S_PlinketReceiver));
        break;
    case DeviceType::S_TamskKBAdapter:
        removeEntries([&](const AllDeviceModel &e) {
            return (e.device == DeviceType::S_TamskKB || e.device == DeviceType::S_TamskMouse) && wireless(e)
                   && entryDeviceGone(e);
        });
        break;
    default:
        break;
    }
    // Entries made later for wireless devices behind this one carry its id.
    removeEntries([id](const AllDeviceModel &e) { return entryDeviceId(e) == id; });
    m_entryObjects.remove(id);

    emit closeProgressOverlays();
    emit USBDisConnect();
}

// --- Polls ---------------------------------------------------------------------------

void HIDManager::addPavlinReceiver(const std::shared_ptr<PavlinKBDevice> &receiver)
{
    if (receiver && !receiver->isRemoved() && !m_pavlinReceivers.contains(receiver))
        m_pavlinReceivers.append(receiver);
    if (receiver)
        m_keyboardsLinked.remove(receiver->deviceId());
}

void HIDManager::startKeyboardAdapterPoll()
{
    m_keyboardPoll.setSingleShot(false);
    m_keyboardPoll.setPeriodicPoll(true);
    m_keyboardPoll.start(kKeyboardPollMs);
}

void HIDManager::startControllerPoll(const std::shared_ptr<GamepadDevice> &adapter)
{
    if (adapter && !m_polledControllers.contains(adapter))
        m_polledControllers.append(adapter);
    m_controllerPoll.setSingleShot(false);
    m_controllerPoll.setPeriodicPoll(true);
    m_controllerPoll.start(kControllerPollMs);
}

void HIDManager::keyboardPollTick()
{
    // Every receiver has gone: nothing is left to ask, whatever else holds.
    m_pavlinReceivers.removeIf([](const std::shared_ptr<PavlinKBDevice> &r) { return !r || r->isRemoved(); });
    if (m_pavlinReceivers.isEmpty()) {
        m_keyboardPoll.stop();
        return;
    }
    if (isUSBConnected || needStop)
        return;
    // Each receiver is asked on its own device; the first becomes the
    // hub's keyboard only when no other keyboard present is: the keyboard
    // shown stays.
    if (!connectedPavlinKBDevice || connectedPavlinKBDevice->isRemoved())
        connectedPavlinKBDevice = m_pavlinReceivers.first();
    for (const auto &receiver : std::as_const(m_pavlinReceivers))
        receiver->sendCommand(PavlinCmd::KEYBOARD_VOST_CONFIG_CMD, {}, 0, 0);
}

void HIDManager::controllerPollTick()
{
    // Each adapter is asked on its own device, whatever controller is shown.
    m_polledControllers.removeIf([](const std::shared_ptr<GamepadDevice> &g) { return !g || g->isRemoved(); });
    if (m_polledControllers.isEmpty()) {
        m_controllerPoll.stop();
        return;
    }
    for (const auto &adapter : std::as_const(m_polledControllers))
        adapter->armAndWriteCommand(GamepadCustomCommand::customVostConfig);
}

void HIDManager::hidReadData(qint32 id, const QByteArray &report)
{
    const QByteArray previous = std::exchange(m_currentReport, report);
    const qint32 previousSource = std::exchange(m_currentReportSource, id);
    m_dispatcher->dispatch(id, report);
    m_currentReport = previous;
    m_currentReportSource = previousSource;
    updateReaderView();
}

bool HIDManager::stopControllerWaitOf(qint32 id)
{
    bool waited = false;
    for (const auto &weak : m_objects.values(id)) {
        const auto object = weak.lock();
        auto *controller = qobject_cast<GamepadDevice *>(object.get());
        if (controller && controller->awaitsAnswer()) {
            controller->autoRetryTick(true);
            waited = true;
        }
    }
    return waited;
}

void HIDManager::stopKeyboardRetryOf(qint32 id)
{
    for (const auto &weak : m_objects.values(id)) {
        const auto object = weak.lock();
        if (auto *keyboard = qobject_cast<PavlinKBDevice *>(object.get()))
            keyboard->stopSendRetry(false);
    }
    if (connectedPavlinKBDevice && connectedPavlinKBDevice->deviceId() == id)
        connectedPavlinKBDevice->stopSendRetry(false);
}

void HIDManager::endIdentifyingWait(qint32 id)
{
    const auto identifying = m_identifying.value(id);
    if (identifying && identifying->awaitsAnswer())
        identifying->autoRetryTick(true);
}

void HIDManager::noteRequestWritten(qint32 id)
{
    m_written.insert(id);
    updateReaderView();
}

void HIDManager::noteReportDispatched(qint32 id) { m_written.remove(id); }

void HIDManager::updateReaderView()
{
    m_readerView->controllerAwaits = connectedGamepadDevice && connectedGamepadDevice->awaitsAnswer();
}

void HIDManager::updateReaderKinds()
{
    const DeviceType current = KDeviceManager::shared().connectedDevice;
    QHash<qint32, int> own;
    for (auto it = m_objects.cbegin(); it != m_objects.cend(); ++it)
        if (!own.contains(it.key()) && !m_removedIds.contains(it.key()))
            if (const DeviceType k = kindOf(it.key()); k != current)
                own.insert(it.key(), int(k));
    std::lock_guard<std::mutex> lock(m_readerView->ownKindsLock);
    m_readerView->ownKinds = std::move(own);
}

bool HIDManager::mayAnswer(qint32 id) const
{
    if (m_written.contains(id))
        return true;
    bool otherWaits = false;
    const auto consider = [&](const HidDeviceObject *o) {
        if (!o || !o->awaitsAnswer())
            return false;
        if (o->deviceId() == id)
            return true;
        otherWaits = true;
        return false;
    };
    for (const HidDeviceObject *o : {static_cast<const HidDeviceObject *>(connectedGamepadDevice.get()),
                                     static_cast<const HidDeviceObject *>(connectedPavlinKBDevice.get())})
        if (consider(o))
            return true;
    for (const auto &receiver : m_pavlinReceivers)
        if (consider(receiver.get()))
            return true;
    for (const auto &weak : m_objects)
        if (const auto o = weak.lock(); consider(o.get()))
            return true;
    if (const auto waiting = PavlinKeyboardResponseWait::deviceId()) {
        if (*waiting == id)
            return true;
        otherWaits = true;
    }
    return !otherWaits;
}
