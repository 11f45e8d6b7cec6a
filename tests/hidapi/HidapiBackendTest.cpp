// The product's HidapiBackend, unchanged, on its monitor, reader, write and
// feature line threads, over the hidapi stand-in: emulated devices reached through
// hid_enumerate, hid_open_path, the hidraw node reads, hid_write and the
// feature report calls, with udev's hot-plug events or without them. Real
// time throughout; every test ends within a few seconds (the stall, five).

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/hidapi_double/HidapiDouble.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "gamepad/GamepadConfigManager.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "platform/AppConfig.h"
#include "platform/HidEnumeration.h"
#include "platform/HidapiBackend.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr quint16 kControllerVid = 0x7777;
constexpr quint16 kControllerPid = 0x0C0F;
constexpr quint16 kPavlinPid = 0x2028;

// Runs the GUI thread's events until `done` holds or `ms` have passed.
template <typename Pred>
bool runUntil(Pred done, int ms = 3000)
{
    QTimer tick; // wakes the wait below while nothing else arrives
    tick.start(5);
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

void runFor(int ms)
{
    runUntil([] { return false; }, ms);
}

QByteArray seeded(qsizetype n, int seed)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 13 + seed * 7 + (i >> 8)) & 0xFF);
    return b;
}

// How often a transfer ended, and how the last time.
template <typename Result>
struct Ending {
    auto sink()
    {
        return [this](const Result &r) {
            ++calls;
            result = r;
        };
    }
    int calls = 0;
    Result result{};
};

// The stand-in, the real backend on it and the real hub, with the
// program-wide device state reset. After every test, no call that waits for
// a device was made on the GUI thread and no handle was used once closed.
class HidapiBackendTest : public ::testing::Test
{
protected:
    virtual bool udevRunning() const { return true; }

    void SetUp() override
    {
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KSaveKeyData::shared().isUpdateStatus = false;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        system = std::make_unique<HidapiDouble>(udevRunning());
        backend = std::make_unique<HidapiBackend>();
        const quint16 vid = AppConfig::makerVendorId();
        backend->setMatchingList({{kControllerVid, kControllerPid},
                                  {vid, kPavlinPid},
                                  {vid, EmulatedQuessaMouse::appProductId},
                                  {vid, EmulatedQuessaMouse::bootProductId}});
        hub = std::make_unique<HIDManager>(backend.get());
        HIDManager::setShared(hub.get());
        QObject::connect(backend.get(), &HidBackend::deviceArrived, [this](const HidDeviceInfo &i) { arrived << i; });
        QObject::connect(backend.get(), &HidBackend::deviceRemoved, [this](qint32 id) { removed << id; });
        backend->start();
        ASSERT_TRUE(runUntil([this] { return system->enumerations() > 0; }));
    }
    void TearDown() override
    {
        closeHub();
        backend.reset();
        EXPECT_FALSE(system->waitingCallThreads().contains(qApp->thread()))
            << "a call that waits for the device ran on the GUI thread";
        EXPECT_EQ(system->callsOnClosedHandles(), 0);
        system.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    }

    // Plugs `device` and waits until the backend has opened it.
    template <typename T>
    T *plug(std::unique_ptr<T> device)
    {
        const qsizetype before = arrived.size();
        T *d = system->plug(std::move(device));
        EXPECT_TRUE(runUntil([&] { return arrived.size() > before; })) << "the device never arrived";
        return d;
    }
    qint32 lastId() const { return arrived.isEmpty() ? 0 : arrived.last().id; }
    void closeHub()
    {
        if (hub)
            hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setDevices({});
        HIDManager::setShared(nullptr);
        hub.reset();
    }
    // A controller plugged and made the hub's; its request failures
    // collect in `failures`.
    EmulatedConfigController *hubController()
    {
        HidDeviceInfo record;
        record.vendorId = kControllerVid;
        record.productId = kControllerPid;
        record.reportSize = 64;
        record.productName = QStringLiteral("Configuration test controller");
        auto *controller = plug(std::make_unique<EmulatedConfigController>(record));
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        hub->connectedGamepadDevice = hub->makeGamepadDevice(arrived.last());
        QObject::connect(hub->connectedGamepadDevice.get(), &GamepadDevice::requestFailed,
                         [this](GamepadDevice::Failure f) { failures << f; });
        return controller;
    }
    int outputsOf(EmulatedDevice *device)
    {
        int n = 0;
        system->onDeviceThread([&] { n = int(device->outputReports().size()); });
        return n;
    }
    // The QuessaMouse plugged, its engine idle.
    EmulatedQuessaMouse *idleMouse()
    {
        auto *mouse = plug(std::make_unique<EmulatedQuessaMouse>(false));
        engine = QuessaMouseDataManager::of(hub.get());
        EXPECT_TRUE(runUntil([this] { return engine->device() != nullptr && engine->isIdle(); }));
        runFor(100);
        return mouse;
    }
    // A version read to the mouse; its endings collect in `replies`.
    void askVersion(bool retry)
    {
        engine->sendCommand(QByteArray::fromHex("000000060081"), {}, retry, false,
                            [this](const QuessaMouseReply &r) { replies << r; });
    }
    template <typename T, typename F>
    auto onDevice(T *device, F read)
    {
        decltype(read(device)) out{};
        system->onDeviceThread([&] { out = read(device); });
        return out;
    }

