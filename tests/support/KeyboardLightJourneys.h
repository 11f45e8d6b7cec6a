#pragma once

// What the light journeys of the keyboards whose light tab is the keyboard
// core's effect view share: the user's steps on the view (an effect chosen
// from its list, a preset swatch, the brightness slider) and two views of
// a setting, as the effect view shows it and as the keyboard's
// configuration block holds it (the current effect at 1482; the single
// effect's brightness, colour flag and colour at 1488).

#include "support/LightJourneys.h"

#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/LightStats.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KImageButtons.h"
#include "kit/KSelectButtons.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "kit/SelectTableView.h"

#include <QColor>
#include <QPointer>

// The effect view on show (nothing when the light tab or the view is not).
using KeyboardEffectsOf = std::function<KeyboardLightEffectView *(Journey &)>;
// The configuration block the emulated keyboard holds (nothing while it is
// not plugged).
using KeyboardBlockOf = std::function<std::optional<QByteArray>(Journey &)>;

// The effect list opened and the row of the keyboard's effect `number`
// taken. The click runs the clock: the view may go meanwhile (its keyboard
// left, the page closed), which fails the step.
inline void chooseJourneyEffect(Journey &j, KeyboardLightEffectView *v, int number)
{
    ASSERT_NE(v, nullptr);
    const QPointer<KeyboardLightEffectView> view(v);
    j.click(static_cast<QWidget *>(v->effectRow()->selectBtn));
    ASSERT_FALSE(view.isNull()) << "the effect view went while its list was opened (did the keyboard leave?)";
    ASSERT_TRUE(view->effectList()->isVisible());
    view->effectList()->clickHandle(number);
}

// The brightness slider pressed at its middle.
inline void halfBrightJourney(Journey &j, KeyboardLightEffectView *v)
{
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->brightnessRow()->kSlider));
}

// The preset swatch `index` pressed (2: blue).
inline void swatchJourney(Journey &j, KeyboardLightEffectView *v, int index)
{
    ASSERT_NE(v, nullptr);
    j.click(static_cast<QWidget *>(v->swatches().at(index)));
}

inline QString journeyColourText(const SHColorStruct &c) { return QColor(c.r, c.g, c.b).name(); }

// The keyboard's number of the effect in force.
inline JourneyView keyboardEffectJourneyView(KeyboardEffectsOf effects, KeyboardBlockOf block)
{
    constexpr qsizetype effectAt = 1482;
    return {
        .name = QStringLiteral("light effect"),
        .page = [effects](Journey &j) -> JourneyValue {
            KeyboardLightEffectView *v = effects(j);
            if (!v)
                return std::nullopt;
            return QString::number(v->numberOfEffect(v->lightStats().lightType));
        },
        .device = [block](Journey &j) -> JourneyValue {
            const auto b = block(j);
            if (!b || b->size() <= effectAt)
                return std::nullopt;
            return QString::number(quint8(b->at(effectAt)));
        },
    };
}

// The single effect's brightness (0-255) and colour.
inline JourneyView singleEffectJourneyView(KeyboardEffectsOf effects, KeyboardBlockOf block)
{
    constexpr qsizetype singleAt = 1488;
    return {
        .name = QStringLiteral("single effect brightness and colour"),
        .page = [effects](Journey &j) -> JourneyValue {
            KeyboardLightEffectView *v = effects(j);
            if (!v || v->lightStats().lightType != LED_THEME_TYPE::SINGLE || !v->lightStats().color)
                return std::nullopt;
            return QStringLiteral("%1 %2").arg(v->lightStats().brightness).arg(journeyColourText(*v->lightStats().color));
        },
        .device = [block](Journey &j) -> JourneyValue {
            const auto b = block(j);
            if (!b || b->size() < singleAt + 5)
                return std::nullopt;
            const QByteArray s = b->mid(singleAt, 5);
            return QStringLiteral("%1 %2").arg(quint8(s[0])).arg(
                journeyColourText({quint8(s[2]), quint8(s[3]), quint8(s[4])}));
        },
    };
}

