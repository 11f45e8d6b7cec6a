#include "models/corvat/tests/CorvatTabFixture.h"
#include "models/corvat/CorvatModel.h"

#include "models/corvat/CorvatMacroTab.h"

#include "gamepad/ControllerMacroTransfer.h"
#include "support/ControllerMacroTestData.h"
#include "support/StaleMacroCheck.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/ControllerMappingView.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedConfigController.h"
#include "gamepad/ControllerWriteSession.h"
#include "kit/BaseVC.h"
#include "kit/KCustomAlertView.h"
#include "kit/OverlayHost.h"
#include "kit/PageFactory.h"
#include "macro/ControllerMacroCacheManager.h"
#include "platform/Localizer.h"

namespace {

using M = GamepadMode;
using CK = CorvatKeyType;
using Choice = ControllerMacroTabPage::Choice;

constexpr quint16 kCorvatCmdWrite = 0x0001;
constexpr quint16 kCorvatCmdSave = 0x0006;
constexpr quint16 kCmdMacroRead = 0x0102;
constexpr quint32 kTableBase = 500;
constexpr quint32 kTableStride = 216;

QList<RecordContent> steps(int n, quint16 seed)
{
    QList<RecordContent> s;
    for (int i = 0; i < n; ++i)
        s.append(RecordContent{quint16(30 + i), quint16(seed + i), 0, 0x8080, 0x8080});
    return s;
}

QByteArray stepBytes(const QList<RecordContent> &s)
{
    QByteArray b;
    for (const RecordContent &r : s)
        b.append(r.toBytes());
    return b;
}

quint32 bit(CK key) { return quint32(rawValue(CorvatMacroTab::keyFunction(key))); }

ControllerMacroDataModel macro(const QString &name, const QList<RecordContent> &s, quint32 keyMap = 0,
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

// The record named `name` of a bind table (a default record when none is).
RecordMacroContent named(const QList<RecordMacroContent> &table, const QString &name)
{
    for (const RecordMacroContent &r : table)
        if (r.nameText() == name)
            return r;
    ADD_FAILURE() << "no record " << name.toStdString();
    return {};
}

QStringList names(const QList<ControllerMacroDataModel> &rows)
{
    QStringList n;
    for (const auto &r : rows)
        n << r.model.nameText();
    return n;
}

// The Corvat macro tab made by the family's registration, against the
// emulated Corvat: the bind table of the edited slot at 500 + 216 x slot of
// the controller's block, its macro regions, the shared macro cache, the
// slot record in memory and the list.
class CorvatMacroTabTest : public CorvatTabTest
{
protected:
    void SetUp() override
    {
        CorvatTabTest::SetUp();
        if (HasFatalFailure())
            return;
        cache().saveMacros({}, M::switchMode);
    }
    void TearDown() override
    {
        cache().saveMacros({}, M::switchMode);
        CorvatTabTest::TearDown();
    }

    static ControllerMacroCacheManager &cache() { return ControllerMacroCacheManager::shared(); }
    static RecordMacroFunRecord &memory() { return CorvatConfigData::shared().currentCorvatConfig.recordMacroFun; }

    // Macros bound on the controller's edited slot and in the slot record.
    void seedActive(const QList<ControllerMacroDataModel> &macros)
    {
        QList<RecordMacroContent> records;
        for (const auto &m : macros) {
            records.append(m.model);
            QByteArray region(0x1000, char(0xFF));
            const QByteArray b = stepBytes(m.lundenDatas);
            region.replace(0, b.size(), b);
            corvat->setMacroRegion(kSlot, m.model.offset / 0x1000, region);
        }
        QByteArray block = corvat->block();
        const QByteArray table = ControllerMacroTestData::fullTable(records);
        block.replace(kTableBase + kTableStride * kSlot, table.size(), table);
        corvat->setBlock(block);
        auto &t = memory();
        t = RecordMacroFunRecord::defaultRecord();
        t.flag = recordTag;
        t.totalCnt = quint8(records.size());
        for (int i = 0; i < records.size(); ++i)
            t.record[i] = records.at(i);
    }

    QList<RecordMacroContent> controllerTable(int slot = kSlot) const
    {
        return ControllerMacroTestData::tableRecords(corvat->block().mid(kTableBase + kTableStride * slot, RecordMacroFunRecord::size));
    }

    static QList<RecordMacroContent> memoryTable()
    {
        return ControllerMacroTestData::tableRecords(memory());
    }

    ControllerMacroTabPage *openTab()
    {
        auto *p = open<ControllerMacroTabPage>(FunctionType::lundenMacro);
        if (p)
            QObject::connect(p, &ControllerMacroTabPage::messageShown, [this](const QString &t) { messages << t; });
        return p;
    }

    void choose(ControllerMacroTabPage *p, const QString &name, Choice c)
    {
        const int row = int(names(p->list()->rows()).indexOf(name));
        ASSERT_GE(row, 0) << name.toStdString();
        p->handleMenuChoice(row, c);
        scheduler.runUntilIdle();
    }

    // Deletes the row named `name` through its menu: the page asks first,
    // nothing is sent until the user confirms.
    void deleteConfirmed(ControllerMacroTabPage *p, const QString &name)
    {
        const int sent = int(corvat->requests().size());
        choose(p, name, Choice::remove);
        auto *alert = p->findChild<KCustomAlertView *>(QStringLiteral("macroDeleteConfirm"));
        ASSERT_TRUE(alert);
        EXPECT_EQ(corvat->requests().size(), sent);
        EXPECT_TRUE(names(p->list()->rows()).contains(name));
        alert->confirmAction();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        scheduler.runUntilIdle();
    }

    QStringList messages;
};

// Bind, a second key, unbind, rename, copy and delete, each checked on the
// controller's table, in memory, in the cache and in the list.
TEST_F(CorvatMacroTabTest, EveryActionKeepsControllerMemoryCacheAndListInStep)
{
    const auto s = steps(4, 0x10);
    cache().addMacro(macro(QStringLiteral("Dash"), s), M::switchMode);
    seedActive({macro(QStringLiteral("Held"), steps(2, 0x40), bit(CK::Key_B), 0x0000)});
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(names(p->list()->rows()), QStringList({"Held", "Dash"}));

    // Bind the cached macro to A: its table entry, region, save.
    p->selectKey(int(CK::Key_A));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
    auto table = controllerTable();
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(named(table, "Dash").keyMap, 0x2000u);
    EXPECT_EQ(named(table, "Dash").offset, 0x1000); // region 0 is Held's
    EXPECT_EQ(named(table, "Held").keyMap, 0x1000u);
    EXPECT_EQ(corvat->macroRegion(kSlot, 1).left(40), stepBytes(s));
    EXPECT_EQ(memoryTable(), table);
    EXPECT_TRUE(controllerTable(0).isEmpty()); // the other slots' tables stay
    EXPECT_EQ(corvat->saveCount(), 1);
    // The macros bound to the picked key come first; badges follow the list.
    EXPECT_EQ(names(p->list()->rows()), QStringList({"Dash", "Held"}));
    EXPECT_EQ(p->macroMark(int(CK::Key_A)), 1);
    EXPECT_EQ(p->macroMark(int(CK::Key_B)), 2);

    // A second key joins it; unbinding A keeps it active on Y in its region.
    p->selectKey(int(CK::Key_Y));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    EXPECT_EQ(named(controllerTable(), "Dash").keyMap, 0x2000u | 0x20u);
    p->selectKey(int(CK::Key_A));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    table = controllerTable();
    EXPECT_EQ(named(table, "Dash").keyMap, 0x20u);
    EXPECT_EQ(named(table, "Dash").offset, 0x1000);
    EXPECT_EQ(memoryTable(), table);
    EXPECT_EQ(corvat->saveCount(), 3);

    // Unbinding its last key: off the controller, back in the cache.
    p->selectKey(int(CK::Key_Y));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(memoryTable(), table);
    const auto cached = cache().macros(M::switchMode);
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached[0].model.keyMap, 0u);
    EXPECT_EQ(cached[0].lundenDatas, s);
    EXPECT_EQ(names(p->list()->rows()), QStringList({"Held", "Dash"}));

    // Renaming the bound macro rewrites the table.
    p->renameEntered(int(names(p->list()->rows()).indexOf("Held")), QStringLiteral("Grip"));
    scheduler.runUntilIdle();
    table = controllerTable();
    ASSERT_EQ(table.size(), 1);
    EXPECT_EQ(table[0].nameText(), "Grip");
    EXPECT_EQ(table[0].keyMap, 0x1000u);
    EXPECT_EQ(memoryTable(), table);
    EXPECT_TRUE(names(p->list()->rows()).contains("Grip"));

    // A copy goes to the cache only.
    corvat->clearRequests();
    choose(p, QStringLiteral("Grip"), Choice::copy);
    const QString copyName = QStringLiteral("Grip") + L(QStringLiteral("副本"));
    EXPECT_TRUE(corvat->requests().isEmpty());
    EXPECT_TRUE(names(cache().macros(M::switchMode)).contains(copyName));
    EXPECT_TRUE(names(p->list()->rows()).contains(copyName));

    // Deleting the bound macro empties the table; the copy stays cached.
    deleteConfirmed(p, QStringLiteral("Grip"));
    EXPECT_TRUE(controllerTable().isEmpty());
    EXPECT_TRUE(memoryTable().isEmpty());
    EXPECT_FALSE(names(p->list()->rows()).contains("Grip"));
    EXPECT_TRUE(names(p->list()->rows()).contains(copyName));
    EXPECT_EQ(requestsOf(kCorvatCmdSave).size(), 1);
}

// Binds that write nothing: no key picked, a fifth active macro, more
// steps than a region holds.
TEST_F(CorvatMacroTabTest, RefusedBindsSendNothing)
{
    seedActive({macro(QStringLiteral("M1"), steps(1, 1), bit(CK::Key_A), 0x0000),
                macro(QStringLiteral("M2"), steps(1, 2), bit(CK::Key_B), 0x1000),
                macro(QStringLiteral("M3"), steps(1, 3), bit(CK::Key_X), 0x2000),
                macro(QStringLiteral("M4"), steps(1, 4), bit(CK::Key_Y), 0x3000)});
    cache().addMacro(macro(QStringLiteral("Fifth"), steps(2, 5)), M::switchMode);
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    const QByteArray before = corvat->block();

    choose(p, QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList({L(QStringLiteral("请选择按键"))}));
    p->selectKey(int(CK::Key_L));
    choose(p, QStringLiteral("Fifth"), Choice::enableOrRemove);
    EXPECT_EQ(messages.last(), L(QStringLiteral("最多支持4个宏")));
    EXPECT_TRUE(corvat->requests().isEmpty());
    EXPECT_EQ(corvat->block(), before);
    EXPECT_EQ(memoryTable().size(), 4);
    for (int k : {int(CK::Key_A), int(CK::Key_B), int(CK::Key_X), int(CK::Key_Y)})
        EXPECT_EQ(p->macroMark(k), int(names(p->list()->rows()).indexOf(QStringLiteral("M%1").arg(k + 1))) + 1);

    // One of the four may take a further key.
    choose(p, QStringLiteral("M2"), Choice::enableOrRemove);
    EXPECT_EQ(named(controllerTable(), "M2").keyMap, 0x1000u | 0x400u);
}

TEST_F(CorvatMacroTabTest, ALongMacroIsRefusedBeforeAnythingIsSent)
{
    cache().addMacro(macro(QStringLiteral("Long"), steps(410, 1)), M::switchMode);
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    p->selectKey(int(CK::Key_A));
    choose(p, QStringLiteral("Long"), Choice::enableOrRemove);
    EXPECT_EQ(messages, QStringList({L(ControllerMacroTransfer::tooManyStepsText())}));
    EXPECT_TRUE(corvat->requests().isEmpty());
    EXPECT_TRUE(memoryTable().isEmpty());
}

// A stored profile (isNeedSync clear) changes only the record in memory;
// a write the controller refuses is shown and changes nothing.
TEST_F(CorvatMacroTabTest, StoredProfilesAndFailedWritesLeaveTheControllerAlone)
{
    cache().addMacro(macro(QStringLiteral("Dash"), steps(3, 1)), M::switchMode);
    KSaveKeyData::shared().isNeedSync = false;
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    const QByteArray before = corvat->block();
    p->selectKey(int(CK::Key_A));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    EXPECT_TRUE(corvat->requests().isEmpty());
    EXPECT_EQ(corvat->block(), before);
    ASSERT_EQ(memoryTable().size(), 1);
    EXPECT_EQ(memoryTable()[0].keyMap, 0x2000u);

    // The live slot again, with a controller that refuses the write.
    tab.reset();
    KSaveKeyData::shared().isNeedSync = true;
    memory() = RecordMacroFunRecord::defaultRecord();
    memory().flag = recordTag;
    messages.clear();
    p = openTab();
    ASSERT_NE(p, nullptr);
    corvat->resetAnswerCount();
    corvat->setErrorAnswer(1);
    p->selectKey(int(CK::Key_A));
    choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(corvat->saveCount(), 0);
    EXPECT_TRUE(memoryTable().isEmpty());
    EXPECT_TRUE(controllerTable().isEmpty());
    EXPECT_FALSE(p->isTransferring());
}

// On show the bound macros are read back from the slot's regions; a
// record claiming more than 1000 steps is skipped and the rest are shown.
TEST_F(CorvatMacroTabTest, BoundMacrosAreReadBackAndOversizedRecordsSkipped)
{
    auto huge = macro(QStringLiteral("Huge"), steps(1, 9), bit(CK::Key_X), 0x2000);
    seedActive({macro(QStringLiteral("One"), steps(3, 1), bit(CK::Key_A), 0x0000), huge});
    // The record claims far more steps than any region holds.
    memory().record[1].maxSteps = 1001;
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->activeMacros().size(), 1);
    EXPECT_EQ(p->activeMacros()[0].model.nameText(), "One");
    EXPECT_EQ(p->activeMacros()[0].lundenDatas, steps(3, 1));
    EXPECT_EQ(p->macroMark(int(CK::Key_A)), 1);
    EXPECT_FALSE(p->macroMark(int(CK::Key_X)));
}

