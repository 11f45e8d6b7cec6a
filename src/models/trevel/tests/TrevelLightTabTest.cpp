/*
 * Walks the application's real pages over an emulated keyboard, from launch to the lighting tab,
 * and checks that the tab shows the held settings and writes a chosen effect back. The fixture
 * registers the pages, launches the shell and clears the saved profiles on both sides of a test.
 * The helper opens the tab and discards the traffic that opening it caused, so a test starts with
 * an empty record.
 */
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "kit/ConfigTableView.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightPanels.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "TrevelPageSteps.h"
#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootVC.h"
#include "app/ShellHarness.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

constexpr int lightOffset = int(KeyboardTrevelMappingInfo::lightingOffset);

// The light tab as the user reaches it: the carousel opens the profile
// page, a click on the keyboard's profile the function page, the tab
// shows the lighting page; everything over the emulated keyboard.
class TrevelLightTab : public VirtualTimeTest
{
protected:
    // Pages are registered and the saved profiles emptied before launch, so the shell starts with
    // its pages known and no profile from an earlier test.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        PageFactory::registerPage(KeyBoardTrevelConfigVC::functionPageClass(),
                                  [] { return new KeyBoardTrevelFunctionVC; });
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 760);
        h->settle();
        h->showHiddenDevices();
    }
    void TearDown() override
    {
        // The shell goes while the base fixture's scheduler, which it was built on, still exists.
        // The keyboard and page pointers must not be used after this.
        h.reset();
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        VirtualTimeTest::TearDown();
    }

    // The light tab of the function page opened on the keyboard's profile.
    STrevelKbLightView *openLightTab(const KeyboardTrevelMappingInfo &held)
    {
        // The profile in held is what the keyboard starts with; the call also fills in the
        // keyboard pointer used below. A null result means a page did not open, so callers must
        // test it.
        auto *profiles = openTrevelProfilePage(*h, held, keyboard);
        if (!profiles)
            return nullptr;
        profiles->currentTbView->leftCell(0)->clickHandle();
        h->settle(5000);
        // The cast gives null when no page or a different page is open.
        page = qobject_cast<KeyBoardTrevelFunctionVC *>(profiles->currentChildViewController.data());
        if (!page)
            return nullptr;
        page->topView->select(FunctionType::light);
        page->handleTabSelection(FunctionType::light);
        h->settle();
        keyboard->clearRecorded();
        return page->lightView;
    }

    std::unique_ptr<ShellHarness> h;
    EmulatedTrevelKeyboard *keyboard = nullptr;
    KeyBoardTrevelFunctionVC *page = nullptr;
};

TEST_F(TrevelLightTab, ShowsTheKeyboardsLightingAndWritesAnEffectToIt)
{
    KeyboardTrevelMappingInfo held = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    held.brightness = 42;
    held.speed = 17;
    // A key mapping set as a marker: it must still be 0x0405 after the lighting write.
    held.keyboardMappings[5].mapping = 0x0405;
    STrevelKbLightView *light = openLightTab(held);
    ASSERT_NE(light, nullptr);
    ASSERT_TRUE(light->isVisible());
    EXPECT_EQ(light->rightPanel()->brightnessSlider()->roundedValue(), 42);
    EXPECT_EQ(light->rightPanel()->speedSlider()->roundedValue(), 17);

    // The grid counts from 0 and effects from 1, so cell 4 has to arrive at the keyboard as effect
    // 5.
    light->basicModePanel()->effectGrid()->select(4);
    h->settle();

    const QByteArray block = keyboard->configBlock();
    EXPECT_EQ(quint8(block.at(lightOffset)), 5);
    EXPECT_EQ(block.mid(lightOffset + 10, 4), QByteArray::fromHex("14000000"));
    EXPECT_TRUE(keyboard->keyReportsOn());
    // Only the light block was written: the keys are as they were.
    EXPECT_EQ(KeyboardTrevelMappingInfo::fromBytes(block)->keyboardMappings[5].mapping, 0x0405u);
}

} // namespace