// The key-reaction effect's echo colour: as the effect view shows it (its
// picker, while key reaction is the effect shown; the colour the view would
// send beside it when they differ) and as the keyboard's record holds it
// (1510: brightness, speed, colour flag, background, echo colour).
inline JourneyView keyReactionColourJourneyView(KeyboardEffectsOf effects, KeyboardBlockOf block)
{
    constexpr qsizetype echoAt = 1510 + 6;
    return {
        .name = QStringLiteral("key reaction colour"),
        .page = [effects](Journey &j) -> JourneyValue {
            KeyboardLightEffectView *v = effects(j);
            if (!v || v->lightStats().lightType != LED_THEME_TYPE::KEY_RESONANCE || !v->picker()->isVisible())
                return std::nullopt;
            const QString shown = v->picker()->color.name();
            const std::optional<SHColorStruct> sent = v->lightStats().echoColor;
            if (!sent || journeyColourText(*sent) == shown)
                return shown;
            return QStringLiteral("%1 (sends %2)").arg(shown, journeyColourText(*sent));
        },
        .device = [block](Journey &j) -> JourneyValue {
            const auto b = block(j);
            if (!b || b->size() < echoAt + 3)
                return std::nullopt;
            return journeyColourText({quint8(b->at(echoAt)), quint8(b->at(echoAt + 1)), quint8(b->at(echoAt + 2))});
        },
    };
}

// Key reaction (1) chosen, then the blue swatch: the keyboard's record
// carries blue as its echo colour, and the page shows it after another tab
// and after the light tab is opened again; the swatch refused, the page
// shows the colour the keyboard kept. `l` says how the tab opens and which
// request a light record is.
inline QList<JourneyRow> keyReactionSwatchRows(const LightJourney &l, KeyboardEffectsOf effects, KeyboardBlockOf block)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views{keyReactionColourJourneyView(effects, block)};
    const JourneyStep keyReaction{.what = QStringLiteral("key reaction chosen"),
                                  .act = [effects](Journey &j) { chooseJourneyEffect(j, effects(j), 1); }};
    const QString blue = QStringLiteral("#0000ff");
    return {
        {"key reaction: a swatch, another tab, reopened",
         views,
         {
             keyReaction,
             {.what = "the blue swatch", .act = [effects](Journey &j) { swatchJourney(j, effects(j), 2); }, .holds = blue},
             {.what = "another tab, the light tab again",
              .act =
                  [l](Journey &j) {
                      l.showOtherTab(j);
                      l.showLightTab(j);
                  },
              .holds = blue},
             {.what = "the light tab opened again", .act = [l](Journey &j) { ASSERT_TRUE(l.openLights(j)); }, .holds = blue},
         }},
        {"key reaction: the swatch refused",
         views,
         {
             keyReaction,
             {.what = "the blue swatch, refused",
              .act =
                  [effects, l](Journey &j) {
                      j.fail(l.lightWrite, 1, Fault::Refuse);
                      swatchJourney(j, effects(j), 2);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .faultsMet = {l.lightWrite}},
         }},
    };
}

// A keyboard's light journey on its function page `Page` (a tab bar
// `topView`): `openTab` shows a tab of the keyboard's own profile from
// wherever the user is, `effects` is the effect view on show; a change
// sends `writesPerChange` light writes of kind `write`. After a language
// switch the light tab is still shown and marked, its titles in the
// language chosen.
template <class Page>
LightJourney keyboardLightJourney(std::function<bool(Journey &, FunctionType)> openTab, KeyboardEffectsOf effects,
                                  JourneyView view, quint32 write, int writesPerChange)
{
    const auto showTab = [](FunctionType tab) {
        return [tab](Journey &j) {
            Page *f = j.pageAs<Page>();
            ASSERT_NE(f, nullptr);
            j.click(f->topView->button(tab));
        };
    };
    return {
        .openLights = [openTab](Journey &j) { return openTab(j, FunctionType::light); },
        .showOtherTab = showTab(FunctionType::key),
        .showLightTab = showTab(FunctionType::light),
        .lightWrite = write,
        .writesPerChange = writesPerChange,
        .expectLightTabIn =
            [effects](Journey &j, bool chinese) {
                Page *f = j.pageAs<Page>();
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->topView->selected(), FunctionType::light);
                KeyboardLightEffectView *v = effects(j);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->effectRow()->leftLb->text() == QStringLiteral("效果"), chinese);
            },
        .view = std::move(view),
    };
}

