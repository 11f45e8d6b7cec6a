#include "PavlinKeyboardFixture.h"
#include "device/KeyboardHeld.h"

#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "macro/PavlinMacroDataUpdate.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"

namespace {

class PavlinMacroManagerTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        KData::shared().doCountType = MacroExecuteEnum::single;
        KData::shared().countForloop = QStringLiteral("1");
    }

    // A macro of `n` steps: A down, a delay of 10 + i ms, A up, ...
    static MacroDataModel macroOf(int n, const QString &name = QStringLiteral("M"))
    {
        MacroDataModel m;
        m.name = name;
        for (int i = 0; i < n; ++i) {
            if (i % 3 == 1) {
                PavlinMacroKeyModel d = PavlinMacroKeyModel::delay(QString::number(10 + i));
                d.timer = quint16(10 + i);
                m.pavlinDatas.append(d);
            } else {
                m.pavlinDatas.append({i % 3 == 0 ? PavlinKeyStatusEnum::KeyDown : PavlinKeyStatusEnum::KeyUp, 0x04,
                                      0, keyInfoForIndex(KeyConfig::k_A).label});
            }
        }
        return m;
    }
    // Binds firmware key `key` to the macro at `offset` in the profile read.
    void bindInProfile(int key, quint32 offset)
    {
        auto &e = KeyboardHeld::shownProfile(&hub).keyboardMappings[key];
        e = {quint32(key), offset, quint32(KeyboardMappingType::mappingMacro)};
    }
    struct Outcome {
        int calls = 0;
        bool ok = false;
        QString error;
    };
    PavlinMacroManager::Completion record(Outcome &o)
    {
        return [&o](bool ok, const QString &error) {
            ++o.calls;
            o.ok = ok;
            o.error = error;
        };
    }
    QByteArray entryInKeyboard(int key) const
    {
        return keyboard->configBlock().mid(KeyboardMappingInfo::mappingOffset(key), 12);
    }
};

TEST(PavlinMacroRecord, GoMacroEncodesByteExact)
{
    MacroDataModel m;
    m.name = QStringLiteral("Go");
    m.timeGap = QStringLiteral("30");
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                     PavlinMacroKeyModel::delay(QStringLiteral("30")),
                     {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
    const QByteArray want = hexBytes("02 09 20 20 03 00 47 00 6F") + QByteArray(28, '\0')
                            + hexBytes("00 03 00 1E 00 01 00 03") + QByteArray(19, '\0')
                            + hexBytes("01 04 00 00 03 00 1E 00 02 04 00 00");
    EXPECT_EQ(PavlinMacroManager::encodeMacroRecord(m, {MacroExecuteEnum::single, QStringLiteral("30"), {}}, 3),
              want);
    // Repeat count by mode: endless 0, counted n.
    const struct {
        MacroExecuteEnum mode;
        QString count;
        quint8 want;
    } repeats[] = {{MacroExecuteEnum::repeatNub, {}, 0}, {MacroExecuteEnum::multi, QStringLiteral("7"), 7},
                   {MacroExecuteEnum::multi, QStringLiteral("x"), 0}};
    for (const auto &r : repeats)
        EXPECT_EQ(quint8(PavlinMacroManager::encodeMacroRecord(m, {r.mode, QStringLiteral("30"), r.count}, 3).at(42)),
                  r.want);
    // The registered encoder of the macro core's writer is this one.
    ASSERT_TRUE(PavlinMacroDataUpdate::hasEncoder());
    // The closing key assignment for key 3 at 4096.
    EXPECT_EQ(PavlinMacroDataUpdate::keyAssignmentPacket(3, 4096, 4),
              hexBytes("A3 00 0C 00 4C 00 00 00 03 00 00 00 00 10 00 00 04 00 00 00"));
}

TEST(PavlinMacroRecord, DecodesStepsAndSkipsErasedOnes)
{
    QByteArray record = PavlinMacroManager::encodeMacroRecord(
        [] {
            MacroDataModel m;
            m.name = QStringLiteral("宏1");
            m.pavlinDatas = {PavlinMacroKeyModel::delay(QStringLiteral("300"))};
            return m;
        }(),
        {MacroExecuteEnum::multi, QStringLiteral("40"), QStringLiteral("5")}, 9);
    record += hexBytes("00 04 00 00 FF FF FF FF 01 F4 00 00 02 04 00 00");
    const auto m = PavlinMacroManager::parseMacroRecord(record, 8192);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, QStringLiteral("宏1"));
    EXPECT_TRUE(m->isOpen);
    EXPECT_EQ(m->macroKeyCode, QList<quint8>{9});
    EXPECT_EQ(m->timeGap, QStringLiteral("40"));
    EXPECT_EQ(m->countForloop, QStringLiteral("5"));
    EXPECT_EQ(m->doCountType, MacroExecuteEnum::multi);
    EXPECT_EQ(m->mapping, 8192);
    ASSERT_EQ(m->pavlinDatas.size(), 2); // the delay and the key-up; status 0, 0xFF and code 0xF4 dropped
    EXPECT_EQ(m->pavlinDatas[0].timer, 300);
    EXPECT_EQ(m->pavlinDatas[0].name, QStringLiteral("300"));
    EXPECT_EQ(m->pavlinDatas[1].keyState, PavlinKeyStatusEnum::KeyUp);
    EXPECT_FALSE(PavlinMacroManager::parseMacroRecord(record.left(63), 0));
}

