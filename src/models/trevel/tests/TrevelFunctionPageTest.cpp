// The Trevel function page opened from the profile page for the emulated
// keyboard, over the real hub: the reads each appearance makes, the key
// report switch per tab, key and accessory-key saves, the macro menu's
// transfers and copies, and the edited profile going back to the profile
// page.

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/KeyBoardTrevelFunctionVC.h"
#include "kit/ConfigTableView.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "TrevelPageSteps.h"

#include "app/ShellHarness.h"
#include "support/TestSupport.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootVC.h"
#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/SuperKeyEditor.h"
#include "kit/KeyPictureButtons.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "macro/CountTableView.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "platform/Localizer.h"

#include <QLineEdit>
#include <QTest>
#include <QWindow>

namespace {

// The macro store the Trevel pages work on. The fixture clears it before and after each test.
constexpr auto kStore = MacroDeviceType::SNorrowPavlinKb;
// Key A sits at matrix position 12 (40 + 12 * 12 = 184 in the profile).
constexpr KeyConfig kKey = KeyConfig::k_A;
// The index of key A in a profile's keyboardMappings and in the block's list of entries.
constexpr int kPosition = 12;

// Short name for the shared profile store, which outlives a single test.
KeyBoardTrevelConfigManager &profiles() { return KeyBoardTrevelConfigManager::shared(); }

// A small complete macro: one key pressed and released, with the settings a newly named macro
// gets. `open` together with `slot` makes it look bound to a record at that address.
MacroDataModel macro(const QString &name, bool open = false, qint64 slot = 0)
{
    MacroDataModel m;
    m.name = name;
    m.isOpen = open;
    m.mapping = slot;
    m.timeGap = QStringLiteral("30");
    m.countForloop = QStringLiteral("1");
    PavlinMacroKeyModel press;
    press.keyCode = 0x04;
    PavlinMacroKeyModel release = press;
    release.keyState = PavlinKeyStatusEnum::KeyUp;
    m.pavlinDatas = {press, release};
    return m;
}

// One accessory record of the Quorl block.
QByteArray accessoryRecord(quint32 uuid, const std::array<KeyboardMapping, 4> &keys = {})
{
    // The fields before the keys add up to 16 bytes and four entries of 12 bytes follow, so a
    // record is 64 bytes. Button n of record r is at 64 * r + 16 + 12 * (n - 1): record 1, button
    // 2 is at 64 + 16 + 12 = 92.
    ByteWriter w;
    w.u32(0x20200902);
    w.u32(uuid);
    w.u16(0);
    w.u16(0);
    w.u8(1);  // device type
    w.u8(4);  // key count
    w.u8(1);  // connected
    w.u8(0);
    for (const KeyboardMapping &k : keys)
        w.bytes(k.toBytes());
    return w.result();
}

// A mapping entry is 12 bytes in the configuration block and in the accessory block alike, so this
// serves both.
QByteArray entryAt(const QByteArray &block, int offset) { return block.mid(offset, 12); }

} // namespace

// Runs the real application shell on virtual time with an emulated keyboard behind the hub. A test
// sets `prepare` if the keyboard needs contents of its own, calls open, acts on `page`, lets time
// pass with settle, and then compares packets, keyboard memory and stores.
class TrevelFunctionPage : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        // Another test of this program may have put a stand-in under the
        // page's name.
        PageFactory::registerPage(KeyBoardTrevelConfigVC::functionPageClass(),
                                  [] { return new KeyBoardTrevelFunctionVC; });
        // The shared stores are emptied before the shell is launched, so no page is built from
        // what an earlier test left.
        reset();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 760);
        h->settle();
        h->showHiddenDevices();
        // The window is the receiver's context, so the connection ends with the shell and no toast
        // reaches a fixture that is being torn down.
        QObject::connect(Hud::shared(), &Hud::toastShown, h->window(), [this](const QString &t) { toasts << t; });
    }
    // The shell goes first, so that its pages are gone before the shared state is cleared and
    // cannot write into it afterwards. The base class comes last because the shell runs on its
    // scheduler.
    void TearDown() override
    {
        h.reset();
        reset();
        VirtualTimeTest::TearDown();
    }
    // These objects live as long as the program, so what a test leaves in them would reach the
    // next one. The tuple holds the accessory selection: whether one is selected, the record's
    // index, the button number and the record.
    static void reset()
    {
        profiles().saveConfigs({});
        MacroDataManager::shared().clearAll(kStore);
        KeyClass::shared().keyValue.clear();
        SNorrowKBManager::shared().quorlkeyData.clear();
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
        KSaveKeyData::shared().keyCurrentValue = {QString(), QString()};
    }

    // Plugs the keyboard holding `held`, opens its profile page from the
    // carousel and the function page on the keyboard's profile (row 0 of
    // the current list) or on stored profile `storedRow`.
    KeyBoardTrevelFunctionVC *open(const KeyboardTrevelMappingInfo &held, std::optional<int> storedRow = std::nullopt)
    {
        // Fills `keyboard` as well. `prepare` is handed over here, so it has to be set before open
        // is called and has no effect later.
        profilePage = openTrevelProfilePage(*h, held, keyboard, prepare);
        if (!profilePage)
            return nullptr;
        // The profile page has already talked to the keyboard. Clearing now leaves only what the
        // function page sends.
        keyboard->clearRecorded();
        // A stored profile is edited on the computer alone, while the keyboard's own one is also
        // written to the keyboard. The two are in different lists, so the row alone does not say
        // which is meant.
        if (storedRow)
            profilePage->configTbView->leftCell(*storedRow)->clickHandle();
        else
            profilePage->currentTbView->leftCell(0)->clickHandle();
        h->settle(5000);
        // Null when no function page came up, so the tests check the result of open with an
        // ASSERT.
        page = qobject_cast<KeyBoardTrevelFunctionVC *>(profilePage->currentChildViewController.data());
        // The key picture reads the accessory block again on every redraw
        // request (its own tests cover that); these cases follow the page's
        // and the panel's own traffic.
        KeyboardCallbacks::refreshKeyPicture = {};
        return page;
    }

    // Every keyboard packet received, after 81 04, cut after its header and
    // len bytes.
    QList<QByteArray> packets() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : keyboard->outputReports()) {
            const QByteArray p = r.mid(2);
            // The length is the packet's third byte: 01 00 0C 00 ... has 0x0C = 12 bytes after its
            // 8-byte header, so 20 bytes are kept and the report's padding is cut off.
            out.append(p.left(8 + (p.size() > 2 ? quint8(p.at(2)) : 0)));
        }
        return out;
    }
    // The command bytes received, in order (0x08 as "08 00" / "08 01").
    QStringList commands() const
    {
        // The second byte is kept for 0x08 only, because there it tells switching key reports off
        // (00) from switching them on (01). The other commands are told apart by their first byte.
        QStringList out;
        for (const QByteArray &p : packets())
            out << (quint8(p.at(0)) == 0x08 ? p.left(2).toHex(' ') : p.left(1).toHex());
        return out;
    }
    QStringList reportSwitches() const
    {
        // The switches alone, in order. The tests look at the last one to see whether the keyboard
        // was left reporting its keys.
        QStringList out;
        for (const QString &c : commands())
            if (c.startsWith(QStringLiteral("08")))
                out << c;
        return out;
    }

    // Picks `row` of the category list, then (when given) `valueRow` of
    // the value list.
    void choose(int row, std::optional<int> valueRow = std::nullopt)
    {
        // The list has to be shown before a row is handled, because a row number means something
        // only for the list that is open at the time.
        page->leftView->showCategoryList();
        page->leftView->handleListSelection(row);
        if (valueRow) {
            page->leftView->showKeyList();
            page->leftView->handleListSelection(*valueRow);
        }
    }
    // The row is looked up by category, so the tests do not depend on the order of the category
    // list.
    static int disabledRow() { return int(KeyType::categoryList().indexOf(KeyType::disabledKeys)); }
    // Goes through the same callback as a click on the key picture. An accessory selection made
    // beforehand decides whether the panel takes it for a keyboard key.
    void pickKey(KeyConfig key = kKey)
    {
        KeyboardCallbacks::call(KeyboardCallbacks::keyClickHandler, key);
    }
    void pickAccessoryKey(int slot, int keyNumber)
    {
        // The selection is set before the key is picked, because the panel reads it while handling
        // the pick. Button numbers start at 1, and a record index that does not exist gives an
        // empty record.
        KSaveKeyData::shared().quorlKeyInfo = {true, slot, keyNumber, SNorrowKBManager::shared().quorlkeyData.value(slot)};
        pickKey();
    }
    void menu(int row, int action)
    {
        // Showing the menu first makes it match the macro's present state, since action 0 binds an
        // unbound macro and unbinds a bound one.
        page->leftView->showMacroMenu(row, 0);
        ASSERT_TRUE(page->leftView->popTb->clickHandle);
        page->leftView->popTb->clickHandle(action);
        // Thirty virtual seconds are enough for a whole transfer, and also for one that gets no
        // answer to give up.
        h->settle(30000);
    }
    QStringList storedNames() const
    {
        QStringList out;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(kStore))
            out << m.name;
        return out;
    }
    // The profile as the keyboard has it now, decoded from its block and not taken from what the
    // page believes.
    KeyboardTrevelMappingInfo held() const { return *KeyboardTrevelMappingInfo::fromBytes(keyboard->configBlock()); }

    std::unique_ptr<ShellHarness> h;
    // Called with the keyboard while the profile page is being opened, to fill its memory.
    std::function<void(EmulatedTrevelKeyboard &)> prepare;
    EmulatedTrevelKeyboard *keyboard = nullptr;
    KeyBoardTrevelConfigVC *profilePage = nullptr;
    KeyBoardTrevelFunctionVC *page = nullptr;
    QStringList toasts;
};

