/*
 * Runs the macro tab against an emulated controller and compares what the page shows, what was
 * sent and what the controller saved. A test first fills the shared in-memory configuration or the
 * cache of unbound macros, then calls open(), which builds the page and lets its first reads
 * finish. Keys are picked with clickKey(), and menu actions go through choose(), which also runs
 * the scheduler until idle. Helpers decode the saved block from the table's byte layout, so the
 * stored state is checked apart from the page's own.
 */
#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProMacroView.h"

#include "device/ByteReader.h"
#include "gamepad/views/ControllerMacroList.h"
#include "kit/KCustomAlertView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Localizer.h"

#include <QCoreApplication>

namespace {

// Byte offset of the first slot's bind table in the controller's block. Its count is at 1140 and
// its entries at 1144, 1196, 1248 and 1300, which makes 216 bytes in all.
constexpr quint32 kTable = 1136;
// The flag carried by table and combo records. Clearing a combo zeroes its trigger and keys but
// leaves this value in place.
constexpr quint32 kValid = 0x20200911;

RecordMacroContent plinketProEntry(const QString &name, quint16 region, quint16 steps, quint32 keyMap)
{
    RecordMacroContent r;
    r.setNameText(name);
    r.offset = region;
    r.maxSteps = steps;
    r.keyMap = keyMap;
    return r;
}

// Makes a two-step macro that is bound to no key. Put in the cache before open(), it gives the
// page a row that can be enabled and the write some steps to send.
ControllerMacroDataModel cached(const QString &name)
{
    ControllerMacroDataModel m;
    m.model.setNameText(name);
    m.model.cyclesNum = 1;
    m.lundenDatas = {RecordContent{4, 1, 0, 0, 0}, RecordContent{4, 0, 0, 0, 30}};
    return m;
}

// The four bind-table entries as the controller holds them.
struct StoredEntry {
    QString name;
    quint32 keyMap = 0;
};
QList<StoredEntry> storedTable(const QByteArray &block, int *count = nullptr)
{
    if (count)
        *count = quint8(block.at(kTable + 4));
    QList<StoredEntry> out;
    // All four entries are decoded whatever the count says, so a name left behind in an unused
    // entry can be found. Callers that care about the count ask for it separately.
    for (int i = 0; i < 4; ++i) {
        const QByteArray bytes = block.mid(kTable + 8 + i * 52, 52);
        ByteReader reader(bytes);
        const RecordMacroContent r = RecordMacroContent::read(reader);
        out.append({r.nameText(), r.keyMap});
    }
    return out;
}

} // namespace

// The macro tab against the emulated controller, its macros written through
// the test's transport.
class PlinketProMacroViewTest : public PlinketProHubTest
{
public:
    // The cache outlives a single test, so it is emptied before and after each one. The shared
    // table starts without macros but with its flag set.
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        clearCache();
        table() = RecordMacroFunRecord{};
        table().flag = kValid;
    }
    void TearDown() override
    {
        // The page was built on the bare `config` pointer, so it goes before the base class tears
        // down.
        page.reset();
        clearCache();
        PlinketProHubTest::TearDown();
    }
    static void clearCache()
    {
        for (GamepadMode m : {GamepadMode::switchMode, GamepadMode::xinputMode})
            ControllerMacroCacheManager::plinketPro().saveMacros({}, m);
    }
    // Refers into the shared configuration rather than a copy: tests fill it before open(), and a
    // bind made through the page shows up here.
    static RecordMacroFunRecord &table() { return PlinketProConfigData::shared().currentPlinketProConfig.recordMacroFun; }

    void open()
    {
        page = std::make_unique<PlinketProMacroView>(config.get());
        page->resize(1100, 600);
        // Connected before tabShown(), so messages raised while the tab opens are collected too.
        QObject::connect(page.get(), &ControllerMacroTabPage::messageShown,
                         [this](const QString &t) { messages << t; });
        page->tabShown();
        scheduler.runUntilIdle();
    }
    // Rows are looked up by name each time, because an operation can rebuild the list and make an
    // earlier index stale. Gives the first match, or -1 if there is none.
    int row(const QString &name) const
    {
        const auto &rows = page->list()->rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows.at(i).model.nameText() == name)
                return i;
        return -1;
    }
    void choose(const QString &name, ControllerMacroTabPage::Choice choice)
    {
        const int r = row(name);
        // A failed ASSERT returns from choose() alone; the calling test carries on with its next
        // line.
        ASSERT_GE(r, 0) << name.toStdString();
        page->handleMenuChoice(r, choice);
        scheduler.runUntilIdle();
    }

    std::unique_ptr<PlinketProMacroView> page;
    QStringList messages;
};

