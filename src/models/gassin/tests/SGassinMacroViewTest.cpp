/*
 * Drives the macro tab page against an emulated controller on virtual time and compares the places
 * a macro can live: the controller's bind table and step regions, the slot record in memory, the
 * macro cache and the page's list. A test typically seeds the controller and the cache, calls
 * open(), acts through choose() or the page's own methods, then compares those places. Seeding has
 * to come before open(), because showing the page reads the macros, and open() ends by clearing
 * the request log so that later counts cover the test's own actions. Much of the state sits in
 * shared singletons, so SetUp and TearDown both reset it.
 */
#include "models/gassin/SGassinMacroKeys.h"
#include "models/gassin/SGassinMacroRecordView.h"
#include "models/gassin/SGassinMacroView.h"
#include "models/gassin/emulator/EmulatedGassin.h"

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "support/ControllerMacroTestData.h"
#include "support/StaleMacroCheck.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/CustomImageView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Localizer.h"

#include <memory>

namespace {

using M = GamepadMode;
using Choice = ControllerMacroTabPage::Choice;
using Keys = SGassinMacroKeys::Key;

constexpr quint16 kCmdSave = 0x0006;
constexpr quint16 kCmdMacroRead = 0x0102;
constexpr quint32 kTableOffset = 1676; // slot 0's bind table in the 2768-byte block

// Builds n distinguishable steps: the first field counts up from 20 and the second from the seed,
// so gassinSteps(2, 0x20) holds (20, 0x20) and (21, 0x21). Different seeds give lists that cannot
// compare equal by accident, which is how the tests tell whose steps ended up where.
QList<RecordContent> gassinSteps(int n, quint16 seed)
{
    QList<RecordContent> s;
    for (int i = 0; i < n; ++i)
        s.append(RecordContent{quint16(20 + i), quint16(seed + i), 0, 0x7F7F, 0x7F7F});
    return s;
}

// Concatenates the steps in the form a macro region stores them. A step takes 10 bytes, so four
// steps fill 40 bytes and five fill 50, the lengths the region checks below compare.
QByteArray gassinStepBytes(const QList<RecordContent> &s)
{
    QByteArray b;
    for (const RecordContent &r : s)
        b.append(r.toBytes());
    return b;
}

// The step count and the active flag are derived, not passed: maxSteps follows the list, and a key
// map of 0 means unbound and so inactive. `region` is a byte offset in steps of 0x1000, not an
// index.
ControllerMacroDataModel gassinMacro(const QString &name, const QList<RecordContent> &s, quint32 keyMap = 0,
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

quint32 bit(KeyMap k) { return quint32(rawValue(k)); }

// Keeps the order of the rows, so an index found in the result is also valid in the list it was
// made from; rowOf() and the copy check rely on that.
QStringList names(const QList<ControllerMacroDataModel> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.model.nameText();
    return n;
}

// The SGassin macro tab made by the function tab registry, against the
// emulated SGassin through the real hub, on slot 0 of the X-input platform
// with isNeedSync set.
class SGassinMacroViewTest : public VirtualTimeTest
{
protected:
    // The rig comes first because `gassin` points into it. Both macro caches are emptied, as
    // several tests assert that the general one stays empty while the SGassin one is filled. The
    // request log is cleared last, so nothing sent during setup is counted.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedGassin>>(scheduler, QStringLiteral("sgassin"),
                                                                       DeviceType::S_Gassin);
        gassin = rig->device.get();
        ASSERT_TRUE(gassin);
        GamepadManager::shared().currentPlatform = M::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        GamepadManager::shared().isRecordMacro = false;
        KSaveKeyData::shared().isNeedSync = true;
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        cache().saveMacros({}, M::xinputMode);
        ControllerMacroCacheManager::shared().saveMacros({}, M::xinputMode);
        gassin->clearRequests();
    }

    // The page goes before the rig, while the hub and the `messages` list its signal appends to
    // still exist. The singletons outlive the fixture, so platform, key and recording flags would
    // otherwise leak into the next test.
    void TearDown() override
    {
        page.reset();
        rig.reset();
        cache().saveMacros({}, M::xinputMode);
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = M::none;
        gm.currentKey = KeyMap::K_N;
        gm.controlNeedStop = false;
        gm.isRecordMacro = false;
        gm.setOpenGassinKey(false);
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        VirtualTimeTest::TearDown();
    }

