/*
 * Checks how a choice in the key mapping page becomes a write to the controller, and what the page
 * and its key chooser offer. The write tests set platform, slot and profile in the shared
 * singletons, create a view, call its handler as if a key had been chosen, let virtual time settle
 * and compare the reports the emulator recorded. The view reads that shared state, so it has to be
 * set before the choice is made. The remaining tests cover unchanged keys, the chooser's keys and
 * layout, and the pause in key reporting around writes.
 */
#include "SGassinProfileFixture.h"
#include "models/gassin/SGassinModel.h"

#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinKeyPicker.h"
#include "models/gassin/SGassinMapping.h"

#include "gamepad/SlotFieldWriter.h"

namespace {

using GK = SGassinKeyType;

class SGassinMappingTest : public SGassinProfileFixture
{
protected:
    // The report of each write command (1) the controller got.
    QList<QByteArray> writes() const
    {
        // Keeps only reports with 0x81 first, command 1 in the third byte and 0 in the fourth. The
        // size test comes first so that the byte accesses stay in range.
        QList<QByteArray> out;
        for (const QByteArray &r : gassin->outputReports())
            if (r.size() >= 4 && quint8(r.at(0)) == 0x81 && quint8(r.at(2)) == 0x01 && r.at(3) == 0)
                out << r;
        return out;
    }
};

// One key-map entry per choice: H(1, 0, 4, 0, 2768, 228 + 92s + 4i) and the
// function's bit; no save follows.
TEST_F(SGassinMappingTest, AChoiceWritesOneKeyMapEntryWithoutASave)
{
    struct Case {
        const char *what;
        GamepadMode platform;
        ConfigSlotState slot;
        GK clicked;
        GK chosen;
        int index;
        quint32 value;
    };
    // On X-input both sides of the choice are translated: the A picture addresses entry 1 instead
    // of 0, and the B picture stores 0x2000 where Switch stores 0x1000.
    const QList<Case> cases = {
        {"B onto A, Switch, slot 2", GamepadMode::switchMode, ConfigSlotState::configSlot2, GK::Key_A, GK::Key_B, 0,
         0x1000},
        {"X-input: the A picture is B's place", GamepadMode::xinputMode, ConfigSlotState::configSlot1, GK::Key_A,
         GK::Key_B, 1, 0x2000},
        {"a paddle cleared, slot 3", GamepadMode::switchMode, ConfigSlotState::configSlot3, GK::Key_R4, GK::Key_N, 21, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GamepadManager::shared().currentPlatform = c.platform;
        GamepadManager::shared().currentSlot = c.slot;
        // Loads a fresh profile for each case, so the entry written by the previous one does not
        // carry over.
        SGassinConfigData::shared().currentSGassinConfig = profile("P");
        SGassinMappingView view;
        // Cleared after the view is built, so only what the choice itself sends is counted.
        gassin->clearRecorded();
        const int saves = gassin->saveCount();
        view.handleKeyChosen(quint8(c.chosen), quint8(c.clicked));
        settle();
        const QList<QByteArray> sent = writes();
        ASSERT_EQ(sent.size(), 1);
        // For slot 2 and entry 0 this is 228 + 92 + 0 = 320, or 0x0140, sent as 40 01 00 00. For
        // slot 3 and entry 21 it is 228 + 184 + 84 = 496.
        const quint32 offset = 228 + 92 * quint32(c.slot) + 4 * quint32(c.index);
        QByteArray expected = QByteArray::fromHex("81040100000004000000D00A0000");
        // Offset and value are four bytes each, low byte first. Writing the upper two as 0 is
        // enough here because the largest offset is 496 and the largest value 0x2000.
        expected.append(char(offset & 0xFF)).append(char(offset >> 8)).append(char(0)).append(char(0));
        expected.append(char(c.value & 0xFF)).append(char(c.value >> 8)).append(char(0)).append(char(0));
        EXPECT_EQ(sent.first().left(22).toHex(' '), expected.toHex(' '));
        // The meaningful part ends after 22 bytes: 14 of header, 4 of offset and 4 of value. The
        // rest of the report has to be zero.
        EXPECT_EQ(sent.first().mid(22), QByteArray(sent.first().size() - 22, '\0'));
        EXPECT_EQ(gassin->saveCount(), saves);
        // The record in memory must follow the write, at the same index and with the same value.
        EXPECT_EQ(SGassinConfigData::shared().currentSGassinConfig.mapKey.key[std::size_t(c.index)], c.value);
    }
    // The worked example, byte for byte.
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
    SGassinMappingView view;
    gassin->clearRecorded();
    view.handleKeyChosen(quint8(GK::Key_B), quint8(GK::Key_A));
    settle();
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes().first().left(22), QByteArray::fromHex("81040100000004000000D00A00004001000000100000"));
}

// Nothing reaches the controller for a stored profile or a slot outside
// 0-2; the record being edited still changes.
TEST_F(SGassinMappingTest, NothingIsSentForAStoredProfileOrSlotThree)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    struct Case {
        bool sync;
        ConfigSlotState slot;
    };
    // Each case breaks one condition alone: a valid slot without syncing, then syncing without a
    // slot. Either one has to be enough to hold the write back.
    for (const Case &c : {Case{false, ConfigSlotState::configSlot1}, Case{true, ConfigSlotState::configSlotNone}}) {
        SCOPED_TRACE(c.sync);
        KSaveKeyData::shared().isNeedSync = c.sync;
        GamepadManager::shared().currentSlot = c.slot;
        SGassinConfigData::shared().currentSGassinConfig = profile("P");
        const quint32 before = SGassinConfigData::shared().currentSGassinConfig.mapKey.key[0];
        SGassinMappingView view;
        gassin->clearRecorded();
        view.handleKeyChosen(quint8(GK::Key_B), quint8(GK::Key_A));
        settle();
        EXPECT_TRUE(writes().isEmpty());
        const quint32 after = SGassinConfigData::shared().currentSGassinConfig.mapKey.key[0];
        EXPECT_NE(after, before);
    }
}

