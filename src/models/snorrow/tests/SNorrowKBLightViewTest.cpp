#include "SNorrowKBDataManagerFixture.h"
#include "device/KeyboardHeld.h"

#include "device/KData.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardStores.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/SegmentedSlider.h"
#include "kit/Hud.h"
#include "kit/LightRows.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

namespace {

constexpr int flagOffset = 1529;
constexpr int blockSize = 226;

// The light tab's editors on the emulated SNorrow keyboard behind the real
// hub, in a shown window, editing the keyboard's own profile unless a test
// says otherwise.
class SNorrowLightTest : public SNorrowHubTest
{
protected:
    void SetUp() override
    {
        SNorrowHubTest::SetUp();
        KeyBoardType::shared().type = PavlinType::K_NorrowKB;
        KSaveKeyData &d = KSaveKeyData::shared();
        d.isNeedSync = true;
        d.currentPavlinKbConfig = KeyboardMappingInfo();
        KeyboardHeld::shownProfile(&hub) = KeyboardMappingInfo();
        LightDataManager::shared().themeData.clear();
        window = std::make_unique<QWidget>();
        window->resize(1100, 600);
        window->show();
    }
    void TearDown() override
    {
        Hud::shared()->hideLoading();
        window.reset();
        KeyManager::shared().handlerKey = {};
        SNorrowHubTest::TearDown();
    }
    template <typename View>
    View *show()
    {
        auto *view = new View(&hub, window.get());
        view->setGeometry(window->rect());
        view->show();
        scheduler.runDue();
        return view;
    }
    // A colour block the keyboard holds: the settings, `red` at these LEDs.
    static QByteArray colourBlock(quint8 colorFlag, std::initializer_list<int> redLeds)
    {
        LEDCustomTheme t;
        t.brightness = 200;
        t.colorFlag = colorFlag;
        t.type = 2;
        t.speed = 4;
        t.number = 50;
        t.color = QByteArray(3 * 72, '\0');
        for (int led : redLeds)
            t.color[3 * led] = char(0xFF);
        t.isDone = 1;
        return t.toBytes(PavlinType::K_NorrowKB);
    }
    QList<quint8> commands() const
    {
        QList<quint8> out;
        for (const PavlinHeader &h : headers())
            out.append(h.cmd);
        return out;
    }
    // The packets of one command, header and `len` bytes.
    QList<QByteArray> packetsOf(quint8 cmd) const
    {
        QList<QByteArray> out;
        for (const QByteArray &p : packets())
            if (quint8(p.at(0)) == cmd)
                out.append(p);
        return out;
    }
    static QList<KeyConfig> keysAt(const LightKeyGrid *grid, int position)
    {
        QList<KeyConfig> out;
        for (KeyConfig k : grid->keys())
            if (keyLayoutInfo(KeyLayoutTable::Default, k).position == position)
                out.append(k);
        return out;
    }
    static void click(LightKeyGrid *grid, KeyConfig key)
    {
        QTest::mouseClick(grid, Qt::LeftButton, {}, grid->keyRect(key).center().toPoint());
    }

