// The Pavlin keyboard's per-key colour write belongs to the keyboard: the
// light page that started it may be left (hidden, then deleted, as Back
// does) at any step, and the write runs to its end; the page opened next
// shows what the keyboard holds.

#include "PavlinKeyboardFixture.h"

#include "device/ChunkedTransfer.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyColourWrite.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightKeyGrid.h"
#include "kit/Hud.h"
#include "kit/LightRows.h"
#include "kit/KSliders.h"
#include "models/pavlin_keyboard/FunctionLightView.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"

#include <QMouseEvent>

namespace {

class PavlinKeyColourWritesTest : public PavlinKeyboardTest
{
protected:
    void SetUp() override
    {
        PavlinKeyboardTest::SetUp();
        KSaveKeyData::shared().isNeedSync = true;
        window = std::make_unique<QWidget>();
        window->resize(1100, 600);
        const PavlinType edition = KeyBoardType::shared().type;
        LEDCustomTheme theme;
        theme.brightness = 255;
        theme.colorFlag = 1;
        theme.type = 1;
        theme.speed = 5;
        theme.number = 50;
        theme.isDone = 1;
        theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(edition), '\0');
        keyboard->setColourBlock(theme.toBytes(edition));
        KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        window.reset();
        PavlinKeyboardTest::TearDown();
    }
    FunctionLightView *makeView()
    {
        auto *view = new FunctionLightView(&hub, window.get());
        view->setGeometry(window->rect());
        window->show();
        view->show();
        advance(KeyboardLightView::readDelayMs + 500);
        return view;
    }
    static void choose(LightKeyGrid *grid, KeyConfig key)
    {
        const QPointF at = grid->keyRect(key).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
        QMouseEvent release(QEvent::MouseButtonRelease, at, grid->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(grid, &press);
        QApplication::sendEvent(grid, &release);
    }
    // The colour of A's LED in the keyboard's block.
    QColor heldColourOfA() const
    {
        const int led = keyLayoutInfo(KeyLayoutTable::UK, KeyConfig::k_A).position;
        const QByteArray area = keyboard->colourBlock();
        if (area.size() < 9 + 3 * led + 3)
            return {};
        return QColor(quint8(area.at(9 + 3 * led)), quint8(area.at(10 + 3 * led)), quint8(area.at(11 + 3 * led)));
    }

    int heldBrightness() const
    {
        const auto theme = parseCustomColorBlock(keyboard->colourBlock(), KeyBoardType::shared().type);
        return theme ? theme->brightness : -1;
    }

    std::unique_ptr<QWidget> window;
};

// A painted with the first swatch (or, held back by the 0.5 s pause, a
// brightness step), the page left `leaveAfterMs` later, with the keyboard's
// answers `lateMs` late: the keyboard holds the edit, a page opened again
// shows it, nothing was told as failed.
TEST_F(PavlinKeyColourWritesTest, TheWriteRunsOnWhenThePageIsLeft)
{
    struct Case {
        const char *what;
        bool brightness; // a brightness step rather than a colour
        int leaveAfterMs;
        int lateMs;
    };
    const Case cases[] = {
        {"left before per-key lighting is switched on", false, 20, 0},
        {"left while the switch is answered late", false, 150, 400},
        {"left while the block is answered late", false, 150 + 400 + 50, 400},
        {"left while a brightness step waits for the pause", true, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto *view = makeView();
        KeyboardLightView *light = view->singlelightView();
        ASSERT_TRUE(light->canApply());
        choose(light->grid(), KeyConfig::k_A);
        light->swatchPressed(0);
        advance(3000);
        const QColor painted = light->color();
        ASSERT_EQ(heldColourOfA(), painted);
        const int brightnessBefore = heldBrightness();

        keyboard->setLatency(c.lateMs);
        if (c.brightness)
            light->brightnessChanged(0.5);
        else {
            light->swatchPressed(2);
        }
        advance(c.leaveAfterMs);
        // As Back does: the page hidden, then deleted.
        view->hide();
        delete view;
        advance(5000);
        keyboard->setLatency(0);

        auto *again = makeView();
        KeyboardLightView *shown = again->singlelightView();
        if (c.brightness) {
            EXPECT_NE(heldBrightness(), brightnessBefore);
            EXPECT_EQ(shown->theme().brightness, heldBrightness());
        } else {
            EXPECT_EQ(heldColourOfA(), QColor(KeyboardLightParts::swatchColours().at(2)));
        }
        EXPECT_EQ(shown->grid()->keyColor(KeyConfig::k_A), heldColourOfA());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        delete again;
        advance(1000);
    }
}

// The effect half: a brightness step still waiting for the user's pause
// when the tab is left (hidden, then deleted, as Back does) is written
// then, its light packet answered late or not.
TEST_F(PavlinKeyColourWritesTest, HeldBackEffectEditIsWrittenWhenThePageIsLeft)
{
    for (const int lateMs : {0, 400}) {
        SCOPED_TRACE(testing::Message() << "answered " << lateMs << " ms late");
        KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 0;
        KSaveKeyData::shared().currentPavlinKbConfig.currentColorTheme = int(LED_THEME_TYPE::SINGLE);
        auto *view = makeView();
        ASSERT_TRUE(view->lightView()->isVisible());
        advance(2000);
        keyboard->clearRecorded();
        keyboard->setLatency(lateMs);
        view->lightView()->brightnessChanged(0.3);
        advance(100);
        view->hide();
        delete view;
        advance(3000);
        keyboard->setLatency(0);
        EXPECT_FALSE(headersOf(0xA6).isEmpty()) << "the brightness never reached the keyboard";
        advance(500);
    }
}

} // namespace

namespace {

// A key painted while a macro binding is out, answers late: the colour
// write waits for the binding to end, then goes out; both reach the
// keyboard in that order, and a refused colour block leaves the binding
// taken.
TEST_F(PavlinKeyColourWritesTest, APaintWaitsForAMacroBindingOut)
{
    KData::shared().doCountType = MacroExecuteEnum::single;
    KData::shared().countForloop = QStringLiteral("1");
    MacroDataModel macro;
    macro.name = QStringLiteral("T");
    macro.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, QStringLiteral("A")},
                         {PavlinKeyStatusEnum::KeyUp, 0x04, 0, QStringLiteral("A")}};
    PavlinMacroManager *manager = PavlinMacroManager::of(&hub);
    for (const int swatch : {2, 3}) {
        const bool refused = swatch == 3;
        SCOPED_TRACE(refused ? "the colour block refused" : "both taken");
        auto *view = makeView();
        KeyboardLightView *light = view->singlelightView();
        ASSERT_TRUE(light->canApply());
        choose(light->grid(), KeyConfig::k_A);
        keyboard->clearRecorded();
        keyboard->setLatency(300);
        keyboard->failCommand(0x0E, refused);
        QList<std::pair<bool, QString>> bound;
        const KeyboardTarget target = KeyboardTarget::connectedOn(&hub);
        ASSERT_TRUE(KeyboardMacroRun::of(&hub)->run(
            target, [manager, macro, target](const KeyboardMacroRun::Completion &done) { manager->saveMacro(target, macro, {}, 12, done); },
            false, 0, 15000, view, [&](bool ok, const QString &error) { bound.append({ok, error}); }));
        light->swatchPressed(swatch);
        advance(6000);
        keyboard->setLatency(0);
        keyboard->failCommand(0x0E, false);
        // The colour write's erase and block went out after the binding's last step.
        qsizetype lastMacro = -1, firstColour = -1;
        const QList<QByteArray> sent = packets();
        for (qsizetype i = 0; i < sent.size(); ++i) {
            const quint8 cmd = quint8(sent[i].at(0));
            if (cmd == 0x05 || cmd == 0x06 || cmd == 0xA3)
                lastMacro = i;
            if ((cmd == 0x0D || cmd == 0x0E) && firstColour < 0)
                firstColour = i;
        }
        ASSERT_GE(lastMacro, 0);
        ASSERT_GE(firstColour, 0);
        EXPECT_LT(lastMacro, firstColour);
        EXPECT_EQ(bound, (QList<std::pair<bool, QString>>{{true, QString()}}));
        EXPECT_EQ(headersOf(0xA3).size(), 1);
        if (!refused)
            EXPECT_EQ(heldColourOfA(), QColor(KeyboardLightParts::swatchColours().at(swatch)));
        else
            EXPECT_NE(heldColourOfA(), QColor(KeyboardLightParts::swatchColours().at(swatch)));
        EXPECT_FALSE(KeyColourWrite::of(&hub)->isRunning());
        delete view;
        advance(20000);
    }
}

} // namespace
