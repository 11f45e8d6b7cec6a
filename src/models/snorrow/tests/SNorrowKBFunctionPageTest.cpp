// The SNorrow function page against the emulated keyboard on the real hub:
// the appearance read (accessories, then the bound macros), the tabs and
// their key-report switches, the naming dialog, the macro editor and
// renaming.

#include "SNorrowKBPageFixture.h"

#include "kit/PageFactory.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KTextButtons.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

#include <QLabel>
#include <memory>

namespace {

constexpr int kBoundKey = 5;

class SNorrowFunctionPageTest : public SNorrowPageTest
{
protected:
    void TearDown() override
    {
        page.reset();
        SNorrowPageTest::TearDown();
    }
    // Opens the page through the page factory, as the profile page does.
    void open(const KeyboardMappingInfo &p = profile(QStringLiteral("Work")))
    {
        BaseVC *made = PageFactory::create(QStringLiteral("SNorrowKBFunctionVC"));
        page.reset(qobject_cast<SNorrowKBFunctionVC *>(made));
        ASSERT_TRUE(page);
        page->setConfigModel(p);
        page->resize(1100, 720);
        page->show();
        QApplication::processEvents();
        // The key picture reads the accessory block again on every redraw
        // request (its own tests cover that); these cases follow the page's
        // and the panel's own traffic.
        KeyboardCallbacks::refreshKeyPicture = {};
    }
    // A profile binding key kBoundKey to the macro in `slot`, whose record
    // the keyboard holds.
    KeyboardMappingInfo boundProfile(const MacroDataModel &m)
    {
        keyboard->setMacroSlot(quint32(m.mapping), SNorrowKBMacroManager::encodeMacroRecord(m));
        KeyboardMappingInfo p = profile(QStringLiteral("Work"));
        p.keyboardMappings[kBoundKey] = {0x08, quint32(m.mapping), 4};
        return p;
    }
    bool visible(QWidget *w) const { return w->isVisibleTo(page.get()); }
    // The naming dialog confirmed with `name` (cancelled when empty).
    void answerDialog(const QString &name)
    {
        CreateNewConfigView *dialog = page->namingDialog();
        ASSERT_TRUE(dialog);
        if (name.isEmpty()) {
            dialog->cancel();
            return;
        }
        dialog->inputTf->setText(name);
        dialog->finish();
    }
    void selectTab(FunctionType type)
    {
        ASSERT_TRUE(page->topView->selecHandle);
        page->topView->selecHandle(type);
        settle(2000);
    }

    std::unique_ptr<SNorrowKBFunctionVC> page;
};

} // namespace

// Showing the page: the accessory block is read inside its key-report
// bracket, then every stored macro is marked unbound and the macros the
// profile binds are read from the keyboard and merged in (a stored one of
// the same name replaced, the rest appended).
TEST_F(SNorrowFunctionPageTest, ShowingReadsAccessoriesThenMergesTheBoundMacros)
{
    MacroDataModel onKeyboard = macro(QStringLiteral("Go"), true, 1024);
    MacroDataModel stale = macro(QStringLiteral("Go"), false);
    stale.pavlinDatas.clear();
    MacroDataManager::shared().saveMacros({macro(QStringLiteral("Old"), true, 2048), stale},
                                          MacroDeviceType::SNorrowPavlinKb);
    QByteArray block(512, '\0');
    block[0] = char(0x77); // a recognisable first record
    keyboard->setQuorlBlock(block);
    open(boundProfile(onKeyboard));
    settle();

    EXPECT_EQ(page->titleDetailLb->text(), QStringLiteral("Work"));
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[kBoundKey].mapping, 1024u);
    // Then the key picture asks for the accessories' indexes (0x19).
    EXPECT_EQ(commands(), (std::vector<int>{0x08, 0x11, 0x08, 0x07, 0x08, 0x19, 0x08}));
    EXPECT_EQ(keyReports(), (std::vector<int>{0, 1, 0, 1}));
    ASSERT_EQ(SNorrowKBManager::shared().quorlkeyData.size(), 8);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.first().flag & 0xFF, 0x77u);

    const QList<MacroDataModel> after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0].name, QStringLiteral("Old"));
    EXPECT_FALSE(after[0].isOpen);
    EXPECT_EQ(after[0].mapping, 0);
    EXPECT_EQ(after[1].name, QStringLiteral("Go"));
    EXPECT_TRUE(after[1].isOpen);
    EXPECT_EQ(after[1].mapping, 1024);
    EXPECT_EQ(after[1].pavlinDatas.size(), 3);
    EXPECT_EQ(page->leftView->functionType, FunctionType::key);
    EXPECT_EQ(page->dwonView->functionType, FunctionType::key);
}