// Written, bound and read back whole at 1, 12, 13 and 25 steps (where
// 54-byte strides alone would stop short of the last steps).
TEST_F(PavlinMacroManagerTest, SaveThenReadBackRoundTrips)
{
    for (int steps : {1, 12, 13, 25}) {
        SCOPED_TRACE(steps);
        int hooks = 0;
        PavlinMacroManager manager(&hub);
        KData::shared().keyCode = 12; // MAP_A
        MacroDataModel m = macroOf(steps, QStringLiteral("R%1").arg(steps));
        manager.handleMacroComplete = [&] { ++hooks; };
        Outcome saved;
        manager.saveMacro(KeyboardTarget::connectedOn(&hub), m, {}, KData::shared().keyCode, record(saved));
        advance(2000);
        ASSERT_EQ(saved.calls, 1);
        ASSERT_TRUE(saved.ok) << saved.error.toStdString();
        EXPECT_EQ(hooks, 1);
        const auto stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
        ASSERT_EQ(stored.size(), 1);
        const quint32 offset = quint32(stored.first().mapping);
        EXPECT_TRUE(stored.first().isOpen);
        EXPECT_EQ(stored.first().macroKeyCode, QList<quint8>{12});
        EXPECT_EQ(entryInKeyboard(12), PavlinMacroDataUpdate::keyAssignmentPacket(12, offset, 4).mid(8));
        EXPECT_EQ(KeyClass::shared().macroKeyValue.value(KeyConfig::k_A), QStringLiteral("macro"));
        EXPECT_EQ(keyboard->writesOutsideErased(), 0);

        // Read back from the profile as the keyboard now holds it.
        KeyboardHeld::shownProfile(&hub) = *KeyboardMappingInfo::fromBytes(keyboard->configBlock());
        Outcome read;
        manager.readMacros(KeyboardTarget::connectedOn(&hub), record(read));
        advance(2000);
        ASSERT_EQ(read.calls, 1);
        EXPECT_TRUE(read.ok);
        ASSERT_EQ(manager.macroArrs.size(), 1);
        EXPECT_EQ(manager.macroArrs.first().pavlinDatas, m.pavlinDatas);
        EXPECT_EQ(manager.macroArrs.first().name, m.name);
        EXPECT_EQ(manager.macroArrs.first().mapping, qint64(offset));
        // The header first: 48 bytes at the sector.
        const auto reads = headersOf(0x07);
        ASSERT_FALSE(reads.isEmpty());
        EXPECT_EQ(reads.first().offset, offset);
        EXPECT_EQ(reads.first().len, 48);
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::PavlinKb);
        KeyboardHeld::shownProfile(&hub) = {};
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        keyboard->setConfigBlock(QByteArray(1532, '\0'));
        keyboard->clearRecorded();
    }
}

