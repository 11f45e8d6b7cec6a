#pragma once

#include "device/DataManagerFamily.h"
#include "device/DeviceType.h"
#include "device/GamepadEnums.h"
#include "device/HIDHandlerSlots.h"
#include "platform/HidBackend.h"
#include "platform/HidDeviceInfo.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class BootManager;
class GamepadDevice;
class HidBackend;
class HidDeviceObject;
class InputReportDispatcher;
class KBDevice;
class MouseDevice;
class PavlinKBDevice;
class ReceiverManager;
struct AllDeviceModel;

using InputReportHandler = std::function<void(const QByteArray &report)>;

// Where live key-state reports of a keyboard go (the keyboard core's key
// tracker fills it in).
struct KeyStateSink {
    std::function<void(quint16 mask)> processSuperKeyMask;
    std::function<void(const QByteArray &bitmap)> processKeyBitmap;
    // Seconds to wait before the next key bitmap is accepted.
    std::function<double()> timaGap;
};

// The HID hub: observes the backend, turns every arriving device into
// device objects and a carousel entry (KDeviceManager::shared().devices),
// keeps the device objects all output goes through, routes every input
// report (InputReportDispatcher), runs the two receiver polls and removes
// entries when a device leaves.
//
// Everything runs on the GUI thread. Construct it before the backend is
// started so devices present at launch are seen.
class HIDManager : public QObject, public HIDHandlerSlots
{
    Q_OBJECT
public:
    explicit HIDManager(HidBackend *backend, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~HIDManager() override;

    // The program's hub (set by the application shell); nullptr before.
    static HIDManager *shared();
    static void setShared(HIDManager *hub);

    HidBackend *backend() const;
    Scheduler *scheduler() const;
    BootManager &bootManager() { return *m_boot; }
    ReceiverManager &receiverManager() { return *m_receiver; }

    // --- Device slots -------------------------------------------------------
    std::shared_ptr<GamepadDevice> connectedGamepadDevice;
    std::shared_ptr<PavlinKBDevice> connectedPavlinKBDevice;
    std::shared_ptr<PavlinKBDevice> tempConnectedPavlinKBDevice;
    std::shared_ptr<MouseDevice> connectedMouseDevice;
    std::shared_ptr<KBDevice> connectedDevice; // never filled

    bool isUSBConnected = false;
    bool needStop = false;
    bool isKbAndAdaterConnected = false;
    bool isVexleyAndAdaterConnected = false;

    // Key-report throttle state of the dispatcher.
    bool isProcessing = false;
    std::optional<QByteArray> previousTempData;

    // Whether a family's firmware update engine is running (filled in by the
    // update subsystems; unset means "not updating").
    struct UpdateProbes {
        std::function<bool()> tamskKeyboardUpdating;
        std::function<bool()> trevelKeyboardUpdating;
    } updateProbes;

    // --- Registration points --------------------------------------------------
    void registerDataManager(DataManagerFamily family, InputReportHandler handler);
    void unregisterDataManager(DataManagerFamily family);
    // True when a handler was registered and called.
    bool deliverToDataManager(DataManagerFamily family, const QByteArray &report) const;
    void setKeyStateSink(KeyStateSink sink);
    const KeyStateSink &keyStateSink() const { return m_keySink; }

    // --- Life cycle -------------------------------------------------------------
    void deviceConnected(const HidDeviceInfo &info);
    void deviceDisconnected(qint32 id);
    // One input report of the device with this id (the dispatcher routes
    // it; see InputReportDispatcher).
    void hidReadData(qint32 id, const QByteArray &report);
    // Whether a report from device `id` may be taken as an answer: yes when
    // a request to that device waits (a pending request or resend), when
    // something was written to it since its last report, or when no other
    // device's request waits; no otherwise.
    bool mayAnswer(qint32 id) const;
    // A device object wrote a report to device `id`.
    void noteRequestWritten(qint32 id);
    // The report of device `id` that follows a write has been dispatched.
    void noteReportDispatched(qint32 id);
    // A firmware update has ended (the update status is off): the removals
    // held back while it ran are carried out now.
    void updateStatusEnded();
    // The input report being dispatched (empty outside a dispatch), for a
    // handler that checks fields its answer does not carry.
    QByteArray currentReport() const { return m_currentReport; }

    void startKeyboardAdapterPoll();
    void startControllerPoll();
    bool isKeyboardAdapterPollActive() const { return m_keyboardPoll.isActive(); }
    bool isControllerPollActive() const { return m_controllerPoll.isActive(); }

    // --- Device objects ------------------------------------------------------------
    // New objects made from `info`; the hub marks them removed when the
    // device with that id leaves.
    std::shared_ptr<GamepadDevice> makeGamepadDevice(const HidDeviceInfo &info);
    std::shared_ptr<PavlinKBDevice> makePavlinKBDevice(const HidDeviceInfo &info);
    std::shared_ptr<MouseDevice> makeMouseDevice(const HidDeviceInfo &info);

    // --- Carousel helpers -------------------------------------------------------------
    // A carousel entry for `object` (placed in the slot of its class). The
    // hub keeps the object alive until its device leaves.
    AllDeviceModel makeEntry(DeviceType type, const std::shared_ptr<HidDeviceObject> &object,
                             GamepadMode platform = GamepadMode::none,
                             ConnectionType connection = ConnectionType::usb);
    void appendEntry(const AllDeviceModel &entry);
    bool hasEntry(DeviceType type) const;
    bool hasEntry(const std::function<bool(const AllDeviceModel &)> &pred) const;
    int removeEntries(const std::function<bool(const AllDeviceModel &)> &pred);
    int removeEntries(DeviceType type);
    static qint32 entryDeviceId(const AllDeviceModel &entry);
    // The shared device object behind one of an entry's object slots
    // (`AllDeviceModel::connectedLundenDevice` and the like); null when the
    // object is not an entry's or its device has left.
    std::shared_ptr<HidDeviceObject> entryObject(const QObject *object) const;
    template <typename T>
    std::shared_ptr<T> entryObjectAs(const QObject *object) const
    {
        auto o = entryObject(object);
        return qobject_cast<T *>(o.get()) ? std::static_pointer_cast<T>(o) : nullptr;
    }

    // Posts "USBConnect" (the hub's own arrival notification).
    void postUSBConnect() { emit USBConnect(); }
    void postUSBDisConnect() { emit USBDisConnect(); }

signals:
    void USBConnect();
    void USBDisConnect();
    void usbDisconnected();
    // The progress overlays should close (a device was removed).
    void closeProgressOverlays();
    // A cable mouse connected (the mouse core sets its connection type).
    void mouseCableConnected();

private:
    void updateReaderView();
    void keyboardPollTick();
    void controllerPollTick();
    void track(const std::shared_ptr<HidDeviceObject> &object);

    QPointer<HidBackend> m_backend;
    Scheduler *m_scheduler;
    std::unique_ptr<BootManager> m_boot;
    std::unique_ptr<ReceiverManager> m_receiver;
    std::unique_ptr<InputReportDispatcher> m_dispatcher;
    // What the backend's reader threads may read to drop reports nobody
    // hears (kept current from the GUI thread).
    struct ReaderView;
    std::shared_ptr<ReaderView> m_readerView;
    QHash<int, InputReportHandler> m_dataManagers;
    KeyStateSink m_keySink;
    SchedulerTimer m_keyboardPoll;
    SchedulerTimer m_controllerPoll;
    // Every device object made, by device id, to refuse writes once gone.
    QMultiHash<qint32, std::weak_ptr<HidDeviceObject>> m_objects;
    // The objects carousel entries point at, by device id.
    QMultiHash<qint32, std::shared_ptr<HidDeviceObject>> m_entryObjects;
    void forgetRemovedDevice(qint32 id);
    // Ids of devices that have left; objects made for them later (by a
    // closure that kept the record) are born removed.
    QSet<qint32> m_removedIds;
    // Devices written to since their last dispatched report.
    QSet<qint32> m_written;
    QList<qint32> m_heldRemovals; // removals while an update ran
    QByteArray m_currentReport;
};
