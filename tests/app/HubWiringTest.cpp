#include "support/TestSupport.h"

#include "app/AppDelegate.h"
#include "app/HidHubPort.h"
#include "app/MainWindow.h"
#include "app/RootVC.h"
#include "device/DataManagerFamily.h"
#include "device/DeviceLine.h"
#include "device/KeyboardTarget.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedCfuDevice.h"
#include "emulator/EmulatedConfigController.h"
#include "gamepad/ControllerWriteSession.h"
#include "support/FieldWrites.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/DeviceEmulators.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/SlotFieldWriter.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/AppConfig.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "models/brindle/emulator/BrindleEmulators.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"
#include "platform/Localizer.h"
#include "update/UpdateManager.h"

#include <QApplication>
#include <QUuid>

#include <memory>
#include <vector>

namespace {

using D = DeviceType;

constexpr quint16 kPlinket = 0x600B;  // S_Plinket, controller object
constexpr quint16 kGassin = 0x600F;   // S_Gassin, controller object
constexpr quint16 kMouse = 0x5205;    // Mouse, mouse object
constexpr quint16 kNorrow = 0x203A;   // S_NorrowKeyBoard, keyboard object

// The real hub adapter over the hub on an emulated backend.
class HubWiring : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(D::None);
        KSaveKeyData::shared().isUpdateStatus = false;
    }
    void TearDown() override
    {
        delegate.reset();
        port.reset();
        for (auto &d : owned)
            if (d->isPlugged())
                backend.unplug(d.get());
        KDeviceManager::shared().setDevices({});
        VirtualTimeTest::TearDown();
    }

    EmulatedDevice *device(quint16 pid)
    {
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = pid;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        return device(std::make_unique<EmulatedDevice>(info));
    }
    EmulatedDevice *device(std::unique_ptr<EmulatedDevice> d)
    {
        owned.push_back(std::move(d));
        auto list = backend.matchingList();
        list.append({owned.back()->info().vendorId, owned.back()->info().productId});
        backend.setMatchingList(list);
        backend.plug(owned.back().get());
        return owned.back().get();
    }

    // The hub alone: subscribed, started, devices delivered.
    void startHub()
    {
        port->addDeviceObservers(&backend);
        backend.start();
        scheduler.runDue();
    }

    // The whole launch sequence on the real hub adapter.
    void launch()
    {
        delegate = std::make_unique<AppDelegate>(&backend, port.get());
        delegate->instanceKey = QStringLiteral("TallowinWiring-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        delegate->showWindow = false;
        delegate->launchReport = [] {};
        delegate->backgroundUpdateCheck = [] {};
        delegate->firmwareCheck = [this](int, double, int, auto done) {
            ++firmwareChecks;
            done(std::nullopt);
        };
        ASSERT_EQ(delegate->applicationDidFinishLaunching(), AppDelegate::LaunchResult::Launched);
        delegate->windowController()->quitOnClose = false;
        settle();
    }

    void settle()
    {
        for (int i = 0; i < 3; ++i) {
            scheduler.advance(1000);
            QApplication::processEvents();
        }
    }

    HomeEntry entryOf(D kind) const
    {
        for (const HomeEntry &e : port->devices())
            if (e.device == kind)
                return e;
        ADD_FAILURE() << "no entry of kind " << int(kind);
        return {};
    }

    static qint32 idOf(const std::shared_ptr<HidDeviceObject> &o) { return o ? o->deviceId() : -1; }
    struct Slots {
        qint32 controller, keyboard, mouse;
        friend bool operator==(const Slots &, const Slots &) = default;
    };
    Slots slotIds() const
    {
        DeviceHub &h = *port->deviceHub();
        return {idOf(h.connectedGamepadDevice), idOf(h.connectedPavlinKBDevice), idOf(h.connectedMouseDevice)};
    }

    EmulatedHidBackend backend{&scheduler};
    std::unique_ptr<HidHubPort> port = std::make_unique<HidHubPort>();
    std::unique_ptr<AppDelegate> delegate;
    std::vector<std::unique_ptr<EmulatedDevice>> owned;
    int firmwareChecks = 0;
};