    static ControllerMacroCacheManager &cache() { return ControllerMacroCacheManager::sgassin(); }

    // Macros bound on the controller's slot 0 and in the slot record the
    // page edits, each in the region its record names.
    void seedActive(const QList<ControllerMacroDataModel> &macros)
    {
        // Builds one 0x1000-byte region per macro, filled with 0xFF and with the steps laid over
        // its start. The region index is the offset divided by the region size: 0x2000 / 0x1000
        // gives region 2.
        QList<RecordMacroContent> records;
        for (const auto &m : macros) {
            records.append(m.model);
            QByteArray region(0x1000, char(0xFF));
            region.replace(0, gassinStepBytes(m.lundenDatas).size(), gassinStepBytes(m.lundenDatas));
            gassin->setMacroRegion(0, m.model.offset / 0x1000, region);
        }
        // The block is read, patched in the table's range and written back, so the rest of the
        // slot data keeps its values.
        QByteArray block = gassin->block();
        const QByteArray table = ControllerMacroTestData::fullTable(records);
        block.replace(kTableOffset, table.size(), table);
        gassin->setBlock(block);
        // The same records go into the memory copy, so both tables start out equal. The loop does
        // not check the array's bounds; the tests seed at most four macros.
        auto &t = SGassinConfigData::shared().currentSGassinConfig.recordMacroFun;
        t = RecordMacroFunRecord::defaultRecord();
        t.flag = recordTag;
        t.totalCnt = quint8(records.size());
        for (int i = 0; i < records.size(); ++i)
            t.record[i] = records.at(i);
    }

    // Decodes the table out of the controller's block with the same helper memoryTable() uses, so
    // the two results can be compared directly.
    QList<RecordMacroContent> controllerTable() const
    {
        return ControllerMacroTestData::tableRecords(gassin->block().mid(kTableOffset, RecordMacroFunRecord::size));
    }

    QList<RecordMacroContent> memoryTable() const
    {
        return ControllerMacroTestData::tableRecords(SGassinConfigData::shared().currentSGassinConfig.recordMacroFun);
    }

    void open()
    {
        // The registry returns the base page type, and the cast checks that it made the SGassin
        // page. A failed ASSERT here leaves open() but not the calling test.
        FunctionTabPage *made = FunctionTabPages::make(QStringLiteral("gassin"), FunctionType::macro, nullptr);
        page.reset(qobject_cast<SGassinMacroView *>(made));
        ASSERT_TRUE(page);
        page->resize(1200, 640);
        // Connected before the tab is shown, so a message raised by the first read is caught too.
        // Messages add up over the whole test, including repeated calls of open().
        QObject::connect(page.get(), &ControllerMacroTabPage::messageShown,
                         [this](const QString &t) { messages << t; });
        // Showing starts the read; running the scheduler until idle lets it finish. Clearing the
        // log afterwards means a later commandCount() does not include this first read.
        page->tabShown();
        scheduler.runUntilIdle();
        gassin->clearRequests();
    }

    int rowOf(const QString &name) const { return int(names(page->list()->rows()).indexOf(name)); }

    void choose(const QString &name, Choice c)
    {
        // rowOf() gives -1 for a name that is not listed, and the ASSERT stops that value from
        // reaching the page as a row.
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        page->handleMenuChoice(row, c);
        scheduler.runUntilIdle();
    }

    int commandCount(quint16 cmd) const
    {
        int n = 0;
        for (const auto &r : gassin->requests())
            n += r.cmd == cmd;
        return n;
    }

    // `gassin` is a plain pointer to the device the rig owns and is valid only as long as the rig
    // is.
    std::unique_ptr<EmulatedControllerHub<EmulatedGassin>> rig;
    EmulatedGassin *gassin = nullptr;
    std::unique_ptr<SGassinMacroView> page;
    QStringList messages;
};

} // namespace