// On X-input the controller stores X and Y, A and B the other way round.
TEST_F(PlinketProMacroViewTest, BindingOnXInputStoresTheExchangedKeyBit)
{
    struct Case {
        PlinketProKeyType key;
        quint32 bit;
    };
    // On Switch K_X is 0x10 and K_A is 0x2000. Here X has to be stored as 0x20 and A as 0x1000,
    // with Y and B taking the bits they leave.
    const QList<Case> cases{{PlinketProKeyType::Key_X, 0x20}, {PlinketProKeyType::Key_A, 0x1000},
                            {PlinketProKeyType::Key_Y, 0x10}, {PlinketProKeyType::Key_B, 0x2000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.key));
        fresh();
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        ControllerMacroCacheManager::plinketPro().addMacro(cached(QStringLiteral("m")), GamepadMode::xinputMode);
        open();
        page->clickKey(c.key);
        choose(QStringLiteral("m"), ControllerMacroTabPage::Choice::enableOrRemove);
        int count = 0;
        // Reads the saved block, so a bind that was written but not saved would not pass.
        const auto stored = storedTable(pro->savedBlock(), &count);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(stored.at(0).name, QStringLiteral("m"));
        EXPECT_EQ(stored.at(0).keyMap, c.bit);
        EXPECT_EQ(table().record[0].keyMap, c.bit);
        // The page reads the macro back and shows it bound to the key.
        ASSERT_GE(row(QStringLiteral("m")), 0);
        EXPECT_TRUE(page->list()->rows().at(row(QStringLiteral("m"))).isActive);
    }
}

TEST_F(PlinketProMacroViewTest, AFifthMacroIsRefusedWithNothingSentWhileAnActiveOneTakesAnotherKey)
{
    const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
    // Fills every entry: regions 0, 4096, 8192 and 12288, with key bits 1, 2, 4 and 8. That leaves
    // a fifth macro neither an entry nor a region.
    for (int i = 0; i < 4; ++i)
        table().record[i] = plinketProEntry(names.at(i), quint16(i * 4096), 1, quint32(1) << i);
    table().totalCnt = 4;
    ControllerMacroCacheManager::plinketPro().addMacro(cached(QStringLiteral("e")), GamepadMode::switchMode);
    open();
    // The four bound macros and the cached one share a single list.
    ASSERT_EQ(page->list()->rows().size(), 5);

    page->clickKey(PlinketProKeyType::Key_L1);
    // Opening the tab already talks to the controller, so those reports are dropped before
    // checking that the refusal sends nothing.
    pro->clearRecorded();
    choose(QStringLiteral("e"), ControllerMacroTabPage::Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList{L(QStringLiteral("最多支持4个宏"))});
    EXPECT_TRUE(proReports().isEmpty());

    // This macro already has an entry, so the limit does not stop it. The picked key is added to
    // the one it has: 0x1 and L1's 0x400 give 0x401.
    choose(QStringLiteral("a"), ControllerMacroTabPage::Choice::enableOrRemove);
    EXPECT_FALSE(proReports().isEmpty());
    const auto stored = storedTable(pro->savedBlock());
    const quint32 l1 = PlinketProComboManager::keyValue(KeyMap::K_L1, false);
    EXPECT_EQ(stored.at(0).keyMap, 0x1u | l1);
}