// Read-back in profile order; an erased sector (0xFFFF steps) is skipped;
// a profile without macros completes at once.
TEST_F(PavlinMacroManagerTest, ReadBackInProfileOrderSkippingErasedSectors)
{
    PavlinMacroManager manager(&hub);
    Outcome none;
    manager.macroArrs = {macroOf(1)};
    manager.readMacros(KeyboardTarget::connectedOn(&hub), record(none));
    EXPECT_EQ(none.calls, 1);
    EXPECT_TRUE(none.ok);
    EXPECT_TRUE(manager.macroArrs.isEmpty());
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    const MacroLoopSettings loop;
    keyboard->setFlash(8192, PavlinMacroManager::encodeMacroRecord(macroOf(4, QStringLiteral("Late")), loop, 20));
    keyboard->setFlash(0, PavlinMacroManager::encodeMacroRecord(macroOf(2, QStringLiteral("Early")), loop, 30));
    bindInProfile(20, 8192);
    bindInProfile(25, 4096); // erased
    bindInProfile(30, 0);
    Outcome read;
    manager.readMacros(KeyboardTarget::connectedOn(&hub), record(read));
    advance(2000);
    ASSERT_EQ(read.calls, 1);
    EXPECT_TRUE(read.ok);
    ASSERT_EQ(manager.macroArrs.size(), 2);
    EXPECT_EQ(manager.macroArrs[0].name, QStringLiteral("Late"));
    EXPECT_EQ(manager.macroArrs[0].mapping, 8192);
    EXPECT_EQ(manager.macroArrs[1].name, QStringLiteral("Early"));
    EXPECT_EQ(manager.macroArrs[1].mapping, 0);
}

TEST_F(PavlinMacroManagerTest, FreeSectorSkipsOpenMacrosAndProfileBindings)
{
    const struct {
        const char *name;
        QList<qint64> open;
        QList<quint32> bound;
        quint32 want;
    } cases[] = {
        {"nothing used", {}, {}, 0},
        {"0 and 8192 open", {0, 8192}, {}, 4096},
        {"0, 4096, 8192 open", {0, 4096, 8192}, {}, 12288},
        {"bound but not stored", {0}, {4096}, 8192},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QList<MacroDataModel> stored;
        for (qint64 at : c.open) {
            MacroDataModel m = macroOf(1, QStringLiteral("at%1").arg(at));
            m.isOpen = true;
            m.mapping = at;
            stored.append(m);
        }
        MacroDataModel closed = macroOf(1, QStringLiteral("closed"));
        closed.mapping = 0; // not open: its sector counts as free
        stored.append(closed);
        MacroDataManager::shared().saveMacros(stored, MacroDeviceType::PavlinKb);
        KeyboardHeld::shownProfile(&hub) = {};
        for (int i = 0; i < c.bound.size(); ++i)
            bindInProfile(40 + i, c.bound[i]);
        EXPECT_EQ(PavlinMacroManager::nextFreeMacroOffset(&hub), c.want);
    }
    // The next save lands there.
    MacroDataManager::shared().saveMacros({}, MacroDeviceType::PavlinKb);
    KeyboardHeld::shownProfile(&hub) = {};
    for (int i = 0; i < 3; ++i)
        bindInProfile(50 + i, quint32(i) * 4096);
    PavlinMacroManager manager(&hub);
    KData::shared().keyCode = 13;
    Outcome saved;
    manager.saveMacro(KeyboardTarget::connectedOn(&hub), macroOf(3), {}, KData::shared().keyCode, record(saved));
    advance(2000);
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(keyboard->erasedSectors(), QList<quint32>{12288});
}

