// The Trevel profile page opened from the home page's carousel for the
// emulated keyboard, over the real hub and the profile store: reading the
// keyboard's profile, creating, applying, renaming, copying, removing and
// deleting profiles, and editing a stored profile.

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "TrevelPageSteps.h"

#include "app/ShellHarness.h"
#include "support/TestSupport.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"

#include <QScopeGuard>
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "keyboard/KeyLayouts.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// One store is shared by the page, the editor and the tests in this process, so what a test saves
// is still there for the next one unless it is cleared.
KeyBoardTrevelConfigManager &store()
{
    return KeyBoardTrevelConfigManager::shared();
}

// Builds a profile with the page's own defaults and changes just the volume. Two calls with the
// same arguments compare equal, which lets the tests rebuild an expected profile instead of
// keeping a copy. The volume tells profiles apart by content as well as by name; a profile the
// page creates itself has 5, not the 3 used here.
KeyboardTrevelMappingInfo profile(const QString &name, quint8 volume = 3)
{
    KeyboardTrevelMappingInfo p = KeyBoardTrevelConfigVC::newProfile(name);
    p.volumeLv = volume;
    return p;
}

QString nameOf(const KeyboardTrevelMappingInfo &p)
{
    return KeyBoardTrevelConfigVC::nameOf(p);
}

// Keeps the order and any duplicates of the list, so comparing the result also checks where a
// profile was placed.
QStringList namesOf(const QList<KeyboardTrevelMappingInfo> &list)
{
    QStringList out;
    for (const auto &p : list)
        out << nameOf(p);
    return out;
}

// A stand-in for the key and lighting editor: it changes the profile it
// was opened with, as the editor does.
class EditingPage : public BaseVC
{
public:
    // Static because the page factory builds the page and the test never handles the constructor.
    // The value outlives the page, so a test that opens the editor twice must reset it in between,
    // or the second check would pass on the first opening's profile.
    static inline std::optional<KeyboardTrevelMappingInfo> openedWith;
    EditingPage()
    {
        // The copy is taken before the volume is changed, so it shows what the page handed over.
        // The 9 is used by no other profile here, which makes the edit easy to recognise wherever
        // it ends up.
        openedWith = KeyBoardTrevelConfigManager::shared().editedProfile();
        KeyBoardTrevelConfigManager::shared().editedProfile().volumeLv = 9;
    }
};

