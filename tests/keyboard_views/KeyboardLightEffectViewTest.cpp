#include "KeyboardLightFixture.h"

#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "keyboard/views/LightStats.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KOpenConfigView.h"
#include "kit/LightRows.h"

namespace {

class KeyboardLightEffectViewTest : public KeyboardLightTest
{
protected:
    void SetUp() override
    {
        KeyboardLightTest::SetUp();
        KeyboardMappingInfo &p = KSaveKeyData::shared().pavlinKbConfig;
        p.keyResonanceTheme = {10, 2, 1, {0, 0, 0}, {1, 2, 3}};
        p.starlightTheme = {20, 3, 70, 1, {0, 0, 0}, {4, 5, 6}};
        p.singleTheme = {30, 1, {7, 8, 9}};
        p.loopTheme = {200, 3};
        p.colorRippleTheme = {40, 5, 2};
        p.breathingTheme = {50, 6, 1, {10, 11, 12}};
        p.rippleTheme = {60, 7, 1, {13, 14, 15}};
        KSaveKeyData::shared().currentPavlinKbConfig = p;
    }
    KeyboardLightEffectView *showView()
    {
        auto *v = new KeyboardLightEffectView(&hub, &host);
        v->setGeometry(0, 0, 1200, 500);
        host.show();
        v->show();
        advance(2000);
        keyboard->clearRecorded();
        return v;
    }
};

// Choosing an effect sends only the current-effect byte; an upload then
// sends per-key lighting off and the effect's theme record at its offset.
TEST_F(KeyboardLightEffectViewTest, EffectRecordsGoToTheirOffsets)
{
    struct Case {
        int code;
        const char *record; // after per-key lighting off; empty: none
    };
    const QList<Case> cases = {
        {0, ""},
        {1, "A6 00 09 00 E6 05 00 00 0A 02 01 00 00 00 01 02 03"},
        {2, "A6 00 0A 00 EF 05 00 00 FF 03 46 01 00 00 00 04 05 06"},
        {3, "A6 00 05 00 D0 05 00 00 1E 01 07 08 09"},
        {4, "A6 00 02 00 D5 05 00 00 C8 03"},
        {5, "A6 00 03 00 D7 05 00 00 28 05 02"},
        {6, "A6 00 06 00 DA 05 00 00 32 06 01 0A 0B 0C"},
        {7, "A6 00 06 00 E0 05 00 00 3C 07 01 00 00 00"},
    };
    auto *v = showView();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        keyboard->clearRecorded();
        v->effectChosen(c.code);
        advance(0);
        QByteArray current = hexBytes("A6 00 01 00 CA 05 00 00");
        current.append(char(c.code));
        EXPECT_EQ(packets(), QList<QByteArray>{current});
        keyboard->clearRecorded();
        advance(400);
        v->uploadLightStats();
        advance(0);
        QList<QByteArray> expected{hexBytes("A8 00 01 00 F9 05 00 00 00")};
        if (*c.record)
            expected.append(hexBytes(c.record));
        EXPECT_EQ(packets(), expected);
        EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.currentColorTheme, c.code);
        advance(1000);
    }
}

// "Solid" with the keyboard's own profile: exactly one command.
TEST_F(KeyboardLightEffectViewTest, ChoosingSolidSendsOnlyTheEffect)
{
    auto *v = showView();
    v->effectChosen(3);
    advance(3000);
    EXPECT_EQ(packets(), QList<QByteArray>{hexBytes("A6 00 01 00 CA 05 00 00 03")});
}

// A stored profile: choosing an effect only changes its current effect.
TEST_F(KeyboardLightEffectViewTest, StoredProfileChangesOnlyTheCurrentEffect)
{
    KSaveKeyData::shared().isNeedSync = false;
    auto *v = showView();
    v->effectChosen(4);
    v->brightnessChanged(0.2);
    advance(3000);
    EXPECT_TRUE(packets().isEmpty());
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.currentColorTheme, 4);
}

