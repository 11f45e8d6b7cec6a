#include "models/lunden/tests/LundenHubFixture.h"
#include "models/lunden/LundenFunctionVC.h"
#include "models/lunden/LundenKeyCatalogue.h"

#include "app/ModelRegistry.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/KeyCaption.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/Hud.h"
#include "macro/ControllerMacroCacheManager.h"
#include "kit/PageFactory.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"
#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>

// A change made on the Lunden's function page belongs to the controller,
// not to the page: whatever happens to the page while the answer is on its
// way (Back at once, the page destroyed), the write and its save run to
// their end, the controller and the store agree, and the page opened again
// shows the change. A refusal of one setting never cancels, reverts or
// hides another one changed just before.
namespace {

using F = FunctionType;
using LK = LundenKeyType;
namespace B = SpecialFeatureBits;
using Fault = EmulatedDevice::RequestFault;

constexpr quint32 kFieldWrite = 1; // header command of a field write

class LundenWriteOwnerTest : public LundenHubTest
{
protected:
    void SetUp() override
    {
        LundenHubTest::SetUp();
        if (HasFatalFailure())
            return;
        ModelRegistry::registerPages();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
        // The D-input platform: both knobs of a trigger move.
        setPlatformAndSlot(GamepadMode::dinputMode, 0);
        GamepadManager::shared().lundenRealPlatform = GamepadMode::dinputMode;
        host.resize(1100, 720);
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners,
                         [this](const QString &m) { toasts.append(m); });
    }

    void TearDown() override
    {
        delete page.data();
        GamepadManager &gm = GamepadManager::shared();
        gm.handlerLeftJoy = nullptr;
        gm.handlerRightJoy = nullptr;
        gm.handlerTrigger = nullptr;
        LundenHubTest::TearDown();
    }

    // Opens the function page on `tab` as the profile page does; the user
    // looks at it for a moment before changing anything.
    FunctionTabPage *open(F tab)
    {
        page = qobject_cast<LundenFunctionVC *>(PageFactory::create(QStringLiteral("LundenFunctionVC")));
        EXPECT_NE(page, nullptr);
        if (!page)
            return nullptr;
        page->setParent(&host);
        page->setGeometry(host.rect());
        page->dismissHandler = [] {};
        host.show();
        page->show();
        page->selectTab(tab);
        wait(200);
        lunden->clearRecorded();
        lunden->clearRequests();
        return page->tabPage(tab);
    }

    // Back (the events the change posted, a switch's, come first), and the
    // page goes as its opener closes it.
    void back()
    {
        QCoreApplication::processEvents();
        page->back();
        delete page.data();
    }

    void wait(qint64 ms)
    {
        const qint64 end = scheduler.now() + ms;
        while (scheduler.now() < end) {
            scheduler.advance(std::min<qint64>(50, end - scheduler.now()));
            QCoreApplication::processEvents();
        }
        QCoreApplication::processEvents();
        scheduler.runDue();
    }

    static GamepadSlotConfig &record() { return KSaveGamepadData::shared().currentGamepadConfig; }

    QWidget host;
    QPointer<LundenFunctionVC> page;
    QObject listeners;
    QStringList toasts;
};

// One setting of the function page: how the user changes it, where the
// controller keeps it (slot 0) and what the tab shows of it.
struct Setting {
    const char *name;
    F tab;
    std::function<void(FunctionTabPage *)> change;
    quint32 offset;
    // The field's bytes as the store holds it.
    std::function<QByteArray()> stored;
    // The tab shows the changed value.
    std::function<bool(FunctionTabPage *)> showsChange;
};

template <typename T> T *as(FunctionTabPage *p) { return qobject_cast<T *>(p); }