// Runs the app shell on virtual time: nothing on the keyboard or the page moves on until a helper
// settles the harness. Tests call open() first, since the helpers below use `page` and `keyboard`
// unchecked. Both are plain pointers that the fixture does not delete; a test that deletes the
// page sets `page` to null.
class TrevelProfilePage : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The pages are registered and the store emptied before the shell launches, so the home
        // page can open the profile page and no profile from an earlier test shows.
        ModelRegistry::registerPages();
        store().saveConfigs({});
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 760);
        h->settle();
        // The keyboard's catalogue group is hidden in release builds.
        h->showHiddenDevices();
        // The window is the connection's context object, so the connection ends with the window
        // and no later toast reaches this fixture's list. Each toast is appended, so a message
        // shown twice is seen as two entries.
        QObject::connect(Hud::shared(), &Hud::toastShown, h->window(), [this](const QString &t) { toasts << t; });
    }
    void TearDown() override
    {
        // The harness was built on the scheduler and must go before the base class tears down.
        // Left to the unique_ptr, it would be destroyed only with the fixture, after TearDown has
        // finished.
        h.reset();
        store().saveConfigs({});
        VirtualTimeTest::TearDown();
    }

    // Plugs the keyboard holding `held` and opens its profile page from the
    // carousel's configuration button.
    KeyBoardTrevelConfigVC *open(const KeyboardTrevelMappingInfo &held)
    {
        page = openTrevelProfilePage(*h, held, keyboard);
        return page;
    }
    // Decodes the block the emulated keyboard has at this moment, so a check on it covers what was
    // really written, whatever the page shows. The block must decode, as the result is used
    // without a test.
    KeyboardTrevelMappingInfo held() const
    {
        return *KeyboardTrevelMappingInfo::fromBytes(keyboard->configBlock());
    }
    QStringList currentNames() const { return namesOf(page->currentRows); }
    // Reads the store afresh on each call, while the page's own list is `listRows`. Tests compare
    // the two where the page has to follow the store.
    QStringList storedNames() const { return namesOf(store().loadConfigs()); }
    // Types into the naming dialog and finishes it, for creating and renaming alike. The dialog
    // must already be open. The long settle lets the keyboard traffic that follows run to its end,
    // so tests that need the page to go midway call finish() themselves.
    void name(const QString &text)
    {
        page->newConfigView->inputTf->setText(text);
        page->newConfigView->finish();
        h->settle(5000);
    }
    // The dialog view stays reachable through the page after it closes, so being open is judged by
    // its parent: it is a child of the page only while shown.
    bool dialogOpen() const { return page->newConfigView->parent() == page; }
    // A failed ASSERT here returns from this helper alone and the calling test goes on. The same
    // holds for the two menu helpers below.
    void confirmAlert()
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        alert->confirmAction();
        h->settle();
    }
    // Opens the menu of a stored profile and picks an item: 0 applies, 1 renames, 2 copies and 3
    // deletes. Deleting also needs confirmAlert(). The row counts from 0 in store order, which
    // changes as profiles are added or deleted.
    void listMenu(int row, int item)
    {
        page->showListMenu(row, QPointF(0, 0), 0);
        ASSERT_TRUE(page->popTb->clickHandle);
        page->popTb->clickHandle(item);
        h->settle(5000);
    }
    // The keyboard's own profile has a different menu: 0 renames, 1 copies, 2 removes it into the
    // store and 3 deletes it after a confirmation.
    void currentMenu(int item)
    {
        page->showCurrentMenu();
        ASSERT_TRUE(page->popTb->clickHandle);
        page->popTb->clickHandle(item);
        h->settle(5000);
    }
    // The name commands the keyboard received, after 81 04.
    QList<QByteArray> nameCommands() const
    {
        // The command is the third byte of a report, after the two leading bytes, so shorter
        // reports are skipped before it is read. The leading bytes are cut off, and each entry
        // returned starts with A4.
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports())
            if (r.size() > 2 && quint8(r.at(2)) == 0xA4)
                out << r.mid(2);
        return out;
    }

    std::unique_ptr<ShellHarness> h;
    EmulatedTrevelKeyboard *keyboard = nullptr;
    KeyBoardTrevelConfigVC *page = nullptr;
    QStringList toasts;
};

