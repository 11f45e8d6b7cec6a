/*
 * Runs the macro tab against an emulated controller and checks that three stores agree: the bind
 * table in the controller's block, the table in the shared current profile, and the cache of
 * macros. A test seeds the first two with seedActive() and fills the cache directly, opens the
 * tab, and acts through its menu and rename handlers. The scheduler is then run until idle so that
 * the requests finish. The recorded commands show the order of the traffic, while storedTable()
 * decodes the block into entries. Seeding must come before open(), which by default forgets the
 * opening read so that later counts cover the tested action alone.
 */
#include "PlinketHubFixture.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxMacroView.h"

#include "device/ByteReader.h"
#include "device/KData.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroList.h"
#include "models/plinket/PlinketKeyViews.h"
#include "kit/KCustomAlertView.h"
#include "kit/KeyPictureButtons.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "platform/Localizer.h"
#include "support/ControllerMacroTestData.h"
#include "support/StaleMacroCheck.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>

#include <algorithm>
#include <memory>

namespace {

using XK = PlinketXboxKeyType;
using M = GamepadMode;
using Choice = ControllerMacroTabPage::Choice;
using namespace ControllerMacroTestData;

constexpr quint32 kTable = 1676; // slot 0's bind table in the block
// Command words as the emulated Plinket records them; the tests compare their order and their
// number.
constexpr quint16 kWrite = 0x0001;
constexpr quint16 kSave = 0x0006;
constexpr quint16 kStepRead = 0x0102;
constexpr quint16 kStepWrite = 0x0103;
constexpr quint16 kErase = 0x0104;

// The key's value as it stands in a record's keyMap. Values are ORed when one macro sits on
// several keys, such as K_B and K_L1.
quint32 bit(KeyMap k) { return quint32(rawValue(k)); }

// Slot 0's bind table as the controller holds it: all four entries and
// the count.
struct StoredTable {
    // Kept apart from the entries, because the table has four entries whatever the count says.
    int count = 0;
    QList<RecordMacroContent> entries;
    QStringList names() const
    {
        QStringList n;
        for (const auto &e : entries)
            n << e.nameText();
        return n;
    }
};

// Decodes the table from the raw block: the count is byte 4 of an 8-byte head, and the entries
// follow at 52 bytes apiece, so entry 1 starts at 1676 + 8 + 52 = 1736.
StoredTable storedTable(const QByteArray &block)
{
    StoredTable t;
    // Through quint8, because a plain char may be signed and would turn a large byte into a
    // negative count.
    t.count = quint8(block.at(kTable + 4));
    // Reads past the count on purpose, so that a record left behind in an unused entry shows up in
    // names().
    for (int i = 0; i < 4; ++i) {
        const QByteArray bytes = block.mid(kTable + 8 + i * RecordMacroContent::size, RecordMacroContent::size);
        ByteReader reader(bytes);
        t.entries.append(RecordMacroContent::read(reader));
    }
    return t;
}

} // namespace

// The PlinketXbox macro tab made by the function tab registry, against the
// emulated Plinket through the real hub: X-input, slot 0, the profile
// active on the controller unless a test says otherwise.
class PlinketXboxMacroViewTest : public PlinketHubTest
{
public:
    void SetUp() override
    {
        PlinketHubTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself before using the emulated device.
        if (HasFatalFailure())
            return;
        // The cache outlives a test; macros left in it would appear as extra rows in the next one.
        cache().saveMacros({}, M::xinputMode);
        KSaveKeyData::shared().isNeedSync = true;
        config() = GamepadSlotConfig::defaultConfig(M::xinputMode);
        config().recordMacroFun.flag = recordTag;
    }

    void TearDown() override
    {
        // The page goes before the cache and the profile it works on are reset.
        page.reset();
        cache().saveMacros({}, M::xinputMode);
        KSaveKeyData::shared().isNeedSync = true;
        config() = GamepadSlotConfig::defaultConfig();
        // clickKey() leaves the picked key in a shared manager, where the next test would find it.
        GamepadManager::shared().currentKey = KeyMap::K_N;
        GamepadManager::shared().controlNeedStop = false;
        PlinketHubTest::TearDown();
    }

    static ControllerMacroCacheManager &cache() { return plinketMacroCache(); }
    // Returns a reference, so tests change the shared profile itself and not a copy.
    static GamepadSlotConfig &config() { return KSaveGamepadData::shared().currentGamepadConfig; }

