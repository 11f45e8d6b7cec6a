#include "models/snorrow/tests/SNorrowKBDataManagerFixture.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

namespace {

constexpr auto snorrowMacroKind = MacroDeviceType::SNorrowPavlinKb;

MacroDataModel goMacro()
{
    MacroDataModel m;
    m.name = QStringLiteral("Go");
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                     PavlinMacroKeyModel::delay(QStringLiteral("30")),
                     {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
    m.timeGap = QStringLiteral("30");
    m.countForloop = QStringLiteral("1");
    m.macroRepeatType = 2;
    return m;
}

MacroDataModel openMacro(const QString &name, qint64 slot)
{
    MacroDataModel m = goMacro();
    m.name = name;
    m.isOpen = true;
    m.mapping = slot;
    return m;
}

class SNorrowKBMacroManagerTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        MacroDataManager::shared().clearAll(snorrowMacroKind);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
        SNorrowKBManager::shared().quorlkeyData.clear();
        KeyClass::shared().macroKeyValue.clear();
        KData::shared().keyCode = 12; // A, usage 0x04
        macros = SNorrowKBMacroManager::of(data);
        macros->macroArrs.clear();
    }
    void TearDown() override
    {
        MacroDataManager::shared().clearAll(snorrowMacroKind);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        SNorrowKBManager::shared().quorlkeyData.clear();
        SNorrowHubTest::TearDown();
    }

    // Binds keyboard key `k` (usage `usage`) to the macro in `slot`.
    static void bindKey(int k, quint32 usage, quint32 slot)
    {
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[k] = {usage, slot, 4};
    }

    std::optional<bool> run(const MacroDataModel &m, MacroOperation op, const QString &oldName = {})
    {
        std::optional<bool> got;
        int calls = 0;
        macros->performMacroOperation(m, op, oldName, [&](bool ok) {
            ++calls;
            got = ok;
        });
        settle();
        EXPECT_LE(calls, 1);
        return got;
    }
    std::optional<bool> read()
    {
        std::optional<bool> got;
        macros->readMacros([&](bool ok) { got = ok; });
        settle();
        return got;
    }
    QList<QByteArray> sentWith(quint8 cmd, int keep = 0) const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : packets(keep))
            if (quint8(p.at(0)) == cmd)
                out.append(p);
        return out;
    }

    SNorrowKBMacroManager *macros = nullptr;
};

TEST(SNorrowKBMacroRecord, GoEncodesToItsSeventySixBytes)
{
    const QByteArray expected = hexBytes("02092020 00 0047006F") + QByteArray(28, '\0') + hexBytes("00 0300 1E00 01 02")
                                + QByteArray(20, '\0') + hexBytes("01040000 03001E00 02040000");
    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(goMacro());
    EXPECT_EQ(record.size(), 76);
    EXPECT_EQ(record, expected);

    // Endless repetition and a pause that is no number both encode as 0;
    // a name of 16 letters fills all 32 name bytes.
    MacroDataModel m = goMacro();
    m.countForloop = QStringLiteral("0");
    m.timeGap = QStringLiteral("abc");
    m.name = QStringLiteral("ABCDEFGHIJKLMNOP");
    const QByteArray other = SNorrowKBMacroManager::encodeMacroRecord(m);
    EXPECT_EQ(other.mid(40, 3), hexBytes("0000 00"));
    EXPECT_EQ(other.mid(35, 2), hexBytes("0050"));
}

TEST(SNorrowKBMacroRecord, DecodingRecords)
{
    auto header = [](const QByteArray &name, quint16 steps) {
        QByteArray r = hexBytes("02092020 00") + name.leftJustified(32, '\0') + QByteArray(1, '\0');
        r.append(char(steps & 0xFF)).append(char(steps >> 8));
        return r.leftJustified(64, '\0');
    };
    struct Case {
        const char *name;
        QByteArray record;
        std::optional<QString> macroName; // nothing: refused
        int steps;
    };
    const QList<Case> cases = {
        {"name drops what is no letter", header(hexBytes("00480069002100 00"), 1) + hexBytes("01040000"),
         QStringLiteral("Hi"), 1},
        {"empty name", header({}, 1) + hexBytes("01040000"), QStringLiteral("Unknown"), 1},
        {"67 bytes", header({}, 1) + hexBytes("010400"), std::nullopt, 0},
        {"68 bytes", header({}, 1) + hexBytes("01040000"), QStringLiteral("Unknown"), 1},
        {"unknown step type skipped", header({}, 3) + hexBytes("01040000 09000000 02040000"),
         QStringLiteral("Unknown"), 2},
        {"wrong tag", hexBytes("00000000") + header({}, 1).mid(4) + hexBytes("01040000"), std::nullopt, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto m = SNorrowKBMacroManager::decodeMacroRecord(c.record, 2048);
        ASSERT_EQ(m.has_value(), c.macroName.has_value());
        if (!m)
            continue;
        EXPECT_EQ(m->name, *c.macroName);
        EXPECT_EQ(m->pavlinDatas.size(), c.steps);
        EXPECT_EQ(m->mapping, 2048);
        EXPECT_TRUE(m->isOpen);
    }
    // What "Go" encodes to decodes to "Go" again.
    const auto go = SNorrowKBMacroManager::decodeMacroRecord(SNorrowKBMacroManager::encodeMacroRecord(goMacro()), 0);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->name, QStringLiteral("Go"));
    EXPECT_EQ(go->pavlinDatas.size(), 3);
    EXPECT_EQ(go->pavlinDatas.at(1).name, QStringLiteral("30"));
    EXPECT_EQ(go->timeGap, QStringLiteral("30"));
    EXPECT_EQ(go->macroRepeatType, 2);
}