TEST_F(TrevelProfilePage, TheCardOpensThePageWhichShowsTheKeyboardsProfileAndTheStore)
{
    struct Case {
        const char *name;
        KeyboardTrevelMappingInfo held;
        QString shown;
    };
    // The block keeps a readable name but its flag is 0. The page must therefore go by the flag:
    // showing "Old" would fail the case.
    KeyboardTrevelMappingInfo empty = profile(QStringLiteral("Old"));
    empty.flag = 0;
    const Case cases[] = {
        {"a held profile", profile(QStringLiteral("Game")), QStringLiteral("Game")},
        {"no valid profile: the placeholder", empty, L(QStringLiteral("空"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clean-up drops the placeholder names when the page loads.
        store().saveConfigs({profile(QStringLiteral("Null")), profile(QStringLiteral("Kept")),
                             profile(QStringLiteral("空"))});
        ASSERT_NE(open(c.held), nullptr);
        EXPECT_EQ(currentNames(), QStringList{c.shown});
        // Three profiles were saved and one is left in the store itself, so the clean-up is
        // written back and does more than hide rows.
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Kept")});
        EXPECT_EQ(namesOf(page->listRows), QStringList{QStringLiteral("Kept")});
        EXPECT_GE(keyboard->readRequests(), 28);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        if (c.held.flag == 0) {
            // The placeholder's name and "more" cells do nothing.
            page->currentTbView->leftCell(0)->clickHandle();
            page->currentTbView->rightCell(0)->clickHandle();
            h->settle();
            EXPECT_FALSE(page->popTb->isVisible());
            EXPECT_EQ(page->currentChildViewController, nullptr);
        } else {
            EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), c.held);
        }
        // The page is dismissed and the keyboard unplugged so that the next case plugs a new one
        // and opens from the home page again.
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

TEST_F(TrevelProfilePage, CreatingWritesTheNewProfileAndStoresTheOneItReplaces)
{
    ASSERT_NE(open(profile(QStringLiteral("xyz"))), nullptr);
    keyboard->clearRecorded();
    // The count is compared as a difference, so the 28 writes expected below belong to the
    // creation alone.
    const int writesBefore = keyboard->chunkWrites();
    page->createBtn->clickHandle();
    ASSERT_TRUE(dialogOpen());
    name(QStringLiteral("abc"));
    EXPECT_FALSE(dialogOpen());
    EXPECT_EQ(keyboard->chunkWrites() - writesBefore, 28);
    // The replaced profile goes to the store, while the new one is held by the keyboard and is not
    // stored as well.
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("xyz")});
    EXPECT_EQ(currentNames(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(KData::shared().configName, QStringLiteral("abc"));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());

    // Read back from the keyboard.
    page->readConfigFromKeyboard();
    // The row already said "abc" before this read. Reading the keyboard again shows that the
    // profile survives the round trip and that the name does not come just from the page's memory.
    h->settle(5000);
    const KeyboardTrevelMappingInfo got = held();
    EXPECT_EQ(got.flag, 0x20200902u);
    EXPECT_EQ(got.volumeLv, 5);
    EXPECT_EQ(got.theme, 2);
    EXPECT_EQ(nameOf(got), QStringLiteral("abc"));
    EXPECT_EQ(got.profileName, GlobalTool::utf16BigEndianField(QStringLiteral("abc"), 32));
    EXPECT_EQ(got.keyboardMappings[int(MapKeyboardType::MAP_A)].keyCode, quint32(KeyConfig::k_A));
    EXPECT_EQ(got.keyboardMappings[int(MapKeyboardType::MAP_ESC)].keyCode, quint32(KeyConfig::k_Esc));
    // The slots from mapKeyboardTypeCount - 1 up to 119 have no default key and must equal a
    // mapping made with no values. A failure prints the slot's number.
    for (int p = mapKeyboardTypeCount - 1; p < 120; ++p)
        EXPECT_EQ(got.keyboardMappings[p], KeyboardMapping{}) << p;
    for (const KeyboardMapping &m : got.keyboardMappings)
        EXPECT_EQ(m.mappingType, 0u);
    EXPECT_EQ(currentNames(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), got);
    EXPECT_TRUE(toasts.isEmpty());
}

TEST_F(TrevelProfilePage, ApplyingWritesTheChosenProfileAndStoresTheKeyboards)
{
    store().saveConfigs({profile(QStringLiteral("B"), 4)});
    ASSERT_NE(open(profile(QStringLiteral("A"), 1)), nullptr);
    // Applying B keeps its entry in the store and adds the replaced profile behind it, hence the
    // order B, A. The volumes 4 and 1 show that whole profiles moved and not just their names.
    listMenu(0, 0);
    EXPECT_EQ(held(), profile(QStringLiteral("B"), 4));
    EXPECT_EQ(currentNames(), QStringList{QStringLiteral("B")});
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
    EXPECT_EQ(store().loadConfigs().at(1), profile(QStringLiteral("A"), 1));
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// The per-key colours live in the keyboard's colour table, beside the
// profile image: a stored profile keeps the table it was stored with and
// applying it writes both.
TEST_F(TrevelProfilePage, StoredProfilesKeepTheirKeyColoursAndApplyingWritesThem)
{
    // Byte i is i * 5 + seed, cut to eight bits: seed 3 gives 3, 8, 13 and so on, and byte 51
    // wraps from 258 to 2. Tables from seeds 3 and 7 differ in every byte, so a mixed or partly
    // written table cannot match either.
    auto table = [](int seed) {
        QByteArray t(LEDTrevelCustomTheme::size, '\0');
        for (int i = 0; i < t.size(); ++i)
            t[i] = char((i * 5 + seed) & 0xFF);
        return t;
    };
    store().saveConfigs({profile(QStringLiteral("B"), 4)});
    ASSERT_TRUE(store().setColourTable(profile(QStringLiteral("B"), 4), table(7)));
    // The colours are set before the keyboard is plugged, so they are already there when the page
    // first reads them.
    page = openTrevelProfilePage(*h, profile(QStringLiteral("A"), 1), keyboard,
                                 [&](EmulatedTrevelKeyboard &k) { k.setColourBlock(table(3)); });
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->keyboardColours(), table(3));

    listMenu(0, 0); // apply B: A is stored with the keyboard's colours
    EXPECT_EQ(held(), profile(QStringLiteral("B"), 4));
    EXPECT_EQ(keyboard->colourBlock(), table(7));
    EXPECT_EQ(store().colourTable(profile(QStringLiteral("A"), 1)), table(3));

    // The first apply left the store as B, A, so A is now row 1. Applying it stores B's colours
    // again without adding a second B, which is why B is still row 0 for the deletion below.
    listMenu(1, 0); // and back to A
    EXPECT_EQ(held(), profile(QStringLiteral("A"), 1));
    EXPECT_EQ(keyboard->colourBlock(), table(3));
    EXPECT_EQ(store().colourTable(profile(QStringLiteral("B"), 4)), table(7));
    EXPECT_TRUE(toasts.isEmpty());

    // Deleting the profile drops its table.
    listMenu(0, 3);
    confirmAlert();
    EXPECT_FALSE(store().colourTable(profile(QStringLiteral("B"), 4)).has_value());
}

// Applied, the page gone before the keyboard answered the profile: its
// stored colours still follow it onto the keyboard.
TEST_F(TrevelProfilePage, AProfileAppliedAsThePageGoesTakesItsColours)
{
    QByteArray colours(LEDTrevelCustomTheme::size, '\0');
    for (int i = 0; i < colours.size(); ++i)
        colours[i] = char((i * 3 + 1) & 0xFF);
    store().saveConfigs({profile(QStringLiteral("B"), 4)});
    ASSERT_TRUE(store().setColourTable(profile(QStringLiteral("B"), 4), colours));
    page = openTrevelProfilePage(*h, profile(QStringLiteral("A"), 1), keyboard, {});
    ASSERT_NE(page, nullptr);
    // The menu is worked by hand because listMenu() settles afterwards, and the writes would then
    // be finished before the page is deleted.
    page->showListMenu(0, QPointF(0, 0), 0);
    ASSERT_TRUE(page->popTb->clickHandle);
    page->popTb->clickHandle(0); // apply B
    // From here nothing of the page is left to send the colours, so the checks below rest on the
    // keyboard alone. The pointer is cleared so that it does not dangle.
    delete page;
    page = nullptr;
    h->settle(5000);
    EXPECT_EQ(held(), profile(QStringLiteral("B"), 4));
    EXPECT_EQ(keyboard->colourBlock(), colours);
}

// A write of the page refused after the page went: the profile block (a
// stored profile applied, one created), the block taken while the page was
// there, the applied profile's stored colours, or the keyboard's profile's
// new name (the profile the editor opens keeps the keyboard's name). Told
// once, on the page shown then.
TEST_F(TrevelProfilePage, AWriteRefusedAfterThePageWentIsToldOnce)
{
    enum class Act { apply, create, rename };
    // `refused` is the command the keyboard turns down and `told` the toast expected. The failed
    // write's message is the default; the rename case gives its own.
    struct Case {
        const char *name;
        quint32 refused;
        Act act;
        QString told = QStringLiteral("写入键盘失败，请检查连接后重试");
    };
    const Case cases[] = {
        {"a stored profile applied, its block refused", 0x01, Act::apply},
        {"a profile created, its block refused", 0x01, Act::create},
        {"a stored profile applied, its colours refused", 0x0E, Act::apply},
        {"the keyboard's profile renamed, its name refused", 0xA4, Act::rename,
         QStringLiteral("配置名称未能写入键盘，请重试")},
    };
    QByteArray colours(LEDTrevelCustomTheme::size, '\0');
    for (int i = 0; i < colours.size(); ++i)
        colours[i] = char((i * 3 + 1) & 0xFF);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store().saveConfigs({profile(QStringLiteral("B"), 4)});
        ASSERT_TRUE(store().setColourTable(profile(QStringLiteral("B"), 4), colours));
        ASSERT_NE(open(profile(QStringLiteral("A"), 1)), nullptr);
        toasts.clear();
        // One request with this command is refused and later ones go through. The fault is set
        // after the page has opened, so the opening cannot use it up.
        keyboard->failRequests(c.refused, 1, EmulatedDevice::RequestFault::Refuse, 500);
        if (c.act == Act::create) {
            page->createBtn->clickHandle();
            page->newConfigView->inputTf->setText(QStringLiteral("New"));
            page->newConfigView->finish();
        } else if (c.act == Act::rename) {
            // Called directly, without the dialog, so that no settle runs between the rename and
            // the deletion of the page.
            page->renameCurrent(QStringLiteral("Play"));
        } else {
            page->showListMenu(0, QPointF(0, 0), 0);
            ASSERT_TRUE(page->popTb->clickHandle);
            page->popTb->clickHandle(0);
        }
        // The colours' write out once the block was taken: the page goes then.
        if (c.refused == 0x0E)
            for (int step = 0; step < 2000 && keyboard->requestFaultsLeft(c.refused) > 0; ++step)
                h->scheduler.advance(5);
        delete page;
        page = nullptr;
        h->settle(10000);
        EXPECT_EQ(toasts, QStringList{L(c.told)});
        // The refusal was really used up, so the toast above belongs to it and the case did not
        // pass without a failure.
        EXPECT_EQ(keyboard->requestFaultsLeft(c.refused), 0);
        if (c.act == Act::rename) {
            // A refused name must not remain anywhere: the keyboard, the shared current name and
            // the profile the editor would open all still say "A".
            EXPECT_EQ(held(), profile(QStringLiteral("A"), 1));
            EXPECT_EQ(KData::shared().configName, QStringLiteral("A"));
            EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile().profileName,
                      profile(QStringLiteral("A"), 1).profileName);
        }
        h->unplug(keyboard);
        h->settle();
    }
}

