/*
 * Drives the macro tab page through its menu, editor and dialog against an emulated controller.
 * After each action it compares the controller's bind table and macro regions, the slot record in
 * memory, the cache of unbound macros and the rows of the list. A macro bound to at least one
 * button lives on the controller; one without buttons lives in the cache, and enabling or removing
 * moves it between the two. Tests seed the controller and the cache first, then open the page,
 * which reads both, and run the scheduler until idle before looking at results.
 */
#include "models/lunden/tests/LundenHubFixture.h"

#include "models/lunden/LundenKeyCatalogue.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "support/ControllerMacroTestData.h"
#include "support/StaleMacroCheck.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "kit/ConfigTableView.h"
#include "kit/PopTableView.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Localizer.h"

#include <QTest>

#include <memory>

namespace {

using M = GamepadMode;
using Choice = ControllerMacroTabPage::Choice;
using Req = EmulatedConfigController::Request;

constexpr quint16 kCmdWrite = 0x0001;
constexpr quint16 kCmdSave = 0x0006;
constexpr quint16 kCmdMacroRead = 0x0102;
constexpr quint16 kCmdMacroWrite = 0x0103;
constexpr quint16 kCmdMacroErase = 0x0104;

// Steps that can be told apart: the first two fields count up from 30 and from the seed, so lists
// with different seeds differ at every step.
QList<RecordContent> steps(int n, quint16 seed)
{
    QList<RecordContent> s;
    for (int i = 0; i < n; ++i)
        s.append(RecordContent{quint16(30 + i), quint16(seed + i), 0, 0x8080, 0x8080});
    return s;
}

QByteArray stepBytes(const QList<RecordContent> &s)
{
    QByteArray b;
    for (const RecordContent &r : s)
        b.append(r.toBytes());
    return b;
}

// The region is a byte offset in steps of 0x1000, not an index. A macro counts as active exactly
// when it has a button, which is the state the page is expected to keep.
ControllerMacroDataModel macro(const QString &name, const QList<RecordContent> &s, quint32 keyMap = 0,
                           quint16 region = 0)
{
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.maxSteps = quint16(s.size());
    m.model.offset = region;
    m.model.keyMap = keyMap;
    m.model.cyclesNum = 1;
    m.isActive = keyMap != 0;
    m.lundenDatas = s;
    return m;
}

// The bit of the function that the key produces on the Switch. Masks are combined with | for a
// macro on several buttons, so Key_A and Key_B together give both bits.
quint32 mask(LundenKeyType key) { return quint32(rawValue(LundenKeyCatalogue::keyConfig(key, M::switchMode).keyMap)); }

QStringList names(const QList<ControllerMacroDataModel> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.model.nameText();
    return n;
}

// The macro tab made by the function tab registry, against the emulated
// Lunden through the real hub: what the controller's bind table and macro
// regions hold, what the cache and the slot record in memory hold and what
// the list shows after each action.
class LundenMacroTabTest : public LundenHubTest
{
protected:
    void SetUp() override
    {
        LundenHubTest::SetUp();
        // A failed ASSERT in the base class only leaves the base function, so without this check
        // the lines below would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        // The cache is a singleton, and macros left in it by another test would appear as extra
        // rows.
        cache().saveMacros({}, M::switchMode);
        lunden->clearRecorded();
        lunden->clearRequests();
    }

    void TearDown() override
    {
        // The page goes first, while the hub and the emulated controller it works with still
        // exist.
        page.reset();
        cache().saveMacros({}, M::switchMode);
        GamepadManager::shared().currentKey = KeyMap::K_N;
        LundenHubTest::TearDown();
    }

    static ControllerMacroCacheManager &cache() { return ControllerMacroCacheManager::shared(); }