TEST_F(SNorrowKBMacroManagerTest, NextFreeSlotIsTheFirstGap)
{
    struct Case {
        QList<qint64> used;
        std::optional<quint32> next;
    };
    QList<qint64> full;
    for (int i = 0; i < SNorrowKBMacroManager::slotCount; ++i)
        full.append(1024 * i);
    const QList<Case> cases = {
        {{}, 0u}, {{0, 1024}, 2048u}, {{1024}, 0u}, {{0, 1024, 3072}, 2048u}, {full, std::nullopt},
    };
    for (const Case &c : cases) {
        QList<MacroDataModel> list;
        for (qint64 s : c.used)
            list.append(openMacro(QStringLiteral("m%1").arg(s), s));
        list.append(goMacro()); // not on the keyboard: holds no slot
        MacroDataManager::shared().saveMacros(list, snorrowMacroKind);
        EXPECT_EQ(SNorrowKBMacroManager::nextFreeMacroOffset(), c.next);
    }
}

// A new macro never goes into a slot a key of the keyboard runs, whether
// or not the store on this computer knows that macro: the keyboard's
// bindings as read (keyboard keys and accessory keys) take their slots.
TEST_F(SNorrowKBMacroManagerTest, ANewMacroSkipsTheSlotsTheKeyboardsKeysRun)
{
    struct Case {
        const char *name;
        QList<quint32> keySlots;       // bound to keyboard keys
        QList<quint32> accessorySlots; // bound to the accessory's keys
        QList<qint64> storedOpen;      // open macros the store knows
        quint32 expected;
    };
    const Case cases[] = {
        {"C runs slot 0, unknown to the store", {0}, {}, {}, 1024},
        {"an accessory key runs slot 0", {}, {0}, {}, 1024},
        {"the store and the keys", {1024}, {0}, {2048}, 3072},
        {"nothing bound", {}, {}, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        for (int i = 0; i < c.keySlots.size(); ++i)
            bindKey(14 + i, 0x06 + quint32(i), c.keySlots[i]); // C, D, ...
        SNorrowKBManager::shared().quorlkeyData.clear();
        if (!c.accessorySlots.isEmpty()) {
            QUORL_KEYBOARD_MAPPING_INFO accessory{};
            for (int n = 0; n < c.accessorySlots.size(); ++n)
                accessory.keyboard_mappings[std::size_t(n)] = {quint32(n), c.accessorySlots[n], 4};
            SNorrowKBManager::shared().quorlkeyData = {accessory};
        }
        for (quint32 slot : c.keySlots + c.accessorySlots)
            keyboard->setMacroSlot(slot, SNorrowKBMacroManager::encodeMacroRecord(openMacro(QStringLiteral("Old"), slot)));
        ASSERT_EQ(read(), true);
        // The store knows none of the keyboard's macros (another computer
        // bound them, or they were deleted here).
        QList<MacroDataModel> stored{goMacro()};
        for (qint64 s : c.storedOpen)
            stored.append(openMacro(QStringLiteral("m%1").arg(s), s));
        MacroDataManager::shared().saveMacros(stored, snorrowMacroKind);
        keyboard->clearRecorded();
        KData::shared().keyCode = 12;
        EXPECT_EQ(run(goMacro(), MacroOperation::save), true);
        const auto erased = sentWith(0x05, 12);
        ASSERT_EQ(erased.size(), 1);
        EXPECT_EQ(erased.first().mid(8, 4), QByteArray::fromRawData(reinterpret_cast<const char *>(&c.expected), 4));
        for (quint32 slot : c.keySlots + c.accessorySlots)
            EXPECT_EQ(SNorrowKBMacroManager::decodeMacroRecord(keyboard->macroArea().mid(slot, 1024), slot)->name,
                      QStringLiteral("Old"));
    }
}

// "Go" saved on key A goes to the keyboard's first free slot, is bound
// there, and reads back as it was written.
TEST_F(SNorrowKBMacroManagerTest, SavedMacroIsBoundAndReadsBack)
{
    MacroDataManager::shared().saveMacros(
        {openMacro(QStringLiteral("a"), 0), openMacro(QStringLiteral("b"), 1024), openMacro(QStringLiteral("c"), 3072),
         goMacro()},
        snorrowMacroKind);
    KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12] = {0x04, 0, 0};
    int refreshed = 0;
    macros->handleMacroComplete = [&] { ++refreshed; };
    EXPECT_EQ(run(goMacro(), MacroOperation::save), true);

    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(goMacro());
    EXPECT_EQ(keyboard->macroArea().mid(2048, 76), record);
    const auto writes = sentWith(0x06);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(PavlinHeader::fromBytes(writes.at(0).left(8))->offset, 2048u);
    EXPECT_EQ(PavlinHeader::fromBytes(writes.at(1).left(8))->offset, 2102u);
    EXPECT_EQ(sentWith(0xA3, 24), (QList<QByteArray>{hexBytes("A3000C0000000000 B8000000 04000000 00080000 04000000")}));
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mapping, 2048u);
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mappingType, 4u);
    EXPECT_EQ(keyboard->configBlock().mid(184, 12), hexBytes("04000000 00080000 04000000"));
    EXPECT_EQ(KeyClass::shared().macroKeyValue.value(KeyConfig(0x04)), QStringLiteral("macro"));
    EXPECT_EQ(refreshed, 1);
    const auto stored = MacroDataManager::shared().macros(snorrowMacroKind);
    ASSERT_EQ(stored.size(), 4);
    EXPECT_TRUE(stored.at(3).isOpen);
    EXPECT_EQ(stored.at(3).mapping, 2048);

    keyboard->clearRecorded();
    EXPECT_EQ(read(), true);
    ASSERT_EQ(macros->macroArrs.size(), 1);
    const MacroDataModel back = macros->macroArrs.first();
    EXPECT_EQ(back.name, QStringLiteral("Go"));
    EXPECT_EQ(back.mapping, 2048);
    EXPECT_EQ(SNorrowKBMacroManager::encodeMacroRecord(back), record);
    // Exactly the record's 76 bytes were asked for.
    int asked = 0;
    for (const PavlinHeader &h : headers())
        asked += h.len;
    EXPECT_EQ(asked, 76);
}

