/*
 * Opens the key picker over a page, drives it with simulated input and compares what it shows and
 * what its two callbacks receive. A case sets up the shared slot and platform first and then calls
 * open(), since the picker's starting highlight, dot and combo come from them. click() and
 * flipSwitch() change the pick, lit() and dotted() read the tiles back, and confirm() lets the
 * picker report into the fixture's lists. Confirming destroys the picker, so its state has to be
 * read before that. The callbacks installed here just record, so a confirmed pick is not stored in
 * the slot by them.
 */
#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProKeyPicker.h"
#include "models/plinket_pro/PlinketProKeyViews.h"

#include "device/GamepadManager.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using K = KeyMap;
using PK = PlinketProKeyType;
constexpr quint32 kFlag = 0x20200911;

// One call of mappingHandle; the defaulted comparison lets whole lists of calls be checked with a
// single EXPECT_EQ, which covers their number and order too.
struct Mapping {
    K source;
    K target;
    PK type;
    friend bool operator==(const Mapping &, const Mapping &) = default;
};
// One call of comboHandle. An empty key list is how the picker asks for the slot to be cleared.
struct Combo {
    int slot;
    K trigger;
    QList<K> keys;
    friend bool operator==(const Combo &, const Combo &) = default;
};

// The picker over a page, on the Switch platform unless a case says
// otherwise, with the edited slot of the test's own.
class PlinketProKeyPickerTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // Platform and slot live in singletons that outlast a test, so both are set here and put
        // back in TearDown.
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        slot() = PlinketProSingleModel::defaultModel();
        page.resize(1000, 700);
        page.show();
    }
    void TearDown() override
    {
        // After a confirm or cancel the QPointer is already null and this delete does nothing;
        // otherwise it removes a picker that the case left open.
        delete picker;
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        slot() = PlinketProSingleModel::defaultModel();
        VirtualTimeTest::TearDown();
    }
    // A reference into the shared configuration, so writing through it changes what the next
    // picker reads.
    static PlinketProSingleModel &slot() { return PlinketProConfigData::shared().currentPlinketProConfig; }
    // Fills combo slot i (0 to 4) in place; unused places in masks are 0.
    static void setCombo(int i, quint32 trigger, std::array<quint32, 6> masks)
    {
        slot().comboConfig.comboInfo[std::size_t(i)] = {kFlag, trigger, masks};
    }

    // Starts afresh: the old picker goes and both records are emptied, so later expectations cover
    // this picker's calls alone.
    void open(PK type)
    {
        delete picker;
        mappings.clear();
        combos.clear();
        picker = new PlinketProChooseKeyView(type, &page);
        picker->show();
        picker->mappingHandle = [this](K s, K t, PK type) { mappings << Mapping{s, t, type}; };
        picker->comboHandle = [this](int s, K trigger, const QList<K> &keys) { combos << Combo{s, trigger, keys}; };
    }
    void click(PK type) { QTest::mouseClick(picker->keyView(type), Qt::LeftButton); }
    void flipSwitch()
    {
        QTest::mouseClick(picker->comboSwitch, Qt::LeftButton);
        QApplication::processEvents();
    }
    void confirm()
    {
        QTest::mouseClick(picker->confirmBtn, Qt::LeftButton);
        // A deferred delete waits for an event loop, and none runs here, so it is delivered by
        // hand; afterwards the QPointer reads null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the closed picker deletes itself
    }
    // Lists the highlighted tiles in tile order, not in the order they were picked;
    // selectedComboKeys is where pick order shows.
    QList<PK> lit() const
    {
        QList<PK> out;
        for (PlinketProCustomImageView *v : picker->keyViews)
            if (v->isHighlighted)
                out << v->keyType();
        return out;
    }
    QList<PK> dotted() const
    {
        QList<PK> out;
        // isHidden() tells whether the dot itself was hidden, whatever the state of its parents.
        // Each tile needs an entry in dotViews, as a missing one would give a null pointer here.
        for (PlinketProCustomImageView *v : picker->keyViews)
            if (!picker->dotViews.value(v)->isHidden())
                out << v->keyType();
        return out;
    }

    QWidget page;
    QPointer<PlinketProChooseKeyView> picker;
    QList<Mapping> mappings;
    QList<Combo> combos;
};

} // namespace