// Masks as the Corvat keys show them: a bound macro marks exactly the keys
// whose bits its mask has; K_Share's code (0x7B) is read as bits.
TEST_F(CorvatMacroTabTest, MasksMarkTheCorvatKeysOfTheirBits)
{
    using KM = KeyMap;
    EXPECT_EQ(ControllerMappingView::keysInMask(0x3000), QList<KM>({KM::K_B, KM::K_A}));
    EXPECT_EQ(ControllerMappingView::keysInMask(0x7B),
              QList<KM>({KM::K_Start, KM::K_L3, KM::K_Select, KM::K_X, KM::K_Y, KM::K_Right}));

    seedActive({macro(QStringLiteral("Pair"), steps(1, 1), 0x3000, 0x0000),
                macro(QStringLiteral("Code"), steps(1, 2), 0x7B, 0x1000)});
    auto *p = openTab();
    ASSERT_NE(p, nullptr);
    const int pair = int(names(p->list()->rows()).indexOf("Pair")) + 1;
    const int code = int(names(p->list()->rows()).indexOf("Code")) + 1;
    for (CK k : CorvatKeys::allKeys()) {
        SCOPED_TRACE(CorvatKeys::caseName(k).toStdString());
        std::optional<int> expected;
        if (k == CK::Key_A || k == CK::Key_B)
            expected = pair;
        if (k == CK::Key_Add || k == CK::Key_LeftJoy || k == CK::Key_Reduce || k == CK::Key_X || k == CK::Key_Y
            || k == CK::Key_Right)
            expected = code;
        EXPECT_EQ(p->macroMark(int(k)), expected);
    }
}

