#include "macro/MacroDataManager.h"
#include "macro/MacroListStore.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

namespace {

MacroDataModel named(const QString &name, QList<quint8> codes = {})
{
    MacroDataModel m;
    m.name = name;
    m.macroKeyCode = codes;
    return m;
}

QStringList names(const QList<MacroDataModel> &list)
{
    QStringList out;
    for (const auto &m : list)
        out << m.name;
    return out;
}

class MacroStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto s = Settings::open();
        s->clear();
        s->sync();
    }
    MacroDataManager &store = MacroDataManager::shared();
    const MacroDeviceType kb = MacroDeviceType::PavlinKb;
};

} // namespace

TEST_F(MacroStoreTest, FreshInstallationReadsEmptyAndWritesNothing)
{
    EXPECT_TRUE(store.macros(MacroDeviceType::Mouse).isEmpty());
    EXPECT_FALSE(Settings::open()->contains("macroKey_1"));
}

TEST_F(MacroStoreTest, ListsLieUnderTheirDeviceTypeKey)
{
    store.addMacro(named("M"), MacroDeviceType::STamskMouse);
    EXPECT_TRUE(Settings::open()->contains("macroKey_6"));
    EXPECT_EQ(names(store.macros(MacroDeviceType::STamskMouse)), QStringList{"M"});
    EXPECT_TRUE(store.macros(kb).isEmpty());
}

TEST_F(MacroStoreTest, RenameKeepsThePlace)
{
    store.addMacro(named("A"), kb);
    store.addMacro(named("B"), kb);
    EXPECT_TRUE(store.updateMacro("A", named("C"), kb));
    EXPECT_EQ(names(store.macros(kb)), (QStringList{"C", "B"}));
    EXPECT_FALSE(store.updateMacro("Z", named("D"), kb));
    EXPECT_EQ(names(store.macros(kb)), (QStringList{"C", "B"}));
}

TEST_F(MacroStoreTest, RemoveTakesTheFirstOfTwoSameNames)
{
    auto first = named("A", {1});
    auto second = named("A", {2});
    store.addMacro(first, kb);
    store.addMacro(second, kb);
    EXPECT_TRUE(store.removeMacro(named("A"), kb));
    ASSERT_EQ(store.macros(kb).size(), 1);
    EXPECT_EQ(store.macros(kb).first().macroKeyCode, QList<quint8>{2});
    EXPECT_TRUE(store.containsMacro(named("A"), kb));
    EXPECT_FALSE(store.removeMacro(named("Q"), kb));
}

TEST_F(MacroStoreTest, MergeReplacesByNameAndAppendsTheRest)
{
    store.saveMacros({named("A", {1}), named("B")}, kb);
    store.mergeMacros({named("A", {9}), named("D")}, kb);
    const auto list = store.macros(kb);
    EXPECT_EQ(names(list), (QStringList{"A", "B", "D"}));
    EXPECT_EQ(list.first().macroKeyCode, QList<quint8>{9});
}

TEST_F(MacroStoreTest, MergingKeyCodesGivesTheUnion)
{
    store.addMacro(named("A", {5, 6}), kb);
    auto given = named("A", {4, 5});
    given.timeGap = "77";
    EXPECT_TRUE(store.updateMergingKeyCodes(given, kb));
    const auto m = store.macros(kb).first();
    auto codes = m.macroKeyCode;
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (QList<quint8>{4, 5, 6}));
    EXPECT_EQ(m.timeGap, "77");
}

