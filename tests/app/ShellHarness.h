#pragma once

#include "app/AppDelegate.h"
#include "app/StandInDeviceHub.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "support/TestSupport.h"

#include <QHash>
#include <memory>

class MainWindow;
class RootVC;

// Starts the real main window through the real launch sequence, on virtual
// time, with emulated devices plugged into an emulated backend. The hub is
// the shell's stand-in, recognising the product ids of `kinds`.
class ShellHarness
{
public:
    explicit ShellHarness(VirtualScheduler &scheduler);
    ~ShellHarness();

    // Product ids the stand-in hub recognises, and as what.
    QHash<quint16, HomeEntry> kinds;

    EmulatedDevice *makeDevice(quint16 productId, const QString &name = QStringLiteral("emulated"));
    void plug(EmulatedDevice *d);
    void unplug(EmulatedDevice *d);
    AppDelegate::LaunchResult launch();
    // Runs the queued work and the short delays of the pages.
    void settle(qint64 ms = 1000);

    MainWindow *window() const;
    RootVC *home() const;
    // Kinds on the carousel, in order.
    QList<DeviceType> carousel() const;

    VirtualScheduler &scheduler;
    EmulatedHidBackend backend;
    StandInDeviceHub hub;
    std::unique_ptr<AppDelegate> delegate;
    QList<EmulatedDevice *> devices;
    // A lock and socket name of this run alone.
    QString instanceKey;
    int updateChecks = 0;
    int launchReports = 0;
    int firmwareChecks = 0;
};

// The catalogue product ids the harness uses.
namespace TestPid {
inline constexpr quint16 lunden = 0x6009;
inline constexpr quint16 corvat = 0x6013;
inline constexpr quint16 norrow = 0x203A;
inline constexpr quint16 gassin = 0x6011;
} // namespace TestPid