    std::unique_ptr<QWidget> window;
};

// --- The container -------------------------------------------------------------

// The light tab shows the per-key editor exactly when the edited profile's
// led_custom_enable is 1, again on every reload; each editor's mode tab
// brings the other one.
TEST_F(SNorrowLightTest, ContainerShowsTheEditorTheProfileSelects)
{
    KSaveKeyData::shared().isNeedSync = false; // no traffic needed here
    for (quint8 flag : {0, 1, 2}) {
        SCOPED_TRACE(flag);
        KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = flag;
        auto *view = show<SNorrowKBLightView>();
        QWidget *expected = flag == 1 ? static_cast<QWidget *>(view->singlelightView()) : view->lightView();
        EXPECT_EQ(view->shownEditor(), expected);
        EXPECT_TRUE(expected->isVisible());
        EXPECT_EQ(view->singlelightView()->isVisible(), flag == 1);
        EXPECT_EQ(view->lightView()->isVisible(), flag != 1);
        EXPECT_EQ(expected->geometry().top(), SNorrowKBLightView::topMargin);
        view->reload();
        view->reload();
        EXPECT_EQ(view->shownEditor(), expected);

        view->lightView()->customTabPressed();
        EXPECT_EQ(view->shownEditor(), view->singlelightView());
        EXPECT_FALSE(view->lightView()->isVisible());
        view->singlelightView()->presetTabPressed();
        EXPECT_EQ(view->shownEditor(), view->lightView());
        view->reload();
        EXPECT_EQ(view->shownEditor(), expected);
        delete view;
    }
}

// --- The per-key page ------------------------------------------------------------

// The per-key page left for the preset page while its read runs adopts
// nothing and writes nothing: per-key lighting stays off.
TEST_F(SNorrowLightTest, PageLeftDuringItsReadWritesNothing)
{
    keyboard->setColourBlock(colourBlock(1, {48}));
    KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 1;
    auto *view = new SNorrowKBLightView(&hub, window.get());
    view->setGeometry(window->rect());
    view->show();
    ASSERT_EQ(view->shownEditor(), view->singlelightView());
    view->singlelightView()->presetTabPressed();
    scheduler.advance(500);
    EXPECT_EQ(view->shownEditor(), view->lightView());
    EXPECT_TRUE(packetsOf(0xA8).isEmpty());
    EXPECT_TRUE(packetsOf(0x0D).isEmpty());
    EXPECT_EQ(quint8(keyboard->configBlock().at(flagOffset)), 0);
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    delete view;
}

// Shown for the keyboard's own profile: reports off, the 226-byte read; a
// block with colour flag 1 is adopted (the grid shows it) and not written
// again: per-key lighting switched on when the profile had the effects on,
// then reports on; the profile then marks per-key lighting on. Shown again
// with it on, only the read and the switches. Flag 0: read only, nothing
// adopted, reports stay off.
TEST_F(SNorrowLightTest, ShownPageReadsAndAdoptsWritingNoBlock)
{
    const QByteArray stored = colourBlock(1, {48, 5});
    keyboard->setColourBlock(stored);
    auto *view = show<SNorrowKBSingleLightView>();
    scheduler.advance(500);

    const QList<quint8> expected{0x08, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0xA8, 0x08};
    EXPECT_EQ(commands(), expected);
    const QList<QByteArray> reportSwitches = packetsOf(0x08);
    ASSERT_EQ(reportSwitches.size(), 2);
    EXPECT_EQ(reportSwitches[0], hex("0800000000000000"));
    EXPECT_EQ(reportSwitches[1], hex("0801000000000000"));
    EXPECT_EQ(packetsOf(0xA8), QList<QByteArray>{hex("A8000100F905000001")});
    EXPECT_TRUE(packetsOf(0x0D).isEmpty()) << "the block is not erased";
    EXPECT_TRUE(packetsOf(0x0E).isEmpty()) << "nor written";
    quint32 readTotal = 0;
    for (const PavlinHeader &h : headers())
        if (h.cmd == 0x0F)
            readTotal += h.len;
    EXPECT_EQ(readTotal, quint32(blockSize));

    EXPECT_EQ(keyboard->colourBlock().left(blockSize), stored);
    EXPECT_EQ(quint8(keyboard->configBlock().at(flagOffset)), 1);
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable, 1);
    EXPECT_TRUE(keyboard->keyReportsOn());
    EXPECT_EQ(view->theme().brightness, 200);
    EXPECT_EQ(view->brightnessRow()->rightLb->text(), QStringLiteral("78%"));
    for (KeyConfig k : keysAt(view->keyGrid(), 48))
        EXPECT_EQ(view->keyGrid()->keyColorText(k), QStringLiteral("#ff0000"));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    delete view;

    // Per-key lighting on already: the read and the two switches only.
    keyboard->clearRecorded();
    view = show<SNorrowKBSingleLightView>();
    scheduler.advance(500);
    EXPECT_EQ(commands(), (QList<quint8>{0x08, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x08}));
    EXPECT_TRUE(keyboard->keyReportsOn());
    EXPECT_EQ(keyboard->colourBlock().left(blockSize), stored);
    delete view;

    keyboard->setColourBlock(colourBlock(0, {48}));
    keyboard->clearRecorded();
    view = show<SNorrowKBSingleLightView>();
    scheduler.advance(500);
    EXPECT_EQ(commands(), (QList<quint8>{0x08, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}));
    EXPECT_FALSE(keyboard->keyReportsOn());
    EXPECT_FALSE(view->canApply());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    // Nothing adopted: each row shows the page's starting theme (brightness
    // 100 of 255, speed 5, 100 stars), its knob where its text says.
    EXPECT_EQ(view->theme().brightness, 100);
    struct Row {
        const char *name;
        double knob, expectedKnob;
        QString text, expectedText;
    };
    const Row rows[] = {
        {"brightness", view->brightnessRow()->kSlider->doubleValue(), 100 / 255.0,
         view->brightnessRow()->rightLb->text(), QStringLiteral("39%")},
        {"speed", view->speedSlider()->doubleValue(), 6.0, view->speedRow()->rightLb->text(), QStringLiteral("6")},
        {"stars", view->starRow()->kSlider->doubleValue(), 1.0, view->starRow()->rightLb->text(),
         QStringLiteral("100")},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_NEAR(r.knob, r.expectedKnob, 1e-9);
        EXPECT_EQ(r.text, r.expectedText);
    }
    delete view;
}