// Release: the key's entry is cleared and the key leaves the stored macro,
// which is unbound when no key is left. Clear with keepMacro takes the key
// out of every stored macro; without it removes the macro.
TEST_F(PavlinMacroManagerTest, ReleaseAndClearUpdateKeyboardAndStore)
{
    PavlinMacroManager manager(&hub);
    MacroDataModel shared = macroOf(2, QStringLiteral("Shared"));
    shared.isOpen = true;
    shared.mapping = 4096;
    shared.macroKeyCode = {12, 13};
    MacroDataModel other = macroOf(2, QStringLiteral("Other"));
    other.isOpen = true;
    other.mapping = 8192;
    other.macroKeyCode = {13};
    MacroDataManager::shared().saveMacros({shared, other}, MacroDeviceType::PavlinKb);
    KeyClass::shared().macroKeyValue.insert(KeyConfig::k_A, QStringLiteral("macro"));
    QByteArray block(1532, '\0');
    block.replace(KeyboardMappingInfo::mappingOffset(12), 12,
                  PavlinMacroDataUpdate::keyAssignmentPacket(12, 4096, 4).mid(8));
    keyboard->setConfigBlock(block);

    KData::shared().keyCode = 12;
    Outcome released;
    manager.releaseKeyMacro(KeyboardTarget::connectedOn(&hub), shared, {}, KData::shared().keyCode, record(released));
    advance(1000);
    ASSERT_EQ(released.calls, 1);
    EXPECT_TRUE(released.ok);
    EXPECT_EQ(entryInKeyboard(12), hexBytes("0C 00 00 00 00 00 00 00 00 00 00 00"));
    EXPECT_FALSE(KeyClass::shared().macroKeyValue.contains(KeyConfig::k_A));
    auto stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
    EXPECT_EQ(stored[0].macroKeyCode, QList<quint8>{13});
    EXPECT_TRUE(stored[0].isOpen);

    KData::shared().keyCode = 13;
    Outcome kept;
    manager.clearKeyMacro(KeyboardTarget::connectedOn(&hub), other, true, KData::shared().keyCode, record(kept));
    advance(1000);
    EXPECT_TRUE(kept.ok);
    stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
    ASSERT_EQ(stored.size(), 2);
    for (const MacroDataModel &m : stored) {
        EXPECT_TRUE(m.macroKeyCode.isEmpty()) << m.name.toStdString();
        EXPECT_FALSE(m.isOpen) << m.name.toStdString();
    }

    Outcome removed;
    manager.clearKeyMacro(KeyboardTarget::connectedOn(&hub), other, false, KData::shared().keyCode, record(removed));
    advance(1000);
    EXPECT_TRUE(removed.ok);
    stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].name, QStringLiteral("Shared"));
}

// What would not fit the record, or names no key, is refused before
// anything is sent.
TEST_F(PavlinMacroManagerTest, RefusesWhatTheRecordCannotHold)
{
    MacroDataModel longName = macroOf(1, QStringLiteral("ABCDEFGHIJKLMNOPQ"));
    MacroDataModel manyKeys = macroOf(1);
    for (int i = 0; i < 20; ++i)
        manyKeys.macroKeyCode.append(quint8(i));
    const struct {
        const char *name;
        int key;
        MacroDataModel macro;
        QString error;
    } cases[] = {
        {"key over 116", 117, macroOf(1), PavlinMacroManager::badKeyText()},
        {"negative key", -1, macroOf(1), PavlinMacroManager::badKeyText()},
        {"1009 steps", 12, macroOf(1009), PavlinMacroManager::tooLargeText()},
        {"17-unit name", 12, longName, PavlinMacroManager::nameTooLongText()},
        {"21 listed keys", 12, manyKeys, PavlinMacroManager::tooManyKeysText()},
    };
    PavlinMacroManager manager(&hub);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KData::shared().keyCode = c.key;
        Outcome o;
        manager.saveMacro(KeyboardTarget::connectedOn(&hub), c.macro, {}, KData::shared().keyCode, record(o));
        EXPECT_EQ(o.calls, 1);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, c.error);
    }
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    // 1008 steps fill the sector exactly and are written.
    KData::shared().keyCode = 12;
    Outcome full;
    manager.saveMacro(KeyboardTarget::connectedOn(&hub), macroOf(1008), {}, KData::shared().keyCode, record(full));
    advance(5000);
    EXPECT_TRUE(full.ok) << full.error.toStdString();
}

