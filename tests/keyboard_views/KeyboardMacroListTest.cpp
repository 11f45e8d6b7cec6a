#include "KeyboardPanelFixture.h"

#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "keyboard/views/KeyboardMacroSort.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QTest>

namespace {

MacroDataModel macroNamed(const QString &name, qint64 mapping = 0, bool open = false)
{
    MacroDataModel m;
    m.name = name;
    m.mapping = mapping;
    m.isOpen = open;
    if (open)
        m.macroKeyCode = {4};
    return m;
}

// The key-mapping entry of kind macro for key `keyCode`.
void bindInProfile(int keyCode, quint32 mapping)
{
    KeyboardMapping &e = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[0];
    e.keyCode = quint32(keyCode);
    e.mapping = mapping;
    e.mappingType = quint32(KeyboardMappingType::mappingMacro);
}

class MacroListTest : public KeyboardPanelTest
{
protected:
    void SetUp() override
    {
        KeyboardPanelTest::SetUp();
        for (const char *name : {"A", "B", "C", "D"})
            MacroDataManager::shared().addMacro(macroNamed(QString::fromLatin1(name)), MacroDeviceType::PavlinKb);
        showTab(FunctionType::macro);
        keyboard->clearRecorded();
    }
    QStringList storedNames() const
    {
        QStringList out;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::PavlinKb))
            out.append(m.name);
        return out;
    }
};

} // namespace

// The macro sort: bound to the selected key first, every other pair in
// stored order; a closed macro or an accessory key number past the entries
// is never bound.
TEST(KeyboardMacroSort, BoundFirstOtherwiseStoredOrder)
{
    KeyboardMappingInfo config;
    config.keyboardMappings[3] = {7, 0x2000, quint32(KeyboardMappingType::mappingMacro)};
    QUORL_KEYBOARD_MAPPING_INFO accessory;
    accessory.keyboard_mappings[1] = {0, 0x3000, quint32(KeyboardMappingType::mappingMacro)};
    struct Case {
        const char *name;
        MacroDataModel macro;
        bool boundToKey7;
        bool boundToAccessoryKey2;
    };
    const QList<Case> cases = {
        {"bound, open", macroNamed("x", 0x2000, true), true, false},
        {"bound mapping, not open", macroNamed("x", 0x2000, false), false, false},
        {"other mapping", macroNamed("x", 0x1000, true), false, false},
        {"accessory's", macroNamed("x", 0x3000, true), false, true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KeyboardMacroSort::isBoundToKey(c.macro, config, 7), c.boundToKey7) << c.name;
        EXPECT_FALSE(KeyboardMacroSort::isBoundToKey(c.macro, config, 8)) << c.name;
        EXPECT_EQ(KeyboardMacroSort::isBoundToAccessoryKey(c.macro, accessory, 2), c.boundToAccessoryKey2) << c.name;
        EXPECT_FALSE(KeyboardMacroSort::isBoundToAccessoryKey(c.macro, accessory, 5)) << c.name;
    }

    const QList<MacroDataModel> stored = {macroNamed("a"), macroNamed("b", 1, true), macroNamed("c"),
                                          macroNamed("d", 1, true), macroNamed("e")};
    QStringList order;
    for (const MacroDataModel &m : KeyboardMacroSort::boundFirst(stored, [](const MacroDataModel &m) { return m.isOpen; }))
        order.append(m.name);
    EXPECT_EQ(order, (QStringList{"b", "d", "a", "c", "e"}));
}

// The row menu: placed right of the list at the row's height less the
// scroll offset; its first row binds or unbinds the selected key.
TEST_F(MacroListTest, MenuPlacementAndFirstRow)
{
    panel->showMacroMenu(3, 20);
    PopTableView *menu = panel->popTb;
    ASSERT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->parentWidget(), window.get());
    const QPoint listTop = panel->macroTb->mapTo(window.get(), QPoint(0, 0));
    EXPECT_EQ(menu->geometry().top() - listTop.y(), 133);
    EXPECT_EQ(menu->geometry().left(), listTop.x() + panel->macroTb->width() + 5);
    EXPECT_EQ(menu->geometry().size(), QSize(120, 120));
    EXPECT_EQ(menu->datas.first().first, L(QStringLiteral("启用")));

    KData::shared().keyCode = 9;
    bindInProfile(9, 0x2000);
    panel->showMacroMenu(0, 0);
    EXPECT_EQ(menu->datas.first().first, L(QStringLiteral("移除")));
    // A click elsewhere closes it.
    QTest::mousePress(panel->titleLb, Qt::LeftButton);
    EXPECT_FALSE(menu->isVisible());
}

