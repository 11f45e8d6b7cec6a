#include "PavlinKeyboardFixture.h"

#include "device/PavlinKBDevice.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/LightKeyGrid.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

#include <QMouseEvent>
#include <QSignalSpy>

namespace {

constexpr int ledOffset = FunctionLightView::ledCustomEnableOffset;

// The light tab on the emulated keyboard behind the real hub, in a shown
// window. The keyboard starts with the profile's flag at 0.
class FunctionLightViewTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        KSaveKeyData::shared().isNeedSync = true;
        window = std::make_unique<QWidget>();
        window->resize(1100, 600);
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        window.reset();
        KeyManager::shared().handlerKey = {};
        KSaveKeyData::shared().isStopDealKey = true;
        PavlinKeyboardTest::TearDown();
    }
    FunctionLightView *makeView()
    {
        auto *view = new FunctionLightView(&hub, window.get());
        view->setGeometry(window->rect());
        // A child added to a window already on screen stays hidden until
        // shown itself (the window is shown by the first view of a test).
        window->show();
        view->show();
        return view;
    }
    // The flag bytes the keyboard was sent, in order.
    QList<quint8> flagWrites() const
    {
        QList<quint8> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == 0x01 && PavlinHeader::fromBytes(p)->offset == quint32(ledOffset))
                out.append(quint8(p.at(8)));
        return out;
    }
    quint8 keyboardFlag() const { return quint8(keyboard->configBlock().at(ledOffset)); }

    std::unique_ptr<QWidget> window;
};

TEST(FunctionLightViewPackets, FlagWriteIsByteExact)
{
    EXPECT_EQ(FunctionLightView::flagPacket(false), hexBytes("01 00 01 00 F9 05 00 00 00"));
    EXPECT_EQ(FunctionLightView::flagPacket(true), hexBytes("01 00 01 00 F9 05 00 00 01"));
}

// The view opens in the profile's mode and writes nothing; each mode tab
// then shows the other view and writes its flag, which the keyboard keeps. The report carries 81 04 and the nine bytes, zero-filled to 64.
TEST_F(FunctionLightViewTest, ModeTabsSwitchViewAndWriteTheFlag)
{
    for (quint8 stored : {0, 1}) {
        SCOPED_TRACE(stored);
        KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = stored;
        keyboard->clearRecorded();
        auto *view = makeView();
        EXPECT_EQ(view->isCustomMode(), stored == 1);
        EXPECT_EQ(view->singlelightView()->isVisible(), stored == 1);
        EXPECT_EQ(view->lightView()->isVisible(), stored == 0);
        advance(100);
        EXPECT_TRUE(flagWrites().isEmpty()) << "opened, nothing is written";

        QSignalSpy written(view, &FunctionLightView::flagWritten);
        keyboard->clearRecorded();
        view->lightView()->customTabPressed();
        advance(100);
        EXPECT_TRUE(view->singlelightView()->isVisible());
        EXPECT_FALSE(view->lightView()->isVisible());
        EXPECT_EQ(keyboardFlag(), 1);
        view->singlelightView()->presetTabPressed();
        advance(100);
        EXPECT_TRUE(view->lightView()->isVisible());
        EXPECT_FALSE(view->singlelightView()->isVisible());
        EXPECT_EQ(keyboardFlag(), 0);
        EXPECT_EQ(flagWrites(), (QList<quint8>{1, 0}));
        EXPECT_EQ(written.size(), 2);

        // The per-key view switches the key reports off when it is shown, so
        // the flag write is one report among others.
        const QByteArray flagReport = (hexBytes("81 04") + FunctionLightView::flagPacket(true)).leftJustified(64, '\0');
        EXPECT_EQ(keyboard->outputReports().count(flagReport), 1);
        // The profile keeps its flag: only the keyboard hears the switch.
        EXPECT_EQ(view->config().led_custom_enable, stored);
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable, stored);
        delete view;
    }
}

// A flag write the keyboard does not take ends once with a message; the
// mode stays switched on screen, nothing covers the page, and the next
// switch is written again.
TEST_F(FunctionLightViewTest, FailedFlagWriteIsToldOnce)
{
    struct Fault {
        const char *name;
        std::function<void()> inject;
        int waitMs;
    };
    const QList<Fault> faults = {
        {"silence", [&] { keyboard->ignoreCommand(0x01); }, PavlinKeyboardChannel::answerTimeoutMs + 100},
        {"error reply", [&] { keyboard->failCommand(0x01); }, 100},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.name);
        auto *view = makeView();
        advance(100);
        QSignalSpy failed(view, &FunctionLightView::writeFailed);
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
        f.inject();
        view->lightView()->customTabPressed();
        EXPECT_TRUE(view->isWriting());
        advance(f.waitMs);
        EXPECT_EQ(failed.size(), 1);
        EXPECT_FALSE(view->isWriting());
        EXPECT_TRUE(view->isCustomMode());
        EXPECT_TRUE(view->singlelightView()->isVisible());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        ASSERT_GE(toasts.size(), 1);
        EXPECT_TRUE(toasts.constLast().at(0).toString().startsWith(L(QStringLiteral("灯光模式写入失败"))));
        advance(2 * PavlinKeyboardChannel::answerTimeoutMs);
        EXPECT_EQ(failed.size(), 1);

        keyboard->ignoreCommand(0x01, false);
        keyboard->failCommand(0x01, false);
        QSignalSpy written(view, &FunctionLightView::flagWritten);
        view->singlelightView()->presetTabPressed();
        advance(100);
        EXPECT_EQ(written.size(), 1);
        EXPECT_EQ(keyboardFlag(), 0);
        delete view;
    }
}