    std::unique_ptr<HidapiDouble> system;
    std::unique_ptr<HidapiBackend> backend;
    std::unique_ptr<HIDManager> hub;
    QList<HidDeviceInfo> arrived;
    QList<qint32> removed;
    QuessaMouseDataManager *engine = nullptr;
    QList<QuessaMouseReply> replies;
    QList<GamepadDevice::Failure> failures;
};

class HidapiFallbackTest : public HidapiBackendTest
{
protected:
    bool udevRunning() const override { return false; }
};

// A node is enumerated, opened (one handle for writes, the node read by its
// reader thread), described by its report descriptor and identified by the
// hub; its answers come back through the reader thread.
TEST_F(HidapiBackendTest, ADeviceIsFoundOpenedAndIdentified)
{
    plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, "Kestrune Pavlin")));
    ASSERT_EQ(arrived.size(), 1);
    const HidDeviceInfo info = arrived.last();
    EXPECT_EQ(system->nodePaths(), QStringList{info.systemHandle});
    EXPECT_EQ(info.productName, "Kestrune Pavlin");
    EXPECT_EQ(info.reportSize, 64) << "read from the node's report descriptor";
    EXPECT_EQ(backend->devices().size(), 1);
    ASSERT_TRUE(runUntil([this] { return hub->connectedPavlinKBDevice != nullptr; }));
    EXPECT_EQ(KDeviceManager::shared().connectedDevice, DeviceType::PavlinKeyBoard);
}

TEST_F(HidapiBackendTest, AControllersConfigurationIsReadAndWritten)
{
    auto *controller = hubController();
    const QByteArray stored = seeded(2348, 1);
    system->onDeviceThread([&] { controller->setBlock(stored); });

    // Both asked of the controller the hub shows.
    GamepadConfigManager reader;
    reader.transfer().link()->address(hub->connectedGamepadDevice);
    Ending<ChunkedTransfer::ReadResult> read;
    reader.readConfig(read.sink());
    ASSERT_TRUE(runUntil([&] { return read.calls > 0; }));
    ASSERT_TRUE(read.result.has_value()) << read.result.error().toStdString();
    EXPECT_EQ(*read.result, stored);

    const QByteArray block = seeded(2348, 2);
    GamepadWriteConfigManager writer;
    writer.transfer().link()->address(hub->connectedGamepadDevice);
    Ending<ChunkedTransfer::WriteResult> write;
    writer.write(block, write.sink(), true);
    ASSERT_TRUE(runUntil([&] { return write.calls > 0; }));
    EXPECT_TRUE(write.result.has_value());
    EXPECT_EQ(onDevice(controller, [](auto *c) { return c->block(); }), block);
    runFor(50);
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(write.calls, 1);
}

