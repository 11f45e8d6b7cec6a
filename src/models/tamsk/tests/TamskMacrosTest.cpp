/*
 * Exercises saving, reading back, rewriting and deleting macros on an emulated Tamsk keyboard,
 * checking both the packets it receives and the state kept on the computer. The fixture plugs the
 * keyboard into a hub, resets the shared stores and takes the hub's macro manager; run() and
 * readBack() start an operation, let the hub settle and hand back the callback's result. Macros
 * sit in eight slots 1024 bytes apart, and a key is bound by a mapping of type 4 that holds the
 * slot's offset. The singletons outlive a test, so each test relies on SetUp having cleared them.
 */
#include "models/tamsk/tests/TamskHubFixture.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"

#include <QSignalSpy>

namespace {

constexpr auto tamskMacroKind = MacroDeviceType::STamskKb;

// Steps repeat as key down, delay, key up, so 3 steps make one full stroke of A and 6 make two.
// With 0 steps the macro has a name and no content. Counts that are not a multiple of 3 end in the
// middle of a stroke, which is enough for the length checks.
MacroDataModel tamskMacro(const QString &name, int steps = 3)
{
    MacroDataModel m;
    m.name = name;
    for (int i = 0; i < steps; ++i) {
        if (i % 3 == 1)
            m.pavlinDatas.append(PavlinMacroKeyModel::delay(QStringLiteral("30")));
        else
            m.pavlinDatas.append({i % 3 == 0 ? PavlinKeyStatusEnum::KeyDown : PavlinKeyStatusEnum::KeyUp, 0x04, 0,
                                  QStringLiteral("A")});
    }
    m.timeGap = QStringLiteral("30");
    m.countForloop = QStringLiteral("1");
    return m;
}

class TamskMacros : public TamskHubTest
{
protected:
    // The base SetUp runs first because the hub has to exist before the keyboard is plugged into
    // it. The stores are reset after the plug, so nothing left by an earlier test, or loaded while
    // connecting, reaches the test body.
    void SetUp() override
    {
        TamskHubTest::SetUp();
        keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
        MacroDataManager::shared().clearAll(tamskMacroKind);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyClass::shared().macroKeyValue.clear();
        KData::shared().keyCode = 12; // A, usage 0x04
        // Key 12 starts as an ordinary key of mapping type 1. Tests tell a binding (4), an
        // unbinding (0) and an untouched key (1) apart by this field.
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12] = {0x04, 0, 1};
        macros = STamskKBMacroManager::of(&hub);
        ASSERT_TRUE(macros);
        macros->macroArrs.clear();
    }
    void TearDown() override
    {
        MacroDataManager::shared().clearAll(tamskMacroKind);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        SNorrowKBManager::shared().quorlkeyData.clear();
        TamskHubTest::TearDown();
    }
    // Returns nothing when the callback never came, so comparing with true or false also fails for
    // an operation that hangs. The lambda refers to locals, hence the settle before returning.
    std::optional<bool> run(const MacroDataModel &m, MacroOperation op, const QString &oldName = {})
    {
        std::optional<bool> got;
        int calls = 0;
        macros->performMacroOperation(m, op, oldName, [&](bool ok) {
            ++calls;
            got = ok;
        });
        settle();
        // Zero calls are let through here, as the empty result already shows them; a second call
        // would be hidden by the first, so it is counted.
        EXPECT_LE(calls, 1);
        return got;
    }
    // The macros read from the keyboard afresh (into macroArrs).
    std::optional<bool> readBack()
    {
        macros->macroArrs.clear();
        std::optional<bool> read;
        macros->readMacros([&](bool ok) { read = ok; });
        settle();
        return read;
    }
    // Offset and length of each flash read (command 0x07) in the order sent, which lets a test
    // check that chunks follow on from one another.
    QList<std::pair<quint32, int>> flashReads() const
    {
        QList<std::pair<quint32, int>> out;
        for (const PavlinHeader &h : headersOf(keyboard))
            if (h.cmd == 0x07)
                out.append({h.offset, h.len});
        return out;
    }
    EmulatedSNorrowKeyboard *keyboard = nullptr;
    SNorrowKBMacroManager *macros = nullptr;
};

