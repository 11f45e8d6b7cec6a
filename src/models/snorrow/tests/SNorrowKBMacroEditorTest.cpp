// The SNorrow macro editor against the emulated keyboard on the real hub:
// recording from the keyboard's own key reports, the editing rules and
// saving.

#include "SNorrowKBDataManagerFixture.h"

#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroManager.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/KSelectButtons.h"
#include "macro/CustomTextView.h"
#include "macro/MacroDataManager.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

class SNorrowMacroEditorTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        testHub.setShared();
        KeyBoardType::shared().type = PavlinType::K_NorrowKB;
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        host.resize(1100, 720);
        editor = new SNorrowMacroCreateView(&host);
        editor->setGeometry(host.rect());
        host.show();
        KeyboardCallbacks::functionPageRefreshHandler = [this](bool) { ++refreshes; };
    }
    void TearDown() override
    {
        KeyboardCallbacks::functionPageRefreshHandler = nullptr;
        KeyBoardType::shared().type = PavlinType::K_Xbox;
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        delete editor;
        TestHub::clearShared();
        SNorrowHubTest::TearDown();
    }

    static MacroDataModel fresh(const QString &name)
    {
        MacroDataModel m;
        m.name = name;
        return m;
    }
    // A key bitmap report with the keys at these matrix positions down.
    void keys(std::initializer_list<int> down)
    {
        QByteArray bitmap(17, '\0');
        for (int k : down)
            bitmap[k / 8] = char(quint8(bitmap[k / 8]) | (1 << (k % 8)));
        keyboard->sendKeyReport(bitmap);
        settle(10);
    }

    // A macro of key 12 (a, its step) kept on the keyboard in slot 2048 and
    // stored on the computer, open in the editor.
    MacroDataModel holdMacroInSlot2048(std::pair<quint8, QString> a);

    QWidget host;
    SNorrowMacroCreateView *editor = nullptr;
    int refreshes = 0;
};

PavlinMacroKeyModel step(PavlinKeyStatusEnum state, std::pair<quint8, QString> key)
{
    return {state, key.first, 0, key.second};
}

MacroDataModel SNorrowMacroEditorTest::holdMacroInSlot2048(std::pair<quint8, QString> a)
{
    KData::shared().keyCode = 12;
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
    MacroDataModel held = fresh(QStringLiteral("held"));
    held.isOpen = true;
    held.mapping = 2048;
    held.pavlinDatas = {step(PavlinKeyStatusEnum::KeyDown, a), step(PavlinKeyStatusEnum::KeyUp, a)};
    keyboard->setMacroSlot(2048, SNorrowKBMacroManager::encodeMacroRecord(held));
    MacroDataManager::shared().saveMacros({held}, MacroDeviceType::SNorrowPavlinKb);
    editor->loadModel(held);
    settle(1000);
    return held;
}

} // namespace

// Recording the A key from the keyboard's own reports: pressed 120 ms after
// the previous key event and held for 80 ms, it records press, delay "80",
// release (a recording never starts with a delay). Reports go on while
// recording and off again when it stops.
TEST_F(SNorrowMacroEditorTest, RecordsTheKeyboardsOwnKeyReports)
{
    constexpr int a = 12;
    editor->loadModel(fresh(QStringLiteral("m")));
    settle(1000);
    EXPECT_FALSE(keyboard->keyReportsOn());
    editor->recordToggled();
    settle(1000);
    EXPECT_TRUE(keyboard->keyReportsOn());
    keys({});
    scheduler.advance(120);
    keys({a});
    scheduler.advance(80);
    keys({});
    const auto key = SNorrowMacroCreateView::keyStepFor(a, PavlinType::K_NorrowKB);
    EXPECT_EQ(key.first, quint8(KeyConfig::k_A));
    EXPECT_EQ(editor->items,
              (QList<PavlinMacroKeyModel>{step(PavlinKeyStatusEnum::KeyDown, key), PavlinMacroKeyModel::delay("80"),
                                          step(PavlinKeyStatusEnum::KeyUp, key)}));
    editor->recordToggled();
    settle(1000);
    EXPECT_FALSE(keyboard->keyReportsOn());
    // Not recording: key reports change nothing.
    keys({a});
    EXPECT_EQ(editor->items.size(), 3);
}