TEST_F(HidapiBackendTest, AKeyboardsConfigurationIsReadAndWritten)
{
    auto *keyboard = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, {})));
    ASSERT_TRUE(runUntil([this] { return hub->connectedPavlinKBDevice != nullptr; }));
    const QByteArray stored = seeded(PavlinConfigManager::totalDataLength, 3);
    system->onDeviceThread([&] { keyboard->setConfigBlock(stored); });

    PavlinConfigManager reader(hub.get());
    Ending<PavlinConfigManager::ReadResult> read;
    ASSERT_TRUE(reader.readConfig(read.sink()));
    ASSERT_TRUE(runUntil([&] { return read.calls > 0; }));
    ASSERT_TRUE(read.result.has_value()) << read.result.error().toStdString();
    EXPECT_EQ(*read.result, stored);

    const QByteArray block = seeded(PavlinConfigManager::totalDataLength, 4);
    PavlinWriteConfigManager writer(hub.get());
    int writes = 0;
    bool written = false;
    ASSERT_TRUE(writer.writeConfigData(KeyboardTarget::connectedOn(hub.get()), block, [&](bool ok, const QString &) {
        ++writes;
        written = ok;
    }));
    ASSERT_TRUE(runUntil([&] { return writes > 0; }));
    EXPECT_TRUE(written);
    EXPECT_EQ(onDevice(keyboard, [](auto *k) { return k->configBlock(); }), block);
    runFor(50);
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(writes, 1);
}

// Every QuessaMouse exchange is a feature write and reads on the mouse's
// feature line; busy answers are read again on the scheduler.
TEST_F(HidapiBackendTest, TheQuessaMouseIsReadAndWrittenThroughItsFeatureLine)
{
    auto *mouse = plug(std::make_unique<EmulatedQuessaMouse>(false));
    ASSERT_TRUE(runUntil([] {
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == DeviceType::S_QuessaMouse)
                return true;
        return false;
    }));
    system->onDeviceThread([&] {
        mouse->profiles[0].polling = 0x04;
        mouse->busyReads = 2; // the first answer is read three times
    });
    QuessaMouseDeviceStore *store = QuessaMouseDeviceStore::of(hub.get());
    int refreshes = 0;
    store->refresh([&] { ++refreshes; });
    ASSERT_TRUE(runUntil([&] { return refreshes > 0; }));
    EXPECT_EQ(store->settings.pollingRate, 0x04);

    int writes = 0;
    bool written = false;
    store->setPollingRate(0x01, [&](bool ok) {
        ++writes;
        written = ok;
    });
    ASSERT_TRUE(runUntil([&] { return writes > 0; }));
    EXPECT_TRUE(written);
    EXPECT_EQ(onDevice(mouse, [](auto *m) { return m->profiles[0].polling; }), 0x01);
    runFor(50);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(writes, 1);
}

// The bootloader update to its end: the erase's pause, every packet written
// and read back, the restart and the mouse found again.
TEST_F(HidapiBackendTest, AQuessaMouseFirmwareUpdateRunsToTheEnd)
{
    auto *mouse = plug(std::make_unique<EmulatedQuessaMouse>(true));
    QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of(hub.get());
    dfu->transformRealImage = false;
    const QByteArray image = seeded(2048, 5);
    QList<bool> ends;
    QString message;
    ASSERT_TRUE(dfu->startUpdate(image, QuessaMouseDFUManager::defaultBaseAddress, [&](bool ok, const QString &m) {
        ends << ok;
        message = m;
    }));
    ASSERT_TRUE(runUntil([&] { return !ends.isEmpty(); }, 8000));
    runFor(50);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0]) << message.toStdString();
    EXPECT_EQ(onDevice(mouse, [](auto *m) { return m->flash().left(2048); }), image);
    EXPECT_FALSE(onDevice(mouse, [](auto *m) { return m->inBootloader(); }));
}