TEST_F(TrevelFunctionPage, EachAppearanceReadsAccessoriesThenBoundMacrosThenAccessoryIndexes)
{
    KeyboardTrevelMappingInfo held = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    // Key A bound to the macro at address 1024: the entry is the key, the address and type 4,
    // which marks a macro.
    held.keyboardMappings[kPosition] = {quint32(kKey), 1024, 4};
    // The computer believes that this macro is bound at 2048, but no key of the keyboard names
    // that address, so the binding is stale.
    MacroDataManager::shared().addMacro(macro(QStringLiteral("Old"), true, 2048), kStore);
    prepare = [](EmulatedTrevelKeyboard &k) {
        k.setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(macro(QStringLiteral("M1"))));
        k.setQuorlBlock(accessoryRecord(0xA1B2C3D4));
        // The reply to the index query. Its first byte, 3, belongs to the first accessory and
        // comes back below as realIndex.
        k.setPayload(0x19, QByteArray::fromHex("030201"));
    };
    ASSERT_NE(open(held), nullptr);

    // Accessory block, the bound macro's record, then the index query, each
    // read behind its own key-report switch.
    QStringList reads;
    // A block is read in several packets with the same command, so runs of equal commands are
    // folded into one to leave the order of the reads.
    for (const QString &c : commands())
        if (reads.isEmpty() || reads.last() != c)
            reads << c;
    EXPECT_EQ(reads, (QStringList{"08 00", "11", "08 01", "07", "08 00", "19", "08 01"}));
    // Only the one accessory that has an identifier is asked for, although the block has room for
    // eight.
    EXPECT_EQ(keyboard->lastIndexQuery(), QList<quint32>{0xA1B2C3D4});
    // The list has all eight places of the block, so an index from 0 to 7 finds a record even
    // where no accessory was ever set.
    ASSERT_EQ(SNorrowKBManager::shared().quorlkeyData.size(), 8);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].uuid, 0xA1B2C3D4u);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].realIndex, 3);

    // The store: the stale binding cleared, the macro read merged in.
    const QList<MacroDataModel> stored = MacroDataManager::shared().macros(kStore);
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].name, QStringLiteral("Old"));
    EXPECT_FALSE(stored[0].isOpen);
    // A binding is two fields, and both have to be cleared. An address left behind would point at
    // a slot that may later hold another macro.
    EXPECT_EQ(stored[0].mapping, 0);
    EXPECT_EQ(stored[1].name, QStringLiteral("M1"));
    EXPECT_TRUE(stored[1].isOpen);
    EXPECT_EQ(stored[1].mapping, 1024);
    // The page edits the opened profile's mappings.
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings, held.keyboardMappings);
    // The reading mark has to be down again, since the page would otherwise seem busy for good.
    EXPECT_FALSE(page->isReading());
}

TEST_F(TrevelFunctionPage, AFailedReadChangesNothingFurtherAndLeavesKeyReportsOn)
{
    // The page is opened with a healthy keyboard first. The faults are set afterwards and meet the
    // second reading.
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    struct Case {
        const char *name;
        quint8 refused;
        bool bindingsCleared; // the macro read started
    };
    // The accessory block is read first, so its failure stops the sequence before the macros are
    // touched. The index query is last, so by then the old bindings have been cleared.
    const Case cases[] = {{"accessory block", 0x11, false}, {"accessory indexes", 0x19, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MacroDataManager::shared().clearAll(kStore);
        // The macro claims address 1024, which the keyboard's profile does not use, so it loses
        // its binding exactly when the macro read gets its turn.
        MacroDataManager::shared().addMacro(macro(QStringLiteral("Kept"), true, 1024), kStore);
        keyboard->failCommand(c.refused);
        keyboard->clearRecorded();
        // The page appears again.
        page->hide();
        // Hiding and showing the page is an appearance like any other and starts the reads again.
        page->show();
        h->settle(10000);
        EXPECT_FALSE(page->isReading());
        ASSERT_EQ(MacroDataManager::shared().macros(kStore).size(), 1);
        EXPECT_EQ(!MacroDataManager::shared().macros(kStore)[0].isOpen, c.bindingsCleared);
        ASSERT_FALSE(reportSwitches().isEmpty());
        // Reports are switched off ahead of a read, so a failure has to switch them on again or
        // the keyboard would stay mute to the page.
        EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
        // The fault is lifted, so that the next case meets only its own.
        keyboard->failCommand(c.refused, false);
    }
}

namespace {

// Whether flags leave a window its zoom (maximise) button.
bool zoomable(Qt::WindowFlags flags)
{
    // Without CustomizeWindowHint the window has the platform's usual buttons. With it, only those
    // named by their own flags are there.
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowMaximizeButtonHint);
}

} // namespace