// Matrix positions the French and German editions move: the key at the
// other position of each pair is recorded.
TEST_F(SNorrowMacroEditorTest, EditionsSwapTheirMovedKeys)
{
    struct Case {
        PavlinType edition;
        KeyLayoutTable table;
        int reported;
        int recordedAs;
    };
    const Case cases[] = {
        {PavlinType::K_France, KeyLayoutTable::French, 28, 12},  {PavlinType::K_France, KeyLayoutTable::French, 12, 28},
        {PavlinType::K_France, KeyLayoutTable::French, 24, 59},  {PavlinType::K_France, KeyLayoutTable::French, 34, 37},
        {PavlinType::K_Germany, KeyLayoutTable::German, 36, 37}, {PavlinType::K_Germany, KeyLayoutTable::German, 37, 36},
        {PavlinType::K_NorrowKB, KeyLayoutTable::Default, 28, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.edition) << " " << c.reported);
        const auto recorded = SNorrowMacroCreateView::keyStepFor(c.reported, c.edition);
        // The recorded key is the one the edition's table places at the
        // swapped position.
        const auto key = keyConfigFromRaw(recorded.first);
        ASSERT_TRUE(key);
        EXPECT_EQ(int(keyLayoutInfo(c.table, *key).mapIndex), c.recordedAs);
        EXPECT_FALSE(recorded.second.isEmpty());
        EXPECT_FALSE(recorded.second.contains(QStringLiteral("VV")));
    }
    // Positions past the matrix or without a key give an unnamed step.
    EXPECT_EQ(SNorrowMacroCreateView::keyStepFor(117, PavlinType::K_NorrowKB), (std::pair<quint8, QString>{0, {}}));
    EXPECT_EQ(SNorrowMacroCreateView::keyStepFor(-1, PavlinType::K_NorrowKB), (std::pair<quint8, QString>{0, {}}));
}

// The step limit: with 200 steps a further key is refused with the toast;
// with 199 a release after a hold still adds its delay and release.
TEST_F(SNorrowMacroEditorTest, StepLimit)
{
    const auto a = SNorrowMacroCreateView::keyStepFor(12, PavlinType::K_NorrowKB);
    struct Case {
        int present;
        bool pressed;
        int after;
        int toasts;
    };
    const Case cases[] = {{200, true, 200, 1}, {199, false, 201, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.present);
        MacroDataModel m = fresh(QStringLiteral("long"));
        for (int i = 0; i < c.present; ++i)
            m.pavlinDatas.append(step(i % 2 ? PavlinKeyStatusEnum::KeyUp : PavlinKeyStatusEnum::KeyDown, a));
        editor->loadModel(m);
        editor->recordToggled();
        QStringList toasts;
        QObject listener;
        QObject::connect(editor, &MacroEditorBase::toastRequested, &listener,
                         [&](const QString &t) { toasts.append(t); });
        editor->handleKeyEvent(12, 80, c.pressed);
        EXPECT_EQ(editor->items.size(), c.after);
        EXPECT_EQ(toasts.size(), c.toasts);
        if (c.toasts)
            EXPECT_EQ(toasts.first(), L(QStringLiteral("步骤已达到最高上限，无法添加")));
        editor->recordToggled();
    }
}