TEST_F(PlinketProMacroViewTest, EnablingWithNoKeyPickedAsksForAKeyAndWritesNothing)
{
    ControllerMacroCacheManager::plinketPro().addMacro(cached(QStringLiteral("m")), GamepadMode::switchMode);
    open();
    pro->clearRecorded();
    // No clickKey() came before this, so the page has no key to bind and must stop at the message.
    choose(QStringLiteral("m"), ControllerMacroTabPage::Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList{L(QStringLiteral("请选择按键"))});
    EXPECT_TRUE(proReports().isEmpty());
    EXPECT_EQ(pro->saves(), 0);
}

TEST_F(PlinketProMacroViewTest, RenamingOrDeletingABoundMacroRewritesTheTable)
{
    table().record[0] = plinketProEntry(QStringLiteral("a"), 0, 1, 0x10);
    table().record[1] = plinketProEntry(QStringLiteral("b"), 4096, 1, 0x20);
    table().totalCnt = 2;
    open();

    page->renameEntered(row(QStringLiteral("a")), QStringLiteral("z"));
    scheduler.runUntilIdle();
    int count = 0;
    auto stored = storedTable(pro->savedBlock(), &count);
    // A rename keeps the number of macros. The names are then searched across all entries, so the
    // check does not depend on their order.
    EXPECT_EQ(count, 2);
    QStringList names;
    for (const auto &s : stored)
        names << s.name;
    EXPECT_TRUE(names.contains(QStringLiteral("z")));
    EXPECT_FALSE(names.contains(QStringLiteral("a")));

    // A delete waits for the user's confirmation.
    const auto confirmDelete = [this](bool confirm) {
        auto *alert = page->findChild<KCustomAlertView *>(QStringLiteral("macroDeleteConfirm"));
        ASSERT_TRUE(alert);
        confirm ? alert->confirmAction() : alert->cancelAction();
        // Deferred deletes are not handled without an event loop, so they are sent by hand.
        // Otherwise the next findChild() could return the alert already answered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
    };
    // The rename has saved once already, so a cancelled delete is judged by the count not moving,
    // not by zero.
    const int savesBefore = pro->saves();
    choose(QStringLiteral("b"), ControllerMacroTabPage::Choice::remove);
    confirmDelete(false);
    EXPECT_EQ(pro->saves(), savesBefore);
    ASSERT_GE(row(QStringLiteral("b")), 0);
    choose(QStringLiteral("b"), ControllerMacroTabPage::Choice::remove);
    confirmDelete(true);
    stored = storedTable(pro->savedBlock(), &count);
    EXPECT_EQ(count, 1);
    names.clear();
    for (const auto &s : stored)
        names << s.name;
    // The search includes entries beyond the count, so the deleted name must be gone from the
    // vacated entry as well.
    EXPECT_EQ(names.count(QStringLiteral("b")), 0);
    EXPECT_EQ(names.count(QStringLiteral("z")), 1);
    // The macros left on the controller are read back.
    ASSERT_GE(row(QStringLiteral("z")), 0);
    EXPECT_EQ(row(QStringLiteral("b")), -1);
}

