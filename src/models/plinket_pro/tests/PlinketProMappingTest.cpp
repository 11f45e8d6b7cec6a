#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "models/plinket_pro/PlinketProMappingView.h"

#include "device/ByteReader.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

using K = KeyMap;
using PK = PlinketProKeyType;
constexpr quint32 kPlinketProFlag = 0x20200911;

// One request as the controller saw it: command, offset and its words.
struct Sent {
    quint16 cmd = 0;
    quint32 offset = 0;
    QList<quint32> words;
    friend bool operator==(const Sent &, const Sent &) = default;
};

void PrintTo(const Sent &s, std::ostream *os)
{
    *os << "{cmd " << s.cmd << " @" << s.offset << " [";
    for (quint32 w : s.words)
        *os << std::hex << "0x" << w << std::dec << ' ';
    *os << "]}";
}

Sent write(quint32 offset, QList<quint32> words) { return {1, offset, std::move(words)}; }
Sent save() { return {6, 0, {}}; }
// A single-word write followed by the block flag, the record flag and the save.
QList<Sent> committed(quint32 offset, quint32 value, quint32 recordFlag)
{
    return {write(offset, {value}), write(0, {kPlinketProFlag}), write(recordFlag, {kPlinketProFlag}), save()};
}

} // namespace

class PlinketProMappingTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        host = std::make_unique<QWidget>();
        host->resize(1000, 700);
        sendsItself();
        view = new PlinketProMappingView(config.get(), host.get());
        view->setGeometry(0, 0, 1000, 500);
        host->show();
    }
    void TearDown() override
    {
        host.reset();
        view = nullptr;
        GamepadManager::shared().controlNeedStop = false;
        PlinketProHubTest::TearDown();
    }
    void freshView()
    {
        TearDown();
        SetUp();
    }

    QList<Sent> sent() const
    {
        QList<Sent> out;
        for (const QByteArray &r : proReports()) {
            const GamepadHeader h = headerOf(r);
            Sent s{h.cmd, h.offset, {}};
            const QByteArray payload = r.mid(18, h.len);
            ByteReader words(payload);
            while (words.remaining() >= 4)
                s.words << words.u32();
            out << s;
        }
        return out;
    }

    // Clicks `button` on the controller picture, `target` in the picker and
    // confirms.
    void pick(PK button, PK target)
    {
        QTest::mouseClick(view->button(button), Qt::LeftButton);
        PlinketProChooseKeyView *picker = view->picker();
        ASSERT_NE(picker, nullptr);
        QTest::mouseClick(picker->keyView(target), Qt::LeftButton);
        QTest::mouseClick(picker->confirmBtn, Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
    }

    PlinketProSingleModel &slot() { return PlinketProConfigData::shared().currentPlinketProConfig; }
    // Every key of the edited slot sends itself on `platform`.
    void sendsItself(GamepadMode platform = GamepadMode::switchMode)
    {
        GamepadManager::shared().currentPlatform = platform;
        const auto &pos = PlinketProComboManager::positions(platform == GamepadMode::xinputMode);
        for (std::size_t p = 0; p < pos.size(); ++p)
            slot().mapKey.key[p] = quint32(pos[p]);
        if (view)
            view->refreshFromModel();
    }

    std::unique_ptr<QWidget> host;
    PlinketProMappingView *view = nullptr;
};

TEST_F(PlinketProMappingTest, BuildingTheTabHoldsThePollAndPlacesAMarkerPerKeyWithOne)
{
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    // Face, shoulder, stick-click, Select/Start, D-pad, P1-P5, screenshot, turbo.
    EXPECT_EQ(view->buttonViews.size(), 23);
    EXPECT_EQ(view->button(PK::Key_Up)->geometry(), QRect(237, 221, 43, 42));
    EXPECT_EQ(view->button(PK::Key_N), nullptr);
    EXPECT_TRUE(view->changedKeys().isEmpty());
    EXPECT_EQ(PlinketProMappingView::pictureName(), QStringLiteral("plinketPro_S_Home"));
}