TEST_F(SNorrowKBMacroManagerTest, ReadsEachBoundSlotOnceInAscendingOrder)
{
    keyboard->setMacroSlot(0, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
    keyboard->setMacroSlot(2048, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
    bindKey(12, 0x04, 2048);
    bindKey(13, 0x05, 0);
    QUORL_KEYBOARD_MAPPING_INFO rec;
    rec.keyboard_mappings[1] = {1, 2048, 4};
    SNorrowKBManager::shared().quorlkeyData = {rec};
    EXPECT_EQ(read(), true);
    QList<quint32> headerReads;
    for (const PavlinHeader &h : headers())
        if (h.cmd == 0x07 && h.len == 54)
            headerReads.append(h.offset);
    EXPECT_EQ(headerReads, (QList<quint32>{0, 2048}));
    ASSERT_EQ(macros->macroArrs.size(), 2);
    EXPECT_EQ(macros->macroArrs.at(0).mapping, 0);
    EXPECT_EQ(macros->macroArrs.at(1).mapping, 2048);
}

// A slot that holds no record, a header of 0 or too many steps, the
// keyboard's error reply, a short answer and silence: the read ends once
// with false, keeps the macros read before, and reads no further.
TEST_F(SNorrowKBMacroManagerTest, FailedRecordEndsTheReadOnce)
{
    auto withSteps = [](quint16 steps) {
        QByteArray r = SNorrowKBMacroManager::encodeMacroRecord(goMacro());
        r[38] = char(steps & 0xFF);
        r[39] = char(steps >> 8);
        return r;
    };
    struct Case {
        const char *name;
        std::function<void(EmulatedSNorrowKeyboard *)> setup;
    };
    const QList<Case> cases = {
        {"erased slot", [](auto *) {}},
        {"0 steps", [&](auto *k) { k->setMacroSlot(1024, withSteps(0)); }},
        {"241 steps", [&](auto *k) { k->setMacroSlot(1024, withSteps(241)); }},
        {"error reply", [](auto *k) { k->failCommand(0x07); }},
        {"silence", [](auto *k) { k->ignoreCommand(0x07); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->failCommand(0x07, false);
        keyboard->ignoreCommand(0x07, false);
        keyboard->setMacroSlot(0, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
        keyboard->setMacroSlot(1024, QByteArray(1024, '\xFF'));
        keyboard->setMacroSlot(2048, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
        bindKey(12, 0x04, 0);
        bindKey(13, 0x05, 1024);
        bindKey(14, 0x06, 2048);
        c.setup(keyboard);
        keyboard->clearRecorded();
        EXPECT_EQ(read(), false);
        for (const PavlinHeader &h : headers())
            EXPECT_LT(h.offset, 2048u);
        EXPECT_FALSE(macros->isBusy());
    }
    // Short answers are continued from where they end.
    keyboard->ignoreCommand(0x07, false);
    keyboard->setShortReads(20);
    keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
    EXPECT_EQ(read(), true);
    EXPECT_EQ(macros->macroArrs.size(), 3);
}

TEST_F(SNorrowKBMacroManagerTest, UnbindWritesTheSelectedKeysClearedBinding)
{
    struct Case {
        const char *name;
        bool accessory;
        QByteArray packet;
        int keep;
    };
    const QList<Case> cases = {
        {"accessory record 1, key 2", true, hexBytes("12000C005C000000 01000000 00000000 00000000"), 20},
        {"keyboard key A", false, hexBytes("A3000C0000000000 B8000000 04000000 00000000 00000000"), 24},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        QUORL_KEYBOARD_MAPPING_INFO rec;
        rec.keyboard_mappings[1] = {1, 1024, 4};
        SNorrowKBManager::shared().quorlkeyData = {{}, rec};
        KSaveKeyData::shared().quorlKeyInfo = {c.accessory, 1, 2, rec};
        bindKey(12, 0x04, 1024);
        EXPECT_EQ(run(openMacro(QStringLiteral("x"), 1024), MacroOperation::unbind), true);
        EXPECT_EQ(packets(c.keep), (QList<QByteArray>{c.packet}));
        if (c.accessory) {
            EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[1].keyboard_mappings[1].mappingType, 0u);
            EXPECT_EQ(std::get<3>(KSaveKeyData::shared().quorlKeyInfo).keyboard_mappings[1].mapping, 0u);
            EXPECT_EQ(keyboard->quorlBlock().mid(92, 12), hexBytes("01000000 00000000 00000000"));
        } else {
            EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mappingType, 0u);
        }
    }
}

// Deleting erases the slot and unbinds, on the keyboard, every key bound to
// it: keyboard keys and accessory keys alike.
TEST_F(SNorrowKBMacroManagerTest, DeleteErasesTheSlotAndUnbindsEveryKeyBoundToIt)
{
    const MacroDataModel doomed = openMacro(QStringLiteral("doomed"), 1024);
    MacroDataManager::shared().saveMacros({doomed, openMacro(QStringLiteral("kept"), 0)}, snorrowMacroKind);
    keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(doomed));
    bindKey(12, 0x04, 1024);
    bindKey(20, 0x0C, 1024);
    bindKey(13, 0x05, 0);
    QUORL_KEYBOARD_MAPPING_INFO rec;
    rec.keyboard_mappings[0] = {0, 1024, 4};
    SNorrowKBManager::shared().quorlkeyData = {rec};
    KeyClass::shared().macroKeyValue.insert(KeyConfig(0x04), QStringLiteral("macro"));

    EXPECT_EQ(run(doomed, MacroOperation::remove), true);
    const QList<QByteArray> sent = packets(24);
    ASSERT_EQ(sent.size(), 4);
    EXPECT_EQ(sent.at(0).left(12), hexBytes("0500000000000000 00040000"));
    EXPECT_EQ(sent.at(1), hexBytes("A3000C0000000000 B8000000 04000000 00000000 00000000"));
    EXPECT_EQ(sent.at(2), hexBytes("A3000C0000000000 18010000 0C000000 00000000 00000000"));
    EXPECT_EQ(sent.at(3).left(20), hexBytes("12000C0010000000 00000000 00000000 00000000"));
    EXPECT_EQ(keyboard->macroArea().mid(1024, 4), hexBytes("FFFFFFFF"));
    const auto &kb = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
    EXPECT_EQ(kb[12].mappingType, 0u);
    EXPECT_EQ(kb[20].mappingType, 0u);
    EXPECT_EQ(kb[13].mapping, 0u);
    EXPECT_EQ(kb[13].mappingType, 4u);
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData[0].keyboard_mappings[0].mappingType, 0u);
    EXPECT_FALSE(KeyClass::shared().macroKeyValue.contains(KeyConfig(0x04)));
    const auto stored = MacroDataManager::shared().macros(snorrowMacroKind);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().name, QStringLiteral("kept"));
}

TEST_F(SNorrowKBMacroManagerTest, RefusedOperationsSendNothing)
{
    struct Case {
        const char *name;
        MacroDataModel model;
        MacroOperation op;
        int keyIndex;
    };
    const QList<Case> cases = {
        {"erase address inside a slot", openMacro(QStringLiteral("x"), 1000), MacroOperation::remove, 12},
        {"erase address past the macro area", openMacro(QStringLiteral("x"), 1024 * 32), MacroOperation::remove, 12},
        {"erase of a macro not on the keyboard", goMacro(), MacroOperation::remove, 12},
        {"rewrite into no slot", openMacro(QStringLiteral("x"), 77), MacroOperation::rewrite, 12},
        {"key index that is no key", openMacro(QStringLiteral("x"), 0), MacroOperation::unbind, 300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearRecorded();
        KData::shared().keyCode = c.keyIndex;
        EXPECT_EQ(run(c.model, c.op), false);
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
    }
}

// Each operation ends once, also when the keyboard refuses or is silent,
// and a failed save leaves the store and the bindings as they were.
TEST_F(SNorrowKBMacroManagerTest, FailedOperationsEndOnceAndChangeNothingLocally)
{
    struct Case {
        const char *name;
        quint8 cmd;
        bool silent;
    };
    const QList<Case> cases = {
        {"record write refused", 0x06, false},
        {"record write unanswered", 0x06, true},
        {"binding refused", 0xA3, false},
        {"binding unanswered", 0xA3, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->failCommand(0x06, false);
        keyboard->ignoreCommand(0x06, false);
        keyboard->failCommand(0xA3, false);
        keyboard->ignoreCommand(0xA3, false);
        if (c.silent)
            keyboard->ignoreCommand(c.cmd);
        else
            keyboard->failCommand(c.cmd);
        MacroDataManager::shared().saveMacros({goMacro()}, snorrowMacroKind);
        KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12] = {0x04, 0, 0};
        EXPECT_EQ(run(goMacro(), MacroOperation::save), false);
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12].mappingType, 0u);
        EXPECT_FALSE(macros->isBusy());
        if (c.cmd == 0x06)
            EXPECT_FALSE(MacroDataManager::shared().macros(snorrowMacroKind).first().isOpen);
    }
}