TEST_F(TrevelProfilePage, AFailedCreateOrApplySaysSoAndShowsWhatTheKeyboardHolds)
{
    struct Case {
        const char *name;
        // The action takes the fixture as an argument, so the table holds plain lambdas without
        // captures and the loop passes `*this`.
        std::function<void(TrevelProfilePage &)> act;
    };
    const Case cases[] = {
        {"create",
         [](TrevelProfilePage &t) {
             t.page->createBtn->clickHandle();
             t.name(QStringLiteral("New"));
         }},
        {"apply", [](TrevelProfilePage &t) { t.listMenu(0, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        store().saveConfigs({profile(QStringLiteral("B"))});
        ASSERT_NE(open(profile(QStringLiteral("A"))), nullptr);
        toasts.clear();
        keyboard->failCommand(0x01);
        // A failed write makes the page read the keyboard again. The rise in reads checked below
        // shows that the profile on the page comes from the keyboard and is not a guess after the
        // failure.
        const int readsBefore = keyboard->readRequests();
        c.act(*this);
        EXPECT_EQ(toasts, QStringList{L(QStringLiteral("写入键盘失败，请检查连接后重试"))});
        EXPECT_GT(keyboard->readRequests(), readsBefore);
        EXPECT_EQ(held(), profile(QStringLiteral("A")));
        EXPECT_EQ(currentNames(), QStringList{QStringLiteral("A")});
        EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), profile(QStringLiteral("A")));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        // A failed write must still leave the keyboard's key reports switched on.
        EXPECT_TRUE(keyboard->keyReportsOn());
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

TEST_F(TrevelProfilePage, RenamingTheCurrentProfileTellsTheKeyboardAStoredOneStaysOnTheComputer)
{
    store().saveConfigs({profile(QStringLiteral("B")), profile(QStringLiteral("C"))});
    ASSERT_NE(open(profile(QStringLiteral("Game"))), nullptr);
    keyboard->clearRecorded();

    currentMenu(0);
    ASSERT_TRUE(dialogOpen());
    EXPECT_EQ(page->newConfigView->inputTf->text(), QStringLiteral("Game"));
    name(QStringLiteral("Race"));
    EXPECT_FALSE(dialogOpen());
    const QList<QByteArray> sent = nameCommands();
    ASSERT_EQ(sent.size(), 1);
    // cmd A4, params 0, len 32, sum 0, offset 4, then the name as UTF-16BE.
    EXPECT_EQ(sent[0].left(8), QByteArray::fromHex("a400200004000000"));
    // "Race" is four characters of two bytes each: 00 52, 00 61, 00 63, 00 65. These 8 bytes are
    // followed by 24 zero bytes to fill the 32-byte field, so no part of a longer old name can
    // remain.
    EXPECT_EQ(sent[0].mid(8, 32), QByteArray::fromHex("0052006100630065") + QByteArray(24, '\0'));
    // The keyboard holds the new name; nothing else of its profile was sent.
    KeyboardTrevelMappingInfo renamedGame = profile(QStringLiteral("Game"));
    renamedGame.profileName = GlobalTool::utf16BigEndianField(QStringLiteral("Race"), 32);
    EXPECT_EQ(held(), renamedGame);
    // The record was cleared after the page opened, so zero chunk writes means the rename went out
    // in the name command alone.
    EXPECT_EQ(keyboard->chunkWrites(), 0);
    EXPECT_EQ(currentNames(), QStringList{QStringLiteral("Race")});
    EXPECT_EQ(KData::shared().configName, QStringLiteral("Race"));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
    EXPECT_TRUE(toasts.isEmpty());

    keyboard->clearRecorded();
    // Row 1 is C. It is renamed where it stands, so the order becomes B, D, and its key mappings
    // stay as they were.
    listMenu(1, 1);
    name(QStringLiteral("D"));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("D")}));
    EXPECT_EQ(store().loadConfigs().at(1).keyboardMappings, profile(QStringLiteral("C")).keyboardMappings);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(currentNames(), QStringList{QStringLiteral("Race")});
}