TEST_F(PlinketProKeyPickerTest, OffersTheKeysOfThePlatformInRowsOfEight)
{
    const struct {
        GamepadMode platform;
        int keys;
        QList<int> rows;
        int lastRowWidth;
    } cases[] = {{GamepadMode::switchMode, 27, {8, 8, 8, 3}, 240}, {GamepadMode::xinputMode, 26, {8, 8, 8, 2}, 120}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.platform));
        GamepadManager::shared().currentPlatform = c.platform;
        open(PK::Key_A);
        ASSERT_EQ(picker->keyViews.size(), c.keys);
        // Grouped by top edge: QMap sorts its keys, so the first entry is the top row and the last
        // the bottom one, while tiles within a row keep their creation order.
        QMap<int, QList<QRect>> rows;
        for (PlinketProCustomImageView *v : picker->keyViews)
            rows[v->y()] << v->geometry();
        QList<int> counts;
        for (const auto &row : rows)
            counts << int(row.size());
        EXPECT_EQ(counts, c.rows);
        EXPECT_EQ(rows.firstKey(), 200);
        EXPECT_EQ(rows.lastKey(), 410);
        EXPECT_EQ(rows.first().first().left(), (1000 - 540) / 2);
        // QRect::right() is left + width - 1, hence the + 1 to get the row's full width.
        EXPECT_EQ(rows.last().last().right() + 1 - rows.last().first().left(), c.lastRowWidth);
        // The screenshot tile is left out on XInput, which accounts for 26 tiles against 27.
        EXPECT_EQ(picker->keyView(PK::Key_ScreenShot) != nullptr, c.platform != GamepadMode::xinputMode);
        // The first four read A, B, X, Y on both platforms.
        QStringList titles;
        for (int i = 0; i < 4; ++i)
            titles << PlinketProKeys::layoutInfo(picker->keyViews[i]->keyType()).title;
        EXPECT_EQ(titles, (QStringList{"A", "B", "X", "Y"}));
    }
}

