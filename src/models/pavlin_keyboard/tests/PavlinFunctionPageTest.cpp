// The Pavlin function page against the emulated keyboard: key reports in
// virtual time, tabs, the macro read-back and the macro list's transfers.

#include "PavlinProfilePageFixture.h"
#include "device/KeyboardHeld.h"

#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "kit/CreateNewConfigView.h"
#include "kit/KTextButtons.h"
#include "macro/MacroCreateView.h"
#include "macro/MacroDataManager.h"
#include "kit/KeyPictureButtons.h"
#include "models/pavlin_keyboard/FunctionDownView.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"

#include <memory>

namespace {

class PavlinFunctionPageTest : public PavlinPageTest
{
protected:
    void TearDown() override
    {
        page.reset();
        PavlinPageTest::TearDown();
    }
    void open(bool uk, const KeyboardMappingInfo &profile = PavlinPageTest::profile(QStringLiteral("Work")))
    {
        page.reset(uk ? new UKPavlinFunctionVC : new PavlinFunctionVC);
        page->setConfigModel(profile);
        page->resize(1100, 720);
        page->show();
        QApplication::processEvents();
    }
    static MacroDataModel macro(const QString &name, QList<quint8> keys = {})
    {
        MacroDataModel m;
        m.name = name;
        m.macroKeyCode = keys;
        m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                         PavlinMacroKeyModel::delay(QStringLiteral("30")),
                         {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
        return m;
    }
    static QList<MacroDataModel> stored() { return MacroDataManager::shared().macros(MacroDeviceType::PavlinKb); }

    std::unique_ptr<PavlinFunctionVC> page;
};

// Key reports: the standard page switches them off when shown and on 1.0 s
// after its key panel came up; the UK page on at once and never off on
// showing.
TEST_F(PavlinFunctionPageTest, KeyReportsOffWhenShownOnAfterOneSecond)
{
    open(false);
    EXPECT_EQ(keyReports(), QList<int>{0});
    settle(990);
    EXPECT_EQ(keyReports(), QList<int>{0});
    settle(10);
    EXPECT_EQ(keyReports(), (QList<int>{0, 2}));
    EXPECT_TRUE(keyboard->keyReportsOn());
    page.reset();
    keyboard->clearRecorded();

    open(true);
    EXPECT_EQ(keyReports(), QList<int>{2});
    settle(2000);
    EXPECT_EQ(keyReports(), QList<int>{2});
}

// A delayed key-report switch does nothing once its page is gone.
TEST_F(PavlinFunctionPageTest, NothingIsSentOnceThePageIsGone)
{
    open(false);
    page->showFunction(FunctionType::macro);
    page.reset();
    keyboard->clearRecorded();
    settle(3000);
    EXPECT_TRUE(keyReports().isEmpty());
}

// Tabs: volume hides the labels (the UK page switches reports off, the
// standard one sends nothing); light hides the panels, keeps the tab bar,
// back button and labels, and switches reports off; key and macro switch
// them on again.
TEST_F(PavlinFunctionPageTest, TabsSwitchPanelsAndKeyReports)
{
    const struct {
        bool uk;
        FunctionType tab;
        QList<int> reports;
        bool labels;
        bool panels;
    } cases[] = {
        {false, FunctionType::volume, {}, false, true},
        {true, FunctionType::volume, {0}, false, true},
        {false, FunctionType::light, {0}, true, false},
        {true, FunctionType::light, {0}, true, false},
        {false, FunctionType::macro, {2}, true, true},
        {true, FunctionType::key, {2}, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.uk ? "UK " : "") << int(c.tab));
        open(c.uk);
        settle(2000);
        keyboard->clearRecorded();
        page->showFunction(c.tab);
        settle(2000);
        // The light views may switch reports off themselves as well.
        QList<int> reports = keyReports();
        reports.erase(std::unique(reports.begin(), reports.end()), reports.end());
        EXPECT_EQ(reports, c.reports);
        EXPECT_EQ(page->titleLb->isVisible(), c.labels);
        EXPECT_EQ(page->titleDetailLb->isVisible(), c.labels);
        EXPECT_EQ(page->leftView->isVisible(), c.panels);
        EXPECT_EQ(page->dwonView->isVisible(), c.panels);
        EXPECT_EQ(page->lightView->isVisible(), !c.panels);
        EXPECT_TRUE(page->topView->isVisible());
        EXPECT_TRUE(page->backBtn->isVisible());
        page.reset();
    }
}

// Showing the page reads back the macros the keyboard's profile binds:
// the store is reset first, a macro read under a stored name keeps both
// key-code lists; with nothing bound the store just ends up reset.
TEST_F(PavlinFunctionPageTest, ShowingReadsTheBoundMacrosBack)
{
    MacroDataModel go = macro(QStringLiteral("Go"), {7});
    go.isOpen = true;
    go.mapping = 8192;
    MacroDataManager::shared().saveMacros({go, macro(QStringLiteral("Other"))}, MacroDeviceType::PavlinKb);

    open(false);
    settle(2000);
    for (const MacroDataModel &m : stored()) {
        EXPECT_FALSE(m.isOpen) << m.name.toStdString();
        EXPECT_EQ(m.mapping, 0);
    }

    // Key 3 bound to a record at 4096.
    MacroLoopSettings loop;
    keyboard->setFlash(4096, PavlinMacroManager::encodeMacroRecord(macro(QStringLiteral("Go")), loop, 3));
    KeyboardMappingInfo bound = profile(QStringLiteral("Work"));
    bound.keyboardMappings[3] = {3, 4096, 4};
    KeyboardHeld::shownProfile(&hub) = bound;
    page.reset();
    open(false, bound);
    settle(2000);
    const QList<MacroDataModel> after = stored();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0).name, QStringLiteral("Go"));
    EXPECT_TRUE(after.at(0).isOpen);
    EXPECT_EQ(after.at(0).mapping, 4096);
    QList<quint8> keys = after.at(0).macroKeyCode;
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QList<quint8>{3, 7}));
}

