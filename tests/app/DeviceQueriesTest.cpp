#include "ShellHarness.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/SDeviceType.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"

#include <QTest>

namespace {

// The header fields of a controller report the shell wrote.
struct Written {
    quint16 cmd = 0;
    quint16 params = 0;
};
QList<Written> controllerWrites(const EmulatedDevice *d)
{
    QList<Written> out;
    for (const QByteArray &r : d->outputReports()) {
        if (r.size() < 6 || quint8(r[0]) != 0x81)
            continue;
        out.append({quint16(quint8(r[2]) | (quint8(r[3]) << 8)), quint16(quint8(r[4]) | (quint8(r[5]) << 8))});
    }
    return out;
}

} // namespace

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
    }
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }
    struct Check {
        int type;
        double version;
        int beta;
    };
    std::unique_ptr<ShellHarness> h;
    QList<Check> checks;
};

TEST_F(DeviceQueries, CorvatVersionAnswerShowsEditionVersionAndBattery)
{
    HomeEntry wireless{DeviceType::Corvat};
    wireless.connectionType = ConnectionType::wireless;
    h->kinds.insert(TestPid::corvat, wireless);
    EmulatedDevice *corvat = h->makeDevice(TestPid::corvat);
    h->plug(corvat);
    h->settle();
    // Wireless: the configuration read, then (0.1 s later) the version query.
    const auto writes = controllerWrites(corvat);
    ASSERT_GE(writes.size(), 2);
    EXPECT_EQ(writes[0].cmd, 0x121);
    EXPECT_EQ(writes[1].cmd, 0xC1);

    // battery 55, version 1.05, edition 2
    ASSERT_TRUE(h->hub.deliverAnswer(DeviceHubPort::Answer::VexleyVersionInfo, 0xC1, hexBytes("37 69 00 00 00 02")));
    h->settle();
    EXPECT_EQ(SDeviceType::shared().currentNumber, 2);
    EXPECT_EQ(h->home()->titleLb->text(), SDeviceType::displayNameFor(DeviceType::Corvat, 2));
    ASSERT_EQ(checks.size(), 1);
    EXPECT_EQ(checks[0].type, rawValue(DeviceType::Corvat));
    EXPECT_DOUBLE_EQ(checks[0].version, 1.05);
    EXPECT_TRUE(h->home()->configView->newVersion->isVisibleTo(h->home()->configView));
    EXPECT_EQ(h->home()->configView->batteryLb->text(), "55");
}

TEST_F(DeviceQueries, ShortAnswersAreIgnored)
{
    EmulatedDevice *corvat = h->makeDevice(TestPid::corvat);
    h->plug(corvat);
    h->settle();
    const QString title = h->home()->titleLb->text();
    struct Case {
        DeviceHubPort::Answer answer;
        const char *bytes;
    };
    const Case cases[] = {
        {DeviceHubPort::Answer::VexleyVersionInfo, "37 69 00 00 00"},
        {DeviceHubPort::Answer::VexleyVersionInfo, ""},
        {DeviceHubPort::Answer::CobbetType, "69 00 00 00"},
        {DeviceHubPort::Answer::CobbetType, ""},
    };
    for (const Case &c : cases) {
        h->hub.deliverAnswer(c.answer, 0, hexBytes(c.bytes));
        h->settle();
    }
    EXPECT_TRUE(checks.isEmpty());
    EXPECT_EQ(h->home()->titleLb->text(), title);
}

TEST_F(DeviceQueries, LateAnswerForAnEntryNoLongerShownIsIgnored)
{
    h->plug(h->makeDevice(TestPid::corvat));
    h->plug(h->makeDevice(TestPid::lunden));
    h->settle();
    ASSERT_EQ(h->carousel(), (QList<DeviceType>{DeviceType::Corvat, DeviceType::Lunden}));
    // The Corvat's edition handler stays installed while the Lunden is shown.
    h->home()->stepRight();
    h->settle();
    EXPECT_EQ(h->home()->currentIndex, 1);
    const QString lundenTitle = h->home()->titleLb->text();
    h->hub.deliverAnswer(DeviceHubPort::Answer::CobbetType, 0, hexBytes("69 00 00 00 03"));
    h->settle();
    EXPECT_EQ(h->home()->titleLb->text(), lundenTitle);
    EXPECT_TRUE(checks.isEmpty());
}

