/*
 * Checks how the macro list orders and highlights stored macros, when a macro counts as bound to
 * the selected key, and how a choice list reports clicks. The list takes its input from shared
 * singletons: the macro store, the key bindings and the current key selection. The fixture
 * therefore fills these before each test and resets the stores and bindings afterwards, while
 * tests change the selection in between and ask the same list again.
 */
#include "device/KData.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/ConfigTableView.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"

#include <gtest/gtest.h>

namespace {

// `slot` is a byte address in steps of 1024, not an index: 1024 is the second slot.
MacroDataModel macro(const QString &name, bool open, qint64 slot)
{
    MacroDataModel m;
    m.name = name;
    m.isOpen = open;
    m.mapping = slot;
    return m;
}

class SNorrowKBMacroListsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A and C both carry address 0, but A is not open, so only C matches a key that runs slot
        // 0.
        MacroDataManager::shared().saveMacros({macro("A", false, 0), macro("B", true, 1024), macro("C", true, 0)},
                                              MacroDeviceType::SNorrowPavlinKb);
        // This macro would match slot 0 too; it must stay out of the list because it is stored
        // under another device type.
        MacroDataManager::shared().saveMacros({macro("other kind", true, 0)}, MacroDeviceType::PavlinKb);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        // The selected key (usage 0x04) runs the macro in slot 0.
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12] = {0x04, 0, 4};
        // This is the key's usage, compared with the first field of a binding; 12 above is the
        // key's position in the table.
        KData::shared().realKeyCode = 0x04;
    }
    void TearDown() override
    {
        MacroDataManager::shared().clearAll(MacroDeviceType::SNorrowPavlinKb);
        MacroDataManager::shared().clearAll(MacroDeviceType::PavlinKb);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        // The handler set by a test captures a local counter by reference, so it must not outlive
        // that test.
        KeyboardCallbacks::refreshKeyPicture = nullptr;
    }
    static QStringList names(const QList<MacroDataModel> &list)
    {
        QStringList out;
        for (const auto &m : list)
            out.append(m.name);
        return out;
    }
};

TEST_F(SNorrowKBMacroListsTest, MacrosOfTheSelectedKeyComeFirstAndAreHighlighted)
{
    SNorrowKbMacroTableView list;
    // The bound macro moves to the front and the others keep their stored order: A, B, C becomes
    // C, A, B.
    EXPECT_EQ(names(list.macroDatas()), (QStringList{"C", "A", "B"}));
    int refreshed = 0;
    KeyboardCallbacks::refreshKeyPicture = [&] { ++refreshed; };
    list.reloadMacros();
    EXPECT_EQ(refreshed, 1);
    ASSERT_EQ(list.nameCells().size(), 3);
    EXPECT_TRUE(list.nameCells().at(0)->isHighlight());
    EXPECT_FALSE(list.nameCells().at(1)->isHighlight());
    EXPECT_FALSE(list.nameCells().at(2)->isHighlight());

    // An accessory key bound to slot 1024 puts B first, whatever the
    // keyboard keys say.
    QUORL_KEYBOARD_MAPPING_INFO rec;
    rec.keyboard_mappings[1] = {1, 1024, 4};
    // Key numbers count from 1, so key 2 reads `keyboard_mappings[1]`, whose address 1024 is B's.
    KSaveKeyData::shared().quorlKeyInfo = {true, 3, 2, rec};
    EXPECT_EQ(names(list.macroDatas()), (QStringList{"B", "A", "C"}));
    // A key number past the record's bindings binds nothing.
    KSaveKeyData::shared().quorlKeyInfo = {true, 3, 5, rec};
    EXPECT_EQ(names(list.macroDatas()), (QStringList{"A", "B", "C"}));
}

TEST_F(SNorrowKBMacroListsTest, BindingRules)
{
    struct Case {
        const char *name;
        MacroDataModel macro;
        KeyboardMapping binding;
        bool bound;
    };
    // The first case matches on everything; each later one changes a single condition, so a
    // failure points at the rule that broke.
    const QList<Case> cases = {
        {"open macro in the key's slot", macro("m", true, 2048), {0x04, 2048, 4}, true},
        {"macro not on the keyboard", macro("m", false, 2048), {0x04, 2048, 4}, false},
        {"binding that is no macro binding", macro("m", true, 2048), {0x04, 2048, 1}, false},
        {"another slot", macro("m", true, 2048), {0x04, 1024, 4}, false},
        {"another key", macro("m", true, 2048), {0x05, 2048, 4}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12] = c.binding;
        EXPECT_EQ(SNorrowKbMacroTableView::isBoundToSelectedKey(c.macro), c.bound);
    }
}

TEST_F(SNorrowKBMacroListsTest, ChoiceListReportsTheClickedRow)
{
    SNorrowCustomMacroTableView choices;
    choices.datas = {{QStringLiteral("one"), QString()}, {QStringLiteral("two"), QString()}};
    QList<int> clicked;
    choices.clickHandle = [&](int row) { clicked.append(row); };
    choices.reloadData();
    ASSERT_EQ(choices.rows().size(), 2);
    EXPECT_EQ(choices.rows().at(1)->maximumHeight(), 40);
    // Rows count from 0, so clicking the second row reports 1.
    choices.rows().at(1)->clickHandle();
    EXPECT_EQ(clicked, (QList<int>{1}));
}

} // namespace
