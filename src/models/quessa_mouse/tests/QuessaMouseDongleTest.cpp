// The QuessaMouse's dongle: its emulator's answers and refusals through the
// real hub and command engine, and its home card in the running shell (the
// dongle's version for the firmware check, the linked mouse's battery with
// the wireless mark), with short, refused, late and lost answers.

#include "support/HubTest.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaDongle.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "app/ShellHarness.h"
#include "kit/KImageView.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

// The dongle alone behind the hub; the engine reaches it through its entry.
class QuessaDongleEmulatorTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        auto list = backend.matchingList();
        list.append({AppConfig::makerVendorId(), EmulatedQuessaDongle::bootProductId});
        backend.setMatchingList(list);
        dongle = plug(std::make_unique<EmulatedQuessaDongle>(false));
        engine = QuessaMouseDataManager::of(&hub);
    }
    // Sends one packet (header and payload) to the device shown and returns
    // how it ended.
    QuessaMouseReply exchange(const char *header, const char *payload = "")
    {
        std::optional<QuessaMouseReply> got;
        QuessaMouseDataManager::of(&hub)->sendCommand(hexBytes(header), hexBytes(payload), false, false,
                            [&got](const QuessaMouseReply &r) { got = r; });
        scheduler.advance(3000);
        QApplication::processEvents();
        return got.value_or(QuessaMouseReply{});
    }

    EmulatedQuessaDongle *dongle = nullptr;
    QuessaMouseDataManager *engine = nullptr;
};

TEST_F(QuessaDongleEmulatorTest, AnswersItselfRelaysToTheLinkedMouseAndRefusesWithoutIt)
{
    ASSERT_EQ(kinds(), (QList<DeviceType>{DeviceType::S_QuessaMouseDongle}));
    dongle->batteryPercent = 57;
    dongle->charging = true;
    const auto success = std::optional<MouseStatus>(MouseStatus::success);
    const auto failure = std::optional<MouseStatus>(MouseStatus::failure);
    const auto unsupported = std::optional<MouseStatus>(MouseStatus::unsupported);
    struct Case {
        const char *what;
        bool linked;
        const char *header;
        const char *payload;
        std::optional<MouseStatus> status;
        QByteArray answer;
    } cases[] = {
        {"its own version", true, "000000060081", "", success, hexBytes("010005000000")},
        {"its version without the mouse", false, "000000060081", "", success, hexBytes("010005000000")},
        {"its version, wrong length", true, "000000050081", "", failure, {}},
        {"the mouse's battery, relayed", true, "000000020083", "", success, hexBytes("0139")},
        {"the battery without the mouse", false, "000000020083", "", failure, {}},
        {"a sleep write without the mouse", false, "000000000007", "00 0123", failure, {}},
        {"the mouse's sleep, unchanged", true, "000000010087", "00", success, hexBytes("00012C")},
        {"an unknown command, relayed", true, "000000000005", "", unsupported, {}},
        {"a command of another group", true, "000002010085", "00", unsupported, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        dongle->mouseLinked = c.linked;
        const QuessaMouseReply r = exchange(c.header, c.payload);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.payload, c.answer);
    }
    EXPECT_EQ(dongle->profiles[0].sleep, 300);
}

TEST_F(QuessaDongleEmulatorTest, TheEngineTalksToTheShownKindOfTheFamily)
{
    auto *mouse = plug(std::make_unique<EmulatedQuessaMouse>(false));
    mouse->version = hexBytes("010203000000");
    struct Case {
        DeviceType shown;
        QByteArray version;
    } cases[] = {
        {DeviceType::S_QuessaMouseDongle, hexBytes("010005000000")},
        {DeviceType::S_QuessaMouse, hexBytes("010203000000")},
        {DeviceType::None, hexBytes("010203000000")}, // the mouse before its dongle
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(deviceTypeName(c.shown).toStdString());
        KDeviceManager::shared().setConnectedDevice(c.shown);
        EXPECT_EQ(exchange("000000060081").payload, c.version);
    }
    unplug(mouse);
    EXPECT_EQ(exchange("000000060081").payload, hexBytes("010005000000"));
}