TEST_F(SGassinMacroViewTest, ShowingReadsTheBoundMacrosWithKeyReportingOff)
{
    // Reporting starts switched on, so finding it off after open() proves that showing the page
    // turned it off.
    GamepadManager::shared().setOpenGassinKey(true);
    seedActive({gassinMacro(QStringLiteral("Jump"), gassinSteps(7, 0x10), bit(KeyMap::K_B), 0x0000),
                gassinMacro(QStringLiteral("Dash"), gassinSteps(2, 0x20), bit(KeyMap::K_P1), 0x1000)});
    // Local exists only in the cache and has to follow the controller's macros in the list. The
    // cached Dash has nine steps and the controller's has two, so the step list shows which one
    // was kept.
    cache().addMacro(gassinMacro(QStringLiteral("Local"), gassinSteps(1, 1)), M::xinputMode);
    cache().addMacro(gassinMacro(QStringLiteral("Dash"), gassinSteps(9, 9)), M::xinputMode); // the controller's wins
    open();
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    ASSERT_EQ(page->activeMacros().size(), 2);
    EXPECT_EQ(page->activeMacros()[0].lundenDatas, gassinSteps(7, 0x10));
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Jump", "Dash", "Local"}));
    EXPECT_EQ(page->list()->rows()[1].lundenDatas, gassinSteps(2, 0x20));
    // On X-input the key at A's place sends B: it shows Jump's mark; PL
    // sends P1: it shows Dash's.
    EXPECT_EQ(page->macroMark(Keys::Key_A), 1);
    // The place labelled B sends A on this platform, and no seeded macro is bound to A, so it has
    // no mark. The other marks are one-based positions among the active macros: Jump 1, Dash 2.
    EXPECT_FALSE(page->macroMark(Keys::Key_B));
    EXPECT_EQ(page->macroMark(Keys::Key_PL), 2);
}

TEST_F(SGassinMacroViewTest, ALaterControllerMacroOfANameStandsForIt)
{
    seedActive({gassinMacro(QStringLiteral("Twin"), gassinSteps(1, 1), bit(KeyMap::K_A), 0x0000),
                gassinMacro(QStringLiteral("Other"), gassinSteps(1, 2), bit(KeyMap::K_X), 0x1000),
                gassinMacro(QStringLiteral("Twin"), gassinSteps(3, 3), bit(KeyMap::K_Y), 0x2000)});
    open();
    const auto rows = page->list()->rows();
    // The merged row keeps the place of the first Twin but takes the content of the last: listed
    // before Other, yet bound to Y with three steps.
    ASSERT_EQ(names(rows), QStringList({"Twin", "Other"}));
    EXPECT_EQ(rows[0].model.keyMap, bit(KeyMap::K_Y));
    EXPECT_EQ(rows[0].lundenDatas, gassinSteps(3, 3));
}

