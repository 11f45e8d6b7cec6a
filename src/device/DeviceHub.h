#pragma once

#include "device/ControllerAnswers.h"
#include "device/DataManagerFamily.h"
#include "device/DeviceLine.h"
#include "device/DeviceType.h"
#include "device/HIDHandlerSlots.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

class BootManager;
class GamepadDevice;
class HidBackend;
class HidDeviceObject;
class KBDevice;
class MouseDevice;
class PavlinKBDevice;
class ReceiverManager;
class Scheduler;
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

// What pages, managers and transfer links see of the HID hub: the device
// objects output goes through, the answer slots, the data managers'
// registration, the backend and scheduler, and the hub's notifications.
// The hub itself (HIDManager, device/HIDManager.h) derives from it and is
// the only class that does; only code that makes devices, entries or
// dispatches reports needs that header.
//
// Members are plain data and non-virtual calls, so a transfer pays
// nothing for going through this view. Everything runs on the GUI thread.
class DeviceHub : public QObject, public HIDHandlerSlots
{
    Q_OBJECT
public:
    ~DeviceHub() override;

    // The program's hub (set by the application shell); nullptr before.
    static DeviceHub *shared();

    HidBackend *backend() const;
    Scheduler *scheduler() const;
    BootManager &bootManager() { return *m_bootManager; }
    ReceiverManager &receiverManager() { return *m_receiverManager; }

    // --- Device slots -------------------------------------------------------
    std::shared_ptr<GamepadDevice> connectedGamepadDevice;
    std::shared_ptr<PavlinKBDevice> connectedPavlinKBDevice;
    std::shared_ptr<MouseDevice> connectedMouseDevice;
    std::shared_ptr<KBDevice> connectedDevice; // never filled

    bool isUSBConnected = false;
    bool needStop = false;

    // Key-report throttle state of the dispatcher.
    bool isProcessing = false;
    std::optional<QByteArray> previousTempData;

    // Whether a family's firmware update engine is running (filled in by the
    // update subsystems; unset means "not updating").
    struct UpdateProbes {
        // The Tamsk keyboard's: whether its update runs on the device
        // `deviceId` (another Tamsk keyboard's requests go on meanwhile).
        std::function<bool(qint32 deviceId)> tamskKeyboardUpdating;
        std::function<bool()> trevelKeyboardUpdating;
    } updateProbes;

    // --- Registration points --------------------------------------------------
    void registerDataManager(DataManagerFamily family, InputReportHandler handler);
    void unregisterDataManager(DataManagerFamily family);
    // True when a handler was registered and called.
    bool deliverToDataManager(DataManagerFamily family, const QByteArray &report) const;
    // The line of the physical device `deviceId` (DeviceLine): made on
    // first use and shared by every family that sends to that device, kept
    // while anyone holds it. The requests of a device that carries two
    // families' (an adapter with the devices behind it) take turns on it.
    // A device once gone has a gone line (DeviceLine::deviceGone).
    std::shared_ptr<DeviceLine> line(qint32 deviceId);
    // The device `deviceId` has gone: its line ends what is on it (each
    // turn told) and every line of it from now on is gone.
    void lineGone(qint32 deviceId);
    // The family whose turn is out on the line of `deviceId` (none: no
    // turn is out, or no one holds its line): the one whose answer a
    // report of that device is.
    std::optional<DataManagerFamily> lineHolder(qint32 deviceId) const;
    // The line of `deviceId` while someone holds it (null: none); made by
    // nobody here.
    std::shared_ptr<DeviceLine> heldLine(qint32 deviceId) const { return m_lines.value(deviceId).lock(); }
    // Whether `report` of device `deviceId` is an answer its line knows
    // the device still owes to a request that has ended
    // (DeviceLine::owe); it is taken then.
    bool takeOwedAnswer(qint32 deviceId, const QByteArray &report);
    // The same, taking nothing.
    bool isOwedAnswer(qint32 deviceId, const QByteArray &report) const;
    // Device `deviceId` owes `owed` (DeviceLine::Owed) on its line, which
    // is kept while it owes; a device gone owes nothing.
    void owe(qint32 deviceId, DeviceLine::Owed owed);
    // `line` owes answers (DeviceLine::owe): it is kept, whoever else
    // holds it, until it owes none and no request on it waits for what it
    // owes (DeviceLine::afterOwed), so that an answer owed to a request
    // that has ended is still known when it comes, and a request waiting
    // is let go.
    void keepWhileOwing(const std::shared_ptr<DeviceLine> &line);
    virtual void setKeyStateSink(KeyStateSink sink) = 0;
    const KeyStateSink &keyStateSink() const { return m_keySink; }