// Each entry puts its object into the slot of its class and leaves the
// other slots as they were.
TEST_F(HubWiring, ApplyingAnEntryFillsOnlyItsOwnSlot)
{
    device(kPlinket);
    device(kGassin);
    device(kMouse);
    device(kNorrow);
    startHub();
    ASSERT_EQ(port->devices().size(), 4);

    struct Case {
        D kind;
        int slot; // 0 controller, 1 keyboard, 2 mouse
    };
    const Case cases[] = {{D::S_Plinket, 0}, {D::S_NorrowKeyBoard, 1}, {D::Mouse, 2}, {D::S_Gassin, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const HomeEntry e = entryOf(c.kind);
        ASSERT_NE(e.deviceId, 0);
        Slots expected = slotIds();
        (c.slot == 0 ? expected.controller : c.slot == 1 ? expected.keyboard : expected.mouse) = e.deviceId;
        port->applyEntry(e);
        EXPECT_EQ(slotIds(), expected);
    }
    // The objects are the entries' own, not copies.
    const AllDeviceModel *gassin = nullptr;
    for (const AllDeviceModel &m : std::as_const(KDeviceManager::shared().devices))
        if (m.device == D::S_Gassin)
            gassin = &m;
    ASSERT_NE(gassin, nullptr);
    EXPECT_EQ(port->deviceHub()->connectedGamepadDevice.get(), gassin->connectedLundenDevice.data());
}

// No family is connected to the hub until the first device arrives; that
// device's family is connected before the hub identifies it, and a second
// arrival connects nothing twice.
TEST_F(HubWiring, FamiliesAreConnectedWhenTheFirstDeviceArrives)
{
    startHub();
    DeviceHub &hub = *port->deviceHub();
    const QByteArray shortReport(1, '\0');
    EXPECT_FALSE(hub.deliverToDataManager(DataManagerFamily::Mouse, shortReport));

    device(kMouse);
    scheduler.runDue();
    EXPECT_TRUE(hub.deliverToDataManager(DataManagerFamily::Mouse, shortReport));
    EXPECT_EQ(entryOf(D::Mouse).device, D::Mouse);

    hub.unregisterDataManager(DataManagerFamily::Mouse);
    device(kPlinket);
    scheduler.runDue();
    EXPECT_FALSE(hub.deliverToDataManager(DataManagerFamily::Mouse, shortReport));
    EXPECT_EQ(entryOf(D::S_Plinket).device, D::S_Plinket);
}

TEST_F(HubWiring, EntriesOfDevicesThatLeftChangeNothing)
{
    EmulatedDevice *plinket = device(kPlinket);
    device(kGassin);
    startHub();
    const HomeEntry gone = entryOf(D::S_Plinket);
    port->applyEntry(entryOf(D::S_Gassin));
    const Slots before = slotIds();
    backend.unplug(plinket);
    scheduler.runDue();

    port->applyEntry(gone);
    EXPECT_EQ(slotIds(), before);
    port->applyEntry(HomeEntry{D::S_Gassin}); // no device id
    EXPECT_EQ(slotIds(), before);
}

// Stepping through the carousel points the hub at the shown controller:
// the key-reporting switch of an activation reaches that device alone.
TEST_F(HubWiring, CarouselSelectionChoosesTheControllerThatIsAddressed)
{
    EmulatedDevice *plinket = device(kPlinket);
    EmulatedDevice *gassin = device(kGassin);
    launch();
    RootVC *home = delegate->windowController()->homePage();
    ASSERT_EQ(home->devices.size(), 2);

    for (int step = 0; step < 2; ++step) {
        const HomeEntry shown = home->devices.at(home->currentIndex);
        EXPECT_EQ(idOf(port->deviceHub()->connectedGamepadDevice), shown.deviceId);
        EXPECT_EQ(KDeviceManager::shared().connectedDevice, shown.device);
        if (shown.device == D::S_Gassin) {
            plinket->clearRecorded();
            gassin->clearRecorded();
            delegate->startKeyReporting();
            EXPECT_EQ(gassin->outputReports().size(), 1);
            EXPECT_TRUE(plinket->outputReports().isEmpty());
        }
        home->currentIndex == 0 ? home->stepRight() : home->stepLeft();
        settle();
    }
}

// The launch hands the catalogue's matching list to the monitor (the CFU
// mouse is on it), makes the two CFU device managers on the same backend
// and gives the home page its firmware check.
TEST_F(HubWiring, LaunchConfiguresTheCfuDevicesAndTheFirmwareCheck)
{
    EmulatedCfuDevice *mouse = nullptr;
    {
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = UpdateManager::mouseProductId;
        info.reportSize = 64;
        auto d = std::make_unique<EmulatedCfuDevice>(info);
        mouse = d.get();
        mouse->setReportDescriptor(mouse->cfuReportDescriptor());
        backend.plug(mouse);
        owned.push_back(std::move(d));
    }
    launch();
    UpdateManager *updates = UpdateManager::shared();
    ASSERT_NE(updates->deviceManager(), nullptr);
    ASSERT_NE(updates->deviceReceiverManager(), nullptr);
    EXPECT_EQ(updates->deviceManager()->configuration().productId, 0x5205);
    EXPECT_EQ(updates->deviceReceiverManager()->configuration().productId, 0x5206);
    EXPECT_EQ(updates->deviceManager()->backend(), &backend);
    ASSERT_EQ(updates->deviceManager()->devices().size(), 1);
    EXPECT_EQ(updates->deviceManager()->devices().first().id, mouse->info().id);
    EXPECT_TRUE(updates->deviceReceiverManager()->devices().isEmpty());

    RootVC *home = delegate->windowController()->homePage();
    ASSERT_TRUE(home->firmwareCheck);
    const int before = firmwareChecks;
    home->checkFirmwareUpdate(QStringLiteral("1.02"));
    EXPECT_EQ(firmwareChecks, before + 1);
}

// A device whose identification writes a query with the controller object
// the hub keeps for it, while its carousel entry holds another object of
// the same device: the query's answer ends its resends whether the answer
// comes before any card takes an object, after the card took the entry's
// own object, or after another device's card took the hub's controller. A
// query that is not answered is still sent again (three times) and then
// ends, and the object it went out with tells so, with or without a card
// shown. Each family's strict emulator answers.
// The shell's requests to a controller take their turn among its writes:
// asked while a field write is out (the controller answering 1.5 s late),
// each is written
// once the write and its save have ended, and each ends in its own answer:
// the write saved (no false time-out), the request answered.
TEST_F(HubWiring, TheShellsRequestsWaitForTheControllersWritesOut)
{
    using Outcome = DeviceHubPort::Outcome;
    using Ask = std::function<void(HidHubPort &, DeviceHubPort::Completion)>;
    struct Row {
        const char *what;
        Ask ask;
        quint16 command;
    };
    const Row rows[] = {
        {"the set-platform", [](HidHubPort &p, DeviceHubPort::Completion done) {
             p.sendControllerCommand(0x14, 0, {}, std::move(done));
         }, 0x14},
        {"the version query", [](HidHubPort &p, DeviceHubPort::Completion done) {
             p.sendControllerHeader({0x100}, std::move(done));
         }, 0x100},
    };
    // A controller the catalogue does not list, addressed as a Lunden.
    HidDeviceInfo info;
    info.vendorId = AppConfig::makerVendorId();
    info.productId = 0x0C0F;
    info.reportSize = 64;
    info.productName = QStringLiteral("Configuration test controller");
    auto made = std::make_unique<EmulatedConfigController>(info);
    EmulatedConfigController *controller = made.get();
    controller->setBlock(QByteArray(2768, '\0'));
    controller->answersHomeQueries = true;
    device(std::move(made));
    startHub();
    KDeviceManager::shared().setConnectedDevice(D::Lunden);
    port->hub()->connectedGamepadDevice = port->hub()->makeGamepadDevice(controller->info());
    scheduler.runUntilIdle();
    ASSERT_TRUE(port->hasController());
    FieldWrites::prepare();
    const ControllerFieldProfile profile = FieldWrites::rumbleOnly();
    const auto commands = [controller] { return FieldWrites::commandsWritten(*controller); };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        controller->clearRecorded();
        controller->setLatency(1500);
        QStringList ended;
        ControllerWriteSession::shared().writer(profile).writeRumbleLevels(
            3, 2, [&ended](const SlotFieldWriter::Result &res) { ended << (res ? "write" : "write failed"); });
        r.ask(*port, [&ended](Outcome o, const QByteArray &) {
            ended << (o == Outcome::Answered ? QStringLiteral("request") : QStringLiteral("request %1").arg(int(o)));
        });
        scheduler.advance(100);
        EXPECT_EQ(commands(), QList<quint16>{1}) << "the request went before the write's answer";
        scheduler.advance(6000);
        EXPECT_EQ(commands(), (QList<quint16>{1, 6, r.command}));
        scheduler.runUntilIdle();
        EXPECT_EQ(ended, (QStringList{"write", "request"}));
        controller->setLatency(0);
    }
    FieldWrites::end();
}