TEST_F(SGassinMappingTest, PaddlesWithoutAFunctionCountAsUnchanged)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    SGassinMappingView view;
    QList<quint32> keys;
    for (quint32 v : SGassinFieldProfile::defaultKeys())
        keys << v;
    EXPECT_TRUE(view.changedKeys(keys, GamepadMode::switchMode).isEmpty());
    // Entries 18 to 21 are the four paddles. With K_N in all of them nothing is reported as
    // changed, while the same value in entry 0 is reported, so the exception covers paddles and
    // not ordinary keys.
    for (int paddle = 18; paddle <= 21; ++paddle)
        keys[paddle] = quint32(rawValue(KeyMap::K_N));
    EXPECT_TRUE(view.changedKeys(keys, GamepadMode::switchMode).isEmpty());
    keys[0] = quint32(rawValue(KeyMap::K_N));
    EXPECT_EQ(view.changedKeys(keys, GamepadMode::switchMode), (QList<std::pair<int, KeyMap>>{{0, KeyMap::K_N}}));
    // The turbo and screenshot functions take the star key's place.
    const ControllerKeyCatalogue &cat = SGassinFieldProfile::catalogue();
    for (KeyMap f : {KeyMap::K_Turbo, KeyMap::K_ScreenShot, KeyMap::K_Star})
        EXPECT_EQ(cat.mapKeyIndex(f, GamepadMode::switchMode), 12);
}

