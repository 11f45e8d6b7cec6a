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

#include "app/MainWindow.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/BaseButton.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/PopTableView.h"
#include "kit/KSelectButtons.h"
#include "kit/LightRows.h"
#include "kit/RangeSlider.h"
#include "kit/SelectTableView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QLabel>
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

// Opens the family's card with the mouse: the page Configure opens.
void openCard(Walk &w, const ControllerFamily &f)
{
    Journey &j = w.journey();
    j.plug(QString::fromLatin1(f.emulator));
    ASSERT_TRUE(j.shell().showOnCarousel(f.kind));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
}

// Opens the family's card and its function page with the mouse.
void openFunctionPage(Walk &w, const ControllerFamily &f)
{
    Journey &j = w.journey();
    openCard(w, f);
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

// The controller's write request, as its emulator names it.
constexpr quint32 plinketWrite = 1;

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
    // Picked with the mouse, refused by the controller: the failure is
    // drawn and the key still sends A.
    {
        SCOPED_TRACE("refused by the controller");
        ASSERT_TRUE(w.click(keyA));
        ASSERT_TRUE(w.waitFor([&] { return w.find(QStringLiteral("pickerConfirm")) != nullptr; }))
            << "the click opened no picker";
        ASSERT_TRUE(w.click(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_L1))));
        w.journey().fail(plinketWrite, 1, EmulatedDevice::RequestFault::Refuse);
        const QImage before = w.screen();
        ASSERT_TRUE(w.click(QStringLiteral("pickerConfirm")));
        EXPECT_TRUE(w.expectFailureDrawn(before, QStringLiteral("the refused key")));
        w.idle();
        ASSERT_EQ(w.find(QStringLiteral("pickerConfirm")), nullptr) << "the picker stayed open";
        keyA = w.find(plinketKeyA);
        ASSERT_TRUE(w.hover(w.find(QStringLiteral("functionBack"))));
        ASSERT_TRUE(w.hover(keyA));
        ASSERT_TRUE(w.waitFor([&] { return plinketTooltip(w).endsWith(QStringLiteral("/A")); }))
            << "after the refusal the key shows " << plinketTooltip(w).toStdString();
    }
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
    // The picker again: every Tab round it shows the focus with a mark
    // drawn (the picker itself is no stop of its own); its Screenshot and
    // Turbo tiles take the focus and, clicked, draw their chosen state (at
    // the smallest window only: the larger adds nothing to it).
    if (GetParam().height() <= 640 && walkStepRuns(WalkMends::plinketProPickerTiles, "the PlinketPro picker's tiles")) {
        SCOPED_TRACE("the picker's tiles");
        ASSERT_TRUE(w.click(keyA));
        ASSERT_TRUE(w.waitFor([&] { return w.find(QStringLiteral("pickerConfirm")) != nullptr; }))
            << "the click opened no picker";
        QWidget *shownPicker = w.find(QStringLiteral("PlinketProChooseKeyView"));
        ASSERT_NE(shownPicker, nullptr);
        for (const QString &p : tabThroughDrawn(w, 34, shownPicker))
            ADD_FAILURE() << p.toStdString();
        for (PlinketProKeyType t : {PlinketProKeyType::Key_ScreenShot, PlinketProKeyType::Key_Turbo}) {
            QWidget *tile = w.find(QStringLiteral("pickerKey_%1").arg(int(t)));
            if (!tile && t == PlinketProKeyType::Key_ScreenShot)
                continue; // offered in some modes only
            ASSERT_NE(tile, nullptr) << "the picker shows no tile " << int(t);
            EXPECT_TRUE(tabTo(w, tile, 60, shownPicker)) << "Tab never reached the tile " << int(t);
            ASSERT_TRUE(w.hover(tile));
            const QImage before = w.screen();
            ASSERT_TRUE(w.click(tile));
            EXPECT_TRUE(w.expectWidgetDrawn(before, tile, QColor(),
                                            QStringLiteral("the chosen state of the tile %1").arg(int(t))));
        }
        ASSERT_TRUE(w.click(QStringLiteral("pickerCancel")));
        w.idle();
        ASSERT_EQ(w.find(QStringLiteral("pickerConfirm")), nullptr) << "Cancel left the picker open";
    }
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

template<typename W> W *firstShown(QWidget *root)
{
    for (W *w : root->findChildren<W *>())
        if (w->isVisible() && !w->visibleRegion().isEmpty())
            return w;
    return nullptr;
}