    // Macros bound on the controller's slot 0 and in the slot the page edits.
    void seedActive(const QList<ControllerMacroDataModel> &macros)
    {
        QList<RecordMacroContent> records;
        for (const auto &m : macros) {
            records.append(m.model);
            // A region is 0x1000 bytes of FF with the steps laid over its front. The region index
            // is the offset divided by that size, so offset 0x2000 lands in region 2.
            QByteArray region(0x1000, char(0xFF));
            region.replace(0, stepBytes(m.lundenDatas).size(), stepBytes(m.lundenDatas));
            plinket->setMacroRegion(0, m.model.offset / 0x1000, region);
        }
        QByteArray block = plinket->block();
        QList<RecordMacroContent> four = records;
        while (four.size() < 4)
            four.append(ControllerMacroDataModel::emptyHeader());
        QByteArray table = ControllerMacroLayout::bindTableBytes(four);
        // The four entries include blank ones added as padding, so the count is set here to the
        // number of macros really seeded.
        table[4] = char(records.size());
        block.replace(kTable, table.size(), table);
        plinket->setBlock(block);
        auto &t = config().recordMacroFun;
        // Starting from the default record drops entries that an earlier case of the same test
        // left in the profile.
        t = RecordMacroFunRecord::defaultRecord();
        t.flag = recordTag;
        t.totalCnt = quint8(records.size());
        for (int i = 0; i < records.size(); ++i)
            t.record[i] = records.at(i);
    }

    QList<RecordMacroContent> memoryTable() const { return tableRecords(config().recordMacroFun); }

    // Opens the tab; with `forget` the traffic of its opening read is
    // forgotten.
    void open(bool forget = true)
    {
        // Made without a parent, so the unique_ptr below is the page's one owner.
        FunctionTabPage *made = FunctionTabPages::make(QStringLiteral("plinket"), FunctionType::lundenMacro, nullptr);
        page.reset(qobject_cast<PlinketXboxMacroView *>(made));
        ASSERT_TRUE(page);
        page->resize(1100, 600);
        // Messages are collected for the tests to compare. The lambda captures the fixture, which
        // outlives the page, and the connection ends with the page.
        QObject::connect(page.get(), &ControllerMacroTabPage::messageShown,
                         [this](const QString &t) { messages << t; });
        page->show();
        // No function page surrounds the tab here, so the test itself tells it that it is on
        // screen.
        page->tabShown();
        run();
        // Pass false to keep the opening traffic, for a test that must prove the opening itself
        // sends nothing.
        if (forget)
            plinket->clearRequests();
    }

    // Finishes the scheduled transfer work first, then delivers the Qt events it queued.
    void run()
    {
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
    }

    // Rows change order with the picked key, so tests look a macro up by name each time. The
    // result is -1 when it is not listed.
    int rowOf(const QString &name) const { return int(names(page->list()->rows()).indexOf(name)); }

    // With `settle` false the call returns while the transfer is still under way, which lets a
    // test act in the middle of it.
    void choose(const QString &name, Choice c, bool settle = true)
    {
        const int row = rowOf(name);
        ASSERT_GE(row, 0) << name.toStdString();
        page->handleMenuChoice(row, c);
        if (settle)
            run();
    }

    // Deletes the macro named `name` through the row menu and its
    // confirmation.
    void deleteConfirmed(const QString &name)
    {
        choose(name, Choice::remove);
        auto *alert = page->findChild<KCustomAlertView *>(QStringLiteral("macroDeleteConfirm"));
        ASSERT_TRUE(alert);
        alert->confirmAction();
        // processEvents() called outside an event loop does not carry out deleteLater(), so
        // deferred deletes are sent explicitly. Otherwise a closed alert could still be found by
        // name at the next deletion.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        run();
    }

    // Commands in the order they were recorded since the last clearRequests().
    QList<quint16> commands() const
    {
        QList<quint16> c;
        for (const auto &r : plinket->requests())
            c << r.cmd;
        return c;
    }

    PlinketButtonView *button(XK key) const
    {
        for (PlinketButtonView *b : page->buttons())
            if (b->type() == key)
                return b;
        return nullptr;
    }

    std::unique_ptr<PlinketXboxMacroView> page;
    QStringList messages;
};