TEST_F(SGassinMappingTest, ThePickerOffersThePlatformsKeys)
{
    // The lists are compared in order, so this is also the sequence in which the keys are offered,
    // between the face keys and the star key's extras.
    const QList<GK> rest{GK::Key_L,   GK::Key_R,      GK::Key_L2,     GK::Key_R2,  GK::Key_LeftJoy,
                        GK::Key_RightJoy, GK::Key_Reduce, GK::Key_Add, GK::Key_Up, GK::Key_Down,
                        GK::Key_Left, GK::Key_Right, GK::Key_Home, GK::Key_N};
    struct Case {
        GamepadMode platform;
        GK edited;
        QList<GK> face;
        QList<GK> extra;
    };
    const QList<GK> sw{GK::Key_A, GK::Key_B, GK::Key_X, GK::Key_Y};
    const QList<GK> other{GK::Key_B, GK::Key_A, GK::Key_Y, GK::Key_X};
    // The platform decides the order of the face keys, and the edited key decides the extras: the
    // star key is offered itself, and turbo is added on Switch but not on X-input.
    for (const Case &c : {Case{GamepadMode::switchMode, GK::Key_A, sw, {}},
                          Case{GamepadMode::xinputMode, GK::Key_A, other, {}},
                          Case{GamepadMode::dinputMode, GK::Key_L, other, {}},
                          Case{GamepadMode::switchMode, GK::Key_Star, sw, {GK::Key_Star, GK::Key_Turbo}},
                          Case{GamepadMode::xinputMode, GK::Key_Star, other, {GK::Key_Star}}}) {
        SCOPED_TRACE(int(c.platform));
        EXPECT_EQ(SGassinKeyPicker::offeredKeys(c.edited, c.platform), c.face + rest + c.extra);
    }
}

// The star key's chooser draws its fourth row wide: 80-wide tiles, 100
// apart; the other keys' choosers keep 50-wide tiles 70 apart.
TEST_F(SGassinMappingTest, TheStarChooserDrawsItsFourthRowWide)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    SGassinConfigData::shared().currentSGassinConfig = profile("P");
    QWidget host;
    host.resize(1000, 640);
    // Owned by `host` through Qt's parent relation, so it needs no delete of its own.
    auto *view = new SGassinMappingView(&host);
    view->resize(host.size());
    struct Case {
        GK edited;
        int tiles;
    };
    // The counts follow from the offered keys: 4 face keys and 14 common ones make 18 tiles, and
    // the star key on Switch adds 2 for 20.
    for (const Case &c : {Case{GK::Key_Star, 20}, Case{GK::Key_A, 18}}) {
        SCOPED_TRACE(int(c.edited));
        view->showKeyChooser(quint8(c.edited));
        ControllerChooseKeyView *chooser = view->chooser();
        ASSERT_NE(chooser, nullptr);
        chooser->resize(host.size());
        const auto tiles = chooser->tiles();
        ASSERT_EQ(tiles.size(), c.tiles);
        EXPECT_EQ(tiles[0]->width(), 50);
        EXPECT_EQ(tiles[1]->x() - tiles[0]->x(), 70);
        // Tiles 18 and 19 exist only in the star key's chooser; for other keys these indexes would
        // be out of range.
        if (c.tiles > 18) {
            EXPECT_EQ(tiles[18]->width(), 80);
            EXPECT_EQ(tiles[19]->x() - tiles[18]->x(), 100);
            EXPECT_EQ(tiles[18]->x(), tiles[0]->x());
        }
        chooser->dismiss();
        // No event loop runs here, so deferred deletions are delivered by hand before the next
        // chooser is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Writes switch key reporting off with the page's source and on again
// 0.3 s after the last one ended, only when it was on.
TEST_F(SGassinMappingTest, WritesPauseKeyReportingWhileTheyRun)
{
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    // Runs with reporting on and off beforehand, since a writer that always switched it on at the
    // end would pass with the first value alone.
    for (bool wasOn : {true, false}) {
        SCOPED_TRACE(wasOn);
        GamepadManager::shared().setOpenGassinKey(wasOn);
        SlotFieldWriter writer(SGassinFieldProfile::fields("page"));
        std::optional<SlotFieldWriter::Result> result;
        writer.writeStickRanges(0.1, 1.0, 0.0, 0.5, [&](const SlotFieldWriter::Result &r) { result = r; });
        // Checked before virtual time moves, so reporting must go off within the call itself and
        // not when the first report is sent.
        EXPECT_FALSE(GamepadManager::shared().openGassinKey());
        scheduler.advance(50);
        ASSERT_TRUE(result.has_value());
        EXPECT_TRUE(*result);
        EXPECT_FALSE(GamepadManager::shared().openGassinKey());
        // The write ended within the first 50 ms, so another 300 ms is enough for the pause to run
        // out.
        scheduler.advance(300);
        EXPECT_EQ(GamepadManager::shared().openGassinKey(), wasOn);
        EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
    }
}

} // namespace