// The repeat settings: "无限循环" stores "0" and shows the endless sign in a
// disabled count field, "自定义" stores "1"; modes 2 and 3 show the warning.
TEST_F(SNorrowMacroEditorTest, RepeatSettings)
{
    editor->loadModel(fresh(QStringLiteral("m")));
    struct Cycle {
        int row;
        QString stored;
        QString shown;
        bool countEnabled;
    };
    const Cycle cycles[] = {{1, "0", "♾️", false}, {0, "1", "1", true}};
    for (const Cycle &c : cycles) {
        editor->selectCycleMode(c.row);
        EXPECT_EQ(editor->macrobasicInfo.countForloop, c.stored);
        EXPECT_EQ(editor->countTimeView->valueText(), c.shown);
        EXPECT_EQ(editor->countTimeView->isFieldEnabled(), c.countEnabled);
    }
    for (int mode = 0; mode < 4; ++mode) {
        editor->selectExecutionMode(mode);
        EXPECT_EQ(editor->macrobasicInfo.macroRepeatType, mode);
        EXPECT_EQ(editor->tipLb->isVisibleTo(editor), mode >= 2) << mode;
    }
    // A stored mode outside the list shows the first one and keeps its value.
    MacroDataModel odd = fresh(QStringLiteral("odd"));
    odd.macroRepeatType = 9;
    editor->loadModel(odd);
    EXPECT_EQ(editor->macrobasicInfo.macroRepeatType, 9);
    EXPECT_FALSE(editor->tipLb->isVisibleTo(editor));
}

// Moving and deleting steps, and the unified delay.
TEST_F(SNorrowMacroEditorTest, StepEditing)
{
    MacroDataModel m = fresh(QStringLiteral("m"));
    for (int i = 0; i < 6; ++i)
        m.pavlinDatas.append(PavlinMacroKeyModel::delay(QString::number(i + 1)));
    editor->loadModel(m);
    const auto names = [&] {
        QStringList out;
        for (const auto &s : editor->items)
            out.append(s.name);
        return out;
    };
    // Step 1 dropped before step 4 lands at 3; dropped before 0, at 0.
    editor->selectIndex = 1;
    EXPECT_TRUE(editor->moveSelectedStep(4));
    EXPECT_EQ(names(), (QStringList{"1", "3", "4", "2", "5", "6"}));
    editor->selectIndex = 3;
    EXPECT_TRUE(editor->moveSelectedStep(0));
    EXPECT_EQ(names(), (QStringList{"2", "1", "3", "4", "5", "6"}));
    // No selection: refused, and deleting changes nothing.
    editor->selectIndex = MacroStepEditing::kNoSelection;
    EXPECT_FALSE(editor->moveSelectedStep(2));
    editor->deleteSelectedStep();
    EXPECT_EQ(editor->items.size(), 6);
    editor->selectIndex = 0;
    editor->deleteSelectedStep();
    EXPECT_EQ(names(), (QStringList{"1", "3", "4", "5", "6"}));
    EXPECT_EQ(editor->selectIndex, MacroStepEditing::kNoSelection);
    // The unified delay sets every delay to 30, then to what is typed.
    editor->toggleUnifiedDelay();
    EXPECT_EQ(names(), (QStringList{"30", "30", "30", "30", "30"}));
    editor->applyUnifiedDelay(QStringLiteral("250"));
    EXPECT_EQ(names(), (QStringList{"250", "250", "250", "250", "250"}));
}

