// The mouse macro editor: recording, the step limit, saving in place, the
// key monitor only while recording.

#include "models/mouse/MouseMacroCreateView.h"

#include "keyboard/KeyCatalogue.h"
#include "macro/MacroDataManager.h"
#include "support/TestSupport.h"

namespace {

// Drives the macro editor directly through its members and signals, against the macro store shared
// by the whole process. The tests load a model with setMacroModel, then feed key events, fill the
// step list by hand or check what loading changed. The store outlives a test, so the mouse list is
// emptied before and after each one; the list sizes checked here would otherwise count macros left
// by another test. The editor is a child of the host widget, which deletes it.
class MouseMacroCreateViewTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::Mouse);
        host.resize(1100, 720);
        editor = new MouseMacroCreateView(&host);
        editor->setGeometry(host.rect());
    }
    void TearDown() override
    {
        MacroDataManager::shared().saveMacros({}, MacroDeviceType::Mouse);
        VirtualTimeTest::TearDown();
    }
    static MacroDataModel named(const QString &name)
    {
        MacroDataModel m;
        m.name = name;
        return m;
    }
    // A delay step shows its name, the number as text; a key step shows its name and an arrow, so
    // a whole recording compares as one list.
    QStringList stepTexts() const
    {
        QStringList out;
        for (const auto &s : editor->items)
            out << (s.isDelay() ? s.name
                                : s.name + (s.keyState == PavlinKeyStatusEnum::KeyDown ? QStringLiteral("↓")
                                                                                     : QStringLiteral("↑")));
        return out;
    }
    QWidget host;
    MouseMacroCreateView *editor = nullptr;
};

constexpr int kA = 24; // key indexes of A and B
constexpr int kB = 25;

TEST_F(MouseMacroCreateViewTest, RecordingVector)
{
    editor->setMacroModel(named("M"));
    editor->handleKeyEvent(kA, true, 0, 0);
    EXPECT_TRUE(editor->items.isEmpty()); // keys count only while recording
    EXPECT_FALSE(editor->hasKeyMonitor());
    editor->toggleRecording();
    EXPECT_TRUE(editor->hasKeyMonitor());
    editor->handleKeyEvent(kA, true, 0, 500); // the first press's interval is dropped
    // On a release the third argument becomes the delay, on a press the fourth does: 80 lands
    // before A↑, and the 300 of the next press before B↓.
    editor->handleKeyEvent(kA, false, 80, 0);
    editor->handleKeyEvent(kB, true, 0, 300);
    editor->handleKeyEvent(kB, false, 40, 0);
    // Index 141 maps to usage 0, so neither its press nor its delay of 10 joins the steps.
    editor->handleKeyEvent(141, true, 0, 10); // a key that cannot be mapped
    EXPECT_EQ(stepTexts(), (QStringList{"A↓", "80", "A↑", "300", "B↓", "40", "B↑"}));
    EXPECT_EQ(editor->items.first().keyCode, 0x04);
    EXPECT_EQ(editor->items.at(4).keyCode, 0x05);
    editor->close();
    EXPECT_FALSE(editor->hasKeyMonitor());
}

TEST_F(MouseMacroCreateViewTest, StepLimit)
{
    editor->setMacroModel(named("M"));
    editor->toggleRecording();
    QList<PavlinMacroKeyModel> steps(122, PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyDown, 4, 0, "A"});
    editor->items = steps;
    editor->handleKeyEvent(kB, true, 0, 20);
    // The limit is tested before the event is added, not on the result: 122 steps still take a
    // delay and a press.
    EXPECT_EQ(editor->items.size(), 124); // delay and press both added
    int toasts = 0;
    QObject::connect(editor, &MacroEditorBase::toastRequested, [&toasts] { ++toasts; });
    editor->items = QList<PavlinMacroKeyModel>(123, steps.first());
    editor->handleKeyEvent(kB, true, 0, 20);
    // From 123 steps on the event is dropped whole, its delay included, and one toast tells the
    // user.
    EXPECT_EQ(editor->items.size(), 123);
    EXPECT_EQ(toasts, 1);
}

TEST_F(MouseMacroCreateViewTest, SavingReplacesASameNamedMacroInPlace)
{
    auto &store = MacroDataManager::shared();
    MacroDataModel first = named("One");
    first.macroKeyCode = {3};
    store.addMacro(first, MacroDeviceType::Mouse);
    store.addMacro(named("Two"), MacroDeviceType::Mouse);
    int closes = 0;
    // The signal's value is summed, so a total of 1 needs a single closing that carries 1.
    QObject::connect(editor, &MouseMacroCreateView::closed, [&closes](int v) { closes += v; });

    editor->setMacroModel(first);
    editor->saveMacro(); // no steps: nothing happens
    EXPECT_EQ(closes, 0);
    editor->items = {{PavlinKeyStatusEnum::KeyDown, 4, 0, "A"}};
    editor->saveMacro();
    EXPECT_EQ(closes, 1);
    const auto list = store.macros(MacroDeviceType::Mouse);
    ASSERT_EQ(list.size(), 2);
    // The macro is matched by name and keeps its place in the list; its key binding survives
    // because it came in with the loaded model.
    EXPECT_EQ(list[0].name, QStringLiteral("One"));
    EXPECT_EQ(list[0].pavlinDatas.size(), 1);
    EXPECT_EQ(list[0].macroKeyCode, QList<quint8>{3});

    editor->setMacroModel(named("Three"));
    editor->items = {{PavlinKeyStatusEnum::KeyDown, 4, 0, "A"}};
    editor->saveMacro();
    // A name not yet in the store is added as a new entry.
    EXPECT_EQ(store.macros(MacroDeviceType::Mouse).size(), 3);
}

TEST_F(MouseMacroCreateViewTest, KeyIndexesAndLoopModes)
{
    struct Case {
        int index;
        quint8 usage;
    } cases[] = {{0, 0x3A}, {11, 0x45}, {12, 0x68}, {24, 0x04}, {49, 0x1D}, {59, 0x27}, {60, 0x53}, {76, 0x58},
                 {85, 0x2A}, {99, 0x38}, {109, 0xE0}, {116, 0xE7}, {117, 0xE8}, {136, 0x89}, {140, 0xF3}, {141, 0}};
    for (const Case &c : cases)
        EXPECT_EQ(MouseMacroCreateView::usageForKeyIndex(c.index), c.usage) << c.index;

    MacroDataModel counted = named("C");
    counted.doCountType = MacroExecuteEnum::multi;
    counted.countForloop = QStringLiteral("0");
    editor->setMacroModel(counted);
    // A counted loop of zero runs is raised to one on loading.
    EXPECT_EQ(editor->mmodel.countForloop, QStringLiteral("1"));
    MacroDataModel endless = named("R");
    endless.countForloop = QStringLiteral("0xffff");
    editor->setMacroModel(endless);
    // The count text alone selects the mode here: the test sets no doCountType on this model.
    EXPECT_EQ(editor->loop.doCountType, MacroExecuteEnum::repeatNub);
}

} // namespace
