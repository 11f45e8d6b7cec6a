#include "ShellHarness.h"

#include "kit/PlaceholderPage.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/DataManagerFamily.h"
#include "device/DeviceHub.h"
#include "device/DeviceLine.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/KDeviceManager.h"
#include "device/SDeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/BaseKeyView.h"
#include "kit/Hud.h"
#include "kit/KImageButtons.h"
#include "kit/KOpenConfigView.h"
#include "models/corvat/CorvatProfile.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QTest>

namespace {

QList<quint16> commandsOf(const EmulatedDevice *d)
{
    QList<quint16> out;
    for (const WrittenHeader &w : controllerWrites(d))
        out << w.cmd;
    return out;
}

bool wrote(const EmulatedDevice *d, const QByteArray &prefix)
{
    for (const QByteArray &r : d->outputReports())
        if (r.startsWith(prefix))
            return true;
    return false;
}

} // namespace

// The home page's queries against emulated devices through the real hub.
class DeviceQueries : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->home()->firmwareCheck = [this](int type, double version, int beta, auto done) {
            checks.append({type, version, beta});
            done(version < 2.0);
        };
        QObject::connect(h->home(), &RootVC::toastRequested, [this](const QString &t) { toasts << t; });
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }
    // Shows the first carousel entry `pick` takes; false when none does.
    bool showFirst(const std::function<bool(const HomeEntry &)> &pick)
    {
        RootVC *home = h->home();
        for (int i = 0; i < home->devices.size(); ++i) {
            if (!pick(home->devices[i]))
                continue;
            home->currentIndex = i;
            home->syncConnectedDeviceKind();
            home->reloadDevices();
            h->settle();
            return true;
        }
        return false;
    }
    // Shows the carousel entry of `kind`.
    void show(DeviceType kind)
    {
        if (!showFirst([kind](const HomeEntry &e) { return e.device == kind; }))
            FAIL() << "no entry of " << deviceTypeName(kind).toStdString();
    }
    // Shows the carousel card of device `d` (of two of one kind, the one
    // asked for).
    bool showDevice(const EmulatedDevice *d)
    {
        return showFirst([id = d->info().id](const HomeEntry &e) { return e.deviceId == id; });
    }
    struct Check {
        int type;
        double version;
        int beta;
    };
    std::unique_ptr<ShellHarness> h;
    QList<Check> checks;
    QStringList toasts;
};

TEST_F(DeviceQueries, WirelessCorvatShowsEditionVersionAndBatteryFromItsVersionAnswer)
{
    EmulatedHomeController *corvat = h->makeController("corvat-wireless");
    corvat->battery = 55;
    corvat->version = 105;
    corvat->edition = 2;
    h->plug(corvat);
    h->settle();
    ASSERT_TRUE(h->carousel().contains(DeviceType::Corvat));
    corvat->clearRecorded();
    checks.clear();
    show(DeviceType::Corvat);
    // Wireless: the configuration read, then (0.1 s later) the version query.
    const QList<quint16> cmds = commandsOf(corvat);
    EXPECT_TRUE(cmds.contains(0x121));
    EXPECT_TRUE(cmds.contains(0xC1));
    EXPECT_LT(cmds.indexOf(0x121), cmds.indexOf(0xC1));
    EXPECT_FALSE(wrote(corvat, QByteArray::fromHex("8105002101"))) << "the edition request is for USB only";
    EXPECT_EQ(GamepadManager::shared().corvatEditionNumber, 2);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 2);
    EXPECT_EQ(h->home()->titleLb->text(), SDeviceType::displayNameFor(DeviceType::Corvat, 2));
    ASSERT_FALSE(checks.isEmpty());
    EXPECT_EQ(checks.last().type, rawValue(DeviceType::Corvat));
    EXPECT_DOUBLE_EQ(checks.last().version, 1.05);
    EXPECT_TRUE(h->home()->configView->newVersion->isVisibleTo(h->home()->configView));
    EXPECT_EQ(h->home()->configView->batteryLb->text(), "55");
}