    // Macros already bound on the controller's slot 0 (and in the slot
    // record the page edits), each in the region its record names.
    void seedActive(const QList<ControllerMacroDataModel> &macros)
    {
        QList<RecordMacroContent> records;
        for (const auto &m : macros) {
            records.append(m.model);
            // The region is filled with 0xFF and the steps are laid over its start. The
            // replacement has the same length as what it replaces, so the region stays 0x1000
            // bytes long.
            QByteArray region(0x1000, char(0xFF));
            region.replace(0, stepBytes(m.lundenDatas).size(), stepBytes(m.lundenDatas));
            // The region index is the offset divided by 0x1000, so 0x2000 is region 2.
            lunden->setMacroRegion(0, m.model.offset / 0x1000, region);
        }
        QByteArray block = lunden->block();
        const QByteArray table = ControllerMacroTestData::fullTable(records);
        block.replace(1676, table.size(), table);
        lunden->setBlock(block);
        // The same table goes into the slot record in memory, because the page edits that copy and
        // the tests expect both to agree. An empty list leaves both tables without macros.
        auto &t = KSaveGamepadData::shared().currentGamepadConfig.recordMacroFun;
        t = RecordMacroFunRecord::defaultRecord();
        t.flag = recordTag;
        t.totalCnt = quint8(records.size());
        for (int i = 0; i < records.size(); ++i)
            t.record[i] = records.at(i);
    }

    // The bind table of slot 0 as the controller holds it.
    QList<RecordMacroContent> controllerTable() const
    {
        return ControllerMacroTestData::tableRecords(lunden->block().mid(1676, RecordMacroFunRecord::size));
    }

    QList<RecordMacroContent> memoryTable() const
    {
        return ControllerMacroTestData::tableRecords(KSaveGamepadData::shared().currentGamepadConfig.recordMacroFun);
    }

    // Call it after seeding, since showing the tab starts the reading of the macros.
    void open()
    {
        FunctionTabPage *made = FunctionTabPages::make(QStringLiteral("lunden"), FunctionType::lundenMacro, nullptr);
        page.reset(qobject_cast<ControllerMacroTabPage *>(made));
        ASSERT_TRUE(page);
        page->resize(1200, 640);
        QObject::connect(page.get(), &ControllerMacroTabPage::messageShown,
                         [this](const QString &t) { messages << t; });
        page->tabShown();
        scheduler.runUntilIdle();
        // Drops the requests of that first reading, so a test sees just those its own actions
        // cause.
        lunden->clearRequests();
    }

    int rowOf(const QString &name) const { return int(names(page->list()->rows()).indexOf(name)); }

    // Rows move when a button is picked or a macro is bound, so the row is looked up by name each
    // time. The scheduler then runs until idle, which means that the whole chain of writes, save
    // and reading back is over on return.
    void choose(const QString &name, Choice c)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        page->handleMenuChoice(row, c);
        scheduler.runUntilIdle();
    }

    // The command codes in the order they were sent, for checks on sequence and count.
    QList<quint16> commands() const
    {
        QList<quint16> c;
        for (const Req &r : lunden->requests())
            c << r.cmd;
        return c;
    }

    std::unique_ptr<ControllerMacroTabPage> page;
    QStringList messages;
};