// A new macro goes to the first free slot, is read back, bound to the
// selected key (0xA3 with 40 + 12k as the header's offset, the 12 bytes
// alone, sum 0), stored; readMacros then reads it back from the keyboard.
TEST_F(TamskMacros, WriteBindThenRead)
{
    // The 40 bytes in front of the key table are kept for comparison, since binding one key must
    // leave them as they were.
    const QByteArray head = keyboard->configBlock().left(40);
    EXPECT_EQ(run(tamskMacro(QStringLiteral("Go")), MacroOperation::save), true);
    QList<QByteArray> bindings;
    for (const QByteArray &p : packetsOf(keyboard))
        if (quint8(p.at(0)) == 0xA3)
            bindings.append(p);
    // The header's length is 0x0C, 12 bytes, and its offset 0xB8 is 184 = 40 + 12 * 12, the place
    // of key 12. The payload is three little-endian words: usage 4, slot offset 0, mapping type 4.
    // Comparing the whole list also proves that one binding packet was sent and no more.
    EXPECT_EQ(bindings, QList<QByteArray>{hex("A3000C00B8000000" "04000000" "00000000" "04000000")});
    EXPECT_EQ(keyboard->configBlock().left(40), head);
    const auto stored = MacroDataManager::shared().macros(tamskMacroKind);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().mapping, 0);
    EXPECT_TRUE(stored.first().isOpen);
    const auto &binding = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12];
    EXPECT_EQ(binding.mappingType, 4u);
    EXPECT_EQ(binding.mapping, 0u);
    EXPECT_EQ(keyboard->configBlock().mid(40 + 12 * 12, 12), KeyboardMapping({0x04, 0, 4}).toBytes());
    EXPECT_FALSE(flashReads().isEmpty()); // the written record was read back

    // Drops the traffic of the save. readBack() also empties macroArrs, so the entry found below
    // comes from the keyboard's flash and not from the save.
    keyboard->clearRecorded();
    EXPECT_EQ(readBack(), true);
    ASSERT_EQ(macros->macroArrs.size(), 1);
    EXPECT_EQ(macros->macroArrs.first().name, QStringLiteral("Go"));
    EXPECT_EQ(macros->macroArrs.first().pavlinDatas.size(), 3);
}

// A macro unbound from its key leaves its record on the keyboard while the
// store no longer counts its slot: the next new macro lands there, so the
// slot is erased before it is written (the flash refuses a write onto a
// record) and the new macro is saved and bound.
TEST_F(TamskMacros, ASlotStillHoldingARecordIsErasedBeforeANewMacro)
{
    // Six steps against the new macro's three: the step count read at the end shows that the new
    // record replaced this one and no old steps trail behind.
    MacroDataModel old = tamskMacro(QStringLiteral("Old"), 6);
    old.isOpen = true;
    old.mapping = 0;
    keyboard->setMacroSlot(0, SNorrowKBMacroManager::encodeMacroRecord(old));
    old.isOpen = false; // unbound: only the computer keeps it
    MacroDataManager::shared().addMacro(old, tamskMacroKind);

    EXPECT_EQ(run(tamskMacro(QStringLiteral("New")), MacroOperation::save), true);
    const auto headers = headersOf(keyboard);
    // Finds the first erase (0x05) and the first write (0x06). Comparing the two iterators
    // compares their positions in the traffic.
    const auto erase = std::find_if(headers.begin(), headers.end(), [](const PavlinHeader &h) { return h.cmd == 0x05; });
    const auto write = std::find_if(headers.begin(), headers.end(), [](const PavlinHeader &h) { return h.cmd == 0x06; });
    ASSERT_NE(erase, headers.end());
    EXPECT_LT(erase, write) << "erased before it is written";
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mappingType, 4u) << "bound";

    EXPECT_EQ(readBack(), true);
    ASSERT_EQ(macros->macroArrs.size(), 1);
    EXPECT_EQ(macros->macroArrs.first().name, QStringLiteral("New"));
    EXPECT_EQ(macros->macroArrs.first().pavlinDatas.size(), 3);
}

