#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/corvat/CorvatLightDownView.h"
#include "models/corvat/CorvatLightView.h"
#include "models/corvat/emulator/EmulatedCorvat.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "models/corvat/CorvatModel.h"
#include "emulator/DeviceEmulators.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/SlotFieldWriter.h"
#include "kit/CircleRingView.h"
#include "kit/KOpenConfigView.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "platform/Localizer.h"
#include "support/DrawnMessage.h"
#include "kit/Hud.h"
#include "support/KeyboardBeside.h"
#include "kit/ReadingNote.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr quint16 kWrite = 0x01, kRead = 0x02, kSave = 0x06, kSetMode = 0x40, kGetMode = 0x41;

QByteArray block(const EmulatedCorvat *c, int offset, int size) { return c->block().mid(offset, size); }

} // namespace

// The lighting tab over the real hub and one emulated Corvat.
class CorvatLightTabTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedCorvat>>(scheduler, QStringLiteral("corvat"),
                                                                       DeviceType::Corvat);
        corvat = rig->device.get();
        ASSERT_TRUE(corvat);
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot2;
        KSaveKeyData::shared().isNeedSync = true;
        const auto model = CorvatModel::fromBytes(corvat->block());
        CorvatConfigData::shared().currentCorvatConfig = *model->slotModel(1);
    }

    void TearDown() override
    {
        page.reset();
        KOpenConfigView::typeCobbetProvider = nullptr;
        scheduler.runUntilIdle();
        rig.reset();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        VirtualTimeTest::TearDown();
    }

    // The tab as the function page makes it, shown for slot row 1.
    CorvatLightView *open(int row = 1)
    {
        page.reset(qobject_cast<CorvatLightView *>(
            FunctionTabPages::make(QStringLiteral("corvat"), FunctionType::light, nullptr)));
        EXPECT_TRUE(page);
        if (!page)
            return nullptr;
        page->currentRow = row;
        page->resize(1100, 600);
        page->show();
        page->tabShown();
        wait(1000);
        corvat->clearCommandLog();
        return page.get();
    }

    void wait(qint64 ms)
    {
        const qint64 end = scheduler.now() + ms;
        while (scheduler.now() < end) {
            scheduler.advance(std::min<qint64>(10, end - scheduler.now()));
            QCoreApplication::processEvents();
        }
    }

    // The light traffic the controller saw, in order.
    QList<quint16> traffic() const
    {
        QList<quint16> out;
        for (quint16 c : corvat->commandLog())
            if (c == kWrite || c == kRead || c == kSave || c == kSetMode || c == kGetMode)
                out << c;
        return out;
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedCorvat>> rig;
    EmulatedCorvat *corvat = nullptr;
    std::unique_ptr<CorvatLightView> page;
};

TEST_F(CorvatLightTabTest, SpeedAndColourConversions)
{
    const std::pair<double, int> speeds[] = {{0, 1}, {0.5, 8}, {1, 14}, {1.5, 14}, {-0.2, 1}, {std::nan(""), 14}};
    for (auto [v, speed] : speeds)
        EXPECT_EQ(CorvatLightView::lightSpeed(v), speed) << v;
    EXPECT_EQ(CorvatLightView::argbValue(QColor(0x12, 0x34, 0x56)), 0xFF123456u);
    EXPECT_EQ(CorvatLightView::argbValue(QColor()), 0xFF000000u);
    EXPECT_EQ(CorvatLightView::colorOf(0x00ABCDEF), QColor(0xAB, 0xCD, 0xEF));
}