TEST_F(PlinketXboxMacroViewTest, BindingACachedMacroWritesTableEraseAndStepsThenSavesAndReadsOnce)
{
    const auto s = steps(5, 0x10);
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x0000)});
    // A cached copy still naming the region of the bound macro.
    cache().addMacro(macro(QStringLiteral("Combo"), s, 0, 0x0000), M::xinputMode);
    open();
    // With no key picked, the controller's macro is listed ahead of the cached one.
    EXPECT_EQ(names(page->list()->rows()), QStringList({"Held", "Combo"}));
    EXPECT_EQ(page->activeMacros().size(), 1);

    // Binding uses the key held in the shared manager, so a key has to be picked before the menu
    // choice.
    page->clickKey(XK::Key_A);
    EXPECT_EQ(GamepadManager::shared().currentKey, KeyMap::K_A);
    choose(QStringLiteral("Combo"), Choice::enableOrRemove);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();

    const StoredTable table = storedTable(plinket->block());
    EXPECT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[1].nameText(), "Combo");
    EXPECT_EQ(table.entries[1].keyMap, bit(KeyMap::K_A));
    EXPECT_EQ(table.entries[1].offset, 0x1000); // a free region, not the bound macro's
    EXPECT_EQ(table.entries[1].maxSteps, 5);
    EXPECT_EQ(table.entries[1].gamepadMode, quint8(rawValue(M::xinputMode)));
    // A step takes 10 bytes, so five steps fill the first 50 bytes of region 1, the one at offset
    // 0x1000.
    EXPECT_EQ(plinket->macroRegion(0, 1).left(50), stepBytes(s));
    // The bound macro's 20 bytes must survive, which shows that the erase hit the new region and
    // not region 0.
    EXPECT_EQ(plinket->macroRegion(0, 0).left(20), stepBytes(steps(2, 0x40)));
    // The profile in memory holds just the counted entries, so the two blank ones of the
    // controller's table are left out.
    EXPECT_EQ(memoryTable(), table.entries.mid(0, 2));

    // The combined write, one save, then one read of both macros.
    const QList<quint16> c = commands();
    ASSERT_FALSE(c.isEmpty());
    EXPECT_EQ(c.first(), kWrite);
    // Table, erase, steps, save and read must follow in that order. indexOf() gives -1 for a
    // command never sent, so a missing erase fails here instead of passing unnoticed.
    EXPECT_LT(c.lastIndexOf(kWrite), c.indexOf(kErase));
    EXPECT_LT(c.indexOf(kErase), c.indexOf(kStepWrite));
    EXPECT_EQ(c.count(kErase), 1);
    EXPECT_EQ(c.count(kSave), 1);
    EXPECT_LT(c.lastIndexOf(kStepWrite), c.indexOf(kSave));
    EXPECT_LT(c.indexOf(kSave), c.indexOf(kStepRead));
    EXPECT_EQ(c.count(kStepRead), 3); // 20 and 50 bytes: one piece and two
    // Once reading back has begun, nothing more may be written.
    EXPECT_EQ(c.mid(c.indexOf(kStepRead)).count(kWrite), 0);
    EXPECT_EQ(plinket->saveCount(), 1);
    // The save's answer slot is free again once answered.
    EXPECT_FALSE(manager->handlerCustomSaveDataCmd);

    ASSERT_EQ(page->activeMacros().size(), 2);
    // The steps come from the read after the save, so they match only if the write and the read
    // agree.
    EXPECT_EQ(page->activeMacros()[1].lundenDatas, s);
    EXPECT_EQ(names(page->list()->rows()).first(), "Combo"); // bound to the picked key: first
    EXPECT_TRUE(page->litKeys().contains(XK::Key_A));
    EXPECT_EQ(page->tooltipFor(XK::Key_A), QStringList({L(QStringLiteral("宏功能")), QStringLiteral("Combo")}));
}

TEST_F(PlinketXboxMacroViewTest, AFifthMacroIsRefusedWithNothingSentWhileAnotherKeyOnOneOfTheFourIsTaken)
{
    seedActive({macro(QStringLiteral("M1"), steps(1, 1), bit(KeyMap::K_A), 0x0000),
                macro(QStringLiteral("M2"), steps(1, 2), bit(KeyMap::K_B), 0x1000),
                macro(QStringLiteral("M3"), steps(1, 3), bit(KeyMap::K_X), 0x2000),
                macro(QStringLiteral("M4"), steps(1, 4), bit(KeyMap::K_Y), 0x3000)});
    cache().addMacro(macro(QStringLiteral("Fifth"), steps(2, 5)), M::xinputMode);
    open();
    const QByteArray before = plinket->block();

    // Key_L has no macro yet, so binding the cached macro to it would need a fifth entry.
    page->clickKey(XK::Key_L);
    choose(QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList({L(QStringLiteral("最多支持4个宏"))}));
    // The limit is checked before any traffic, so the controller, the profile and the cache are
    // all untouched.
    EXPECT_TRUE(plinket->requests().isEmpty());
    EXPECT_EQ(plinket->block(), before);
    EXPECT_EQ(memoryTable().size(), 4);
    EXPECT_EQ(names(cache().macros(M::xinputMode)), QStringList({"Fifth"}));

    // M2 already has an entry, so another key just adds a bit to its keyMap. The count stays at 4
    // and the limit does not apply.
    choose(QStringLiteral("M2"), Choice::enableOrRemove);
    const StoredTable table = storedTable(plinket->block());
    EXPECT_EQ(table.count, 4);
    EXPECT_EQ(table.entries[1].keyMap, bit(KeyMap::K_B) | bit(KeyMap::K_L1));
    EXPECT_EQ(table.entries[1].offset, 0x1000);
    EXPECT_EQ(plinket->saveCount(), 1);
}