// When the accessory read fails -- no keyboard, silence, an error reply, or
// the keyboard pulled out while the page reads -- the page shows the
// profile and nothing else changes: no macro read, the store as it was.
enum class ReadFault { noKeyboard, silence, errorReply, removal };

namespace {
class SNorrowFunctionPageFault : public SNorrowFunctionPageTest, public testing::WithParamInterface<ReadFault>
{
};
} // namespace

TEST_P(SNorrowFunctionPageFault, AFailedAccessoryReadLeavesPageAndStoreAsTheyWere)
{
    const ReadFault f = GetParam();
    const MacroDataModel kept = macro(QStringLiteral("Kept"), true, 0);
    MacroDataManager::shared().saveMacros({kept}, MacroDeviceType::SNorrowPavlinKb);
    const KeyboardMappingInfo p = boundProfile(kept);
    if (f == ReadFault::noKeyboard)
        unplug(keyboard);
    if (f != ReadFault::noKeyboard)
        fault(0x11, f != ReadFault::errorReply);
    open(p);
    if (f == ReadFault::removal) {
        // Pulled out while the page waits for the block.
        settle(1);
        ASSERT_FALSE(keyboard->outputReports().isEmpty());
        unplug(keyboard);
    }
    settle();
    EXPECT_EQ(page->titleDetailLb->text(), QStringLiteral("Work"));
    EXPECT_TRUE(SNorrowKBManager::shared().quorlkeyData.isEmpty());
    ASSERT_EQ(stored().size(), 1);
    EXPECT_TRUE(stored().first().isOpen);
    if (f == ReadFault::noKeyboard)
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
    else
        EXPECT_FALSE(has(commands(), 0x07));
    EXPECT_EQ(page->leftView->functionType, FunctionType::key);
}

INSTANTIATE_TEST_SUITE_P(Faults, SNorrowFunctionPageFault,
                         testing::Values(ReadFault::noKeyboard, ReadFault::silence, ReadFault::errorReply,
                                         ReadFault::removal));