TEST_F(SGassinMacroViewTest, BindUnbindRenameCopyAndDeleteKeepControllerMemoryCacheAndListInStep)
{
    seedActive({gassinMacro(QStringLiteral("M1"), gassinSteps(2, 1), bit(KeyMap::K_X), 0x0000)});
    cache().addMacro(gassinMacro(QStringLiteral("Local"), gassinSteps(4, 0x30)), M::xinputMode);
    open();

    // Bind the cached macro to the key at A's place (B on X-input): bind
    // table, region, steps, save, read back.
    page->selectKey(Keys::Key_A);
    EXPECT_EQ(page->titleLabel()->text(), QStringLiteral("B"));
    choose(QStringLiteral("Local"), Choice::enableOrRemove);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    auto table = controllerTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[1].nameText(), "Local");
    EXPECT_EQ(table[1].keyMap, bit(KeyMap::K_B));
    // M1 already holds the region at 0x0000, so the new macro gets the next one, 0x1000, which is
    // region 1 in the check below.
    EXPECT_EQ(table[1].offset, 0x1000);
    EXPECT_EQ(gassin->macroRegion(0, 1).left(40), gassinStepBytes(gassinSteps(4, 0x30)));
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(gassin->saveCount(), 1);
    EXPECT_GT(commandCount(kCmdMacroRead), 0);
    // The list order differs from the table order: Local is second in the bind table but moves to
    // the top of the list.
    EXPECT_EQ(names(page->list()->rows()).first(), "Local");

    // Unbind it: off the controller, back in the SGassin cache only.
    choose(QStringLiteral("Local"), Choice::enableOrRemove);
    // The same menu choice now removes the binding, because the selected key is still the one at
    // A's place and Local already holds the B it sends. With a different key selected the choice
    // adds that key instead, as the test with four macros shows.
    table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(gassin->saveCount(), 2);
    auto cached = cache().macros(M::xinputMode);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_FALSE(cached[0].isActive);
    EXPECT_EQ(cached[0].lundenDatas, gassinSteps(4, 0x30));
    // The general cache is a separate instance; an unbound SGassin macro must not turn up there.
    EXPECT_TRUE(ControllerMacroCacheManager::shared().macros(M::xinputMode).isEmpty());

    // Rename the bound macro: the table under the new name, saved.
    gassin->clearRequests();
    page->renameEntered(rowOf(QStringLiteral("M1")), QStringLiteral("First"));
    scheduler.runUntilIdle();
    // The save has to be the last request, after the table with the new name was written.
    EXPECT_EQ(gassin->requests().last().cmd, kCmdSave);
    table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].nameText(), "First");
    EXPECT_EQ(memoryTable(), table);

    // Copy it: a cached, unbound copy with its steps; nothing sent.
    gassin->clearRequests();
    choose(QStringLiteral("First"), Choice::copy);
    const QString copyName = QStringLiteral("First") + L(QStringLiteral("副本"));
    cached = cache().macros(M::xinputMode);
    // Guards the lookup that follows: without a match, indexOf() would give -1 and the list would
    // be indexed out of range.
    ASSERT_TRUE(names(cached).contains(copyName));
    const auto copy = cached[names(cached).indexOf(copyName)];
    EXPECT_EQ(copy.model.keyMap, 0u);
    EXPECT_FALSE(copy.isActive);
    EXPECT_EQ(copy.lundenDatas, gassinSteps(2, 1));
    EXPECT_TRUE(gassin->requests().isEmpty());
    EXPECT_TRUE(names(page->list()->rows()).contains(copyName));

    // Delete the bound macro: an empty table, saved; the list keeps the cached ones.
    const int saves = gassin->saveCount();
    choose(QStringLiteral("First"), Choice::remove);
    EXPECT_TRUE(controllerTable().isEmpty());
    EXPECT_TRUE(memoryTable().isEmpty());
    // Compared with a count taken just before the choice, since the rename added a save of its
    // own.
    EXPECT_EQ(gassin->saveCount(), saves + 1);
    // Unlike unbinding, deleting does not move the macro to the cache, so First is gone from the
    // list while its copy stays.
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Local", copyName}));
}

// Starts with all four macro places taken. The first attempt has no key selected and the second
// has one, so each attempt meets a different refusal, and the missing key is reported even though
// the table is full as well.
TEST_F(SGassinMacroViewTest, AFifthMacroAndABindWithoutAKeyAreRefused)
{
    seedActive({gassinMacro(QStringLiteral("M1"), gassinSteps(1, 1), bit(KeyMap::K_A), 0x0000),
                gassinMacro(QStringLiteral("M2"), gassinSteps(1, 2), bit(KeyMap::K_B), 0x1000),
                gassinMacro(QStringLiteral("M3"), gassinSteps(1, 3), bit(KeyMap::K_X), 0x2000),
                gassinMacro(QStringLiteral("M4"), gassinSteps(1, 4), bit(KeyMap::K_Y), 0x3000)});
    cache().addMacro(gassinMacro(QStringLiteral("Fifth"), gassinSteps(2, 5)), M::xinputMode);
    open();
    const QByteArray blockBefore = gassin->block();
    choose(QStringLiteral("Fifth"), Choice::enableOrRemove);
    page->selectKey(Keys::Key_R4);
    choose(QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList({L(QStringLiteral("请选择按键")), L(QStringLiteral("最多支持4个宏"))}));
    // Both refusals must come before anything is sent: the request log stays empty and the
    // controller's block is unchanged byte for byte.
    EXPECT_TRUE(gassin->requests().isEmpty());
    EXPECT_EQ(gassin->block(), blockBefore);
    EXPECT_EQ(memoryTable().size(), 4);
    // One of the four takes the back key R4 (P4) as well.
    choose(QStringLiteral("M2"), Choice::enableOrRemove);
    // Choosing the entry for a bound macro with a new key selected widens its key map: the P4 bit
    // is added to the B bit, and M2 keeps its position in the table.
    EXPECT_EQ(controllerTable()[1].keyMap, bit(KeyMap::K_B) | bit(KeyMap::K_P4));
}