TEST_F(DeviceQueries, UsbCorvatAsksItsEditionAndItsStoredVersionFillsItsEntry)
{
    EmulatedHomeController *corvat = h->makeController("corvat");
    corvat->edition = 3;
    corvat->version = 112;
    corvat->beta = 4;
    h->plug(corvat);
    h->settle();
    ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::Corvat});
    // The edition request 00 21 01 with report id and packet byte.
    EXPECT_TRUE(wrote(corvat, QByteArray::fromHex("8105002101")));
    EXPECT_EQ(GamepadManager::shared().corvatEditionNumber, 3);
    EXPECT_EQ(SDeviceType::shared().type, DeviceType::Corvat);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 3);
    // 0xC1 is answered by the boot answer, which asks for the version
    // (0x100); the version record names the controller's product id, so the
    // hub's entry of that controller takes the version.
    const QList<quint16> cmds = commandsOf(corvat);
    EXPECT_LT(cmds.indexOf(0xC1), cmds.indexOf(0x100));
    const QList<HomeEntry> entries = h->hub.devices();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0].controllerPid, 0x310B);
    EXPECT_EQ(entries[0].version, 112);
    EXPECT_EQ(entries[0].beta, 4);
    EXPECT_EQ(entries[0].pid, 0x310B);
}

// The launcher's Corvat variants: the edition the controller answers (byte 4
// of the 00 21 01 answer) becomes the variant the Corvat pages and the
// configuration overlay draw by.
TEST_F(DeviceQueries, EachCorvatVariantSetsTheVariantThePagesDrawBy)
{
    const struct {
        const char *emulator;
        int variant;
        const char *overlayPicture;
    } cases[] = {{"corvat", 1, "OpenPlat_1"}, {"corvat-m", 2, "cobbet-m1"}, {"corvat-x", 3, "cobbet-x1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.emulator);
        TearDown();
        SetUp();
        GamepadManager::shared().corvatEditionNumber = 0;
        EmulatedHomeController *corvat = h->makeController(c.emulator);
        ASSERT_NE(corvat, nullptr);
        h->plug(corvat);
        h->settle();
        ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::Corvat});
        EXPECT_EQ(CorvatProfile::variant(), c.variant);
        ASSERT_TRUE(KOpenConfigView::typeCobbetProvider);
        EXPECT_EQ(KOpenConfigView::platformImageName(0, KOpenConfigView::typeCobbetProvider()),
                  QString::fromLatin1(c.overlayPicture));
    }
    KOpenConfigView::typeCobbetProvider = nullptr;
    GamepadManager::shared().corvatEditionNumber = 0;
}

TEST_F(DeviceQueries, ListVersionFillsOnlyTheEntryOfTheControllerThatAnswered)
{
    EmulatedHomeController *corvat = h->makeController("corvat");
    corvat->version = 150;
    EmulatedHomeController *gassin = h->makeController("sgassin");
    h->plug(corvat);
    h->settle();
    h->plug(gassin);
    h->settle();
    ASSERT_EQ(h->hub.devices().size(), 2);
    // Each has given its own version; now the Gassin, on show, is asked for
    // its version and answers a record that names its product id.
    ASSERT_TRUE(showDevice(gassin));
    gassin->silentCommands = {0x100};
    h->hub.sendControllerHeader({0x100});
    h->settle(10);
    QByteArray answer = QByteArray::fromHex("0200") + GamepadHeader::commandBytes(4, 0x100, 6)
                        + QByteArray::fromHex("7b0000000f60");
    gassin->reply(answer.leftJustified(64, '\0'));
    h->settle();
    for (const HomeEntry &e : h->hub.devices()) {
        SCOPED_TRACE(deviceTypeName(e.device).toStdString());
        EXPECT_EQ(e.version, e.device == DeviceType::S_Gassin ? 123 : 150);
    }
}