// The engine's requests take turns on their device's line with every other
// family speaking to that device: the dongle's, for the mouse behind it and
// for the dongle's own queries, and the mouse's on its cable.
TEST_F(QuessaDongleEmulatorTest, ItsRequestsAndAnotherFamilysTakeTurnsOnTheDevicesLine)
{
    struct Row {
        const char *what;
        bool cable;
        const char *header;
    } rows[] = {
        {"the battery of the mouse behind its dongle", false, "000000020083"},
        {"the dongle's own version", false, "000000060081"},
        {"the version of the mouse on its cable", true, "000000060081"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EmulatedQuessaMouse *cable = row.cable ? plug(std::make_unique<EmulatedQuessaMouse>(false)) : nullptr;
        KDeviceManager::shared().setConnectedDevice(row.cable ? DeviceType::S_QuessaMouse
                                                              : DeviceType::S_QuessaMouseDongle);
        EmulatedDevice *device = cable ? static_cast<EmulatedDevice *>(cable) : dongle;
        const std::shared_ptr<PavlinKBDevice> object = QuessaMouseDataManager::shownDevice(&hub);
        ASSERT_TRUE(object);
        QuessaMouseDataManager *e = QuessaMouseDataManager::of(&hub, object);
        const std::shared_ptr<DeviceLine> line = hub.line(object->deviceId());
        std::optional<QuessaMouseReply> got;
        const auto ask = [&] {
            got.reset();
            e->sendCommand(hexBytes(row.header), {}, false, false, [&got](const QuessaMouseReply &r) { got = r; });
        };

        // Another family's turn is out: the request waits for it, however
        // long, and its time-out counts from its sending.
        device->clearRecorded();
        bool otherOut = false;
        DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        ASSERT_TRUE(otherOut);
        ask();
        scheduler.advance(3 * QuessaMouseDataManager::requestTimeoutMs);
        QApplication::processEvents();
        EXPECT_FALSE(got);
        EXPECT_TRUE(device->outputReports().isEmpty());
        line->end(other);
        scheduler.advance(100);
        QApplication::processEvents();
        ASSERT_TRUE(got);
        EXPECT_EQ(got->status, std::optional<MouseStatus>(MouseStatus::success));

        // The request is out: another family's turn asked meanwhile waits
        // for its answer.
        ask();
        EXPECT_EQ(line->holder(), DataManagerFamily::QuessaMouse);
        otherOut = false;
        other = line->ask(DataManagerFamily::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        EXPECT_FALSE(otherOut);
        scheduler.advance(100);
        QApplication::processEvents();
        ASSERT_TRUE(got);
        EXPECT_FALSE(got->timedOut);
        EXPECT_TRUE(otherOut);
        line->end(other);

        // A request left unanswered: its answer, reported late while the
        // next one is out, is dropped by the line, not taken by that one.
        // (The dongle's reports reach no one yet: its rows are guards.)
        device->setSilent(true);
        ask();
        scheduler.advance(QuessaMouseDataManager::requestTimeoutMs + 10);
        QApplication::processEvents();
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->timedOut);
        ask();
        scheduler.advance(1);
        QApplication::processEvents();
        device->setSilent(false);
        QByteArray late = hexBytes(row.header);
        late[0] = char(MouseStatus::success);
        late = hexBytes("8100") + late + hexBytes("010005000000");
        device->reply(late);
        scheduler.advance(10);
        QApplication::processEvents();
        EXPECT_FALSE(got);
        scheduler.advance(QuessaMouseDataManager::requestTimeoutMs);
        QApplication::processEvents();
        ASSERT_TRUE(got);
        EXPECT_TRUE(got->timedOut);
        if (cable)
            unplug(cable);
    }
}

TEST_F(QuessaDongleEmulatorTest, RestartsIntoItsOwnBootloaderAndBack)
{
    // Without the mouse too: the restart is the dongle's own.
    dongle->mouseLinked = false;
    engine->sendCommand(hexBytes("000000000000"), hexBytes("B0"), false, false, {});
    scheduler.advance(2000);
    QApplication::processEvents();
    EXPECT_TRUE(dongle->inBootloader());
    EXPECT_EQ(dongle->info().productId, EmulatedQuessaDongle::bootProductId);
    EXPECT_EQ(dongle->enterCount(), 1);
    EXPECT_TRUE(kinds().isEmpty()); // the bootloader has no card
    ASSERT_NE(hub.connectedPavlinKBDevice, nullptr);
    EXPECT_EQ(hub.connectedPavlinKBDevice->deviceInfo().productId, EmulatedQuessaDongle::bootProductId);
    EXPECT_EQ(exchange("00000006B080").payload, hexBytes("424C01000000"));
    EXPECT_EQ(exchange("000000000081").status, std::optional<MouseStatus>(MouseStatus::unsupported));

    engine->sendCommand(hexBytes("00000001B004"), hexBytes("B0"), false, false, {});
    scheduler.advance(2000);
    QApplication::processEvents();
    EXPECT_FALSE(dongle->inBootloader());
    EXPECT_EQ(kinds(), (QList<DeviceType>{DeviceType::S_QuessaMouseDongle}));
    // Back from the bootloader the dongle is asked again (the hub's slot
    // still names the bootloader's object).
    EXPECT_EQ(exchange("000000060081").payload, hexBytes("010005000000"));
}

// --- The dongle's card in the running shell ---------------------------------------------

class QuessaDongleCardTest : public VirtualTimeTest
{
protected:
    struct Check {
        int firmwareType = 0;
        double version = 0;
        friend bool operator==(const Check &, const Check &) = default;
    };

    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        h->delegate->firmwareCheck = [this](int type, double version, int, auto done) {
            checks.append({type, version});
            done(std::nullopt);
        };
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->showHiddenDevices();
        h->settle();
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }
    EmulatedQuessaDongle *makeDongle()
    {
        return static_cast<EmulatedQuessaDongle *>(h->makeDevice(QStringLiteral("quessa-mouse-dongle")));
    }
    RootConfigView *card() const { return h->home()->configView; }
    // The number in the battery outline, or none while it is not shown.
    std::optional<QString> batteryShown() const
    {
        if (!card() || card()->batteryImg->isHidden() || card()->batteryLb->isHidden())
            return std::nullopt;
        return card()->batteryLb->text();
    }
    QString connectionShown() const
    {
        return card() && !card()->usbImg->isHidden() ? card()->usbImg->imageName() : QString();
    }

    std::unique_ptr<ShellHarness> h;
    QList<Check> checks;
};

