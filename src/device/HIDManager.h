#pragma once

#include "device/DeviceHub.h"
#include "device/DeviceType.h"
#include "device/GamepadEnums.h"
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

class InputReportDispatcher;

// The HID hub: observes the backend, turns every arriving device into
// device objects and a carousel entry (KDeviceManager::shared().devices),
// keeps the device objects all output goes through, routes every input
// report (InputReportDispatcher), runs the two receiver polls and removes
// entries when a device leaves. Pages and managers talk to it through
// DeviceHub (device/DeviceHub.h); this header is for the code that makes,
// dispatches and tracks devices.
//
// Everything runs on the GUI thread. Construct it before the backend is
// started so devices present at launch are seen.
class HIDManager : public DeviceHub
{
    Q_OBJECT
public:
    explicit HIDManager(HidBackend *backend, Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~HIDManager() override;

    // The program's hub (set by the application shell); nullptr before.
    static HIDManager *shared();
    static void setShared(HIDManager *hub);

    // --- Registration points --------------------------------------------------
    void setKeyStateSink(KeyStateSink sink) override;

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
    // The ids of the devices present (with a device object).
    QList<qint32> presentDeviceIds() const { return m_objects.uniqueKeys(); }
    // Ends the pending request of every controller object of device `id`
    // that waits for an answer (its answer has come); whether one waited.
    bool stopControllerWaitOf(qint32 id);
    // Ends the re-sending of every keyboard object of device `id`.
    void stopKeyboardRetryOf(qint32 id);
    // Device `id` has answered: the wait of the controller object its
    // identification wrote its query with ends, whether or not that object
    // is still the hub's controller (a card on show may have taken the
    // entry's own object, or another device's, since the query went out).
    void endIdentifyingWait(qint32 id);
    // A device object wrote a report to device `id`.
    void noteRequestWritten(qint32 id);
    // The report of device `id` that follows a write has been dispatched.
    void noteReportDispatched(qint32 id);
    void updateStatusEnded() override;

    // `receiver` is a Pavlin keyboard receiver: the keyboard poll asks it
    // for its keyboard's link until it leaves.
    void addPavlinReceiver(const std::shared_ptr<PavlinKBDevice> &receiver);
    void startKeyboardAdapterPoll();
    // Asks `adapter` for its controller's link every poll period until it
    // leaves.
    void startControllerPoll(const std::shared_ptr<GamepadDevice> &adapter);
    bool isKeyboardAdapterPollActive() const { return m_keyboardPoll.isActive(); }
    bool isControllerPollActive() const { return m_controllerPoll.isActive(); }

    // --- Device objects ------------------------------------------------------------
    // New objects made from `info`; the hub marks them removed when the
    // device with that id leaves.
    std::shared_ptr<GamepadDevice> makeGamepadDevice(const HidDeviceInfo &info);
    std::shared_ptr<PavlinKBDevice> makePavlinKBDevice(const HidDeviceInfo &info);
    std::shared_ptr<MouseDevice> makeMouseDevice(const HidDeviceInfo &info);

    // The controller object the identifier made for device `id` and keeps
    // until the device leaves, so that its later identifying steps go to
    // that device whatever controller the hub holds by then.
    void keepIdentifyingController(const std::shared_ptr<GamepadDevice> &controller);
    std::shared_ptr<GamepadDevice> identifyingController(qint32 id) const { return m_identifying.value(id); }

    // --- Carousel helpers -------------------------------------------------------------
    // A carousel entry for `object` (placed in the slot of its class). The
    // hub keeps the object alive until its device leaves.
    AllDeviceModel makeEntry(DeviceType type, const std::shared_ptr<HidDeviceObject> &object,
                             GamepadMode platform = GamepadMode::none,
                             ConnectionType connection = ConnectionType::usb);
    void appendEntry(const AllDeviceModel &entry);
    bool hasEntry(DeviceType type) const;
    bool hasEntry(const std::function<bool(const AllDeviceModel &)> &pred) const;
    int removeEntries(const std::function<bool(const AllDeviceModel &)> &pred) override;
    int removeEntries(DeviceType type);
    std::shared_ptr<HidDeviceObject> entryObject(const QObject *object) const override;

private:
    void updateReaderView();
    // The kinds the reader threads filter each device's reports by.
    void updateReaderKinds();
    void keyboardPollTick();
    void controllerPollTick();
    void track(const std::shared_ptr<HidDeviceObject> &object);

    std::unique_ptr<BootManager> m_boot;
    std::unique_ptr<ReceiverManager> m_receiver;
    std::unique_ptr<InputReportDispatcher> m_dispatcher;
    // What the backend's reader threads may read to drop reports nobody
    // hears (kept current from the GUI thread).
    struct ReaderView;
    std::shared_ptr<ReaderView> m_readerView;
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
    QHash<qint32, std::shared_ptr<GamepadDevice>> m_identifying;
    QList<std::shared_ptr<GamepadDevice>> m_polledControllers;
};