// Two controllers on the carousel: the first's answers to the home page's
// queries come 2.5 s late, and the carousel turns to the second meanwhile,
// which answers at once. Each query ends in its own controller's answer:
// the card shows the second's, and the first's late answers, when they
// come, end the first's queries (the version its entry takes) and change
// nothing on the second's card.
TEST_F(DeviceQueries, EachControllersLateAnswersEndOnlyItsOwnQueries)
{
    struct Row {
        const char *what;
        const char *first;
        const char *second;
        DeviceType secondKind;
    };
    const Row rows[] = {
        {"two USB Corvats: the edition and the version", "corvat", "corvat", DeviceType::Corvat},
        {"an S_Gassin, then a Corvat: the versions", "sgassin", "corvat", DeviceType::Corvat},
        {"a Corvat, then an S_Gassin: the versions", "corvat", "sgassin", DeviceType::S_Gassin},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        TearDown();
        SetUp();
        GamepadManager::shared().corvatEditionNumber = 0;
        EmulatedHomeController *first = h->makeController(r.first);
        EmulatedHomeController *second = h->makeController(r.second);
        first->edition = 2;
        first->version = 105;
        second->edition = 3;
        second->version = 123;
        h->plug(first);
        h->settle();
        h->plug(second);
        h->settle();
        ASSERT_EQ(h->hub.devices().size(), 2);
        // Ask the first anew, late, and turn to the second before it answers.
        first->setLatency(2500);
        ASSERT_TRUE(showDevice(first));
        checks.clear();
        ASSERT_TRUE(showDevice(second));
        h->settle(4000);
        if (r.secondKind == DeviceType::Corvat) {
            EXPECT_EQ(GamepadManager::shared().corvatEditionNumber, 3);
            EXPECT_EQ(h->home()->titleLb->text(), SDeviceType::displayNameFor(DeviceType::Corvat, 3));
        }
        for (const Check &c : checks)
            EXPECT_DOUBLE_EQ(c.version, 1.23) << "a firmware check of the first's version on the second's card";
        // Each entry took its own controller's version.
        int firsts = 0;
        for (const HomeEntry &e : h->hub.devices()) {
            const bool isFirst = e.deviceId == first->info().id;
            firsts += isFirst ? 1 : 0;
            EXPECT_EQ(e.version, isFirst ? 105 : 123) << deviceTypeName(e.device).toStdString();
        }
        EXPECT_EQ(firsts, 1);
    }
    GamepadManager::shared().corvatEditionNumber = 0;
}

TEST_F(DeviceQueries, ShortAnswersAreIgnored)
{
    EmulatedHomeController *corvat = h->makeController("corvat");
    corvat->silentCommands = {0xC1, 0x100};
    h->plug(corvat);
    h->settle();
    const QString title = h->home()->titleLb->text();
    const int edition = GamepadManager::shared().corvatEditionNumber;
    checks.clear();
    // Reports too short for the version (0x121) and edition answers.
    for (const char *bytes : {"02 00 04 00 21 01 05 00 00 00 00 00 00 00 00 00 00 00 37 69", "02 22 69 00 00",
                              "02 22"}) {
        corvat->reply(hexBytes(bytes));
        h->settle();
    }
    EXPECT_TRUE(checks.isEmpty());
    EXPECT_EQ(h->home()->titleLb->text(), title);
    EXPECT_EQ(GamepadManager::shared().corvatEditionNumber, edition);
}

TEST_F(DeviceQueries, LateAnswerForAnEntryNoLongerShownIsIgnored)
{
    EmulatedHomeController *corvat = h->makeController("corvat");
    h->plug(h->makeDevice("lunden"));
    h->settle();
    h->plug(corvat);
    h->settle();
    ASSERT_EQ(h->carousel(), (QList<DeviceType>{DeviceType::Corvat, DeviceType::Lunden}));
    h->home()->stepRight();
    h->settle();
    EXPECT_EQ(h->home()->currentIndex, 1);
    const QString lundenTitle = h->home()->titleLb->text();
    checks.clear();
    QByteArray late(64, '\0');
    late[0] = 0x02;
    late[1] = 0x22;
    late[2] = 0x69;
    late[6] = 0x03;
    corvat->reply(late);
    h->settle();
    EXPECT_EQ(h->home()->titleLb->text(), lundenTitle);
    EXPECT_TRUE(checks.isEmpty());
}

TEST_F(DeviceQueries, LundenEditionFromItsAnswerOrItsPlainTitleWhenSilent)
{
    EmulatedHomeController *lunden = h->makeController("lunden");
    lunden->edition = 3;
    h->plug(lunden);
    h->settle(10);
    h->settle();
    const QList<quint16> cmds = commandsOf(lunden);
    EXPECT_TRUE(cmds.contains(0xC1));
    EXPECT_LT(cmds.indexOf(0xC1), cmds.indexOf(0xC0));
    EXPECT_EQ(SDeviceType::shared().type, DeviceType::Lunden);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 3);

    lunden->silentCommands = {0xC0, 0xC1};
    SDeviceType::shared().currentNumber = 7;
    h->home()->queryCurrentDevice();
    h->settle(150); // 0.45 s
    EXPECT_EQ(SDeviceType::shared().currentNumber, 7);
    h->settle(200); // 1.05 s
    EXPECT_EQ(SDeviceType::shared().currentNumber, 0);
    EXPECT_EQ(h->home()->titleLb->text(), SDeviceType::displayNameFor(DeviceType::Lunden, 0));
}