// Two mice plugged: each card shows its own mouse's battery, asked of
// that mouse, whichever card was shown before.
TEST_F(QuessaDongleCardTest, EachMousesCardShowsItsOwnBattery)
{
    for (const quint8 percent : {40, 70}) {
        auto *m = static_cast<EmulatedQuessaMouse *>(h->makeDevice(QStringLiteral("quessa-mouse")));
        m->batteryPercent = percent;
        h->plug(m);
        h->settle(3000);
    }
    const QList<std::pair<int, QString>> turns = {{0, QStringLiteral("40")}, {1, QStringLiteral("70")},
                                                  {0, QStringLiteral("40")}};
    for (const auto &[nth, battery] : turns) {
        SCOPED_TRACE(nth);
        ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse, nth));
        h->settle(3000);
        // (On its cable the level is drawn in the battery outline.)
        ASSERT_TRUE(card() && !card()->batteryImg->isHidden()) << "no battery shown";
        EXPECT_EQ(card()->batteryLb->text(), battery);
    }
}

TEST_F(QuessaDongleCardTest, ShowsTheDonglesVersionAndTheLinkedMousesBattery)
{
    const Check dongleVersion{135, 1.05};
    struct Case {
        const char *what;
        std::function<void(EmulatedQuessaDongle *)> setUp;
        std::optional<QString> battery;
        QString connection;
        QList<Check> checks;
    } cases[] = {
        {"the mouse linked", [](EmulatedQuessaDongle *d) { d->batteryPercent = 64; }, QStringLiteral("64"),
         QStringLiteral("wireless"), {dongleVersion}},
        {"charging, low", [](EmulatedQuessaDongle *d) {
             d->batteryPercent = 12;
             d->charging = true;
         },
         QStringLiteral("12"), QStringLiteral("wireless"), {dongleVersion}},
        {"no mouse linked", [](EmulatedQuessaDongle *d) { d->mouseLinked = false; }, std::nullopt, QString(),
         {dongleVersion}},
        {"another version", [](EmulatedQuessaDongle *d) { d->dongleVersion = hexBytes("020304000000"); },
         QStringLiteral("85"), QStringLiteral("wireless"), {{135, 2.34}}},
        {"a short version answer", [](EmulatedQuessaDongle *d) { d->shortAnswers.insert(0x0081, 2); },
         QStringLiteral("85"), QStringLiteral("wireless"), {}},
        {"the version refused", [](EmulatedQuessaDongle *d) { d->failCommands.insert(0x0081); },
         QStringLiteral("85"), QStringLiteral("wireless"), {}},
        {"an empty battery answer", [](EmulatedQuessaDongle *d) { d->shortAnswers.insert(0x0083, 0); }, std::nullopt,
         QString(), {dongleVersion}},
        {"silent", [](EmulatedQuessaDongle *d) { d->setSilent(true); }, std::nullopt, QString(), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        checks.clear();
        EmulatedQuessaDongle *dongle = makeDongle();
        c.setUp(dongle);
        h->plug(dongle);
        h->settle(3000);
        ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouseDongle));
        h->settle(3000);
        EXPECT_EQ(batteryShown(), c.battery);
        EXPECT_EQ(connectionShown(), c.connection);
        // The card is shown twice (the arrival and the turn): each asks.
        for (const Check &seen : checks)
            EXPECT_TRUE(c.checks.contains(seen)) << seen.firmwareType << " " << seen.version;
        EXPECT_EQ(checks.isEmpty(), c.checks.isEmpty());
        dongle->clearFaults();
        h->unplug(dongle);
        h->settle(3000);
    }
}

