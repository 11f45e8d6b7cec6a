/*
 * Feeds hand-built controller reports to a KeyJoyManager and checks the button events that come
 * back through its callback. The decoder compares each report with what it remembers of earlier
 * ones, so most tests send a sequence and look at what changed between two reports. Platform,
 * recording flag and page handlers live in the shared GamepadManager, which the decoder reads; the
 * fixture puts them back after each test. Time comes from a scheduler the tests advance by hand,
 * which makes the expected durations exact. The last tests look at the shared stores, the function
 * tab images and the key polling switch.
 */
#include "support/TestSupport.h"

#include "gamepad/GamepadKeyReporting.h"
#include "models/corvat/CorvatModel.h"
#include "models/gassin/SGassinModel.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/KeyJoyManager.h"

#include "device/GamepadManager.h"

#include <gtest/gtest.h>

namespace {

// Report payload: buttons, sticks (left x/y, right x/y), right and left
// trigger, one spare byte.
QByteArray report(quint32 keys, int lx = 128, int ly = 128, int rx = 128, int ry = 128, int rt = 0, int lt = 0)
{
    QByteArray b;
    // The key bits go out lowest byte first: 0x2000 becomes 00 20 00 00.
    for (int i = 0; i < 4; ++i)
        b.append(char((keys >> (8 * i)) & 0xFF));
    // With the four key bytes these seven make 11. Right trigger comes before left, the reverse of
    // the order in which handlerTrigger receives them.
    for (int v : {lx, ly, rx, ry, rt, lt, 0})
        b.append(char(v));
    return b;
}

class KeyJoyManagerTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        decoder.onButtonEvent = [this](const ButtonEvent &e) { events.append(e); };
    }
    // The handlers set by a test capture its local lists by reference, so they must be cleared
    // here, or a report in a later test would call into a finished stack frame.
    void TearDown() override
    {
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.isRecordMacro = false;
        gm.handlerTrigger = nullptr;
        gm.handlerLeftJoy = nullptr;
        gm.handlerRightJoy = nullptr;
        VirtualTimeTest::TearDown();
    }
    // Keeps the order in which the events came, so comparing with a list checks order as well as
    // content.
    QStringList names(ButtonState state) const
    {
        QStringList out;
        for (const ButtonEvent &e : events)
            if (e.state == state)
                out.append(e.button);
        return out;
    }

    KeyJoyManager decoder;
    QList<ButtonEvent> events;
};

TEST_F(KeyJoyManagerTest, ShortReportsChangeNothing)
{
    // Ten bytes hold the keys, sticks and both triggers and lack just the spare byte, yet the
    // report is dropped whole.
    QByteArray ten = report(0x2000).first(10);
    decoder.handleKeyAndJoyReport(ten);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(decoder.buttonStates.isEmpty());
    decoder.handleKeyAndJoyReport(report(0x2000).first(11));
    EXPECT_EQ(names(ButtonState::pressed), QStringList{"A"});
}

TEST_F(KeyJoyManagerTest, IdenticalReportsGiveEventsOnce)
{
    decoder.handleKeyAndJoyReport(report(0x2000 | 0x400));
    const int n = events.size();
    decoder.handleKeyAndJoyReport(report(0x2000 | 0x400));
    EXPECT_EQ(events.size(), n);
    // 0x400 is L1 and 0x2000 is A; the lower bit is told first.
    EXPECT_EQ(names(ButtonState::pressed), (QStringList{"L1", "A"}));
}