TEST_F(LundenMacroTabTest, EnablingACachedMacroStoresItInAFreeRegionAndSavesThenRemovingItCachesItAgain)
{
    const auto s = steps(5, 0x10);
    // A cached copy that still names region 0 of a bound macro.
    cache().addMacro(macro(QStringLiteral("Copy"), s, 0, 0x0000), M::switchMode);
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), mask(LundenKeyType::Key_B), 0x0000)});
    open();
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Held", "Copy"}));

    page->selectKey(int(LundenKeyType::Key_A));
    choose(QStringLiteral("Copy"), Choice::enableOrRemove);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    const auto table = controllerTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[1].nameText(), "Copy");
    EXPECT_EQ(table[1].keyMap, mask(LundenKeyType::Key_A));
    EXPECT_EQ(table[1].offset, 0x1000); // not region 0, which "Held" uses
    EXPECT_EQ(table[1].maxSteps, 5);
    // A step takes 10 bytes, so five steps fill 50 bytes of region 1 and the two of "Held" still
    // fill 20 bytes of region 0.
    EXPECT_EQ(lunden->macroRegion(0, 1).left(50), stepBytes(s));
    EXPECT_EQ(lunden->macroRegion(0, 0).left(20), stepBytes(steps(2, 0x40)));
    EXPECT_EQ(memoryTable(), table);
    // Bind table, erase, steps, save, then the macros are read back.
    const QList<quint16> c = commands();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), kCmdWrite);
    EXPECT_EQ(c.count(kCmdMacroErase), 1);
    EXPECT_EQ(c.count(kCmdSave), 1);
    // This also proves that a read took place: without one its index would be -1 and the
    // comparison would fail.
    EXPECT_LT(c.indexOf(kCmdSave), c.indexOf(kCmdMacroRead));
    EXPECT_EQ(lunden->saveCount(), 1);
    ASSERT_EQ(page->activeMacros().size(), 2);
    EXPECT_EQ(page->activeMacros()[1].lundenDatas, s);
    EXPECT_EQ(names(page->list()->rows()).first(), "Copy"); // bound to the picked button: first
    // "Copy" is second in the bind table, but its mark is 1, in line with its place at the top of
    // the list.
    EXPECT_EQ(page->macroMark(int(LundenKeyType::Key_A)), 1);

    // Removing its only button: off the controller, back in the cache.
    lunden->clearRequests();
    choose(QStringLiteral("Copy"), Choice::enableOrRemove);
    const auto after = controllerTable();
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].nameText(), "Held");
    EXPECT_EQ(memoryTable(), after);
    // Clearing the requests does not reset the save counter, so the second save brings it to 2.
    EXPECT_EQ(lunden->saveCount(), 2);
    const auto cached = cache().macros(M::switchMode);
    // Exactly one copy: enabling and removing the macro must not leave a duplicate beside it.
    ASSERT_EQ(cached.size(), 1);
    EXPECT_FALSE(cached[0].isActive);
    EXPECT_EQ(cached[0].model.keyMap, 0u);
    EXPECT_EQ(cached[0].lundenDatas, s);
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Held", "Copy"}));
    EXPECT_FALSE(page->macroMark(int(LundenKeyType::Key_A)));
}

TEST_F(LundenMacroTabTest, ASecondButtonJoinsAndLeavesAnActiveMacroWhichKeepsItsRegion)
{
    const auto s = steps(3, 0x20);
    seedActive({macro(QStringLiteral("Combo"), s, mask(LundenKeyType::Key_A), 0x2000)});
    open();
    page->selectKey(int(LundenKeyType::Key_X));
    choose(QStringLiteral("Combo"), Choice::enableOrRemove);
    auto table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    // The picked button is added to the mask and does not replace the one already there.
    EXPECT_EQ(table[0].keyMap, mask(LundenKeyType::Key_A) | mask(LundenKeyType::Key_X));
    EXPECT_EQ(table[0].offset, 0x2000);
    EXPECT_EQ(lunden->macroRegion(0, 2).left(30), stepBytes(s));

    // The same menu choice works both ways: it adds the picked button if the macro lacks it and
    // takes it away if the macro has it.
    page->selectKey(int(LundenKeyType::Key_A));
    choose(QStringLiteral("Combo"), Choice::enableOrRemove);
    table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].keyMap, mask(LundenKeyType::Key_X));
    EXPECT_EQ(table[0].offset, 0x2000);
    EXPECT_TRUE(cache().macros(M::switchMode).isEmpty()); // still active: not cached
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(lunden->saveCount(), 2);
}

