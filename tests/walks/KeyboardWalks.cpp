// Keyboards on a real display: the Pavlin keyboard's profile and function
// pages, its volume changed with the keyboard alone, a key picked on its
// picture with the pointer and given another job.

#include "Walk.h"

#include "platform/Localizer.h"

#include "support/KeyMapJourneys.h"
#include "app/TextFit.h"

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
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "gamepad/views/TabScroll.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KImageView.h"
#include "device/GlobalTool.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSelectButtons.h"
#include "kit/SelectTableView.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "models/trevel/KeyboardTrevelRecords.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "kit/ConfigTableView.h"
#include "keyboard/views/STrevelKbDownView.h"

#include <QApplication>
#include <X11/keysym.h>

namespace {

class KeyboardsWalk : public VirtualTimeTest, public ::testing::WithParamInterface<QSize>
{
};
// At the smallest window only: the larger one adds nothing to it.
class KeyboardsKeyMapWalk : public VirtualTimeTest
{
};

CreateNewConfigView *shownNaming()
{
    CreateNewConfigView *naming = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (auto *d : top->findChildren<CreateNewConfigView *>())
            if (d->isVisible())
                naming = d;
    return naming;
}

// Create New Profile on the profile page, named as a user types it; Enter
// confirms (then the program runs until idle unless `settle` is false: a
// toast it shows is still up).
void createProfile(Walk &w, const QString &name, bool settle = true)
{
    ASSERT_TRUE(w.click(QString::fromUtf8("创建新配置")));
    w.idle();
    CreateNewConfigView *naming = shownNaming();
    ASSERT_NE(naming, nullptr) << "Create New Profile opened no naming dialog";
    ASSERT_TRUE(w.waitFor([naming] { return naming->inputTf->hasFocus(); })) << "the name field took no focus";
    ASSERT_TRUE(w.typeText(name));
    ASSERT_TRUE(w.key(XK_Return));
    if (settle)
        w.idle();
}

// Opens the panel's list with the pointer (its category or its value
// selector) and clicks the row `text`, the wheel bringing it up first when
// it lies below the list's end.
void pickFromList(Walk &w, SelectTableView *list, QWidget *selector, const QString &text)
{
    ASSERT_TRUE(w.click(selector));
    w.idle();
    ASSERT_TRUE(w.waitFor([list] { return list->isVisible(); })) << "the selector opened no list";
    const qsizetype row = list->datas.indexOf(text);
    ASSERT_GE(row, 0) << "the list offers no " << text.toStdString();
    SelectTableViewCell *cell = list->cellAt(int(row));
    ASSERT_NE(cell, nullptr);
    const auto shown = [cell, list] {
        const QRect r(cell->mapTo(list, QPoint(0, 0)), cell->size());
        return cell->isVisible() && list->rect().contains(r) && !cell->visibleRegion().isEmpty();
    };
    for (int i = 0; i < 30 && !shown(); ++i)
        ASSERT_TRUE(w.wheel(list->tableView->viewport(), -1));
    ASSERT_TRUE(shown()) << text.toStdString() << " never came into the list's view";
    ASSERT_TRUE(w.click(cell));
    w.idle();
}

// Clicks the key's button on the picture and gives the key the letter
// `letter` with the panel's category and value selectors, then Save, all
// with the pointer (the Pavlin and the SNorrow panels have the same parts).
template <class Panel> void assignWithThePointer(Walk &w, QWidget *keyButton, Panel *panel, const QString &letter)
{
    ASSERT_NE(keyButton, nullptr) << "the picture has no button for the key";
    ASSERT_TRUE(w.click(keyButton));
    w.idle();
    ASSERT_TRUE(panel->firstBtn->isVisible()) << "picking the key showed no category selector";
    pickFromList(w, panel->selectTb, panel->firstBtn, KeyPanelRules::categoryTitle(KeyType::alphanumericKeys));
    ASSERT_TRUE(panel->secondBtn->isVisible()) << "the category showed no value selector";
    pickFromList(w, panel->selectTb, panel->secondBtn, letter);
    ASSERT_TRUE(panel->sureBtn->isVisible()) << "choosing the value showed no Save";
    ASSERT_TRUE(w.click(panel->sureBtn));
    w.idle();
    // While the keyboard's configuration is off, its notice asks for the
    // configuration key; the user confirms it.
    for (KKBOpenConfigView *notice : panel->window()->template findChildren<KKBOpenConfigView *>())
        if (notice->isVisible()) {
            ASSERT_TRUE(w.click(notice->sureBtn));
            w.idle();
        }
}

void assignWithThePointer(Walk &w, PavlinFunctionVC *page, KeyConfig key, const QString &letter)
{
    assignWithThePointer(w, page->dwonView->buttonFor(key), page->leftView, letter);
}

qsizetype keyEntryOf(KeyConfig key) { return 40 + 12 * qsizetype(keyInfoForIndex(key).mapIndex); }

// What key A does in the stored profile `name` (the key picture's way of
// naming it: a letter), nothing when the store holds no such profile.
JourneyValue storedKeyA(const QString &name)
{
    for (const KeyboardMappingInfo &p : KeyboardProfileStore::pavlin().loadConfigs())
        if (GlobalTool::utf16BigEndianString(p.profileName) == name)
            return keyEntryName(p.toBytes(), keyEntryOf(KeyConfig::k_A), QStringLiteral("A"));
    return std::nullopt;
}

TEST_P(KeyboardsWalk, PavlinVolumeSteppedWithTheArrowsAfterTab)
{
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
    // The refusals told below in Chinese at the larger window.
    if (GetParam().width() > 1024)
        ASSERT_TRUE(w.switchLanguage(QStringLiteral("zh-Hans")));
    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::PavlinKeyBoard));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    auto *profiles = j.pageAs<PavlinConfigVC>();
    ASSERT_NE(profiles, nullptr) << "Configure opened no profile page";
    // A profile of its own, named with the keyboard, then its row.
    ASSERT_NO_FATAL_FAILURE(createProfile(w, QStringLiteral("Desk")));
    // The same name again is refused, and the refusal is drawn.
    {
        const QImage before = w.screen();
        ASSERT_NO_FATAL_FAILURE(createProfile(w, QStringLiteral("Desk"), false));
        EXPECT_TRUE(w.expectToastDrawn(before, L(QStringLiteral("名称不能重复")),
                                       QStringLiteral("the refusal of a repeated profile name")));
        w.idle();
        CreateNewConfigView *naming = shownNaming();
        ASSERT_NE(naming, nullptr) << "the refused name closed the naming dialog";
        ASSERT_TRUE(w.click(naming->cancleBtn));
        w.idle();
        ASSERT_EQ(shownNaming(), nullptr) << "Cancel left the naming dialog open";
    }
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
    // A step the keyboard refuses: the failure is drawn, the slider shows
    // again what the keyboard holds.
    {
        SCOPED_TRACE("refused by the keyboard");
        j.fail(0x01, 1, EmulatedDevice::RequestFault::Refuse);
        const QImage shown = w.screen();
        ASSERT_TRUE(w.key(before < 4 ? XK_Right : XK_Left));
        EXPECT_TRUE(w.expectFailureDrawn(shown, QStringLiteral("the refused volume step")));
        w.idle();
        EXPECT_EQ(volume->integerValue(), before) << "the slider does not show what the keyboard holds";
    }
    ASSERT_TRUE(w.key(before < 4 ? XK_Right : XK_Left));
    w.idle();
    EXPECT_NE(volume->integerValue(), before) << "the arrow did not step the volume";
    // The next control still takes a click.
    EXPECT_TRUE(w.click(page->topView->button(FunctionType::key)));
}