TEST_F(TrevelProfilePage, NamingDialogsRefuseEveryNameEitherListShows)
{
    store().saveConfigs({profile(QStringLiteral("B")), profile(QStringLiteral("C"))});
    ASSERT_NE(open(profile(QStringLiteral("A"))), nullptr);
    // The keyboard's profile comes first, then the stored ones in store order. This is the set of
    // names the dialogs check against.
    EXPECT_EQ(page->allProfileNames(), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
    struct Case {
        const char *name;
        std::function<void(TrevelProfilePage &)> openDialog;
        QString given;
    };
    const Case cases[] = {
        {"create as the current", [](TrevelProfilePage &t) { t.page->createBtn->clickHandle(); }, QStringLiteral("A")},
        {"create as a stored", [](TrevelProfilePage &t) { t.page->createBtn->clickHandle(); }, QStringLiteral("C")},
        {"current renamed as itself", [](TrevelProfilePage &t) { t.currentMenu(0); }, QStringLiteral("A")},
        {"current renamed as a stored", [](TrevelProfilePage &t) { t.currentMenu(0); }, QStringLiteral("B")},
        {"stored renamed as another", [](TrevelProfilePage &t) { t.listMenu(0, 1); }, QStringLiteral("C")},
        {"stored renamed as the current", [](TrevelProfilePage &t) { t.listMenu(0, 1); }, QStringLiteral("A")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        toasts.clear();
        c.openDialog(*this);
        ASSERT_TRUE(dialogOpen());
        name(c.given);
        EXPECT_EQ(toasts, QStringList{L(QStringLiteral("名称不能重复"))});
        // A refused name leaves the dialog open for another try, so each case has to cancel it
        // before the next one opens its own. Even an unchanged name is refused: renaming A to A
        // counts as a duplicate.
        EXPECT_TRUE(dialogOpen());
        page->newConfigView->cancel();
        h->settle();
        EXPECT_FALSE(dialogOpen());
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C")}));
        EXPECT_EQ(currentNames(), QStringList{QStringLiteral("A")});
    }
}

TEST_F(TrevelProfilePage, CopiesAreStoredOnceThenRefused)
{
    store().saveConfigs({profile(QStringLiteral("B"))});
    ASSERT_NE(open(profile(QStringLiteral("A"))), nullptr);
    const QString copyWord = L(QStringLiteral("副本"));
    // A copy is named after its source with the localised word added directly, and goes to the end
    // of the store. Copying the current A and then the stored B gives B, A's copy, B's copy.
    currentMenu(1);
    listMenu(0, 2);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A") + copyWord,
                                          QStringLiteral("B") + copyWord}));
    EXPECT_TRUE(toasts.isEmpty());
    currentMenu(1);
    listMenu(0, 2);
    // The second round makes the same two names again. Each copy is refused with its own toast,
    // and the store stays at three profiles.
    EXPECT_EQ(toasts, (QStringList{L(QStringLiteral("已经存在")), L(QStringLiteral("已经存在"))}));
    EXPECT_EQ(storedNames().size(), 3);
    EXPECT_EQ(namesOf(page->listRows), storedNames());
}