TEST_F(LundenMacroTabTest, RefusedEnablesSendNothing)
{
    // Four macros fill the four places, one region each, so the next one has nowhere to go.
    seedActive({macro(QStringLiteral("M1"), steps(1, 1), mask(LundenKeyType::Key_A), 0x0000),
                macro(QStringLiteral("M2"), steps(1, 2), mask(LundenKeyType::Key_B), 0x1000),
                macro(QStringLiteral("M3"), steps(1, 3), mask(LundenKeyType::Key_X), 0x2000),
                macro(QStringLiteral("M4"), steps(1, 4), mask(LundenKeyType::Key_Y), 0x3000)});
    cache().addMacro(macro(QStringLiteral("Fifth"), steps(2, 5)), M::switchMode);
    open();
    const QByteArray blockBefore = lunden->block();

    // No button picked.
    choose(QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList({L(QStringLiteral("请选择按键"))}));
    // A fifth active macro.
    page->selectKey(int(LundenKeyType::Key_L));
    // A button is picked now, so the refusal comes from the limit. Messages are compared through
    // L() because they are translated.
    choose(QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages.last(), L(QStringLiteral("最多支持4个宏")));
    EXPECT_TRUE(lunden->requests().isEmpty());
    EXPECT_EQ(lunden->block(), blockBefore);
    EXPECT_EQ(memoryTable().size(), 4);

    // One of the four takes another button.
    choose(QStringLiteral("M2"), Choice::enableOrRemove);
    EXPECT_EQ(controllerTable()[1].keyMap, mask(LundenKeyType::Key_B) | mask(LundenKeyType::Key_L));
}

TEST_F(LundenMacroTabTest, RenameAndDeleteKeepControllerMemoryCacheAndListInStep)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000),
                macro(QStringLiteral("M2"), steps(3, 2), mask(LundenKeyType::Key_B), 0x1000)});
    cache().addMacro(macro(QStringLiteral("Local"), steps(1, 9)), M::switchMode);
    open();

    // A name already in the list is refused, nothing sent.
    page->renameEntered(rowOf(QStringLiteral("M1")), QStringLiteral("Local"));
    EXPECT_EQ(messages.last(), L(QStringLiteral("名称不能重复")));
    EXPECT_TRUE(lunden->requests().isEmpty());

    // A bound macro: the bind table, then the save.
    page->renameEntered(rowOf(QStringLiteral("M1")), QStringLiteral("First"));
    scheduler.runUntilIdle();
    EXPECT_EQ(commands().last(), kCmdSave);
    // The name is part of the bind table record, so a rename needs no erase and leaves the stored
    // steps alone.
    EXPECT_EQ(commands().count(kCmdMacroErase), 0);
    auto table = controllerTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[0].nameText(), "First");
    EXPECT_EQ(table[0].offset, 0x0000);
    EXPECT_EQ(memoryTable(), table);
    EXPECT_TRUE(names(page->list()->rows()).contains("First"));
    EXPECT_FALSE(names(page->list()->rows()).contains("M1"));

    // A cached macro: only the cache.
    lunden->clearRequests();
    page->renameEntered(rowOf(QStringLiteral("Local")), QStringLiteral("Kept"));
    EXPECT_TRUE(lunden->requests().isEmpty());
    EXPECT_TRUE(names(cache().macros(M::switchMode)).contains("Kept"));
    EXPECT_FALSE(names(cache().macros(M::switchMode)).contains("Local"));

    // Deleting a cached macro: only the cache and the list.
    choose(QStringLiteral("Kept"), Choice::remove);
    EXPECT_TRUE(lunden->requests().isEmpty());
    EXPECT_FALSE(names(cache().macros(M::switchMode)).contains("Kept"));
    EXPECT_FALSE(names(page->list()->rows()).contains("Kept"));

    // Deleting a bound macro: the table without it, saved, the rest read back.
    const int saves = lunden->saveCount();
    choose(QStringLiteral("First"), Choice::remove);
    table = controllerTable();
    // The remaining macro moves up to the first entry, and the memory table has to close the gap
    // in the same way.
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].nameText(), "M2");
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(lunden->saveCount(), saves + 1);
    EXPECT_TRUE(commands().contains(kCmdMacroRead));
    EXPECT_EQ(names(page->list()->rows()), QStringList({"M2"}));
    EXPECT_EQ(page->activeMacros().size(), 1);
}