// The Trevel key tab's pop-up key list, walked with the keys and looked for
// on the screen (in Chinese at the larger window).
TEST_P(KeyboardsWalk, TrevelKeyListAnswersTheKeysAndIsDrawn)
{
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    KeyBoardTrevelConfigManager::shared().saveConfigs({});
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QStringLiteral("trevel-keyboard")), nullptr);
    KeyboardTrevelMappingInfo held;
    held.flag = KeyboardTrevelMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), KeyboardTrevelMappingInfo::nameSize);
    j.deviceAs<EmulatedTrevelKeyboard>()->setConfigBlock(held.toBytes());
    if (GetParam().width() > 1024)
        ASSERT_TRUE(w.switchLanguage(QStringLiteral("zh-Hans")));
    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_TrevelKeyboard));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    auto *profiles = j.pageAs<KeyBoardTrevelConfigVC>();
    ASSERT_NE(profiles, nullptr) << "Configure opened no profile page";
    ASSERT_TRUE(w.click(profiles->currentTbView->leftCell(0)));
    w.idle();
    auto *page = j.pageAs<KeyBoardTrevelFunctionVC>();
    ASSERT_NE(page, nullptr) << "the profile opened no function page";
    ASSERT_TRUE(w.click(page->topView->button(FunctionType::key)));
    w.idle();
    ASSERT_TRUE(w.click(page->dwonView->buttonFor(KeyConfig::k_A)));
    w.idle();
    STrevelKbLeftView *panel = page->leftView;
    ASSERT_TRUE(panel->firstBtn->isVisible()) << "picking the key showed no category box";
    walkPopupList(
        w, [&] { return w.click(panel->firstBtn); }, [&] { return panel->selectTb; },
        [&] { return panel->firstBtn->textField->text(); });
}