// A read waiting for its answer when the device leaves: it ends once, and
// nothing more is written to the device.
TEST_F(HidapiBackendTest, RemovalEndsAWaitingReadOnce)
{
    auto *keyboard = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, {})));
    ASSERT_TRUE(runUntil([this] { return hub->connectedPavlinKBDevice != nullptr; }));
    system->onDeviceThread([&] { keyboard->setSilent(true); });
    const qsizetype before = onDevice(keyboard, [](auto *k) { return k->outputReports().size(); });
    PavlinConfigManager reader(hub.get());
    Ending<PavlinConfigManager::ReadResult> read;
    ASSERT_TRUE(reader.readConfig(read.sink()));
    ASSERT_TRUE(runUntil([&] { return onDevice(keyboard, [](auto *k) { return k->outputReports().size(); }) > before; }));
    const qint32 id = lastId();
    system->unplug(keyboard);
    const qsizetype atRemoval = onDevice(keyboard, [](auto *k) { return k->outputReports().size(); });
    ASSERT_TRUE(runUntil([&] { return removed.contains(id); }, 1000)) << "the reader thread saw the node end";
    ASSERT_TRUE(runUntil([&] { return read.calls > 0; }, 5000));
    runFor(1200); // past a resend
    EXPECT_EQ(read.calls, 1);
    EXPECT_FALSE(read.result.has_value());
    EXPECT_EQ(onDevice(keyboard, [](auto *k) { return k->outputReports().size(); }), atRemoval);
    EXPECT_EQ(system->callsOnGoneNodes(), 0) << "the backend wrote to a device it knew was gone";
}

// A feature read held by the mouse when it leaves fails at once: the
// request ends once, the line is let go of, nothing is written after.
TEST_F(HidapiBackendTest, RemovalEndsAWaitingFeatureExchangeOnce)
{
    auto *mouse = idleMouse();
    system->stall(mouse, 4000);
    askVersion(true);
    runFor(150); // the line's read now waits for the mouse
    const qint32 id = lastId();
    const int packets = onDevice(mouse, [](auto *m) { return int(m->packets().size()); });
    QElapsedTimer clock;
    clock.start();
    system->unplug(mouse);
    ASSERT_TRUE(runUntil([&] { return removed.contains(id); }, 1000));
    EXPECT_LT(clock.elapsed(), 1000) << "closing the device waited for the held read";
    ASSERT_TRUE(runUntil([&] { return !replies.isEmpty(); }, 3000));
    runFor(1300); // past the time-out a re-send would have had
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].timedOut);
    EXPECT_EQ(onDevice(mouse, [](auto *m) { return int(m->packets().size()); }), packets);
    EXPECT_EQ(system->callsOnGoneNodes(), 0);
}

// A mouse and a controller that stop answering for 5 s hold their own lines
// only (the mouse its feature read, the controller its output write and the
// resends queued behind it): the GUI thread keeps serving its events within
// 50 ms (all but the slowest twentieth of them, which a loaded machine's
// scheduler may delay; none is held anywhere near the stall's length), the
// mouse's request ends once in its time-outs, the controller's
// once in its write's failure, and the read the mouse held ends without
// effect.
TEST_F(HidapiBackendTest, AStalledDeviceNeverHoldsTheGuiThread)
{
    auto *controller = hubController();
    auto *mouse = idleMouse();
    QElapsedTimer clock;
    clock.start();
    system->stall(mouse, 5000);
    system->stall(controller, 5000);
    // The GUI thread's latency: how late a 10 ms timer fires.
    qint64 last = clock.elapsed();
    QList<qint64> lateness;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        lateness.append(now - last - 10);
        last = now;
    });
    probe.start(10);
    askVersion(true);
    hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customVostConfig);
    EXPECT_TRUE(hub->connectedGamepadDevice->isWaitingForResponse()) << "the write was taken, not refused";
    ASSERT_TRUE(runUntil([&] { return clock.elapsed() > 5200; }, 6000));
    probe.stop();
    ASSERT_FALSE(lateness.isEmpty());
    std::sort(lateness.begin(), lateness.end());
    const qint64 usual = lateness.at(lateness.size() * 19 / 20);
    const qint64 worst = lateness.last();
    EXPECT_LT(usual, 50) << "the GUI thread's events were " << usual << " ms late";
    EXPECT_LT(worst, 1000) << "the GUI thread was held for " << worst << " ms";
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].timedOut);
    EXPECT_TRUE(engine->isIdle());
    EXPECT_EQ(failures, QList{GamepadDevice::Failure::WriteFailed}) << "the held write's failure ends the request once";
    EXPECT_FALSE(hub->connectedGamepadDevice->isWaitingForResponse());
}