QRect globalRect(QWidget *w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

QRect globalRect(QWidget *w, const QRectF &r)
{
    return r.toAlignedRect().adjusted(-4, -4, 4, 4).translated(w->mapToGlobal(QPoint(0, 0)));
}

// At the smallest window only, where the dialogs have the least room.
class ControllersKeysWalk : public VirtualTimeTest
{
};

// The S_Gassin lighting tab's Effect list, the stick tab's range slider and
// the macro tab's naming dialog, driven with the keys as they look; after
// each step what it shows is looked for on the screen.
TEST_F(ControllersKeysWalk, GassinListSliderAndNamingDialogAnswerTheKeysAndAreDrawn)
{
    Walk w(scheduler, QSize(1024, 640));
    openFunctionPage(w, functionPages[1]);
    MainWindow *window = w.journey().shell().window();

    // The Effect list: opened with a click and drawn below its box; Down
    // moves a highlight drawn on it, Return chooses that row and closes it;
    // opened again, Escape closes it, and Tab leaves none open.
    ASSERT_TRUE(w.click(QStringLiteral("functionTab_%1").arg(int(FunctionType::light))));
    w.idle();
    auto *effect = firstShown<LightTextAndSelectView>(w.page());
    ASSERT_NE(effect, nullptr) << "the lighting tab shows no Effect box";
    walkPopupList(
        w, [&] { return w.click(effect->selectBtn); }, [&] { return firstShown<SelectTableView>(w.page()); },
        [&] { return effect->selectBtn->textField->text(); });

    // The stick tab's range slider: Tab rings the start knob, then the end
    // knob; the arrows move the ringed knob, where it is drawn.
    ASSERT_TRUE(w.click(QStringLiteral("functionTab_%1").arg(int(FunctionType::lundenJoy))));
    w.idle();
    RangeSlider *slider = nullptr;
    for (RangeSlider *s : w.page()->findChildren<RangeSlider *>())
        if (!slider && s->isVisible() && s->needRight && s->enabled)
            slider = s;
    ASSERT_NE(slider, nullptr) << "the stick tab shows no range slider";
    ASSERT_TRUE(tabTo(w, slider, 60, w.page())) << "Tab never reached the range slider";
    ASSERT_EQ(slider->focusKnob(), DraggedSlider::start);
    if (walkStepRuns(WalkMends::rangeSliderRingedKnob, "the range slider's ringed knob")) {
        SCOPED_TRACE("the end knob");
        const QImage before = w.screen();
        ASSERT_TRUE(w.key(XK_Tab));
        ASSERT_EQ(QApplication::focusWidget(), slider) << "Tab left the slider from its start knob";
        ASSERT_EQ(slider->focusKnob(), DraggedSlider::end);
        EXPECT_TRUE(w.expectDrawn(before, globalRect(slider, slider->endKnobFrame()), QColor(0x40, 0xA0, 0xFF),
                                  QStringLiteral("the ring on the end knob")));
        const SelectionRange was = slider->selection();
        const QRect knobBefore = globalRect(slider, slider->endKnobFrame());
        const QImage beforeKey = w.screen();
        // Near the bar's ends the knob is held inside the bar, so a step of
        // the value need not move it a pixel: press on until it moves.
        for (int i = 0; i < 10 && globalRect(slider, slider->endKnobFrame()) == knobBefore; ++i) {
            ASSERT_TRUE(w.key(was.end > 0.5 ? XK_Left : XK_Right));
            w.idle();
        }
        ASSERT_NE(globalRect(slider, slider->endKnobFrame()), knobBefore) << "ten arrows never moved the end knob";
        EXPECT_EQ(slider->selection().start, was.start) << "the arrow moved the start knob; the ring is on the end";
        EXPECT_NE(slider->selection().end, was.end) << "the arrow did not move the ringed end knob";
        if (walkStepRuns(WalkMends::rangeKnobRedrawn, "the moved knob drawn"))
            EXPECT_TRUE(w.expectDrawn(beforeKey, knobBefore.united(globalRect(slider, slider->endKnobFrame())),
                                      QColor(), QStringLiteral("the end knob moved")));
    }

    // The macro tab's naming dialog: on the window whole, its buttons drawn;
    // Escape cancels it.
    ASSERT_TRUE(w.click(QStringLiteral("functionTab_%1").arg(int(FunctionType::lundenMacro))));
    w.idle();
    if (walkStepRuns(WalkMends::namingDialogFits, "the macro naming dialog")) {
        SCOPED_TRACE("the macro naming dialog");
        const QImage before = w.screen();
        ASSERT_TRUE(w.click(L(QStringLiteral("新建宏"))));
        auto *naming = firstShown<CreateNewConfigView>(w.page());
        ASSERT_NE(naming, nullptr) << "New macro opened no naming dialog";
        const QRect inside = globalRect(window);
        for (const auto &[name, b] : {std::pair{"OK", static_cast<QWidget *>(naming->sureBtn)},
                                      std::pair{"Cancel", static_cast<QWidget *>(naming->cancleBtn)}}) {
            EXPECT_TRUE(inside.contains(globalRect(b)) && b->visibleRegion() == QRegion(b->rect()))
                << "the naming dialog's " << name << " lies off the window";
            EXPECT_TRUE(w.expectWidgetDrawn(before, b, QColor(),
                                            QStringLiteral("the naming dialog's %1").arg(QLatin1String(name))));
        }
        const QPointer<CreateNewConfigView> shown(naming);
        ASSERT_TRUE(w.key(XK_Escape));
        w.idle();
        EXPECT_TRUE(!shown || !shown->isVisible()) << "Escape did not cancel the naming dialog";
    }
}

// Pixels of `rect` (global) on `screen` near the focus frame's blue.
int focusBluePixels(const QImage &screen, const QRect &rect)
{
    int n = 0;
    const QRect in = rect & screen.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x) {
            const QColor c = screen.pixelColor(x, y);
            n += std::abs(c.red() - 0x40) + std::abs(c.green() - 0xA0) + std::abs(c.blue() - 0xFF) < 90;
        }
    return n;
}