TEST_F(TrevelFunctionPage, KeyReportsAndTheZoomButtonFollowTheTab)
{
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    MainWindow *window = h->window();
    // The window has to be shown so that a native window exists, whose flags and identifier can be
    // compared.
    window->show();
    h->settle();
    ASSERT_NE(window->windowHandle(), nullptr);
    const Qt::WindowFlags flagsBefore = window->windowFlags();
    // Changing a widget's window flags the usual way hides it and may create the native window
    // anew. The identifier is kept to show that this did not happen.
    const WId nativeBefore = window->winId();
    ASSERT_TRUE(zoomable(flagsBefore));
    struct Step {
        FunctionType tab;
        QStringList sent;
        bool lightShown;
    };
    // The path goes to the light tab from both other tabs and back to both, and asks once for the
    // tab already open, which must send nothing.
    const Step steps[] = {
        {FunctionType::macro, {"08 01"}, false},
        {FunctionType::light, {"08 00"}, true},
        {FunctionType::light, {}, true}, // already there: nothing
        {FunctionType::key, {"08 01"}, false},
        {FunctionType::light, {"08 00"}, true},
        {FunctionType::macro, {"08 01"}, false},
        {FunctionType::light, {"08 00"}, true},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(int(s.tab));
        keyboard->clearRecorded();
        page->topView->select(s.tab);
        // Two calls, because select changes the top bar and handleTabSelection does the page's
        // part. A click does both.
        page->handleTabSelection(s.tab);
        h->settle();
        EXPECT_EQ(reportSwitches(), s.sent);
        // Both conditions are checked because the light view is taken off the page when another
        // tab is open and not merely hidden there.
        EXPECT_EQ(page->lightView->parent() == page && page->lightView->isVisible(), s.lightShown);
        EXPECT_EQ(page->leftView->isHidden(), s.lightShown);
        EXPECT_EQ(page->dwonView->isHidden(), s.lightShown);
        EXPECT_FALSE(page->topView->isHidden());
        EXPECT_FALSE(page->backBtn->isHidden());
        // The zoom button is off on the light tab only, on the window
        // itself; the window stays shown and is not made again.
        EXPECT_EQ(zoomable(window->windowFlags()), !s.lightShown);
        EXPECT_EQ(zoomable(window->windowHandle()->flags()), !s.lightShown);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->winId(), nativeBefore);
        EXPECT_FALSE(commands().contains(QStringLiteral("11"))); // no second appearance read
    }

    // Leaving the page from the light tab gives the button back as it was.
    page->backBtn->clickHandle();
    h->settle(5000);
    EXPECT_EQ(profilePage->currentChildViewController, nullptr);
    // Equality with the flags noted at the start, and not just a zoomable window, shows that no
    // other flag was lost on the way.
    EXPECT_EQ(window->windowFlags(), flagsBefore);
    EXPECT_EQ(window->windowHandle()->flags(), flagsBefore);
    EXPECT_TRUE(window->isVisible());
}

TEST_F(TrevelFunctionPage, NamingANewMacroKeepsReportsOffUntilTheEditorCloses)
{
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    // Cancelled: reports come straight back on.
    keyboard->clearRecorded();
    // With true as its first argument this asks for a new macro, so the row number means nothing
    // here.
    page->handleMacroAction(true, 0, false);
    ASSERT_NE(page->namingDialog(), nullptr);
    page->namingDialog()->cancel();
    h->settle();
    // Off while the name is typed and on again after the cancel, in exactly two switches.
    EXPECT_EQ(reportSwitches(), (QStringList{"08 00", "08 01"}));

    keyboard->clearRecorded();
    page->handleMacroAction(true, 0, false);
    page->namingDialog()->inputTf->setText(QStringLiteral("Fresh"));
    // Finishing the dialog opens the editor at once with the name typed, so the reports stay off
    // from the dialog right into the editor.
    page->namingDialog()->finish();
    h->settle();
    ASSERT_TRUE(page->isEditingMacro());
    EXPECT_EQ(page->macroCreateView->mmodel.name, QStringLiteral("Fresh"));
    EXPECT_EQ(page->macroCreateView->mmodel.timeGap, QStringLiteral("30"));
    EXPECT_EQ(page->macroCreateView->mmodel.countForloop, QStringLiteral("1"));
    // A single 08 01 here would let key presses meant for the macro act on the page at the same
    // time.
    EXPECT_FALSE(reportSwitches().contains(QStringLiteral("08 01")));
    EXPECT_TRUE(page->leftView->isHidden());

    keyboard->clearRecorded();
    page->macroCreateView->backClicked();
    h->settle();
    // Closed: off the page, taking no clicks, and reports are on again.
    EXPECT_FALSE(page->isEditingMacro());
    // The editor object still exists and is only taken off the page, which is why it can be asked
    // for its parent after closing.
    EXPECT_EQ(page->macroCreateView->parent(), nullptr);
    ASSERT_FALSE(reportSwitches().isEmpty());
    EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
    EXPECT_FALSE(page->leftView->isHidden());
}