TEST_F(HubWiring, AnIdentityQueryEndsAtItsAnswerAndAnUnansweredOneIsRetriedToItsEnd)
{
    struct Family {
        const char *name;
        D kind;
        std::function<std::unique_ptr<EmulatedDevice>()> make;
    };
    const auto plinketPro = [](quint16 pid, const char *name) {
        return [pid, name] {
            return std::unique_ptr<EmulatedDevice>(
                std::make_unique<EmulatedPlinketPro>(DeviceEmulators::makerDevice(pid, QString::fromLatin1(name))));
        };
    };
    const Family families[] = {
        {"Brindle", D::S_Brindle, [] { return std::unique_ptr<EmulatedDevice>(BrindleEmulators::make(D::S_Brindle)); }},
        {"PlinketPro receiver 2085", D::S_PlinketProReceiver, plinketPro(0x2085, "Kestrune PlinketPro Receiver")},
        {"PlinketPro receiver 2064", D::S_PlinketProReceiver, plinketPro(0x2064, "Kestrune PlinketPro Receiver")},
        {"PlinketPro", D::S_PlinketPro, plinketPro(0x2062, "Kestrune PlinketPro")},
    };
    enum class Take { None, EntrysObject, AnotherDevice };
    struct Timing {
        const char *name;
        int latencyMs; // -1: never answered
        Take take;     // what a card takes right after the plug
        int queries;   // the identity query's writes in all
    };
    const Timing timings[] = {
        {"answered at once", 0, Take::None, 1},
        {"answered at once, card shown after", 0, Take::EntrysObject, 1},
        {"answered late, the card took the entry's object", 1500, Take::EntrysObject, 1},
        {"answered late, another device's card shown", 1500, Take::AnotherDevice, 1},
        {"answered late, no card", 1500, Take::None, 1},
        {"not answered, no card", -1, Take::None, 4},
        {"not answered, the card took the entry's object", -1, Take::EntrysObject, 4},
    };
    for (const Family &f : families) {
        for (const Timing &t : timings) {
            SCOPED_TRACE(std::string(f.name) + ", " + t.name);
            KDeviceManager::shared().setDevices({});
            port = std::make_unique<HidHubPort>();
            EmulatedDevice *other = t.take == Take::AnotherDevice ? device(kGassin) : nullptr;
            auto made = f.make();
            EmulatedDevice *d = made.get();
            if (t.latencyMs < 0)
                d->setSilent(true);
            else
                d->setLatency(t.latencyMs);
            device(std::move(made));
            startHub();
            auto *hub = qobject_cast<HIDManager *>(port->deviceHub());
            ASSERT_NE(hub, nullptr);
            const HomeEntry entry = entryOf(f.kind);
            ASSERT_NE(entry.deviceId, 0);
            const auto identifying = hub->identifyingController(entry.deviceId);
            ASSERT_TRUE(identifying);
            ASSERT_FALSE(d->outputReports().isEmpty());
            const QByteArray query = d->outputReports().first();
            QList<GamepadDevice::Failure> failures;
            QObject::connect(identifying.get(), &GamepadDevice::requestFailed, port.get(),
                             [&failures](GamepadDevice::Failure failure) { failures << failure; });
            if (t.take == Take::EntrysObject)
                port->applyEntry(entry);
            else if (t.take == Take::AnotherDevice)
                port->applyEntry(entryOf(D::S_Gassin));
            if (t.take != Take::None) {
                ASSERT_TRUE(hub->connectedGamepadDevice);
                ASSERT_NE(hub->connectedGamepadDevice, identifying);
                EXPECT_EQ(hub->connectedGamepadDevice->deviceId() == entry.deviceId, t.take == Take::EntrysObject);
            }

            scheduler.advance(20000);
            EXPECT_EQ(d->outputReports().count(query), t.queries);
            EXPECT_FALSE(identifying->isWaitingForResponse());
            EXPECT_EQ(failures, t.latencyMs < 0 ? QList{GamepadDevice::Failure::TimedOut} : QList<GamepadDevice::Failure>{});

            port.reset();
            for (EmulatedDevice *plugged : {d, other})
                if (plugged && plugged->isPlugged())
                    backend.unplug(plugged);
            scheduler.runDue();
        }
    }
}