// The effect chosen, breathing (6) then ripple (7), on a keyboard holding
// the single effect (3).
inline LightJourney effectChoiceJourney(LightJourney l, KeyboardEffectsOf effects)
{
    l.first = [effects](Journey &j) { chooseJourneyEffect(j, effects(j), 6); };
    l.firstHolds = QStringLiteral("6");
    l.second = [effects](Journey &j) { chooseJourneyEffect(j, effects(j), 7); };
    l.secondHolds = QStringLiteral("7");
    l.held = QStringLiteral("3");
    return l;
}

// The single effect, held at full brightness in white: blue, then the
// brightness slider's middle (where it falls is the page's measure: after
// it the views only have to agree).
inline LightJourney singleEffectJourney(LightJourney l, KeyboardEffectsOf effects)
{
    l.first = [effects](Journey &j) { swatchJourney(j, effects(j), 2); };
    l.firstHolds = QStringLiteral("255 #0000ff");
    l.second = [effects](Journey &j) { halfBrightJourney(j, effects(j)); };
    l.held = QStringLiteral("255 #ffffff");
    return l;
}

// The single effect's brightness (0-255), and its colour, each alone.
inline JourneyView singleEffectPartJourneyView(KeyboardEffectsOf effects, KeyboardBlockOf block, bool brightness)
{
    constexpr qsizetype singleAt = 1488;
    return {
        .name = brightness ? QStringLiteral("single effect brightness") : QStringLiteral("single effect colour"),
        .page = [effects, brightness](Journey &j) -> JourneyValue {
            KeyboardLightEffectView *v = effects(j);
            if (!v || v->lightStats().lightType != LED_THEME_TYPE::SINGLE || !v->lightStats().color)
                return std::nullopt;
            return brightness ? QString::number(v->lightStats().brightness) : journeyColourText(*v->lightStats().color);
        },
        .device = [block, brightness](Journey &j) -> JourneyValue {
            const auto b = block(j);
            if (!b || b->size() < singleAt + 5)
                return std::nullopt;
            const QByteArray s = b->mid(singleAt, 5);
            return brightness ? QString::number(quint8(s[0]))
                              : journeyColourText({quint8(s[2]), quint8(s[3]), quint8(s[4])});
        },
    };
}

// What a keyboard's effect view offers its tables: whether it takes
// colours (the preset swatches), and two effects of its list besides the
// single one (3): `another`, and `lateFirst`, chosen before it while the
// keyboard answers late; how the user goes home from its pages (none: back
// buttons until there).
struct KeyboardEffectViewOffer {
    bool colours = true;
    int another = 6;
    int lateFirst = 7;
    std::function<void(Journey &)> home = {};
};