TEST_F(CorvatLightTabTest, WriteGoesThemeModeSaveThenSlotRead)
{
    auto *p = open();
    QSignalSpy ended(p, &CorvatLightView::lightWriteEnded);
    p->chooseEffect(1); // chase
    wait(1500);
    EXPECT_EQ(traffic(), (QList<quint16>{kWrite, kSetMode, kSave, kRead}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(corvat->lightMode(), 2);
    const QByteArray theme = p->themeBytes();
    EXPECT_EQ(block(corvat, 1208 + 12, 12), theme);
    EXPECT_EQ(theme.left(4), QByteArray::fromHex("11092020"));
    // Row 1 is the controller's current slot: no hint.
    EXPECT_FALSE(p->hintView());
}

// A Pavlin keyboard beside the controller, the hub's keyboard: the tab
// shown, a theme written and the tab left send the keyboard no key-report
// switch and nothing that changes it (it was not asked for); the
// controller takes its write.
TEST_F(CorvatLightTabTest, AKeyboardBesideIsSentNothing)
{
    KeyboardBeside<EmulatedCorvat> keyboard(*rig, scheduler);
    ASSERT_TRUE(keyboard.connected());
    // The keyboard's arrival made it the carousel's device; the page works
    // on the controller.
    KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
    keyboard.keyboard->clearRecorded();

    auto *p = open();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(keyboard.values(), QList<quint8>{});
    p->chooseEffect(1); // chase: a theme write
    wait(1500);
    EXPECT_EQ(traffic(), (QList<quint16>{kWrite, kSetMode, kSave, kRead}));
    EXPECT_EQ(corvat->lightMode(), 2);
    EXPECT_EQ(keyboard.values(), QList<quint8>{});
    p->tabHidden();
    wait(1500);
    EXPECT_EQ(keyboard.values(), QList<quint8>{});
    EXPECT_EQ(keyboard.keyboard->stateChangingRequests(), 0);
    page.reset();
}

// The effect and colour-kind lists close when the user presses anywhere
// outside them; a press inside a list picks its row.
TEST_F(CorvatLightTabTest, OpenListsCloseOnAPressOutsideThem)
{
    auto *p = open();
    ASSERT_NE(p, nullptr);
    auto *effectRow = p->findChild<LightTextAndSelectView *>();
    ASSERT_NE(effectRow, nullptr);
    effectRow->selectBtn->clickHandle();
    EXPECT_TRUE(p->listOpen());
    QTest::mousePress(p, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(p->listOpen());
    effectRow->selectBtn->clickHandle();
    EXPECT_TRUE(p->listOpen());
}

TEST_F(CorvatLightTabTest, EachModeWritesItsThemeAtItsPlace)
{
    const struct {
        const char *name;
        std::function<void(CorvatLightView *)> choose;
        int offset; // -1: no theme
        int size;
        int mode;
        int variant;
    } cases[] = {
        {"chase", [](CorvatLightView *p) { p->chooseEffect(1); }, 1208 + 12, 12, 2, 1},
        {"hotwheel", [](CorvatLightView *p) { p->chooseEffect(2); }, 1244 + 16, 16, 3, 1},
        {"solid", [](CorvatLightView *p) { p->chooseCustom(); }, 1292 + 100, 100, 4, 1},
        {"off", [](CorvatLightView *p) { p->chooseEffect(0); }, -1, 0, 5, 1},
        {"off on variant 2", [](CorvatLightView *p) { p->choosePreset(); }, -1, 0, 6, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int variant = c.variant;
        KOpenConfigView::typeCobbetProvider = [variant] { return variant; };
        corvat->setLightMode(2);
        auto *p = open();
        ASSERT_TRUE(p);
        const QByteArray before = corvat->block();
        c.choose(p);
        wait(1500);
        EXPECT_EQ(corvat->lightMode(), c.mode);
        const int writes = int(traffic().count(kWrite));
        if (c.offset < 0) {
            EXPECT_EQ(writes, 0);
            EXPECT_EQ(corvat->block(), before);
        } else {
            EXPECT_EQ(writes, (c.size + 44) / 45);
            EXPECT_EQ(block(corvat, c.offset, c.size), p->themeBytes());
            // Nothing outside the theme changed.
            QByteArray expected = before;
            expected.replace(c.offset, c.size, p->themeBytes());
            EXPECT_EQ(corvat->block(), expected);
        }
        EXPECT_EQ(traffic().count(kSave), 1);
    }
}

TEST_F(CorvatLightTabTest, ChangesWithinTheThrottleEndWithTheLatestOnTheController)
{
    auto *p = open();
    p->chooseEffect(2);
    wait(1500);
    corvat->clearCommandLog();
    p->speedChanged(0.0);
    wait(200); // the first write has taken its theme (speed 1) by now
    p->speedChanged(1.0);
    wait(2000);
    EXPECT_EQ(quint8(block(corvat, 1244 + 16 + 12, 1).at(0)), 14);
    EXPECT_EQ(traffic().count(kSetMode), 2);
    EXPECT_EQ(CorvatConfigData::shared().currentCorvatConfig.hotwheel.speed, 14);
}

// The hot wheel's speed slider moves a level an arrow key, from the knob
// where the tab puts it (at a fourteenth of the speed).
TEST_F(CorvatLightTabTest, AnArrowKeyStepsTheSpeedALevel)
{
    CorvatConfigData::shared().currentCorvatConfig.hotwheel.speed = 8;
    corvat->setLightMode(int(RGBType::hotwheel));
    auto *p = open();
    ASSERT_TRUE(p->speedRowVisible());
    KColorSlider *speed = nullptr;
    for (auto *s : p->findChildren<KColorSlider *>())
        if (s->accessibleName() == L(QStringLiteral("速率")))
            speed = s;
    ASSERT_NE(speed, nullptr);
    const QList<std::pair<Qt::Key, int>> steps = {{Qt::Key_Right, 9}, {Qt::Key_Right, 10}, {Qt::Key_Left, 9},
                                                  {Qt::Key_End, 14}, {Qt::Key_Left, 13}};
    for (const auto &[key, level] : steps) {
        QTest::keyClick(speed, key);
        EXPECT_EQ(p->currentModel.hotwheel.speed, level) << "after " << QKeySequence(key).toString().toStdString();
    }
}

TEST_F(CorvatLightTabTest, FailedThemeWriteSendsNoModeAndNoSave)
{
    auto *p = open();
    QSignalSpy ended(p, &CorvatLightView::lightWriteEnded);
    corvat->resetAnswerCount();
    corvat->setErrorAnswer(1);
    p->chooseEffect(1);
    wait(1500);
    // No mode and no save; the page asks the controller which effect it
    // runs, to show it again.
    EXPECT_EQ(traffic(), (QList<quint16>{kWrite, kGetMode}));
    ASSERT_EQ(ended.size(), 1);
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    // The edit stays in the slot record for the next write.
    corvat->setErrorAnswer(-1);
    p->chooseEffect(1);
    wait(1500);
    EXPECT_EQ(corvat->lightMode(), 2);
}

// The mode command unanswered is no refusal: the controller's effect is
// read back. Running another effect (it did not take it), the write ends
// once, failed, without a save; running the effect written (as the one
// written here, hot wheel, which it ran already), it is saved and ends well.
TEST_F(CorvatLightTabTest, UnansweredModeCommandEndsTheWriteOnceWithoutSave)
{
    struct Case {
        const char *what;
        int running;
        bool taken;
    };
    for (const Case c : {Case{"another effect running", 3, false}, Case{"the effect written running", 2, true}}) {
        SCOPED_TRACE(c.what);
        corvat->setLightMode(c.running);
        auto *p = open();
        QSignalSpy ended(p, &CorvatLightView::lightWriteEnded);
        corvat->silentCommands.insert(kSetMode);
        p->chooseEffect(1);
        wait(2 * CorvatLightView::requestTimeoutMs + 2000);
        corvat->silentCommands.remove(kSetMode);
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(0).toBool(), c.taken);
        const QList<quint16> sent = traffic();
        ASSERT_TRUE(sent.contains(kSetMode));
        EXPECT_TRUE(sent.mid(sent.indexOf(kSetMode)).contains(kGetMode)) << "the effect is read back";
        EXPECT_EQ(sent.count(kSave), c.taken ? 1 : 0);
        EXPECT_FALSE(p->isWriting());
        wait(1000);
    }
}

TEST_F(CorvatLightTabTest, WithoutSyncNothingIsWrittenButEditsAreKept)
{
    KSaveKeyData::shared().isNeedSync = false;
    auto *p = open();
    p->chooseEffect(2);
    p->speedChanged(0.5);
    wait(1500);
    EXPECT_TRUE(traffic().isEmpty());
    EXPECT_EQ(CorvatConfigData::shared().currentCorvatConfig.hotwheel.speed, 8);
    EXPECT_EQ(p->currentModel.hotwheel.speed, 8);
}

TEST_F(CorvatLightTabTest, HintShowsWhenTheControllerRunsAnotherSlot)
{
    auto *p = open(0); // the controller runs slot 1
    p->chooseEffect(1);
    wait(1500);
    ASSERT_TRUE(p->hintView());
}

TEST_F(CorvatLightTabTest, ShownTabAsksTheControllerForItsMode)
{
    const struct {
        int reply;
        int variant;
        RGBType shown;
    } cases[] = {
        {4, 1, RGBType::solid},
        {3, 1, RGBType::hotwheel},
        {6, 2, RGBType::off},
        {6, 1, RGBType::max},
        {9, 1, RGBType::off}, // out of range: the page keeps its mode
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        const int variant = c.variant;
        KOpenConfigView::typeCobbetProvider = [variant] { return variant; };
        corvat->clearCommandLog();
        corvat->setLightMode(c.reply);
        auto *p = open();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->rgbtype, c.shown);
        EXPECT_EQ(p->downView()->leftRingView->isSegmented(), c.shown == RGBType::solid);
    }
    // Hotwheel speed 7 read back puts the row at 7.
    KOpenConfigView::typeCobbetProvider = nullptr;
    CorvatConfigData::shared().currentCorvatConfig.hotwheel.speed = 7;
    corvat->setLightMode(3);
    auto *p = open();
    EXPECT_TRUE(p->speedRowVisible());
}

// While the mode question is out the tab says it is reading, covering
// nothing; the note goes when the answer comes, and when none comes the
// time-out is told too.
TEST_F(CorvatLightTabTest, TheModeQuestionOutShowsReadingUntilItEnds)
{
    // Answered late, within the time-out; not answered at all.
    for (const bool answered : {true, false}) {
        SCOPED_TRACE(answered ? "answered late" : "unanswered");
        corvat->setLightMode(0);
        auto *p = open();
        ASSERT_TRUE(p);
        auto *note = p->findChild<ReadingNote *>();
        ASSERT_TRUE(note);
        EXPECT_FALSE(note->isVisible());
        corvat->setLightMode(3);
        if (answered)
            corvat->setLatency(CorvatLightView::requestTimeoutMs / 2);
        else
            corvat->setSilent(true);
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
        p->tabShown();
        QCoreApplication::processEvents();
        EXPECT_TRUE(note->isVisible());
        EXPECT_EQ(note->text(), L(QStringLiteral("读取中…")));
        EXPECT_TRUE(note->testAttribute(Qt::WA_TransparentForMouseEvents));
        EXPECT_EQ(shownMessageNotDrawn(note), QString());
        wait(CorvatLightView::requestTimeoutMs + 500);
        EXPECT_FALSE(note->isVisible());
        EXPECT_EQ(p->rgbtype == RGBType::hotwheel, answered);
        EXPECT_EQ(toasts.size() == 1 && toasts.at(0).at(0).toString() == L(QStringLiteral("灯光模式读取失败")), !answered)
            << toasts.size();
        corvat->setLatency(0);
        corvat->setSilent(false);
    }
}

// The mode query is one of the controller's requests: shown while another
// write of the controller is out, the tab asks once that write has ended,
// and shows the answer.
TEST_F(CorvatLightTabTest, TheModeQueryWaitsForAWriteOut)
{
    corvat->setLightMode(3);
    QObject other;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    line->hold(&other, [] {});
    ASSERT_EQ(line->holder(), &other);
    corvat->clearCommandLog();
    auto *p = open();
    ASSERT_TRUE(p);
    EXPECT_FALSE(corvat->commandLog().contains(kGetMode)) << "the query waits for the write out";
    EXPECT_NE(p->rgbtype, RGBType::hotwheel);
    line->letGo(&other);
    wait(200);
    EXPECT_EQ(traffic(), QList<quint16>{kGetMode});
    EXPECT_EQ(p->rgbtype, RGBType::hotwheel);
    EXPECT_FALSE(line->holder()) << "the query let the line go";
}

// A light write asked for while another write of the Corvat is out waits
// its turn; another controller connected meanwhile (the carousel turned, to
// a card on another platform) receives none of it: every request goes to
// the Corvat it was made on, framed with the platform and slot it was asked
// for.
TEST_F(CorvatLightTabTest, AQueuedLightWriteGoesToTheControllerItWasMadeOn)
{
    auto *p = open();
    QObject other;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    line->hold(&other, [] {});
    corvat->clearCommandLog();
    QSignalSpy ended(p, &CorvatLightView::lightWriteEnded);
    p->chooseEffect(1); // chase
    wait(200);
    EXPECT_TRUE(traffic().isEmpty()) << "the write waits for the one out";
    // Another Corvat shown meanwhile (the first kept, as its card keeps it).
    const std::shared_ptr<GamepadDevice> first = rig->hub->connectedGamepadDevice;
    auto made = DeviceEmulators::make(QStringLiteral("corvat"));
    std::unique_ptr<EmulatedCorvat> beside(qobject_cast<EmulatedCorvat *>(made.release()));
    ASSERT_TRUE(beside);
    rig->backend->plug(beside.get());
    scheduler.runUntilIdle();
    rig->hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(beside->info());
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    beside->clearRecorded();
    corvat->clearRequests();
    line->letGo(&other);
    wait(1500);
    EXPECT_EQ(traffic(), (QList<quint16>{kWrite, kSetMode, kSave, kRead}));
    EXPECT_EQ(beside->stateChangingRequests(), 0) << "the controller shown received the write";
    const quint16 xinput = rawValue(GamepadMode::xinputMode);
    for (const auto &r : corvat->requests()) {
        if (r.cmd == kWrite)
            EXPECT_EQ(r.cmdParams, quint16(xinput << 8 | 1)) << "the theme framed for another platform or slot";
        if (r.cmd == kRead)
            EXPECT_EQ(r.cmdParams, xinput) << "the slot read framed for another platform";
    }
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(corvat->lightMode(), 2);
    rig->hub->connectedGamepadDevice = first;
    rig->backend->unplug(beside.get());
    scheduler.runUntilIdle();
}

TEST_F(CorvatLightTabTest, SyncedSelectionColoursBothRings)
{
    auto *p = open();
    p->chooseCustom();
    wait(1000);
    p->syncSwitched(true);
    CircleRingView *left = p->downView()->leftRingView;
    const QPoint c = left->rect().center();
    QTest::mouseClick(left, Qt::LeftButton, {}, c + QPoint(0, 43));                 // 0
    QTest::mouseClick(left, Qt::LeftButton, Qt::ControlModifier, c + QPoint(-43, 0)); // 3
    EXPECT_EQ(p->chooseLightNub, (QList<int>{0, 3, 12, 15}));
    p->colorPicked(QColor(255, 0, 0));
    for (int n : {0, 3, 12, 15})
        EXPECT_EQ(p->lightNubColors[n], QColor(255, 0, 0)) << n;
    EXPECT_NE(p->lightNubColors[1], QColor(255, 0, 0));
    // The right ring takes no clicks while synced.
    CircleRingView *right = p->downView()->rightRingView;
    const QPoint rc = right->rect().center();
    QTest::mouseClick(right, Qt::LeftButton, {}, rc + QPoint(0, -43));
    EXPECT_EQ(p->chooseLightNub, (QList<int>{0, 3, 12, 15}));
    wait(3000);
    const auto single = SingleTheme::fromBytes(block(corvat, 1292 + 100, 100));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->color[12], 0xFFFF0000u);
}

// --- The picture with the two rings -------------------------------------------

class CorvatLightDownViewTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        view = std::make_unique<CorvatFunctionLightDownView>();
        view->resize(700, 440);
        view->onSegmentSelected = [this](const QList<int> &s) { reports << s; };
        view->show();
    }
    QPoint centreOf(CircleRingView *r) const { return r->geometry().center(); }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(view.get(), Qt::LeftButton, mods, from);
        QMouseEvent move(QEvent::MouseMove, to, view->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, mods);
        QApplication::sendEvent(view.get(), &move);
        rects << view->selectionRect();
        QTest::mouseRelease(view.get(), Qt::LeftButton, mods, to);
    }

    std::unique_ptr<CorvatFunctionLightDownView> view;
    QList<QList<int>> reports;
    QList<QRectF> rects;
};