// An operation whose answer did not come in time is settled by what the
// keyboard holds, read back: a delete whose erase the keyboard took goes on
// to unbind the keys bound to the slot, one it did not take ends refused; an
// accessory key's binding taken late ends as acknowledged. Neither the
// operation nor that read answered: unknown, until readBack() reads it.
TEST_F(SNorrowKBMacroManagerTest, AnOperationLeftUnansweredIsSettledByWhatTheKeyboardHolds)
{
    using Fault = EmulatedDevice::RequestFault;
    // Past the hub's 3 s wait.
    constexpr int late = SNorrowKBDataManager::answerTimeoutMs + 500;
    const MacroDataModel doomed = openMacro(QStringLiteral("doomed"), 1024);
    struct Case {
        const char *name;
        MacroOperation op;
        bool accessory;
        quint32 faultKind;
        Fault fault;
        quint32 readKind; // unanswered after the fault (0: answered)
        MacroEnd end;
        bool slotErased;
        bool keyRunsSlot;  // on the keyboard, and in the local copies
        bool stored;       // the store still holds "doomed"
    };
    const QList<Case> cases = {
        {"delete, its erase answered late", MacroOperation::remove, false, 0x05, Fault::Late, 0, MacroEnd::done, true,
         false, false},
        {"delete, its erase never taken", MacroOperation::remove, false, 0x05, Fault::Silent, 0, MacroEnd::refused,
         false, true, true},
        {"delete, its erase and the read after it unanswered", MacroOperation::remove, false, 0x05, Fault::Silent,
         0x07, MacroEnd::unknown, false, true, true},
        {"delete, an unbinding answered late", MacroOperation::remove, false, 0xA3, Fault::Late, 0, MacroEnd::done,
         true, false, false},
        {"accessory bind, its binding answered late", MacroOperation::save, true, 0x12, Fault::Late, 0, MacroEnd::done,
         false, true, true},
        {"accessory bind, its binding and the read after it unanswered", MacroOperation::save, true, 0x12,
         Fault::Silent, 0x11, MacroEnd::unknown, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearFaults();
        // Key A (index 12) runs "doomed" from slot 1024; the accessory key
        // (record 1, key 2) runs nothing.
        MacroDataManager::shared().saveMacros({doomed}, snorrowMacroKind);
        keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(doomed));
        keyboard->setMacroSlot(0, QByteArray(1024, '\xFF'));
        QByteArray block = keyboard->configBlock().leftJustified(1532, '\0', true);
        block.replace(40 + 12 * 12, 12, KeyboardMapping{0x04, 1024, 4}.toBytes());
        keyboard->setConfigBlock(block);
        keyboard->setQuorlBlock({});
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        bindKey(12, 0x04, 1024);
        SNorrowKBManager::shared().quorlkeyData = QList<QUORL_KEYBOARD_MAPPING_INFO>(2);
        KSaveKeyData::shared().quorlKeyInfo = {c.accessory, 1, 2, SNorrowKBManager::shared().quorlkeyData[1]};
        keyboard->failRequests(c.faultKind, 1, c.fault, late);
        if (c.readKind)
            keyboard->failRequests(c.readKind, 1, Fault::Silent);

        std::optional<MacroEnd> got;
        // The accessory binds "doomed" anew (it keeps its slot).
        macros->perform(doomed, c.op, c.op == MacroOperation::save ? doomed.name : QString(),
                        SNorrowKBMacroManager::selectedKey(), [&](MacroEnd end) { got = end; });
        settle();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(int(*got), int(c.end));
        EXPECT_EQ(macros->hasUnknownOutcome(), c.end == MacroEnd::unknown);
        EXPECT_EQ(keyboard->macroArea().mid(1024, 4) == hexBytes("FFFFFFFF"), c.slotErased);
        const bool held = c.accessory ? keyboard->quorlBlock().mid(64 + 16 + 12, 12)
                                            == KeyboardMapping{1, 1024, 4}.toBytes()
                                      : keyboard->configBlock().mid(40 + 12 * 12, 12)
                                            == KeyboardMapping{0x04, 1024, 4}.toBytes();
        EXPECT_EQ(held, c.keyRunsSlot);
        const KeyboardMapping local = c.accessory ? SNorrowKBManager::shared().quorlkeyData[1].keyboard_mappings[1]
                                                  : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[12];
        // What the page shows is what the keyboard holds, unless unknown.
        if (c.end != MacroEnd::unknown)
            EXPECT_EQ(local.mappingType == 4 && local.mapping == 1024, c.keyRunsSlot);
        const auto stored = MacroDataManager::shared().macros(snorrowMacroKind);
        EXPECT_EQ(std::ranges::any_of(stored, [](const MacroDataModel &m) { return m.name == u"doomed"; }), c.stored);
        if (c.end != MacroEnd::unknown)
            continue;
        // The read again answered: what the keyboard holds is known.
        std::optional<MacroEnd> again;
        macros->readBack([&](MacroEnd end) { again = end; });
        settle();
        EXPECT_EQ(again, std::optional(MacroEnd::refused));
        EXPECT_FALSE(macros->hasUnknownOutcome());
    }
}