// The clicked button's position gets the chosen key's or direction's value,
// then the block flag, the mapping record's flag (152) and the save; the
// slot in memory follows and the button is lit.
TEST_F(PlinketProMappingTest, APickIsWrittenFlaggedAndSaved)
{
    const struct {
        GamepadMode platform;
        PK button;
        PK target;
        int position;
        quint32 value;
    } cases[] = {
        {GamepadMode::switchMode, PK::Key_B, PK::Key_A, 0, 0x1000}, // K_A sends K_B
        {GamepadMode::switchMode, PK::Key_B, PK::Key_Joy_L_Up, 0, 0x100000},
        {GamepadMode::switchMode, PK::Key_B, PK::Key_Joy_L_Down, 0, 0x20000000},
        {GamepadMode::switchMode, PK::Key_B, PK::Key_Joy_L_Left, 0, 0x80000},
        {GamepadMode::switchMode, PK::Key_B, PK::Key_Joy_L_Right, 0, 0x10000000},
        {GamepadMode::switchMode, PK::Key_L1, PK::Key_Joy_R_Up, 4, 0x8000001},
        {GamepadMode::switchMode, PK::Key_L1, PK::Key_Joy_R_Down, 4, 0x8000002},
        {GamepadMode::switchMode, PK::Key_L1, PK::Key_Joy_R_Left, 4, 0x8000004},
        {GamepadMode::switchMode, PK::Key_L1, PK::Key_Joy_R_Right, 4, 0x8000008},
        {GamepadMode::switchMode, PK::Key_P1, PK::Key_Select, 18, 0x8},
        {GamepadMode::xinputMode, PK::Key_A, PK::Key_X, 1, 0x10},
        {GamepadMode::xinputMode, PK::Key_ScreenShot, PK::Key_Turbo, 23, 0x10000},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.button) << " -> " << int(c.target));
        freshView();
        sendsItself(c.platform);
        pick(c.button, c.target);
        const quint32 offset = 156 + 4 * quint32(c.position);
        EXPECT_EQ(sent(), committed(offset, c.value, 152));
        EXPECT_EQ(slot().mapKey.key[std::size_t(c.position)], c.value);
        EXPECT_EQ(pro->savedBlock().mid(int(offset), 4), pro->block().mid(int(offset), 4));
        EXPECT_EQ(view->changedKeys(), QList<PK>{c.button});
        EXPECT_TRUE(view->button(c.button)->isChangeKey);
        EXPECT_EQ(view->picker(), nullptr);
    }
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

TEST_F(PlinketProMappingTest, AComboTriggerHasItsComboClearedBeforeItIsRemapped)
{
    slot().comboConfig.comboInfo[1] = {kPlinketProFlag, 0x2000, {0x10, 0x20, 0, 0, 0, 0}};
    view->refreshButtons();
    EXPECT_EQ(view->changedKeys(), QList<PK>{PK::Key_B}); // K_A on Switch
    // (The picker offers a combo trigger its combo; the remap comes as a
    // mapping all the same.)
    view->applyMapping(K::K_A, K::K_B, PK::Key_A);
    scheduler.runUntilIdle();
    QList<Sent> expected{write(2372, {kPlinketProFlag, 0, 0, 0, 0, 0, 0, 0}), write(0, {kPlinketProFlag}), write(2336, {kPlinketProFlag}), save()};
    expected << committed(156, 0x1000, 152);
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(slot().comboConfig.comboInfo[1], (ComboContent{kPlinketProFlag, 0, {}}));
    EXPECT_EQ(slot().mapKey.key[0], 0x1000u);
    EXPECT_EQ(pro->saves(), 2);
}

