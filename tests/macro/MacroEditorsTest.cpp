/*
 * Runs the controller macro recorder and the keyboard macro editor through recording, editing,
 * loop settings and saving. Key events are handed to the editors directly, with the time since the
 * previous event, and become lists of steps that the tests compare as short texts. The recorder
 * saves into the controller cache or to a callback. The keyboard editor stores its macro in
 * settings and, if it is bound to a key, also writes it to an emulated keyboard, whose traffic
 * moves as the virtual scheduler runs.
 */
#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedMacroKeyboard.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "macro/ControllerMacroSteps.h"
#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "gamepad/views/GamePadMacroRecordView.h"
#include "macro/PavlinKeyboardFlashTransport.h"
#include "macro/ControllerMacroCacheManager.h"
#include "macro/MacroCreateView.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroStepCollectionView.h"
#include "kit/KSelectButtons.h"
#include "platform/AppConfig.h"
#include "platform/Settings.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace {

PavlinMacroKeyModel kd(const QString &n, quint8 code = 0) { return {PavlinKeyStatusEnum::KeyDown, code, 0, n}; }
PavlinMacroKeyModel ku(const QString &n, quint8 code = 0) { return {PavlinKeyStatusEnum::KeyUp, code, 0, n}; }
PavlinMacroKeyModel dl(const QString &n) { return PavlinMacroKeyModel::delay(n); }

// Turns steps into short texts for comparison. Key codes and the numeric delay field are left out,
// so tests that care about them compare the fields themselves.
QStringList describe(const QList<PavlinMacroKeyModel> &items)
{
    QStringList out;
    for (const auto &i : items)
        out << (i.isDelay() ? "delay " + i.name : (i.keyState == PavlinKeyStatusEnum::KeyDown ? "down " : "up ") + i.name);
    return out;
}

class EditorTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // Both editors keep their macros in the settings, so each test starts from an empty store.
        auto s = Settings::open();
        s->clear();
        s->sync();
    }
};

// --- Controller macro recorder ------------------------------------------

class RecorderTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        rec.resize(1000, 700);
        // Collects what the recorder hands over when it saves; the number of entries shows whether
        // a save went through.
        rec.handlerDiss = [this](const ControllerMacroDataModel &m) { handed.append(m); };
    }
    ControllerMacroDataModel named(const QString &name)
    {
        // Leaves the records empty, without even a closing one, which matters when the recorder
        // looks for unsaved changes.
        ControllerMacroDataModel m;
        m.model.setNameText(name);
        return m;
    }
    GamePadMacroRecordView rec;
    QList<ControllerMacroDataModel> handed;
};

} // namespace

TEST_F(RecorderTest, RecordsPressesReleasesAndDelays)
{
    // Loading comes before the toggle, which starts the recording.
    rec.loadMacro(named("M"));
    rec.toggleRecording();
    rec.handleButtonEvent("A", true, 0.5); // delay from the start of recording: dropped
    rec.handleButtonEvent("A", false, 0.120);
    // P1, Star and Home are left out together with their delays of 10 ms, so no trace of them
    // stays in the list. Turbo, in contrast, is kept.
    rec.handleButtonEvent("P1", true, 0.01);
    rec.handleButtonEvent("Star", true, 0.01);
    rec.handleButtonEvent("Home", true, 0.01);
    rec.handleButtonEvent("Turbo", true, 0.0004); // under 1 ms: no delay
    rec.handleButtonEvent("B", false, std::nullopt); // a release without time adds nothing
    // Times come in as seconds and are stored as milliseconds, so 0.120 becomes "delay 120".
    EXPECT_EQ(describe(rec.items), (QStringList{"down A", "delay 120", "up A", "down Turbo"}));
    EXPECT_EQ(rec.collectionView->cells().size(), 4);
}

