// Controllers on a real display: their cards, profile and function pages,
// the keyboard focus on them and the choosers they open.

#include "Walk.h"

#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/BaseVC.h"
#include "kit/OverlayView.h"
#include "kit/KTextButtons.h"

#include "gamepad/views/CustomImageView.h"
#include "kit/KeyPictureButtons.h"
#include "models/plinket_pro/PlinketProKeyType.h"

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
        const QPointer<BaseVC> shown(w.page());
        for (const QString &p : tabThrough(w, 30))
            ADD_FAILURE() << p.toStdString();
        // Enter acts on the control that has the focus, on the page shown.
        ASSERT_TRUE(w.key(XK_Return));
        w.idle();
        ASSERT_TRUE(shown) << "Enter acted on the card behind: the page shown was replaced";
        EXPECT_FALSE(OverlayView::covers(shown)) << "Enter opened a page from the card behind";
    }
}

const QString plinketKeyA = QStringLiteral("plinketProKey_%1").arg(int(PlinketProKeyType::Key_B));

QString plinketTooltip(Walk &w)
{
    auto *tip = qobject_cast<KShowView *>(w.find(QStringLiteral("plinketProTooltip")));
    return tip && tip->isVisible() ? tip->upString() + QLatin1Char('/') + tip->downString() : QString();
}

TEST_P(ControllersWalk, PlinketProMappingKeysAnswerThePointerAndTheKeyboard)
{
    Walk w(scheduler, GetParam());
    openFunctionPage(w, functionPages[0]);
    QWidget *keyA = w.find(plinketKeyA);
    ASSERT_NE(keyA, nullptr);
    // Hover names what the key sends.
    ASSERT_TRUE(w.hover(keyA));
    ASSERT_TRUE(w.waitFor([&] { return !plinketTooltip(w).isEmpty(); })) << "no hover text over the key";
    EXPECT_TRUE(plinketTooltip(w).endsWith(QStringLiteral("/A"))) << plinketTooltip(w).toStdString();
    // A click opens the picker; the mouse picks L and confirms.
    ASSERT_TRUE(w.click(keyA));
    ASSERT_TRUE(w.waitFor([&] { return w.find(QStringLiteral("pickerConfirm")) != nullptr; })) << "the click opened no picker";
    ASSERT_TRUE(w.click(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_L1))));
    ASSERT_TRUE(w.click(QStringLiteral("pickerConfirm")));
    w.idle();
    ASSERT_EQ(w.find(QStringLiteral("pickerConfirm")), nullptr) << "the picker stayed open";
    keyA = w.find(plinketKeyA);
    ASSERT_TRUE(w.hover(w.find(QStringLiteral("functionBack"))));
    ASSERT_TRUE(w.hover(keyA));
    ASSERT_TRUE(w.waitFor([&] { return plinketTooltip(w).endsWith(QStringLiteral("/L")); })) << plinketTooltip(w).toStdString();
    // The keyboard alone: Tab to the key, Space opens the picker, Tab to R
    // within the picker, Space picks it, Tab to Confirm, Enter.
    ASSERT_TRUE(tabTo(w, keyA, 40)) << "Tab never reached the key";
    ASSERT_TRUE(w.key(XK_space));
    QWidget *picker = w.find(QStringLiteral("PlinketProChooseKeyView"));
    ASSERT_NE(picker, nullptr) << "Space opened no picker";
    ASSERT_TRUE(tabTo(w, w.find(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_R1))), 60, picker));
    ASSERT_TRUE(w.key(XK_space));
    ASSERT_TRUE(tabTo(w, w.find(QStringLiteral("pickerConfirm")), 60, picker));
    ASSERT_TRUE(w.key(XK_Return));
    w.idle();
    ASSERT_EQ(w.find(QStringLiteral("pickerConfirm")), nullptr) << "Enter left the picker open";
    ASSERT_TRUE(w.waitFor([&] { return plinketTooltip(w).endsWith(QStringLiteral("/R")); }))
        << "after the keyboard's pick the key shows " << plinketTooltip(w).toStdString();
    // The next control still takes a click.
    EXPECT_TRUE(w.click(QStringLiteral("functionTab_13")));
}

TEST_P(ControllersWalk, GassinKeyPictureOpensItsChooser)
{
    Walk w(scheduler, GetParam());
    openFunctionPage(w, functionPages[1]);
    auto *keyA = qobject_cast<KeyImageView *>(w.find(QStringLiteral("mouseKeyView_Key_A")));
    ASSERT_NE(keyA, nullptr);
    const QString before = keyA->currentImageName();
    ASSERT_TRUE(w.click(keyA));
    ASSERT_TRUE(w.waitFor([&] { return w.find(QStringLiteral("chooseKeyBack")) != nullptr; })) << "the click opened no chooser";
    ASSERT_TRUE(w.click(QStringLiteral("chooseKey_Key_B")));
    w.idle();
    ASSERT_EQ(w.find(QStringLiteral("chooseKeyBack")), nullptr) << "the chooser stayed open";
    keyA = qobject_cast<KeyImageView *>(w.find(QStringLiteral("mouseKeyView_Key_A")));
    ASSERT_NE(keyA, nullptr);
    EXPECT_NE(keyA->currentImageName(), before) << "the key still shows what it sent before";
    // The keyboard alone: Tab to the key, Enter opens the chooser, Esc
    // leaves it.
    ASSERT_TRUE(tabTo(w, keyA, 40)) << "Tab never reached the key";
    ASSERT_TRUE(w.key(XK_Return));
    ASSERT_NE(w.find(QStringLiteral("chooseKeyBack")), nullptr) << "Enter opened no chooser";
    ASSERT_TRUE(w.key(XK_Escape));
    w.idle();
    EXPECT_EQ(w.find(QStringLiteral("chooseKeyBack")), nullptr) << "Esc left the chooser open";
    EXPECT_TRUE(w.click(QStringLiteral("functionTab_13")));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControllersWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