    // The input report being dispatched (empty outside a dispatch), for a
    // handler that checks fields its answer does not carry.
    QByteArray currentReport() const { return m_currentReport; }
    // The device that sent it (0 outside a dispatch).
    qint32 currentReportSource() const { return m_currentReportSource; }

    // What the controllers' requests wait for, by the device each went to:
    // their answers and error answers are handed to the waits of the device
    // they came from before any slot hears them (see ControllerAnswers);
    // what they owe once given up is owed on the device's line.
    ControllerAnswers &controllerAnswers() { return m_controllerAnswers; }

    // A firmware update has ended (the update status is off): the removals
    // held back while it ran are carried out now.
    virtual void updateStatusEnded() = 0;

    // Removes the carousel entries `pred` picks; the number removed.
    virtual int removeEntries(const std::function<bool(const AllDeviceModel &)> &pred) = 0;
    // The id of the device behind a carousel entry's object; 0 when none.
    static qint32 entryDeviceId(const AllDeviceModel &entry);
    // Whether the device behind a carousel entry has left (its entry kept
    // while an update runs) or the entry has no device object.
    static bool entryDeviceGone(const AllDeviceModel &entry);
    // The kinds of the carousel entries behind device `deviceId` (its own
    // and those of the devices reached through it), in list order.
    static QList<DeviceType> entryKinds(qint32 deviceId);

    // The shared device object behind one of an entry's object slots
    // (`AllDeviceModel::connectedLundenDevice` and the like); null when the
    // object is not an entry's or its device has left.
    virtual std::shared_ptr<HidDeviceObject> entryObject(const QObject *object) const = 0;
    template <typename T>
    std::shared_ptr<T> entryObjectAs(const QObject *object) const
    {
        auto o = entryObject(object);
        return qobject_cast<T *>(o.get()) ? std::static_pointer_cast<T>(o) : nullptr;
    }
    // The controller object of the carousel entry of kind `kind` whose
    // device is `deviceId` (a home card's device, taken when its step
    // asks); null when there is none or it has left.
    std::shared_ptr<GamepadDevice> entryController(DeviceType kind, qint32 deviceId) const;

    // The kind the reports of device `deviceId` are read as and its packets
    // framed for. The current kind (KDeviceManager::connectedDevice) names
    // the device on show; while it names another present device (its
    // entries' kind, or the kind it was identified as) and this device has
    // a kind of its own, this device keeps its own: a Lunden still being
    // identified is not read as the mouse whose card shows beside it.
    DeviceType kindOf(qint32 deviceId) const;
    // The kind the identifier gave device `deviceId` (None: it is being
    // identified by its answers); forgotten when the device leaves.
    void noteIdentifiedKind(qint32 deviceId, DeviceType kind) { m_identifiedKinds.insert(deviceId, kind); }

    // The first work-mode answer, and the first boot answer, of device
    // `deviceId` go to the handler its identification left here, in place
    // of the hub's work-mode slot (handlerVexleycustomGETWORKMODE) and of
    // the device's boot-answer handler (setBootAnswerHandler()), which the
    // home page takes back for its own queries whenever a device arrives;
    // every later answer goes to the slot or the device's handler.
    // Forgotten when the device leaves.
    void expectWorkModeAnswer(qint32 deviceId, std::function<void(int mode)> handler);
    void expectBootAnswer(qint32 deviceId, std::function<void(int command, quint16 value, const QByteArray &data)> handler);
    void answerWorkMode(qint32 deviceId, int mode);
    void answerBoot(qint32 deviceId, int command, quint16 value, const QByteArray &data);
    // The boot answers of device `deviceId` that no request awaits (a
    // product id, a flash check, a step of an image write) go to the
    // handler set for that device alone, until the device leaves or the
    // handler is replaced (an empty one clears it): another device's
    // answer never reaches it.
    using BootAnswerHandler = std::function<void(int command, quint16 value, const QByteArray &data)>;
    void setBootAnswerHandler(qint32 deviceId, BootAnswerHandler handler);
    bool hasBootAnswerHandler(qint32 deviceId) const { return m_bootHandlers.contains(deviceId); }
    // Hands device `deviceId`'s boot answer to its handler (none: nothing
    // happens).
    void answerBootHandler(qint32 deviceId, int command, quint16 value, const QByteArray &data);