TEST(CorvatMacroPictures, FollowTheVariantAndTheBackSideOfTheMode)
{
    struct Case {
        int variant;
        M platform;
        const char *front;
        const char *back;
    };
    const Case cases[] = {
        {3, M::dinputMode, "Cobbet-Map-x", "cobbet-x-bt"},
        {3, M::switchMode, "Cobbet-Map-x", "cobbet-x-2.4"},
        {2, M::dinputMode, "Cobbet-Map-m", "cobbet-m-bt"},
        {2, M::xinputMode, "Cobbet-Map-m", "cobbet-m-2.4"},
        {1, M::dinputMode, "Cobbet-map-正面", "Cobbet-map-蓝牙"},
        {0, M::macMode, "Cobbet-map-正面", "Cobbet-map-2.4G"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.back);
        const auto [front, back] = CorvatMacroTab::pictures(c.variant, c.platform);
        EXPECT_EQ(front, QString::fromUtf8(c.front));
        EXPECT_EQ(back, QString::fromUtf8(c.back));
    }
}

TEST_F(CorvatMacroTabTest, AMacroLeavingTheControllerLeavesNoRecordBehind)
{
    ControllerMacroTabPage *p = nullptr;
    MacroTabDriver d;
    d.open = [this, &p](const QList<ControllerMacroDataModel> &cached) {
        cache().saveMacros(cached, M::switchMode);
        seedActive({});
        p = openTab();
        ASSERT_NE(p, nullptr);
    };
    d.pick = [&p](int key) { p->selectKey(key); };
    d.enableOrRemove = [this, &p](const QString &name) { choose(p, name, Choice::enableOrRemove); };
    d.remove = [this, &p](const QString &name) { deleteConfirmed(p, name); };
    d.controllerTable = [this] { return controllerTable(); };
    d.memoryTable = [] { return memoryTable(); };
    expectNoStaleMacroRecord(d, int(CK::Key_A), bit(CK::Key_A), int(CK::Key_B));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(", ").toStdString();
}

} // namespace

