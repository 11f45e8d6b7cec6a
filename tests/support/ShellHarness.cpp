/*
 * Drives the application's launch, device plugging and home page from a test, with the delayed
 * work run by a virtual scheduler. The constructor clears the process-wide device singletons and
 * builds the delegate over the emulated backend and the hub; the test then plugs devices, launches
 * and settles. The carousel helpers act on the live home page and settle after each turn, so they
 * depend on a launched window. controllerWrites stands apart and decodes what a device has
 * received.
 */
#include "support/ShellHarness.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GamepadManager.h"
#include "device/HIDDeviceCatalog.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/SDeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/KTextButtons.h"
#include "kit/PageFactory.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <QUuid>

namespace {

// These singletons outlive a harness, so the reset runs at both ends of its life; otherwise one
// test's devices or macro flags would show up in the next.
void resetDeviceState()
{
    KDeviceManager::shared().setDevices({});
    KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    KSaveKeyData::shared().isUpdateStatus = false;
    KSaveGamepadData::shared().connectType = ConnectionType::usb;
    GamepadManager::shared().currentPlatform = GamepadMode::none;
    GamepadManager::shared().lundenRealPlatform = GamepadMode::none;
    GamepadManager::shared().isRecordMacro = false;
    GamepadManager::shared().controlNeedStop = false;
    SDeviceType::shared().currentNumber = 0;
}

} // namespace

ShellHarness::ShellHarness(VirtualScheduler &s) : scheduler(s), backend(&s)
{
    resetDeviceState();
    DeviceEmulators::addBuiltIn();
    // The families' pages, as the program registers them: a shell test
    // opens the same pages whichever test of its program ran first.
    PageFactory::registerOnFirstRequest(ModelRegistry::registerPages);
    // Id128 gives 32 hex digits without braces or dashes, of which the first 12 are kept.
    instanceKey = QStringLiteral("TallowinTest-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    delegate = std::make_unique<AppDelegate>(&backend, &hub);
    delegate->instanceKey = instanceKey;
    // The hooks capture this, so the delegate must not outlive the harness whose counters they
    // raise.
    delegate->backgroundUpdateCheck = [this] { ++updateChecks; };
    delegate->launchReport = [this] { ++launchReports; };
    // No test asks the firmware server: the check answers "failed".
    delegate->firmwareCheck = [this](int, double, int, auto done) {
        ++firmwareChecks;
        // The answer arrives before firmwareCheck returns, so the caller's callback runs inside
        // its own call.
        done(std::nullopt);
    };
}

ShellHarness::~ShellHarness()
{
    // The delegate goes first, while the backend, hub and devices it worked with still exist.
    // Devices are unplugged here because the vector, declared after the backend, is destroyed
    // before it.
    delegate.reset();
    for (auto &d : devices)
        if (d->isPlugged())
            backend.unplug(d.get());
    scheduler.runDue();
    resetDeviceState();
}

EmulatedDevice *ShellHarness::makeDevice(const QString &emulator)
{
    auto d = DeviceEmulators::make(emulator);
    if (!d)
        return nullptr;
    // The vector owns the device; its growth moves only the smart pointers, so the returned
    // address stays valid until the harness is destroyed.
    devices.push_back(std::move(d));
    return devices.back().get();
}

EmulatedHomeController *ShellHarness::makeController(const QString &emulator)
{
    // Null for an unknown name and also for a device of another class, which then still stays in
    // the list.
    return qobject_cast<EmulatedHomeController *>(makeDevice(emulator));
}

EmulatedDevice *ShellHarness::makeBareDevice(quint16 productId, const QString &name)
{
    devices.push_back(std::make_unique<EmulatedDevice>(DeviceEmulators::makerDevice(productId, name)));
    return devices.back().get();
}

void ShellHarness::plug(EmulatedDevice *d)
{
    backend.plug(d);
}

void ShellHarness::showHiddenDevices()
{
    backend.setMatchingList(HIDDeviceCatalog::monitorMatchingList(true));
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
    // Each round can run what the previous one queued, so the clock moves three times ms:
    // settle(1000) advances 3000 virtual ms. Deferred deletes are sent explicitly because
    // processEvents alone may leave them pending.
    for (int i = 0; i < 3; ++i) {
        scheduler.advance(ms);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

bool ShellHarness::settleUntil(const std::function<bool()> &done, int wallMs)
{
    QElapsedTimer t;
    t.start();
    // A pass costs 30 virtual ms but about 1 real ms, spent in a real event loop. The condition is
    // tested before the first pass and once more at the end, so it must bear repeated calls.
    while (!done() && t.elapsed() < wallMs) {
        settle(10);
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return done();
}

bool ShellHarness::showOnCarousel(DeviceType kind, int nth, qint64 settleMs)
{
    const QList<DeviceType> shown = carousel();
    qsizetype entry = -1;
    // Each search starts just past the last hit: for kinds A, B, A and nth 1, A is found at 0,
    // then at 2. With nth 2 the third search fails and leaves -1.
    for (int seen = 0; seen <= nth; ++seen)
        if ((entry = shown.indexOf(kind, entry + 1)) < 0)
            break;
    if (entry < 0 || !home())
        return false;
    home()->currentIndex = int(entry);
    home()->syncConnectedDeviceKind();
    home()->reloadDevices();
    settle(settleMs);
    return true;
}

QWidget *ShellHarness::openFirmwarePage(DeviceType kind)
{
    if (!showOnCarousel(kind))
        return nullptr;
    // The turn runs the clock: a device that left took its card along.
    RootConfigView *card = home() ? home()->configView.data() : nullptr;
    if (!card || card->model.device != kind)
        return nullptr;
    QTest::mouseClick(card->upgradeBtn, Qt::LeftButton);
    settle();
    // The home page is fetched again because settling may have changed it; null also when the
    // click opened no page.
    return home() ? home()->currentChildViewController.data() : nullptr;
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

QList<WrittenHeader> controllerWrites(const EmulatedDevice *d)
{
    QList<WrittenHeader> out;
    for (const QByteArray &r : d->outputReports()) {
        // Offset of the header after the report prefix; both size checks leave at least 16 bytes
        // from there. The quint8 casts matter where char is signed, as 0x81 would otherwise
        // compare as negative.
        int at = -1;
        if (r.size() >= 18 && quint8(r[0]) == 0x81 && (quint8(r[1]) == 0x04 || quint8(r[1]) == 0x05 || quint8(r[1]) == 0x06))
            at = 2;
        else if (r.size() >= 17 && quint8(r[0]) == 0x05)
            at = 1;
        if (at < 0)
            continue;
        // Both fields are little-endian: 81 04 34 12 02 00 gives cmd 0x1234 and params 2.
        out.append({quint16(quint8(r[at]) | (quint8(r[at + 1]) << 8)),
                    quint16(quint8(r[at + 2]) | (quint8(r[at + 3]) << 8))});
    }
    return out;
}