// Rename and delete of a macro on the controller rewrite the whole table:
// four entries, the count naming the macros left on it; then save and read.
TEST_F(PlinketXboxMacroViewTest, RenameAndDeleteRewriteAFourEntryTableCountingTheControllerMacros)
{
    struct Case {
        const char *what;
        QList<ControllerMacroDataModel> seeded;
        // The action gets the fixture as an argument, so the lambdas in the table capture nothing.
        std::function<void(PlinketXboxMacroViewTest &)> act;
        int count;
        QStringList stored; // the four entries' names
        QStringList listed;
    };
    const auto s1 = steps(2, 1);
    const auto s2 = steps(3, 2);
    const Case cases[] = {
        {"rename",
         {macro(QStringLiteral("M1"), s1, bit(KeyMap::K_A), 0x0000),
          macro(QStringLiteral("M2"), s2, bit(KeyMap::K_B), 0x1000)},
         [](PlinketXboxMacroViewTest &t) {
             // renameEntered() takes the new name directly, without the dialog, and does not wait
             // for the transfer; hence the run() after it.
             t.page->renameEntered(t.rowOf(QStringLiteral("M1")), QStringLiteral("First"));
             t.run();
         },
         2,
         {"First", "M2", "", ""},
         {"First", "M2"}},
        {"delete one of two",
         {macro(QStringLiteral("M1"), s1, bit(KeyMap::K_A), 0x0000),
          macro(QStringLiteral("M2"), s2, bit(KeyMap::K_B), 0x1000)},
         [](PlinketXboxMacroViewTest &t) { t.deleteConfirmed(QStringLiteral("M1")); },
         1,
         {"M2", "", "", ""},
         {"M2"}},
        {"delete the only one",
         {macro(QStringLiteral("M1"), s1, bit(KeyMap::K_A), 0x0000)},
         [](PlinketXboxMacroViewTest &t) { t.deleteConfirmed(QStringLiteral("M1")); },
         0,
         {"", "", "", ""},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Cached macros would add rows to the list, and the lists expected here name the
        // controller's macros alone.
        cache().saveMacros({}, M::xinputMode);
        seedActive(c.seeded);
        open();
        c.act(*this);
        run();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
        const StoredTable table = storedTable(plinket->block());
        EXPECT_EQ(table.count, c.count);
        // All four names are compared. After M1 is deleted M2 has moved up to entry 0, and the
        // entry it left must be blank.
        EXPECT_EQ(table.names(), c.stored);
        EXPECT_EQ(memoryTable(), table.entries.mid(0, c.count));
        EXPECT_EQ(config().recordMacroFun.totalCnt, c.count);
        // The table alone (216 bytes in 46-byte pieces), the save, then
        // one read of what is left.
        const QList<quint16> cmds = commands();
        // 216 / 46 is a little under 4.7, so the table takes five pieces.
        EXPECT_EQ(cmds.count(kWrite), 5);
        // A rename or a deletion leaves the step regions alone, so nothing is erased.
        EXPECT_EQ(cmds.count(kErase), 0);
        EXPECT_EQ(cmds.count(kSave), 1);
        // The five table pieces hold positions 0 to 4, so position 5 means the save comes right
        // after the last of them.
        EXPECT_EQ(cmds.indexOf(kSave), 5);
        // Steps are read back exactly when macros remain; after the only one is deleted there must
        // be no step read.
        EXPECT_EQ(cmds.mid(6).count(kStepRead) > 0, c.count > 0);
        EXPECT_EQ(names(page->list()->rows()), c.listed);
        EXPECT_EQ(int(page->activeMacros().size()), c.count);
        // The old name must not turn up in the cache, neither through the rename nor as a leftover
        // of the deletion.
        EXPECT_FALSE(names(cache().macros(M::xinputMode)).contains(QStringLiteral("M1")));
        // The next case seeds the same emulated controller again, so the page that works on it
        // goes first.
        page.reset();
        messages.clear();
        plinket->clearRequests();
    }
}

// A write the controller refuses or never answers leaves the controller's
// table, the page's table and the cache as they were and sends no save; a
// fresh bind afterwards goes through.
TEST_F(PlinketXboxMacroViewTest, AFailedBindChangesNeitherTableNorCacheAndSendsNoSave)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedPlinket &)> fault;
    };
    // Held and Combo make a table of 112 bytes, which is three pieces of at most 46. Answer 1 is
    // therefore inside the table and answer 4 is the erase, and a limit of 3 lets the whole table
    // be answered before the silence.
    const Case cases[] = {
        {"error answer to the table", [](EmulatedPlinket &p) { p.setErrorAnswer(1); }},
        // The table is three pieces (8 + 2 x 52 bytes), then the erase.
        {"error answer to the erase", [](EmulatedPlinket &p) { p.setErrorAnswer(4); }},
        {"silent after the table", [](EmulatedPlinket &p) { p.setAnswerLimit(3); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x0000)});
        cache().saveMacros({}, M::xinputMode);
        cache().addMacro(macro(QStringLiteral("Combo"), steps(5, 0x10)), M::xinputMode);
        open();
        const QByteArray before = plinket->block();
        const QList<RecordMacroContent> memoryBefore = memoryTable();
        const auto cachedBefore = cache().macros(M::xinputMode);
        // The emulated controller is shared by the cases and its save count keeps growing, so the
        // checks compare with this starting value.
        const int savesBefore = plinket->saveCount();

        c.fault(*plinket);
        // The opening read was answered too; the count restarts here so that answer 1 is the first
        // piece of the bind.
        plinket->resetAnswerCount();
        page->clickKey(XK::Key_A);
        choose(QStringLiteral("Combo"), Choice::enableOrRemove);
        EXPECT_EQ(messages.size(), 1);
        // A failure has to end the transfer as well, or the retry below would be turned away as
        // busy.
        EXPECT_FALSE(page->isTransferring());
        EXPECT_EQ(plinket->saveCount(), savesBefore);
        EXPECT_FALSE(commands().contains(kSave));
        // Holds even where all the table pieces were answered: a bind that breaks off later must
        // not leave the new entry in the block.
        EXPECT_EQ(plinket->block(), before);
        EXPECT_EQ(memoryTable(), memoryBefore);
        EXPECT_EQ(cache().macros(M::xinputMode), cachedBefore);
        EXPECT_EQ(names(page->list()->rows()), QStringList({"Held", "Combo"}));
        EXPECT_FALSE(page->litKeys().contains(XK::Key_A));
        // A handler left waiting for a save that was never sent could take the answer meant for a
        // later one.
        EXPECT_FALSE(manager->handlerCustomSaveDataCmd);

        // -1 lifts both faults, so the retry meets a controller that answers normally.
        plinket->setErrorAnswer(-1);
        plinket->setAnswerLimit(-1);
        plinket->resetAnswerCount();
        // A controller that fell silent was not read back either: the page
        // reads it again first (its "Read again").
        if (page->macrosUnread()) {
            page->readAgainButton()->click();
            run();
        }
        EXPECT_FALSE(page->macrosUnread());
        // Key_A is not clicked again; the retry relies on the pick made before the failure.
        choose(QStringLiteral("Combo"), Choice::enableOrRemove);
        EXPECT_EQ(storedTable(plinket->block()).count, 2);
        EXPECT_EQ(plinket->saveCount(), savesBefore + 1);
        page.reset();
        messages.clear();
        plinket->clearRequests();
    }
}