TEST_F(LundenMacroTabTest, CopiesGoToTheCacheOnceAndLongNamesAreRefused)
{
    const QString suffix = L(QStringLiteral("副本"));
    // A name may have 15 characters including the suffix. This one reaches exactly 15 as a copy,
    // and the next one would reach 16.
    const QString longest = QString(15 - suffix.size(), QLatin1Char('a'));
    const QString tooLong = QString(16 - suffix.size(), QLatin1Char('b'));
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    cache().addMacro(macro(longest, steps(1, 1)), M::switchMode);
    cache().addMacro(macro(tooLong, steps(1, 1)), M::switchMode);
    open();

    choose(QStringLiteral("M1"), Choice::copy);
    const auto cached = cache().macros(M::switchMode);
    ASSERT_EQ(cached.size(), 3);
    // The two seeded macros hold places 0 and 1, so the copy comes third. It has no buttons even
    // though the original is bound to A.
    EXPECT_EQ(cached[2].model.nameText(), "M1" + suffix);
    EXPECT_EQ(cached[2].model.keyMap, 0u);
    EXPECT_FALSE(cached[2].isActive);
    EXPECT_EQ(cached[2].lundenDatas, steps(2, 1));
    EXPECT_TRUE(names(page->list()->rows()).contains("M1" + suffix));
    // The copy's name is the same each time, so a second copy would be a duplicate and is refused.
    choose(QStringLiteral("M1"), Choice::copy);
    EXPECT_EQ(messages.last(), L(QStringLiteral("已经存在")));
    choose(tooLong, Choice::copy);
    EXPECT_EQ(messages.last(), L(QStringLiteral("文件名过长")));
    choose(longest, Choice::copy);
    // Four macros: the two seeded, the copy of "M1" and the copy of the longest name. The two
    // refused copies left nothing behind.
    EXPECT_EQ(cache().macros(M::switchMode).size(), 4);
    EXPECT_TRUE(lunden->requests().isEmpty());
}

TEST_F(LundenMacroTabTest, EditingAnActiveMacroKeepsItsButtonsAndRegion)
{
    const quint32 both = mask(LundenKeyType::Key_A) | mask(LundenKeyType::Key_B);
    seedActive({macro(QStringLiteral("Edit"), steps(2, 1), both, 0x3000)});
    open();
    // A button outside the macro is picked on purpose: saving an edit must not bind the macro to
    // it.
    page->selectKey(int(LundenKeyType::Key_X));
    page->editMacro(rowOf(QStringLiteral("Edit")));
    GamePadMacroRecordView *e = page->editor();
    ASSERT_FALSE(e->isHidden());
    ControllerMacroDataModel edited = e->model;
    edited.lundenDatas = steps(4, 0x70);
    ASSERT_TRUE(e->handlerDiss);
    // Calls the editor's closing callback directly, with a changed copy of its model, in place of
    // recording new steps.
    e->handlerDiss(edited);
    scheduler.runUntilIdle();
    const auto table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].keyMap, both); // not the picked X
    EXPECT_EQ(table[0].offset, 0x3000);
    // The test replaced the steps but not maxSteps, which was seeded as 2, so a value of 4 shows
    // that the page counts the steps again.
    EXPECT_EQ(table[0].maxSteps, 4);
    EXPECT_EQ(lunden->macroRegion(0, 3).left(40), stepBytes(steps(4, 0x70)));
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(lunden->saveCount(), 1);
}

TEST_F(LundenMacroTabTest, AStoredProfileChangesMemoryOnly)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    cache().addMacro(macro(QStringLiteral("New"), steps(1, 5)), M::switchMode);
    // Set before the page is opened, so that it is in force for everything the page does here.
    KSaveKeyData::shared().isNeedSync = false;
    open();
    EXPECT_EQ(names(page->list()->rows()), QStringList({"M1", "New"}));
    const QByteArray blockBefore = lunden->block();
    page->selectKey(int(LundenKeyType::Key_B));
    choose(QStringLiteral("New"), Choice::enableOrRemove);
    page->renameEntered(rowOf(QStringLiteral("M1")), QStringLiteral("Renamed"));
    // The bound macro goes by its new name, so the rename has to have reached the list although
    // nothing was sent.
    choose(QStringLiteral("Renamed"), Choice::remove);
    scheduler.runUntilIdle();
    EXPECT_TRUE(lunden->requests().isEmpty());
    EXPECT_EQ(lunden->block(), blockBefore);
    const auto mem = memoryTable();
    ASSERT_EQ(mem.size(), 1);
    EXPECT_EQ(mem[0].nameText(), "New");
    EXPECT_EQ(mem[0].keyMap, mask(LundenKeyType::Key_B));
    EXPECT_EQ(names(page->list()->rows()), QStringList({"New"}));
}