TEST_F(RecorderTest, UnifiedDelayRewritesEveryDelay)
{
    rec.loadMacro(named("M"));
    rec.toggleRecording();
    rec.handleButtonEvent("A", true, std::nullopt);
    rec.handleButtonEvent("A", false, 0.2);
    rec.toggleUnifiedDelay();
    // Rewrites the delays already recorded, 200 to 50 here. The text set on the next line is used
    // in place of the measured 900 ms of the coming event.
    rec.sameTimeView->changeHandler("50");
    rec.timeStr = "50";
    rec.handleButtonEvent("B", true, 0.9);
    EXPECT_EQ(describe(rec.items), (QStringList{"down A", "delay 50", "up A", "delay 50", "down B"}));
    rec.toggleUnifiedDelay();
    // Switching the unified delay off does not bring the measured times back.
    EXPECT_EQ(describe(rec.items), (QStringList{"down A", "delay 50", "up A", "delay 50", "down B"}));
}

TEST_F(RecorderTest, StepLimitAllowsFourHundredAndOne)
{
    rec.loadMacro(named("M"));
    rec.toggleRecording();
    for (int i = 0; i < 399; ++i)
        rec.items.append(kd("A"));
    QSignalSpy toasts(&rec, &MacroEditorBase::toastRequested);
    rec.handleButtonEvent("B", true, 0.05);
    EXPECT_EQ(rec.items.size(), 401);
    rec.handleButtonEvent("B", false, 0.05);
    EXPECT_EQ(rec.items.size(), 401);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(RecorderTest, LoadedLoopModes)
{
    struct Case { quint32 cycles; quint32 interval; int mode; quint32 cyclesAfter; quint32 intervalAfter; };
    // The mode follows from the count: 1 is a single run, the largest value is endless, and
    // anything else is a counted loop. Both loops raise an interval of 0 to 30, and a count of 0
    // becomes 1.
    const Case cases[] = {
        {1, 0, 0, 1, 0},
        {0xFFFFFFFF, 0, 1, 0xFFFFFFFF, 30},
        {5, 100, 2, 5, 100},
        {0, 0, 2, 1, 30},
    };
    for (const auto &c : cases) {
        auto m = named("L");
        m.model.cyclesNum = c.cycles;
        m.model.intervalMs = c.interval;
        rec.loadMacro(m);
        EXPECT_TRUE(rec.isRecordMacro());
        // Lets 100 ms of virtual time pass before the fields and the model are compared.
        scheduler.advance(100);
        EXPECT_EQ(rec.model.model.cyclesNum, c.cyclesAfter) << c.cycles;
        EXPECT_EQ(rec.model.model.intervalMs, c.intervalAfter) << c.cycles;
        // isVisibleTo asks whether the field would be shown together with the recorder, so it
        // works although the recorder itself is not shown.
        EXPECT_EQ(rec.gapTimeView->isVisibleTo(&rec), c.mode != 0) << c.cycles;
        EXPECT_EQ(rec.countTimeView->isVisibleTo(&rec), c.mode == 2) << c.cycles;
        if (c.mode == 2) {
            EXPECT_EQ(rec.countTimeView->valueText(), QString::number(c.cyclesAfter));
        }
        EXPECT_EQ(rec.titleLb->text(), "L");
    }
    // Choosing a mode by hand overwrites count and interval with that mode's own values. The gap
    // field then changes the interval alone.
    rec.selectLoopMode(0);
    EXPECT_EQ(rec.model.model.cyclesNum, 1u);
    EXPECT_EQ(rec.model.model.intervalMs, 0u);
    rec.selectLoopMode(1);
    EXPECT_EQ(rec.model.model.cyclesNum, 0xFFFFFFFFu);
    EXPECT_EQ(rec.model.model.intervalMs, 30u);
    rec.gapTimeView->changeHandler("250");
    EXPECT_EQ(rec.model.model.intervalMs, 250u);
}

TEST_F(RecorderTest, SavingInactiveMacroCachesItAndHandsBackTheEmptyMacro)
{
    // Has to be the mode under which the macro was cached, as the save looks in the list of this
    // platform.
    rec.currentPlatform = GamepadMode::xinputMode;
    auto m = named("Cached");
    ControllerMacroCacheManager::shared().addMacro(m, GamepadMode::xinputMode);
    rec.loadMacro(m);
    rec.items = {kd("A"), dl("120"), ku("A")};
    rec.saveMacro();
    ASSERT_EQ(handed.size(), 1);
    // An empty macro tells the host that the recorder has finished but there is nothing to bind.
    EXPECT_EQ(handed.first(), ControllerMacroDataModel());
    const auto cached = ControllerMacroCacheManager::shared().macros(GamepadMode::xinputMode);
    // The cached entry with that name was replaced; a second one would make this 2.
    ASSERT_EQ(cached.size(), 1);
    EXPECT_EQ(cached.first().lundenDatas, ControllerMacroSteps::macroRecords(rec.items));
    EXPECT_FALSE(rec.isRecordMacro());
    EXPECT_FALSE(rec.isVisibleTo(nullptr));
}

TEST_F(RecorderTest, SavingActiveMacroHandsItToTheHost)
{
    auto m = named("Bound");
    m.isActive = true;
    rec.loadMacro(m);
    rec.items = {kd("B"), dl("40")};
    rec.toggleRecording();
    // Refused because the toggle above started a recording. Toggling once more stops it, and the
    // same call then succeeds.
    rec.saveMacro(); // refused while recording
    EXPECT_TRUE(handed.isEmpty());
    rec.toggleRecording();
    rec.saveMacro();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_TRUE(handed.first().isActive);
    // The step of 40 ms with B held and the closing record.
    EXPECT_EQ(handed.first().lundenDatas.size(), 2);
    EXPECT_TRUE(ControllerMacroCacheManager::shared().macros(GamepadMode::switchMode).isEmpty());
}

TEST_F(RecorderTest, BackAsksBeforeDroppingChanges)
{
    QWidget host;
    rec.setParent(&host);
    rec.loadMacro(named("Fresh"));
    rec.backAction(); // the converted macro has its closing step, the loaded one none
    ASSERT_NE(rec.unsavedAlert(), nullptr);
    rec.unsavedAlert()->cancelAction();
    // Cancelling the question keeps the recorder open with its steps.
    EXPECT_TRUE(rec.isVisibleTo(&host));

    auto stored = named("Stored");
    // Records made by the converter itself come back identical when the recorder converts its
    // items again, so there is no difference to ask about.
    stored.lundenDatas = ControllerMacroSteps::macroRecords({kd("A"), dl("10"), ku("A")});
    stored.model.cyclesNum = 1;
    rec.loadMacro(stored);
    scheduler.advance(100);
    QSignalSpy closed(&rec, &GamePadMacroRecordView::closed);
    rec.backAction();
    EXPECT_EQ(rec.unsavedAlert(), nullptr);
    EXPECT_EQ(closed.size(), 1);
    // A parent deletes its children in its destructor. The recorder belongs to the fixture, so it
    // has to leave the host before the host goes out of scope, or it would be destroyed twice.
    rec.setParent(nullptr);
}

TEST_F(RecorderTest, DraggingTheSelectedStep)
{
    struct Case { int from; int drop; QStringList after; };
    const QStringList start{"down A", "down B", "down X", "down Y", "down L1", "down R1"};
    // The drop value is a gap in the list before the step is taken out, with 6 meaning behind the
    // last of the six. Moving X from 2 to gap 5 therefore puts it before R1, at index 4 once its
    // old place has closed; moving towards the front needs no such shift.
    const Case cases[] = {
        {2, 5, {"down A", "down B", "down Y", "down L1", "down X", "down R1"}},
        {2, 0, {"down X", "down A", "down B", "down Y", "down L1", "down R1"}},
        {1, 6, {"down A", "down X", "down Y", "down L1", "down R1", "down B"}},
    };
    for (const auto &c : cases) {
        rec.items = {kd("A"), kd("B"), kd("X"), kd("Y"), kd("L1"), kd("R1")};
        rec.reloadCollection();
        rec.collectionView->selectItem(c.from);
        EXPECT_TRUE(rec.moveSelectedStep(c.drop));
        EXPECT_EQ(describe(rec.items), c.after);
    }
    // 1000 stands for no selection, and a move without one is refused and changes nothing.
    rec.selectIndex = 1000;
    EXPECT_FALSE(rec.moveSelectedStep(0));
}

TEST_F(RecorderTest, DeleteAndClear)
{
    rec.loadMacro(named("M"));
    rec.items = {kd("A"), dl("5"), ku("A")};
    rec.reloadCollection();
    rec.collectionView->selectItem(1);
    EXPECT_TRUE(rec.deleteButton->isVisibleTo(&rec));
    rec.deleteSelectedStep();
    // Just the selected delay goes, and the press and release around it stay. The selection is
    // then reset, so a second delete cannot hit whatever step has moved into its place.
    EXPECT_EQ(describe(rec.items), (QStringList{"down A", "up A"}));
    EXPECT_EQ(rec.selectIndex, 1000);
    rec.toggleRecording();
    rec.clearSteps(); // refused while recording
    EXPECT_EQ(rec.items.size(), 2);
    rec.toggleRecording();
    rec.clearSteps();
    EXPECT_TRUE(rec.items.isEmpty());
    // The label takes the place of the steps once the list is empty.
    EXPECT_TRUE(rec.showLb->isVisibleTo(&rec));
}

TEST_F(RecorderTest, LoopModeListOpensAndAnOutsideClickClosesIt)
{
    rec.show();
    rec.showLoopModeList();
    EXPECT_TRUE(rec.isLoopModeListShown());
    // The third row is the counted loop. It starts with one run and shows the count field, unlike
    // the single run, which also has a count of 1 but hides the field.
    QTest::mouseClick(rec.countTb->rows().at(2), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(rec.isLoopModeListShown());
    EXPECT_EQ(rec.model.model.cyclesNum, 1u);
    EXPECT_TRUE(rec.countTimeView->isVisibleTo(&rec));
    rec.showLoopModeList();
    // This click lands in the step list, outside the open list of modes, and closes that list
    // without choosing a row.
    QTest::mouseClick(rec.collectionView->viewport(), Qt::LeftButton, {}, QPoint(400, 60));
    EXPECT_FALSE(rec.isLoopModeListShown());
}

// --- Keyboard macro editor -------------------------------------------------

namespace {

class KeyboardEditorTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A wired Pavlin keyboard on the hub.
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = 0x2028;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        backend->setMatchingList({{info.vendorId, info.productId}});
        keyboard = std::make_unique<EmulatedMacroKeyboard>(info);
        backend->start();
        backend->plug(keyboard.get());
        // The arrival of the keyboard is handled on the scheduler, so it must run before the
        // transport and the editor are used.
        scheduler.runDue();
        transport = std::make_unique<PavlinKeyboardFlashTransport>(hub.get());
        editor.resize(1000, 700);
        editor.setTransport(transport.get());
        // A tiny layout: matrix positions 12 (A), 13 (B), 28 (Q), 40 (minus).
        editor.keyLookup = [](int m) -> std::optional<std::pair<quint8, QString>> {
            switch (m) {
            case 12: return std::make_pair(quint8(0x04), QStringLiteral("A"));
            case 13: return std::make_pair(quint8(0x05), QStringLiteral("B"));
            case 28: return std::make_pair(quint8(0x14), QStringLiteral("Q"));
            case 40: return std::make_pair(quint8(0x2D), QStringLiteral("_VV-"));
            default: return std::nullopt;
            }
        };
        // Stands in for the real encoding with two bytes per step, state and key code, repeated 20
        // times. Three steps give 6 * 20 = 120 bytes, which the tests can compute for themselves.
        PavlinMacroDataUpdate::setEncoder([](const MacroDataModel &m, const MacroLoopSettings &, quint8) {
            QByteArray out;
            for (const auto &s : m.pavlinDatas)
                out.append(char(s.keyState)).append(char(s.keyCode));
            return out.repeated(20); // long enough for several chunks
        });
    }
    void TearDown() override
    {
        // The encoder is set for the whole class, not for one object, so it is cleared here to
        // keep it out of later tests. The transport then goes before the hub it was built on.
        PavlinMacroDataUpdate::setEncoder(nullptr);
        transport.reset();
        keyboard.reset();
        hub.reset();
        KDeviceManager::shared().setDevices({});
        EditorTest::TearDown();
    }
    MacroDataModel named(const QString &name, QList<quint8> codes = {})
    {
        MacroDataModel m;
        m.name = name;
        m.macroKeyCode = codes;
        return m;
    }
    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedMacroKeyboard> keyboard;
    std::unique_ptr<PavlinKeyboardFlashTransport> transport;
    MacroCreateView editor;
};

} // namespace