QList<Setting> settings()
{
    const auto rumble = [] { return KSaveGamepadData::shared().currentGamepadConfig.rumble.toBytes(); };
    const auto stick = [] { return KSaveGamepadData::shared().currentGamepadConfig.joystick.toBytes(); };
    const auto trigger = [] { return KSaveGamepadData::shared().currentGamepadConfig.trigger.toBytes(); };
    const auto feature = [] { return KSaveGamepadData::shared().currentGamepadConfig.specialFeature.toBytes(); };
    return {
        {"key map: A becomes X", F::lundenMapping,
         [](FunctionTabPage *p) { as<ControllerMappingView>(p)->handleKeyChosen(quint8(LK::Key_X), quint8(LK::Key_A)); },
         228,
         [] {
             // The whole key array: entry i at 4 x i, low byte first.
             QByteArray b;
             for (const quint32 v : KSaveGamepadData::shared().currentGamepadConfig.mapKey.key)
                 for (int i = 0; i < 4; ++i)
                     b.append(char((v >> (8 * i)) & 0xFF));
             return b;
         },
         [](FunctionTabPage *p) {
             // A's place in the key map shows X's function.
             auto *m = as<ControllerMappingView>(p);
             const ControllerKeyCatalogue &keys = m->profile().keys();
             const GamepadMode mode = GamepadMode::dinputMode;
             const auto at = keys.mapKeyIndex(keys.keyConfig(quint8(LK::Key_A), mode).keyMap, mode);
             const KeyMap x = keys.keyConfig(quint8(LK::Key_X), mode).keyMap;
             return at && m->changeKey.contains(std::pair{*at, x});
         }},
        {"vibration: left motor to 3", F::lundenVibration,
         [](FunctionTabPage *p) {
             auto *row = as<VibrationTabPage>(p)->leftSliderView;
             row->sliderValue = 3;
             row->refreshSlider();
             row->handlerSliderValue(3);
         },
         116, rumble, [](FunctionTabPage *p) { return as<VibrationTabPage>(p)->leftSliderView->sliderValue == 3; }},
        {"stick: left Y inverted", F::lundenJoy,
         [](FunctionTabPage *p) { as<StickTabPage>(p)->changeYView->leftSwitch->toggleSwitch(); }, 200, feature,
         [](FunctionTabPage *p) { return as<StickTabPage>(p)->changeYView->leftSwitch->isOn(); }},
        {"stick: left range, Back before it settles", F::lundenJoy,
         [](FunctionTabPage *p) { as<StickTabPage>(p)->leftSliderView->kSlider->setSelection({0.25, 0.75}); }, 152,
         stick,
         [](FunctionTabPage *p) {
             const SelectionRange r = as<StickTabPage>(p)->leftSliderView->kSlider->selection();
             return std::abs(r.start - 0.25) < 0.01 && std::abs(r.end - 0.75) < 0.01;
         }},
        {"trigger: L2/R2 swapped", F::lundenTrigger,
         [](FunctionTabPage *p) { as<TriggerTabPage>(p)->changeTriggerView->rightSwitch->toggleSwitch(); }, 200,
         feature, [](FunctionTabPage *p) { return as<TriggerTabPage>(p)->changeTriggerView->rightSwitch->isOn(); }},
        {"trigger: left range, Back before it settles", F::lundenTrigger,
         [](FunctionTabPage *p) { as<TriggerTabPage>(p)->leftSliderView->kSlider->setSelection({0.3, 1.0}); }, 176,
         trigger,
         [](FunctionTabPage *p) {
             return std::abs(as<TriggerTabPage>(p)->leftSliderView->kSlider->selection().start - 0.3) < 0.01;
         }},
    };
}

TEST_F(LundenWriteOwnerTest, BackWhileTheAnswerIsLateKeepsTheChangeOnTheControllerAndInTheStore)
{
    for (const Setting &s : settings()) {
        SCOPED_TRACE(s.name);
        FunctionTabPage *tab = open(s.tab);
        ASSERT_NE(tab, nullptr);
        const QByteArray before = s.stored();
        const int saves = lunden->saveCount();
        // The controller takes the field 300 ms late; Back at once.
        lunden->failRequests(kFieldWrite, 1, Fault::Late, 300);
        s.change(tab);
        back();
        ASSERT_TRUE(page.isNull());
        wait(3000);

        // Untouched parts of a blank controller hold zeros.
        QByteArray held = lunden->block().mid(s.offset, s.stored().size());
        for (int i = 0; i < held.size(); ++i)
            if (held[i] == 0 && s.stored()[i] == before[i])
                held[i] = before[i];
        EXPECT_NE(s.stored(), before) << "the store holds the change";
        EXPECT_EQ(held, s.stored()) << "the controller holds what the store holds";
        EXPECT_EQ(lunden->saveCount(), saves + 1) << "the save followed the field";
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(ControllerWriteSession::shared().isBusy());

        // Opened again, the page shows the change.
        FunctionTabPage *again = open(s.tab);
        ASSERT_NE(again, nullptr);
        EXPECT_TRUE(s.showsChange(again));
        delete page.data();
        lunden->clearFaults();
        setPlatformAndSlot(GamepadMode::dinputMode, 0);
        lunden->setBlock(QByteArray(EmulatedLunden::blockSize, '\0'));
    }
}