// A key chosen on the grid takes the swatch's colour; the edit is written
// to the keyboard's block at the key's LED. Two edits inside 0.3 s: the
// second is written when the interval ends, not lost.
TEST_F(SNorrowLightTest, EditsAreWrittenAndAThrottledEditFollows)
{
    keyboard->setColourBlock(colourBlock(1, {}));
    auto *view = show<SNorrowKBSingleLightView>();
    scheduler.advance(2000);
    const QList<KeyConfig> keys = keysAt(view->keyGrid(), 20);
    ASSERT_FALSE(keys.isEmpty());
    click(view->keyGrid(), keys.first());
    keyboard->clearRecorded();

    view->swatchPressed(2); // blue
    scheduler.advance(100);
    EXPECT_EQ(packetsOf(0xA8).size(), 1);
    EXPECT_EQ(quint8(keyboard->colourBlock().at(9 + 3 * 20 + 2)), 0xFF);

    view->swatchPressed(0); // red, 0.1 s later: held back
    scheduler.advance(50);
    EXPECT_EQ(packetsOf(0xA8).size(), 1);
    scheduler.advance(300);
    EXPECT_EQ(packetsOf(0xA8).size(), 2);
    EXPECT_EQ(keyboard->colourBlock().mid(9 + 3 * 20, 3), hex("FF0000"));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());

    // Red again on the red key changes no colour: nothing is written.
    scheduler.advance(500);
    keyboard->clearRecorded();
    view->swatchPressed(0);
    scheduler.advance(500);
    EXPECT_EQ(keyboard->stateChangingRequests(), 0);
    EXPECT_TRUE(packets().isEmpty());
    delete view;
}

// A stored profile's edits go to the light-theme store under its name;
// nothing is sent.
TEST_F(SNorrowLightTest, StoredProfileEditsAreSaved)
{
    KSaveKeyData &d = KSaveKeyData::shared();
    d.isNeedSync = false;
    d.currentPavlinKbConfig.profileName = QByteArray("\0p", 2).leftJustified(32, '\0');
    auto *view = show<SNorrowKBSingleLightView>();
    const QList<KeyConfig> keys = keysAt(view->keyGrid(), 48);
    ASSERT_FALSE(keys.isEmpty());
    click(view->keyGrid(), keys.first());
    view->swatchPressed(0);
    scheduler.advance(500);
    const auto saved = LightDataManager::shared().loadTheme(QStringLiteral("p"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->color.mid(3 * 48, 3), hex("FF0000"));
    EXPECT_EQ(saved->color.size(), 3 * 72);
    EXPECT_TRUE(packets().isEmpty());
    delete view;
}

// Silence or an error reply at any step ends the transfer once: the
// overlay goes, the user is told, per-key lighting is not marked on (only
// a whole chain, up to the acknowledged 08 01, marks it), and a fresh show
// succeeds. The steps of the show (the switches, the read, per-key
// lighting on) fail as the page is shown; the erase and the chunks, which
// only an edit sends, as a key is painted.
TEST_F(SNorrowLightTest, FailedStepClearsTheOverlayAndIsTold)
{
    constexpr int anyParams = -1;
    struct Case {
        quint8 cmd;
        bool silent;
        int params;
    };
    const Case cases[] = {{0x08, true, anyParams},  {0x0F, true, anyParams},  {0xA8, true, anyParams},
                          {0x0D, true, anyParams},  {0x0E, true, anyParams},  {0x08, true, 0x01},
                          {0x0F, false, anyParams}, {0xA8, false, anyParams}, {0x0D, false, anyParams},
                          {0x0E, false, anyParams}, {0x08, false, 0x01}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.cmd) << " " << c.params
                                        << (c.silent ? " silent" : " refused"));
        const bool onEdit = c.cmd == 0x0D || c.cmd == 0x0E;
        keyboard->setColourBlock(colourBlock(1, {3}));
        KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 0;
        const auto setFault = [&] {
            if (c.params == anyParams)
                fault(c.cmd, c.silent);
            else
                keyboard->faultCommandWith(c.cmd, quint8(c.params), c.silent);
        };
        if (!onEdit)
            setFault();
        QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
        auto *view = show<SNorrowKBSingleLightView>();
        if (onEdit) {
            scheduler.advance(500);
            ASSERT_EQ(toasts.size(), 0);
            KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable = 0;
            setFault();
            const QList<KeyConfig> keys = keysAt(view->keyGrid(), 20);
            ASSERT_FALSE(keys.isEmpty());
            click(view->keyGrid(), keys.first());
            view->swatchPressed(2);
        }
        if (c.silent)
            EXPECT_TRUE(Hud::shared()->isLoadingVisible());
        scheduler.advance(SNorrowKBDataManager::answerTimeoutMs * 3);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(toasts.size(), 1);
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable, 0);
        delete view;

        if (c.params == anyParams)
            clearFault(c.cmd);
        else
            keyboard->faultCommandWith(c.cmd, quint8(c.params), c.silent, false);
        keyboard->setColourBlock(colourBlock(1, {3}));
        keyboard->clearRecorded();
        view = show<SNorrowKBSingleLightView>();
        scheduler.advance(500);
        EXPECT_EQ(keyboard->colourBlock().left(blockSize), colourBlock(1, {3}));
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.led_custom_enable, 1);
        delete view;
        scheduler.advance(SNorrowKBDataManager::answerTimeoutMs * 3);
    }
}