TEST_F(LundenMacroTabTest, OneMacroWalkAtATime)
{
    seedActive({macro(QStringLiteral("M1"), steps(7, 1), mask(LundenKeyType::Key_A), 0x0000),
                macro(QStringLiteral("M2"), steps(1, 2), mask(LundenKeyType::Key_B), 0x1000)});
    // open() is not used here, because it runs the scheduler and the first walk would be over
    // before the other calls arrive.
    FunctionTabPage *made = FunctionTabPages::make(QStringLiteral("lunden"), FunctionType::lundenMacro, nullptr);
    page.reset(qobject_cast<ControllerMacroTabPage *>(made));
    QObject::connect(page.get(), &ControllerMacroTabPage::messageShown, [this](const QString &t) { messages << t; });
    // Three requests for a walk arrive before the scheduler runs. The first starts one and the
    // other two share a single queued walk, so two walks of four reads make 8.
    page->tabShown();
    page->readMacros();
    page->tabShown();
    scheduler.runUntilIdle();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    // 70 bytes in 32, 32, 6 and one 10-byte read, for the first walk and the one queued after it.
    EXPECT_EQ(commands().count(kCmdMacroRead), 8);
    ASSERT_EQ(page->activeMacros().size(), 2);
    EXPECT_EQ(page->activeMacros()[0].lundenDatas, steps(7, 1));
    EXPECT_EQ(page->macroMark(int(LundenKeyType::Key_B)), 2);
    // The input poll rests while the tab is shown and resumes when it is hidden.
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    EXPECT_FALSE(page->wantsInputPoll());
    page->tabHidden();
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
}

TEST_F(LundenMacroTabTest, MenuTitlesFollowThePickedButton)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    open();
    page->show();
    page->showMacroMenu(0, 0);
    ASSERT_FALSE(page->menu()->datas.isEmpty());
    // With no button picked the entry offers to enable, even though the macro is bound to A. Once
    // A is picked, the same entry offers to remove.
    EXPECT_EQ(page->menu()->datas[0].first, L(QStringLiteral("启用")));
    page->menu()->hide();
    page->selectKey(int(LundenKeyType::Key_A));
    EXPECT_EQ(page->titleLabel()->text(), LundenKeyCatalogue::keyConfig(LundenKeyType::Key_A, M::switchMode).title);
    page->showMacroMenu(0, 0);
    EXPECT_EQ(page->menu()->datas[0].first, L(QStringLiteral("移除")));
    EXPECT_EQ(page->menu()->datas.size(), 4);
}