// A language change while a macro is being edited keeps the editor open
// with its unsaved steps and relabels it; the page under it stays on its
// tab and the key reports stay off.
TEST_F(TrevelFunctionPage, ALanguageChangeKeepsTheOpenMacroEditorAndRelabelsIt)
{
    // The language belongs to the whole program, so it is noted here and put back before the test
    // ends.
    const QString languageBefore = Localizer::instance()->language();
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    page->topView->select(FunctionType::macro);
    page->handleTabSelection(FunctionType::macro);
    page->handleMacroAction(true, 0, false);
    page->namingDialog()->inputTf->setText(QStringLiteral("Unsaved"));
    page->namingDialog()->finish();
    h->settle();
    ASSERT_TRUE(page->isEditingMacro());
    SNorrowMacroCreateView *editor = page->macroCreateView;
    PavlinMacroKeyModel press;
    press.keyCode = 0x04;
    PavlinMacroKeyModel release = press;
    release.keyState = PavlinKeyStatusEnum::KeyUp;
    // Three steps (press, a delay of 40, release) are put straight into the editor and never
    // saved, so they exist nowhere else. An editor built anew would come back without them.
    editor->items = {press, PavlinMacroKeyModel::delay(QStringLiteral("40")), release};
    editor->reloadCollection();

    for (const QString &language : Localizer::languages()) {
        // The comparison is with the language in force at this moment, not with the first one. The
        // starting language is therefore switched to as well if the loop reaches it after another
        // one.
        if (language == Localizer::instance()->language())
            continue;
        SCOPED_TRACE(language.toStdString());
        // Cleared for each language, so the empty list of switches below speaks of this change
        // alone.
        keyboard->clearRecorded();
        Localizer::instance()->setLanguage(language);
        h->settle();
        ASSERT_TRUE(page->isEditingMacro());
        EXPECT_TRUE(editor->isVisible());
        EXPECT_EQ(editor->mmodel.name, QStringLiteral("Unsaved"));
        // All three unsaved steps are still there, so the open editor was relabelled and not
        // replaced.
        EXPECT_EQ(editor->items.size(), 3);
        // Relabelled in the new language.
        EXPECT_EQ(editor->executionMethod->text(), L(QStringLiteral("执行方式:")));
        EXPECT_EQ(editor->backBtn->textField->text(), L(QStringLiteral("返回")));
        EXPECT_EQ(editor->countTb->datas.value(0).first, L(SNorrowMacroCreateView::executionModeKeys().value(0)));
        // The page under it: content hidden, still the macro tab, nothing
        // sent.
        EXPECT_TRUE(page->leftView->isHidden());
        // The page and its left panel each keep the tab, and both have to stay on macros.
        // Otherwise the wrong list would appear when the editor closes.
        EXPECT_EQ(page->currentSelectedType(), FunctionType::macro);
        EXPECT_EQ(page->leftView->functionType, FunctionType::macro);
        EXPECT_TRUE(reportSwitches().isEmpty());
    }
    Localizer::instance()->setLanguage(languageBefore);
    h->settle();

    // Closed, the page shows its macro list again with key reports on.
    keyboard->clearRecorded();
    editor->backClicked();
    h->settle();
    EXPECT_FALSE(page->isEditingMacro());
    EXPECT_FALSE(page->leftView->isHidden());
    // The macro list itself has to be visible, not just the panel around it, as the panel also
    // shows the other tab's contents.
    EXPECT_FALSE(page->leftView->macroTb->isHidden());
    ASSERT_FALSE(reportSwitches().isEmpty());
    EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
}

TEST_F(TrevelFunctionPage, SavesWriteTheEntryBetweenKeyReportSwitches)
{
    KeyboardTrevelMappingInfo held = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    prepare = [](EmulatedTrevelKeyboard &k) {
        k.setQuorlBlock(accessoryRecord(0x11) + accessoryRecord(0x22));
    };
    // `written` lists what has to go out besides the report switches, and `blockOffset` says where
    // the entry then stands in the configuration block or in the accessory block.
    struct Case {
        const char *name;
        int slot; // -1: the keyboard key
        int keyNumber;
        QList<QByteArray> written; // after 81 04, header and len bytes
        int blockOffset;
    };
    // In the first row B8 = 184 is key A's offset and 0C = 12 the entry's length. In the second,
    // 5C = 92 is button 2 of record 1, and four bytes then go to 0x40 = 64, that record's start:
    // 02 09 20 20, which is its first word 0x20200902 in little-endian order.
    const Case cases[] = {
        {"keyboard key", -1, 0,
         {hexBytes("01 00 0C 00 B8 00 00 00  00 00 00 00 F3 00 00 00 01 00 00 00")}, 184},
        {"accessory key", 1, 2,
         {hexBytes("12 00 0C 00 5C 00 00 00  00 00 00 00 F3 00 00 00 01 00 00 00"),
          hexBytes("12 00 04 00 40 00 00 00  02 09 20 20")},
         92},
    };
    ASSERT_NE(open(held), nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyClass::shared().keyValue.clear();
        if (c.slot < 0)
            pickKey();
        else
            pickAccessoryKey(c.slot, c.keyNumber);
        choose(disabledRow());
        ASSERT_FALSE(page->leftView->sureBtn->isHidden());
        // Copies from before the save, for the accessory case, which must leave the keyboard's own
        // keys as they were.
        const auto mappingsBefore = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
        const QByteArray configBefore = keyboard->configBlock();
        keyboard->clearRecorded();
        page->leftView->saveKeyAssignment();
        h->settle(10000);

        QList<QByteArray> writes;
        // The switches are taken out here and checked on their own below, since only the first and
        // the last of them matter.
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) != 0x08)
                writes << p;
        EXPECT_EQ(writes, c.written);
        EXPECT_EQ(reportSwitches().first(), QStringLiteral("08 00"));
        EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        // The accessory selection is dropped after a save, so the next key picked on the picture
        // is not taken for an accessory button.
        EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
        const QByteArray entry = hexBytes("00 00 00 00 F3 00 00 00 01 00 00 00");
        if (c.slot < 0) {
            EXPECT_EQ(entryAt(keyboard->configBlock(), c.blockOffset), entry);
            EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[kPosition].toBytes(), entry);
            // The name kept for the key is the one the picture shows, so it must be recorded along
            // with the entry.
            EXPECT_EQ(KeyClass::shared().keyValue.value(kKey), QStringLiteral("disable"));
        } else {
            EXPECT_EQ(entryAt(keyboard->quorlBlock(), c.blockOffset), entry);
            // Button numbers start at 1 and the mappings at 0, hence the minus one: button 2 is
            // mapping 1.
            EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[c.slot].keyboard_mappings[c.keyNumber - 1].toBytes(),
                      entry);
            // Only the accessory record changed: no keyboard key, no name.
            EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings, mappingsBefore);
            EXPECT_EQ(keyboard->configBlock(), configBefore);
            EXPECT_TRUE(KeyClass::shared().keyValue.isEmpty());
        }
    }
}

// An accessory key saved while another accessory key's save is out: the
// second goes after the first, and both records reach the keyboard and
// the accessories' records.
TEST_F(TrevelFunctionPage, AnAccessorySaveAskedWhileAnotherIsOutGoesAfterIt)
{
    // Two accessories, so that the saves go to different records: a second save that reused the
    // first one's target would be seen.
    prepare = [](EmulatedTrevelKeyboard &k) { k.setQuorlBlock(accessoryRecord(0x11) + accessoryRecord(0x22)); };
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    toasts.clear();
    pickAccessoryKey(1, 2);
    choose(disabledRow());
    page->leftView->saveKeyAssignment();
    // No time passes between the two saves, so the first is still waiting for its reply when the
    // second is asked for.
    EXPECT_TRUE(page->leftView->isSaving());
    // This replaces the shared selection while the first save is out. That save has to go on with
    // the record and button it was started with.
    pickAccessoryKey(0, 1);
    choose(disabledRow());
    page->leftView->saveKeyAssignment();
    h->settle(20000);
    EXPECT_FALSE(page->leftView->isSaving());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(u' ').toStdString();
    const QByteArray entry = hexBytes("00 00 00 00 F3 00 00 00 01 00 00 00");
    // Record 1, button 2 is at 64 + 16 + 12 = 92, and record 0, button 1 at 16. Both entries have
    // to be there, so neither save was lost or sent to the other's place.
    EXPECT_EQ(entryAt(keyboard->quorlBlock(), 92), entry);
    EXPECT_EQ(entryAt(keyboard->quorlBlock(), 16), entry);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[1].keyboard_mappings[1].toBytes(), entry);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].keyboard_mappings[0].toBytes(), entry);
    // The second save's end clears the selection too, although it was made while the first was
    // running.
    EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
}

