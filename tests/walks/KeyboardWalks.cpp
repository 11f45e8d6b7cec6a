// Keyboards on a real display: the Pavlin keyboard's profile and function
// pages, its volume changed with the keyboard alone.

#include "Walk.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/CreateNewConfigView.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"

#include <QApplication>
#include <X11/keysym.h>

namespace {

class KeyboardsWalk : public VirtualTimeTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(KeyboardsWalk, PavlinVolumeSteppedWithTheArrowsAfterTab)
{
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::PavlinKeyBoard));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    auto *profiles = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(profiles, nullptr) << "Configure opened no profile page";
    // A profile of its own, named with the keyboard, then its row.
    ASSERT_TRUE(w.click(QStringLiteral("Create New Profile")));
    w.idle();
    CreateNewConfigView *naming = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (auto *d : top->findChildren<CreateNewConfigView *>())
            if (d->isVisible())
                naming = d;
    ASSERT_NE(naming, nullptr) << "Create New Profile opened no naming dialog";
    ASSERT_TRUE(w.waitFor([naming] { return naming->inputTf->hasFocus(); })) << "the name field took no focus";
    ASSERT_TRUE(w.typeText(QStringLiteral("Desk")));
    ASSERT_TRUE(w.key(XK_Return));
    w.idle();
    ASSERT_TRUE(w.click(QStringLiteral("Desk")));
    w.idle();
    auto *page = j.pageAs<PavlinFunctionVC>();
    ASSERT_NE(page, nullptr) << "the profile row opened no function page";
    ASSERT_TRUE(w.click(page->topView->button(FunctionType::volume)));
    w.idle();
    SegmentedSlider *volume = page->leftView->slider;
    ASSERT_TRUE(volume && volume->isVisible()) << "the volume tab shows no slider";
    const int before = volume->integerValue();
    ASSERT_TRUE(tabTo(w, volume, 40, page)) << "Tab never reached the volume slider";
    EXPECT_TRUE(w.focusProblem().isEmpty()) << w.focusProblem().toStdString();
    ASSERT_TRUE(w.key(before < 4 ? XK_Right : XK_Left));
    w.idle();
    EXPECT_NE(volume->integerValue(), before) << "the arrow did not step the volume";
    // The next control still takes a click.
    EXPECT_TRUE(w.click(page->topView->button(FunctionType::key)));
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardsWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