// Closing a device (here: the backend stopping) leaves a feature read the
// device still holds to its line: the GUI thread goes on at once.
TEST_F(HidapiBackendTest, ClosingADeviceDoesNotWaitForTheReadItHolds)
{
    auto *mouse = idleMouse();
    system->stall(mouse, 2000);
    askVersion(false);
    runFor(150); // the line's read now waits for the mouse
    QElapsedTimer clock;
    clock.start();
    backend->stop();
    EXPECT_LT(clock.elapsed(), 500) << "stopping waited for the held read";
    ASSERT_TRUE(runUntil([&] { return !replies.isEmpty(); }, 3000));
    EXPECT_TRUE(replies[0].timedOut);
}

// The program's end waits for no call a device holds: the backend goes at
// once while the mouse holds a feature read and the controller a write, the
// writes queued behind that one are dropped, and the lines deliver nothing
// to the backend that has gone when the device lets go of them.
TEST_F(HidapiBackendTest, TheProgramsEndWaitsForNoCallADeviceHolds)
{
    auto *controller = hubController();
    auto *mouse = idleMouse();
    const int written = outputsOf(controller);
    system->stall(mouse, 1200);
    system->stall(controller, 1200);
    askVersion(false);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(hub->connectedGamepadDevice->writeRawReport(QByteArray::fromHex("8104")));
    runFor(150); // the lines now wait for their devices
    QElapsedTimer clock;
    clock.start();
    closeHub();
    backend.reset();
    EXPECT_LT(clock.elapsed(), 500) << "the backend's end waited for a held call";
    runFor(1300); // past the stall
    EXPECT_EQ(outputsOf(controller), written) << "a write queued before the end reached the device";
    EXPECT_TRUE(failures.isEmpty());
}

TEST_F(HidapiBackendTest, ADeviceWhoseOpenIsRefusedIsNamedWithTheUdevRule)
{
    QList<std::pair<QString, QString>> denied;
    QObject::connect(backend.get(), &HidBackend::devicePermissionDenied,
                     [&](const QString &name, const QString &path) { denied.append({name, path}); });
    system->refuseNextOpen();
    system->plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, "Kestrune Pavlin")));
    ASSERT_TRUE(runUntil([&] { return !denied.isEmpty(); }));
    EXPECT_EQ(denied[0].first, "Kestrune Pavlin");
    EXPECT_EQ(QStringList{denied[0].second}, system->nodePaths());
    const QString message = hidPermissionMessage(denied[0].first, denied[0].second);
    EXPECT_TRUE(message.contains("70-tallowin.rules")) << message.toStdString();
    EXPECT_TRUE(message.contains(denied[0].second));
    EXPECT_TRUE(arrived.isEmpty());
    EXPECT_TRUE(backend->devices().isEmpty());
}

// With udev's events the monitor enumerates once at start and once after
// each burst of events, never in between.
TEST_F(HidapiBackendTest, HotPlugFollowsUdevEventsAndNothingElse)
{
    runFor(100);
    const int atStart = system->enumerations();
    auto *keyboard = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, {})));
    const int afterArrival = system->enumerations();
    EXPECT_GT(afterArrival, atStart);
    runFor(1200);
    EXPECT_EQ(system->enumerations(), afterArrival) << "enumerated without an event";
    const qint32 id = lastId();
    system->unplug(keyboard);
    ASSERT_TRUE(runUntil([&] { return removed.contains(id); }));
    runFor(200);
    EXPECT_GT(system->enumerations(), afterArrival);
    EXPECT_TRUE(backend->devices().isEmpty());
}

// Without udev the monitor enumerates every 0.5 s: a device appears within
// one pass and disappears with it.
TEST_F(HidapiFallbackTest, WithoutUdevTheMonitorEnumeratesEveryHalfSecond)
{
    const int atStart = system->enumerations();
    runFor(1100);
    EXPECT_GE(system->enumerations() - atStart, 2);
    QElapsedTimer clock;
    clock.start();
    auto *keyboard = plug(std::make_unique<EmulatedPavlinFlashKeyboard>(DeviceEmulators::makerDevice(kPavlinPid, {})));
    EXPECT_LT(clock.elapsed(), HidapiBackend::kPollIntervalMs + 300);
    const qint32 id = lastId();
    system->unplug(keyboard);
    ASSERT_TRUE(runUntil([&] { return removed.contains(id); }));
    EXPECT_TRUE(backend->devices().isEmpty());
}

} // namespace