TEST_F(DeviceQueries, GassinAsksItsWorkModeAndModeZeroGetsTheSwitchCard)
{
    EmulatedHomeController *normal = h->makeController("sgassin");
    h->plug(normal);
    h->settle();
    ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Gassin});
    // The work-mode request 04 05 01 00 with report id, no packet byte.
    EXPECT_TRUE(wrote(normal, QByteArray::fromHex("8104050100")));
    ASSERT_NE(h->home()->configView, nullptr);
    EXPECT_FALSE(h->home()->configView->model.isSwitchJump);
    EXPECT_EQ(h->home()->configView->buttonSet(h->home()->configView->model).buttons.size(), 3);
    h->unplug(normal);
    h->settle();

    h->plug(h->makeDevice("sgassin-switch"));
    h->settle();
    ASSERT_NE(h->home()->configView, nullptr);
    EXPECT_TRUE(h->home()->configView->model.isSwitchJump);
    EXPECT_EQ(h->home()->configView->buttonSet(h->home()->configView->model).buttons.size(), 2);
}

TEST_F(DeviceQueries, LundenInItsBootloaderGetsTheBootCard)
{
    h->plug(h->makeDevice("lunden-boot"));
    h->settle();
    // The product-id answer 0x6009 (command 0, parameter 8) to the query the
    // Gassin card makes after 1 s.
    EXPECT_EQ(h->hub.connectedDevice(), DeviceType::LundenBoot);
    EXPECT_EQ(h->home()->titleLb->text(), L("Lunden"));
    EXPECT_EQ(h->home()->keyImg->imageName(), "lunden");
    ASSERT_NE(h->home()->configView, nullptr);
    EXPECT_TRUE(h->home()->configView->upgradeBtn->isVisible());
    QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
    h->settle();
    BaseVC *page = h->home()->currentChildViewController.data();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->metaObject()->className(), "LundenUpdateVC");
}

TEST_F(DeviceQueries, OrletAsksItsVersionAndItsCheckPageNeedsFirmware104)
{
    struct Case {
        int version;
        bool opens;
    };
    for (const Case c : {Case{103, false}, Case{104, true}}) {
        SCOPED_TRACE(c.version);
        EmulatedHomeController *orlet = h->makeController("orlet");
        orlet->version = c.version;
        h->plug(orlet);
        h->settle();
        ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Orlet});
        EXPECT_TRUE(wrote(orlet, QByteArray::fromHex("810521")));
        ASSERT_FALSE(checks.isEmpty());
        EXPECT_DOUBLE_EQ(checks.last().version, c.version / 100.0);
        toasts.clear();
        h->home()->configClicked();
        h->settle();
        // The page itself, or its placeholder where no test before this one
        // registered the families' pages.
        BaseVC *page = h->home()->currentChildViewController.data();
        const auto *placeholder = qobject_cast<PlaceholderPage *>(page);
        const QString opened = placeholder ? placeholder->pageClass()
                               : page      ? QString::fromLatin1(page->metaObject()->className())
                                           : QString();
        if (c.opens) {
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(opened, "SWendleJoyStickCheckVC");
            page->dismiss();
            h->settle();
        } else {
            EXPECT_EQ(page, nullptr);
            EXPECT_EQ(toasts, QStringList{L("请将固件更新到最新版本")});
            EXPECT_TRUE(h->home()->isCurrentVC);
        }
        h->unplug(orlet);
        h->settle();
    }
}

// A controller whose version record does not come: the check page says
// so, as it does outside D-input mode, and the home page stays live.
TEST_F(DeviceQueries, OrletWithoutAVersionAnswerSaysTheControllerDidNotAnswer)
{
    EmulatedHomeController *orlet = h->makeController("orlet");
    h->plug(orlet);
    h->settle();
    ASSERT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Orlet});
    orlet->setSilent(true);
    toasts.clear();
    h->home()->configClicked();
    h->settle(5000);
    EXPECT_EQ(h->home()->currentChildViewController, nullptr);
    EXPECT_EQ(toasts, QStringList{L("设备没有响应，请重新连接后再试")});
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_TRUE(h->home()->isCurrentVC);
}