// An error reply or silence at each step of a save ends it once, with the
// store and key tables untouched; a fresh save then succeeds. Silence is
// settled by the key's entry read back: not taken.
TEST_F(PavlinMacroManagerTest, SaveFailuresEndOnceAndLeaveTheStoreAlone)
{
    const struct {
        const char *name;
        quint8 cmd;
        bool silent;
        QString error;
    } cases[] = {
        {"erase refused", 0x05, false, QStringLiteral("键盘返回错误")},
        {"flash write silent", 0x06, true, KeyboardMacroListManager::notTakenText()},
        {"flash write refused", 0x06, false, QStringLiteral("键盘返回错误")},
        {"assignment silent", 0xA3, true, KeyboardMacroListManager::notTakenText()},
        {"assignment refused", 0xA3, false, QStringLiteral("键盘返回错误")},
    };
    PavlinMacroManager manager(&hub);
    KData::shared().keyCode = 12;
    int hooks = 0;
    manager.handleMacroComplete = [&] { ++hooks; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.silent)
            keyboard->ignoreCommand(c.cmd);
        else
            keyboard->failCommand(c.cmd);
        hooks = 0;
        Outcome o;
        manager.saveMacro(KeyboardTarget::connectedOn(&hub), macroOf(5), {}, KData::shared().keyCode, record(o));
        advance(30000);
        EXPECT_EQ(o.calls, 1);
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.error, c.error);
        EXPECT_EQ(hooks, 0);
        EXPECT_TRUE(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).isEmpty());
        EXPECT_TRUE(KeyClass::shared().macroKeyValue.isEmpty());
        EXPECT_FALSE(manager.isBusy());
        keyboard->ignoreCommand(c.cmd, false);
        keyboard->failCommand(c.cmd, false);
    }
    Outcome fresh;
    manager.saveMacro(KeyboardTarget::connectedOn(&hub), macroOf(5), {}, KData::shared().keyCode, record(fresh));
    advance(2000);
    EXPECT_TRUE(fresh.ok);

    // A release the keyboard refuses changes nothing either.
    keyboard->failCommand(0xA3);
    Outcome release;
    manager.releaseKeyMacro(KeyboardTarget::connectedOn(&hub), macroOf(5), {}, KData::shared().keyCode, record(release));
    advance(1000);
    EXPECT_EQ(release.calls, 1);
    EXPECT_FALSE(release.ok);
    EXPECT_EQ(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).first().macroKeyCode, QList<quint8>{12});
}

TEST_F(PavlinMacroManagerTest, ReadBackFailureEndsOnce)
{
    PavlinMacroManager manager(&hub);
    keyboard->setFlash(0, PavlinMacroManager::encodeMacroRecord(macroOf(2, QStringLiteral("One")), {}, 20));
    bindInProfile(20, 0);
    bindInProfile(21, 4096);
    keyboard->setFlash(4096, PavlinMacroManager::encodeMacroRecord(macroOf(2), {}, 21));
    keyboard->ignoreCommand(0x07);
    Outcome o;
    manager.readMacros(KeyboardTarget::connectedOn(&hub), record(o));
    advance(30000);
    EXPECT_EQ(o.calls, 1);
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.error, ChunkedTransfer::noAnswerText());
    EXPECT_FALSE(manager.isBusy());
}

} // namespace