TEST_F(TamskMacros, RecordsAreReadInChunksFromTheSlotStart)
{
    struct Case {
        int steps;
        QList<int> lengths;
        int listed;
    };
    // The expected lengths add up to 172 bytes for 27 steps and 64 for none, so a record takes 64
    // bytes plus 4 per step: 64 + 27 * 4 = 172. Reading stops at the record's end and not at the
    // slot's. The record without steps is read but not listed.
    const Case cases[] = {{27, {54, 54, 54, 10}, 1}, {0, {54, 10}, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.steps);
        keyboard->clearRecorded();
        macros->macroArrs.clear();
        keyboard->setMacroSlot(2048, SNorrowKBMacroManager::encodeMacroRecord(tamskMacro(QStringLiteral("M"), c.steps)));
        // Two keys share the slot at 2048. The record must still be fetched and listed once, so a
        // second pass would show up as extra lengths.
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[5] = {0x08, 2048, 4};
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[6] = {0x09, 2048, 4};
        std::optional<bool> read;
        macros->readMacros([&](bool ok) { read = ok; });
        settle();
        EXPECT_EQ(read, true);
        QList<int> lengths;
        quint32 expected = 2048;
        // Each chunk starts where the last one ended: 2048, 2102, 2156, 2210 for the long record.
        for (const auto &[offset, len] : flashReads()) {
            EXPECT_EQ(offset, expected);
            expected += quint32(len);
            lengths.append(len);
        }
        EXPECT_EQ(lengths, c.lengths);
        EXPECT_EQ(macros->macroArrs.size(), c.listed);
    }
}

TEST_F(TamskMacros, FreeSlotIsTheFirstGapAndANinthMacroIsRefused)
{
    MacroDataModel a = tamskMacro(QStringLiteral("A")), b = tamskMacro(QStringLiteral("B"));
    a.isOpen = b.isOpen = true;
    // Slots 0 and 2048 are taken, which leaves 1024 as the first gap. Taking the highest offset
    // plus one slot would give 3072 instead.
    a.mapping = 0;
    b.mapping = 2048;
    MacroDataManager::shared().addMacro(a, tamskMacroKind);
    MacroDataManager::shared().addMacro(b, tamskMacroKind);
    EXPECT_EQ(SNorrowKBMacroManager::nextFreeMacroOffset(tamskMacroKind, 8), 1024u);

    MacroDataManager::shared().clearAll(tamskMacroKind);
    for (int i = 0; i < 8; ++i) {
        MacroDataModel m = tamskMacro(QStringLiteral("M%1").arg(i));
        m.isOpen = true;
        // Offsets 0 to 7168 fill all eight slots.
        m.mapping = 1024 * i;
        MacroDataManager::shared().addMacro(m, tamskMacroKind);
    }
    QSignalSpy limit(macros, &SNorrowKBMacroManager::macroLimitReached);
    keyboard->clearRecorded();
    EXPECT_EQ(run(tamskMacro(QStringLiteral("Ninth")), MacroOperation::save), false);
    EXPECT_EQ(limit.size(), 1);
    // One packet, command 0x08, goes out before the refusal; no erase, write or binding follows,
    // and the store keeps its eight macros.
    const auto sent = packetsOf(keyboard);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first(), hex("0801000000000000"));
    EXPECT_EQ(MacroDataManager::shared().macros(tamskMacroKind).size(), 8);
}