TEST_F(PlinketXboxMacroViewTest, ASecondWriteWhileOneRunsIsRefused)
{
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x0000)});
    cache().addMacro(macro(QStringLiteral("Combo"), steps(5, 0x10)), M::xinputMode);
    open();
    page->clickKey(XK::Key_A);
    // Not settled, so the bind is still running when the next two actions arrive.
    choose(QStringLiteral("Combo"), Choice::enableOrRemove, false);
    ASSERT_TRUE(page->isTransferring());
    choose(QStringLiteral("Held"), Choice::enableOrRemove, false);
    page->renameEntered(rowOf(QStringLiteral("Held")), QStringLiteral("Other"));
    // Two refusals, one for the menu choice and one for the rename, each with the same busy text.
    EXPECT_EQ(messages, QStringList(2, L(ChunkedTransfer::busyText())));
    run();
    const StoredTable table = storedTable(plinket->block());
    EXPECT_EQ(table.count, 2);
    // Held has kept its name, so the refused rename was dropped and not queued behind the running
    // bind.
    EXPECT_EQ(table.names().mid(0, 2), QStringList({"Held", "Combo"}));
    EXPECT_EQ(plinket->saveCount(), 1);
}

// A profile that is not the one active on the controller (or a slot the
// controller does not have) reads and writes nothing: the tab lists the
// cached macros and refuses binding with a message; cache-only actions work.
TEST_F(PlinketXboxMacroViewTest, AStoredProfileSendsNothingAndListsOnlyTheCachedMacros)
{
    struct Case {
        const char *what;
        bool needSync;
        ConfigSlotState slot;
    };
    // Each case breaks one of the two conditions and keeps the other, so either one alone must be
    // enough to block the traffic.
    const Case cases[] = {
        {"stored profile", false, ConfigSlotState::configSlot1},
        {"slot outside the controller's", true, ConfigSlotState::configSlotMax},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x0000)});
        cache().saveMacros({}, M::xinputMode);
        cache().addMacro(macro(QStringLiteral("Local"), steps(3, 0x10)), M::xinputMode);
        KSaveKeyData::shared().isNeedSync = c.needSync;
        GamepadManager::shared().currentSlot = c.slot;
        // Held stays in the profile's table during the test; the list must leave it out, and none
        // of the actions may change it.
        const QList<RecordMacroContent> memoryBefore = memoryTable();
        plinket->clearRequests();
        // The opening traffic is kept, so the empty request list checked below covers the opening
        // as well as the actions.
        open(false);
        EXPECT_EQ(names(page->list()->rows()), QStringList({"Local"}));
        EXPECT_TRUE(page->activeMacros().isEmpty());

        page->clickKey(XK::Key_A);
        choose(QStringLiteral("Local"), Choice::enableOrRemove);
        EXPECT_EQ(messages, QStringList({L(QStringLiteral("该配置未在手柄上启用，请先启用该配置再设置手柄上的宏"))}));
        // The copy makes two cached macros, the rename changes one of them and the deletion
        // removes it, so the copy is the one left.
        choose(QStringLiteral("Local"), Choice::copy);
        page->renameEntered(rowOf(QStringLiteral("Local")), QStringLiteral("Renamed"));
        EXPECT_EQ(names(cache().macros(M::xinputMode)).size(), 2);
        EXPECT_TRUE(names(cache().macros(M::xinputMode)).contains(QStringLiteral("Renamed")));
        deleteConfirmed(QStringLiteral("Renamed"));
        EXPECT_EQ(cache().macros(M::xinputMode).size(), 1);
        // Still the one message from the refused bind: copying, renaming and deleting raised none.
        EXPECT_EQ(messages.size(), 1);
        EXPECT_TRUE(plinket->requests().isEmpty());
        EXPECT_EQ(memoryTable(), memoryBefore);
        page.reset();
        messages.clear();
        // Put back before the next round. The slot matters most, as this class's TearDown does not
        // reset it.
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    }
}