TEST_F(TrevelProfilePage, RemovingKeepsTheProfileDeletingDropsIt)
{
    store().saveConfigs({profile(QStringLiteral("B"))});
    ASSERT_NE(open(profile(QStringLiteral("abc"))), nullptr);
    keyboard->clearRecorded();
    // Removing puts the profile in the store and leaves the placeholder in the current row, with
    // the shared current name emptied.
    currentMenu(2);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("abc")}));
    EXPECT_EQ(currentNames(), QStringList{L(QStringLiteral("空"))});
    EXPECT_EQ(KData::shared().configName, QString());
    // The placeholder is never stored.
    page->archiveCurrentProfile();
    EXPECT_EQ(storedNames().size(), 2);

    listMenu(0, 3);
    confirmAlert();
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(namesOf(page->listRows), QStringList{QStringLiteral("abc")});

    // Deleting the current profile changes neither the keyboard nor the store.
    page->readConfigFromKeyboard();
    h->settle(5000);
    // The keyboard was read again because the removal had left the placeholder on the page.
    // Clearing the record after that read means the check for no reports covers the deletion
    // alone.
    keyboard->clearRecorded();
    currentMenu(3);
    confirmAlert();
    EXPECT_EQ(currentNames(), QStringList{L(QStringLiteral("空"))});
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("abc")});
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