TEST_F(CorvatLightDownViewTest, ClicksOnTheRingsCombineAsLeftAndRightPlusTwelve)
{
    QTest::mouseClick(view->leftRingView, Qt::LeftButton, {}, view->leftRingView->rect().center());
    QTest::mouseClick(view->rightRingView, Qt::LeftButton, {}, view->rightRingView->rect().center());
    EXPECT_EQ(reports, (QList<QList<int>>{{100}, {100, 112}}));
}

TEST_F(CorvatLightDownViewTest, RectanglesReachTheRingsItCrossesAndOnlyTheLeftWhileSynced)
{
    view->leftRingView->setSegmented(true);
    view->rightRingView->setSegmented(true);
    const QPoint l = centreOf(view->leftRingView), r = centreOf(view->rightRingView);
    // Over the bottom of both rings.
    drag(l + QPoint(-5, 40), r + QPoint(5, 55));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(reports.last().contains(0));
    EXPECT_TRUE(reports.last().contains(12));

    reports.clear();
    view->leftRingView->clearSelection();
    view->rightRingView->clearSelection();
    view->isNeedSync = true;
    drag(l + QPoint(-60, -60), r + QPoint(60, 60));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(view->rightRingView->selectedSegments().isEmpty());
    EXPECT_EQ(view->leftRingView->selectedSegments().size(), 12);
}

TEST_F(CorvatLightDownViewTest, DragDirectionDoesNotMatterAndCtrlAdds)
{
    view->leftRingView->setSegmented(true);
    const QPoint l = centreOf(view->leftRingView);
    const QPoint a = l + QPoint(-3, 35), b = l + QPoint(3, 52);
    drag(b, a);
    drag(a, b);
    EXPECT_EQ(rects.at(0), rects.at(1));
    EXPECT_EQ(view->leftRingView->selectedSegments(), QList<int>{0});
    drag(l + QPoint(-3, -52), l + QPoint(3, -35), Qt::ControlModifier);
    EXPECT_EQ(view->leftRingView->selectedSegments(), (QList<int>{0, 6}));
    drag(l + QPoint(-3, -52), l + QPoint(3, -35));
    EXPECT_EQ(view->leftRingView->selectedSegments(), QList<int>{6});
}