TEST_F(LundenWriteOwnerTest, ALateFailureAfterBackIsToldOnceOverThePageShownAndTheStoreFollowsTheController)
{
    for (const Setting &s : settings()) {
        SCOPED_TRACE(s.name);
        FunctionTabPage *tab = open(s.tab);
        ASSERT_NE(tab, nullptr);
        const QByteArray before = s.stored();
        const int saves = lunden->saveCount();
        toasts.clear();
        lunden->failRequests(kFieldWrite, 1, Fault::Refuse);
        s.change(tab);
        back();
        wait(3000);
        EXPECT_EQ(s.stored(), before) << "the store holds what the controller holds";
        EXPECT_EQ(lunden->block().mid(s.offset, before.size()), QByteArray(before.size(), '\0'))
            << "nothing reached the blank controller";
        EXPECT_EQ(lunden->saveCount(), saves);
        EXPECT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();
        FunctionTabPage *again = open(s.tab);
        ASSERT_NE(again, nullptr);
        EXPECT_FALSE(s.showsChange(again));
        delete page.data();
        lunden->clearFaults();
        setPlatformAndSlot(GamepadMode::dinputMode, 0);
    }
}

// A switch changed while a range waits for its 1 s, or the other way round:
// the refused one goes back on its own, the other one goes out and stays.
struct TwoChanges {
    const char *name;
    F tab;
    bool refuseTheRange; // else the switch is refused
};

TEST_F(LundenWriteOwnerTest, ARefusalOfOneSettingLeavesTheOtherAlone)
{
    const TwoChanges cases[] = {
        {"stick: Y invert refused, range waiting", F::lundenJoy, false},
        {"stick: range refused, Y invert out first", F::lundenJoy, true},
        {"trigger: swap refused, range waiting", F::lundenTrigger, false},
        {"trigger: range refused, swap out first", F::lundenTrigger, true},
    };
    for (const TwoChanges &c : cases) {
        SCOPED_TRACE(c.name);
        FunctionTabPage *tab = open(c.tab);
        ASSERT_NE(tab, nullptr);
        toasts.clear();
        const bool stick = c.tab == F::lundenJoy;
        RangeSlider *slider = stick ? as<StickTabPage>(tab)->leftSliderView->kSlider
                                    : as<TriggerTabPage>(tab)->leftSliderView->kSlider;
        SwitchView *sw = stick ? as<StickTabPage>(tab)->changeYView->leftSwitch
                               : as<TriggerTabPage>(tab)->changeTriggerView->rightSwitch;
        const quint32 rangeOffset = stick ? 152 : 176;
        const SelectionRange moved{0.3, 0.8};
        const SelectionRange shownBefore = slider->selection();

        slider->setSelection(moved);
        // The switch goes out at once; the range after its wait.
        if (!c.refuseTheRange) {
            lunden->failRequests(kFieldWrite, 1, Fault::Refuse);
            sw->toggleSwitch();
        } else {
            sw->toggleSwitch();
            wait(100); // the switch has been taken and saved
            lunden->failRequests(kFieldWrite, 1, Fault::Refuse);
        }
        wait(100);
        if (!c.refuseTheRange) {
            EXPECT_FALSE(sw->isOn()) << "the refused switch shows what the controller holds";
            EXPECT_EQ(slider->selection(), moved) << "the waiting range is still shown";
            EXPECT_TRUE(stick ? as<StickTabPage>(tab)->isRangePending() : as<TriggerTabPage>(tab)->isRangePending())
                << "and still waits";
        }
        wait(2000);
        EXPECT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();
        const QByteArray rangeHeld = lunden->block().mid(rangeOffset, 8);
        const quint32 featureHeld = quint8(lunden->block().at(204)) | quint8(lunden->block().at(205)) << 8;
        if (c.refuseTheRange) {
            EXPECT_TRUE(sw->isOn()) << "the switch the controller took stays on";
            EXPECT_NE(featureHeld, 0u);
            EXPECT_EQ(rangeHeld, QByteArray(8, '\0'));
            EXPECT_EQ(slider->selection(), shownBefore) << "the refused range goes back";
        } else {
            EXPECT_EQ(featureHeld, 0u);
            EXPECT_NE(rangeHeld, QByteArray(8, '\0')) << "the range went out after its wait";
            EXPECT_EQ(rangeHeld, (stick ? record().joystick.toBytes() : record().trigger.toBytes()));
            EXPECT_EQ(slider->selection(), moved);
        }
        delete page.data();
        lunden->clearFaults();
        setPlatformAndSlot(GamepadMode::dinputMode, 0);
        lunden->setBlock(QByteArray(EmulatedLunden::blockSize, '\0'));
    }
}