TEST_F(DeviceQueries, ReceiversAndTheHomePageSwitchKeyReportingOff)
{
    // A Lunden receiver gets nothing (its kind has no switch); the wireless
    // Lunden behind it is found.
    EmulatedHomeController *receiver = h->makeController("lunden-receiver");
    h->plug(receiver);
    h->settle();
    EXPECT_TRUE(h->carousel().contains(DeviceType::Lunden));
    show(DeviceType::LundenReceiver);
    receiver->clearRecorded();
    h->home()->queryCurrentDevice();
    h->settle(10);
    EXPECT_FALSE(commandsOf(receiver).contains(7));
}

// The SNorrow keyboard's card switches its key reports off as it is shown.
// Shown while a request of that keyboard is out on its line (a key save
// outliving its page), the switch waits for it; the carousel turned to a
// Pavlin keyboard meanwhile, it still goes to the SNorrow, once, and the
// Pavlin is sent no switch.
TEST_F(DeviceQueries, AKeyboardCardsKeyReportSwitchWaitsForItsLineAndGoesToItsKeyboard)
{
    EmulatedDevice *snorrow = h->makeDevice(QStringLiteral("norrow-keyboard"));
    EmulatedDevice *pavlin = h->makeDevice(QStringLiteral("pavlin-keyboard"));
    h->plug(snorrow);
    h->plug(pavlin);
    h->settle();
    const std::shared_ptr<DeviceLine> line = h->hub.deviceHub()->line(snorrow->info().id);
    const DeviceLine::Turn out = line->ask(DataManagerFamily::SNorrowKB, [](DeviceLine::Turn) {});
    const auto switches = [](const EmulatedDevice *d) {
        int n = 0;
        for (const QByteArray &r : d->outputReports())
            n += r.startsWith(QByteArray::fromHex("810408")) ? 1 : 0;
        return n;
    };
    snorrow->clearRecorded();
    pavlin->clearRecorded();
    show(DeviceType::S_NorrowKeyBoard);
    EXPECT_EQ(switches(snorrow), 0) << "written while another request of the keyboard was out";
    show(DeviceType::PavlinKeyBoard);
    line->end(out);
    h->settle(5000);
    EXPECT_EQ(switches(snorrow), 1);
    EXPECT_TRUE(wrote(snorrow, QByteArray::fromHex("81040800"))) << "not the off switch";
    EXPECT_EQ(switches(pavlin), 0) << "the keyboard shown got the switch";
}