TEST_F(TrevelFunctionPage, AWriteThatFailsOrIsNotAnsweredRecordsNothingAndSaysSo)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedTrevelKeyboard &)> fault;
        bool accessory;
    };
    // A refusal is answered at once, whereas an ignored command ends only when the page gives up
    // waiting. A refused report switch fails the save before the entry is sent.
    const Case cases[] = {
        {"refused entry", [](EmulatedTrevelKeyboard &k) { k.failCommand(0x01); }, false},
        {"unanswered entry", [](EmulatedTrevelKeyboard &k) { k.ignoreCommand(0x01); }, false},
        {"refused report switch", [](EmulatedTrevelKeyboard &k) { k.failCommand(0x08); }, false},
        {"refused accessory entry", [](EmulatedTrevelKeyboard &k) { k.failCommand(0x12); }, true},
        {"unanswered accessory entry", [](EmulatedTrevelKeyboard &k) { k.ignoreCommand(0x12); }, true},
    };
    prepare = [](EmulatedTrevelKeyboard &k) { k.setQuorlBlock(accessoryRecord(0x11)); };
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    // Taken once, before the loop: since no case may record anything, the same copies hold for all
    // of them.
    const auto mappingsBefore = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
    const auto accessoriesBefore = SNorrowKBManager::shared().quorlkeyData;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        if (c.accessory)
            pickAccessoryKey(0, 1);
        else
            pickKey();
        choose(disabledRow());
        // The fault is set only now, so that opening the page and choosing the value are not
        // disturbed by it.
        c.fault(*keyboard);
        keyboard->clearRecorded();
        page->leftView->saveKeyAssignment();
        EXPECT_TRUE(page->leftView->isSaving());
        h->settle(30000);
        EXPECT_FALSE(page->leftView->isSaving());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        // The page changes its records only after the keyboard has agreed, so the name, the
        // mappings and the accessories all have to be as before.
        EXPECT_TRUE(KeyClass::shared().keyValue.isEmpty());
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings, mappingsBefore);
        EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData, accessoriesBefore);
        // The list is compared whole, so a second message for the same failure would be noticed.
        EXPECT_EQ(toasts, QStringList{L(STrevelKbLeftView::keySaveFailedText())});
        ASSERT_FALSE(reportSwitches().isEmpty());
        // Reports are tried again after a failure too. The emulated keyboard records a switch even
        // when it refuses it.
        EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
        // All the faults are lifted here, whichever was set, so the next case begins with a
        // keyboard that answers.
        keyboard->failCommand(0x01, false);
        keyboard->ignoreCommand(0x01, false);
        keyboard->failCommand(0x08, false);
        keyboard->failCommand(0x12, false);
        keyboard->ignoreCommand(0x12, false);
        // A failed accessory save may leave its selection standing, which would turn the next
        // keyboard key into an accessory button.
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
    }
}

TEST_F(TrevelFunctionPage, AStoredProfileIsEditedAloneAndNothingIsSent)
{
    KeyboardTrevelMappingInfo p1 = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("P1"));
    KeyboardTrevelMappingInfo p2 = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("P2"));
    // An unusual mapping at place 3 tells P2 from the other profiles, which would otherwise differ
    // in name only.
    p2.keyboardMappings[3] = {7, 0x1234, 1};
    KeyboardTrevelMappingInfo p3 = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("P3"));
    profiles().saveConfigs({p1, p2, p3});
    const KeyboardTrevelMappingInfo own = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    // Row 1 is the middle one of three, so an edit that went to the first or the last profile
    // would be found.
    ASSERT_NE(open(own, 1), nullptr);
    // This mark is what separates editing on the computer from editing the keyboard. With it off,
    // a save sends nothing.
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings, p2.keyboardMappings);

    pickKey();
    choose(disabledRow());
    keyboard->clearRecorded();
    page->leftView->saveKeyAssignment();
    h->settle(10000);
    // Not even a report switch goes out, as nothing is written that the reports could disturb.
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    // The kept names belong to the keyboard's keys, and this edit changed none of them.
    EXPECT_TRUE(KeyClass::shared().keyValue.isEmpty());

    page->backBtn->clickHandle();
    h->settle(5000);
    EXPECT_EQ(profilePage->currentChildViewController, nullptr);
    // Read from the store after the page was left, since the edited profile is handed back to the
    // profile page on the way.
    const auto stored = profiles().loadConfigs();
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[0], p1);
    EXPECT_EQ(stored[2], p3);
    // The expected profile is P2 with one mapping replaced, {0, 0xF3, 1}, the same entry that the
    // keyboard tests see as bytes. Comparing whole profiles shows that nothing else was touched.
    KeyboardTrevelMappingInfo edited = p2;
    edited.keyboardMappings[kPosition] = {0, 0xF3, 1};
    EXPECT_EQ(stored[1], edited);
    // The profile kept for the keyboard and the keyboard's own block both have to stay at K.
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile(), own);
    EXPECT_EQ(held(), own);
}

TEST_F(TrevelFunctionPage, TheMacroMenuBindsUnbindsAndDeletesOnTheKeyboard)
{
    MacroDataManager::shared().addMacro(macro(QStringLiteral("Fire")), kStore);
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    page->handleTabSelection(FunctionType::macro);
    // A key has to be picked before the menu is used, as binding needs a key to bind to.
    pickKey();
    const int entryAtKey = 40 + 12 * kPosition;
    // The first row's label tells how the panel sees the macro: it offers to enable an unbound one
    // and to remove a bound one. The menu is shown again at each call, so the label is up to date.
    const auto menuFirstRow = [&] {
        page->leftView->showMacroMenu(0, 0);
        return page->leftView->popTb->datas.value(0).first;
    };
    EXPECT_EQ(menuFirstRow(), L(QStringLiteral("启用")));

    // Bind: the record in a free slot, the key bound to it.
    keyboard->clearRecorded();
    menu(0, 0);
    EXPECT_FALSE(page->leftView->isMacroTransferRunning());
    EXPECT_EQ(reportSwitches().first(), QStringLiteral("08 00"));
    EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
    // The macro area is empty at first, so the record goes into the slot at address 0, the first
    // 1024 bytes.
    const auto record = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().left(1024), 0);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("Fire"));
    // Behind the entry's first four bytes stands the macro's address, 0 here, and byte 8 holds
    // type 4. As the address is zero, the type alone tells this entry from an unbound one.
    EXPECT_EQ(ByteReader(entryAt(keyboard->configBlock(), entryAtKey).mid(4)).u32(), 0u);
    EXPECT_EQ(quint8(entryAt(keyboard->configBlock(), entryAtKey).at(8)), 4);
    ASSERT_EQ(MacroDataManager::shared().macros(kStore).size(), 1);
    EXPECT_TRUE(MacroDataManager::shared().macros(kStore)[0].isOpen);
    EXPECT_EQ(menuFirstRow(), L(QStringLiteral("移除")));

    // Unbind: the key's entry cleared, the record stays.
    menu(0, 0);
    // Address and type are eight bytes together and both go to zero. The four bytes before them
    // are left out of the comparison.
    EXPECT_EQ(entryAt(keyboard->configBlock(), entryAtKey).mid(4), QByteArray(8, '\0'));
    EXPECT_EQ(menuFirstRow(), L(QStringLiteral("启用")));
    // Only the first bind's erase of the new macro's slot so far: the
    // unbind erases nothing.
    EXPECT_EQ(keyboard->macroErases(), 1);

    // Bound again, then deleted: the slot erased and the macro gone.
    menu(0, 0);
    page->leftView->showMacroMenu(0, 0);
    // Deleting asks first, so `menu` is not used here: the question has to be confirmed before
    // time is let run.
    page->leftView->popTb->clickHandle(3);
    auto *alert = h->window()->findChild<KCustomAlertView *>();
    ASSERT_NE(alert, nullptr);
    alert->confirmAction();
    h->settle(30000);
    // Binding again and deleting add a single erase to the one counted above, so the record still
    // in its slot was not erased and written anew for the second bind.
    EXPECT_EQ(keyboard->macroErases(), 2);
    // Erased memory reads as FF, so four such bytes at the start show that the record is gone, not
    // just unbound.
    EXPECT_EQ(keyboard->macroArea().left(4), QByteArray(4, '\xFF'));
    // The key that ran the macro is unbound as well. Otherwise it would point into an erased slot.
    EXPECT_EQ(entryAt(keyboard->configBlock(), entryAtKey).mid(4), QByteArray(8, '\0'));
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
}