TEST_F(KeyboardEditorTest, RecordsTheKeyboardsOwnKeys)
{
    editor.startRecording(named("K"));
    editor.toggleRecording();
    // The request that switches on key reporting reaches the keyboard when the scheduler runs.
    scheduler.runDue();
    EXPECT_TRUE(keyboard->keyReporting());
    editor.handleKeyEvent(12, 0, true);
    // The second argument is the time in milliseconds since the previous event. It becomes a delay
    // before the step, and a 0, as in the first press, adds none.
    editor.handleKeyEvent(13, 100, true);
    editor.handleKeyEvent(12, 300, false);
    editor.handleKeyEvent(13, 300, false);
    editor.handleKeyEvent(13, 0, false); // a release under 1 ms adds nothing
    EXPECT_EQ(describe(editor.items),
              (QStringList{"down A", "delay 100", "down B", "delay 300", "up A", "delay 300", "up B"}));
    EXPECT_EQ(editor.items.first().keyCode, 0x04);
    editor.handleKeyEvent(99, 5, true);
    // A position missing from the layout is still recorded as a step, with code 0 and no name.
    EXPECT_EQ(editor.items.last(), kd(QString(), 0));
    editor.handleKeyEvent(40, 5, true);
    // The step shows "-" although the layout's label for this key is longer; the prefix is cut
    // off.
    EXPECT_EQ(editor.items.last().name, "-");
}