// Bind and unbind: key reports off, the manager 0.1 s later, and when it
// completes the list reloads and key reports come back on (2). A bind also
// checks the enable byte 1.0 s after the click (read 0.9 s after that).
TEST_F(MacroListTest, BindAndUnbindSwitchKeyReportsAroundTheTransfer)
{
    struct Case {
        bool keyHasMacro;
        QString call;
        bool enableRead;
    };
    const QString reportsOff = QStringLiteral("81040800000000000000");
    const QString reportsOn = QStringLiteral("81040802000000000000");
    const QString enableRead = QStringLiteral("8104020001002400000000");
    scheduler.advance(2000); // past the rebuild's quiet second
    for (const Case &c : {Case{false, "enable", true}, Case{true, "remove", false}}) {
        SCOPED_TRACE(c.call.toStdString());
        macros.calls.clear();
        keyboard->clearRecorded();
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KData::shared().keyCode = 9;
        if (c.keyHasMacro)
            bindInProfile(9, 0x2000);
        const qint64 clickAt = scheduler.now();
        KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 1, 0);
        EXPECT_EQ(sent(), QStringList{reportsOff});
        scheduler.advance(99);
        EXPECT_TRUE(macros.calls.isEmpty());
        scheduler.advance(1);
        ASSERT_EQ(macros.calls.size(), 1);
        EXPECT_EQ(macros.calls.first().what, c.call);
        EXPECT_EQ(macros.calls.first().at - clickAt, 100);
        macros.calls.first().completion(true, {});
        EXPECT_EQ(sent(), (QStringList{reportsOff, reportsOn}));
        EXPECT_FALSE(panel->isMacroTransferRunning());
        scheduler.advance(1000 + 900 - 100 - 1);
        EXPECT_FALSE(sent().contains(enableRead));
        scheduler.advance(2);
        EXPECT_EQ(sent().contains(enableRead), c.enableRead);
        scheduler.runUntilIdle(5000);
        EXPECT_TRUE(told.isEmpty());
    }
}

// The panel goes during the wait before the transfer (Back): the wait,
// the transfer and the switch back are the hub's and run on, for the key
// selected when the user asked.
TEST_F(MacroListTest, ABindAskedForRunsOnWhenThePanelGoesDuringTheWait)
{
    const QString reportsOn = QStringLiteral("81040802000000000000");
    KData::shared().keyCode = 9;
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 1, 0);
    scheduler.advance(50);
    delete panel;
    panel = nullptr;
    KData::shared().keyCode = 3; // another page's selection
    scheduler.advance(50);
    ASSERT_EQ(macros.calls.size(), 1);
    EXPECT_EQ(macros.calls.first().what, QStringLiteral("enable"));
    EXPECT_EQ(macros.calls.first().key, 9);
    EXPECT_EQ(KData::shared().keyCode, 3);
    EXPECT_FALSE(sent().contains(reportsOn));
    macros.calls.first().completion(true, {});
    EXPECT_EQ(sent().count(reportsOn), 1);
    EXPECT_TRUE(told.isEmpty());
}

// The hub ends with a transfer out: the page hears it failed, and a late
// answer changes nothing.
TEST_F(MacroListTest, TheHubsEndTellsTheTransferOut)
{
    KData::shared().keyCode = 9;
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 1, 0);
    scheduler.advance(100);
    ASSERT_EQ(macros.calls.size(), 1);
    delete KeyboardMacroRun::of(&hub);
    EXPECT_FALSE(panel->isMacroTransferRunning());
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(L(KeyboardLeftPanel::macroTransferFailedText())));
    macros.calls.first().completion(true, {});
    EXPECT_EQ(told.size(), 1);
}

// A manager that never answers (a silent keyboard): the wait ends, key
// reports go back on, the user is told; a late answer changes nothing.
TEST_F(MacroListTest, SilentBindEndsAndALateAnswerIsIgnored)
{
    KData::shared().keyCode = 9;
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 0, 0);
    scheduler.advance(KeyboardLeftPanel::macroTransferTimeoutMs - 1);
    EXPECT_TRUE(panel->isMacroTransferRunning());
    EXPECT_FALSE(sent().contains(QStringLiteral("81040802000000000000")));
    scheduler.advance(1);
    EXPECT_FALSE(panel->isMacroTransferRunning());
    EXPECT_EQ(sent().count(QStringLiteral("81040802000000000000")), 1);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(L(KeyboardLeftPanel::macroTransferFailedText())));
    ASSERT_EQ(macros.calls.size(), 1);
    macros.calls.first().completion(true, {});
    EXPECT_EQ(sent().count(QStringLiteral("81040802000000000000")), 1);
    EXPECT_EQ(told.size(), 1);
}