// Key A picked on the picture with the pointer and given another job,
// first on the keyboard's own profile (the keyboard takes it), then, once
// a new profile has sent that one to the store, on the stored one (the
// store takes it, the keyboard keeps its own); after each step the
// picture, the keyboard and the store say what A does.
TEST_F(KeyboardsKeyMapWalk, PavlinKeyPickedOnThePictureDoesAnotherKey)
{
    Walk w(scheduler, QSize(1024, 640));
    Journey &j = w.journey();
    KeyboardProfileStore::pavlin().saveConfigs({});
    ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
    auto *keyboard = j.deviceAs<EmulatedPavlinFlashKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    // The keyboard holds "Office" with its configuration switched on, each
    // key doing its own job.
    KeyboardMappingInfo held;
    held.flag = KeyboardMappingInfo::storedFlag;
    held.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Office"), KeyboardMappingInfo::nameSize);
    held.enable = 1;
    for (qsizetype i = 0; i < qsizetype(held.keyboardMappings.size()); ++i)
        held.keyboardMappings[i].keyCode = quint32(i);
    keyboard->setConfigBlock(held.toBytes());
    const auto onKeyboard = [keyboard] {
        return keyEntryName(keyboard->configBlock(), keyEntryOf(KeyConfig::k_A), QStringLiteral("A"));
    };

    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::PavlinKeyBoard));
    w.idle();
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn));
    w.idle();
    ASSERT_NE(j.pageAs<PavlinConfigVC>(), nullptr) << "Configure opened no profile page";
    const auto openKeysOf = [&](const QString &profile) -> PavlinFunctionVC * {
        if (!w.click(profile))
            return nullptr;
        w.idle();
        auto *page = j.pageAs<PavlinFunctionVC>();
        if (!page || !w.click(page->topView->button(FunctionType::key)))
            return nullptr;
        w.idle();
        return page;
    };
    const auto shownForA = [&j]() -> JourneyValue {
        auto *page = j.pageAs<PavlinFunctionVC>();
        if (!page || !page->dwonView->isVisible())
            return std::nullopt;
        return page->dwonView->tipFor(KeyConfig::k_A).lower;
    };

    // The keyboard's own profile: the keyboard takes the change.
    PavlinFunctionVC *page = openKeysOf(QStringLiteral("Office"));
    ASSERT_NE(page, nullptr) << "the keyboard's profile opened no key tab";
    ASSERT_EQ(shownForA(), JourneyValue(QStringLiteral("A")));
    assignWithThePointer(w, page, KeyConfig::k_A, QStringLiteral("B"));
    EXPECT_TRUE(j.takeMessages().isEmpty());
    EXPECT_EQ(shownForA(), JourneyValue(QStringLiteral("B"))) << "the picture";
    EXPECT_EQ(onKeyboard(), JourneyValue(QStringLiteral("B"))) << "the keyboard";

    // A new profile: the keyboard takes it, its old one goes to the store.
    ASSERT_TRUE(w.click(page->backBtn));
    w.idle();
    ASSERT_NO_FATAL_FAILURE(createProfile(w, QStringLiteral("Desk")));
    EXPECT_EQ(storedKeyA(QStringLiteral("Office")), JourneyValue(QStringLiteral("B"))) << "the stored old profile";
    EXPECT_EQ(onKeyboard(), JourneyValue(QStringLiteral("A"))) << "the keyboard's new profile";

    // The stored profile changed: the store takes it, the keyboard keeps
    // its own.
    page = openKeysOf(QStringLiteral("Office"));
    ASSERT_NE(page, nullptr) << "the stored profile opened no key tab";
    EXPECT_EQ(shownForA(), JourneyValue(QStringLiteral("B"))) << "the stored profile opened";
    assignWithThePointer(w, page, KeyConfig::k_A, QStringLiteral("C"));
    EXPECT_TRUE(j.takeMessages().isEmpty());
    EXPECT_EQ(shownForA(), JourneyValue(QStringLiteral("C"))) << "the picture";
    ASSERT_TRUE(w.click(page->backBtn));
    w.idle();
    EXPECT_EQ(storedKeyA(QStringLiteral("Office")), JourneyValue(QStringLiteral("C"))) << "the store";
    EXPECT_EQ(onKeyboard(), JourneyValue(QStringLiteral("A"))) << "the keyboard";

    // Each profile opened again shows what it holds.
    page = openKeysOf(QStringLiteral("Office"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownForA(), JourneyValue(QStringLiteral("C"))) << "Office reopened";
    ASSERT_TRUE(w.click(page->backBtn));
    w.idle();
    page = openKeysOf(QStringLiteral("Desk"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(shownForA(), JourneyValue(QStringLiteral("A"))) << "Desk reopened";
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardsWalk, ::testing::Values(QSize(1024, 640), QSize(1920, 1080)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace

namespace {

class KeyboardsPictureWalk : public VirtualTimeTest, public ::testing::WithParamInterface<QSize>
{
};

// How much of `w` the user sees: its part inside `within` and on the screen.
bool whollyShown(QWidget *w, QWidget *within)
{
    const QRect r(w->mapTo(within, QPoint(0, 0)), w->size());
    return w->isVisible() && within->rect().contains(r) && w->visibleRegion() == QRegion(w->rect());
}

// The SNorrow key page shows whole, its picture's accessory cards below
// the artwork; where the window leaves them no room, the wheel turned over
// the artwork scrolls the picture until they are in view, key A is picked
// where the scrolled picture shows it and given another job (the picture
// and the keyboard agree), and the wheel scrolls back. Run at 100 % and,
// as its own group, at 150 %.
TEST_P(KeyboardsPictureWalk, SNorrowAccessoryCardsComeIntoViewWithTheWheelOverTheArtwork)
{
    Walk w(scheduler, GetParam());
    Journey &j = w.journey();
    ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
    auto *keyboard = j.deviceAs<EmulatedSNorrowKeyboard>();
    ASSERT_NE(keyboard, nullptr);
    keyboard->setConfigBlock(SNorrowKBConfigVC::newProfile(QStringLiteral("Office")).toBytes());
    ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::S_NorrowKeyBoard));
    w.idle();
    // The card's second button leads to the profiles.
    ASSERT_TRUE(w.click(j.shell().home()->configView->configBtn1));
    w.idle();
    ASSERT_NE(j.pageAs<SNorrowKBConfigVC>(), nullptr) << "the card's button opened no profile page";
    ASSERT_TRUE(w.click(QStringLiteral("Office")));
    w.idle();
    auto *page = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(page, nullptr) << "the keyboard's profile opened no function page";
    ASSERT_TRUE(w.click(page->topView->button(FunctionType::key)));
    w.idle();
    if (const QByteArray scale = qgetenv("TALLOWIN_WALKS_SCALE"); !scale.isEmpty())
        ASSERT_DOUBLE_EQ(page->devicePixelRatioF(), scale.toDouble()) << "the program does not run scaled";
    // Nothing of the page is cut off or cut short.
    for (const QString &p : cutOffWidgets(page) + overflowingLabels(page))
        ADD_FAILURE() << p.toStdString();
    KeyboardKeyPicture *picture = page->dwonView;
    ASSERT_TRUE(picture->isVisible());
    ASSERT_EQ(picture->accessoryCards().size(), KeyboardKeyPicture::cardCount);
    QWidget *card = picture->accessoryCards().first();
    QWidget *artwork = picture->artwork();
    EXPECT_GE(card->y(), artwork->geometry().bottom()) << "the card does not lie below the artwork";
    const int artworkTop = artwork->y();

    // The wheel over the artwork, a notch at a time, until the card is in view.
    const bool shownAtFirst = whollyShown(card, picture);
    if (GetParam().height() <= 640)
        EXPECT_FALSE(shownAtFirst) << "the window leaves the card room: nothing to scroll";
    for (int i = 0; i < 12 && !whollyShown(card, picture); ++i)
        ASSERT_TRUE(w.wheel(artwork, -1));
    EXPECT_TRUE(whollyShown(card, picture)) << "the wheel over the artwork did not bring the card into view";
    if (!shownAtFirst) {
        EXPECT_LT(artwork->y(), artworkTop) << "the picture did not scroll";
        // Key A, where the scrolled picture shows it now, takes another job.
        assignWithThePointer(w, picture->buttonFor(KeyConfig::k_A), page->leftView, QStringLiteral("B"));
        EXPECT_TRUE(j.takeMessages().isEmpty());
        EXPECT_EQ(JourneyValue(picture->tipFor(KeyConfig::k_A).lower), JourneyValue(QStringLiteral("B")))
            << "the picture";
        EXPECT_EQ(keyEntryName(keyboard->configBlock(), keyEntryOf(KeyConfig::k_A), QStringLiteral("A")),
                  JourneyValue(QStringLiteral("B")))
            << "the keyboard";
        // And back up again, to the artwork's place.
        for (int i = 0; i < 12 && artwork->y() != artworkTop; ++i)
            ASSERT_TRUE(w.wheel(artwork, 1));
        EXPECT_EQ(artwork->y(), artworkTop) << "the wheel did not scroll the picture back";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, KeyboardsPictureWalk, ::testing::Values(QSize(1024, 640), QSize(1100, 720)),
                         [](const auto &info) { return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height()); });

} // namespace
