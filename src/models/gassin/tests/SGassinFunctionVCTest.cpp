#include "SGassinProfileFixture.h"

#include "models/corvat/CorvatLightView.h"
#include "models/gassin/SGassinFunctionVC.h"
#include "models/gassin/SGassinMacroView.h"
#include "models/gassin/SGassinMapping.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "gamepad/views/FunctionTabPage.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

using F = FunctionType;

class SGassinFunctionVCTest : public SGassinProfileFixture
{
protected:
    void TearDown() override
    {
        page.reset();
        SGassinProfileFixture::TearDown();
    }

    void open(bool slot, int row)
    {
        KSaveKeyData::shared().isNeedSync = slot;
        page = std::make_unique<SGassinFunctionVC>();
        page->currentRow = row;
        page->setConfigModel(profile("Edited"));
        page->dismissHandler = [this] { ++dismissed; };
        page->resize(1100, 720);
        page->show();
        QApplication::processEvents();
        scheduler.advance(0);
    }

    // The key polls the controller got in `ms` of virtual time.
    int pollsDuring(int ms)
    {
        const int before = gassin->keyPolls();
        scheduler.advance(ms);
        return gassin->keyPolls() - before;
    }

    std::unique_ptr<SGassinFunctionVC> page;
    int dismissed = 0;
};

TEST_F(SGassinFunctionVCTest, TheTabsByPlatformAndTheirPages)
{
    EXPECT_EQ(SGassinTopView::tabsFor(GamepadMode::dinputMode),
              (QList<F>{F::lundenMapping, F::lundenMacro, F::lundenJoy, F::lundenTrigger, F::light, F::gyroscope}));
    for (GamepadMode m : {GamepadMode::switchMode, GamepadMode::xinputMode})
        EXPECT_EQ(SGassinTopView::tabsFor(m), (QList<F>{F::lundenMapping, F::lundenMacro, F::lundenJoy,
                                                        F::lundenTrigger, F::lundenVibration, F::light,
                                                        F::gyroscope}));
    open(true, 1);
    EXPECT_NE(qobject_cast<SGassinMappingView *>(page->tabPage(F::lundenMapping)), nullptr);
    EXPECT_NE(qobject_cast<SGassinMacroView *>(page->tabPage(F::lundenMacro)), nullptr);
    EXPECT_TRUE(page->tabPage(F::lundenMapping)->isVisible());
    // Every tab of the bar has a page, the motion-control tab included.
    for (F type : page->topView->tabs())
        EXPECT_NE(page->tabPage(type), nullptr) << int(type);
    page->selectTab(F::light);
    auto *light = qobject_cast<CorvatLightView *>(page->tabPage(F::light));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->currentRow, 1);
}

TEST_F(SGassinFunctionVCTest, TheHeaderTellsSlotsFromStoredProfiles)
{
    struct Case {
        bool slot;
        int row;
        QString title;
        QString picture;
    };
    for (const Case &c : {Case{true, 1, L("当前配置") + ":", "开启有焦点-2"}, Case{true, 3, L("当前配置") + ":", ""},
                          Case{true, 10, L("当前配置") + ":", ""},
                          Case{false, 0, L("配置名（非当前启用配置)") + ":", ""}}) {
        SCOPED_TRACE(c.row);
        open(c.slot, c.row);
        EXPECT_EQ(page->titleLb->text(), c.title);
        EXPECT_EQ(page->titleLb->styleSheet().contains("#FFA500"), !c.slot);
        EXPECT_EQ(page->titleDetailLb->text(), "Edited");
        EXPECT_EQ(page->picImageView->isVisible(), !c.picture.isEmpty());
        if (!c.picture.isEmpty())
            EXPECT_EQ(page->picImageView->imageName(), c.picture);
        page.reset();
    }
}

// The key state is asked for every 50 ms only while a tab has key
// reporting on; a tab switch turns it off; a disconnection stops the poll.
TEST_F(SGassinFunctionVCTest, ThePollRunsOnlyWhileReportingIsOn)
{
    gassin->scriptKeyReports({QByteArray(11, '\0')});
    open(true, 0);
    EXPECT_EQ(pollsDuring(500), 0);
    GamepadKeyReporting::setKeyReportingState(true, "test");
    EXPECT_EQ(pollsDuring(500), 10);
    // The light tab keeps reporting off while it is shown (the stick tabs
    // switch it on again themselves for their previews).
    page->selectTab(F::light);
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());
    EXPECT_EQ(pollsDuring(500), 0);
    // The tab shown again is left as it is.
    GamepadKeyReporting::setKeyReportingState(true, "test");
    page->selectTab(F::light);
    EXPECT_TRUE(GamepadManager::shared().openGassinKey());
    emit DeviceHub::shared()->usbDisconnected();
    EXPECT_EQ(pollsDuring(500), 0);
}