TEST_F(QuessaDongleCardTest, LateOrLostAnswersChangeNothing)
{
    // The wired mouse and the dongle; the dongle answers busy for a while.
    auto *mouse = h->makeDevice(QStringLiteral("quessa-mouse"));
    h->plug(mouse);
    h->settle(3000);
    EmulatedQuessaDongle *dongle = makeDongle();
    dongle->batteryPercent = 33;
    h->plug(dongle);
    h->settle(3000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouse));

    // Turned to the dongle and away before it answers: the mouse's card
    // keeps the mouse's cable mark (no number) and only the mouse's version
    // is checked.
    checks.clear();
    const int dongleIndex = int(h->carousel().indexOf(DeviceType::S_QuessaMouseDongle));
    const int mouseIndex = int(h->carousel().indexOf(DeviceType::S_QuessaMouse));
    dongle->busyReads = 5;
    h->home()->currentIndex = dongleIndex;
    h->home()->syncConnectedDeviceKind();
    h->home()->reloadDevices();
    h->home()->currentIndex = mouseIndex;
    h->home()->syncConnectedDeviceKind();
    h->home()->reloadDevices();
    h->settle(3000);
    for (const Check &seen : checks)
        EXPECT_EQ(seen.firmwareType, 134);
    EXPECT_EQ(batteryShown(), std::nullopt);
    EXPECT_EQ(connectionShown(), QStringLiteral("USB"));

    // The dongle removed while its card waits for its answers: nothing is
    // shown or checked for it, and its requests end.
    ASSERT_TRUE(h->showOnCarousel(DeviceType::S_QuessaMouseDongle));
    checks.clear();
    dongle->busyReads = 5;
    h->home()->reloadDevices();
    h->unplug(dongle);
    h->settle(5000);
    for (const Check &seen : checks)
        EXPECT_NE(seen.firmwareType, 135);
    EXPECT_EQ(h->carousel(), (QList<DeviceType>{DeviceType::S_QuessaMouse}));
    ASSERT_NE(QuessaMouseDataManager::of(), nullptr);
    EXPECT_TRUE(QuessaMouseDataManager::of()->isIdle());
}

} // namespace