TEST_F(PlinketXboxMacroViewTest, ACopyIsRefusedWhenItsNameIsTooLongOrAlreadyCached)
{
    const QString suffix = L(QStringLiteral("副本"));
    // The longest name whose copy still fits in 15 characters, and one more.
    const QString fits = QString(15 - suffix.size(), QLatin1Char('a'));
    const QString tooLong = fits + QLatin1Char('b');
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x0000)});
    cache().addMacro(macro(fits, steps(1, 1)), M::xinputMode);
    cache().addMacro(macro(tooLong, steps(1, 1)), M::xinputMode);
    open();

    choose(tooLong, Choice::copy);
    EXPECT_EQ(messages, QStringList({L(QStringLiteral("文件名过长"))}));
    choose(fits, Choice::copy);
    // The count is unchanged, so the first copy went through without a message; the same copy
    // again then clashes with the name just cached.
    EXPECT_EQ(messages.size(), 1);
    choose(fits, Choice::copy);
    EXPECT_EQ(messages.last(), L(QStringLiteral("已经存在")));

    // A controller macro's copy is a cached one, on no key.
    choose(QStringLiteral("Held"), Choice::copy);
    // A copy of the cached list, so the iterator found below stays valid.
    const auto cached = cache().macros(M::xinputMode);
    const auto copy = std::ranges::find_if(cached, [&suffix](const ControllerMacroDataModel &m) {
        return m.model.nameText() == QStringLiteral("Held") + suffix;
    });
    ASSERT_NE(copy, cached.end());
    EXPECT_EQ(copy->model.keyMap, 0u);
    EXPECT_FALSE(copy->isActive);
    EXPECT_EQ(copy->lundenDatas, steps(2, 0x40));
    // The steps of the controller's macro were read when the tab opened, so copying it needs no
    // traffic.
    EXPECT_TRUE(plinket->requests().isEmpty());
    EXPECT_EQ(cached.size(), 4); // the two names, the first's copy, the controller macro's copy
}