// Pulling the keyboard out while the flag write waits ends it with a
// message; without a keyboard the mode still switches and nothing is sent.
TEST_F(FunctionLightViewTest, KeyboardRemovalEndsTheWrite)
{
    auto *view = makeView();
    advance(100);
    QSignalSpy failed(view, &FunctionLightView::writeFailed);
    keyboard->ignoreCommand(0x01);
    view->lightView()->customTabPressed();
    unplug(keyboard);
    advance(100);
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(view->isWriting());
    view->singlelightView()->presetTabPressed();
    advance(100);
    EXPECT_FALSE(view->isCustomMode());
    EXPECT_EQ(failed.size(), 1);
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// The per-key view reads the light area when it is shown; the grid shows
// each position's colour as "#rrggbb", unlit keys black. A key painted on
// the grid is written to the light area. The lit position is right Alt's: the
// positions after the space bar's own (its further LEDs) belong to no key.
TEST_F(FunctionLightViewTest, LightAreaReadAndWrittenThroughTheViews)
{
    const PavlinType edition = KeyBoardType::shared().type;
    LEDCustomTheme theme;
    theme.brightness = 255;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.speed = 5;
    theme.number = 50;
    theme.isDone = 1;
    theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(edition), '\0');
    const int litPosition = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::k_rAlt).position;
    theme.color[3 * litPosition] = char(255);
    theme.color[3 * litPosition + 1] = char(128);
    theme.color[3 * litPosition + 2] = char(0);
    keyboard->setColourBlock(theme.toBytes(edition));
    KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;

    auto *view = makeView();
    advance(KeyboardLightView::readDelayMs + 500);
    LightKeyGrid *grid = view->singlelightView()->grid();
    int lit = 0;
    for (KeyConfig key : grid->keys()) {
        const bool atLit = keyLayoutInfo(KeyLayoutTable::UK, key).position == litPosition;
        lit += atLit;
        EXPECT_EQ(grid->keyColorText(key), atLit ? QStringLiteral("#ff8000") : QStringLiteral("#000000"))
            << keyConfigName(key).toStdString();
    }
    EXPECT_GT(lit, 0);
    ASSERT_TRUE(view->singlelightView()->canApply());

    // Choose A on the grid and paint it with the first swatch.
    const QPointF at = grid->keyRect(KeyConfig::k_A).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(grid, &press);
    QApplication::sendEvent(grid, &release);
    ASSERT_EQ(grid->chosenKeys(), QList<KeyConfig>{KeyConfig::k_A});
    view->singlelightView()->swatchPressed(0);
    advance(2000);
    const int led = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::k_A).position;
    const QColor painted = view->singlelightView()->color();
    const QByteArray area = keyboard->colourBlock();
    ASSERT_GE(area.size(), 9 + 3 * led + 3);
    EXPECT_EQ(QColor(quint8(area.at(9 + 3 * led)), quint8(area.at(10 + 3 * led)), quint8(area.at(11 + 3 * led))),
              painted);
    EXPECT_EQ(grid->keyColor(KeyConfig::k_A), painted);
}

// The grid takes the keyboard's left Windows key (key index 3) from the
// keyboard's own key reports: held, a click adds or removes a key; released,
// a click chooses that key alone.
TEST_F(FunctionLightViewTest, KeyboardWinKeyMakesClicksToggle)
{
    KeyboardCore::attach(hub);
    KeyManager::shared().reset();
    KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
    auto *view = makeView();
    advance(1000);
    LightKeyGrid *grid = view->singlelightView()->grid();
    KSaveKeyData::shared().isStopDealKey = false;
    hub.connectedPavlinKBDevice->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, QByteArray(1, '\2'));
    advance(100);
    ASSERT_TRUE(keyboard->keyReportsOn());

    const auto report = [&](quint8 firstByte) {
        QByteArray payload(18, '\0');
        payload[0] = char(firstByte);
        keyboard->sendKeyReport(payload);
        advance(500);
    };
    const auto click = [&](KeyConfig key) {
        const QPointF at = grid->keyRect(key).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(grid, &press);
        QApplication::sendEvent(grid, &release);
    };
    report(0x00);
    report(1u << LightKeyGrid::commandKeyIndex);
    ASSERT_TRUE(grid->isCommandKeyHeld());
    click(KeyConfig::k_A);
    click(KeyConfig::k_B);
    click(KeyConfig::k_A);
    EXPECT_EQ(grid->chosenKeys(), QList<KeyConfig>{KeyConfig::k_B});
    // Another key's report leaves the Windows key's state alone.
    report((1u << LightKeyGrid::commandKeyIndex) | 0x01);
    EXPECT_TRUE(grid->isCommandKeyHeld());
    report(0x00);
    EXPECT_FALSE(grid->isCommandKeyHeld());
    click(KeyConfig::k_C);
    EXPECT_EQ(grid->chosenKeys(), QList<KeyConfig>{KeyConfig::k_C});

    // Once the grid is gone the key slot does nothing.
    delete view;
    report(1u << LightKeyGrid::commandKeyIndex);
}

} // namespace