// Starlight goes out at brightness 255 while the profile keeps the
// slider's value; the star slider at 0.5 gives 53.
TEST_F(KeyboardLightEffectViewTest, StarlightAlwaysSendsFullBrightness)
{
    auto *v = showView();
    v->effectChosen(2);
    advance(1000);
    keyboard->clearRecorded();
    v->brightnessChanged(0.4);
    v->starCountChanged(0.5);
    advance(600);
    const QList<QByteArray> records = packetsOf(0xA6);
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(quint8(records.first().at(8)), 255);
    EXPECT_EQ(quint8(records.first().at(10)), 53);
    EXPECT_EQ(KSaveKeyData::shared().pavlinKbConfig.starlightTheme.brightness, 102);
    EXPECT_EQ(KSaveKeyData::shared().pavlinKbConfig.starlightTheme.number, 53);
    EXPECT_EQ(v->brightnessRow()->rightLb->text(), QStringLiteral("40%"));
}

// A swatch sets the colour the effect shown sends: the echo colour of key
// reaction and starlight, the effect colour of the single and breathing
// effects.
TEST_F(KeyboardLightEffectViewTest, SwatchSetsTheColourTheEffectSends)
{
    struct Case {
        int code;
        int colourAt; // where the record's colour starts
    };
    const QColor swatch(KeyboardLightParts::swatchColours().at(0));
    QByteArray sent;
    sent.append(char(swatch.red())).append(char(swatch.green())).append(char(swatch.blue()));
    auto *v = showView();
    for (const Case &c : {Case{1, 14}, Case{2, 15}, Case{3, 10}, Case{6, 11}}) {
        SCOPED_TRACE(c.code);
        v->effectChosen(c.code);
        advance(1000);
        keyboard->clearRecorded();
        v->swatchPressed(0);
        advance(0);
        const QList<QByteArray> records = packetsOf(0xA6);
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records.first().mid(c.colourAt, 3), sent);
        EXPECT_EQ(v->picker()->color.rgb(), swatch.rgb());
        advance(1000);
    }
}

// Edits of two sliders 0.2 s apart: the first is written 0.5 s after it,
// the second, inside the 0.3 s interval, when the interval ends.
TEST_F(KeyboardLightEffectViewTest, TrailingWriteAfterTheThrottle)
{
    auto *v = showView();
    v->effectChosen(4);
    advance(1000);
    keyboard->clearRecorded();
    QList<qint64> records;
    const qint64 start = scheduler.now();
    keyboard->onOutput = [&](const QByteArray &r) {
        if (r.size() > 2 && quint8(r.at(2)) == 0xA6)
            records.append(scheduler.now() - start);
    };
    v->brightnessChanged(0.5);
    advance(200);
    v->speedChanged(1.0);
    advance(2000);
    keyboard->onOutput = nullptr;
    EXPECT_EQ(records, (QList<qint64>{500, 801}));
    EXPECT_EQ(packetsOf(0xA6).last(), hexBytes("A6 00 02 00 D5 05 00 00 7F 01"));
}

// A write 0.6 s or more after the show checks the enable byte 0.5 s later;
// a 0 puts the configuration overlay over the window.
TEST_F(KeyboardLightEffectViewTest, DisabledConfigurationRaisesTheOverlay)
{
    auto *v = showView();
    v->effectChosen(4);
    advance(400);
    v->uploadLightStats();
    advance(499);
    EXPECT_TRUE(packetsOf(0x02).isEmpty());
    advance(100);
    EXPECT_EQ(packetsOf(0x02), QList<QByteArray>{hexBytes("02 00 01 00 24 00 00 00")});
    EXPECT_EQ(host.findChildren<KKBOpenConfigView *>().size(), 1);
}