// A rewrite whose erase and the read after it went unanswered says what it
// left unknown: only the name when the record is otherwise the one the slot
// held, else its steps; known again once readBack() reads the slot.
TEST_F(SNorrowKBMacroManagerTest, ARewriteLeftUnknownSaysWhatOfTheMacroIsUnknown)
{
    using Fault = EmulatedDevice::RequestFault;
    using Part = SNorrowKBMacroManager::UnknownPart;
    const MacroDataModel old = openMacro(QStringLiteral("Old"), 3072);
    MacroDataModel renamed = old;
    renamed.name = QStringLiteral("New");
    MacroDataModel longer = old;
    longer.pavlinDatas.append(PavlinMacroKeyModel::delay(QStringLiteral("50")));
    MacroDataModel slower = old;
    slower.countForloop = QStringLiteral("3");
    MacroDataModel both = longer;
    both.name = QStringLiteral("New");
    struct Case {
        const char *name;
        MacroDataModel rewritten;
        Part unknown;
    };
    const QList<Case> cases = {
        {"renamed", renamed, Part::name},
        {"a step added", longer, Part::steps},
        {"run more times", slower, Part::steps},
        {"renamed and a step added", both, Part::steps},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearFaults();
        keyboard->setMacroSlot(3072, QByteArray(1024, '\xFF'));
        keyboard->setMacroSlot(3072, SNorrowKBMacroManager::encodeMacroRecord(old));
        MacroDataManager::shared().saveMacros({c.rewritten}, snorrowMacroKind);
        EXPECT_EQ(macros->unknownPart(), std::nullopt);
        keyboard->failRequests(0x05, 1, Fault::Silent);
        keyboard->failRequests(0x07, 1, Fault::Silent);
        std::optional<MacroEnd> got;
        macros->rewrite(old, c.rewritten, [&](MacroEnd end, bool) { got = end; });
        settle();
        ASSERT_EQ(got, std::optional(MacroEnd::unknown));
        EXPECT_EQ(macros->unknownPart(), std::optional(c.unknown));
        macros->readBack({});
        settle();
        EXPECT_EQ(macros->unknownPart(), std::nullopt);
    }
}