// Single mode: the highlight follows what the button sends now, then the
// pick; the dot marks the button's own assignment; confirm hands over the
// pick (nothing without one).
TEST_F(PlinketProKeyPickerTest, SingleModeMarksAndHandsOverThePick)
{
    // A word of 0 reads differently by button: for Key_B it lights Key_N and the dot stays on
    // Key_B, while for Key_P2 nothing is lit and the dot itself sits on Key_N. A direction already
    // stored lights nothing, but a direction clicked does. Picking a direction hands over K_N as
    // its target, just as picking Key_N does, so only the type tells the two apart.
    const struct {
        const char *name;
        PK edited;
        quint32 word;  // the edited button's mapping word (0xFFFFFFFF: its own)
        PK click;       // Key_Star: no click
        QList<PK> lit;
        QList<PK> dot;
        QList<Mapping> handed;
    } cases[] = {
        {"own", PK::Key_B, 0xFFFFFFFF, PK::Key_Star, {}, {PK::Key_B}, {}},
        {"remapped", PK::Key_B, 0x1000, PK::Key_Star, {PK::Key_A}, {PK::Key_B}, {}},
        {"to a direction", PK::Key_B, 0x100000, PK::Key_Star, {}, {PK::Key_B}, {}},
        {"to none", PK::Key_B, 0, PK::Key_Star, {PK::Key_N}, {PK::Key_B}, {}},
        {"P key unset", PK::Key_P2, 0, PK::Key_Star, {}, {PK::Key_N}, {}},
        {"screenshot", PK::Key_ScreenShot, 0xFFFFFFFF, PK::Key_Star, {}, {PK::Key_ScreenShot}, {}},
        {"pick a key", PK::Key_B, 0xFFFFFFFF, PK::Key_L1, {PK::Key_L1}, {PK::Key_B}, {{K::K_A, K::K_L1, PK::Key_L1}}},
        {"pick a direction", PK::Key_B, 0xFFFFFFFF, PK::Key_Joy_R_Left, {PK::Key_Joy_R_Left}, {PK::Key_B},
         {{K::K_A, K::K_N, PK::Key_Joy_R_Left}}},
        {"pick no key", PK::Key_B, 0xFFFFFFFF, PK::Key_N, {PK::Key_N}, {PK::Key_B}, {{K::K_A, K::K_N, PK::Key_N}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        slot() = PlinketProSingleModel::defaultModel();
        const K code = PlinketProKeys::layoutInfo(c.edited).keyMap;
        const auto &pos = PlinketProComboManager::positions(false);
        // The button's index in positions(false) is also its index in mapKey.key. The edited key's
        // code must be in that list, or p would point past the end.
        const int p = int(std::find(pos.begin(), pos.end(), code) - pos.begin());
        slot().mapKey.key[std::size_t(p)] = c.word == 0xFFFFFFFF ? quint32(code) : c.word;
        open(c.edited);
        if (c.click != PK::Key_Star)
            click(c.click);
        // Read before confirm(), which deletes the picker and its tiles.
        EXPECT_EQ(lit(), c.lit);
        EXPECT_EQ(dotted(), c.dot);
        confirm();
        EXPECT_EQ(mappings, c.handed);
        EXPECT_TRUE(combos.isEmpty());
        EXPECT_TRUE(picker.isNull());
    }
}

// Combo mode: a key with a combo opens in it; the excluded keys are dimmed
// and do nothing; a seventh key is refused with the tip; switching off and
// on keeps the keys; switching off and confirming clears the key's slot.
TEST_F(PlinketProKeyPickerTest, ComboModeChoosesUpToSixKeysForOneSlot)
{
    setCombo(3, 0x2000, {0x10, 0x20, 0, 0, 0, 0}); // K_A (Key_B on Switch) fires X and Y
    open(PK::Key_B);
    EXPECT_TRUE(picker->comboModeEnabled);
    EXPECT_TRUE(picker->comboSwitch->isOn());
    EXPECT_EQ(picker->selectedComboSlot, 3);
    // On Switch 0x10 is K_X, shown by Key_Y, and 0x20 is K_Y, shown by Key_X. lit() follows the
    // tiles, where Key_Y comes first.
    EXPECT_EQ(lit(), (QList<PK>{PK::Key_Y, PK::Key_X}));
    EXPECT_TRUE(dotted().isEmpty());
    for (PK dimmed : {PK::Key_Up, PK::Key_Right, PK::Key_Down, PK::Key_Left, PK::Key_ScreenShot, PK::Key_Turbo, PK::Key_N}) {
        EXPECT_DOUBLE_EQ(PlinketProChooseKeyView::alphaOf(picker->keyView(dimmed)), 0.35);
        click(dimmed);
    }
    EXPECT_DOUBLE_EQ(PlinketProChooseKeyView::alphaOf(picker->keyView(PK::Key_L1)), 1.0);
    EXPECT_EQ(picker->selectedComboKeys, (QList<K>{K::K_X, K::K_Y}));

    // The two stored keys plus these four make exactly six, which is still allowed, so the tip
    // stays hidden until Key_Select is tried as the seventh.
    for (PK t : {PK::Key_L1, PK::Key_R1, PK::Key_L2, PK::Key_R2})
        click(t);
    EXPECT_EQ(picker->selectedComboKeys.size(), 6);
    EXPECT_TRUE(picker->tipLabel->isHidden());
    click(PK::Key_Select);
    EXPECT_EQ(picker->selectedComboKeys.size(), 6);
    EXPECT_FALSE(picker->tipLabel->isHidden());
    EXPECT_EQ(picker->tipLabel->text(), L(QStringLiteral("最多选择%@个键")).replace(QStringLiteral("%@"), QStringLiteral("6")));
    click(PK::Key_R2); // a chosen key leaves again
    EXPECT_EQ(picker->selectedComboKeys,
              (QList<K>{K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2}));

    // Switching off only marks the combo for removal; the chosen keys stay in the picker, so
    // switching on again brings back the same five.
    flipSwitch();
    EXPECT_FALSE(picker->comboModeEnabled);
    EXPECT_TRUE(picker->shouldDisableComboOnConfirm);
    flipSwitch();
    EXPECT_TRUE(picker->comboModeEnabled);
    EXPECT_EQ(picker->selectedComboKeys, (QList<K>{K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2}));
    confirm();
    EXPECT_EQ(combos, (QList<Combo>{{3, K::K_A, {K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2}}}));

    // The recording callback stored nothing, so slot 3 still holds the combo from the start of the
    // case and the picker opens in combo mode again. One flip then turns it off.
    open(PK::Key_B);
    flipSwitch();
    confirm();
    EXPECT_EQ(combos, (QList<Combo>{{3, K::K_A, {}}}));
    EXPECT_TRUE(mappings.isEmpty());
}

// A new combo goes to the lowest free slot; with all five taken by other
// keys the switch cannot be turned on and the toast says why for a second;
// a key owning one of the five can switch it off and on.
TEST_F(PlinketProKeyPickerTest, FiveCombosInUseKeepTheSwitchOffForOtherKeys)
{
    // Slots 0 and 2 are taken, so a new combo for Key_L1 must land in slot 1 rather than after the
    // last one used.
    setCombo(0, 0x10, {0x400, 0, 0, 0, 0, 0});
    setCombo(2, 0x20, {0x400, 0, 0, 0, 0, 0});
    open(PK::Key_L1);
    EXPECT_FALSE(picker->comboModeEnabled);
    flipSwitch();
    EXPECT_EQ(picker->selectedComboSlot, 1);
    click(PK::Key_A);
    confirm();
    EXPECT_EQ(combos, (QList<Combo>{{1, K::K_L1, {K::K_B}}}));

    // The confirmed combo was just recorded, so slot 1 is filled by hand here along with 3 and 4.
    // None of the five triggers is Key_L1.
    setCombo(1, 0x800, {0x400, 0, 0, 0, 0, 0});
    setCombo(3, 0x1000, {0x400, 0, 0, 0, 0, 0});
    setCombo(4, 0x2000, {0x400, 0, 0, 0, 0, 0});
    open(PK::Key_L1);
    EXPECT_FALSE(picker->comboSwitch->canToggle);
    flipSwitch();
    EXPECT_FALSE(picker->comboSwitch->isOn());
    EXPECT_FALSE(picker->comboModeEnabled);
    EXPECT_TRUE(picker->isToastShown());
    EXPECT_EQ(picker->comboToastLabel->text(), L(QStringLiteral("最多支持设置5个组合键")));
    // Moves the virtual clock by the toast's whole duration, so its hiding is checked without a
    // real wait.
    scheduler.advance(PlinketProChooseKeyView::toastMs);
    EXPECT_FALSE(picker->isToastShown());
    confirm();
    EXPECT_TRUE(combos.isEmpty());

    open(PK::Key_X); // K_Y on Switch: slot 2's trigger
    EXPECT_TRUE(picker->comboModeEnabled);
    flipSwitch();
    // All five slots are still in use, yet the switch stays usable, because this key already owns
    // slot 2 and needs no free one.
    EXPECT_TRUE(picker->comboSwitch->canToggle);
    flipSwitch();
    EXPECT_TRUE(picker->comboModeEnabled);
    EXPECT_EQ(picker->selectedComboSlot, 2);
}

// Combo words and triggers are read with the platform's face-key exchange.
TEST_F(PlinketProKeyPickerTest, ComboWordsReadAsThePlatformNamesTheFaceKeys)
{
    // The stored words are the same in both rows. On Switch 0x2000 and 0x1000 read as K_A and K_B,
    // on XInput as K_B and K_A. The trigger 0x10 becomes K_X or K_Y, and either way that is the
    // code of Key_Y, so the same tile finds slot 0.
    const struct {
        GamepadMode platform;
        PK edited;
        QList<K> keys;
    } cases[] = {{GamepadMode::switchMode, PK::Key_Y, {K::K_A, K::K_B}},  // trigger 0x10 is K_X: Key_Y
                 {GamepadMode::xinputMode, PK::Key_Y, {K::K_B, K::K_A}}}; // trigger 0x10 is K_Y: Key_Y
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.platform));
        GamepadManager::shared().currentPlatform = c.platform;
        setCombo(0, 0x10, {0x2000, 0x1000, 0, 0, 0, 0});
        open(c.edited);
        EXPECT_EQ(picker->selectedComboSlot, 0);
        EXPECT_EQ(picker->selectedComboKeys, c.keys);
    }
}

TEST_F(PlinketProKeyPickerTest, CancelBackAndEscapeCloseWithoutACall)
{
    const auto closers = std::array<std::function<void(PlinketProChooseKeyView *)>, 3>{
        [](PlinketProChooseKeyView *p) { QTest::mouseClick(p->cancelBtn, Qt::LeftButton); },
        [](PlinketProChooseKeyView *p) { p->backBtn->click(); },
        [](PlinketProChooseKeyView *p) { QTest::keyClick(p, Qt::Key_Escape); }};
    for (const auto &close : closers) {
        open(PK::Key_B);
        // A pick is made first, so that closing has something it could wrongly hand over.
        click(PK::Key_L1);
        close(picker);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(picker.isNull());
        EXPECT_TRUE(mappings.isEmpty());
        EXPECT_TRUE(combos.isEmpty());
    }
}