// A combo's trigger leaves the macro bindings, and the tooltip turns from
// the macro to the combo.
TEST_F(PlinketProMappingTest, SavingAComboTakesItsTriggerOutOfTheMacroBindings)
{
    RecordMacroFunRecord &table = slot().recordMacroFun;
    table.flag = kPlinketProFlag;
    table.record[0].setNameText(QStringLiteral("Fire"));
    table.record[0].maxSteps = 2;
    table.record[0].keyMap = 0x2000 | 0x10; // K_A and K_X
    view->refreshButtons();
    EXPECT_EQ(view->changedKeys(), (QList<PK>{PK::Key_B, PK::Key_Y}));
    view->showTooltip(view->button(PK::Key_B), PK::Key_B, true);
    EXPECT_EQ(view->tooltipView->upString(), L(QStringLiteral("宏功能")));
    EXPECT_EQ(view->tooltipView->downString(), QStringLiteral("Fire"));

    QSignalSpy ended(view, &PlinketProMappingView::writeEnded);
    view->saveCombo(0, K::K_A, {K::K_X, K::K_Y});
    scheduler.runUntilIdle();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_EQ(ended.at(0).at(0).toString(), QString());
    const QList<Sent> all = sent();
    ASSERT_GE(all.size(), 6);
    EXPECT_EQ(all.mid(0, 4), (QList<Sent>{write(2340, {kPlinketProFlag, 0x2000, 0x10, 0x20, 0, 0, 0, 0}), write(0, {kPlinketProFlag}),
                                          write(2336, {kPlinketProFlag}), save()}));
    EXPECT_EQ(all.back(), save());
    EXPECT_EQ(table.record[0].keyMap, 0x10u);
    // The controller's bind table holds the unbound macro too.
    const auto stored = RecordMacroFunRecord::fromBytes(pro->block().mid(1136, RecordMacroFunRecord::size));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->record[0].keyMap, 0x10u);

    view->showTooltip(view->button(PK::Key_B), PK::Key_B, true);
    EXPECT_EQ(view->tooltipView->upString(), L(QStringLiteral("组合键")));
    EXPECT_EQ(view->tooltipView->downString(), QStringLiteral("X+Y"));
}

TEST_F(PlinketProMappingTest, TooltipNamesWhatAKeySendsAndStaysWithTheLastKeyEntered)
{
    sendsItself(GamepadMode::xinputMode);
    PlinketProButtonView *shot = view->button(PK::Key_ScreenShot);
    PlinketProButtonView *a = view->button(PK::Key_A);
    view->showTooltip(shot, PK::Key_ScreenShot, true);
    EXPECT_EQ(view->tooltipView->upString(), L(QStringLiteral("键位")));
    EXPECT_EQ(view->tooltipView->downString(), QStringLiteral("N"));
    slot().mapKey.key[1] = 0x100000; // K_A sends the left stick's up
    view->showTooltip(a, PK::Key_A, true);
    EXPECT_EQ(view->tooltipView->downString(), QStringLiteral("LS Up"));
    // Leaving the screenshot key after entering A keeps A's tooltip.
    view->showTooltip(shot, PK::Key_ScreenShot, false);
    EXPECT_FALSE(view->tooltipView->isHidden());
    EXPECT_EQ(view->currentTooltipButton, a);
    view->showTooltip(a, PK::Key_A, false);
    EXPECT_TRUE(view->tooltipView->isHidden());
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

// A write chain that fails shows its message and gives the slot its previous
// value back; nothing after the failed step is sent.
TEST_F(PlinketProMappingTest, AFailedWriteIsShownAndTheSlotGetsItsValueBack)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    QSignalSpy ended(view, &PlinketProMappingView::writeEnded);
    const quint32 before = slot().mapKey.key[0];
    slot().comboConfig.comboInfo[2] = {kPlinketProFlag, 0x2000, {0x10, 0, 0, 0, 0, 0}};
    pro->setSilent(true);
    view->applyMapping(K::K_A, K::K_B, PK::Key_A);
    scheduler.runUntilIdle();
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended.at(0).at(0).toString().isEmpty());
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_EQ(slot().mapKey.key[0], before);
    EXPECT_EQ(slot().comboConfig.comboInfo[2].triggerPhysicalkey, 0x2000u);
    EXPECT_TRUE(view->button(PK::Key_B)->isChangeKey);
    // Only the combo's clear went out (and its resends).
    for (const Sent &s : sent())
        EXPECT_EQ(s.offset, 2404u);

    // The mapping step failing alone.
    pro->setSilent(false);
    slot().comboConfig.comboInfo[2] = {};
    pro->clearRecorded();
    pro->setSilent(true);
    view->changeKeyIndex(K::K_X, K::K_Home);
    scheduler.runUntilIdle();
    EXPECT_EQ(ended.size(), 2);
    EXPECT_EQ(slot().mapKey.key[2], quint32(K::K_X));
    EXPECT_FALSE(view->button(PK::Key_Y)->isChangeKey);
}