// A right click opens a row's menu on the window, 5 right of the list and
// one row pitch (51) lower per row, less the list's scroll offset; a press
// outside closes it. The panel's outside-press filter goes with the panel:
// once the page is closed a press reaches its target.
TEST_F(TrevelFunctionPage, TheMacroMenuOpensBesideItsRowAndGoesWithThePanel)
{
    for (const char *name : {"M1", "M2", "M3", "M4"})
        MacroDataManager::shared().addMacro(macro(QString::fromLatin1(name)), kStore);
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    page->topView->select(FunctionType::macro);
    page->handleTabSelection(FunctionType::macro);
    h->settle();
    MainWindow *window = h->window();
    STrevelKbLeftView *panel = page->leftView;
    struct Case {
        int row;
        double scrollOffset;
        int top; // below the list's top
    };
    // `top` is 51 * row less the scroll offset: row 2 scrolled by 20 gives 102 - 20 = 82, and row
    // 3 scrolled by 51.5 gives 153 - 51.5 = 101.5, which is cut to 101.
    const Case cases[] = {{0, 0, 0}, {1, 0, 51}, {3, 0, 153}, {2, 20, 82}, {3, 51.5, 101}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        // false as the first argument stands for a right click, the one that opens the menu.
        panel->macroRowClicked(false, c.row, c.scrollOffset);
        ASSERT_TRUE(panel->popTb->isVisible());
        EXPECT_EQ(panel->popTb->parentWidget(), window);
        // The menu is a child of the window, so the list's top right corner is converted to the
        // window's coordinates before the geometry is compared.
        const QPoint listTopRight = panel->macroTb->mapTo(window, QPoint(panel->macroTb->width(), 0));
        EXPECT_EQ(panel->popTb->geometry(), QRect(listTopRight.x() + 5, listTopRight.y() + c.top, 120, 120));
        // The page's title lies outside the menu, so this press has to close it.
        QTest::mousePress(page->titleLb, Qt::LeftButton, {}, QPoint(2, 2));
        EXPECT_FALSE(panel->popTb->isVisible());
    }
    // A row past the list opens nothing.
    panel->macroRowClicked(false, 4, 0);
    EXPECT_FALSE(panel->popTb->isVisible());

    // Closed with the menu open: panel and menu go, and a press later is
    // not taken by a filter left behind.
    panel->macroRowClicked(false, 0, 0);
    ASSERT_TRUE(panel->popTb->isVisible());
    // A QPointer turns null when its object is destroyed, which allows asking about the panel and
    // the menu after the page has gone.
    QPointer<STrevelKbLeftView> panelGuard(panel);
    QPointer<PopTableView> menuGuard(panel->popTb);
    page->backBtn->clickHandle();
    h->settle(5000);
    EXPECT_EQ(panelGuard, nullptr);
    EXPECT_EQ(menuGuard, nullptr);
    // Returns false, so it only counts presses and lets them pass on to the widget.
    struct PressCounter : QObject {
        int presses = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            presses += e->type() == QEvent::MouseButtonPress;
            return false;
        }
    } counter;
    // The title view belongs to the window and not to the page, so it is still there. A filter
    // left on the application would run before this one and could swallow the press, leaving the
    // count at 0.
    window->titleView()->installEventFilter(&counter);
    QTest::mousePress(window->titleView(), Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(TrevelFunctionPage, WithoutAnAnswerAMacroTransferEndsAndSaysSo)
{
    MacroDataManager::shared().addMacro(macro(QStringLiteral("Fire")), kStore);
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    page->handleTabSelection(FunctionType::macro);
    pickKey();
    // Set after the page has opened and the key was picked, so only the transfer itself goes
    // without an answer.
    keyboard->ignoreCommand(0x06);
    toasts.clear();
    keyboard->clearRecorded();
    menu(0, 0);
    // The transfer has to end by itself. If it stayed marked as running, no other macro action
    // could follow.
    EXPECT_FALSE(page->leftView->isMacroTransferRunning());
    EXPECT_EQ(toasts, QStringList{L(STrevelKbLeftView::macroTransferFailedText())});
    EXPECT_EQ(reportSwitches().last(), QStringLiteral("08 01"));
    // The macro is marked as bound only after the keyboard has taken it, so it has to be unbound
    // still.
    EXPECT_FALSE(MacroDataManager::shared().macros(kStore)[0].isOpen);
}

TEST_F(TrevelFunctionPage, CopiesAreNamedWithTheCopySuffixWithinFifteenCharacters)
{
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    keyboard->clearRecorded();
    // The suffix is translated, so its length depends on the language and the limits are worked
    // out from it. With a suffix of 2, a name of 13 makes a copy of 15 and is accepted, while 14
    // makes 16 and is refused.
    const int suffix = int(L(QStringLiteral("副本")).size());
    struct Case {
        int nameLength;
        bool copied;
    };
    // The copy's name must stay under 16 characters.
    const Case cases[] = {{15 - suffix, true}, {16 - suffix, false}, {1, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nameLength);
        MacroDataManager::shared().clearAll(kStore);
        const QString name(c.nameLength, QChar(u'm'));
        // The original is bound at 1024, so the copy's cleared binding below is a real change. Two
        // macros naming one slot would let deleting one erase the other.
        MacroDataManager::shared().addMacro(macro(name, true, 1024), kStore);
        page->leftView->reloadMacroList();
        toasts.clear();
        // Action 2 is the copy. It is handled at once, with no time needed, as the keyboard has no
        // part in it.
        page->leftView->handleMacroAction(0, 2);
        if (!c.copied) {
            EXPECT_EQ(storedNames(), QStringList{name});
            EXPECT_EQ(toasts, QStringList{L(QStringLiteral("文件名过长"))});
            // The refused name has no copy to look at, so the checks below are for accepted names
            // only.
            continue;
        }
        ASSERT_EQ(storedNames(), (QStringList{name, name + L(QStringLiteral("副本"))}));
        const MacroDataModel copy = MacroDataManager::shared().macros(kStore)[1];
        EXPECT_FALSE(copy.isOpen);
        EXPECT_EQ(copy.mapping, 0);
        EXPECT_TRUE(toasts.isEmpty());
        // The same copy again is refused.
        page->leftView->handleMacroAction(0, 2);
        // The second copy would get the same name as the first, and names have to differ within
        // the store.
        EXPECT_EQ(storedNames().size(), 2);
        EXPECT_EQ(toasts, QStringList{L(QStringLiteral("已经存在"))});
    }
    // Copies stay on the computer.
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

TEST_F(TrevelFunctionPage, RenamingABoundMacroRewritesItsRecordAndKeepsItsBinding)
{
    KeyboardTrevelMappingInfo held = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    held.keyboardMappings[kPosition] = {quint32(kKey), 1024, 4};
    prepare = [](EmulatedTrevelKeyboard &k) {
        k.setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(macro(QStringLiteral("Bound"))));
    };
    // An unbound macro beside the bound one, to show that a rename reaches the keyboard only where
    // a record exists there.
    MacroDataManager::shared().addMacro(macro(QStringLiteral("Loose")), kStore);
    ASSERT_NE(open(held), nullptr);
    // "Loose" was stored before the page opened, and "Bound" was added when the page read the
    // keyboard's macros. The cases depend on both being there.
    ASSERT_EQ(storedNames(), (QStringList{"Loose", "Bound"}));
    struct Case {
        QString from;
        QString to;
        int erases;
    };
    // The erase count runs on over both cases: the unbound macro adds none, and the bound one adds
    // the single erase of its slot before the new record is written.
    const Case cases[] = {{"Loose", "Free", 0}, {"Bound", "Held", 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from.toStdString());
        // Row numbers refer to the sorted list the panel shows, not to the order in the store. The
        // list is fetched again for each case because a rename can change the order.
        const QList<MacroDataModel> sorted = STrevelKbLeftView::sortedMacros();
        const auto at = std::ranges::find_if(sorted, [&](const MacroDataModel &m) { return m.name == c.from; });
        ASSERT_NE(at, sorted.end());
        // false and true here ask for a rename of the given row, so the dialog opens with the old
        // name in it.
        page->handleMacroAction(false, int(at - sorted.begin()), true);
        ASSERT_NE(page->namingDialog(), nullptr);
        EXPECT_EQ(page->namingDialog()->inputTf->text(), c.from);
        page->namingDialog()->inputTf->setText(c.to);
        page->namingDialog()->finish();
        h->settle(30000);
        EXPECT_TRUE(storedNames().contains(c.to));
        EXPECT_FALSE(storedNames().contains(c.from));
        EXPECT_EQ(keyboard->macroErases(), c.erases);
    }
    // The keyboard's record carries the new name; the key still runs it.
    const auto record = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(1024, 1024), 1024);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("Held"));
    EXPECT_EQ(quint8(entryAt(keyboard->configBlock(), 40 + 12 * kPosition).at(8)), 4);
    const QList<MacroDataModel> stored = MacroDataManager::shared().macros(kStore);
    const auto held2 = std::ranges::find_if(stored, [](const MacroDataModel &m) { return m.name == QStringLiteral("Held"); });
    ASSERT_NE(held2, stored.end());
    EXPECT_TRUE(held2->isOpen);
    // The address on the computer has to stay as well, or the next action on this macro would go
    // to another slot.
    EXPECT_EQ(held2->mapping, 1024);
}

