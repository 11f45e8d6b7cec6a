// The version label on the Trevel function page: in a large window the page
// is centred over the home page, whose label in the window's corner is the
// one shown; in the smallest window the page covers the home page and shows
// its own. One label shows either way, on every tab.

#include "support/Journey.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "device/GlobalTool.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"

#include <QLabel>

namespace {

TEST(TrevelPageVersion, OneVersionLabelShowsAtEachSize)
{
    for (const QSize size : {QSize(1024, 640), QSize(1280, 800), QSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        VirtualScheduler scheduler;
        Journey j(scheduler, size);
        KeyBoardTrevelConfigManager::shared().saveConfigs({});
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
        KeyboardTrevelMappingInfo held;
        held.flag = KeyboardTrevelMappingInfo::storedFlag;
        held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
        j.deviceAs<EmulatedTrevelKeyboard>()->setConfigBlock(held.toBytes());
        ASSERT_TRUE(j.openCard(DeviceType::S_TrevelKeyboard, Journey::CardButton::Configure));
        j.idle();
        auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
        ASSERT_NE(profiles, nullptr);
        profiles->currentTbView->leftCell(0)->clickHandle();
        j.idle();
        auto *f = j.pageAs<KeyBoardTrevelFunctionVC>();
        ASSERT_NE(f, nullptr);
        for (const FunctionType tab : {FunctionType::key, FunctionType::macro, FunctionType::light}) {
            SCOPED_TRACE(int(tab));
            j.click(f->topView->button(tab));
            j.idle();
            QWidget *window = f->window();
            const QRect page(f->mapTo(window, QPoint(0, 0)), f->size());
            // The labels a user sees: shown, and not under the page on top.
            int seen = 0;
            for (QLabel *label : window->findChildren<QLabel *>(QStringLiteral("versionLabel"))) {
                if (!label->isVisible())
                    continue;
                const bool ownLabel = f->isAncestorOf(label);
                const QRect at(label->mapTo(window, QPoint(0, 0)), label->size());
                if (ownLabel || !page.intersects(at))
                    ++seen;
            }
            EXPECT_EQ(seen, 1);
        }
    }
}

} // namespace