TEST_F(SGassinMacroViewTest, EditingABoundMacroWritesItsStepsSavesAndReadsBack)
{
    seedActive({gassinMacro(QStringLiteral("Edit"), gassinSteps(2, 1), bit(KeyMap::K_A), 0x2000)});
    open();
    page->editMacro(rowOf(QStringLiteral("Edit")));
    GamePadMacroRecordView *e = page->editor();
    ASSERT_TRUE(qobject_cast<SGassinMacroRecordView *>(e));
    ControllerMacroDataModel edited = e->model;
    // Only the step list is replaced and maxSteps in the copied model still says 2. The table is
    // expected to say 5, so the count must be taken from the steps when the macro is saved.
    edited.lundenDatas = gassinSteps(5, 0x40);
    ASSERT_TRUE(e->handlerDiss);
    // Calls the editor's closing callback directly with the edited macro, which hands the result
    // to the page without operating the editor's widgets.
    e->handlerDiss(edited);
    scheduler.runUntilIdle();
    const auto table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].keyMap, bit(KeyMap::K_A));
    // An edited macro stays in its region: 0x2000 before and after, so the new steps are looked
    // for in region 2.
    EXPECT_EQ(table[0].offset, 0x2000);
    EXPECT_EQ(table[0].maxSteps, 5);
    EXPECT_EQ(gassin->macroRegion(0, 2).left(50), gassinStepBytes(gassinSteps(5, 0x40)));
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(gassin->saveCount(), 1);
    // The save's answer reads the macros back.
    ASSERT_GT(commandCount(kCmdMacroRead), 0);
    EXPECT_EQ(page->activeMacros()[0].lundenDatas, gassinSteps(5, 0x40));
}

// A new macro recorded from the emulated controller's buttons: the
// recorder switches the SGassin's key reporting on while recording and off
// after, paddles and Home are not recorded, and the saved macro goes to the
// SGassin cache and the list.
TEST_F(SGassinMacroViewTest, ANewMacroIsRecordedFromTheControllersButtonsAndCached)
{
    open();
    // A Qt child widget counts as visible only when its ancestors are shown, so the page is shown
    // before the editor's visibility is checked.
    page->show();
    page->newMacroNamed(QStringLiteral("Rec"));
    auto *e = qobject_cast<SGassinMacroRecordView *>(page->editor());
    ASSERT_TRUE(e);
    ASSERT_TRUE(e->isVisible());
    EXPECT_TRUE(GamepadManager::shared().isRecordMacro);
    // One poll: 150 ms pass first so that the throttled request is let through, then 10 ms for the
    // answer to arrive.
    const auto poll = [this] {
        scheduler.advance(150);
        rig->hub->connectedGamepadDevice->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd);
        scheduler.advance(10);
    };
    poll();
    e->toggleRecording();
    EXPECT_TRUE(GamepadManager::shared().openGassinKey());
    EXPECT_TRUE(KData::shared().getKeyStatus);

    struct Press {
        quint32 bits;
    };
    // Each press is followed by a poll with no button held, so the recorder sees a release. Of the
    // four keys pressed only A and X should be recorded, which makes four entries: down and up for
    // each.
    const Press presses[] = {{bit(KeyMap::K_A)}, {0}, {bit(KeyMap::K_P1)}, {0}, {bit(KeyMap::K_Home)}, {0},
                             {bit(KeyMap::K_X)}, {0}};
    for (const Press &p : presses) {
        gassin->setButtons(p.bits);
        poll();
    }
    scheduler.advance(100);
    e->toggleRecording();
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());

    // Reduces the recording to "+name" and "-name" strings, leaving out the waiting times between
    // key changes.
    QStringList keys;
    for (const auto &i : e->items)
        if (i.keyState != PavlinKeyStatusEnum::KeyTime)
            keys << (i.keyState == PavlinKeyStatusEnum::KeyDown ? "+" : "-") + i.name;
    ASSERT_EQ(keys.size(), 4) << keys.join(" ").toStdString();
    // Compares a release with the press before it rather than with a fixed name, so the check does
    // not depend on how the key is labelled.
    EXPECT_EQ(keys[0], "+" + keys[1].mid(1));
    EXPECT_EQ(keys[2], "+" + keys[3].mid(1));
    // The recording must begin with a key, not with the time spent waiting for the first press.
    EXPECT_NE(e->items.first().keyState, PavlinKeyStatusEnum::KeyTime);

    e->saveMacro();
    scheduler.runUntilIdle();
    EXPECT_FALSE(GamepadManager::shared().isRecordMacro);
    const auto cached = cache().macros(M::xinputMode);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].model.nameText(), "Rec");
    EXPECT_EQ(cached[0].model.maxSteps, cached[0].lundenDatas.size());
    EXPECT_GE(cached[0].lundenDatas.size(), 3);
    EXPECT_TRUE(ControllerMacroCacheManager::shared().macros(M::xinputMode).isEmpty());
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Rec"}));
    EXPECT_EQ(gassin->saveCount(), 0); // an unbound macro stays on this computer
}