TEST_F(LundenMacroTabTest, AFailedWriteIsShownAndChangesNothing)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    cache().addMacro(macro(QStringLiteral("New"), steps(1, 5)), M::switchMode);
    open();
    const QByteArray blockBefore = lunden->block();
    const auto memoryBefore = memoryTable();
    // The connection ends with the listener, which is declared after the list and so destroyed
    // before it. A late signal therefore cannot write to a list that is gone.
    QList<bool> ended;
    QObject listener; // goes with `ended`
    QObject::connect(page.get(), &ControllerMacroTabPage::changeEnded, &listener, [&ended](bool ok) { ended << ok; });
    struct Case {
        const char *name;
        Choice choice;
        const char *row;
    };
    const Case cases[] = {{"enable", Choice::enableOrRemove, "New"}, {"delete", Choice::remove, "M1"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ended.clear();
        messages.clear();
        // Counting starts afresh for each case, so that the error meets this case's own requests
        // and not a later one.
        lunden->resetAnswerCount();
        lunden->setErrorAnswer(1);
        page->selectKey(int(LundenKeyType::Key_B));
        choose(QString::fromLatin1(c.row), c.choice);
        EXPECT_EQ(ended, QList<bool>({false}));
        EXPECT_EQ(messages.size(), 1);
        // A failed write must not be followed by a save. The page also leaves the memory table and
        // the list alone until the controller has accepted the change.
        EXPECT_EQ(lunden->saveCount(), 0);
        EXPECT_EQ(lunden->block(), blockBefore);
        EXPECT_EQ(memoryTable(), memoryBefore);
        EXPECT_EQ(names(page->list()->rows()), QStringList({"M1", "New"}));
        // Errors are switched off before the scheduler runs again, so work left over from this
        // case cannot spill into the next.
        lunden->setErrorAnswer(0);
        scheduler.runUntilIdle();
    }
}

TEST_F(LundenMacroTabTest, ANewMacroIsNamedOnceRecordedAndCached)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    open();
    page->createMacro();
    ASSERT_TRUE(page->dialog());
    // The dialog receives the names in use, but newMacroNamed() checks for duplicates itself, as
    // the call further down shows.
    EXPECT_EQ(page->dialog()->names, QStringList({"M1"}));
    page->dialog()->resultHandle(QString(), CreateConfigType::Macro); // cancelled
    EXPECT_TRUE(page->editor()->isHidden());

    page->newMacroNamed(QStringLiteral("M1"));
    EXPECT_EQ(messages.last(), L(QStringLiteral("名称不能重复")));
    EXPECT_TRUE(page->editor()->isHidden());

    page->newMacroNamed(QStringLiteral("Fresh"));
    GamePadMacroRecordView *e = page->editor();
    ASSERT_FALSE(e->isHidden());
    EXPECT_EQ(e->model.model.nameText(), "Fresh");
    EXPECT_FALSE(e->model.isActive);
    ControllerMacroDataModel recorded = e->model;
    recorded.lundenDatas = steps(3, 7);
    e->loadMacro(recorded); // as if recorded
    // The expected steps are taken from the editor, so the check is that the cache receives just
    // what the editor would save.
    const auto saved = e->editedMacro().lundenDatas;
    ASSERT_FALSE(saved.isEmpty());
    e->saveMacro();
    scheduler.runUntilIdle();
    const auto cached = cache().macros(M::switchMode);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].model.nameText(), "Fresh");
    EXPECT_EQ(cached[0].lundenDatas, saved);
    EXPECT_EQ(names(page->list()->rows()), QStringList({"M1", "Fresh"}));
    // A new macro has no button yet, so the controller is not involved.
    EXPECT_TRUE(lunden->requests().isEmpty());
}

TEST_F(LundenMacroTabTest, TheMoreButtonOpensTheMenuWhichEscCloses)
{
    seedActive({macro(QStringLiteral("M1"), steps(2, 1), mask(LundenKeyType::Key_A), 0x0000)});
    open();
    page->show();
    ASSERT_EQ(page->list()->moreCells().size(), 1);
    // Presses the row's button through its handler, so the path from the cell to the menu is
    // covered and not just the menu itself.
    page->list()->moreCells()[0]->clickHandle();
    EXPECT_TRUE(page->menu()->isVisible());
    EXPECT_EQ(page->menu()->datas.size(), 4);
    QTest::keyClick(page.get(), Qt::Key_Escape);
    EXPECT_FALSE(page->menu()->isVisible());
    EXPECT_TRUE(lunden->requests().isEmpty());
}