// A macro binding and a profile write asked for together, answers late:
// they share the keyboard's answer slots, so the second goes out once the
// first ended. Both reach the keyboard, in the order asked, and each is told
// its own end; the first refused, the second still runs to its end.
TEST_F(PavlinMacroManagerTest, MacroBindAndProfileWriteTakeTurns)
{
    constexpr quint8 kErase = 0x05, kWriteFlash = 0x06, kAssign = 0xA3, kProfileData = 0x01;
    const struct {
        const char *name;
        bool macroFirst;
        bool firstRefused;
    } rows[] = {
        {"macro bind, then profile write", true, false},
        {"macro bind refused, then profile write", true, true},
        {"profile write, then macro bind", false, false},
        {"profile write refused, then macro bind", false, true},
    };
    PavlinMacroManager *manager = PavlinMacroManager::of(&hub);
    KeyboardMacroRun *run = KeyboardMacroRun::of(&hub);
    PavlinProfileWrites *writes = PavlinProfileWrites::of(&hub);
    ASSERT_TRUE(manager && run && writes);
    keyboard->setLatency(300);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::PavlinKb);
        KeyboardHeld::shownProfile(&hub) = {};
        keyboard->setConfigBlock(pattern(1532, 9));
        keyboard->clearRecorded();
        const bool macroRefused = row.macroFirst && row.firstRefused;
        const bool profileRefused = !row.macroFirst && row.firstRefused;
        keyboard->failCommand(kErase, macroRefused);
        keyboard->failCommand(kProfileData, profileRefused);

        QObject page;
        QList<QString> order;
        Outcome bound, written;
        const auto bind = [&] {
            const KeyboardTarget target = KeyboardTarget::connectedOn(&hub);
            ASSERT_TRUE(run->run(target, [manager, target](const KeyboardMacroRun::Completion &done) {
                manager->saveMacro(target, macroOf(3, QStringLiteral("T")), {}, 12, done);
            }, false, 0, 15000, &page, [&](bool ok, const QString &error) {
                order << QStringLiteral("macro");
                record(bound)(ok, error);
            }));
        };
        const auto removeProfile = [&] {
            ASSERT_TRUE(writes->writeBlock(QByteArray(1532, '\0'), 0, &page, [&](bool ok, const QString &error) {
                order << QStringLiteral("profile");
                record(written)(ok, error);
            }));
        };
        if (row.macroFirst) {
            bind();
            removeProfile();
        } else {
            removeProfile();
            bind();
        }
        for (int i = 0; i < 120 && order.size() < 2; ++i)
            advance(500);

        ASSERT_EQ(bound.calls, 1);
        ASSERT_EQ(written.calls, 1);
        EXPECT_EQ(bound.ok, !macroRefused) << bound.error.toStdString();
        EXPECT_EQ(written.ok, !profileRefused) << written.error.toStdString();
        EXPECT_EQ(order, row.macroFirst ? (QList<QString>{QStringLiteral("macro"), QStringLiteral("profile")})
                                        : (QList<QString>{QStringLiteral("profile"), QStringLiteral("macro")}));
        EXPECT_FALSE(run->isRunning());
        EXPECT_FALSE(writes->isRunning());

        // What each sent went out in one run, the second after the first.
        qsizetype lastMacro = -1, firstMacro = -1, lastProfile = -1, firstProfile = -1;
        const QList<QByteArray> sent = packets();
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const quint8 cmd = quint8(sent[i].at(0));
            qsizetype &first = cmd == kProfileData ? firstProfile : firstMacro;
            qsizetype &last = cmd == kProfileData ? lastProfile : lastMacro;
            if (cmd == kProfileData || cmd == kErase || cmd == kWriteFlash || cmd == kAssign) {
                if (first < 0)
                    first = i;
                last = i;
            }
        }
        ASSERT_GE(firstMacro, 0);
        ASSERT_GE(firstProfile, 0);
        if (row.macroFirst)
            EXPECT_LT(lastMacro, firstProfile);
        else
            EXPECT_LT(lastProfile, firstMacro);

        if (!macroRefused) {
            const auto stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
            ASSERT_EQ(stored.size(), 1);
            EXPECT_EQ(headersOf(kAssign).size(), 1);
            if (!row.macroFirst)
                EXPECT_EQ(entryInKeyboard(12),
                          PavlinMacroDataUpdate::keyAssignmentPacket(12, quint32(stored.first().mapping), 4).mid(8));
        } else {
            EXPECT_TRUE(headersOf(kAssign).isEmpty());
        }
        if (!profileRefused && row.macroFirst)
            EXPECT_EQ(keyboard->configBlock(), QByteArray(1532, '\0'));
        if (profileRefused)
            EXPECT_EQ(keyboard->configBlock().mid(KeyboardMappingInfo::mappingOffset(12) + 12),
                      pattern(1532, 9).mid(KeyboardMappingInfo::mappingOffset(12) + 12));
        keyboard->failCommand(kErase, false);
        keyboard->failCommand(kProfileData, false);
    }
    keyboard->setLatency(0);
}