// The tabs: light switches key reports off and leaves only the tab bar, the
// back button and the light container; a second light selection does
// nothing; key and macro switch reports on and bring the panels back.
TEST_F(SNorrowFunctionPageTest, TabsSwitchPanelsAndKeyReports)
{
    open();
    settle();
    const struct {
        FunctionType tab;
        std::vector<int> reports;
        bool panels;
    } steps[] = {
        {FunctionType::light, {0}, false},
        {FunctionType::light, {}, false},
        {FunctionType::macro, {1}, true},
        {FunctionType::key, {1}, true},
        {FunctionType::light, {0}, false},
        {FunctionType::key, {1}, true},
    };
    for (const auto &s : steps) {
        SCOPED_TRACE(int(s.tab));
        keyboard->clearRecorded();
        selectTab(s.tab);
        if (s.reports == std::vector<int>{0}) {
            // The light editor shown in the container may switch reports
            // off once more itself; none is switched on.
            const auto sent = keyReports();
            EXPECT_FALSE(sent.empty());
            EXPECT_TRUE(std::all_of(sent.begin(), sent.end(), [](int r) { return r == 0; }));
        } else {
            EXPECT_EQ(keyReports(), s.reports);
        }
        EXPECT_EQ(page->currentSelectedType(), s.tab);
        EXPECT_EQ(visible(page->leftView), s.panels);
        EXPECT_EQ(visible(page->dwonView), s.panels);
        EXPECT_EQ(visible(page->titleLb), s.panels);
        EXPECT_EQ(visible(page->titleDetailLb), s.panels);
        EXPECT_EQ(page->lightView->parent() == page.get() && visible(page->lightView), !s.panels);
        EXPECT_TRUE(visible(page->topView));
        EXPECT_TRUE(visible(page->backBtn));
        if (s.panels) {
            EXPECT_EQ(page->leftView->functionType, s.tab);
            EXPECT_EQ(page->dwonView->functionType, s.tab);
            EXPECT_FALSE(KSaveKeyData::shared().isStopDealKey);
        }
    }
    // Leaving the page sends nothing.
    keyboard->clearRecorded();
    int dismissed = 0;
    page->dismissHandler = [&] { ++dismissed; };
    page->backBtn->clickHandle();
    page.reset();
    settle();
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// A new macro: key reports go off while the name is typed; a confirmed name
// opens the editor on an empty macro of that name (interval "30", repeat
// count "1"); reports come back on only when the editor closes, which takes
// the editor off the page. A cancelled dialog only switches reports on.
TEST_F(SNorrowFunctionPageTest, NewMacroNamesThenEditsAndReportsFollow)
{
    open();
    settle();
    for (const QString &name : {QStringLiteral("Boom"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        keyboard->clearRecorded();
        ASSERT_TRUE(KeyboardCallbacks::macroEditorHandler);
        KeyboardCallbacks::macroEditorHandler(true, 0, false);
        settle(100);
        EXPECT_EQ(keyReports(), std::vector<int>{0});
        answerDialog(name);
        settle(100);
        EXPECT_EQ(page->namingDialog(), nullptr);
        if (name.isEmpty()) {
            EXPECT_EQ(keyReports(), (std::vector<int>{0, 1}));
            EXPECT_FALSE(page->isEditingMacro());
            EXPECT_TRUE(visible(page->leftView));
            continue;
        }
        ASSERT_TRUE(page->isEditingMacro());
        EXPECT_TRUE(visible(page->macroCreateView));
        EXPECT_FALSE(visible(page->leftView));
        const MacroDataModel &m = page->macroCreateView->mmodel;
        EXPECT_EQ(m.name, name);
        EXPECT_EQ(m.timeGap, QStringLiteral("30"));
        EXPECT_EQ(m.countForloop, QStringLiteral("1"));
        EXPECT_TRUE(m.pavlinDatas.isEmpty());
        EXPECT_FALSE(m.isOpen);
        EXPECT_EQ(m.mapping, 0);
        EXPECT_FALSE(has(keyReports(), 1));

        page->macroCreateView->backClicked();
        settle(100);
        EXPECT_EQ(keyReports().back(), 1);
        EXPECT_FALSE(page->isEditingMacro());
        EXPECT_NE(page->macroCreateView->parent(), page.get());
        EXPECT_TRUE(visible(page->leftView));
        EXPECT_TRUE(visible(page->dwonView));
    }
}

// Opening a stored macro hides the page's panels and puts the editor on it,
// loaded with that macro; Esc cancels a naming dialog.
TEST_F(SNorrowFunctionPageTest, EditingAStoredMacroAndEscapeOnTheDialog)
{
    MacroDataManager::shared().saveMacros({macro(QStringLiteral("One")), macro(QStringLiteral("Two"))},
                                          MacroDeviceType::SNorrowPavlinKb);
    open();
    settle();
    KeyboardCallbacks::macroEditorHandler(false, 1, false);
    ASSERT_TRUE(page->isEditingMacro());
    EXPECT_EQ(page->macroCreateView->mmodel.name, QStringLiteral("Two"));
    EXPECT_EQ(page->macroCreateView->mmodel.pavlinDatas.size(), 3);
    page->macroCreateView->backClicked();
    settle(100);

    KeyboardCallbacks::macroEditorHandler(false, 0, true);
    ASSERT_TRUE(page->namingDialog());
    EXPECT_EQ(page->namingDialog()->inputTf->text(), QStringLiteral("One"));
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_EQ(page->namingDialog(), nullptr);
    EXPECT_EQ(stored().size(), 2);
    EXPECT_EQ(stored().first().name, QStringLiteral("One"));
}

// Renaming a macro the keyboard does not hold changes only the store: the
// old entry goes and the renamed copy is appended. Renaming one it holds
// erases and rewrites its record under the new name in its own slot and
// reads the macros back; when the keyboard refuses, the old name comes
// back.
TEST_F(SNorrowFunctionPageTest, RenamingUnboundChangesTheStoreBoundRewritesTheKeyboard)
{
    {
        SCOPED_TRACE("unbound");
        MacroDataManager::shared().saveMacros({macro(QStringLiteral("A")), macro(QStringLiteral("B"))},
                                              MacroDeviceType::SNorrowPavlinKb);
        open();
        settle();
        keyboard->clearRecorded();
        KeyboardCallbacks::macroEditorHandler(false, 0, true);
        answerDialog(QStringLiteral("C"));
        settle();
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        const QList<MacroDataModel> after = stored();
        ASSERT_EQ(after.size(), 2);
        EXPECT_EQ(after[0].name, QStringLiteral("B"));
        EXPECT_EQ(after[1].name, QStringLiteral("C"));
        EXPECT_EQ(after[1].pavlinDatas.size(), 3);
        page.reset();
    }
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "bound, refused" : "bound");
        const MacroDataModel go = macro(QStringLiteral("Go"), true, 1024);
        MacroDataManager::shared().saveMacros({go}, MacroDeviceType::SNorrowPavlinKb);
        open(boundProfile(go));
        settle();
        keyboard->clearRecorded();
        if (refused)
            fault(0x05, false);
        KeyboardCallbacks::macroEditorHandler(false, 0, true);
        answerDialog(QStringLiteral("Run"));
        settle();
        const std::vector<int> sent = commands();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.front(), 0x05);
        EXPECT_EQ(has(sent, 0x06), !refused);
        // Read back after the last write.
        const auto lastWrite = std::find_if(sent.rbegin(), sent.rend(), [](int c) { return c == 0x05 || c == 0x06; });
        EXPECT_NE(std::find(sent.rbegin(), lastWrite, 0x07), lastWrite);
        const auto onKeyboard = SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(1024, 1024), 1024);
        ASSERT_TRUE(onKeyboard);
        EXPECT_EQ(onKeyboard->name, refused ? QStringLiteral("Go") : QStringLiteral("Run"));
        const QList<MacroDataModel> after = stored();
        ASSERT_EQ(after.size(), 1);
        EXPECT_EQ(after[0].name, refused ? QStringLiteral("Go") : QStringLiteral("Run"));
        EXPECT_TRUE(after[0].isOpen);
        EXPECT_EQ(after[0].mapping, 1024);
        clearFault(0x05);
        page.reset();
    }
}

// A refresh (language change) on the light tab puts the light container
// on again: the tab stays shown and marked, and the key tab opens as before.
TEST_F(SNorrowFunctionPageTest, RefreshKeepsTheLightTabShown)
{
    open();
    settle();
    selectTab(FunctionType::light);
    page->refreshUI();
    EXPECT_EQ(page->lightView->parent(), page.get());
    EXPECT_TRUE(visible(page->lightView));
    EXPECT_FALSE(visible(page->leftView));
    EXPECT_EQ(page->topView->selected(), FunctionType::light);
    EXPECT_EQ(page->currentSelectedType(), FunctionType::light);
    selectTab(FunctionType::key);
    EXPECT_NE(page->lightView->parent(), page.get());
    EXPECT_TRUE(visible(page->leftView));
    EXPECT_EQ(page->leftView->functionType, FunctionType::key);
}