// The "…" menu of a profile row, opened with the mouse, takes the arrows at
// once: Down marks its first row, drawn with the focus mark, and Return
// acts on the row marked (Rename: the naming dialog, which Escape
// cancels). On the function page the stick tab's focus frame, round the
// range slider, follows the slider when the window grows and the tab lays
// it out anew.
TEST_F(ControllersKeysWalk, GassinMenuTakesTheArrowsAfterAClickAndTheFocusFrameFollowsAResize)
{
    Walk w(scheduler, QSize(1024, 640));
    const ControllerFamily &f = functionPages[1];
    openCard(w, f);

    RightTableViewCell *more = nullptr;
    for (GamepadConfigTableView *list : w.page()->findChildren<GamepadConfigTableView *>())
        for (int row = 0; row < list->rowCount() && !more; ++row)
            if (LeftTableViewCell *name = list->nameCell(row); name && name->accessibleName() == QString::fromLatin1(f.profile))
                more = list->moreCell(row);
    ASSERT_NE(more, nullptr) << "the profile page shows no \"…\" for " << f.profile;
    {
        SCOPED_TRACE("the row's menu opened with the mouse");
        const QImage before = w.screen();
        ASSERT_TRUE(w.click(more));
        w.idle();
        PopTableView *menu = firstShown<PopTableView>(w.page());
        ASSERT_NE(menu, nullptr) << "the click opened no menu";
        ASSERT_TRUE(w.key(XK_Down));
        ASSERT_TRUE(w.waitFor([&] { return menu->markedRow() == 0; })) << "Down after the click marked no row";
        EXPECT_TRUE(w.expectDrawn(before, globalRect(menu->cellAt(0)), QColor(0x40, 0xA0, 0xFF),
                                  QStringLiteral("the mark on the menu's first row")));
        int rename = -1;
        for (int row = 0; menu->cellAt(row); ++row)
            if (menu->cellAt(row)->accessibleName() == L(QStringLiteral("重命名")))
                rename = row;
        ASSERT_GT(rename, 0) << "the menu offers no Rename";
        for (int row = 1; row <= rename; ++row) {
            ASSERT_TRUE(w.key(XK_Down));
            ASSERT_TRUE(w.waitFor([&] { return menu->markedRow() == row; })) << "Down did not move the mark";
        }
        ASSERT_TRUE(w.key(XK_Return));
        w.idle();
        auto *naming = firstShown<CreateNewConfigView>(w.page());
        ASSERT_NE(naming, nullptr) << "Return on Rename opened no naming dialog";
        EXPECT_EQ(naming->type(), CreateConfigType::Rename);
        const QPointer<CreateNewConfigView> shown(naming);
        ASSERT_TRUE(w.key(XK_Escape));
        w.idle();
        EXPECT_TRUE(!shown || !shown->isVisible()) << "Escape did not cancel the naming dialog";
    }

    ASSERT_TRUE(w.click(QString::fromLatin1(f.profile)));
    w.idle();
    ASSERT_TRUE(w.click(QStringLiteral("functionTab_%1").arg(int(FunctionType::lundenJoy))));
    w.idle();
    RangeSlider *slider = firstShown<RangeSlider>(w.page());
    ASSERT_NE(slider, nullptr) << "the stick tab shows no range slider";
    ASSERT_TRUE(tabTo(w, slider, 60, w.page())) << "Tab never reached the range slider";
    const auto leftEdge = [&] {
        const QRect r = globalRect(slider);
        return QRect(r.left() - 4, r.top() - 2, 3, r.height() + 4);
    };
    const QRect before = leftEdge();
    ASSERT_TRUE(w.waitFor([&] { return focusBluePixels(w.screen(), before) > before.height() / 2; }))
        << "no focus frame is drawn round the slider";
    MainWindow *window = w.journey().shell().window();
    window->resize(1400, 640);
    ASSERT_TRUE(w.waitFor([&] { return window->size() == QSize(1400, 640); })) << "the window did not grow";
    w.idle();
    ASSERT_EQ(QApplication::focusWidget(), slider) << "the resize took the focus off the slider";
    const QRect after = leftEdge();
    ASSERT_FALSE(after.intersects(before)) << "the larger window left the slider where it was";
    EXPECT_TRUE(w.waitFor([&] { return focusBluePixels(w.screen(), after) > after.height() / 2; }))
        << "the focus frame is not drawn round the slider where it now lies";
    EXPECT_LT(focusBluePixels(w.screen(), before), 4) << "the focus frame is still drawn where the slider lay";
}

INSTANTIATE_TEST_SUITE_P(Sizes, ControllersWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