    // The Pavlin keyboard receivers present, in the order they came: each
    // is asked for its keyboard's link on its own device (the keyboard
    // poll), and its answer acts on its own cards alone.
    QList<std::shared_ptr<PavlinKBDevice>> pavlinReceivers() const { return m_pavlinReceivers; }
    // Whether the Pavlin receiver `receiverId` last said a keyboard is
    // linked behind it (false before its first answer, and for any other
    // device): that keyboard's firmware goes through the receiver.
    bool keyboardLinkedBehind(qint32 receiverId) const { return m_keyboardsLinked.contains(receiverId); }
    void noteKeyboardLinkedBehind(qint32 receiverId, bool linked);

    // What the identification of device `deviceId` listens for from that
    // device alone, kept until it leaves: its key-and-stick answers (a
    // receiver learns that a controller is linked to it), a receiver's
    // status answer and an adapter's link answer. Another device's answer
    // of the same kind never reaches them.
    struct IdentifyAnswers {
        std::function<void(const QByteArray &payload)> keyAndJoy;
        std::function<void(bool present)> receiverStatus;
        std::function<void(bool present)> adapterLink;
        // A keyboard receiver's or adapter's link answer (81 00 03 0B):
        // whether a keyboard is linked behind a Pavlin or SNorrow
        // receiver, or what is behind a Tamsk adapter (bit 0 its
        // keyboard, bit 1 its mouse).
        std::function<void(bool present)> pavlinReceiverLink;
        std::function<void(bool present)> norrowReceiverLink;
        std::function<void(int linked)> tamskAdapterLink;
    };
    IdentifyAnswers &identifyAnswers(qint32 deviceId) { return m_identifyAnswers[deviceId]; }
    // Hands an answer of device `deviceId` to its identification's handler
    // (none set: nothing happens).
    void answerKeyAndJoy(qint32 deviceId, const QByteArray &payload);
    void answerReceiverStatus(qint32 deviceId, bool present);
    void answerPavlinReceiverLink(qint32 deviceId, bool present);
    void answerNorrowReceiverLink(qint32 deviceId, bool present);
    void answerTamskAdapterLink(qint32 deviceId, int linked);
    void answerAdapterLink(qint32 deviceId, bool present);

    // Whether device `deviceId` is a Corvat adapter whose controller is
    // linked to it (its last link answer said so): the Corvat behind it is
    // reached through it, its requests framed for the adapter. Each
    // adapter's link is its own; a Corvat on its cable is never behind
    // one. Forgotten when the device leaves.
    bool adapterLinkUp(qint32 deviceId) const { return m_adapterLinksUp.contains(deviceId); }
    void setAdapterLinkUp(qint32 deviceId, bool up);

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

protected:
    DeviceHub(HidBackend *backend, Scheduler *scheduler, QObject *parent);
    static void setSharedHub(DeviceHub *hub);

    QPointer<HidBackend> m_backend;
    Scheduler *m_scheduler;
    // Owned by the hub, which sets them as it makes them.
    BootManager *m_bootManager = nullptr;
    ReceiverManager *m_receiverManager = nullptr;
    QHash<int, InputReportHandler> m_dataManagers;
    QHash<qint32, std::weak_ptr<DeviceLine>> m_lines;
    // The devices gone (a device that comes back has another id).
    QSet<qint32> m_goneLines;
    // The lines kept while they owe answers (or requests wait for them).
    QHash<qint32, std::shared_ptr<DeviceLine>> m_owing;
    KeyStateSink m_keySink;
    QByteArray m_currentReport;
    qint32 m_currentReportSource = 0;
    ControllerAnswers m_controllerAnswers;
    QHash<qint32, DeviceType> m_identifiedKinds;
    QHash<qint32, std::function<void(int)>> m_workModeAnswers;
    QHash<qint32, std::function<void(int, quint16, const QByteArray &)>> m_bootAnswers;
    QHash<qint32, BootAnswerHandler> m_bootHandlers;
    QList<std::shared_ptr<PavlinKBDevice>> m_pavlinReceivers;
    QSet<qint32> m_keyboardsLinked;
    QHash<qint32, IdentifyAnswers> m_identifyAnswers;
    QSet<qint32> m_adapterLinksUp;
};
