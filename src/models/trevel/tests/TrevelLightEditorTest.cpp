/*
 * Drives the lighting editor against an emulated keyboard and checks both what is sent and what
 * the keyboard then holds. A light edit travels from the editor through the hub as one 18-byte
 * block, with key reports switched off before it and on after it; the colour table goes
 * separately, cut into packets without that switch. The tests move a scheduler by hand, so a wait
 * can be stopped one millisecond short of its end. The edited profile and the sync flag are
 * process-wide state, which the fixture resets around each test.
 */
#include "TrevelHubFixture.h"

#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/STrevelLightEditor.h"
#include "models/trevel/STrevelLightKeyLayout.h"

#include <functional>

namespace {

// Where the 18-byte light block begins inside the keyboard's configuration block, as an int for
// use with QByteArray::mid.
constexpr int trevelLightOffset = int(KeyboardTrevelMappingInfo::lightingOffset);

// The lighting editor on the emulated keyboard, editing the keyboard's own
// profile unless a test says otherwise.
class TrevelLightEditorTest : public TrevelHubTest
{
protected:
    // The shared profile and flag are reset before the editor exists, so nothing it reads from
    // them is left over from a preceding test. With isNeedSync true, edits go out to the keyboard;
    // the stored-profile test sets it to false and expects no traffic.
    void SetUp() override
    {
        TrevelHubTest::SetUp();
        KSaveKeyData::shared().isNeedSync = true;
        KeyBoardTrevelConfigManager::shared().editedProfile() = KeyboardTrevelMappingInfo();
        editor = std::make_unique<STrevelLightEditor>(&hub);
        // Both connections end with the editor. Once a test has destroyed it, no further result is
        // recorded, so such tests must look at the keyboard instead.
        QObject::connect(editor.get(), &STrevelLightEditor::lightWriteFinished,
                         [this](bool ok) { lightResults.append(ok); });
        QObject::connect(editor.get(), &STrevelLightEditor::themeWriteFinished,
                         [this](bool ok) { themeResults.append(ok); });
    }
    void TearDown() override
    {
        // The editor goes first because its destruction sends edits that are still waiting, which
        // needs the hub alive. Resetting the profile afterwards also wipes whatever those last
        // edits stored in it.
        editor.reset();
        KSaveKeyData::shared().isNeedSync = true;
        KeyBoardTrevelConfigManager::shared().editedProfile() = KeyboardTrevelMappingInfo();
        TrevelHubTest::TearDown();
    }

    // The light blocks written (the 18 bytes after each 0x01 header).
    QList<QByteArray> lightBlocks() const
    {
        QList<QByteArray> out;
        // Byte 0 of a packet is the command and the payload starts after the 8-byte header, hence
        // mid(8).
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == 0x01)
                out.append(p.mid(8));
        return out;
    }
    // The commands sent, in order: 0x08 as 0x0800 / 0x0801, others as is.
    QList<int> commands() const
    {
        QList<int> out;
        // Only 0x08 keeps its parameter, since that tells off from on: parameter 1 gives 0x0800 |
        // 1 = 0x0801. Other commands lose theirs, so a colour packet is plain 0x0E.
        for (const PavlinHeader &h : headers())
            out.append(h.cmd == 0x08 ? 0x0800 | h.cmdParams : h.cmd);
        return out;
    }
    // The expected command list for a number of complete light writes. For two it is 0800, 01,
    // 0801, 0800, 01, 0801: key reports come back on between the writes, not just at the end.
    QList<int> bracketed(int times = 1) const
    {
        QList<int> out;
        for (int i = 0; i < times; ++i)
            out << 0x0800 << 0x01 << 0x0801;
        return out;
    }
    // The limit counts header and payload together. A full colour packet has 8 + 54 = 62 bytes.
    void expectReportsWithin64Bytes() const
    {
        for (const QByteArray &r : keyboard->outputReports())
            EXPECT_LE(r.size(), 64) << r.toHex().constData();
    }