// A bound macro renamed, the keyboard refusing its record's erase after
// the page went: told once on the page shown; the keyboard keeps the
// record as it was.
TEST_F(TrevelFunctionPage, ARenameRefusedAfterThePageWentIsToldOnce)
{
    KeyboardTrevelMappingInfo held = KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"));
    // Key A runs the record at 1024, so the rename has to erase that slot and write it anew, which
    // gives the fault below something to refuse.
    held.keyboardMappings[kPosition] = {quint32(kKey), 1024, 4};
    prepare = [](EmulatedTrevelKeyboard &k) {
        k.setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(macro(QStringLiteral("Bound"))));
    };
    ASSERT_NE(open(held), nullptr);
    const QList<MacroDataModel> sorted = STrevelKbLeftView::sortedMacros();
    const auto at = std::ranges::find_if(sorted, [](const MacroDataModel &m) { return m.name == QStringLiteral("Bound"); });
    ASSERT_NE(at, sorted.end());
    page->handleMacroAction(false, int(at - sorted.begin()), true);
    ASSERT_NE(page->namingDialog(), nullptr);
    // A list and receiver of its own, filled only from here on, so messages shown while the page
    // was opening do not count.
    QStringList told;
    QObject watch;
    QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &t) { told.append(t); });
    // The first erase is refused, and the answer comes 500 ms late. The page is deleted in that
    // gap, so the refusal arrives when the page that asked is gone.
    keyboard->failRequests(0x05, 1, EmulatedDevice::RequestFault::Refuse, 500);
    page->namingDialog()->inputTf->setText(QStringLiteral("Held"));
    page->namingDialog()->finish();
    // No time passes between finishing the dialog and deleting the page. The transfer is under way
    // by then and has to end without touching the page.
    delete page;
    // The fixture's pointer is cleared along with the page, since it would otherwise point at a
    // deleted object.
    page = nullptr;
    h->settle(30000);
    EXPECT_EQ(told, QStringList{L(STrevelKbLeftView::macroTransferFailedText())});
    // No fault left over means that the erase was really sent and refused. Without this the
    // message could have had another cause.
    EXPECT_EQ(keyboard->requestFaultsLeft(0x05), 0);
    const auto record = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(1024, 1024), 1024);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->name, QStringLiteral("Bound"));
}

