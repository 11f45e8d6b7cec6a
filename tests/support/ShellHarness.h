#pragma once

#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedHomeController.h"
#include "support/TestSupport.h"

#include <functional>
#include <memory>
#include <vector>

class MainWindow;
class RootVC;

// Starts the real main window through the real launch sequence (the
// families' pages registered as the program registers them), on virtual
// time, over the real hub (HIDManager behind HidHubPort) and an emulated
// backend into which the test plugs emulated devices by name (see
// DeviceEmulators).
class ShellHarness
{
public:
    explicit ShellHarness(VirtualScheduler &scheduler);
    ~ShellHarness();

    // A new emulated device of the named kind (not plugged yet).
    EmulatedDevice *makeDevice(const QString &emulator);
    // The same, as the home-page controller emulator.
    EmulatedHomeController *makeController(const QString &emulator);
    // A device the emulators do not know: a bare record.
    EmulatedDevice *makeBareDevice(quint16 productId, const QString &name = QStringLiteral("emulated"));
    void plug(EmulatedDevice *d);
    // Matches every catalogued device, the groups hidden in release builds
    // too, as a build with TALLOWIN_SHOW_HIDDEN_DEVICES does.
    void showHiddenDevices();
    void unplug(EmulatedDevice *d);
    AppDelegate::LaunchResult launch();
    // Runs the queued work and the short delays of the pages.
    void settle(qint64 ms = 1000);
    // Settles in short steps, letting real sockets (the loopback firmware
    // server) answer between them, until `done` holds or `wallMs` of real
    // time have passed; whether it holds.
    bool settleUntil(const std::function<bool()> &done, int wallMs = 20000);

    MainWindow *window() const;
    RootVC *home() const;
    // Kinds on the carousel, in order.
    QList<DeviceType> carousel() const;
    // Turns the carousel to the card of `kind` as the user would; false when
    // the kind has no card.
    // `nth`: the nth card of that kind (0: the first), two devices of one
    // kind plugged. The turn runs the clock as settle(settleMs) does.
    bool showOnCarousel(DeviceType kind, int nth = 0, qint64 settleMs = 1000);
    // Shows the carousel card of `kind` and clicks its firmware button; the
    // page it opened (null when the kind has no card).
    QWidget *openFirmwarePage(DeviceType kind);

    VirtualScheduler &scheduler;
    EmulatedHidBackend backend;
    HidHubPort hub;
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::unique_ptr<EmulatedDevice>> devices;
    // A lock and socket name of this run alone.
    QString instanceKey;
    int updateChecks = 0;
    int launchReports = 0;
    int firmwareChecks = 0;
};

// The header fields of the controller requests a device received (reports
// 81 04 / 81 05 / 81 06 / 05 followed by a header).
struct WrittenHeader {
    quint16 cmd = 0;
    quint16 params = 0;
    friend bool operator==(const WrittenHeader &, const WrittenHeader &) = default;
};
QList<WrittenHeader> controllerWrites(const EmulatedDevice *d);