TEST_F(TrevelProfilePage, EditingAStoredProfileReplacesOnlyThatProfile)
{
    PageFactory::registerPage(KeyBoardTrevelConfigVC::functionPageClass(), [] { return new EditingPage; });
    // The tests after this one open the real function page.
    const auto restore = qScopeGuard([] {
        PageFactory::registerPage(KeyBoardTrevelConfigVC::functionPageClass(),
                                  [] { return new KeyBoardTrevelFunctionVC; });
    });
    store().saveConfigs({profile(QStringLiteral("P1"), 1), profile(QStringLiteral("P2"), 2),
                         profile(QStringLiteral("P3"), 3)});
    const KeyboardTrevelMappingInfo keyboardsOwn = profile(QStringLiteral("K"), 4);
    ASSERT_NE(open(keyboardsOwn), nullptr);
    const int reads = keyboard->readRequests();

    page->configTbView->leftCell(1)->clickHandle();
    h->settle();
    ASSERT_NE(page->currentChildViewController, nullptr);
    ASSERT_TRUE(EditingPage::openedWith);
    EXPECT_EQ(*EditingPage::openedWith, profile(QStringLiteral("P2"), 2));
    // The sync flag tells the editor whose profile it has: it is off for a stored profile and on
    // for the keyboard's own, as the second half of the test checks.
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    page->currentChildViewController->dismiss();
    h->settle();
    EXPECT_EQ(page->currentChildViewController, nullptr);
    const auto stored = store().loadConfigs();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], profile(QStringLiteral("P1"), 1));
    // The editor changed the shared edited profile, and closing it wrote that change back to row 1
    // alone. The volume goes from 2 to 9 while the neighbours keep 1 and 3.
    EXPECT_EQ(stored[1], profile(QStringLiteral("P2"), 9));
    EXPECT_EQ(stored[2], profile(QStringLiteral("P3"), 3));
    EXPECT_EQ(keyboard->readRequests(), reads);
    // After the stored profile is saved, the shared edited profile is the keyboard's again.
    // Otherwise a later edit of the current row would start from P2.
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), keyboardsOwn);

    // The current profile is the keyboard's: it is read again on return.
    EditingPage::openedWith.reset();
    page->currentTbView->leftCell(0)->clickHandle();
    h->settle();
    ASSERT_TRUE(EditingPage::openedWith);
    EXPECT_EQ(*EditingPage::openedWith, keyboardsOwn);
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    page->currentChildViewController->dismiss();
    h->settle(5000);
    EXPECT_GT(keyboard->readRequests(), reads);
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), keyboardsOwn);
    EXPECT_EQ(store().loadConfigs(), stored);
}