// A key the slot's key map sends as another key is marked and shows that
// key's picture; a back key that sends nothing, or a slot without a key
// map, marks nothing.
TEST_F(SGassinMacroViewTest, RemappedKeysShowTheKeyTheySend)
{
    // A reference into the shared slot record, so the changes below, including the flag cleared at
    // the end, are what the page sees on its next query.
    auto &map = SGassinConfigData::shared().currentSGassinConfig.mapKey;
    ASSERT_EQ(map.flag, recordTag);
    map.key[int(GpMapKey::mapKeyA)] = bit(KeyMap::K_X);
    map.key[int(GpMapKey::mapKeyP1)] = bit(KeyMap::K_N);
    open();
    // On X-input the key sending A is the one at B's place, and X is sent
    // by the key at Y's place.
    EXPECT_EQ(page->remappedKeys(), (QList<std::pair<int, int>>{{Keys::Key_B, Keys::Key_Y}}));
    KeyImageView *shown = nullptr;
    for (KeyImageView *v : page->keyViews())
        if (v->keyType() == Keys::Key_B)
            shown = v;
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->currentImageName(), QStringLiteral("mapping_X_Selection"));

    // Without the record tag the key map does not count, although its entries still hold the
    // remapping.
    map.flag = 0;
    EXPECT_TRUE(page->remappedKeys().isEmpty());
}

TEST_F(SGassinMacroViewTest, AMacroLeavingTheControllerLeavesNoRecordBehind)
{
    // Passes the page's operations as callbacks to a shared check, which can then run its sequence
    // without knowing this page's type.
    MacroTabDriver d;
    d.open = [this](const QList<ControllerMacroDataModel> &cached) {
        // The old page is destroyed before the cache and the tables are replaced, so each open()
        // starts from an empty controller and exactly the given cached macros.
        page.reset();
        cache().saveMacros(cached, M::xinputMode);
        seedActive({});
        open();
    };
    d.pick = [this](int key) { page->selectKey(key); };
    d.enableOrRemove = [this](const QString &name) { choose(name, Choice::enableOrRemove); };
    d.remove = [this](const QString &name) { choose(name, Choice::remove); };
    d.controllerTable = [this] { return controllerTable(); };
    d.memoryTable = [this] { return memoryTable(); };
    // The key at A's place sends B on X-input.
    expectNoStaleMacroRecord(d, Keys::Key_A, bit(KeyMap::K_B), Keys::Key_B);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}