TEST_F(PlinketXboxMacroViewTest, AnEditedControllerMacroKeepsItsRegionAndIsReadBack)
{
    // Seeded in region 2 although regions 0 and 1 are free, so a macro moved to the first free
    // region would be noticed.
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(KeyMap::K_B), 0x2000)});
    open();
    page->editMacro(rowOf(QStringLiteral("Held")));
    ASSERT_TRUE(page->editor()->handlerDiss);
    ControllerMacroDataModel edited = page->list()->rows().first();
    // Only the steps are replaced. The test leaves the header as it was, so the 7 expected in
    // maxSteps has to be worked out from the new steps when the macro is written.
    edited.lundenDatas = steps(7, 0x60);
    // Called directly with the edited macro, in place of working the editor by hand.
    page->editor()->handlerDiss(edited);
    run();
    const StoredTable table = storedTable(plinket->block());
    EXPECT_EQ(table.count, 1);
    EXPECT_EQ(table.entries[0].offset, 0x2000);
    EXPECT_EQ(table.entries[0].maxSteps, 7);
    EXPECT_EQ(table.entries[0].keyMap, bit(KeyMap::K_B));
    // Seven steps of 10 bytes overwrite the region that held two.
    EXPECT_EQ(plinket->macroRegion(0, 2).left(70), stepBytes(steps(7, 0x60)));
    EXPECT_EQ(plinket->saveCount(), 1);
    ASSERT_EQ(page->activeMacros().size(), 1);
    EXPECT_EQ(page->activeMacros()[0].lundenDatas, steps(7, 0x60));
    page->editor()->close();
}

// Which keys light up and what their tooltips say, from the slot's key map
// on each platform.
TEST_F(PlinketXboxMacroViewTest, RemappedKeysLightTheirOwnKeyAndNameWhatTheySend)
{
    struct Case {
        const char *what;
        M platform;
        QList<std::pair<GpMapKey, quint32>> mapping;
        QList<XK> lit;
        XK hovered;
        QString title;
    };
    // The first two cases hold the same mapping: K_B on position A is the ordinary layout for
    // X-input and lights nothing, but on Switch it is a remap and lights Key_A with the title B.
    // The last two use values that also belong to other keys, so the title must name the stick
    // direction.
    const Case cases[] = {
        {"X-input's own face layout", M::xinputMode, {{GpMapKey::mapKeyA, bit(KeyMap::K_B)}}, {}, XK::Key_B, "A"},
        {"A sends B on Switch", M::switchMode, {{GpMapKey::mapKeyA, bit(KeyMap::K_B)}}, {XK::Key_A}, XK::Key_A, "B"},
        {"a back key holding nothing is skipped, not the end",
         M::switchMode,
         {{GpMapKey::mapKeyP1, 0}, {GpMapKey::mapKeyP2, bit(KeyMap::K_A)}},
         {XK::Key_PR},
         XK::Key_PR,
         "A"},
        {"Up sends the right stick left", M::switchMode, {{GpMapKey::mapKeyUp, 0x8000004}}, {XK::Key_Up}, XK::Key_Up,
         "RS Left"},
        {"left stick up shares K_P5's value", M::switchMode, {{GpMapKey::mapKeyDn, 0x100000}}, {XK::Key_Down},
         XK::Key_Down, "LS Up"},
        {"left stick right shares K_Star's value", M::switchMode, {{GpMapKey::mapKeyLf, 0x10000000}},
         {XK::Key_Left}, XK::Key_Left, "LS Right"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The platform decides which mappings count as changed, so it is set before the tab is
        // opened.
        GamepadManager::shared().currentPlatform = c.platform;
        config() = GamepadSlotConfig::defaultConfig(c.platform);
        // Only the listed positions are overwritten; the others keep the platform's defaults and
        // must not light.
        for (const auto &[position, value] : c.mapping)
            config().mapKey.key[std::size_t(rawValue(position))] = value;
        open();
        // The whole list is compared, so an extra lit key fails as much as a missing one.
        EXPECT_EQ(page->litKeys(), c.lit);
        PlinketButtonView *b = button(c.hovered);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->isChangeKey, c.lit.contains(c.hovered));
        b->hoverEnter();
        EXPECT_TRUE(page->tooltip()->isVisible());
        EXPECT_EQ(page->tooltip()->upString(), L(QStringLiteral("按键")));
        EXPECT_EQ(page->tooltip()->downString(), c.title);
        // No other key was entered in between, so leaving this one hides the tooltip.
        b->hoverLeave();
        EXPECT_FALSE(page->tooltip()->isVisible());
        EXPECT_TRUE(plinket->requests().isEmpty());
        page.reset();
    }
}

