/*
 * Runs the application delegate against an emulated HID backend and a scheduler that the test
 * advances by hand. Devices come from makeDevice(), reach the program through plug(), and show up
 * in carousel() once settle() has let pending work run. The delegate's outside calls are replaced
 * by counters in the constructor, so they are in place before launch().
 */
#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "app/RootVC.h"
#include "platform/AppConfig.h"

#include <QApplication>
#include <QUuid>

ShellHarness::ShellHarness(VirtualScheduler &s) : scheduler(s), backend(&s)
{
    // Twelve hex digits of a fresh UUID keep harnesses in parallel test processes from sharing a
    // key.
    instanceKey = QStringLiteral("TallowinTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    kinds.insert(TestPid::lunden, HomeEntry{DeviceType::Lunden});
    kinds.insert(TestPid::corvat, HomeEntry{DeviceType::Corvat});
    kinds.insert(TestPid::norrow, HomeEntry{DeviceType::S_NorrowKeyBoard});
    kinds.insert(TestPid::gassin, HomeEntry{DeviceType::S_Gassin});
    // The table is read at each call, so an entry added to `kinds` later still counts; an unlisted
    // product id gives nullopt.
    hub.identify = [this](const HidDeviceInfo &info) -> std::optional<HomeEntry> {
        const auto it = kinds.constFind(info.productId);
        if (it == kinds.constEnd())
            return std::nullopt;
        return *it;
    };
    delegate = std::make_unique<AppDelegate>(&backend, &hub);
    delegate->instanceKey = instanceKey;
    delegate->backgroundUpdateCheck = [this] { ++updateChecks; };
    delegate->launchReport = [this] { ++launchReports; };
    // No test asks the firmware server: the check answers "failed".
    delegate->firmwareCheck = [this](int, double, int, auto done) {
        // `done` runs before this call returns, not on a later turn of the event loop.
        ++firmwareChecks;
        done(std::nullopt);
    };
}

ShellHarness::~ShellHarness()
{
    // The delegate holds pointers to the backend and hub, so it goes first; each device is then
    // unplugged before it is deleted.
    delegate.reset();
    for (EmulatedDevice *d : std::as_const(devices)) {
        if (d->isPlugged())
            backend.unplug(d);
        delete d;
    }
}

EmulatedDevice *ShellHarness::makeDevice(quint16 productId, const QString &name)
{
    HidDeviceInfo info;
    info.vendorId = AppConfig::makerVendorId();
    info.productId = productId;
    info.reportSize = 64;
    info.productName = name;
    // Devices made with the same name also share a handle.
    info.systemHandle = name;
    auto *d = new EmulatedDevice(info);
    devices << d;
    return d;
}

void ShellHarness::plug(EmulatedDevice *d)
{
    backend.plug(d);
}

void ShellHarness::unplug(EmulatedDevice *d)
{
    backend.unplug(d);
}

AppDelegate::LaunchResult ShellHarness::launch()
{
    const auto r = delegate->applicationDidFinishLaunching();
    if (MainWindow *w = window())
        w->quitOnClose = false;
    return r;
}

void ShellHarness::settle(qint64 ms)
{
    // Each round can queue work for the next, and time adds up: settle(1500) advances 4500 ms.
    // Deferred deletes are sent explicitly because processEvents() alone leaves them pending here.
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(ms);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

MainWindow *ShellHarness::window() const
{
    return delegate ? delegate->windowController() : nullptr;
}

RootVC *ShellHarness::home() const
{
    return window() ? window()->homePage() : nullptr;
}

QList<DeviceType> ShellHarness::carousel() const
{
    QList<DeviceType> out;
    if (RootVC *h = home())
        for (const HomeEntry &e : h->devices)
            out << e.device;
    return out;
}