    // Held by pointer so that a test can destroy the editor midway, as happens when the page
    // closes.
    std::unique_ptr<STrevelLightEditor> editor;
    QList<bool> lightResults;
    QList<bool> themeResults;
};

// --- The light block ------------------------------------------------------------------

TEST_F(TrevelLightEditorTest, EachImmediateEditWritesTheBlockBetweenKeyReportsOffAndOn)
{
    struct Case {
        const char *name;
        std::function<void(STrevelLightEditor &)> edit;
        int byte;       // block byte the edit shows in
        quint8 value;
    };
    // Direction is stored inverted: true (up) is written as 0 and false (down) as 1. The basic
    // colour fills bytes 1 to 3 as red, green, blue, so QColor(250, 128, 3) shows 250 in byte 1
    // and 128 in byte 2.
    const QList<Case> cases = {
        {"effect 5", [](STrevelLightEditor &e) { e.chooseEffect(5); }, 0, 5},
        {"effect 20", [](STrevelLightEditor &e) { e.chooseEffect(20); }, 0, 20},
        {"direction down", [](STrevelLightEditor &e) { e.setDirection(false); }, 6, 1},
        {"direction up", [](STrevelLightEditor &e) { e.setDirection(true); }, 6, 0},
        {"lighting switch on", [](STrevelLightEditor &e) { e.setDynamicLighting(true); }, 15, 1},
        {"lighting switch off", [](STrevelLightEditor &e) { e.setDynamicLighting(false); }, 15, 0},
        {"basic colour red", [](STrevelLightEditor &e) { e.applyBasicColor(QColor(250, 128, 3)); }, 1, 250},
        {"basic colour green", [](STrevelLightEditor &e) { e.applyBasicColor(QColor(250, 128, 3)); }, 2, 128},
        {"colour reset", [](STrevelLightEditor &e) { e.clearBasicColor(); }, 3, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The nonzero start values let the rows expecting 0 prove a change. The rows for direction
        // down and lighting on set a value already held, and a write is expected from them too.
        KeyboardTrevelMappingInfo start;
        start.direction = 1;
        start.dynamicLighting = 1;
        start.color = {9, 9, 9};
        editor->setConfigModel(start);
        // Cleared after the model is set, so the counts below cover the edit alone.
        keyboard->clearRecorded();
        lightResults.clear();

        c.edit(*editor);
        settle();

        EXPECT_EQ(commands(), bracketed());
        ASSERT_EQ(lightBlocks().size(), 1);
        const QByteArray block = lightBlocks().first();
        EXPECT_EQ(quint8(block.at(c.byte)), c.value);
        // Sleep value 20 in every write.
        EXPECT_EQ(block.mid(10, 4), hex("14000000"));
        // The light write is the middle packet of the three. In its header 12 00 is the length 18
        // and ca 05 00 00 the offset 1482, both with the low byte first.
        EXPECT_EQ(packets().at(1).left(8), hex("01001200ca050000"));
        EXPECT_EQ(keyboard->configBlock().mid(trevelLightOffset, 18), block);
        EXPECT_TRUE(keyboard->keyReportsOn());
        EXPECT_EQ(lightResults, QList<bool>{true});
        expectReportsWithin64Bytes();
    }
}

// Choosing an effect must clear byte 14, the custom colour switch, in the same block that carries
// the effect number. The editor's mode then follows the record back to basic.
TEST_F(TrevelLightEditorTest, AnEffectTurnsTheCustomColoursOff)
{
    KeyboardTrevelMappingInfo start;
    start.ledCustomEnable = 1;
    editor->setConfigModel(start);
    ASSERT_TRUE(editor->isCustomMode());

    editor->chooseEffect(5);
    settle();

    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(lightBlocks().first().left(1), hex("05"));
    EXPECT_EQ(quint8(lightBlocks().first().at(14)), 0);
    EXPECT_FALSE(editor->isCustomMode());
}

TEST_F(TrevelLightEditorTest, ASliderBurstSendsOneWriteWithTheLastValue)
{
    // Each step restarts the wait, so the 100 ms step has to stay shorter than debounceMs;
    // otherwise a write would go out in the middle of the burst.
    for (int v = 10; v <= 90; v += 10) {
        editor->setBrightness(v);
        scheduler.advance(100);
    }
    // Speed shares the wait with brightness: it starts the wait anew, and the single block that
    // follows carries both values, 90 in byte 4 and 33 in byte 5.
    editor->setSpeed(33);
    scheduler.advance(STrevelLightEditor::debounceMs - 1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    scheduler.advance(1);
    settle();
    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(quint8(lightBlocks().first().at(4)), 90);
    EXPECT_EQ(quint8(lightBlocks().first().at(5)), 33);
    EXPECT_EQ(commands(), bracketed());
}

// The direction change writes the whole block at once, including the brightness still waiting. The
// slider's own write must then be dropped, or a second identical block would follow during settle.
TEST_F(TrevelLightEditorTest, AnImmediateWriteTakesOverAPendingSliderWrite)
{
    editor->setBrightness(55);
    editor->setDirection(false);
    settle();
    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(quint8(lightBlocks().first().at(4)), 55);
    EXPECT_EQ(quint8(lightBlocks().first().at(6)), 1);
}

TEST_F(TrevelLightEditorTest, AWriteAskedForDuringAChainRunsAfterItWithTheNewValues)
{
    editor->chooseEffect(3);
    // The first chain has had no time to finish, so this request waits for it. Its block is built
    // from the current record and therefore carries effect 3 as well as the new direction.
    editor->setDirection(false);
    settle();
    EXPECT_EQ(commands(), bracketed(2));
    ASSERT_EQ(lightBlocks().size(), 2);
    EXPECT_EQ(quint8(lightBlocks().at(1).at(0)), 3);
    EXPECT_EQ(quint8(lightBlocks().at(1).at(6)), 1);
    EXPECT_EQ(lightResults, (QList<bool>{true, true}));
    EXPECT_TRUE(keyboard->keyReportsOn());
}

// The page goes (Back) while a write is out and a second one waits for it:
// both belong to the keyboard and reach it, in order, the second with the
// values asked last; the colour table the same.
TEST_F(TrevelLightEditorTest, WritesWaitingWhenThePageGoesStillReachTheKeyboard)
{
    editor->chooseEffect(3);
    editor->setDirection(false);
    editor->uploadCustomTheme();
    editor->uploadCustomTheme();
    // Copied now because the editor is gone by the time the keyboard's table is compared.
    const QByteArray table = editor->customTheme().toBytes();
    editor.reset();
    settle();
    // Colour packets may fall between the light commands. Removing them checks the order within
    // the light writes without fixing how the two kinds interleave.
    QList<int> light = commands();
    light.removeAll(0x0E);
    EXPECT_EQ(light, bracketed(2));
    ASSERT_EQ(lightBlocks().size(), 2);
    EXPECT_EQ(quint8(lightBlocks().at(0).at(0)), 3);
    EXPECT_EQ(quint8(lightBlocks().at(1).at(0)), 3);
    EXPECT_EQ(quint8(lightBlocks().at(1).at(6)), 1);
    EXPECT_TRUE(keyboard->keyReportsOn());
    // Division rounded up, so a shorter last packet counts too: for 320 bytes in packets of 54,
    // (320 + 53) / 54 = 6. Two uploads then make 12 packets.
    const int chunks = (int(table.size()) + STrevelLightEditor::colourChunkSize - 1) / STrevelLightEditor::colourChunkSize;
    EXPECT_EQ(commands().count(0x0E), 2 * chunks);
    EXPECT_EQ(keyboard->colourBlock(), table);
}

// The page goes before a slider's or a colour's wait has ended: the edits
// are the keyboard's and go out at once, with the values asked last.
TEST_F(TrevelLightEditorTest, DebouncedEditsWhenThePageGoesStillReachTheKeyboard)
{
    editor->setCustomMode(true);
    editor->setBrightness(40);
    editor->toggleCustomKey(0);
    editor->applyCustomColor(QColor(0, 0, 255));
    // Both waits must still be open here, otherwise the test would not exercise what destruction
    // does with them.
    ASSERT_TRUE(editor->isLightUploadPending());
    ASSERT_TRUE(editor->isThemeUploadPending());
    editor.reset();
    settle();

    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(quint8(lightBlocks().first().at(4)), 40);
    EXPECT_EQ(keyboard->configBlock().mid(trevelLightOffset, 18), lightBlocks().first());
    EXPECT_EQ(headersOf(0x0E).size(), 6);
    // Colours start after the first 8 bytes of the table, three bytes a key, so key 0 is at 8.
    EXPECT_EQ(keyboard->colourBlock().mid(8, 3), hex("0000ff"));
    EXPECT_TRUE(keyboard->keyReportsOn());
    // The edit also has to be in the shared profile, which outlives the editor.
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile().brightness, 40);
}

TEST_F(TrevelLightEditorTest, AFailedOrUnansweredWriteEndsOnceWithKeyReportsBackOn)
{
    struct Case {
        const char *name;
        std::function<void(EmulatedTrevelKeyboard &)> fault;
    };
    const QList<Case> cases = {
        {"silent write", [](EmulatedTrevelKeyboard &k) { k.ignoreCommand(0x01); }},
        {"refused write", [](EmulatedTrevelKeyboard &k) { k.failCommand(0x01); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share one keyboard and one editor, so the preceding row's fault is lifted
        // before the next is set.
        keyboard->ignoreCommand(0x01, false);
        keyboard->failCommand(0x01, false);
        keyboard->clearRecorded();
        lightResults.clear();
        c.fault(*keyboard);

        int completions = 0;
        // Starts as true, so a false at the end can only come from the callback.
        bool result = true;
        editor->uploadLightConfig([&](bool ok) {
            ++completions;
            result = ok;
        });
        settle();

        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(result);
        EXPECT_EQ(lightResults, QList<bool>{false});
        // Just the last command is compared, which leaves the number of write attempts open. Key
        // reports must come back on even when the light write itself failed.
        EXPECT_EQ(commands().last(), 0x0801);
        EXPECT_TRUE(keyboard->keyReportsOn());
        EXPECT_FALSE(editor->isLightWriteRunning());
    }
}

TEST_F(TrevelLightEditorTest, ResetWritesTheDefaultBlockAndLeavesTheColourTable)
{
    // A recognisable pattern on the keyboard, so that a colour write by the reset would show. The
    // editor's own copy of the table is still expected to be zeroed.
    const QByteArray table = pattern(EmulatedTrevelKeyboard::colourSize);
    keyboard->setColourBlock(table);
    KeyboardTrevelMappingInfo start;
    start.theme = 4;
    start.color = {1, 2, 3};
    start.brightness = 70;
    start.speed = 60;
    start.direction = 1;
    start.ledCustomEnable = 1;
    start.dynamicLighting = 1;
    // The one start value that has to survive the reset, as 01 in byte 16. The custom colour and
    // lighting switches in bytes 14 and 15 go to 0.
    start.quorlSyncSleepTimeWithKeyboard = 1;
    editor->setConfigModel(start);
    editor->selectAllKeys();

    editor->resetLighting();
    settle();

    EXPECT_EQ(commands(), bracketed());
    ASSERT_EQ(lightBlocks().size(), 1);
    // Effect 17, sleep 20, the accessory's sleep switch kept.
    EXPECT_EQ(lightBlocks().first(), hex("11000000000000000000140000000000" "0100"));
    EXPECT_EQ(keyboard->colourBlock(), table);
    EXPECT_EQ(editor->customTheme().color, QByteArray(LEDTrevelCustomTheme::colourSize, '\0'));
    EXPECT_EQ(editor->keySelection(), STrevelLightEditor::Flags{});
    EXPECT_FALSE(editor->isCustomMode());
}

// --- The colour table -----------------------------------------------------------------

TEST_F(TrevelLightEditorTest, TheColourTableGoesInSixPacketsWithinTheReportSize)
{
    editor->setCustomMode(true);
    editor->selectWASDKeys();
    editor->applyCustomColor(QColor(255, 0, 0));
    // Neither entering custom mode nor selecting keys sends anything, and the colour waits its
    // full time like a slider.
    scheduler.advance(STrevelLightEditor::debounceMs - 1);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    settle();

    const QList<PavlinHeader> chunks = headersOf(0x0E);
    ASSERT_EQ(chunks.size(), 6);
    // The table's 320 bytes make five packets of 54 and a last one of 50. Each offset is the sum
    // of the lengths before it.
    const QList<quint32> offsets = {0, 54, 108, 162, 216, 270};
    const QList<int> lengths = {54, 54, 54, 54, 54, 50};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(chunks.at(i).offset, offsets.at(i));
        EXPECT_EQ(chunks.at(i).len, lengths.at(i));
    }
    expectReportsWithin64Bytes();
    // No key-report switch around the table.
    EXPECT_EQ(commands(), QList<int>(6, 0x0E));

    const QByteArray written = keyboard->colourBlock().left(LEDTrevelCustomTheme::size);
    EXPECT_EQ(written, editor->customTheme().toBytes());
    // A key's colour is at 8 + 3 * key. Key 33 occupies bytes 107 to 109 and so spans two packets,
    // which begin at 54 and 108; a wrong packet offset would break its colour.
    for (int key : {17, 31, 32, 33})
        EXPECT_EQ(written.mid(8 + 3 * key, 3), hex("ff0000")) << key;
    EXPECT_EQ(written.mid(8 + 3 * 18, 3), hex("000000"));
    // The record switches to custom colours with a successful table write; after a failed one the
    // switch stays at 0.
    EXPECT_EQ(editor->configModel().ledCustomEnable, 1);
    EXPECT_EQ(themeResults, QList<bool>{true});
}

// The block and the table have separate waits. The colour edit begins 50 ms into the brightness
// wait and must neither cancel that write nor be swallowed by it.
TEST_F(TrevelLightEditorTest, APendingBlockAndAPendingTableAreBothWritten)
{
    editor->setCustomMode(true);
    editor->setBrightness(40);
    scheduler.advance(50);
    editor->toggleCustomKey(0);
    editor->applyCustomColor(QColor(0, 0, 255));
    settle();

    ASSERT_EQ(lightBlocks().size(), 1);
    EXPECT_EQ(quint8(lightBlocks().first().at(4)), 40);
    EXPECT_EQ(headersOf(0x0E).size(), 6);
    EXPECT_EQ(keyboard->colourBlock().mid(8, 3), hex("0000ff"));
    EXPECT_TRUE(keyboard->keyReportsOn());
}

TEST_F(TrevelLightEditorTest, AnUnansweredChunkEndsTheTableWriteOnce)
{
    keyboard->ignoreCommand(0x0E);
    int completions = 0;
    editor->uploadCustomTheme([&](bool ok) {
        ++completions;
        EXPECT_FALSE(ok);
    });
    settle();
    EXPECT_EQ(completions, 1);
    // The first chunk, written once and resent five times.
    const auto sent = headersOf(0x0E);
    // These six are attempts at one packet, not the six parts of a table, as the zero offsets
    // show: a later packet is not tried once the first has gone unanswered.
    ASSERT_EQ(sent.size(), 6);
    for (const auto &h : sent)
        EXPECT_EQ(h.offset, 0u);
    EXPECT_EQ(editor->configModel().ledCustomEnable, 0);
    EXPECT_FALSE(editor->isThemeWriteRunning());
}

// --- Key selection and the toolbar ----------------------------------------------------

TEST_F(TrevelLightEditorTest, WasdReplacesTheSelectionWithKeys17And31To33)
{
    editor->selectAllKeys();
    // Key 80 lies outside the 68 picture keys but inside the flags, so this shows that the new
    // selection clears the whole array.
    editor->toggleCustomKey(80);
    editor->selectWASDKeys();
    QList<int> selected;
    for (int i = 0; i < STrevelLightEditor::flagCount; ++i)
        if (editor->keySelection()[std::size_t(i)])
            selected.append(i);
    EXPECT_EQ(selected, (QList<int>{17, 31, 32, 33}));
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
}

// Inverting, selecting all and counting work on 68 keys: with key 3 chosen, inverting leaves 67.
// Indexes of -1 and flagCount fall just outside the array and must be ignored.
TEST_F(TrevelLightEditorTest, SelectionActionsCoverThePictureKeysOnly)
{
    auto count = [&] {
        const auto &s = editor->keySelection();
        return int(std::count(s.begin(), s.end(), true));
    };
    editor->toggleCustomKey(3);
    editor->invertKeySelection();
    EXPECT_EQ(count(), 67);
    EXPECT_FALSE(editor->keySelection()[3]);
    editor->selectAllKeys();
    EXPECT_EQ(count(), 68);
    editor->toggleCustomKey(-1);
    editor->toggleCustomKey(STrevelLightEditor::flagCount);
    EXPECT_EQ(count(), 68);
    editor->clearKeySelection();
    EXPECT_EQ(count(), 0);
}

TEST_F(TrevelLightEditorTest, TurningSelectedKeysOffWritesTheTableAtOnce)
{
    editor->setCustomMode(true);
    editor->selectAllKeys();
    editor->applyCustomColor(QColor(0, 255, 0));
    settle();
    keyboard->clearRecorded();
    // Back to the basic panel with keys 2 and 5 chosen.
    editor->setCustomMode(false);
    // Selecting all keys earlier left them chosen, and toggling 2 and 5 on top of that would
    // deselect them.
    editor->clearKeySelection();
    editor->toggleCustomKey(2);
    editor->toggleCustomKey(5);

    editor->turnOffSelectedKeys();
    // Checked before any time passes: turning keys off skips the wait that a colour edit has.
    EXPECT_TRUE(editor->isThemeWriteRunning());
    settle();

    EXPECT_EQ(headersOf(0x0E).size(), 6);
    EXPECT_EQ(keyboard->colourBlock().mid(8 + 3 * 2, 3), hex("000000"));
    EXPECT_EQ(keyboard->colourBlock().mid(8 + 3 * 5, 3), hex("000000"));
    // Key 3 was not selected and keeps its green, although the full table is sent again.
    EXPECT_EQ(keyboard->colourBlock().mid(8 + 3 * 3, 3), hex("00ff00"));
    EXPECT_TRUE(editor->keyTurnedOff()[2] && editor->keyTurnedOff()[5]);
    EXPECT_FALSE(editor->keyTurnedOff()[3]);
    EXPECT_FALSE(editor->keySelection()[2] || editor->keySelection()[5]);
    EXPECT_TRUE(editor->isCustomMode());
}

// Each refused call lacks one condition: the first has no selection, the second has one but is in
// custom mode. Neither may send a packet or mark a key as off.
TEST_F(TrevelLightEditorTest, TurningKeysOffNeedsASelectionAndTheBasicPanel)
{
    editor->turnOffSelectedKeys();
    editor->selectWASDKeys();
    editor->setCustomMode(true);
    editor->turnOffSelectedKeys();
    settle();
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(editor->keyTurnedOff(), STrevelLightEditor::Flags{});
}

// setCustomMode changes the mode shown but not the record. The next slider edit takes the mode
// from ledCustomEnable again, so it falls back to basic with 0 and stays custom with 1.
TEST_F(TrevelLightEditorTest, TheModeFollowsTheRecordOnEveryChange)
{
    editor->setCustomMode(true);
    EXPECT_TRUE(editor->isCustomMode());
    editor->setBrightness(12);
    EXPECT_FALSE(editor->isCustomMode());
    KeyboardTrevelMappingInfo custom;
    custom.ledCustomEnable = 1;
    editor->setConfigModel(custom);
    editor->setSpeed(12);
    EXPECT_TRUE(editor->isCustomMode());
}

TEST_F(TrevelLightEditorTest, HueAndSaturationGiveAFullBrightnessColour)
{
    struct Case {
        double hue, saturation;
        QColor expected;
    };
    // Values beyond the range are clamped, not wrapped: hue 400 becomes 360, which is red, whereas
    // wrapping to 40 would give an orange. Saturation 0 gives white at any hue.
    const QList<Case> cases = {
        {0, 100, QColor(255, 0, 0)}, {120, 100, QColor(0, 255, 0)}, {360, 100, QColor(255, 0, 0)},
        {240, 0, QColor(255, 255, 255)}, {400, 150, QColor(255, 0, 0)},
    };
    for (const Case &c : cases) {
        const QColor got = STrevelLightEditor::colourOf(c.hue, c.saturation).toRgb();
        EXPECT_EQ(got.red(), c.expected.red()) << c.hue;
        EXPECT_EQ(got.green(), c.expected.green()) << c.hue;
        EXPECT_EQ(got.blue(), c.expected.blue()) << c.hue;
    }
}

// --- A stored profile -----------------------------------------------------------------

TEST_F(TrevelLightEditorTest, EditsOfAStoredProfileChangeThatRecordAndSendNothing)
{
    KeyboardTrevelMappingInfo stored;
    stored.flag = KeyboardTrevelMappingInfo::storedFlag;
    // The mapping and the volume are markers outside the lighting fields; they would change if an
    // edit replaced the record instead of updating it.
    stored.keyboardMappings[3].mapping = 0x1234;
    stored.volumeLv = 7;
    KeyBoardTrevelConfigManager::shared().editedProfile() = stored;
    // With this flag off, edits stay in the record. It is set before the editor loads the profile.
    KSaveKeyData::shared().isNeedSync = false;
    editor->loadEditedProfile();

    editor->chooseEffect(5);
    editor->setBrightness(70);
    editor->setDirection(false);
    editor->setCustomMode(true);
    editor->selectWASDKeys();
    editor->applyCustomColor(QColor(255, 0, 0));
    settle();

    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    const KeyboardTrevelMappingInfo &edited = KeyBoardTrevelConfigManager::shared().editedProfile();
    EXPECT_EQ(edited.theme, 5);
    EXPECT_EQ(edited.brightness, 70);
    EXPECT_EQ(edited.direction, 1);
    EXPECT_EQ(edited.ledsSleep, STrevelLightEditor::ledsSleepValue);
    // The custom colour switch is set here without a keyboard's answer, since no table write takes
    // place.
    EXPECT_EQ(edited.ledCustomEnable, 1);
    // Nothing but the light fields.
    EXPECT_EQ(edited.keyboardMappings[3].mapping, 0x1234u);
    EXPECT_EQ(edited.volumeLv, 7);
    EXPECT_EQ(edited.flag, KeyboardTrevelMappingInfo::storedFlag);
}

TEST_F(TrevelLightEditorTest, EditsOfTheKeyboardsProfileAlsoLandInTheEditedRecord)
{
    editor->chooseEffect(9);
    settle();
    EXPECT_EQ(KeyBoardTrevelConfigManager::shared().editedProfile().theme, 9);
}

// The layout's indexes are also the key numbers in the selection flags and the colour table. W, A
// and D must therefore stay at 17, 31 and 33, or the toolbar's WASD choice would colour other
// keys.
TEST_F(TrevelLightEditorTest, TheKeyTableHas68KeysWithWasdWhereTheToolbarLooks)
{
    const auto &keys = STrevelLightKeys::layout();
    EXPECT_EQ(keys[0].text(), QStringLiteral("ESC"));
    EXPECT_EQ(keys[17].text(), QStringLiteral("W"));
    EXPECT_EQ(keys[31].text(), QStringLiteral("A"));
    EXPECT_EQ(keys[33].text(), QStringLiteral("D"));
    EXPECT_EQ(keys[67].text(), QStringLiteral("→"));
    EXPECT_EQ(keys[67].row, 4);
    EXPECT_EQ(keys[13].units, 1.5);
}

} // namespace