// Changes made while an earlier one is still being written wait their turn:
// the chains share the block flag's request and would replace each other.
TEST_F(PlinketProMappingTest, ChangesMadeWhileOneIsWrittenFollowItInOrder)
{
    QSignalSpy ended(view, &PlinketProMappingView::writeEnded);
    view->changeKeyIndex(K::K_A, K::K_B);
    view->changeStickMapping(K::K_X, 0x80000);
    view->saveCombo(4, K::K_L1, {K::K_R1});
    scheduler.runUntilIdle();
    ASSERT_EQ(ended.size(), 3);
    for (const auto &e : ended)
        EXPECT_EQ(e.at(0).toString(), QString());
    QList<Sent> expected = committed(156, 0x1000, 152);
    expected << committed(164, 0x80000, 152);
    expected << write(2468, {kPlinketProFlag, 0x400, 0x800, 0, 0, 0, 0, 0}) << write(0, {kPlinketProFlag}) << write(2336, {kPlinketProFlag}) << save();
    EXPECT_EQ(sent(), expected);
    EXPECT_EQ(slot().mapKey.key[0], 0x1000u);
    EXPECT_EQ(slot().mapKey.key[2], 0x80000u);
    EXPECT_EQ(view->changedKeys(), (QList<PK>{PK::Key_B, PK::Key_Y, PK::Key_L1}));
}