TEST_F(SNorrowKBMacroManagerTest, EraseThenRewriteKeepsTheSlotAndTheBindings)
{
    // The keyboard holds the old record until the erase.
    keyboard->setMacroSlot(3072, SNorrowKBMacroManager::encodeMacroRecord(goMacro()));
    keyboard->clearRecorded();
    std::optional<bool> erased;
    macros->eraseMacroSlot(1000, [&](bool ok) { erased = ok; });
    EXPECT_EQ(erased, false);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    macros->eraseMacroSlot(3072, [&](bool ok) { erased = ok; });
    settle();
    EXPECT_EQ(erased, true);
    EXPECT_EQ(packets(12), (QList<QByteArray>{hexBytes("0500000000000000 000C0000")}));

    MacroDataModel m = openMacro(QStringLiteral("Go"), 3072);
    m.pavlinDatas.append({PavlinKeyStatusEnum::KeyDown, 0x05, 0, {}});
    EXPECT_EQ(run(m, MacroOperation::rewrite), true);
    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(m);
    EXPECT_EQ(keyboard->macroArea().mid(3072, record.size()), record);
    EXPECT_TRUE(sentWith(0xA3).isEmpty());
}

// A record rewritten in its own slot (a rename, an edit) concerns no key:
// another key selected while the erase is out (one no operation runs on,
// here) leaves neither the slot erased nor the rewrite refused.
TEST_F(SNorrowKBMacroManagerTest, ARewriteInPlaceDoesNotDependOnTheKeySelectedMeanwhile)
{
    const MacroDataModel old = openMacro(QStringLiteral("Go"), 3072);
    keyboard->setMacroSlot(3072, SNorrowKBMacroManager::encodeMacroRecord(old));
    MacroDataModel renamed = old;
    renamed.name = QStringLiteral("Run");
    std::optional<bool> got;
    macros->rewriteInPlace(old, renamed, [&](bool ok) { got = ok; });
    KData::shared().keyCode = -1;
    settle();
    KData::shared().keyCode = 12;
    EXPECT_EQ(got, true);
    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(renamed);
    EXPECT_EQ(keyboard->macroArea().mid(3072, record.size()), record);
}