// Delete: the slot is erased (0x05 with the slot as payload), then every
// key and accessory key bound to it is unbound at its own place.
TEST_F(TamskMacros, DeleteUnbindsEveryKeyBoundToTheSlot)
{
    ASSERT_EQ(run(tamskMacro(QStringLiteral("Go")), MacroOperation::save), true);
    auto &keys = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
    // A second key on slot 0, set in the computer's copy alone, so the delete has to search the
    // whole table and not just the selected key.
    keys[20] = {0x10, 0, 4};
    QUORL_KEYBOARD_MAPPING_INFO accessory;
    accessory.keyboard_mappings[1] = {1, 0, 4};
    SNorrowKBManager::shared().quorlkeyData = {accessory, accessory};
    // A macro read from the same slot under another name, and one elsewhere.
    MacroDataModel sameSlot = tamskMacro(QStringLiteral("Renamed")), elsewhere = tamskMacro(QStringLiteral("Other"));
    // Entries of macroArrs are dropped by slot: the one at 0 goes despite its other name, the one
    // at 3072 stays.
    sameSlot.mapping = 0;
    elsewhere.mapping = 3072;
    macros->macroArrs << sameSlot << elsewhere;
    keyboard->clearRecorded();
    // A copy, because the delete removes the entry from the store while the model is still in use.
    const MacroDataModel stored = MacroDataManager::shared().macros(tamskMacroKind).first();
    EXPECT_EQ(run(stored, MacroOperation::remove), true);
    const auto sent = packetsOf(keyboard);
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.first(), hex("0500000000000000"));
    EXPECT_EQ(keys[12].mappingType, 0u);
    EXPECT_EQ(keys[20].mappingType, 0u);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].keyboard_mappings[1].mappingType, 0u);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[1].keyboard_mappings[1].mappingType, 0u);
    // Record 1 starts at byte 64, its key mappings 16 bytes in, and key 1 lies another 12 on. The
    // type is cleared while usage 1 is kept.
    EXPECT_EQ(keyboard->quorlBlock().mid(64 + 16 + 12, 12), KeyboardMapping({1, 0, 0}).toBytes());
    EXPECT_TRUE(MacroDataManager::shared().macros(tamskMacroKind).isEmpty());
    ASSERT_EQ(macros->macroArrs.size(), 1);
    EXPECT_EQ(macros->macroArrs.first().name, QStringLiteral("Other"));
}

TEST_F(TamskMacros, RefusedOperationsSendNothing)
{
    struct Case {
        const char *name;
        std::function<void()> set;
        MacroDataModel model;
        MacroOperation op;
    };
    MacroDataModel offSlot = tamskMacro(QStringLiteral("Off"));
    offSlot.isOpen = true;
    // 8192 is 8 * 1024, the first offset behind the last slot at 7168.
    offSlot.mapping = 8192;
    // The limit of 240 steps fits the slot exactly: 64 + 240 * 4 = 1024 bytes, so a 241st step
    // would run into the next slot.
    const Case cases[] = {
        {"key index past the table", [] { KData::shared().keyCode = 300; }, tamskMacro(QStringLiteral("K")),
         MacroOperation::save},
        {"record index past 7", [] { KSaveKeyData::shared().quorlKeyInfo = {true, 8, 1, {}}; },
         tamskMacro(QStringLiteral("R")), MacroOperation::save},
        {"slot past the eighth", [] {}, offSlot, MacroOperation::rewrite},
        {"more than 240 steps", [] {}, tamskMacro(QStringLiteral("Long"), 241), MacroOperation::save},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Valid selections are restored before each case applies its own change; otherwise the key
        // code 300 of the first case would cause the later refusals.
        KData::shared().keyCode = 12;
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        c.set();
        keyboard->clearRecorded();
        EXPECT_EQ(run(c.model, c.op), false);
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
    }
}

// A record that does not read back as written is not bound.
TEST_F(TamskMacros, SilentOrRefusedFlashFailsOnce)
{
    // The write command goes unanswered in one round and is answered with a failure in the other.
    // Both must end in a single false, which run() checks.
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        if (silent)
            keyboard->ignoreCommand(0x06);
        else
            keyboard->failCommand(0x06);
        EXPECT_EQ(run(tamskMacro(QStringLiteral("Go")), MacroOperation::save), false);
        // The key keeps its own assignment.
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mappingType, 1u);
        // The emulator is shared by both rounds, so its fault is taken back before the next one.
        keyboard->ignoreCommand(0x06, false);
        keyboard->failCommand(0x06, false);
    }
}

} // namespace
