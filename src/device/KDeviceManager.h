#pragma once

#include "device/DeviceType.h"
#include "device/GamepadEnums.h"
#include "device/KeyboardMapping.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// Image names of a carousel cell in its three states.
struct ImgStatusName {
    QString normal;
    QString hight;
    QString select;
    friend bool operator==(const ImgStatusName &, const ImgStatusName &) = default;
};

// One entry of the home page's carousel: one connected device.
//
// The device objects are owned by the hub; an entry only points at them
// (the pointer clears itself when the object is destroyed). Cast with
// qobject_cast to PavlinKBDevice, GamepadDevice or MouseDevice.
struct AllDeviceModel {
    DeviceType device = DeviceType::None;
    GamepadMode platform = GamepadMode::none;
    QPointer<QObject> connectedPavlinDevice; // keyboard or receiver object
    QPointer<QObject> connectedLundenDevice; // controller object
    QPointer<QObject> connectedMouseDevice;  // mouse object
    bool isCurrent = false;
    ImgStatusName imgStatusName;
    int version = 0;
    int beta = 0;
    int pid = 0;
    ConnectionType connectionType = ConnectionType::usb;
    bool isSwitchJump = false;

    // True when `object` is one of this entry's device objects.
    bool holds(const QObject *object) const;
};

// Which device kind the application works with now, and the connected
// devices as carousel entries. One instance, GUI thread only.
//
// The fields may be read directly. Writers use the setters, which tell
// observers through the signals.
class KDeviceManager : public QObject
{
    Q_OBJECT
public:
    static KDeviceManager &shared();

    // Key assignments kept for keyboard macro editing.
    QList<KeyboardMapping> macroKeys;
    // The current device kind; packet builders choose layouts by it.
    DeviceType connectedDevice = DeviceType::None;
    // One entry per connected device.
    QList<AllDeviceModel> devices;

    void setConnectedDevice(DeviceType type);
    void setDevices(const QList<AllDeviceModel> &entries);
    void appendDevice(const AllDeviceModel &entry);
    // Removes every entry `match` selects; the number removed.
    qsizetype removeDevices(const std::function<bool(const AllDeviceModel &)> &match);
    // Carousel order: by carouselRank() of each entry's kind; entries of
    // equal rank keep their order.
    void sortDevices();

    // The carousel order applied to a list.
    static void sortByCarouselRank(QList<AllDeviceModel> &entries);

signals:
    void connectedDeviceChanged(DeviceType type);
    void devicesChanged();

private:
    explicit KDeviceManager(QObject *parent = nullptr) : QObject(parent) {}
};