// A bound macro written again in its own slot (a rename, an edit), the
// keyboard refusing a chunk of the new record after the erase -- its first,
// a middle or its last: the record the slot held (as read from the
// keyboard) is written back, so the keys bound to it run it still.
TEST_F(SNorrowKBMacroManagerTest, ARewriteRefusedPartWayPutsTheErasedRecordBack)
{
    MacroDataModel old = openMacro(QStringLiteral("Old"), 3072);
    for (int i = 0; i < 40; ++i)
        old.pavlinDatas.append({PavlinKeyStatusEnum::KeyDown, quint8(0x04 + i % 20), 0, {}});
    const QByteArray oldRecord = SNorrowKBMacroManager::encodeMacroRecord(old);
    MacroDataModel renamed = old;
    renamed.name = QStringLiteral("New");
    const int chunks = int((SNorrowKBMacroManager::encodeMacroRecord(renamed).size() + 53) / 54);
    ASSERT_GE(chunks, 4);
    for (const int at : {1, chunks / 2, chunks}) {
        SCOPED_TRACE(at);
        keyboard->setMacroSlot(3072, oldRecord);
        bindKey(14, 0x06, 3072);
        ASSERT_EQ(read(), true);
        // The store knows the macro by another look: the slot's own record
        // is what goes back.
        MacroDataModel stale = old;
        stale.pavlinDatas.resize(2);
        if (at > 1)
            keyboard->failRequests(0x06, at - 1, EmulatedDevice::RequestFault::Late, 0);
        keyboard->thenFailRequests(0x06, 1, EmulatedDevice::RequestFault::Refuse);
        keyboard->clearRecorded();
        std::optional<bool> got;
        macros->rewriteInPlace(stale, renamed, [&](bool ok) { got = ok; });
        settle();
        EXPECT_EQ(got, false);
        EXPECT_EQ(keyboard->macroArea().mid(3072, oldRecord.size()), oldRecord);
        EXPECT_TRUE(sentWith(0xA3).isEmpty()) << "the bindings are left as they are";
        keyboard->clearFaults();
    }
}

} // namespace

