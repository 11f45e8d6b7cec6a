// The Pavlin profile page opened from the home page's carousel for the
// emulated keyboard, then the function page opened from its current row.

#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "app/ShellHarness.h"
#include "support/TestSupport.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "app/MainWindow.h"
#include "kit/KTextButtons.h"
#include "device/GlobalTool.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardStores.h"

#include <QTest>

namespace {

class PavlinPagesFromHome : public VirtualTimeTest
{
protected:
    // The stored profiles are emptied before the launch, so a row seen later can't be left over
    // from an earlier test. The harness is built after the base SetUp because it runs on that
    // class's scheduler. A launch that fails the ASSERT keeps the test body from running.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        KeyboardProfileStore::pavlin().saveConfigs({});
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    // The harness goes before the base TearDown, since it was built on the base's scheduler.
    void TearDown() override
    {
        h.reset();
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<ShellHarness> h;
};

TEST_F(PavlinPagesFromHome, TheCardOpensTheProfilePageWhichOpensTheFunctionPage)
{
    EmulatedDevice *device = h->makeDevice(QStringLiteral("pavlin-keyboard"));
    auto *keyboard = dynamic_cast<EmulatedPavlinFlashKeyboard *>(device);
    ASSERT_NE(keyboard, nullptr);
    KeyboardMappingInfo onKeyboard;
    onKeyboard.flag = KeyboardMappingInfo::storedFlag;
    onKeyboard.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Gaming"), 32);
    // The block is put in place before the keyboard is plugged, so the first read already finds
    // "Gaming", which takes 12 of the name's 32 bytes.
    keyboard->setConfigBlock(onKeyboard.toBytes());
    h->plug(device);
    h->settle(2000);
    ASSERT_TRUE(h->showOnCarousel(DeviceType::PavlinKeyBoard));
    QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
    h->settle(2000);
    auto *profiles = qobject_cast<PavlinConfigVC *>(h->home()->currentChildViewController.data());
    ASSERT_NE(profiles, nullptr);
    EXPECT_FALSE(profiles->isReading());
    ASSERT_EQ(profiles->currentRows.size(), 1);
    EXPECT_EQ(PavlinConfigVC::nameOf(profiles->currentRows.first()), QStringLiteral("Gaming"));

    // The edition is set before the row is clicked, and isUK() on the page that opens must then be
    // false.
    KeyBoardType::shared().type = PavlinType::K_Xbox;
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    h->settle(100);
    auto *function = qobject_cast<PavlinFunctionVC *>(profiles->currentChildViewController.data());
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(function->isUK());
    EXPECT_TRUE(function->isVisible());
    EXPECT_EQ(function->titleDetailLb->text(), QStringLiteral("Gaming"));
    function->back();
    h->settle(2000);
    // Going back must clear the child pointer, and two seconds later the profile page must not be
    // left in its reading state.
    EXPECT_EQ(profiles->currentChildViewController, nullptr);
    EXPECT_FALSE(profiles->isReading());
}

} // namespace