TEST_F(MacroStoreTest, ResetClearAndMouseBindings)
{
    auto a = named("A", {3});
    a.isOpen = true;
    a.mapping = 4096;
    a.pavlinDatas = {PavlinMacroKeyModel::delay("10")};
    store.addMacro(a, kb);
    store.resetAll(kb);
    const auto m = store.macros(kb).first();
    EXPECT_FALSE(m.isOpen);
    EXPECT_EQ(m.mapping, 0);
    EXPECT_EQ(m.macroKeyCode, QList<quint8>{3});
    EXPECT_EQ(m.pavlinDatas.size(), 1);

    store.addMacro(named("M", {1, 2}), MacroDeviceType::Mouse);
    store.clearMouseKeyBindings();
    EXPECT_TRUE(store.macros(MacroDeviceType::Mouse).first().macroKeyCode.isEmpty());

    store.clearAll(kb);
    EXPECT_TRUE(store.macros(kb).isEmpty());
    EXPECT_FALSE(Settings::open()->contains("macroKey_0"));
}

TEST_F(MacroStoreTest, UnreadableListIsKeptAsideAndReported)
{
    struct Case { const char *what; QVariant stored; };
    const Case cases[] = {
        {"missing key", QByteArray(R"([{"name":"Old","macroKeyCode":[],"isOpen":false}])")},
        {"not JSON", QByteArray("{{{")},
        {"not a list", QByteArray(R"({"name":"x"})")},
        {"not data", QVariant(QStringLiteral("text"))},
    };
    for (const auto &c : cases) {
        SetUp();
        {
            auto s = Settings::open();
            s->setValue("macroKey_0", c.stored);
            s->sync();
        }
        QSignalSpy spy(MacroListStore::instance(), &MacroListStore::unreadableListSetAside);
        EXPECT_TRUE(store.macros(kb).isEmpty()) << c.what;
        ASSERT_EQ(spy.size(), 1) << c.what;
        EXPECT_EQ(spy.at(0).at(1).toString(), "macroKey_0.unreadable");
        // Reading again tells nothing new; a save keeps the copy.
        store.macros(kb);
        EXPECT_EQ(spy.size(), 1) << c.what;
        store.addMacro(named("New"), kb);
        EXPECT_EQ(names(store.macros(kb)), QStringList{"New"});
        EXPECT_EQ(Settings::open()->value("macroKey_0.unreadable"), c.stored) << c.what;
    }
}

TEST_F(MacroStoreTest, AnUnreadableListThatCannotBeKeptAsideIsNeverOverwritten)
{
    {
        auto s = Settings::open();
        s->setValue("macroKey_0", QByteArray("{{{"));
        s->sync();
    }
    MacroListStore *lists = MacroListStore::instance();
    QSignalSpy notKept(lists, &MacroListStore::unreadableListNotKeptAside);
    lists->setAsideFailsForTesting(true);
    EXPECT_TRUE(store.macros(kb).isEmpty());
    EXPECT_EQ(notKept.size(), 1);
    // Saving and removing leave the original in place.
    store.addMacro(named("New"), kb);
    MacroListStore::instance()->remove(QStringLiteral("macroKey_0"));
    EXPECT_EQ(Settings::open()->value("macroKey_0").toByteArray(), "{{{");
    EXPECT_FALSE(Settings::open()->contains("macroKey_0.unreadable"));
    EXPECT_EQ(notKept.size(), 1) << "told once";

    // Once a copy can be made, the save goes ahead over the kept original.
    lists->setAsideFailsForTesting(false);
    store.addMacro(named("New"), kb);
    EXPECT_EQ(names(store.macros(kb)), QStringList{"New"});
    EXPECT_EQ(Settings::open()->value("macroKey_0.unreadable").toByteArray(), "{{{");
}

TEST_F(MacroStoreTest, ASecondDifferentUnreadableListGetsItsOwnCopy)
{
    auto s = Settings::open();
    s->setValue("macroKey_0", QByteArray("[1]"));
    s->sync();
    store.macros(kb);
    s->setValue("macroKey_0", QByteArray("[2]"));
    s->sync();
    store.macros(kb);
    auto fresh = Settings::open();
    EXPECT_EQ(fresh->value("macroKey_0.unreadable").toByteArray(), "[1]");
    EXPECT_EQ(fresh->value("macroKey_0.unreadable.2").toByteArray(), "[2]");
}
