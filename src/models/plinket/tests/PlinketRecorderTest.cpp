#include "PlinketHubFixture.h"

#include "models/plinket/PlinketConfigManager.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "gamepad/ControllerAsk.h"
#include "support/LateControllerWrite.h"
#include "models/plinket/PlinketMacroRecorder.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class PlinketRecorderTest : public PlinketHubTest
{
protected:
    void SetUp() override
    {
        PlinketHubTest::SetUp();
        GamepadManager::shared().controlNeedStop = true;
        rec.reset(PlinketMacroRecorder::make(plinketMacroCache()));
        rec->resize(1000, 700);
    }
    void TearDown() override
    {
        rec.reset();
        GamepadManager::shared().controlNeedStop = false;
        GamepadManager::shared().isRecordMacro = false;
        PlinketHubTest::TearDown();
    }
    // The controller holds `keys`; the function page's poll asks for them.
    void press(quint32 keys)
    {
        plinket->setButtons(keys);
        scheduler.advance(150);
        hub->connectedGamepadDevice->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd);
        scheduler.advance(10);
    }
    bool sentReportSwitchOn() const
    {
        for (const QByteArray &r : plinket->outputReports())
            if (r.size() > 5 && quint8(r.at(0)) == 0x81 && quint8(r.at(2)) == 0x07 && quint8(r.at(4)) == 0x01)
                return true;
        return false;
    }
    std::unique_ptr<GamePadMacroRecordView> rec;
};

TEST_F(PlinketRecorderTest, RecordsTheControllersButtonPressesWhileItsPollRuns)
{
    rec->loadMacro(ControllerMacroDataModel());
    rec->show();
    EXPECT_TRUE(sentReportSwitchOn()) << "key reporting switched on when shown";
    press(0);
    rec->toggleRecording();
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);

    press(quint32(rawValue(KeyMap::K_X)));
    scheduler.advance(100);
    press(0);
    ASSERT_GE(rec->items.size(), 2);
    EXPECT_EQ(rec->items.first().keyState, PavlinKeyStatusEnum::KeyDown);
    EXPECT_EQ(rec->items.last().keyState, PavlinKeyStatusEnum::KeyUp);
    EXPECT_EQ(rec->items.first().name, rec->items.last().name);

    rec->toggleRecording();
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    // The steps it saves use the arcade conversion: one per wait, then the
    // release step.
    const auto steps = rec->editedMacro().lundenDatas;
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), (RecordContent{0, 0, 0, 0x7F7F, 0x7F7F}));
    // Changes ask before leaving.
    rec->backAction();
    EXPECT_NE(rec->unsavedAlert(), nullptr);
}

TEST_F(PlinketRecorderTest, KeepsItsLimitIgnoresExtraButtonsAndLeavesRepeatValuesAlone)
{
    rec->loadMacro(ControllerMacroDataModel());
    rec->toggleRecording();
    for (const char *ignored : {"P1", "P4", "Star", "Home"})
        rec->handleButtonEvent(ignored, true, 0.05);
    EXPECT_TRUE(rec->items.isEmpty());
    for (int i = 0; i < GamePadMacroRecordView::MAX_ITEMS_COUNT; ++i)
        rec->items.append(PavlinMacroKeyModel::delay("5"));
    rec->handleButtonEvent("A", true, 0.05);
    EXPECT_EQ(rec->items.size(), GamePadMacroRecordView::MAX_ITEMS_COUNT);
    rec->toggleRecording();

    // No 30 ms interval or single repetition is filled in.
    rec->selectLoopMode(1);
    EXPECT_EQ(rec->model.model.cyclesNum, 0xFFFFFFFFu);
    EXPECT_EQ(rec->model.model.intervalMs, 0u);
    rec->selectLoopMode(2);
    EXPECT_EQ(rec->model.model.cyclesNum, 0u);
    EXPECT_EQ(rec->model.model.intervalMs, 0u);
}

} // namespace

// Shown while a write of the page is out on the controller's line, answered
// late, the editor's key-report switch waits its turn: nothing else goes out
// until the write is answered, the write ends on its own answer, and the
// switch follows.
TEST_F(PlinketRecorderTest, TheReportSwitchWaitsForTheWriteOut)
{
    const auto device = hub->connectedGamepadDevice;
    ASSERT_NE(device, nullptr);
    std::optional<ControllerAsk::Result> ended;
    const QByteArray piece = askLateFirstPiece(device, *plinket, 400, ended);
    rec->loadMacro(ControllerMacroDataModel());
    rec->show();
    scheduler.advance(200);
    ASSERT_EQ(plinket->outputReports().size(), 1) << "only the write is out";
    EXPECT_TRUE(plinket->outputReports().at(0).startsWith(piece));
    EXPECT_FALSE(ended.has_value());
    scheduler.advance(500);
    ASSERT_TRUE(ended.has_value());
    EXPECT_TRUE(ended->has_value()) << "the write ends on its own answer";
    EXPECT_TRUE(sentReportSwitchOn());
}