// --- The key grid ----------------------------------------------------------------

// The 68-key table with 72 LEDs and no pads; triplet 48 red paints exactly
// the keys at position 48; the keyboard's key 3 held makes clicks add keys.
TEST_F(SNorrowLightTest, KeyGridColoursAndCommandKey)
{
    KSaveKeyData::shared().isStopDealKey = false; // as the page it sits in
    auto *grid = show<SNorrowKBLightKBDownView>();
    EXPECT_EQ(grid->layoutTable(), KeyLayoutTable::Default);
    EXPECT_EQ(grid->colourDataLength(), 216);
    for (KeyConfig pad : {KeyConfig::k_SuperA_P1, KeyConfig::k_SuperY_P2})
        EXPECT_FALSE(grid->keys().contains(pad));

    QByteArray colours(216, '\0');
    colours[3 * 48] = char(0xFF);
    grid->reloadKeyColors(colours);
    const QList<KeyConfig> red = keysAt(grid, 48);
    ASSERT_FALSE(red.isEmpty());
    for (KeyConfig k : grid->keys())
        EXPECT_EQ(grid->keyColorText(k), red.contains(k) ? QStringLiteral("#ff0000") : QStringLiteral("#000000"))
            << int(k);
    grid->reloadKeyColors(QByteArray(215, '\x7F')); // not a block: ignored
    EXPECT_EQ(grid->keyColorText(red.first()), QStringLiteral("#ff0000"));

    // A second after it shows, the grid switches key reports on.
    scheduler.advance(SNorrowKBLightKBDownView::reportsOnDelayMs);
    EXPECT_EQ(packetsOf(0x08), QList<QByteArray>{hex("0801000000000000")});
    ASSERT_TRUE(keyboard->keyReportsOn());

    QByteArray bitmap(17, '\0');
    bitmap[0] = char(1 << LightKeyGrid::commandKeyIndex);
    keyboard->sendKeyReport(bitmap);
    settle(10);
    EXPECT_TRUE(grid->isCommandKeyHeld());
    const QList<KeyConfig> keys = grid->keys();
    click(grid, keys.at(10));
    click(grid, keys.at(20));
    EXPECT_EQ(grid->chosenKeys(), (QList<KeyConfig>{keys.at(10), keys.at(20)}));
    scheduler.advance(int(KeyManager::shared().timaGap * 1000) + 1);
    keyboard->sendKeyReport(QByteArray(17, '\0'));
    settle(10);
    EXPECT_FALSE(grid->isCommandKeyHeld());
    delete grid;
}

// --- The combined page -----------------------------------------------------------