TEST_F(LundenMacroTabTest, ChineseCopyNamesCountTheirTwoCharacterSuffix)
{
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    const QString thirteen(13, QLatin1Char('c'));
    const QString fourteen(14, QLatin1Char('d'));
    cache().addMacro(macro(thirteen, steps(1, 1)), M::switchMode);
    cache().addMacro(macro(fourteen, steps(1, 1)), M::switchMode);
    open();
    choose(fourteen, Choice::copy);
    // The texts are copied and the language is put back before the checks, so a failed expectation
    // cannot leave Chinese set for later tests.
    const QStringList shown = messages;
    choose(thirteen, Choice::copy);
    const auto cached = names(cache().macros(M::switchMode));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(shown, QStringList({QStringLiteral("文件名过长")}));
    EXPECT_TRUE(cached.contains(thirteen + QStringLiteral("副本")));
    // Two seeded macros and one copy: 13 + 2 characters fit into 15, while 14 + 2 do not.
    EXPECT_EQ(cached.size(), 3);
}

TEST_F(LundenMacroTabTest, AMacroLeavingTheControllerLeavesNoRecordBehind)
{
    // The check itself is shared and reaches the page only through these callbacks. They capture
    // the fixture, so the driver must not be used beyond the test.
    MacroTabDriver d;
    d.open = [this](const QList<ControllerMacroDataModel> &cached) {
        // The old page is destroyed before the cache and the table are replaced, so it cannot act
        // on the new state.
        page.reset();
        cache().saveMacros(cached, M::switchMode);
        seedActive({});
        open();
    };
    d.pick = [this](int key) { page->selectKey(key); };
    d.enableOrRemove = [this](const QString &name) { choose(name, Choice::enableOrRemove); };
    d.remove = [this](const QString &name) { choose(name, Choice::remove); };
    d.controllerTable = [this] { return controllerTable(); };
    d.memoryTable = [this] { return memoryTable(); };
    expectNoStaleMacroRecord(d, int(LundenKeyType::Key_A), mask(LundenKeyType::Key_A), int(LundenKeyType::Key_B));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

TEST(ControllerMacroListMerge, RowsFromControllerAndCache)
{
    const auto a = mask(LundenKeyType::Key_A);
    const auto b = mask(LundenKeyType::Key_B);
    // Active according to its flag but without a button. The merged row has to follow the button
    // mask and come out inactive.
    auto unboundActive = macro(QStringLiteral("Zero"), steps(1, 1));
    unboundActive.isActive = true;
    const QList<ControllerMacroDataModel> read{macro("Twice", steps(1, 1), a), macro("Other", steps(1, 2), b),
                                           macro("Twice", steps(1, 1), b), unboundActive};
    const QList<ControllerMacroDataModel> cached{macro("Other", steps(3, 3)), macro("Zero", steps(1, 4)),
                                             macro("Local", steps(1, 5))};
    // Rows with the same name become one: the two "Twice" entries combine their buttons into a |
    // b, and the cached "Other" and "Zero" add no rows of their own.
    const auto rows = ControllerMacroList::merged(read, cached);
    EXPECT_EQ(names(rows), QStringList({"Twice", "Other", "Zero", "Local"}));
    EXPECT_EQ(rows[0].model.keyMap, a | b);
    EXPECT_EQ(rows[1].lundenDatas, steps(1, 2)); // the controller's, not the cached copy
    EXPECT_EQ(rows[2].model.keyMap, 0u);
    EXPECT_FALSE(rows[2].isActive);

    // Both rows bound to b already lead, so the order stays. Without a picked button the mask is 0
    // and nothing moves.
    EXPECT_EQ(names(ControllerMacroList::boundFirst(rows, b)), QStringList({"Twice", "Other", "Zero", "Local"}));
    EXPECT_EQ(names(ControllerMacroList::boundFirst(rows, 0)), names(rows));
    const QList<ControllerMacroDataModel> mixed{macro("U1", {}), macro("B1", {}, b), macro("U2", {}), macro("B2", {}, a | b)};
    // Bound rows move to the front and keep their order within each group. "B2" counts as bound
    // because a | b contains b.
    EXPECT_EQ(names(ControllerMacroList::boundFirst(mixed, b)), QStringList({"B1", "B2", "U1", "U2"}));
    EXPECT_EQ(ControllerMacroList::rowText(macro(QString(), {}).model), "  ");
}

} // namespace