namespace {

// A bound macro written again in its own slot (a rename, an edit) while
// the keyboard answers a step after its time-out, or not at all: what the
// slot holds is read back (its header and steps). The new record there:
// done; the old one (the erase never taken): refused; a record cut short:
// the old one put back, refused. That read unanswered too: unknown, until
// readBack() reads the slot, puts the old record back if it was lost, and
// the store keeps the name the keyboard holds.
TEST_F(SNorrowKBMacroManagerTest, ARewriteLeftUnansweredIsSettledByWhatTheSlotHolds)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr int late = SNorrowKBDataManager::answerTimeoutMs + 500;
    const MacroDataModel old = openMacro(QStringLiteral("Old"), 3072);
    MacroDataModel renamed = old;
    renamed.name = QStringLiteral("New");
    const QByteArray oldRecord = SNorrowKBMacroManager::encodeMacroRecord(old);
    const QByteArray newRecord = SNorrowKBMacroManager::encodeMacroRecord(renamed);
    ASSERT_GT(newRecord.size(), 54) << "the record takes two pieces";
    struct Case {
        const char *name;
        quint32 faultKind;
        int nth; // the request of that kind that meets the fault
        Fault fault;
        bool readUnanswered; // the read after the fault unanswered too
        MacroEnd end;
        bool erased;
        bool holdsNew; // else the slot holds the old record
    };
    const QList<Case> cases = {
        {"the erase answered late", 0x05, 1, Fault::Late, false, MacroEnd::done, true, true},
        {"the erase never taken", 0x05, 1, Fault::Silent, false, MacroEnd::refused, false, false},
        {"the erase and the read after it unanswered", 0x05, 1, Fault::Silent, true, MacroEnd::unknown, false, false},
        {"the record's first piece answered late", 0x06, 1, Fault::Late, false, MacroEnd::refused, true, false},
        {"the record's last piece answered late", 0x06, 2, Fault::Late, false, MacroEnd::done, true, true},
        {"the record's last piece and the read after it unanswered", 0x06, 2, Fault::Silent, true, MacroEnd::unknown,
         true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearFaults();
        keyboard->setMacroSlot(3072, QByteArray(1024, '\xFF'));
        keyboard->setMacroSlot(3072, oldRecord);
        // Renamed in the store first, as the pages do.
        MacroDataManager::shared().saveMacros({renamed}, snorrowMacroKind);
        if (c.nth > 1)
            keyboard->failRequests(c.faultKind, c.nth - 1, Fault::Late, 0);
        keyboard->thenFailRequests(c.faultKind, 1, c.fault, late);
        if (c.readUnanswered)
            keyboard->failRequests(0x07, 1, Fault::Silent);
        std::optional<MacroEnd> got;
        std::optional<bool> erased;
        macros->rewrite(old, renamed, [&](MacroEnd end, bool e) {
            got = end;
            erased = e;
        });
        settle();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(int(*got), int(c.end));
        EXPECT_EQ(erased, c.erased);
        EXPECT_EQ(macros->hasUnknownOutcome(), c.end == MacroEnd::unknown);
        EXPECT_FALSE(macros->isBusy());
        const QByteArray slot = keyboard->macroArea().mid(3072, 1024);
        if (c.end != MacroEnd::unknown)
            EXPECT_TRUE(slot.startsWith(c.holdsNew ? newRecord : oldRecord));
        if (c.end != MacroEnd::unknown)
            continue;
        std::optional<MacroEnd> again;
        macros->readBack([&](MacroEnd end) { again = end; });
        settle();
        EXPECT_EQ(again, std::optional(MacroEnd::refused));
        EXPECT_FALSE(macros->hasUnknownOutcome());
        EXPECT_TRUE(keyboard->macroArea().mid(3072, 1024).startsWith(oldRecord));
        const auto stored = MacroDataManager::shared().macros(snorrowMacroKind);
        ASSERT_EQ(stored.size(), 1);
        EXPECT_EQ(stored.first().name, u"Old");
    }
}

} // namespace