// The key picture and the key panel agree on the record an accessory's
// keyboard index names: 255 (not indexed yet) is the first record, an
// index past the block's eight names none. Selecting, showing, the tooltip
// and the save all use that record.
TEST_F(TrevelFunctionPage, AnAccessoryIndexNamesOneRecordOnThePictureAndInThePanel)
{
    // Eight records, each with a different key on button 1, so the letter shown is enough to tell
    // which record was used.
    QByteArray block;
    for (int i = 0; i < 8; ++i) {
        std::array<KeyboardMapping, 4> keys{};
        keys[0] = {0, quint32(0x04 + i), 1}; // A, B, C, ... on button 1
        block += accessoryRecord(0x100 + quint32(i), keys);
    }
    prepare = [block](EmulatedTrevelKeyboard &k) { k.setQuorlBlock(block); };
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    // A copy of the accessories as read, used to build the cards and to restore the list after
    // each save.
    const QList<QUORL_KEYBOARD_MAPPING_INFO> records = SNorrowKBManager::shared().quorlkeyData;
    ASSERT_EQ(records.size(), 8);
    ASSERT_FALSE(page->dwonView->accessoryCards().isEmpty());
    CustomQuorl *button = page->dwonView->accessoryCards().at(0)->btn1;
    // The letter expected for a record: code 0x04 + record looked up in the key table, so record 0
    // gives A and record 5 gives F. The label can have two parts joined by "VV", and the last is
    // the one shown for an unshifted key.
    const auto letter = [](int record) {
        const auto key = keyConfigFromRaw(quint8(0x04 + record));
        return key ? defaultKeyInfoForIndex(*key).label.split(QStringLiteral("VV")).last() : QString();
    };
    struct Case {
        quint8 realIndex;
        std::optional<int> record;
    };
    // 7 is the last index inside the block and 8 the first outside. 254 makes sure that 255 alone
    // is special, and not large numbers in general.
    const Case cases[] = {{0, 0}, {5, 5}, {7, 7}, {255, 0}, {8, std::nullopt}, {254, std::nullopt}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.realIndex));
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
        // The card carries the contents of the expected record but the index under test, so the
        // choice of the record rests on the index.
        QUORL_KEYBOARD_MAPPING_INFO card = records.value(c.record.value_or(0));
        card.realIndex = c.realIndex;
        page->dwonView->selectAccessoryKey(KeyConfig::k_SuperA_P1, button, card, 1);
        if (!c.record) {
            // For an index without a record nothing may be selected, as a save would otherwise
            // have no record to go to.
            EXPECT_FALSE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
            continue;
        }
        ASSERT_TRUE(std::get<0>(KSaveKeyData::shared().quorlKeyInfo));
        EXPECT_EQ(std::get<1>(KSaveKeyData::shared().quorlKeyInfo), *c.record);
        // The panel shows that record's entry, and so does the tooltip.
        EXPECT_EQ(page->leftView->secondText(), letter(*c.record));
        // The last argument shows the tooltip when true and hides it again when false.
        page->dwonView->showAccessoryKeyTooltip(button, card, 1, true);
        EXPECT_EQ(page->dwonView->tooltip()->downString(), letter(*c.record));
        page->dwonView->showAccessoryKeyTooltip(button, card, 1, false);

        // Saved into that record of the keyboard's accessory block alone.
        choose(disabledRow());
        // The expected block is the present one with 12 bytes replaced at 64 * record + 16, which
        // is 336 for record 5. Comparing the whole block shows that no other record was written.
        QByteArray expected = keyboard->quorlBlock();
        expected.replace(64 * *c.record + 16, 12, hexBytes("00 00 00 00 F3 00 00 00 01 00 00 00"));
        page->leftView->saveKeyAssignment();
        h->settle(10000);
        EXPECT_EQ(keyboard->quorlBlock(), expected);
        // The keyboard and the computer's list are both put back, so that the next case finds the
        // original letters on the buttons.
        keyboard->setQuorlBlock(block);
        SNorrowKBManager::shared().quorlkeyData = records;
    }
}

TEST_F(TrevelFunctionPage, AnAccessoryKeyShowsItsOwnEntry)
{
    ASSERT_NE(open(KeyBoardTrevelConfigVC::newProfile(QStringLiteral("K"))), nullptr);
    // The labels of keys with two legends have the shifted one before "VV" and the plain one after
    // it, which is why the cases use first() for a shifted key and last() for a plain one.
    const QString keyA = defaultKeyInfoForIndex(KeyConfig::k_A).label;
    const QString key1 = defaultKeyInfoForIndex(KeyConfig::k_1).label;
    // Looks up a category's title, with an empty text for one that has none.
    const auto category = [](qint64 bit) { return KeyType::title(bit).value_or(QString()); };
    const QString none = category(KeyType::defaultKeys);
    struct Case {
        const char *name;
        KeyboardMapping entry;
        quint8 realIndex;
        QString first;
        QString second;
    };
    // The entry's middle number holds the code and the last one its kind: 1 a key, 3 a mouse
    // function, 4 a macro. A shifted key has 0xE1 in the low byte and the key above it: 0x1E
    // there, giving 0x1EE1, is the key 1. 0x1FF does not fit the one byte a key code has.
    const Case cases[] = {
        {"no assignment", {0, 0, 0}, 0, none, QString()},
        {"a key", {0, 0x04, 1}, 0, category(KeyType::alphanumericKeys), keyA.split(QStringLiteral("VV")).last()},
        {"a shifted key", {0, 0xE1 | (0x1E << 8), 1}, 0, category(KeyType::symbolKeys), key1.split(QStringLiteral("VV")).first()},
        // A shifted code beyond one byte names no key.
        {"a shifted code out of range", {0, 0xE1 | (0x1FF << 8), 1}, 0, category(KeyType::symbolKeys), QString()},
        {"a mouse function", {0, 0x04, 3}, 0, L(QStringLiteral("鼠标功能")), keyA},
        {"a macro", {0, 1024, 4}, 0, L(QStringLiteral("宏")), QString()},
        // Index 255 is the first accessory.
        {"index 255", {0, 0x04, 1}, 255, category(KeyType::alphanumericKeys), keyA.split(QStringLiteral("VV")).last()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QUORL_KEYBOARD_MAPPING_INFO record;
        // Mapping 1 is button 2, the button selected below. The other buttons stay empty, so
        // reading the wrong one would show no assignment.
        record.keyboard_mappings[1] = c.entry;
        record.realIndex = c.realIndex;
        // The list holds this record alone, so index 0 and the special index 255 both lead to it,
        // while a larger index leads nowhere.
        SNorrowKBManager::shared().quorlkeyData = {record};
        KSaveKeyData::shared().quorlKeyInfo = {true, 0, 2, record};
        // The panel changes its texts when a key is picked, so the selection has to be in place
        // before this call.
        pickKey();
        EXPECT_EQ(page->leftView->titleLb->text(), L(QStringLiteral("按键")) + QStringLiteral("2"));
        EXPECT_EQ(page->leftView->firstText(), c.first);
        EXPECT_EQ(page->leftView->secondText(), c.second);
    }
    // A record index or key number with no entry leaves the texts as they are.
    const QString shown = page->leftView->firstText();
    QUORL_KEYBOARD_MAPPING_INFO far;
    // Index 7 would be valid with a full block, but the list has one record here, so the length of
    // the list has to be checked as well.
    far.realIndex = 7;
    KSaveKeyData::shared().quorlKeyInfo = {true, 0, 2, far};
    pickKey();
    EXPECT_EQ(page->leftView->firstText(), shown);
    // A record has four buttons, so button 9 has no mapping to read.
    KSaveKeyData::shared().quorlKeyInfo = {true, 0, 9, QUORL_KEYBOARD_MAPPING_INFO{}};
    pickKey();
    EXPECT_EQ(page->leftView->firstText(), shown);
}