// A change the controller refuses after it took the bind table (and the
// macro's steps): what it held goes back, in its working copy and in
// memory (the table, the edited macro's steps), the list shows it again
// and the refusal is told once.
TEST_F(CorvatMacroTabTest, ARefusalAfterTheTableWasTakenPutsBackWhatTheControllerHeld)
{
    constexpr quint16 kStepsWrite = 0x0103;
    const auto held = steps(2, 0x40);
    const auto edited = steps(3, 0x70);
    struct Case {
        const char *what;
        quint16 refused; // the command refused
        bool edit;       // Held's steps edited (else Dash bound to A)
    };
    const Case cases[] = {
        {"a bind, its save refused", kCorvatCmdSave, false},
        {"an edit of a bound macro, its steps refused", kStepsWrite, true},
        {"an edit of a bound macro, its save refused", kCorvatCmdSave, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tab.reset();
        cache().saveMacros({}, M::switchMode);
        cache().addMacro(macro(QStringLiteral("Dash"), steps(4, 0x10)), M::switchMode);
        seedActive({macro(QStringLiteral("Held"), held, bit(CK::Key_B), 0x0000)});
        messages.clear();
        auto *p = openTab();
        ASSERT_NE(p, nullptr);
        const auto tableBefore = memoryTable();
        const int saves = corvat->saveCount();
        corvat->failRequests(c.refused, 1, EmulatedDevice::RequestFault::Refuse);
        if (c.edit) {
            p->editMacro(int(names(p->list()->rows()).indexOf("Held")));
            GamePadMacroRecordView *e = p->editor();
            ASSERT_TRUE(e && e->handlerDiss);
            ControllerMacroDataModel changed = e->model;
            changed.lundenDatas = edited;
            e->handlerDiss(changed);
        } else {
            p->selectKey(int(CK::Key_A));
            choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
        }
        scheduler.runUntilIdle();
        EXPECT_EQ(corvat->requestFaultsLeft(c.refused), 0) << "the refusal was met";
        EXPECT_EQ(messages.size(), 1) << messages.join(", ").toStdString();
        EXPECT_EQ(corvat->saveCount(), saves);
        const QByteArray staged = corvat->staged().mid(kTableBase + kTableStride * kSlot, RecordMacroFunRecord::size);
        EXPECT_EQ(ControllerMacroTestData::tableRecords(staged), tableBefore) << "the working copy's table";
        EXPECT_EQ(memoryTable(), tableBefore);
        EXPECT_EQ(corvat->macroRegion(kSlot, 0).left(20), stepBytes(held)) << "Held's steps";
        EXPECT_FALSE(p->macroMark(int(CK::Key_A)).value_or(0) > 0) << "A runs nothing";
        for (const auto &m : p->activeMacros())
            if (m.model.nameText() == QStringLiteral("Held"))
                EXPECT_EQ(m.lundenDatas, held);
        corvat->clearFaults();
    }
}

// A change that erases a bound macro's region and writes its steps again
// (the macro bound to a second key, or its steps edited): when a step
// write fails after the erase, at the first, a middle or the last chunk,
// the steps the region held are written back and the table too, then the
// macros are read again; the controller runs what it ran, the list shows
// it and the failure is told once.
TEST_F(CorvatMacroTabTest, AStepWriteFailingAfterTheEraseWritesBackWhatTheEraseTook)
{
    constexpr quint16 kStepsWrite = 0x0103;
    using Fault = EmulatedDevice::RequestFault;
    // Ten steps: 100 bytes, four chunks of 32.
    const auto held = steps(10, 0x40);
    struct Case {
        const char *what;
        bool edit; // Held's steps edited (else Held bound to A as well)
        int failing; // the step chunk refused (from 1)
    };
    const Case cases[] = {
        {"bound to a second key, the first chunk refused", false, 1},
        {"bound to a second key, a middle chunk refused", false, 2},
        {"bound to a second key, the last chunk refused", false, 4},
        {"its steps edited, the first chunk refused", true, 1},
        {"its steps edited, a middle chunk refused", true, 2},
        {"its steps edited, the last chunk refused", true, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tab.reset();
        cache().saveMacros({}, M::switchMode);
        seedActive({macro(QStringLiteral("Held"), held, bit(CK::Key_B), 0x0000)});
        messages.clear();
        auto *p = openTab();
        ASSERT_NE(p, nullptr);
        const auto tableBefore = memoryTable();
        const QByteArray regionBefore = corvat->macroRegion(kSlot, 0);
        ASSERT_EQ(regionBefore.left(100), stepBytes(held));
        corvat->clearRequests();
        corvat->failRequests(kStepsWrite, c.failing - 1, Fault::Late, 0);
        corvat->thenFailRequests(kStepsWrite, 1, Fault::Refuse);
        if (c.edit) {
            p->editMacro(int(names(p->list()->rows()).indexOf("Held")));
            GamePadMacroRecordView *e = p->editor();
            ASSERT_TRUE(e && e->handlerDiss);
            ControllerMacroDataModel changed = e->model;
            changed.lundenDatas = steps(10, 0x70);
            e->handlerDiss(changed);
        } else {
            p->selectKey(int(CK::Key_A));
            choose(p, QStringLiteral("Held"), Choice::enableOrRemove);
        }
        scheduler.runUntilIdle();
        EXPECT_EQ(corvat->requestFaultsLeft(kStepsWrite), 0) << "the refusal was met";
        EXPECT_EQ(messages.size(), 1) << messages.join(", ").toStdString();
        // (Written in 32-byte chunks, the last one padded.)
        EXPECT_EQ(corvat->macroRegion(kSlot, 0).left(100), regionBefore.left(100)) << "Held's steps are back";
        const QByteArray staged = corvat->staged().mid(kTableBase + kTableStride * kSlot, RecordMacroFunRecord::size);
        EXPECT_EQ(ControllerMacroTestData::tableRecords(staged), tableBefore) << "the working copy's table";
        EXPECT_EQ(memoryTable(), tableBefore);
        EXPECT_FALSE(p->macroMark(int(CK::Key_A)).value_or(0) > 0) << "A runs nothing";
        // Read again once put back.
        const auto requests = corvat->requests();
        qsizetype lastWrite = -1, lastRead = -1;
        for (qsizetype i = 0; i < requests.size(); ++i) {
            if (requests.at(i).cmd == kStepsWrite)
                lastWrite = i;
            if (requests.at(i).cmd == kCmdMacroRead)
                lastRead = i;
        }
        EXPECT_GT(lastRead, lastWrite) << "the macros are read after the steps went back";
        bool shown = false;
        for (const auto &m : p->activeMacros())
            if (m.model.nameText() == QStringLiteral("Held")) {
                shown = true;
                EXPECT_EQ(m.lundenDatas, held);
            }
        EXPECT_TRUE(shown);
        corvat->clearFaults();
    }
}

// A macro bound while another write of this Corvat is out waits for its
// turn; meanwhile a second controller (another Corvat, an S_Gassin) is
// connected, its profile page read and another of its slots opened. The
// bind then goes out as it was asked for: to this Corvat, into the bind
// table of its own slot, with its own platform and slot in every request;
// the second controller is sent nothing.
TEST_F(CorvatMacroTabTest, AWaitingMacroChangeCarriesOnlyItsOwnControllersValues)
{
    struct Second {
        const char *emulator;
        DeviceType kind;
        const char *page;
    };
    const Second seconds[] = {{"corvat", DeviceType::Corvat, "CorvatConfigVC"},
                              {"sgassin", DeviceType::S_Gassin, "SGassinConfigVC"}};
    const std::shared_ptr<GamepadDevice> first = rig->hub->connectedGamepadDevice;
    for (const Second &second : seconds) {
        SCOPED_TRACE(second.emulator);
        tab.reset();
        rig->hub->connectedGamepadDevice = first;
        KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
        GamepadManager::shared().currentPlatform = M::switchMode;
        GamepadManager::shared().currentSlot = ConfigSlotState(kSlot);
        cache().saveMacros({}, M::switchMode);
        cache().addMacro(macro(QStringLiteral("Dash"), steps(4, 0x10)), M::switchMode);
        seedActive({});
        auto *p = openTab();
        ASSERT_NE(p, nullptr);
        // Another write of this Corvat is out: the bind waits for it.
        QObject other;
        const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
        line->hold(&other, [] {});
        p->selectKey(int(CK::Key_A));
        choose(p, QStringLiteral("Dash"), Choice::enableOrRemove);
        scheduler.runUntilIdle();
        EXPECT_TRUE(requestsOf(kCorvatCmdWrite).isEmpty()) << "the bind waits for its turn";

        // The second controller, its profile page read, its third slot opened.
        std::unique_ptr<EmulatedDevice> made = DeviceEmulators::make(QString::fromLatin1(second.emulator));
        auto *other2 = qobject_cast<EmulatedConfigController *>(made.get());
        ASSERT_NE(other2, nullptr);
        rig->backend->setMatchingList({{corvat->info().vendorId, corvat->info().productId},
                                       {other2->info().vendorId, other2->info().productId}});
        rig->backend->plug(other2);
        scheduler.runUntilIdle();
        rig->hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(other2->info());
        KDeviceManager::shared().connectedDevice = second.kind;
        std::unique_ptr<BaseVC> page(PageFactory::create(QString::fromLatin1(second.page)));
        ASSERT_NE(page, nullptr);
        page->resize(1100, 720);
        setOverlayHost(page.get());
        page->show();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        scheduler.runUntilIdle();
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
        const QByteArray secondHeld = other2->block();
        other2->clearRequests();

        // The write out ends: the bind goes.
        line->letGo(&other);
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        EXPECT_EQ(named(controllerTable(), QStringLiteral("Dash")).keyMap, bit(CK::Key_A))
            << "bound in this Corvat's own slot";
        const quint16 own = quint16((rawValue(M::switchMode) << 8) | kSlot);
        int macroRequests = 0;
        for (const auto &r : corvat->requests())
            if (r.cmd == kCorvatCmdWrite || r.cmd == 0x0103 || r.cmd == 0x0104) {
                ++macroRequests;
                EXPECT_EQ(r.cmdParams, own) << "command " << r.cmd;
            }
        EXPECT_GT(macroRequests, 0);
        for (const auto &r : other2->requests())
            EXPECT_TRUE(r.cmd != kCorvatCmdWrite && r.cmd != kCorvatCmdSave && r.cmd != 0x0103 && r.cmd != 0x0104)
                << "the second controller was sent " << r.cmd;
        EXPECT_EQ(other2->block(), secondHeld);

        setOverlayHost(nullptr);
        page.reset();
        rig->hub->connectedGamepadDevice = first;
        rig->backend->unplug(other2);
        scheduler.runUntilIdle();
        corvat->clearRequests();
    }
    KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
}

// A bound macro edited and saved in the editor: this computer's copy of it
// (in the cache) takes the edited steps once the controller took them; an
// edit refused, or asked for while the macros are still being read, leaves
// the copy, the list and the controller with the steps the controller held.
TEST_F(CorvatMacroTabTest, AnEditedBoundMacrosCachedCopyTakesOnlyWhatTheControllerTook)
{
    constexpr quint16 kStepsWrite = 0x0103;
    using Fault = EmulatedDevice::RequestFault;
    const auto held = steps(2, 0x40);
    struct Case {
        const char *what;
        quint16 kind = 0; // the command meeting `fault` (0: none)
        Fault fault = Fault::Refuse;
        bool taken = false;
    };
    const Case cases[] = {
        {"taken", 0, Fault::Refuse, true},
        {"its steps refused", kStepsWrite},
        {"its save refused", kCorvatCmdSave},
        {"asked for while the macros are read", kCmdMacroRead, Fault::Late},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        tab.reset();
        const ControllerMacroDataModel bound = macro(QStringLiteral("Held"), held, bit(CK::Key_B), 0x0000);
        cache().saveMacros({bound}, M::switchMode);
        seedActive({bound});
        messages.clear();
        auto *p = openTab();
        ASSERT_NE(p, nullptr);
        if (c.kind != 0)
            corvat->failRequests(c.kind, 1, c.fault, 500);
        if (c.kind == kCmdMacroRead)
            p->readMacros();
        p->editMacro(int(names(p->list()->rows()).indexOf("Held")));
        GamePadMacroRecordView *e = p->editor();
        ASSERT_NE(e, nullptr);
        ControllerMacroDataModel changed = e->model;
        changed.lundenDatas = steps(3, 0x70);
        e->loadMacro(changed);
        const QList<RecordContent> edited = e->editedMacro().lundenDatas;
        ASSERT_NE(edited, held);
        e->saveMacro();
        scheduler.runUntilIdle();
        EXPECT_EQ(corvat->requestFaultsLeft(c.kind), 0) << "the fault was met";
        EXPECT_EQ(messages.size(), c.taken ? 0 : 1) << messages.join(", ").toStdString();
        const QList<RecordContent> want = c.taken ? edited : held;
        const auto cached = cache().macros(M::switchMode);
        ASSERT_EQ(cached.size(), 1);
        EXPECT_EQ(cached[0].lundenDatas, want) << "the cached copy";
        EXPECT_EQ(corvat->macroRegion(kSlot, 0).left(int(want.size()) * RecordContent::size), stepBytes(want))
            << "the controller's steps";
        for (const auto &m : p->list()->rows())
            if (m.model.nameText() == QStringLiteral("Held"))
                EXPECT_EQ(m.lundenDatas, want) << "the list";
        corvat->clearFaults();
    }
}