// A request of the shell (the home page's questions, the set-platform
// before a page) asked while a write to the controller is out waits for
// it: written once the write lets the controller's line go, its time-out
// counted from then; one whose controller goes while it waits ends so,
// unwritten. With the line free it is written at once.
TEST_F(HubWiring, AShellRequestWaitsForTheControllersWriteOut)
{
    using O = DeviceHubPort::Outcome;
    enum class Then { NothingOut, WriteEnds, ControllerGoes };
    struct Case {
        const char *what;
        Then then;
        std::optional<O> outcome; // after the line's holder has had 5 s
        std::optional<O> later;   // answerTimeoutMs - 1 s after that, and 2 s more
        std::optional<O> last;
        int writes; // the request and its resends
    };
    const Case cases[] = {
        {"no write out (guard)", Then::NothingOut, std::nullopt, O::TimedOut, O::TimedOut, 4},
        {"the write ends after 5 s", Then::WriteEnds, std::nullopt, std::nullopt, O::TimedOut, 4},
        {"the controller goes while it waits", Then::ControllerGoes, O::DeviceRemoved, O::DeviceRemoved,
         O::DeviceRemoved, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KDeviceManager::shared().setDevices({});
        port = std::make_unique<HidHubPort>();
        EmulatedDevice *d = device(kGassin);
        d->setSilent(true);
        startHub();
        port->applyEntry(entryOf(D::S_Gassin));
        ASSERT_TRUE(port->deviceHub()->connectedGamepadDevice);
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
        QObject write;
        if (c.then != Then::NothingOut)
            line->hold(&write, [] {});
        const qsizetype before = d->outputReports().size();
        std::optional<O> heard;
        port->sendControllerHeader({0x100}, [&heard](O o, const QByteArray &) { heard = o; });
        EXPECT_EQ(d->outputReports().size(), before + (c.then == Then::NothingOut ? 1 : 0));
        scheduler.advance(5000);
        if (c.then == Then::ControllerGoes)
            backend.unplug(d);
        scheduler.runDue();
        EXPECT_EQ(heard, c.outcome);
        line->letGo(&write);
        scheduler.advance(DeviceHubPort::answerTimeoutMs - 1000);
        EXPECT_EQ(heard, c.later);
        scheduler.advance(2000);
        EXPECT_EQ(heard, c.last);
        EXPECT_EQ(d->outputReports().size() - before, c.writes);
        port.reset();
        if (d->isPlugged())
            backend.unplug(d);
        scheduler.runDue();
    }
}

// The key-reporting switch asked of one controller while a write to it is
// out, and the carousel turned to another controller before its turn: it
// is written, in its turn, to the controller it was asked of, framed as
// that controller's; the other receives nothing.
TEST_F(HubWiring, AKeyReportingSwitchWaitingItsTurnGoesToTheControllerItWasAskedOf)
{
    KDeviceManager::shared().setDevices({});
    port = std::make_unique<HidHubPort>();
    EmulatedDevice *gassin = device(kGassin);
    EmulatedDevice *plinket = device(kPlinket);
    startHub();
    port->applyEntry(entryOf(D::S_Gassin));
    port->setConnectedDevice(D::S_Gassin);
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    QObject write;
    line->hold(&write, [] {});
    gassin->clearRecorded();
    plinket->clearRecorded();
    std::optional<DeviceHubPort::Outcome> heard;
    port->sendKeyReportingSwitch(entryOf(D::S_Gassin), true,
                                 [&heard](DeviceHubPort::Outcome o, const QByteArray &) { heard = o; });
    // The carousel turned while the switch waits.
    port->applyEntry(entryOf(D::S_Plinket));
    port->setConnectedDevice(D::S_Plinket);
    line->letGo(&write);
    scheduler.advance(DeviceHubPort::answerTimeoutMs + 1000);
    const auto switches = [](const EmulatedDevice *d) {
        int n = 0;
        for (const QByteArray &r : d->outputReports())
            if (r.startsWith(QByteArray::fromHex("81040700")))
                ++n;
        return n;
    };
    EXPECT_GT(switches(gassin), 0) << "the controller asked of did not get its switch";
    EXPECT_EQ(switches(plinket), 0) << "the controller shown got the switch";
    EXPECT_TRUE(heard.has_value());
    port.reset();
    for (EmulatedDevice *d : {gassin, plinket})
        if (d->isPlugged())
            backend.unplug(d);
    scheduler.runDue();
}

// A keyboard's key-reporting switch asked of its card (an SNorrow's, as its
// card asks for the battery; a Pavlin's, as its profile page opens) while
// a request of that keyboard is out on its line (another family's turn,
// or one of the keyboard family's own, such as a key save's switch
// answered late): it waits for that request's end without taking its
// answer, then goes to that keyboard, whichever card the carousel turned
// to meanwhile, and is told once how it ended; asked of a keyboard
// unplugged while it waits, it ends as disconnected. The keyboard beside
// receives nothing.
TEST_F(HubWiring, AKeyboardsKeyReportingSwitchGoesToItsKeyboardInItsTurn)
{
    struct Row {
        const char *name;
        const char *asked;
        D askedKind;
        DataManagerFamily family; // of the request out on the keyboard's line
        // The request out is one of the keyboard family's own (an SNorrow
        // transaction, a Pavlin operation), else another's turn of the line.
        bool familysOwn;
        const char *beside;
        D besideKind;
        bool unplugWhileWaiting;
    };
    using O = DeviceHubPort::Outcome;
    const Row rows[] = {
        {"an SNorrow beside a Pavlin", "norrow-keyboard", D::S_NorrowKeyBoard, DataManagerFamily::Mouse, false,
         "pavlin-keyboard", D::PavlinKeyBoard, false},
        {"an SNorrow behind its own transaction", "norrow-keyboard", D::S_NorrowKeyBoard, DataManagerFamily::SNorrowKB,
         true, "pavlin-keyboard", D::PavlinKeyBoard, false},
        {"a Pavlin beside an SNorrow", "pavlin-keyboard", D::PavlinKeyBoard, DataManagerFamily::Mouse, false,
         "norrow-keyboard", D::S_NorrowKeyBoard, false},
        {"a Pavlin behind its own operation", "pavlin-keyboard", D::PavlinKeyBoard, DataManagerFamily::PavlinKB, true,
         "norrow-keyboard", D::S_NorrowKeyBoard, false},
        {"an SNorrow unplugged while it waits", "norrow-keyboard", D::S_NorrowKeyBoard, DataManagerFamily::SNorrowKB,
         false, "pavlin-keyboard", D::PavlinKeyBoard, true},
        {"a Pavlin unplugged while it waits", "pavlin-keyboard", D::PavlinKeyBoard, DataManagerFamily::PavlinKB, false,
         "norrow-keyboard", D::S_NorrowKeyBoard, true},
    };
    const auto switches = [](const EmulatedDevice *d) {
        int n = 0;
        for (const QByteArray &r : d->outputReports())
            if (r.startsWith(QByteArray::fromHex("810408")))
                ++n;
        return n;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KDeviceManager::shared().setDevices({});
        port = std::make_unique<HidHubPort>();
        EmulatedDevice *asked = device(DeviceEmulators::make(QString::fromLatin1(row.asked)));
        EmulatedDevice *beside = device(DeviceEmulators::make(QString::fromLatin1(row.beside)));
        startHub();
        const HomeEntry entry = entryOf(row.askedKind);
        port->applyEntry(entry);
        port->setConnectedDevice(row.askedKind);
        // A request of that keyboard out on its line.
        DeviceHub *hub = port->deviceHub();
        const std::shared_ptr<DeviceLine> line = hub->line(entry.deviceId);
        std::optional<DeviceLine::Turn> out;
        std::function<void()> endOut;
        if (!row.familysOwn) {
            out = line->ask(row.family, [](DeviceLine::Turn) {});
            endOut = [&] { line->end(*out); };
        } else if (row.family == DataManagerFamily::SNorrowKB) {
            SNorrowKBDataManager *data = SNorrowKBDataManager::of(hub);
            data->onKeyboard(hub->connectedPavlinKBDevice.get(), [&] {
                data->transaction([&endOut](const SNorrowKBDataManager::End &end) { endOut = end; });
            });
        } else {
            PavlinAnswerTurn::inTurn(hub, KeyboardTarget(hub->connectedPavlinKBDevice), hub,
                                     [&endOut](const TurnQueue::End &end) { endOut = [end] { end(true, {}); }; })(
                [](bool, const QString &) {});
        }
        scheduler.runDue();
        ASSERT_TRUE(endOut) << "the request out did not start";
        asked->clearRecorded();
        beside->clearRecorded();
        QList<DeviceHubPort::Outcome> heard;
        port->sendKeyReportingSwitch(entry, true,
                                     [&heard](DeviceHubPort::Outcome o, const QByteArray &) { heard << o; });
        // The carousel turned while the switch waits.
        port->applyEntry(entryOf(row.besideKind));
        port->setConnectedDevice(row.besideKind);
        scheduler.advance(100);
        EXPECT_EQ(switches(asked), 0) << "written while another request of the keyboard was out";
        // Unplugged, the request out ends as its family hears the removal.
        if (row.unplugWhileWaiting)
            backend.unplug(asked);
        endOut();
        scheduler.advance(5000);
        if (!row.unplugWhileWaiting) {
            ASSERT_EQ(switches(asked), 1);
            const QByteArray *sent = nullptr;
            for (const QByteArray &r : asked->outputReports())
                if (r.startsWith(QByteArray::fromHex("810408")))
                    sent = &r;
            ASSERT_NE(sent, nullptr);
            EXPECT_EQ(sent->mid(3, 2), QByteArray::fromHex("0000")) << "not the off switch";
        }
        EXPECT_TRUE(beside->outputReports().isEmpty())
            << "the keyboard beside was sent " << beside->outputReports().size() << " reports";
        ASSERT_EQ(heard.size(), 1);
        if (row.unplugWhileWaiting)
            EXPECT_TRUE(heard[0] == O::DeviceRemoved || heard[0] == O::NoDevice) << int(heard[0]);
        else
            EXPECT_EQ(heard[0], O::Answered);
        port.reset();
        for (EmulatedDevice *d : {asked, beside})
            if (d->isPlugged())
                backend.unplug(d);
        scheduler.runDue();
    }
}

// The set-platform asked of one controller (before its page opens) while a
// write to it is out, and the carousel turned to another controller on
// another platform before its turn: it names the platform shown as it was
// asked, and goes to the controller it was asked of.
TEST_F(HubWiring, ASetPlatformWaitingItsTurnNamesThePlatformItWasAskedOn)
{
    KDeviceManager::shared().setDevices({});
    port = std::make_unique<HidHubPort>();
    EmulatedDevice *gassin = device(kGassin);
    EmulatedDevice *plinket = device(kPlinket);
    startHub();
    port->applyEntry(entryOf(D::S_Gassin));
    port->setConnectedDevice(D::S_Gassin);
    port->setCurrentPlatform(int(GamepadMode::xinputMode));
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    QObject write;
    line->hold(&write, [] {});
    gassin->clearRecorded();
    plinket->clearRecorded();
    port->sendControllerCommand(0x14, 0, {}, {});
    // The carousel turned while it waits.
    port->applyEntry(entryOf(D::S_Plinket));
    port->setConnectedDevice(D::S_Plinket);
    port->setCurrentPlatform(int(GamepadMode::switchMode));
    line->letGo(&write);
    scheduler.advance(DeviceHubPort::answerTimeoutMs + 1000);
    const auto setPlatforms = [](const EmulatedDevice *d) {
        QList<QByteArray> out;
        for (const QByteArray &r : d->outputReports())
            if (r.startsWith(QByteArray::fromHex("81041400")))
                out << r.mid(4, 2).toHex();
        return out;
    };
    const QList<QByteArray> sent = setPlatforms(gassin);
    ASSERT_FALSE(sent.isEmpty()) << "the controller asked of did not get its set-platform";
    for (const QByteArray &params : sent)
        EXPECT_EQ(params, "0300") << "named another platform than the one shown as it was asked";
    EXPECT_TRUE(setPlatforms(plinket).isEmpty()) << "the controller shown got the set-platform";
    port.reset();
    for (EmulatedDevice *d : {gassin, plinket})
        if (d->isPlugged())
            backend.unplug(d);
    scheduler.runDue();
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// A removal closes the loading and text overlays; the hub's messages show
// as toasts of 1.5 s.
TEST_F(HubWiring, RemovalClosesOverlaysAndHubMessagesShowAsToasts)
{
    EmulatedDevice *gassin = device(kGassin);
    launch();
    QWidget *host = topContentView();
    Hud::shared()->showLoading(host);
    Hud::shared()->showText(QStringLiteral("writing"), host);
    ASSERT_TRUE(Hud::shared()->loadHud()->isShowing());
    ASSERT_TRUE(Hud::shared()->textHud()->isShowing());
    backend.unplug(gassin);
    scheduler.runDue();
    EXPECT_FALSE(Hud::shared()->loadHud() && Hud::shared()->loadHud()->isShowing());
    EXPECT_FALSE(Hud::shared()->textHud() && Hud::shared()->textHud()->isShowing());

    QStringList toasts;
    QObject::connect(Hud::shared(), &Hud::toastShown, port.get(), [&toasts](const QString &t) { toasts << t; });
    emit port->deviceHub()->receiverManager().toastRequested(QStringLiteral("固件更新成功"));
    ASSERT_EQ(toasts, QStringList{L(QStringLiteral("固件更新成功"))});
    const auto shownToasts = [] {
        int n = 0;
        for (auto *v : topContentView()->findChildren<ProgressHudView *>())
            n += v->mode() == ProgressHudView::Mode::Text && v->isShowing();
        return n;
    };
    EXPECT_EQ(shownToasts(), 1);
    scheduler.advance(1499);
    EXPECT_EQ(shownToasts(), 1);
    scheduler.advance(1);
    EXPECT_EQ(shownToasts(), 0);
}

} // namespace