// A failed transfer and a bind without a keyboard both tell the user; the
// latter sends nothing and calls no manager.
TEST_F(MacroListTest, FailedOrKeyboardlessBindTellsTheUser)
{
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 0, 0);
    scheduler.advance(100);
    ASSERT_EQ(macros.calls.size(), 1);
    macros.calls.first().completion(false, KeyboardConfigLink::errorReplyText());
    EXPECT_EQ(sent().count(QStringLiteral("81040802000000000000")), 1);
    ASSERT_EQ(told.size(), 1);

    unplug(keyboard);
    told.clear();
    macros.calls.clear();
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 0, 0);
    scheduler.advance(1000);
    EXPECT_TRUE(macros.calls.isEmpty());
    EXPECT_EQ(told, QStringList{L(KeyboardLeftPanel::noKeyboardText())});
}

// Copy: the name gains the copy suffix; a name that grows to 16 characters
// or one already stored is refused; the copy carries no binding.
TEST_F(MacroListTest, CopyRules)
{
    const QString suffix = L(QStringLiteral("副本"));
    const QString longest = QString(15 - suffix.size(), u'x');
    const QString tooLong = QString(16 - suffix.size(), u'y');
    MacroDataManager::shared().clearAll(MacroDeviceType::PavlinKb);
    for (const MacroDataModel &m : {macroNamed("A", 0x2000, true), macroNamed(longest), macroNamed(tooLong)})
        MacroDataManager::shared().addMacro(m, MacroDeviceType::PavlinKb);
    struct Case {
        QString source;
        std::optional<QString> refusal;
    };
    const QList<Case> cases = {
        {"A", {}},
        {"A", QStringLiteral("已经存在")},
        {longest, {}},
        {tooLong, QStringLiteral("文件名过长")},
    };
    for (const Case &c : cases) {
        told.clear();
        const QStringList before = storedNames();
        const QList<MacroDataModel> rows = panel->sortedMacros();
        int row = -1;
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name == c.source)
                row = i;
        KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, row, 2);
        if (c.refusal) {
            EXPECT_EQ(told, QStringList{L(*c.refusal)}) << c.source.toStdString();
            EXPECT_EQ(storedNames(), before);
        } else {
            EXPECT_TRUE(told.isEmpty());
            EXPECT_EQ(storedNames(), before + QStringList{c.source + suffix});
        }
    }
    const MacroDataModel copy = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).at(3);
    EXPECT_EQ(copy.name, "A" + suffix);
    EXPECT_FALSE(copy.isOpen);
    EXPECT_TRUE(copy.macroKeyCode.isEmpty());
    EXPECT_TRUE(sent().isEmpty());
}

// Delete asks first: cancel leaves the list; confirm hands the macro to the
// manager, which removes it once the keyboard has agreed.
TEST_F(MacroListTest, DeleteAsksFirst)
{
    const auto answer = [this](bool confirm) {
        KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 2, 3);
        auto *alert = window->findChild<KCustomAlertView *>();
        ASSERT_TRUE(alert);
        confirm ? alert->confirmAction() : alert->cancelAction();
        scheduler.runDue();
    };
    answer(false);
    EXPECT_TRUE(macros.calls.isEmpty());
    EXPECT_EQ(storedNames(), (QStringList{"A", "B", "C", "D"}));
    answer(true);
    ASSERT_EQ(macros.calls.size(), 1);
    EXPECT_EQ(macros.calls.first().what, QStringLiteral("delete"));
    EXPECT_EQ(macros.calls.first().macro, QStringLiteral("C"));
    MacroDataManager::shared().removeMacro(macroNamed("C"), MacroDeviceType::PavlinKb);
    macros.calls.first().completion(true, {});
    EXPECT_FALSE(panel->isMacroTransferRunning());
    EXPECT_TRUE(sent().isEmpty()); // no key-report switching around a delete
}

// Rows and the new-macro button open the editor through the page's slot.
TEST_F(MacroListTest, EditorRequests)
{
    QList<std::tuple<bool, int, bool>> calls;
    KeyboardCallbacks::macroEditorHandler = [&](bool create, int index, bool rename) {
        calls.append({create, index, rename});
    };
    QTest::mousePress(panel->createBtn, Qt::LeftButton);
    panel->handleMacroRowClick(true, 2, 0);
    KeyboardCallbacks::call(KeyboardCallbacks::macroActionHandler, 1, 1);
    EXPECT_EQ(calls, (QList<std::tuple<bool, int, bool>>{{true, 0, false}, {false, 2, false}, {false, 1, true}}));
}