// The tab goes before the controller has answered the first request: every
// step of the change, and every change queued behind it, still reaches the
// controller; a failure is told once, over the page shown then, and the slot
// gets its value back.
TEST_F(PlinketProMappingTest, ChangesOutliveTheTab)
{
    using Fault = EmulatedDevice::RequestFault;
    const struct {
        const char *name;
        std::function<void(PlinketProMappingTest &)> change;
        QList<Sent> sent;
        std::function<void(PlinketProMappingTest &)> holds;
        bool refused = false;
    } cases[] = {
        {"a combo trigger remapped: the combo cleared, then the key",
         [](PlinketProMappingTest &t) {
             t.slot().comboConfig.comboInfo[1] = {kPlinketProFlag, 0x2000, {0x10, 0x20, 0, 0, 0, 0}};
             t.view->applyMapping(K::K_A, K::K_B, PK::Key_A);
         },
         QList<Sent>{write(2372, {kPlinketProFlag, 0, 0, 0, 0, 0, 0, 0}), write(0, {kPlinketProFlag}),
                     write(2336, {kPlinketProFlag}), save()}
             + committed(156, 0x1000, 152),
         [](PlinketProMappingTest &t) {
             EXPECT_EQ(t.slot().mapKey.key[0], 0x1000u);
             EXPECT_EQ(t.pro->saves(), 2);
         }},
        {"three changes, the second and third waiting their turn",
         [](PlinketProMappingTest &t) {
             t.view->changeKeyIndex(K::K_A, K::K_B);
             t.view->changeStickMapping(K::K_X, 0x80000);
             t.view->saveCombo(4, K::K_L1, {K::K_R1});
         },
         committed(156, 0x1000, 152) + committed(164, 0x80000, 152)
             + QList<Sent>{write(2468, {kPlinketProFlag, 0x400, 0x800, 0, 0, 0, 0, 0}), write(0, {kPlinketProFlag}),
                           write(2336, {kPlinketProFlag}), save()},
         [](PlinketProMappingTest &t) { EXPECT_EQ(t.pro->saves(), 3); }},
        {"a remap refused",
         [](PlinketProMappingTest &t) { t.view->changeKeyIndex(K::K_A, K::K_B); },
         {write(156, {0x1000})},
         [](PlinketProMappingTest &t) { EXPECT_EQ(t.slot().mapKey.key[0], quint32(K::K_A)); },
         true},
        {"a combo refused",
         [](PlinketProMappingTest &t) { t.view->saveCombo(4, K::K_L1, {K::K_R1}); },
         {write(2468, {kPlinketProFlag, 0x400, 0x800, 0, 0, 0, 0, 0})},
         [](PlinketProMappingTest &t) { EXPECT_EQ(t.slot().comboConfig.comboInfo[4].triggerPhysicalkey, 0u); },
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        freshView();
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
        pro->failRequests(1, 1, c.refused ? Fault::Refuse : Fault::Late, 300);
        c.change(*this);
        delete view;
        view = nullptr;
        scheduler.runUntilIdle();
        QApplication::processEvents();
        scheduler.runUntilIdle();
        EXPECT_EQ(sent(), c.sent);
        EXPECT_EQ(toasts.size(), c.refused ? 1 : 0);
        c.holds(*this);
    }
}

TEST_F(PlinketProMappingTest, TheKeyboardReachesTheMarkers)
{
    PlinketProButtonView *l1 = view->button(PK::Key_L1);
    l1->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(view->currentTooltipButton, l1);
    EXPECT_FALSE(l1->shownImage().isEmpty());
    QTest::keyClick(l1, Qt::Key_Space);
    ASSERT_NE(view->picker(), nullptr);
    EXPECT_EQ(view->picker()->keyType, PK::Key_L1);
    QTest::keyClick(view->picker(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->picker(), nullptr);
}

// A stick as it leaves the factory marks no key as remapped, in X-input
// (the face keys the other way round) as in the other modes.
TEST(PlinketProFreshStick, MarksNoKeyAsRemappedInAnyMode)
{
    for (const GamepadMode mode : {GamepadMode::switchMode, GamepadMode::dinputMode, GamepadMode::xinputMode}) {
        SCOPED_TRACE(int(mode));
        const auto model = PlinketProModel::fromBytes(EmulatedPlinketPro::defaultBlock(quint16(mode)));
        ASSERT_TRUE(model.has_value());
        const auto slot = model->slotModel(0);
        ASSERT_TRUE(slot.has_value());
        const PlinketProSingleModel kept = PlinketProConfigData::shared().currentPlinketProConfig;
        const GamepadMode platform = GamepadManager::shared().currentPlatform;
        PlinketProConfigData::shared().currentPlinketProConfig = *slot;
        GamepadManager::shared().currentPlatform = mode;
        EXPECT_TRUE(PlinketProComboManager().remappedKeys().isEmpty());
        PlinketProConfigData::shared().currentPlinketProConfig = kept;
        GamepadManager::shared().currentPlatform = platform;
    }
}

// The macro editor's key-report switch asked while a remap's write is out,
// answered late: it waits for the remap's chain on the controller's line,
// so nothing else goes out until the write is answered, and the remap
// ends on its own answers, then the switch goes.
TEST_F(PlinketProMappingTest, TheMacroEditorsReportSwitchWaitsForTheWriteOut)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    pro->failRequests(1, 1, EmulatedDevice::RequestFault::Late, 300);
    view->changeKeyIndex(K::K_A, K::K_B);
    std::unique_ptr<QWidget> editor(PlinketProMacroView::profile(config.get()).makeEditor(nullptr));
    editor->show();
    QApplication::processEvents();
    scheduler.advance(200);
    EXPECT_EQ(sent(), QList<Sent>{write(156, {0x1000})}) << "only the remap's write is out";
    scheduler.runUntilIdle();
    QApplication::processEvents();
    scheduler.runUntilIdle();
    const QList<Sent> all = sent();
    ASSERT_EQ(all.size(), 5);
    EXPECT_EQ(all.first(4), committed(156, 0x1000, 152));
    EXPECT_EQ(all.last().cmd, 7) << "then the switch";
    EXPECT_EQ(slot().mapKey.key[0], 0x1000u);
    EXPECT_EQ(pro->saves(), 1);
    EXPECT_EQ(toasts.size(), 0);
}