// The tables of a keyboard whose light tab is the effect view, on a
// keyboard holding the single effect (3) at full brightness in white
// (`l` says how the tab opens and which request a light record is; `kind`
// is the keyboard's card):
//   - the single effect's colour (the blue swatch) and brightness (the
//     slider's middle: 126) write separately: each refused while the other
//     is changed, both orders; without colours, the brightness and then
//     another effect (the brightness is the effect's in force, so the
//     effect first would carry it away);
//   - the brightness waits for the user's pause: then the language
//     switched, Back, or another effect chosen at once;
//   - two effects chosen, the first answered late (1 s), then Back or the
//     language switched at once: the second reaches the keyboard;
//   - an effect refused after the page was left: told once on the page
//     shown.
inline QList<JourneyRow> keyboardEffectViewTables(const LightJourney &l, KeyboardEffectsOf effects,
                                                  KeyboardBlockOf block, DeviceType kind, const QString &name,
                                                  const KeyboardEffectViewOffer &offer = {})
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting colour{
        .view = singleEffectPartJourneyView(effects, block, false),
        .start = QStringLiteral("#ffffff"),
        .changed = QStringLiteral("#0000ff"),
        .change = [effects](Journey &j) { swatchJourney(j, effects(j), 2); },
        .writeKind = l.lightWrite,
    };
    const OutlivingSetting brightness{
        .view = singleEffectPartJourneyView(effects, block, true),
        .start = QStringLiteral("255"),
        .changed = QStringLiteral("126"),
        .change = [effects](Journey &j) { halfBrightJourney(j, effects(j)); },
        .writeKind = l.lightWrite,
    };
    const JourneyView effectView = keyboardEffectJourneyView(effects, block);
    const int another = offer.another;
    const OutlivingSetting effect{
        .view = effectView,
        .start = QStringLiteral("3"),
        .changed = QString::number(another),
        .change = [effects, another](Journey &j) { chooseJourneyEffect(j, effects(j), another); },
        .writeKind = l.lightWrite,
    };
    // `lateFirst` answered a second late, `another` chosen while it is out.
    const OutlivingSetting twoEffects{
        .view = effectView,
        .start = QStringLiteral("3"),
        .changed = QString::number(another),
        .change =
            [effects, l, offer](Journey &j) {
                j.fail(l.lightWrite, 1, Fault::Late, 1000);
                chooseJourneyEffect(j, effects(j), offer.lateFirst);
                chooseJourneyEffect(j, effects(j), offer.another);
            },
        .writeKind = l.lightWrite,
    };
    OutlivingJourney o{
        .name = name,
        .kind = kind,
        .first = offer.colours ? colour : brightness,
        .reopen = [l](Journey &j) { ASSERT_TRUE(l.openLights(j)); },
        .reopensFromHome = true,
        .home = offer.home,
    };
    // In the pairs, the brightness is changed once its record is out (it
    // waits for the user's pause first).
    OutlivingSetting brightnessOut = brightness;
    brightnessOut.change = [effects, l](Journey &j) {
        halfBrightJourney(j, effects(j));
        awaitNextFaultMet(j, l.lightWrite);
    };
    QList<JourneyRow> rows;
    if (offer.colours) {
        rows += refusalPairTable(o, {{QStringLiteral("colour"), colour}, {QStringLiteral("brightness"), brightnessOut}});
    } else {
        OutlivingJourney pair = o;
        pair.name = name + QStringLiteral(": brightness then effect");
        pair.first = brightnessOut;
        pair.second = effect;
        rows += refusalPairRows(pair);
    }
    const AtOnce anotherEffect{QStringLiteral("another effect chosen"),
                               [effects, another](Journey &j) { chooseJourneyEffect(j, effects(j), another); }};
    OutlivingJourney waiting = o;
    waiting.name = name + QStringLiteral(": brightness");
    waiting.first = brightness;
    rows += waitingChangeRows(waiting, {languageSwitchedAtOnce(), leftAtOnce(waiting), anotherEffect});
    waiting.name = name + QStringLiteral(": two effects, the first answered late");
    waiting.first = twoEffects;
    rows += waitingChangeRows(waiting, {leftAtOnce(waiting), languageSwitchedAtOnce()});
    OutlivingJourney refused = o;
    refused.name = name + QStringLiteral(": effect");
    refused.first = effect;
    rows += refusedAfterLeavingRows(refused, QStringLiteral("灯光保存失败"));
    return rows;
}
