#pragma once

#include "support/ControllerMacroTestData.h"

#include <gtest/gtest.h>

#include <functional>

// What the stale-record check needs of one family's macro tab test.
struct MacroTabDriver {
    // A fresh tab on a slot with no macro bound, the family's cache of the
    // current mode holding `cached`.
    std::function<void(const QList<ControllerMacroDataModel> &cached)> open;
    // Picks the button `key` (the family's catalogue index).
    std::function<void(int key)> pick;
    // The row menu's first choice (enable, or remove the picked button).
    std::function<void(const QString &name)> enableOrRemove;
    // Deletes the row, through the family's confirmation when it asks one.
    std::function<void(const QString &name)> remove;
    // The slot's bind table read back from the emulated controller, and as
    // the slot record in memory holds it (ControllerMacroTestData::tableRecords).
    std::function<QList<RecordMacroContent>()> controllerTable;
    std::function<QList<RecordMacroContent>()> memoryTable;
};

// Binds M1 to `first` and M2 to `second`, then M2 leaves the controller,
// deleted or with its last button removed: the slot read back holds M1
// alone, with nothing behind the count and no mark on `second`.
inline void expectNoStaleMacroRecord(const MacroTabDriver &d, int first, quint32 firstBit, int second)
{
    using namespace ControllerMacroTestData;
    struct Case {
        const char *what;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"M2 deleted", [&d] { d.remove(QStringLiteral("M2")); }},
        {"M2's last button removed",
         [&d, second] {
             d.pick(second);
             d.enableOrRemove(QStringLiteral("M2"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        d.open({macro(QStringLiteral("M1"), steps(2, 0x10)), macro(QStringLiteral("M2"), steps(3, 0x20))});
        d.pick(first);
        d.enableOrRemove(QStringLiteral("M1"));
        d.pick(second);
        d.enableOrRemove(QStringLiteral("M2"));
        ASSERT_EQ(d.controllerTable().size(), 2);

        c.leave();
        const QList<RecordMacroContent> table = d.controllerTable();
        ASSERT_EQ(table.size(), 1);
        EXPECT_EQ(table[0].nameText(), "M1");
        EXPECT_EQ(table[0].keyMap, firstBit);
        EXPECT_EQ(d.memoryTable(), table);
    }
}