TEST_F(PlinketXboxMacroViewTest, KeysStartedByControllerMacrosLightAndTheTooltipFollowsThePointer)
{
    // Both macros start on K_X. The tooltip names First, the earlier entry of the table, and Key_Y
    // lights because First holds that key as well.
    seedActive({macro(QStringLiteral("First"), steps(1, 1), bit(KeyMap::K_X) | bit(KeyMap::K_Y), 0x0000),
                macro(QStringLiteral("Second"), steps(1, 2), bit(KeyMap::K_X), 0x1000)});
    // This macro names K_A but is not on the controller, so Key_A shows the plain key tooltip.
    cache().addMacro(macro(QStringLiteral("OnlyHere"), steps(1, 3), bit(KeyMap::K_A)), M::xinputMode);
    open();
    const QList<XK> lit = page->litKeys();
    EXPECT_TRUE(lit.contains(XK::Key_X));
    EXPECT_TRUE(lit.contains(XK::Key_Y));
    EXPECT_FALSE(lit.contains(XK::Key_A)); // a cached macro lights nothing
    EXPECT_EQ(page->tooltipFor(XK::Key_X), QStringList({L(QStringLiteral("宏功能")), QStringLiteral("First")}));
    EXPECT_EQ(page->tooltipFor(XK::Key_A)[0], L(QStringLiteral("按键")));

    // Leaving a key after the pointer entered another keeps the other's tooltip.
    button(XK::Key_X)->hoverEnter();
    button(XK::Key_A)->hoverEnter();
    // The leave event of X arrives after A was entered. Hiding the tooltip on any leave would wipe
    // out the one that now belongs to A.
    button(XK::Key_X)->hoverLeave();
    EXPECT_TRUE(page->tooltip()->isVisible());
    EXPECT_EQ(page->tooltip()->upString(), L(QStringLiteral("按键")));

    // The keyboard picks a key as the pointer does.
    PlinketButtonView *y = button(XK::Key_Y);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    // Sent straight to the button, so the test does not depend on keyboard focus.
    QCoreApplication::sendEvent(y, &space);
    EXPECT_EQ(GamepadManager::shared().currentKey, KeyMap::K_Y);
    EXPECT_EQ(page->titleLabel()->text(), PlinketXboxKeys::layoutInfo(XK::Key_Y).title);
    EXPECT_EQ(names(page->list()->rows()).first(), "First");

    // Coming back on screen, no key is picked.
    page->tabHidden();
    page->tabShown();
    run();
    EXPECT_EQ(GamepadManager::shared().currentKey, KeyMap::K_N);
    EXPECT_EQ(page->titleLabel()->text(), L(QStringLiteral("请选择按键")));
}

TEST_F(PlinketXboxMacroViewTest, AMacroLeavingTheControllerLeavesNoRecordBehind)
{
    // The steps of this check live in a shared helper that knows no page class. The driver hands
    // it this tab's actions and both tables as callbacks, with keys passed as plain int.
    MacroTabDriver d;
    d.open = [this](const QList<ControllerMacroDataModel> &cached) {
        // The old page is destroyed before the cache and the tables are replaced, so it cannot act
        // on the new contents.
        page.reset();
        cache().saveMacros(cached, M::xinputMode);
        // Seeding an empty list leaves four blank entries and a count of 0, so a record found
        // later was put there by the check itself.
        seedActive({});
        open();
    };
    d.pick = [this](int key) { page->clickKey(XK(key)); };
    d.enableOrRemove = [this](const QString &name) { choose(name, Choice::enableOrRemove); };
    d.remove = [this](const QString &name) { deleteConfirmed(name); };
    // Cut from the controller's own block and decoded by the same helper as the profile's table,
    // so the two results can be compared directly.
    d.controllerTable = [this] { return tableRecords(plinket->block().mid(kTable, RecordMacroFunRecord::size)); };
    d.memoryTable = [this] { return memoryTable(); };
    expectNoStaleMacroRecord(d, int(XK::Key_A), bit(KeyMap::K_A), int(XK::Key_B));
    // A refused action would leave the tables clean for the wrong reason, so there must have been
    // no message at all.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}