TEST_F(KeyboardEditorTest, LayoutSwapsAndLabels)
{
    editor.layoutSwap = MacroCreateView::LayoutSwap::france;
    // With this layout, position 12 is looked up as position 28, so it gives both the code and the
    // name of Q.
    EXPECT_EQ(editor.keyStep(12), std::make_pair(quint8(0x14), QStringLiteral("Q")));
    editor.layoutSwap = MacroCreateView::LayoutSwap::none;
    EXPECT_EQ(editor.keyStep(12), std::make_pair(quint8(0x04), QStringLiteral("A")));
    EXPECT_EQ(MacroCreateView::swappedIndex(37, MacroCreateView::LayoutSwap::germany), 36);
    EXPECT_EQ(MacroCreateView::stepNameFromLabel("Space"), "Space");
    EXPECT_EQ(editor.keyStep(117), std::make_pair(quint8(0), QString()));
}

TEST_F(KeyboardEditorTest, LeadingDelayAndStepLimit)
{
    auto m = named("K");
    m.pavlinDatas = {dl("40"), dl("50"), kd("A", 4)};
    editor.startRecording(m);
    editor.toggleRecording();
    editor.handleKeyEvent(13, 0, true);
    // One delay at the front is dropped, the 40. The 50 then comes first and stays, and B adds no
    // delay because its time is 0.
    EXPECT_EQ(describe(editor.items), (QStringList{"delay 50", "down A", "down B"}));

    editor.items.clear();
    for (int i = 0; i < 199; ++i)
        editor.items.append(kd("A", 4));
    QSignalSpy toasts(&editor, &MacroEditorBase::toastRequested);
    editor.handleKeyEvent(13, 20, false);
    // The check comes before the event is added, so 199 steps still accept a delay and a release,
    // which makes 201. The press after that is refused as a whole and shows one message.
    EXPECT_EQ(editor.items.size(), 201);
    editor.handleKeyEvent(13, 20, true);
    EXPECT_EQ(editor.items.size(), 201);
    EXPECT_EQ(toasts.size(), 1);
}

