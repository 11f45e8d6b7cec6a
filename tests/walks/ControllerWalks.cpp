// Controllers on a real display: their cards, profile and function pages,
// the keyboard focus on them and the choosers they open.

#include "Walk.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"

#include <QApplication>
#include <X11/keysym.h>

namespace {

struct ControllerFamily {
    const char *emulator;
    DeviceType kind;
    // The profile row to click on the page Configure opens (empty: that
    // page is the function page already).
    const char *profile;
};

const QList<ControllerFamily> functionPages = {
    {"plinketpro", DeviceType::S_PlinketPro, ""},
    {"sgassin", DeviceType::S_Gassin, "Shooter"},
};

// Opens the family's card and its function page with the mouse.
void openFunctionPage(Walk &w, const ControllerFamily &f)
{
    Journey &j = w.journey();
    j.plug(QString::fromLatin1(f.emulator));
    ASSERT_TRUE(j.shell().showOnCarousel(f.kind));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    if (*f.profile) {
        ASSERT_TRUE(w.click(QString::fromLatin1(f.profile)));
        w.idle();
    }
    ASSERT_NE(w.page(), j.shell().home());
}

class ControllersWalk : public VirtualTimeTest, public ::testing::WithParamInterface<QSize>
{
};

TEST_P(ControllersWalk, TabShowsTheFocusOnTheFunctionPageOnly)
{
    for (const ControllerFamily &f : functionPages) {
        SCOPED_TRACE(f.emulator);
        Walk w(scheduler, GetParam());
        openFunctionPage(w, f);
        BaseVC *shown = w.page();
        for (const QString &p : tabThrough(w, 30))
            ADD_FAILURE() << p.toStdString();
        // Enter acts on the control that has the focus, on the page shown.
        ASSERT_TRUE(w.key(XK_Return));
        w.idle();
        EXPECT_FALSE(BaseVC::coveredByChildPage(shown)) << "Enter opened a page from the card behind";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControllersWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