// Shown, the page switches its own controller's key reports (stopped over
// USB, on through its receiver, as its carousel entry says), in its turn
// behind a write of that controller out, whichever card is shown when the
// switch leaves: shown again with a Lunden's card on show, or the switch
// waiting behind a write while the carousel turns. The Lunden is sent
// nothing.
TEST_F(SGassinFunctionVCTest, KeyReportSwitchesGoToThePagesControllerWhateverCardIsShown)
{
    struct Row {
        const char *name;
        ConnectionType own;
        bool behindAWrite;
    };
    const Row rows[] = {
        {"shown again with a Lunden shown, over USB", ConnectionType::usb, false},
        {"shown again with a Lunden shown, through its receiver", ConnectionType::wireless, false},
        {"waiting behind a write while the carousel turns", ConnectionType::usb, true},
    };
    const std::shared_ptr<GamepadDevice> own = hub->connectedGamepadDevice;
    ASSERT_TRUE(own);
    std::unique_ptr<EmulatedDevice> lunden = DeviceEmulators::make(QStringLiteral("lunden"));
    ASSERT_NE(lunden, nullptr);
    rig->backend->setMatchingList(
        {{gassin->info().vendorId, gassin->info().productId}, {lunden->info().vendorId, lunden->info().productId}});
    rig->backend->plug(lunden.get());
    settle();
    const std::shared_ptr<GamepadDevice> other = rig->hub.makeGamepadDevice(lunden->info());
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        page.reset();
        KDeviceManager::shared().setDevices({});
        rig->hub.appendEntry(rig->hub.makeEntry(DeviceType::S_Gassin, own, GamepadMode::xinputMode, row.own));
        rig->hub.appendEntry(rig->hub.makeEntry(DeviceType::Lunden, other, GamepadMode::switchMode,
                                                ConnectionType::usb));
        hub->connectedGamepadDevice = own;
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        KSaveGamepadData::shared().connectType = row.own;
        // On through the receiver, stopped over USB.
        const quint16 expected = row.own == ConnectionType::wireless ? 0xAA01 : 0;
        gassin->clearRecorded();
        const qsizetype switchesBefore = gassin->keyReportingParams().size();
        const auto switches = [&] { return gassin->keyReportingParams().mid(switchesBefore); };
        QObject writer;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(own);
        if (row.behindAWrite)
            line->hold(&writer, [] {});
        open(true, 0);
        if (row.behindAWrite)
            EXPECT_TRUE(switches().isEmpty()) << "the switch waits for the write out";
        else
            ASSERT_EQ(switches(), QList<quint16>{expected});
        if (!row.behindAWrite)
            page->hide();
        // The Lunden's card on show.
        hub->connectedGamepadDevice = other;
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        lunden->clearRecorded();
        if (row.behindAWrite)
            line->letGo(&writer);
        else
            page->show();
        settle();
        EXPECT_EQ(switches(), row.behindAWrite ? QList<quint16>{expected} : (QList<quint16>{expected, expected}));
        EXPECT_TRUE(lunden->outputReports().isEmpty())
            << "the Lunden shown was sent " << lunden->outputReports().size() << " reports";
    }
    page.reset();
    hub->connectedGamepadDevice = own;
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    KDeviceManager::shared().setDevices({});
    KSaveGamepadData::shared().connectType = ConnectionType::usb;
    rig->backend->unplug(lunden.get());
    settle();
}

// Back: reporting off, the page closes at once (once), the save follows
// when pieces went out since the last save; the page only looked at
// writes nothing.
TEST_F(SGassinFunctionVCTest, BackClosesAtOnceAndSavesWhatWasWritten)
{
    for (const bool pieceWritten : {true, false}) {
        SCOPED_TRACE(pieceWritten ? "a piece written, not saved" : "nothing written");
        page.reset();
        dismissed = 0;
        open(true, 0);
        if (pieceWritten) {
            GamepadHeader h;
            h.cmd = 1;
            h.len = 2;
            h.totalLen = quint32(gassin->block().size());
            ASSERT_TRUE(DeviceHub::shared()->connectedGamepadDevice->writeRawReport(
                QByteArray::fromHex("8104") + h.toBytes() + gassin->block().mid(0, 2)));
            settle();
        }
        GamepadKeyReporting::setKeyReportingState(true, "test");
        const int saves = gassin->saveCount();
        page->back();
        EXPECT_EQ(dismissed, 1);
        EXPECT_FALSE(GamepadManager::shared().openGassinKey());
        EXPECT_FALSE(page->poll()->isActive());
        settle();
        EXPECT_EQ(gassin->saveCount(), saves + (pieceWritten ? 1 : 0));
        EXPECT_EQ(dismissed, 1);
    }

    // Without a controller the page still closes and nothing is sent.
    page.reset();
    open(true, 0);
    DeviceHub::shared()->connectedGamepadDevice.reset();
    gassin->clearRecorded();
    page->back();
    settle();
    EXPECT_EQ(dismissed, 2);
    EXPECT_TRUE(gassin->outputReports().isEmpty());
}

} // namespace