TEST_F(PlinketProMacroViewTest, BindingToAComboTriggerSwitchesTheComboOffAfterTheMacroIsWritten)
{
    // On Switch the Key_X button sends K_Y.
    const quint32 trigger = PlinketProComboManager::keyValue(KeyMap::K_Y, false);
    // Taken by reference, so the checks after the bind see what the page did to the shared combo.
    ComboContent &combo = PlinketProConfigData::shared().currentPlinketProConfig.comboConfig.comboInfo[1];
    combo.flag = kValid;
    combo.triggerPhysicalkey = trigger;
    combo.comboKeymask = {0x10, 0x20, 0, 0, 0, 0};
    ControllerMacroCacheManager::plinketPro().addMacro(cached(QStringLiteral("m")), GamepadMode::switchMode);
    open();
    page->clickKey(PlinketProKeyType::Key_X);
    pro->clearRecorded();
    choose(QStringLiteral("m"), ControllerMacroTabPage::Choice::enableOrRemove);

    EXPECT_EQ(combo.triggerPhysicalkey, 0u);
    EXPECT_EQ(combo.comboKeymask, (std::array<quint32, 6>{}));
    // A combo entry is 32 bytes: the flag, the trigger and six key masks of four bytes each. The
    // first three words are read back here.
    const quint32 at = PlinketProComboManager::comboEntryOffset(1);
    const QByteArray comboBytes = pro->savedBlock().mid(at, 32);
    ByteReader r(comboBytes);
    EXPECT_EQ(r.u32(), kValid);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), 0u);
    // The table went first, the combo after it.
    qsizetype tableAt = -1, comboAt = -1;
    const auto reports = proReports();
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const GamepadHeader h = headerOf(reports.at(i));
        // The table goes out in several pieces; the one at its start is searched for, and the
        // first such report is kept. For the combo the last match is kept.
        if (h.cmd == 1 && h.offset == kTable && tableAt < 0)
            tableAt = i;
        if (h.cmd == 1 && h.offset == at)
            comboAt = i;
    }
    ASSERT_GE(tableAt, 0);
    // This also fails if no combo write was found, since comboAt is then still -1.
    EXPECT_GT(comboAt, tableAt);
    EXPECT_EQ(storedTable(pro->savedBlock()).at(0).keyMap, trigger);
}

TEST_F(PlinketProMacroViewTest, KeyButtonsMarkRemappedBoundAndComboKeysAndTellWhatTheyDo)
{
    // On Switch the Key_A button sends K_B, so the macro is bound to K_B in order to appear on
    // that button.
    table().record[0] = plinketProEntry(QStringLiteral("jump"), 0, 1, PlinketProComboManager::keyValue(KeyMap::K_B, false));
    // Every position sends its own key but the down key, which sends up.
    auto &map = PlinketProConfigData::shared().currentPlinketProConfig.mapKey;
    const auto &positions = PlinketProComboManager::positions(false);
    // The fill matters because a position that sends another key counts as changed; with it, Down
    // is the one remapped key.
    for (std::size_t p = 0; p < positions.size(); ++p)
        map.key[p] = positions[p] == KeyMap::K_Down ? quint32(KeyMap::K_Up) : quint32(positions[p]);
    open();
    PlinketProButtonView *a = nullptr;
    PlinketProButtonView *up = nullptr;
    PlinketProButtonView *down = nullptr;
    for (PlinketProButtonView *b : page->buttons()) {
        if (b->type() == PlinketProKeyType::Key_A)
            a = b; // sends K_B on Switch
        if (b->type() == PlinketProKeyType::Key_Up)
            up = b;
        if (b->type() == PlinketProKeyType::Key_Down)
            down = b;
    }
    ASSERT_TRUE(a && up && down);
    // Key_A is marked for its macro although it still sends its own key, and Down for its remap.
    // Up stays unmarked: being the target of another key's remap does not count.
    EXPECT_TRUE(a->isChangeKey);
    EXPECT_TRUE(down->isChangeKey);
    EXPECT_FALSE(up->isChangeKey);
    // A caption has two parts, the kind of assignment and its title. For Down the title is that of
    // the key it sends, not its own.
    EXPECT_EQ(page->captionFor(PlinketProKeyType::Key_Down),
              (QStringList{L(QStringLiteral("键位")), PlinketProKeys::layoutInfo(PlinketProKeyType::Key_Up).title}));
    // The macro's name takes the place of the key that the button would otherwise send.
    EXPECT_EQ(page->captionFor(PlinketProKeyType::Key_A),
              (QStringList{L(QStringLiteral("宏功能")), QStringLiteral("jump")}));
    // An unmarked key still gets a caption, of the plain key kind.
    EXPECT_EQ(page->captionFor(PlinketProKeyType::Key_Up).first(), L(QStringLiteral("键位")));
}