TEST_F(KeyboardEditorTest, UnifiedDelayAndLoopSettingsOfEachMacro)
{
    auto a = named("A");
    a.timeGap = "100";
    a.doCountType = MacroExecuteEnum::repeatNub;
    a.pavlinDatas = {kd("A", 4), dl("77"), ku("A", 4)};
    editor.startRecording(a);
    EXPECT_EQ(editor.gapTimeView->valueText(), "100");
    editor.toggleUnifiedDelay();
    editor.toggleUnifiedDelay();
    // Switching the unified delay on and off again leaves its value in place of the recorded 77.
    EXPECT_EQ(editor.items.at(1).name, "30");
    // Leaves without saving, so the macro A must not be in the store at the end.
    editor.backClicked();

    auto b = named("B");
    b.timeGap = "30";
    b.doCountType = MacroExecuteEnum::repeatNub;
    b.pavlinDatas = {kd("B", 5)};
    editor.startRecording(b);
    // Going through another mode and back must restore the gap of this macro, 30, and not the 100
    // of the macro edited before it.
    editor.setLoopMode(2);
    editor.setLoopMode(1);
    EXPECT_EQ(editor.gapTimeView->valueText(), "30");
    editor.saveMacro();
    const auto stored = MacroDataManager::shared().macros(MacroDeviceType::PavlinKb);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().timeGap, "30");
    EXPECT_EQ(stored.first().doCountType, MacroExecuteEnum::repeatNub);
}