TEST_F(DeviceQueries, LundenFallsBackToItsPlainTitle)
{
    EmulatedDevice *lunden = h->makeDevice(TestPid::lunden);
    h->plug(lunden);
    h->settle(100);
    EXPECT_EQ(controllerWrites(lunden).value(0).cmd, 0xC1);
    EXPECT_EQ(controllerWrites(lunden).value(1).cmd, 0xC0);
    h->settle(1100);
    EXPECT_EQ(h->home()->titleLb->text(), SDeviceType::displayNameFor(DeviceType::Lunden, 0));
}

TEST_F(DeviceQueries, LundenEditionFromByte50OnUsb)
{
    h->plug(h->makeDevice(TestPid::lunden));
    h->settle(10);
    QByteArray answer(64, '\0');
    answer[50] = 3;
    h->hub.deliverAnswer(DeviceHubPort::Answer::BootGamepadInfo, 0xC0, answer);
    EXPECT_EQ(SDeviceType::shared().currentNumber, 3);
    EXPECT_EQ(SDeviceType::shared().type, DeviceType::Lunden);
    // An answer too short for byte 50 changes nothing.
    SDeviceType::shared().currentNumber = 0;
    h->hub.deliverAnswer(DeviceHubPort::Answer::BootGamepadInfo, 0xC0, QByteArray(50, '\x07'));
    EXPECT_EQ(SDeviceType::shared().currentNumber, 0);
}

TEST_F(DeviceQueries, GassinInWorkModeZeroGetsTheSwitchCard)
{
    h->plug(h->makeDevice(TestPid::gassin));
    h->settle();
    ASSERT_NE(h->home()->configView, nullptr);
    EXPECT_EQ(h->home()->configView->buttonSet(h->home()->configView->model).buttons.size(), 3);
    h->hub.deliverAnswer(DeviceHubPort::Answer::WorkMode, 0, hexBytes("00"));
    h->settle();
    ASSERT_NE(h->home()->configView, nullptr);
    EXPECT_TRUE(h->home()->configView->model.isSwitchJump);
    EXPECT_EQ(h->home()->configView->buttonSet(h->home()->configView->model).buttons.size(), 2);
}

// --- Key reporting on activation ------------------------------------------

TEST_F(DeviceQueries, KeyReportingFollowsActivation)
{
    struct Case {
        const char *name;
        quint16 pid;
        int platform;
        bool updating;
        std::optional<quint16> onActivate;
        std::optional<quint16> onDeactivate;
    };
    const Case cases[] = {
        {"Lunden on platform 1", TestPid::lunden, PlatformCode::dinputMode, false, 0, 1},
        {"Lunden on another platform", TestPid::lunden, PlatformCode::switchMode, false, 0, std::nullopt},
        {"S_Gassin", TestPid::gassin, PlatformCode::switchMode, false, 0, 0xAA01},
        {"keyboard", TestPid::norrow, PlatformCode::none, false, std::nullopt, std::nullopt},
        {"during an update", TestPid::gassin, PlatformCode::none, true, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(c.pid);
        h->plug(d);
        h->settle();
        h->hub.setCurrentPlatform(c.platform);
        h->hub.setUpdateStatus(c.updating);
        d->clearRecorded();
        h->delegate->startKeyReporting();
        auto w = controllerWrites(d);
        if (c.onActivate) {
            ASSERT_EQ(w.size(), 1);
            EXPECT_EQ(w[0].cmd, 7);
            EXPECT_EQ(w[0].params, *c.onActivate);
        } else {
            EXPECT_TRUE(w.isEmpty());
        }
        d->clearRecorded();
        h->delegate->stopKeyReporting();
        w = controllerWrites(d);
        if (c.onDeactivate) {
            ASSERT_EQ(w.size(), 1);
            EXPECT_EQ(w[0].cmd, 7);
            EXPECT_EQ(w[0].params, *c.onDeactivate);
        } else {
            EXPECT_TRUE(w.isEmpty());
        }
        h->hub.setUpdateStatus(false);
        h->unplug(d);
        h->settle();
    }
}