// The values a profile's record shows: brightness in per cent, the
// reversed speed level, stars at most 100.
TEST_F(SNorrowLightTest, CombinedPageShowsStoredValues)
{
    struct Case {
        LED_THEME_TYPE effect;
        quint8 brightness, speed, stars;
        QString brightText, speedText, starText;
    };
    const Case cases[] = {
        {LED_THEME_TYPE::LOOP, 128, 1, 0, "50%", "10", {}},
        {LED_THEME_TYPE::LOOP, 255, 2, 0, "100%", "8", {}},
        {LED_THEME_TYPE::LOOP, 0, 9, 0, "0%", "1", {}},
        {LED_THEME_TYPE::LOOP, 10, 10, 0, "3%", "1", {}},
        {LED_THEME_TYPE::STARLIGHT, 128, 5, 150, "50%", "5", "100"},
    };
    KSaveKeyData::shared().isNeedSync = false;
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.speed));
        KeyboardMappingInfo &p = KSaveKeyData::shared().currentPavlinKbConfig;
        p.currentColorTheme = quint8(c.effect);
        p.loopTheme.brightness = c.brightness;
        p.loopTheme.speed = c.speed;
        p.starlightTheme.brightness = c.brightness;
        p.starlightTheme.speed = c.speed;
        p.starlightTheme.number = c.stars;
        auto *view = show<SNorrowKBCombineLightView>();
        EXPECT_EQ(view->brightnessRow()->rightLb->text(), c.brightText);
        EXPECT_EQ(view->speedRow()->rightLb->text(), c.speedText);
        if (!c.starText.isEmpty())
            EXPECT_EQ(view->starRow()->rightLb->text(), c.starText);
        delete view;
    }
}

// Choosing an effect sends exactly the effect number at 1482, and only for
// the keyboard's own profile; a value change writes per-key lighting off
// and the record, again only for the keyboard's own profile.
TEST_F(SNorrowLightTest, CombinedPageWritesOnlyForTheKeyboardsProfile)
{
    for (bool sync : {true, false}) {
        SCOPED_TRACE(sync);
        KSaveKeyData &d = KSaveKeyData::shared();
        d.isNeedSync = sync;
        d.currentPavlinKbConfig.currentColorTheme = 4;
        d.currentPavlinKbConfig.led_custom_enable = 1;
        auto *view = show<SNorrowKBCombineLightView>();
        EXPECT_EQ(packets(), QList<QByteArray>{hex("0800000000000000")});
        keyboard->clearRecorded();

        view->effectChosen(3);
        scheduler.advance(10);
        EXPECT_EQ(packets(), sync ? QList<QByteArray>{hex("A6000100CA05000003")} : QList<QByteArray>{});
        // Either way the edited profile holds the chosen effect (for the
        // keyboard's own, what the keyboard was given).
        EXPECT_EQ(d.currentPavlinKbConfig.currentColorTheme, 3);
        keyboard->clearRecorded();

        scheduler.advance(1000);
        view->brightnessChanged(1.0);
        scheduler.advance(10);
        if (sync) {
            EXPECT_EQ(packetsOf(0xA8), QList<QByteArray>{hex("A8000100F905000000")});
            ASSERT_EQ(packetsOf(0xA6).size(), 1);
            EXPECT_EQ(packetsOf(0xA6).first().left(10), hex("A6000500D0050000FF01"));
            EXPECT_EQ(quint8(keyboard->configBlock().at(1488)), 255);
            EXPECT_EQ(d.currentPavlinKbConfig.led_custom_enable, 0);
        } else {
            EXPECT_TRUE(packets().isEmpty());
            EXPECT_EQ(d.currentPavlinKbConfig.led_custom_enable, 1);
        }
        EXPECT_EQ(d.currentPavlinKbConfig.singleTheme.brightness, 255);
        delete view;
        keyboard->clearRecorded();
    }
}

// Brightness changes 0.1 s apart: the first is written at once, the last
// when the 0.3 s interval ends, and the keyboard ends with the last value.
TEST_F(SNorrowLightTest, CombinedPageWritesTheThrottledChangeAfterTheInterval)
{
    KSaveKeyData::shared().currentPavlinKbConfig.currentColorTheme = 4; // LOOP
    auto *view = show<SNorrowKBCombineLightView>();
    scheduler.advance(1000);
    keyboard->clearRecorded();
    view->brightnessChanged(0.2);
    scheduler.advance(100);
    view->brightnessChanged(0.4);
    scheduler.advance(100);
    view->brightnessChanged(0.6);
    EXPECT_EQ(packetsOf(0xA6).size(), 1);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1493)), 51);
    scheduler.advance(200);
    ASSERT_EQ(packetsOf(0xA6).size(), 2);
    EXPECT_EQ(quint8(keyboard->configBlock().at(1493)), 153);
    scheduler.advance(1000);
    EXPECT_EQ(packetsOf(0xA6).size(), 2);
    delete view;
}

} // namespace