// The new-macro dialog switches reports off; cancelling switches them on
// again, a name opens the editor on the default record ("30", "1", single).
TEST_F(PavlinFunctionPageTest, NewMacroDialogCancelAndConfirm)
{
    open(false);
    settle(2000);
    for (const bool confirm : {false, true}) {
        SCOPED_TRACE(confirm);
        keyboard->clearRecorded();
        KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, true, 0, false);
        ASSERT_NE(page->namingDialog(), nullptr);
        EXPECT_EQ(page->namingDialog()->type(), CreateConfigType::Macro);
        EXPECT_EQ(keyReports(), QList<int>{0});
        page->namingDialog()->resultHandle(confirm ? QStringLiteral("Fire") : QString(), CreateConfigType::Macro);
        settle();
        EXPECT_EQ(page->namingDialog()->parent(), nullptr);
        EXPECT_EQ(page->isEditingMacro(), confirm);
        if (!confirm) {
            EXPECT_EQ(keyReports(), (QList<int>{0, 2}));
            EXPECT_TRUE(page->leftView->isVisible());
            continue;
        }
        EXPECT_FALSE(page->leftView->isVisible());
        EXPECT_EQ(page->macroCreateView->mmodel.name, QStringLiteral("Fire"));
        EXPECT_EQ(page->macroCreateView->mmodel.timeGap, QStringLiteral("30"));
        EXPECT_EQ(page->macroCreateView->mmodel.countForloop, QStringLiteral("1"));
        EXPECT_EQ(page->macroCreateView->mmodel.doCountType, MacroExecuteEnum::single);
        // Closing the editor shows the page again with reports on.
        keyboard->clearRecorded();
        page->macroCreateView->backClicked();
        settle();
        EXPECT_FALSE(page->isEditingMacro());
        EXPECT_TRUE(page->leftView->isVisible());
        EXPECT_EQ(keyReports().last(), 2);
    }
}

// A cancelled rename leaves the store as it was; a confirmed one renames
// the stored macro even when the keyboard refuses the rewrite.
TEST_F(PavlinFunctionPageTest, RenameCancelKeepsTheStoreAndAFailedRewriteKeepsTheMacro)
{
    MacroDataManager::shared().saveMacros({macro(QStringLiteral("Go"))}, MacroDeviceType::PavlinKb);
    open(false);
    settle(2000);
    KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, false, 0, true);
    ASSERT_NE(page->namingDialog(), nullptr);
    EXPECT_EQ(page->namingDialog()->type(), CreateConfigType::reNameMacro);
    page->namingDialog()->resultHandle(QString(), CreateConfigType::reNameMacro);
    EXPECT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().name, QStringLiteral("Go"));

    keyboard->failCommand(0x05);
    KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, false, 0, true);
    page->namingDialog()->resultHandle(QStringLiteral("Run"), CreateConfigType::reNameMacro);
    settle(5000);
    ASSERT_EQ(stored().size(), 1);
    EXPECT_EQ(stored().first().name, QStringLiteral("Run"));
    EXPECT_EQ(stored().first().pavlinDatas, macro(QStringLiteral("Go")).pavlinDatas);
}

// The macro list's enable, release and delete go through the page's
// PavlinMacroManager to the keyboard: the record in flash, key 3's entry
// bound to it, then cleared.
TEST_F(PavlinFunctionPageTest, MacroListTransfersGoThroughThePagesMacroManager)
{
    MacroDataManager::shared().saveMacros({macro(QStringLiteral("Go"))}, MacroDeviceType::PavlinKb);
    // As a keyboard's block holds it: entry k names key k.
    KeyboardMappingInfo work = profile(QStringLiteral("Work"));
    for (int k = 0; k < KeyboardMappingInfo::keyCount; ++k)
        work.keyboardMappings[size_t(k)].keyCode = quint32(k);
    keyboard->setConfigBlock(work.toBytes());
    open(false, work);
    settle(2000);
    EXPECT_EQ(KeyboardMacroListManager::shared(), page->macroManager());
    KData::shared().keyCode = 3;
    page->showFunction(FunctionType::macro);
    page->leftView->handleMacroAction(0, 0);
    settle(3000);
    const KeyboardMapping entry = *KeyboardMapping::fromBytes(keyboard->configBlock().mid(40 + 12 * 3, 12));
    EXPECT_EQ(entry.mappingType, 4u);
    EXPECT_EQ(PavlinMacroManager::stepCountOf(keyboard->flash(entry.mapping, 64)).value_or(0), 3);
    EXPECT_TRUE(stored().first().isOpen);

    page->leftView->handleMacroAction(0, 0); // bound now: release
    settle(3000);
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * 3, 12), hexBytes("03 00 00 00") + QByteArray(8, '\0'));
    page.reset();
    EXPECT_EQ(KeyboardMacroListManager::shared(), nullptr);
}

} // namespace