// The language switched while the answer is late (the page may make its
// tabs again): the write and its save run to their end, and the page shows
// the change in the new language.
TEST_F(LundenWriteOwnerTest, ALanguageSwitchWhileTheAnswerIsLateKeepsTheChange)
{
    const QString language = Localizer::instance()->language();
    for (const Setting &s : settings()) {
        SCOPED_TRACE(s.name);
        FunctionTabPage *tab = open(s.tab);
        ASSERT_NE(tab, nullptr);
        const int saves = lunden->saveCount();
        const QByteArray before = s.stored();
        lunden->failRequests(kFieldWrite, 1, Fault::Late, 300);
        s.change(tab);
        QCoreApplication::processEvents();
        Localizer::instance()->setLanguage(language == QStringLiteral("en") ? QStringLiteral("zh") : QStringLiteral("en"));
        QCoreApplication::processEvents();
        wait(3000);
        Localizer::instance()->setLanguage(language);
        EXPECT_EQ(lunden->saveCount(), saves + 1);
        EXPECT_NE(s.stored(), before);
        QByteArray held = lunden->block().mid(s.offset, s.stored().size());
        for (int i = 0; i < held.size(); ++i)
            if (held[i] == 0 && s.stored()[i] == before[i])
                held[i] = before[i]; // untouched parts of a blank controller
        EXPECT_EQ(held, s.stored()) << "the controller holds what the store holds";
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
        ASSERT_FALSE(page.isNull());
        page->selectTab(s.tab);
        EXPECT_TRUE(s.showsChange(page->tabPage(s.tab)));
        delete page.data();
        lunden->clearFaults();
        setPlatformAndSlot(GamepadMode::dinputMode, 0);
        lunden->setBlock(QByteArray(EmulatedLunden::blockSize, '\0'));
    }
}

// A remap chosen while the tab reads the controller's macros waits for the
// read; Back then does not drop it: it goes out once the read has ended.
TEST_F(LundenWriteOwnerTest, ARemapWaitingForTheMacroReadStillGoesOutAfterBack)
{
    GamepadSlotConfig &config = record();
    config.recordMacroFun.flag = ControllerMappingView::macroRecordFlag;
    config.recordMacroFun.totalCnt = 1;
    config.recordMacroFun.record[0].maxSteps = 40;
    config.recordMacroFun.record[0].keyMap = quint32(KeyMap::K_Y);
    lunden->setMacroRegion(0, 0, QByteArray(400, '\x03'));
    page = qobject_cast<LundenFunctionVC *>(PageFactory::create(QStringLiteral("LundenFunctionVC")));
    ASSERT_NE(page, nullptr);
    page->setParent(&host);
    page->setGeometry(host.rect());
    page->dismissHandler = [] {};
    host.show();
    page->show();
    page->selectTab(F::lundenMapping);
    QCoreApplication::processEvents();
    auto *m = as<ControllerMappingView>(page->tabPage(F::lundenMapping));
    ASSERT_NE(m, nullptr);
    ASSERT_TRUE(m->isReadingMacros());
    const Setting remap = settings().front();
    const QByteArray before = remap.stored();
    const int saves = lunden->saveCount();
    remap.change(m);
    back();
    wait(10000);
    EXPECT_NE(remap.stored(), before) << "the store holds the remap";
    QByteArray held = lunden->block().mid(remap.offset, before.size());
    for (int i = 0; i < held.size(); ++i)
        if (held[i] == 0 && remap.stored()[i] == before[i])
            held[i] = before[i];
    EXPECT_EQ(held, remap.stored()) << "the controller holds it";
    EXPECT_EQ(lunden->saveCount(), saves + 1);
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
}

// Unplugged while the write is out: the write ends (the device lost), the
// store keeps what the controller held, the failure is told; plugged back,
// the controller's new session writes the next change to its end.
TEST_F(LundenWriteOwnerTest, UnpluggedWhileOutThenPluggedBackTheNextChangeGoesToTheNewController)
{
    FunctionTabPage *tab = open(F::lundenVibration);
    ASSERT_NE(tab, nullptr);
    auto *v = as<VibrationTabPage>(tab);
    const QByteArray held = record().rumble.toBytes();
    lunden->failRequests(kFieldWrite, 1, Fault::Unplug);
    v->leftSliderView->sliderValue = 1;
    v->leftSliderView->refreshSlider();
    v->leftSliderView->handlerSliderValue(1);
    back();
    wait(3000);
    EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
    EXPECT_EQ(record().rumble.toBytes(), held) << "the store keeps what the controller held";
    EXPECT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();

    // Plugged back: a new controller object.
    rig->backend->plug(lunden);
    scheduler.runUntilIdle();
    rig->hub->connectedGamepadDevice = rig->hub.makeGamepadDevice(lunden->info());
    scheduler.runUntilIdle();
    toasts.clear();
    const int saves = lunden->saveCount();
    auto *again = as<VibrationTabPage>(open(F::lundenVibration));
    ASSERT_NE(again, nullptr);
    again->leftSliderView->sliderValue = 2;
    again->leftSliderView->refreshSlider();
    again->leftSliderView->handlerSliderValue(2);
    wait(3000);
    EXPECT_EQ(lunden->saveCount(), saves + 1);
    EXPECT_EQ(lunden->block().mid(116, 12), record().rumble.toBytes());
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(ControllerWriteSession::shared().writerCount(), 1) << "the writer of the controller before is gone";
}