// A silent controller while its configuration page is being opened: a
// message, the page uncovered, the home page still live.
TEST_F(DeviceQueries, GassinSettingsWithASilentControllerShowAMessageAndUncover)
{
    EmulatedHomeController *gassin = h->makeController("sgassin");
    gassin->silentCommands = {0x14};
    h->plug(gassin);
    h->settle();
    h->home()->configClicked();
    h->settle(100);
    EXPECT_TRUE(Hud::shared()->isLoadingVisible());
    EXPECT_EQ(h->home()->currentChildViewController, nullptr);
    h->settle(3000);
    EXPECT_EQ(toasts, QStringList{L("设备没有响应，请重新连接后再试")});
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_EQ(h->home()->currentChildViewController, nullptr);
    EXPECT_EQ(h->home()->overlayView, nullptr);
    EXPECT_TRUE(h->home()->isCurrentVC);
    EXPECT_EQ(h->hub.pendingRequests(), 0);
    // Still refreshing: a language change asks the device again.
    gassin->clearRecorded();
    h->home()->refreshUI();
    h->settle();
    EXPECT_TRUE(wrote(gassin, QByteArray::fromHex("8104050100")));

    // Answered, the page opens.
    gassin->silentCommands.clear();
    toasts.clear();
    h->home()->configClicked();
    h->settle();
    BaseVC *page = h->home()->currentChildViewController.data();
    ASSERT_NE(page, nullptr);
    // The placeholder, or the family's page when an earlier test of this
    // program registered the families' pages.
    auto *placeholder = qobject_cast<PlaceholderPage *>(page);
    EXPECT_EQ(placeholder ? placeholder->pageClass() : QString::fromLatin1(page->metaObject()->className()),
              "SGassinConfigVC");
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(DeviceQueries, OpeningAPageCopiesTheConnectionAndTheLundenPlatform)
{
    h->plug(h->makeDevice("lunden-receiver"));
    h->settle();
    show(DeviceType::Lunden);
    KSaveGamepadData::shared().connectType = ConnectionType::usb;
    h->home()->configClicked();
    h->settle();
    EXPECT_EQ(KSaveGamepadData::shared().connectType, ConnectionType::wireless);
    EXPECT_EQ(GamepadManager::shared().lundenRealPlatform, GamepadMode::xinputMode);
    EXPECT_EQ(GamepadManager::shared().currentPlatform, GamepadMode::switchMode);
    h->home()->currentChildViewController->dismiss();
    h->settle();
    h->home()->secondConfigClicked();
    h->settle();
    EXPECT_EQ(GamepadManager::shared().lundenRealPlatform, GamepadMode::none);
    EXPECT_EQ(GamepadManager::shared().currentPlatform, GamepadMode::xinputMode);
}

TEST_F(DeviceQueries, WirelessLundenEditionFromItsFlashRead)
{
    EmulatedHomeController *receiver = h->makeController("lunden-receiver");
    receiver->edition = 4;
    h->plug(receiver);
    h->settle();
    show(DeviceType::Lunden);
    // Behind a receiver the edition comes from the flash read (0x0B), byte 22.
    EXPECT_TRUE(commandsOf(receiver).contains(0x0B));
    EXPECT_EQ(SDeviceType::shared().type, DeviceType::Lunden);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 4);
}

// A key view shown while a receiver waits for its controller does not take
// the receiver's detection away.
TEST_F(DeviceQueries, ReceiverStillFindsItsControllerAfterAKeyViewWasShown)
{
    EmulatedHomeController *receiver = h->makeController("lunden-receiver");
    receiver->controllerLinked = false;
    h->plug(receiver);
    h->settle();
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::LundenReceiver});
    {
        BaseKeyView view;
        view.show();
        h->settle();
    }
    receiver->controllerLinked = true;
    receiver->sendKeyReport();
    h->settle();
    EXPECT_TRUE(h->carousel().contains(DeviceType::Lunden));
}

// --- Key reporting on activation ------------------------------------------

TEST_F(DeviceQueries, KeyReportingIsOnWhileTheWindowIsActive)
{
    struct Case {
        const char *name;
        const char *emulator;
        bool updating;
        // The switch's parameters on activation and deactivation; none: no
        // switch is written.
        std::optional<quint16> onActivate;
        std::optional<quint16> onDeactivate;
    };
    const Case cases[] = {
        {"wired Lunden", "lunden", false, 1, 0},
        {"wired S_Gassin", "sgassin", false, 1, 0},
        {"wireless S_Gassin", "sgassin-wireless", false, 0xAA01, 0},
        {"keyboard", "norrow-keyboard", false, std::nullopt, std::nullopt},
        {"during an update", "sgassin", true, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(c.emulator);
        h->plug(d);
        h->settle();
        h->hub.setUpdateStatus(c.updating);
        auto *controller = qobject_cast<EmulatedHomeController *>(d);
        d->clearRecorded();
        h->delegate->startKeyReporting();
        h->settle(100);
        auto w = controllerWrites(d);
        if (c.onActivate) {
            ASSERT_EQ(w.size(), 1);
            EXPECT_EQ(w[0].cmd, 7);
            EXPECT_EQ(w[0].params, *c.onActivate);
            ASSERT_NE(controller, nullptr);
            EXPECT_TRUE(controller->keyReporting());
        } else {
            EXPECT_TRUE(w.isEmpty());
        }
        d->clearRecorded();
        h->delegate->stopKeyReporting();
        h->settle(100);
        w = controllerWrites(d);
        if (c.onDeactivate) {
            ASSERT_EQ(w.size(), 1);
            EXPECT_EQ(w[0].cmd, 7);
            EXPECT_EQ(w[0].params, *c.onDeactivate);
            EXPECT_FALSE(controller->keyReporting());
        } else {
            EXPECT_TRUE(w.isEmpty());
        }
        h->hub.setUpdateStatus(false);
        h->unplug(d);
        h->settle();
    }
}