TEST_F(KeyJoyManagerTest, ButtonNamesByPlatform)
{
    struct Case {
        GamepadMode platform;
        quint32 bit;
        const char *name;
    };
    const Case cases[] = {
        {GamepadMode::switchMode, 0x2000, "A"}, {GamepadMode::xinputMode, 0x2000, "B"},
        {GamepadMode::xinputMode, 0x10, "Y"},   {GamepadMode::xinputMode, 0x1000, "A"},
        {GamepadMode::dinputMode, 0x20, "Y"},   {GamepadMode::none, 0x10000000, "Star"},
        {GamepadMode::none, 0x40000000, "P4"},  {GamepadMode::none, 0x20000, "Home"},
    };
    for (const Case &c : cases) {
        GamepadManager::shared().currentPlatform = c.platform;
        // A decoder for each row: the first two rows send the same bit, and a shared decoder would
        // take the second for a repeat and give no event.
        KeyJoyManager d;
        QStringList got;
        d.onButtonEvent = [&got](const ButtonEvent &e) { got.append(e.button); };
        d.handleKeyAndJoyReport(report(c.bit));
        EXPECT_EQ(got, QStringList{c.name}) << c.bit;
    }
    // Bits without a name give no event.
    decoder.handleKeyAndJoyReport(report(0x10000 | 0x40000 | 0x8000000));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(KeyJoyManagerTest, AnalogTriggersCountAsPressesOnlyWhileRecording)
{
    decoder.handleKeyAndJoyReport(report(0, 128, 128, 128, 128, 0, 200));
    EXPECT_TRUE(events.isEmpty());

    GamepadManager::shared().isRecordMacro = true;
    // The same report as before now gives a press, so the ignored one must not have been
    // remembered as a held trigger.
    decoder.handleKeyAndJoyReport(report(0, 128, 128, 128, 128, 0, 200));
    EXPECT_EQ(names(ButtonState::pressed), QStringList{"L2"});
    decoder.handleKeyAndJoyReport(report(0));
    EXPECT_EQ(names(ButtonState::released), QStringList{"L2"});
}

TEST_F(KeyJoyManagerTest, DPadDirections)
{
    struct Case {
        quint32 keys;
        const char *direction;
    };
    // The bits are 0x200 up, 0x100 down, 0x80 left and 0x40 right. A diagonal is one name of its
    // own, not two events, and with left and right both down, left wins.
    const Case cases[] = {{0x200 | 0x80, "LeftUp"}, {0x200 | 0x40, "UpRight"}, {0x200, "Up"},
                          {0x100 | 0x80, "DownLeft"}, {0x100 | 0x40, "RightDown"}, {0x100, "Down"},
                          {0x80 | 0x40, "Left"}, {0x40, "Right"}};
    for (const Case &c : cases) {
        KeyJoyManager d;
        QStringList got;
        d.onButtonEvent = [&got](const ButtonEvent &e) { got.append(e.button); };
        d.handleKeyAndJoyReport(report(c.keys));
        EXPECT_EQ(got, QStringList{c.direction}) << c.keys;
    }
    decoder.handleKeyAndJoyReport(report(0x200));
    decoder.handleKeyAndJoyReport(report(0x200 | 0x40));
    // Expected are Up pressed, Up released, UpRight pressed: the old direction ends before the new
    // one starts. The assert stops the test before the indexing below can run past the end.
    ASSERT_EQ(events.size(), 3);
    EXPECT_EQ(events[1].button, "Up");
    EXPECT_EQ(events[1].state, ButtonState::released);
    EXPECT_EQ(events[2].button, "UpRight");
    EXPECT_EQ(events[2].state, ButtonState::pressed);
}

TEST_F(KeyJoyManagerTest, StickDirections)
{
    struct Case {
        int x, y;
        QSet<QString> dirs;
    };
    // Centre is 128 and y grows downward. The axes are not judged apart: at (188, 68) both are 60
    // off centre and give nothing, while at (255, 90) y is just 38 off and still adds Up because x
    // is at its limit. At (255, 110), 18 off, Up is gone.
    const QList<Case> cases = {
        {128, 128, {}},           {188, 68, {}},           {255, 128, {"Right"}},
        {0, 128, {"Left"}},       {128, 0, {"Up"}},        {255, 0, {"Right", "Up"}},
        {128, 255, {"Down"}},     {0, 255, {"Left", "Down"}}, {0, 0, {"Up", "Left"}},
        {255, 110, {"Right"}}, {255, 90, {"Right", "Up"}}, {250, 140, {"Right"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(KeyJoyManager::stickDirections(c.x, c.y), c.dirs) << c.x << "," << c.y;
}

TEST_F(KeyJoyManagerTest, SticksPressAndReleaseDirectionsAndFeedThePage)
{
    QList<std::pair<int, int>> left, triggers;
    GamepadManager::shared().handlerLeftJoy = [&left](int x, int y) { left.append({x, y}); };
    GamepadManager::shared().handlerTrigger = [&triggers](int l, int r) { triggers.append({l, r}); };

    decoder.handleKeyAndJoyReport(report(0, 255, 0, 128, 128, 30, 40));
    EXPECT_EQ(names(ButtonState::pressed), (QStringList{"JoyLRight", "JoyLUp"}));
    // x stays at 255, so Right remains held and only Up is released.
    decoder.handleKeyAndJoyReport(report(0, 255, 128));
    EXPECT_EQ(names(ButtonState::released), QStringList{"JoyLUp"});
    EXPECT_EQ(left, (QList<std::pair<int, int>>{{255, 0}, {255, 128}}));
    // The report carried right 30, left 40; the handler gets left first.
    EXPECT_EQ(triggers.first(), std::make_pair(40, 30));

    // Arcade reports leave the sticks alone.
    events.clear();
    // x = 0 would release JoyLRight and press left if this call read the sticks.
    decoder.handleKeyReport(report(0, 0, 128));
    EXPECT_TRUE(events.isEmpty());
}

TEST_F(KeyJoyManagerTest, EventTimesCountFromTheLastEvent)
{
    decoder.handleKeyAndJoyReport(report(0x2000));
    ASSERT_EQ(events.size(), 1);
    // The first event has nothing before it to count from, so both fields are empty rather than
    // zero.
    EXPECT_FALSE(events[0].lastButton.has_value());
    EXPECT_FALSE(events[0].interval.has_value());

    scheduler.advance(250);
    decoder.handleKeyAndJoyReport(report(0x2000 | 0x1000));
    EXPECT_EQ(events[1].lastButton, "A");
    EXPECT_DOUBLE_EQ(*events[1].interval, 0.25);

    scheduler.advance(500);
    decoder.handleKeyAndJoyReport(report(0x1000));
    EXPECT_EQ(events[2].state, ButtonState::released);
    // A went down at 0 ms and up at 750 ms, but the duration is 0.5 s: it runs from the last
    // event, the press at 250 ms.
    EXPECT_DOUBLE_EQ(*events[2].duration, 0.5);

    scheduler.advance(100);
    decoder.resetPressTimes();
    scheduler.advance(100);
    decoder.handleKeyAndJoyReport(report(0));
    // The reset at 850 ms becomes the new starting point, so the release at 950 ms gives 0.1 s,
    // not the 0.2 s since the last event.
    EXPECT_DOUBLE_EQ(*events[3].duration, 0.1);
}

// Reads the process-wide stores without a fixture to reset them, so it relies on earlier tests
// leaving these fields at their defaults.
TEST(ControllerStore, StartsWithTheDefaults)
{
    KSaveGamepadData &s = KSaveGamepadData::shared();
    EXPECT_TRUE(s.isNeedSync);
    EXPECT_EQ(s.connectType, ConnectionType::usb);
    EXPECT_EQ(SGassinConfigData::shared().sgassinModel, SGassinModel::defaultModel());
    EXPECT_EQ(CorvatConfigData::shared().currentCorvatConfig, CorvatSlotModel::defaultModel());
    EXPECT_EQ(PlinketProConfigData::shared().plinketProConfig, PlinketProModel::defaultModel());
    // The Lunden defaults follow the platform current when the store was
    // first used (another test may have used it first).
    EXPECT_TRUE(s.gamepadConfig == CustomConfigRecord::defaultRecord(GamepadMode::none) ||
                s.gamepadConfig == CustomConfigRecord::defaultRecord(GamepadMode::switchMode));
    EXPECT_TRUE(s.datas.isEmpty());
    EXPECT_EQ(KSuperKeyData::shared().type, KeySuperConfig::k_None);
}

TEST(ControllerStore, FunctionTabs)
{
    const FunctionDisplayInfo file = functionDisplayInfo(FunctionType::FileManager);
    EXPECT_EQ(file.normalImage, file.selectedImage);
    EXPECT_EQ(file.normalImage, "savefile");
    const FunctionDisplayInfo socd = functionDisplayInfo(FunctionType::SOCD);
    // The image names are spelt SCOD, unlike the enumerator, and have to match as strings.
    EXPECT_EQ(socd.normalImage, "SCOD_Normal");
    EXPECT_EQ(socd.selectedImage, "SCOD");
    EXPECT_EQ(functionDisplayInfo(FunctionType::lundenJoy).titleKey, QStringLiteral("摇杆"));
    // An unknown image name gives an empty path, not a fallback picture.
    EXPECT_TRUE(functionImagePath(QStringLiteral("no such image")).isEmpty());
}

TEST(ControllerState, KeyReportingStateSetsThePollSwitch)
{
    GamepadKeyReporting::setKeyReportingState(true, QStringLiteral("test"));
    EXPECT_TRUE(GamepadManager::shared().openGassinKey());
    // Besides checking the way back, this leaves the shared switch off for the tests that follow.
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("test"));
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());
}

} // namespace