// A fresh view shows the stored effect; colour ripple shows its direction.
TEST_F(KeyboardLightEffectViewTest, ShowsTheStoredEffect)
{
    KSaveKeyData::shared().pavlinKbConfig.currentColorTheme = 5;
    auto *v = showView();
    EXPECT_EQ(v->lightStats().lightType, LED_THEME_TYPE::COLOR_RIPPLE);
    EXPECT_TRUE(v->rippleRow()->isVisibleTo(v));
    EXPECT_FALSE(v->centerPanel()->isVisibleTo(v));
    EXPECT_TRUE(v->speedRow()->isVisibleTo(v));
    EXPECT_FALSE(v->starRow()->isVisibleTo(v));
    // Showing, and repainting, send nothing.
    v->repaint();
    (void)host.grab();
    advance(1000);
    EXPECT_EQ(packets(), QList<QByteArray>{});
}

// Without a keyboard nothing is sent, yet the profiles take the edit.
TEST_F(KeyboardLightEffectViewTest, NoKeyboardStillUpdatesTheProfiles)
{
    auto *v = showView();
    unplug(keyboard);
    keyboard->clearRecorded();
    v->effectChosen(4);
    advance(400);
    v->brightnessChanged(1.0);
    advance(2000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(KSaveKeyData::shared().pavlinKbConfig.loopTheme.brightness, 255);
    EXPECT_EQ(KSaveKeyData::shared().currentPavlinKbConfig.loopTheme.brightness, 255);
}

// The working values of each effect taken from a profile.
TEST(LightStats, FromTheProfilesRecords)
{
    KeyboardMappingInfo p;
    p.starlightTheme.number = 180;
    p.singleTheme = {30, 0, {7, 8, 9}};
    p.colorRippleTheme = {40, 5, 2};
    EXPECT_FALSE(lightStatsForTheme(8, p));
    const LightStats none = *lightStatsForTheme(0, p);
    EXPECT_EQ(none.brightness, 9);
    EXPECT_EQ(none.themeType, 1);
    EXPECT_EQ(none.number, 50);
    EXPECT_EQ(lightStatsForTheme(2, p)->number, 100);
    const LightStats single = *lightStatsForTheme(3, p);
    EXPECT_EQ(single.colorFlag, 1);
    EXPECT_EQ(single.speed, 0);
    EXPECT_EQ(single.color, (SHColorStruct{7, 8, 9}));
    EXPECT_EQ(lightStatsForTheme(5, p)->themeType, 2);
    EXPECT_FALSE(lightStatsForTheme(4, p)->color);
}

// An absent effect colour goes out as white; key echo and starlight without
// an echo colour send no record.
TEST(LightStats, PayloadOfAbsentColours)
{
    LightStats s = LightStats::fallback();
    s.lightType = LED_THEME_TYPE::SINGLE;
    s.brightness = 100;
    EXPECT_EQ(lightThemePayload(s), hexBytes("64 01 FF FF FF"));
    s.lightType = LED_THEME_TYPE::BREATHING;
    EXPECT_EQ(lightThemePayload(s), hexBytes("64 05 01 FF FF FF"));
    for (auto t : {LED_THEME_TYPE::KEY_RESONANCE, LED_THEME_TYPE::STARLIGHT, LED_THEME_TYPE::NONE}) {
        s.lightType = t;
        EXPECT_FALSE(lightThemePayload(s));
    }
}

} // namespace

namespace {

// Shown again in the per-key editor's place, the view writes the current
// effect once more; shown again otherwise (a tab, the page re-entered), it
// writes nothing.
TEST_F(KeyboardLightEffectViewTest, ShownAgainWritesTheCurrentEffectOnlyAfterThePerKeyEditor)
{
    KSaveKeyData::shared().pavlinKbConfig.currentColorTheme = 4;
    auto *v = showView();
    v->hide();
    v->show();
    advance(0);
    EXPECT_TRUE(packetsOf(0xA6).isEmpty());
    v->hide();
    v->sendEffectWhenShownAgain();
    v->show();
    advance(0);
    EXPECT_EQ(packetsOf(0xA6), QList<QByteArray>{hexBytes("A6 00 02 00 D5 05 00 00 C8 03")});
}

} // namespace
