/*
 * Checks the home page card on its own, without the application shell: which buttons a device kind
 * gets and where they stand, and which battery and connection pictures are shown. The connected
 * kind is set on the hub before a card is built, then the card is fed an entry or battery values
 * directly. Changes are read back only after the scheduler has run its due work.
 */
#include "support/TestSupport.h"

#include "app/RootConfigView.h"
#include <QCoreApplication>
#include "app/HidHubPort.h"
#include "device/KDeviceManager.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"

class DeviceCard : public VirtualTimeTest
{
protected:
    void TearDown() override
    {
        // KDeviceManager is one object for the whole process, so the kind is put back to None
        // before another test starts.
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        VirtualTimeTest::TearDown();
    }
    // The real hub adapter: the card reads the connected kind from it.
    HidHubPort hub;
};

TEST_F(DeviceCard, ButtonSetsAndGapsByKind)
{
    // titles and lefts run in parallel, one entry per button from left to right. Buttons are 140
    // wide and normally 30 apart, so the second starts at 170. A gap beside Settings or Super
    // accessories is 45: 140 + 45 = 185, then 185 + 170 = 355, then 355 + 140 + 45 = 540.
    // PlinketPro has the wide gap before Settings (310 + 45 = 355) but no line in it.
    struct Case {
        const char *name;
        DeviceType kind;
        int platform;
        ConnectionType connection;
        QStringList titles;
        QList<int> lefts;
        bool line;
        bool rightLine;
    };
    // The two Lunden rows share a kind and differ in platform and connection, so the kind alone
    // does not decide the buttons.
    const Case cases[] = {
        {"PlinketPro", DeviceType::S_PlinketPro, PlatformCode::none, ConnectionType::usb,
         {"Configure", "Firmware", "Settings"}, {0, 170, 355}, false, false},
        {"NorrowKB", DeviceType::S_NorrowKeyBoard, PlatformCode::none, ConnectionType::usb,
         {"Super accessories", "Configure", "Firmware", "Settings"}, {0, 185, 355, 540}, true, true},
        {"Lunden X-input wireless", DeviceType::Lunden, PlatformCode::xinputMode, ConnectionType::wireless,
         {"Switch", "Windows"}, {0, 170}, false, false},
        {"Lunden D-input", DeviceType::Lunden, PlatformCode::dinputMode, ConnectionType::usb,
         {"Mobile devices", "Firmware"}, {0, 170}, false, false},
        {"receiver", DeviceType::CorvatReceiver, PlatformCode::none, ConnectionType::usb, {"Firmware"}, {0}, false, false},
        {"bootloader", DeviceType::S_GassinBoot, PlatformCode::none, ConnectionType::usb, {"Firmware"}, {0}, false, false},
        {"Bluetooth controller", DeviceType::HarnelBlue, PlatformCode::none, ConnectionType::usb, {"Firmware"}, {0}, false,
         false},
        {"mouse adapter", DeviceType::MouseAdapter, PlatformCode::none, ConnectionType::usb, {"Firmware"}, {0}, false,
         false},
        {"keyboard receiver", DeviceType::PavlinKeyBoardReceiver, PlatformCode::none, ConnectionType::usb, {"Firmware"},
         {0}, false, false},
        {"Tamsk mouse", DeviceType::S_TamskMouse, PlatformCode::none, ConnectionType::usb, {"Configure", "Firmware"},
         {0, 170}, false, false},
        {"Tamsk adapter", DeviceType::S_TamskKBAdapter, PlatformCode::none, ConnectionType::usb, {"Firmware"}, {0},
         false, false},
        {"Orlet", DeviceType::S_Orlet, PlatformCode::none, ConnectionType::usb, {"Calibrate", "Firmware update"},
         {0, 170}, false, false},
        // The dongle has no page of its own to configure: no button says it has.
        {"QuessaMouse dongle", DeviceType::S_QuessaMouseDongle, PlatformCode::none, ConnectionType::usb, {"Firmware"},
         {0}, false, false},
        {"QuessaMouse", DeviceType::S_QuessaMouse, PlatformCode::none, ConnectionType::usb, {"Configure", "Firmware"},
         {0, 170}, false, false},
        {"other", DeviceType::Corvat, PlatformCode::none, ConnectionType::usb, {"Configure", "Firmware"}, {0, 170},
         false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the card exists, because the card reads the connected kind from the hub. A
        // new card for each row keeps buttons of the previous row out of the result.
        hub.setConnectedDevice(c.kind);
        RootConfigView card(&hub);
        // Wide enough for the longest row, whose last button ends at 540 + 140 = 680.
        card.resize(800, 180);
        card.show();
        HomeEntry e{c.kind};
        e.platform = c.platform;
        e.connectionType = c.connection;
        card.update(e);
        scheduler.runDue();
        const auto set = card.buttonSet(e);
        EXPECT_EQ(set.titles, c.titles);
        QList<int> lefts;
        for (KTextImgButton *b : set.buttons) {
            lefts << b->x();
            EXPECT_EQ(b->size(), QSize(140, 120));
            // The position was appended just above, so size() - 1 is the index of the current
            // button: 0 for the first.
            EXPECT_EQ(b->textField->text(), c.titles[lefts.size() - 1]);
        }
        EXPECT_EQ(lefts, c.lefts);
        EXPECT_EQ(card.lineView->isVisible(), c.line);
        EXPECT_EQ(card.rightLineView->isVisible(), c.rightLine);
        if (c.line) {
            // The line stands 22 pixels past the first button's end, at 162, inside the gap from
            // 140 to 185.
            EXPECT_EQ(card.lineView->x(), 140 + 22);
        }
        if (c.rightLine) {
            // QRect::right() is the last pixel inside the rectangle, hence the extra 1: the line
            // ends at 517 and leaves pixels 518 to 539, 22 in all, before Settings at 540.
            EXPECT_EQ(card.rightLineView->geometry().right(), 540 - 22 - 1);
        }
    }
    // Three buttons and two plain gaps give 3 * 140 + 2 * 30 = 480; a single button has no gap.
    EXPECT_EQ(RootConfigView::cardWidth(3), 480);
    EXPECT_EQ(RootConfigView::cardWidth(1), 140);
}

TEST_F(DeviceCard, BatteryIndicators)
{
    RootConfigView card(&hub);
    card.resize(480, 180);
    card.show();
    struct Level {
        int level;
        bool usb;
        const char *picture;
    };
    // The levels sit on both sides of a limit: 50 still gives the 25 picture and 51 the 50 one, 98
    // gives 75 and 99 gives 100. On USB the charging picture is taken, so 60 gives
    // battery_charge_50.
    for (const Level &l : {Level{50, false, "battery_25"}, Level{51, false, "battery_50"}, Level{98, false, "battery_75"},
                           Level{99, false, "battery_100"}, Level{60, true, "battery_charge_50"}}) {
        card.showBatteryIcon(l.level, l.usb);
        scheduler.runDue();
        EXPECT_EQ(card.batteryImageName(), l.picture) << l.level;
        EXPECT_EQ(card.connectionImageName(), l.usb ? "home_usb" : "home_wireless");
    }
    // This call shows the level as a number. 20 is the last level drawn in red; 21 is already
    // white.
    card.showBatteryLevel(20, false);
    scheduler.runDue();
    EXPECT_EQ(card.batteryLb->text(), "20");
    EXPECT_TRUE(card.batteryLb->isVisible());
    EXPECT_TRUE(card.batteryLb->styleSheet().contains("rgba(255,59,48,166)"));
    card.showBatteryLevel(21, false);
    scheduler.runDue();
    EXPECT_TRUE(card.batteryLb->styleSheet().contains("white"));
    // Level 0 hides the battery picture and leaves a connection picture named "wireless", not the
    // "home_wireless" that accompanies a battery.
    card.showBatteryLevel(0, false);
    scheduler.runDue();
    EXPECT_FALSE(card.batteryImg->isVisible());
    EXPECT_EQ(card.connectionImageName(), "wireless");
    // Only one indicator row at a time.
    card.showConnection(true);
    scheduler.runDue();
    // A widget dropped with deleteLater() remains a child until its DeferredDelete event is
    // delivered. Sending those events by hand keeps rows already replaced out of the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(card.findChildren<QWidget *>("indicatorRow").size(), 1);
}