TEST_F(TrevelProfilePage, ListMenusSitLevelWithTheRowOrRiseFromTheListsBottom)
{
    // Six rows are stored so that row 5, used by the last case, exists.
    QList<KeyboardTrevelMappingInfo> six;
    for (int i = 0; i < 6; ++i)
        six << profile(QStringLiteral("P%1").arg(i));
    store().saveConfigs(six);
    ASSERT_NE(open(profile(QStringLiteral("A"))), nullptr);
    const QRect list = page->configTbView->geometry();
    struct Case {
        double y;
        int row;
        float offset;
        int top;
    };
    // Rows are 52 high, so a level menu starts at row * 52 - offset: row 2 scrolled by 30 gives
    // 104 - 30 = 74. The cases at 103 and 102 mark the limit below which the menu, 120 high, ends
    // at the list's bottom instead. A y of 0 still gives a level menu.
    const Case cases[] = {
        {200, 2, 30, list.top() + 74},
        {0, 1, 0, list.top() + 52},
        {103, 0, 0, list.top()},
        {102, 2, 30, list.bottom() + 1 - 120},
        {50, 5, 0, list.bottom() + 1 - 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.y);
        page->showListMenu(c.row, QPointF(10, c.y), c.offset);
        EXPECT_TRUE(page->popTb->isVisible());
        // QRect's right() and bottom() name the last pixel inside, so 1 is added to reach the true
        // edge. The menu then stands 5 pixels to the right of the list.
        EXPECT_EQ(page->popTb->geometry(), QRect(list.right() + 1 + 5, c.top, 120, 120));
        EXPECT_EQ(page->popTb->datas.size(), 4);
        page->popTb->hide();
    }
    page->showCurrentMenu();
    const QRect current = page->currentTbView->geometry();
    EXPECT_EQ(page->popTb->geometry(), QRect(current.right() + 1 + 5, current.top(), 120, 120));
    // A press outside the menu closes it.
    QTest::mouseClick(page->titleLb, Qt::LeftButton);
    EXPECT_FALSE(page->popTb->isVisible());
}

TEST_F(TrevelProfilePage, AnEmptiedTableIsEnabledAgainWhenRowsReturn)
{
    ASSERT_NE(open(profile(QStringLiteral("A"))), nullptr);
    ConfigTableView *list = page->configTbView;
    ASSERT_NE(list->tableView, nullptr);
    struct Step {
        QStringList names;
        bool enabled;
    };
    // Rows come and go in turn, so the step with "C" starts from a table that has just been
    // disabled.
    const Step steps[] = {
        {{QStringLiteral("A"), QStringLiteral("B")}, true},
        {{}, false},
        {{QStringLiteral("C")}, true},
        {{}, false},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.names.join(u',').toStdString());
        QList<KeyboardTrevelMappingInfo> stored;
        for (const QString &n : s.names)
            stored << KeyBoardTrevelConfigVC::newProfile(n);
        store().saveConfigs(stored);
        // The store was changed without the page, which shows the new rows only after this reload.
        page->reloadList();
        h->settle();
        EXPECT_EQ(list->rowCount(), s.names.size());
        EXPECT_EQ(list->tableView->isEnabled(), s.enabled);
        EXPECT_EQ(list->isTableEnabled(), s.enabled);
        // The displayed text has four spaces before the name, so it differs from the profile's
        // stored name.
        for (int r = 0; r < s.names.size(); ++r)
            EXPECT_EQ(list->rowText(r), QStringLiteral("    ") + s.names[r]);
    }
    // A row asked for beyond the rows is harmless: no name, no menu action.
    EXPECT_EQ(list->rowText(7), QString());
    const auto before = store().loadConfigs();
    // The menu item comes first here and the row second, the reverse of listMenu(). These ask to
    // delete row -1 and to copy row 7 while the list is empty, and the store must stay the same.
    page->handleListMenu(3, -1);
    page->handleListMenu(2, 7);
    h->settle();
    EXPECT_EQ(store().loadConfigs(), before);
}

} // namespace