TEST_F(LundenWriteOwnerTest, ASilentControllerIsToldOnceAndTheVibrationGoesBack)
{
    FunctionTabPage *tab = open(F::lundenVibration);
    ASSERT_NE(tab, nullptr);
    auto *v = as<VibrationTabPage>(tab);
    const int shown = v->leftSliderView->sliderValue;
    const RumbleParamsRecord held = record().rumble;
    lunden->setSilent(true);
    v->leftSliderView->sliderValue = 2;
    v->leftSliderView->refreshSlider();
    v->leftSliderView->handlerSliderValue(2);
    wait(30000);
    EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
    EXPECT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(v->leftSliderView->sliderValue, shown);
    EXPECT_EQ(record().rumble.toBytes(), held.toBytes());
}

} // namespace

// A macro bind and a field write of the same controller take turns: the
// one asked second goes out once the first and its save have ended, in
// either order, so neither takes the other's answers or cuts between a
// write and its save.
TEST_F(LundenWriteOwnerTest, AMacroBindAndAFieldWriteTakeTurnsInTheOrderAsked)
{
    struct Case {
        const char *name;
        bool macroFirst;
        std::string expected; // the requests' order, each run of one kind once
    };
    const QList<Case> cases = {
        {"the field write out, then the bind", false, "field save macro save"},
        {"the bind out, then the field write", true, "macro save field save"},
    };
    const GamepadMode mode = GamepadMode::dinputMode;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ControllerMacroDataModel jump;
        jump.model.setNameText(QStringLiteral("Jump"));
        jump.model.maxSteps = 2;
        jump.model.cyclesNum = 1;
        jump.lundenDatas = {RecordContent{30, 0x10, 0, 0x8080, 0x8080}, RecordContent{30, 0x11, 0, 0x8080, 0x8080}};
        ControllerMacroCacheManager::shared().saveMacros({jump}, mode);
        auto *macros = qobject_cast<ControllerMacroTabPage *>(open(F::lundenMacro));
        ASSERT_NE(macros, nullptr);
        const auto bind = [macros] {
            macros->selectKey(int(LK::Key_A));
            const int row = int(macros->macroNames().indexOf(QStringLiteral("Jump")));
            ASSERT_GE(row, 0);
            macros->handleMenuChoice(row, ControllerMacroTabPage::Choice::enableOrRemove);
        };
        auto *vibration = as<VibrationTabPage>(page->tabPage(F::lundenVibration));
        ASSERT_NE(vibration, nullptr);
        const auto writeField = [vibration] {
            vibration->leftSliderView->sliderValue = 2;
            vibration->leftSliderView->refreshSlider();
            vibration->leftSliderView->handlerSliderValue(2);
        };
        // The first one's first request answered late: the second is
        // asked for while it is out.
        lunden->failRequests(kFieldWrite, 1, Fault::Late, 300);
        if (c.macroFirst) {
            bind();
            writeField();
        } else {
            writeField();
            bind();
        }
        wait(5000);
        QStringList order;
        for (const EmulatedConfigController::Request &r : lunden->requests()) {
            const bool macro = r.cmd == 0x0103 || r.cmd == 0x0104 || (r.cmd == 1 && r.offset >= 1676);
            const QString kind = macro            ? QStringLiteral("macro")
                                 : r.cmd == 1     ? QStringLiteral("field")
                                 : r.cmd == 6     ? QStringLiteral("save")
                                                  : QString();
            if (!kind.isEmpty() && (order.isEmpty() || order.last() != kind))
                order << kind;
        }
        EXPECT_EQ(order.join(QLatin1Char(' ')).toStdString(), c.expected);
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
        EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
        toasts.clear();
        delete page.data();
        lunden->clearFaults();
        setPlatformAndSlot(mode, 0);
        lunden->setBlock(QByteArray(EmulatedLunden::blockSize, '\0'));
        record().recordMacroFun = {};
    }
}