// Saving: a macro only on the computer is stored and the editor closes;
// one kept on the keyboard is stored, its slot erased (05, the slot's
// address) and its record rewritten there, then the editor closes.
TEST_F(SNorrowMacroEditorTest, SavingStoresAndRewritesAMacroKeptOnTheKeyboard)
{
    KData::shared().keyCode = 12;
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
    const auto a = SNorrowMacroCreateView::keyStepFor(12, PavlinType::K_NorrowKB);
    struct Case {
        const char *name;
        bool isOpen;
    };
    for (const Case &c : {Case{"local", false}, Case{"on the keyboard", true}}) {
        SCOPED_TRACE(c.name);
        MacroDataModel m = fresh(QString::fromLatin1(c.name));
        m.isOpen = c.isOpen;
        m.mapping = 2048;
        editor->loadModel(m);
        settle(1000);
        keyboard->clearRecorded();
        refreshes = 0;
        QObject listener;
        int closes = 0;
        QObject::connect(editor, &SNorrowMacroCreateView::closed, &listener, [&] { ++closes; });
        editor->items = {step(PavlinKeyStatusEnum::KeyDown, a), PavlinMacroKeyModel::delay("50"),
                         step(PavlinKeyStatusEnum::KeyUp, a)};
        editor->selectCycleMode(1);
        editor->selectExecutionMode(3);
        editor->saveClicked();
        settle(5000);
        EXPECT_EQ(closes, 1);
        EXPECT_EQ(refreshes, 1);
        const auto stored = MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb);
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const auto &s) { return s.name == m.name; });
        ASSERT_NE(it, stored.end());
        EXPECT_EQ(it->pavlinDatas, editor->items);
        EXPECT_EQ(it->countForloop, QStringLiteral("0"));
        EXPECT_EQ(it->macroRepeatType, 3);
        const QByteArray erase = hex("050000000000000000080000");
        const bool erased = packets(12).contains(erase);
        EXPECT_EQ(erased, c.isOpen);
        if (c.isOpen)
            EXPECT_EQ(keyboard->macroArea().mid(2048, 64 + 4 * 3), SNorrowKBMacroManager::encodeMacroRecord(*it));
    }
    // One stored entry per macro.
    EXPECT_EQ(MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb).size(), 2);
}

// The erase before the rewrite left unanswered: what the slot holds is read
// back. It still holds the keyboard's record (the erase never taken): the
// failure told, the macro stays saved and the editor open. That read
// unanswered too: told as unknown, the editor open. The slot read erased
// (the erase taken): the new record goes on, nothing told, the editor
// closes. An empty macro is not saved at all.
TEST_F(SNorrowMacroEditorTest, AnEraseLeftUnansweredIsSettledByWhatTheSlotHolds)
{
    struct Case {
        const char *name;
        bool slotHeld;       // the slot holds the keyboard's record
        bool readUnanswered; // the read after the erase unanswered too
        QString told; // empty: nothing
        bool closes;
    };
    const QList<Case> cases = {
        {"the erase never taken", true, false, QStringLiteral("宏写入键盘失败"), false},
        {"the erase and the read after it unanswered", true, true, SNorrowKBMacroManager::unknownText(), false},
        {"the erase taken", false, false, {}, true},
    };
    const auto a = SNorrowMacroCreateView::keyStepFor(12, PavlinType::K_NorrowKB);
    KData::shared().keyCode = 12;
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 1, {}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        keyboard->clearFaults();
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::SNorrowPavlinKb);
        MacroDataModel m = fresh(QStringLiteral("kept"));
        m.isOpen = true;
        m.mapping = 1024;
        m.pavlinDatas = {step(PavlinKeyStatusEnum::KeyDown, a), step(PavlinKeyStatusEnum::KeyUp, a)};
        keyboard->setMacroSlot(1024, QByteArray(1024, '\xFF'));
        if (c.slotHeld)
            keyboard->setMacroSlot(1024, SNorrowKBMacroManager::encodeMacroRecord(m));
        keyboard->failRequests(0x05, 1, EmulatedDevice::RequestFault::Silent);
        if (c.readUnanswered)
            keyboard->failRequests(0x07, 1, EmulatedDevice::RequestFault::Silent);
        editor->loadModel(m);
        editor->items.clear();
        editor->show();
        QObject listener;
        int closes = 0;
        QStringList told;
        QObject::connect(editor, &SNorrowMacroCreateView::closed, &listener, [&] { ++closes; });
        QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&](const QString &t) { told.append(t); });
        editor->saveClicked();
        EXPECT_TRUE(MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb).isEmpty());
        editor->items = {step(PavlinKeyStatusEnum::KeyDown, a), PavlinMacroKeyModel::delay("50"),
                         step(PavlinKeyStatusEnum::KeyUp, a)};
        editor->saveClicked();
        settle(60000);
        EXPECT_EQ(told, c.told.isEmpty() ? QStringList{} : QStringList{L(c.told)});
        EXPECT_EQ(closes, c.closes ? 1 : 0);
        EXPECT_EQ(MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb).size(), 1);
        EXPECT_EQ(editor->isVisibleTo(&host), !c.closes);
        MacroDataModel saved = m;
        saved.pavlinDatas = editor->items;
        const QByteArray written = SNorrowKBMacroManager::encodeMacroRecord(saved);
        EXPECT_EQ(keyboard->macroArea().mid(1024, written.size()) == written, c.closes);
        SNorrowKBMacroManager::of(data)->readBack({});
        settle(60000);
    }
}

