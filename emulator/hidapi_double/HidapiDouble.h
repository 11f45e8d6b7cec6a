#pragma once

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>

class EmulatedDevice;
class EmulatedHidBackend;
class QThread;

// The system below HidapiBackend, for its tests: this library implements
// the hidapi functions the backend calls (hid_init, hid_enumerate,
// hid_open_path, hid_write, hid_send_feature_report, hid_get_feature_report,
// hid_close, hid_error ...), the libudev monitor functions of its hot-plug
// path and the hidraw descriptor read, over emulated devices. Linked in
// place of the system libraries, it lets the product's own backend run
// unchanged on its real threads.
//
// Each plugged device becomes a node: a FIFO in a folder of its own, in
// packet mode, so that the backend's reader thread opens, polls and reads it
// as it does a hidraw node (one report per read; end of file once the device
// has gone). The devices live on a thread of their own (the "device
// thread"), as a real device is a party of its own: a blocking call (a
// feature report, a write) waits for that thread to answer, never for the
// thread that made it. Hot-plug reaches the backend through a udev monitor
// whose descriptor becomes readable at each node added or removed, when
// udev is said to run; otherwise the backend falls back to enumerating.
//
// Not imitated: report ids and lengths are not checked against a
// descriptor; every open handle of a node shares its one queue of input
// reports (a hidraw node gives each open file its own copy), and hid_read()
// is not served (the backend reads the node itself); a write takes no USB
// time unless the device is stalled (then it fails after the stall, as a
// feature report does); a stall holds every call on the device alike, where
// a real one may hold its control transfers and take interrupt-out writes.
//
// One instance at a time; the C functions fail (as with no device) while
// there is none. Taking the double down waits for the calls still running
// (it ends the ones waiting on a device first).
class HidapiDouble
{
public:
    explicit HidapiDouble(bool udevRunning = true);
    ~HidapiDouble();
    HidapiDouble(const HidapiDouble &) = delete;
    HidapiDouble &operator=(const HidapiDouble &) = delete;

    // Plugs `device` (moved to the device thread and owned from now on);
    // its node appears at once. Returns the device, for tests to configure
    // and inspect through onDeviceThread().
    template <typename T>
    T *plug(std::unique_ptr<T> device)
    {
        T *raw = device.get();
        plugDevice(std::unique_ptr<EmulatedDevice>(device.release()));
        return raw;
    }
    // The next device plugged is refused by the open: its node is not
    // readable for this user (the permission a udev rule gives).
    void refuseNextOpen() { m_refuseNext = true; }
    // The device leaves: its node goes, reads and feature reports waiting
    // on it fail at once, later calls on its handles fail.
    void unplug(EmulatedDevice *device);
    // Its feature reads and writes hang for `ms`, then fail.
    void stall(EmulatedDevice *device, int ms);
    // Every feature read takes `ms` (the device's answer time, kept to a
    // few microseconds: the read's last stretch is waited awake), on this
    // node and on those it comes back as.
    void setAnswerLatency(EmulatedDevice *device, int ms);

    // Runs `fn` on the device thread and waits for it: how a test touches a
    // device once it is plugged.
    void onDeviceThread(const std::function<void()> &fn);
    EmulatedHidBackend &bus();

    // What the backend did.
    int enumerations() const;
    // The threads that made a call that waits for the device (feature
    // reports, writes).
    QSet<QThread *> waitingCallThreads() const;
    // Calls made on a handle after hid_close(), or on a node after the
    // backend had been told it was gone and had closed it.
    int callsOnClosedHandles() const;
    // Feature reports and writes that reached a node already gone.
    int callsOnGoneNodes() const;
    // The paths of the nodes present.
    QStringList nodePaths() const;

    struct Impl;

private:
    void plugDevice(std::unique_ptr<EmulatedDevice> device);
    std::unique_ptr<Impl> d;
    bool m_refuseNext = false;
};