TEST_F(KeyboardEditorTest, SavingAnUnboundMacroStoresItAndClosesWithoutTheKeyboard)
{
    QSignalSpy closed(&editor, &MacroCreateView::closed);
    editor.startRecording(named("Empty"));
    // Without steps nothing is stored and the editor stays open: the single closed signal counted
    // below belongs to the second save.
    editor.saveMacro(); // nothing to save
    EXPECT_TRUE(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).isEmpty());
    editor.items = {kd("A", 4)};
    // A key code of 0 counts as not bound, so this macro is stored without being sent to a key.
    editor.mmodel.macroKeyCode = {0};
    // Forgets the earlier traffic, so the loop at the end sees just the reports sent from the save
    // onwards.
    keyboard->clearRecorded();
    editor.saveMacro();
    EXPECT_EQ(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).size(), 1);
    EXPECT_EQ(closed.size(), 1);
    for (const QByteArray &r : keyboard->outputReports())
        EXPECT_NE(r.at(2), 0x05);
}

TEST(MacroFlashSlot, LowestFreeSlot)
{
    struct Case { const char *what; quint8 key; QList<MacroKeyMapping> mappings; std::optional<quint32> offset; };
    QList<MacroKeyMapping> full;
    // Takes all 100 slots, 4096 bytes apart, for the keys 1 to 100. Key 200 owns none of them and
    // so finds no room.
    for (quint32 i = 0; i < 100; ++i)
        full.append({i + 1, i * 4096});
    // A key that already has a slot keeps it, so key 2 stays at 8192 although 4096 is free. Any
    // other key gets the lowest multiple of 4096 not in use, whatever the order of the list: with
    // 0, 8192 and 4096 taken, that is 12288.
    const Case cases[] = {
        {"no macro yet", 7, {}, 0},
        {"gap at 4096", 7, {{1, 0}, {2, 8192}}, 4096},
        {"next after two", 7, {{1, 0}, {2, 4096}}, 8192},
        {"key keeps its slot", 2, {{1, 0}, {2, 8192}}, 8192},
        {"unsorted slots never hand out a used one", 7, {{1, 0}, {2, 8192}, {3, 4096}}, 12288},
        {"every slot taken", 200, full, std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(macroFlashOffset(c.key, c.mappings), c.offset) << c.what;
}

TEST_F(KeyboardEditorTest, BoundMacroIsWrittenIntoTheLowestFreeSlot)
{
    QSignalSpy written(&editor, &MacroCreateView::macroWritten);
    QSignalSpy closed(&editor, &MacroCreateView::closed);
    editor.boundKeyCode = 9;
    // Slots 0 and 8192 are taken, so the macro belongs at 4096, which is sector 1.
    editor.macroMappings = {{1, 0}, {2, 8192}};
    auto m = named("Bound", {9});
    editor.startRecording(m);
    editor.items = {kd("A", 4), dl("20"), ku("A", 4)};
    editor.saveMacro();
    // The write is a chain of reports and answers that finishes as virtual time runs, so nothing
    // can be checked before this.
    scheduler.runUntilIdle();
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(written.at(0).at(1).toUInt(), 4096u);
    EXPECT_EQ(keyboard->erasedSectors(), QList<quint32>{1});
    QByteArray expected;
    for (const auto &s : editor.items)
        expected.append(char(s.keyState)).append(char(s.keyCode));
    expected = expected.repeated(20);
    EXPECT_EQ(keyboard->flash(4096, int(expected.size())), expected);
    // Each written byte has to lie in the sector erased just before, or the neighbouring macros at
    // 0 and 8192 could be damaged.
    EXPECT_EQ(keyboard->writesOutsideErased(), 0);
    // Chunks of at most 54 bytes, then the key assignment binding key 9.
    int chunks = 0;
    for (const QByteArray &r : keyboard->outputReports()) {
        if (r.at(2) == 0x06) {
            ++chunks;
            // The length is read as unsigned, since a plain char can turn large values negative
            // and they would then pass this check.
            EXPECT_LE(quint8(r.at(4)), 54);
        }
    }
    // Division rounded up: 120 bytes give 173 / 54 = 3, that is 54 + 54 + 12.
    EXPECT_EQ(chunks, (expected.size() + 53) / 54);
    QList<int> commands;
    for (const QByteArray &r : keyboard->outputReports())
        commands << r.at(2);
    // These can fall before or after the write and would spoil the checks of the first and last
    // command.
    commands.removeAll(0x08); // key-report switches
    EXPECT_EQ(commands.first(), 0x05);
    EXPECT_EQ(commands.last(), 0xA3 - 256); // a signed char
    QByteArray assignment;
    for (const QByteArray &r : keyboard->outputReports())
        if (quint8(r.at(2)) == 0xA3)
            assignment = r.left(22);
    EXPECT_EQ(assignment,
              hexBytes("81 04 A3 00 0C 00 94 00 00 00 09 00 00 00 00 10 00 00 04 00 00 00"));
    EXPECT_EQ(closed.size(), 1);
}

TEST_F(KeyboardEditorTest, FullKeyboardAndSilentKeyboardAreReported)
{
    QSignalSpy toasts(&editor, &MacroEditorBase::toastRequested);
    QSignalSpy closed(&editor, &MacroCreateView::closed);
    for (quint32 i = 0; i < 100; ++i)
        editor.macroMappings.append({i + 1, i * 4096});
    editor.boundKeyCode = 200;
    editor.startRecording(named("TooMany", {200}));
    editor.items = {kd("A", 4)};
    keyboard->clearRecorded();
    editor.saveMacro();
    scheduler.runUntilIdle();
    // With no free slot the save ends in a message before anything is erased, and the editor stays
    // open so the steps are not lost.
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_TRUE(keyboard->erasedSectors().isEmpty());
    EXPECT_EQ(closed.size(), 0);
    // The macro is stored all the same.
    EXPECT_EQ(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb).size(), 1);

    // Now there is room, so the save gets as far as the keyboard, which no longer reacts. Running
    // until idle lets the waiting time pass on the virtual clock; a second message follows and the
    // editor still stays open.
    editor.macroMappings.clear();
    keyboard->setIgnoreWrites(true);
    editor.saveMacro();
    scheduler.runUntilIdle();
    EXPECT_EQ(toasts.size(), 2);
    EXPECT_EQ(closed.size(), 0);
}