// A macro kept on the keyboard saved while the keyboard refuses a piece of
// its new record: the slot, erased for the rewrite, gets the keyboard's own
// record back (the keys bound to it keep their macro), the edit stays
// stored on the computer, the failure is told and the editor closes.
TEST_F(SNorrowMacroEditorTest, ARefusedRewritePutsTheKeyboardsRecordBack)
{
    const auto a = SNorrowMacroCreateView::keyStepFor(12, PavlinType::K_NorrowKB);
    const MacroDataModel held = holdMacroInSlot2048(a);
    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(held);
    QStringList told;
    QObject::connect(Hud::shared(), &Hud::toastShown, editor, [&](const QString &t) { told.append(t); });
    QObject listener;
    int closes = 0;
    QObject::connect(editor, &SNorrowMacroCreateView::closed, &listener, [&] { ++closes; });
    keyboard->failRequests(0x06, 1, EmulatedDevice::RequestFault::Refuse);
    editor->items = {step(PavlinKeyStatusEnum::KeyDown, a), PavlinMacroKeyModel::delay("50"),
                     step(PavlinKeyStatusEnum::KeyUp, a)};
    editor->saveClicked();
    settle(10000);
    EXPECT_EQ(keyboard->macroArea().mid(2048, record.size()), record);
    EXPECT_EQ(told, QStringList{L(QStringLiteral("宏写入键盘失败"))});
    EXPECT_EQ(closes, 1);
    const auto stored = MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().pavlinDatas, editor->items);
}

// The editor closed while the erase before the rewrite is out, and the
// keyboard refuses the erase: the failure is told once on the page shown
// and the stored macro is the one the keyboard keeps.
TEST_F(SNorrowMacroEditorTest, AnEraseRefusedAfterTheEditorWentIsToldAndTheStoreKeepsTheKeyboardsMacro)
{
    const auto a = SNorrowMacroCreateView::keyStepFor(12, PavlinType::K_NorrowKB);
    const MacroDataModel held = holdMacroInSlot2048(a);
    const QByteArray record = SNorrowKBMacroManager::encodeMacroRecord(held);
    QObject listener;
    QStringList told;
    QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&](const QString &t) { told.append(t); });
    keyboard->failRequests(0x05, 1, EmulatedDevice::RequestFault::Refuse);
    editor->items = {step(PavlinKeyStatusEnum::KeyDown, a), PavlinMacroKeyModel::delay("50"),
                     step(PavlinKeyStatusEnum::KeyUp, a)};
    editor->saveClicked();
    delete editor;
    editor = nullptr;
    settle(10000);
    EXPECT_EQ(told, QStringList{L(QStringLiteral("宏写入键盘失败"))});
    EXPECT_EQ(keyboard->macroArea().mid(2048, record.size()), record);
    const auto stored = MacroDataManager::shared().macros(MacroDeviceType::SNorrowPavlinKb);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().pavlinDatas, held.pavlinDatas);
}
