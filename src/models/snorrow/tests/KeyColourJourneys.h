#pragma once

// What the per-key colour journeys of the keyboards on the SNorrow per-key
// light page share (the SNorrow keyboard, the Tamsk keyboard): a key's
// colour as the page's key grid and as the emulated keyboard's colour block
// see it, the user's steps (the key chosen on the grid, a swatch pressed),
// and the rows.
//
// The keyboard's profile has per-key lighting on; its colour block (flag 1)
// holds every LED dark. A change is the key at one LED chosen on the grid,
// then a swatch pressed; the write goes out as key reports off, per-key
// lighting on, the block's erase (0x0D), the block in 0x0E chunks of 54
// bytes, key reports on. The shared light rows refuse or silence the erase,
// so a keyboard that refuses keeps its block; the rows of a write that
// fails part way refuse a chunk after the erase was taken, and the block
// held before is written back.

#include "support/LightJourneys.h"

#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/KeyboardLightViewParts.h"
#include "kit/FunctionBtnView.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LightRows.h"
#include "models/snorrow/SNorrowKBCombineLightView.h"
#include "models/snorrow/SNorrowKBConfigVC.h"
#include "models/snorrow/SNorrowKBFunctionVC.h"
#include "models/snorrow/SNorrowKBLightKBDownView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include <QColor>
#include <QTest>

#include <memory>

struct KeyColourJourney {
    // Shows a tab of the keyboard's own profile from wherever the user is.
    std::function<bool(Journey &, FunctionType)> openTab;
    // The key grid's layout and the keyboard's colour block.
    KeyLayoutTable layout = KeyLayoutTable::Default;
    PavlinType edition = PavlinType::K_NorrowKB;
    // The LED of the key the journeys paint.
    int led = 20;
    // How many times the keyboard is sent an unanswered packet (the Tamsk
    // writes one again every second, five times).
    int sendings = 1;
};

inline constexpr qsizetype keyColourJourneyColoursAt = 9; // the LED colours in the colour block
inline constexpr quint32 keyColourJourneyErase = 0x0D;
inline constexpr quint32 keyColourJourneyChunk = 0x0E;
inline constexpr quint32 keyColourJourneyRead = 0x0F;
inline constexpr quint32 keyColourJourneyChunkSize = 54;

inline EmulatedSNorrowKeyboard *keyColourJourneyKeyboard(Journey &j) { return j.deviceAs<EmulatedSNorrowKeyboard>(); }

// The per-key editor when it is the one on show.
inline SNorrowKBSingleLightView *keyColourJourneyEditor(Journey &j)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    if (!f || !f->lightView || !f->lightView->isVisible())
        return nullptr;
    SNorrowKBSingleLightView *v = f->lightView->singlelightView();
    return v && v->isVisible() ? v : nullptr;
}

inline std::optional<KeyConfig> keyColourJourneyKey(const KeyColourJourney &kc, const SNorrowKBSingleLightView *v)
{
    for (KeyConfig k : v->keyGrid()->keys())
        if (keyLayoutInfo(kc.layout, k).position == kc.led)
            return k;
    return std::nullopt;
}

inline JourneyView keyColourJourneyView(const KeyColourJourney &kc)
{
    return {
        .name = QStringLiteral("the key's colour"),
        .page = [kc](Journey &j) -> JourneyValue {
            SNorrowKBSingleLightView *v = keyColourJourneyEditor(j);
            // A page that does not know the keyboard's block shows no colour.
            if (!v || v->blockUnknown())
                return std::nullopt;
            const auto key = keyColourJourneyKey(kc, v);
            if (!key)
                return QStringLiteral("(no key at LED %1)").arg(kc.led);
            return v->keyGrid()->keyColorText(*key);
        },
        .device = [kc](Journey &j) -> JourneyValue {
            EmulatedSNorrowKeyboard *k = keyColourJourneyKeyboard(j);
            if (!k || !k->isPlugged())
                return std::nullopt;
            const QByteArray c = k->colourBlock().mid(keyColourJourneyColoursAt + 3 * kc.led, 3);
            if (c.size() < 3)
                return std::nullopt;
            return QColor(quint8(c[0]), quint8(c[1]), quint8(c[2])).name();
        },
    };
}

// The keyboard's own profile as the profile page lists it, once its read
// is in (the page reads the keyboard each time it is shown).
inline JourneyView keyColourJourneyProfileShown()
{
    return {
        .name = QStringLiteral("the keyboard's profile listed"),
        .page = [](Journey &j) -> JourneyValue {
            auto *profiles = qobject_cast<SNorrowKBConfigVC *>(j.page());
            if (!profiles)
                return std::nullopt;
            return profiles->currentRows.isEmpty() ? QStringLiteral("(not read)")
                                                   : SNorrowKBConfigVC::nameOf(profiles->currentRows.first());
        },
    };
}

inline QString keyColourJourneySwatch(int index) { return QColor(KeyboardLightParts::swatchColours().at(index)).name(); }

// The key chosen (when it is not yet), then swatch `index` pressed.
inline void keyColourJourneyPaint(Journey &j, const KeyColourJourney &kc, int index)
{
    SNorrowKBSingleLightView *v = keyColourJourneyEditor(j);
    ASSERT_NE(v, nullptr);
    const auto key = keyColourJourneyKey(kc, v);
    ASSERT_TRUE(key.has_value());
    if (!v->keyGrid()->chosenKeys().contains(*key)) {
        QTest::mouseClick(v->keyGrid(), Qt::LeftButton, {}, v->keyGrid()->keyRect(*key).center().toPoint());
        j.idle();
    }
    j.click(static_cast<QWidget *>(v->swatches().at(index)));
}

// The keyboard's colour block: every LED dark, steady at 200.
inline void holdDarkKeyColours(Journey &j, const KeyColourJourney &kc)
{
    LEDCustomTheme theme;
    theme.brightness = 200;
    theme.colorFlag = 1;
    theme.type = 1;
    theme.color = QByteArray(3 * LEDCustomTheme::colourKeyCount(kc.edition), '\0');
    theme.isDone = 1;
    keyColourJourneyKeyboard(j)->setColourBlock(theme.toBytes(kc.edition));
}

inline void keyColourJourneyShowTab(Journey &j, FunctionType tab)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(tab));
}

// The key painted blue, then red, on a keyboard holding it dark.
inline LightJourney keyColourLightJourney(const KeyColourJourney &kc)
{
    return {
        .openLights = [kc](Journey &j) { return kc.openTab(j, FunctionType::light); },
        .showOtherTab = [](Journey &j) { keyColourJourneyShowTab(j, FunctionType::key); },
        .showLightTab = [](Journey &j) { keyColourJourneyShowTab(j, FunctionType::light); },
        .first = [kc](Journey &j) { keyColourJourneyPaint(j, kc, 2); },
        .firstHolds = keyColourJourneySwatch(2),
        .second = [kc](Journey &j) { keyColourJourneyPaint(j, kc, 0); },
        .secondHolds = keyColourJourneySwatch(0),
        .held = QStringLiteral("#000000"),
        .lightWrite = keyColourJourneyErase,
        .writesPerChange = 1,
        .expectLightTabIn =
            [](Journey &j, bool chinese) {
                auto *f = j.pageAs<SNorrowKBFunctionVC>();
                ASSERT_NE(f, nullptr);
                EXPECT_EQ(f->topView->selected(), FunctionType::light);
                SNorrowKBSingleLightView *v = keyColourJourneyEditor(j);
                ASSERT_NE(v, nullptr);
                EXPECT_EQ(v->effectRow()->leftLb->text() == QStringLiteral("效果"), chinese);
            },
        .view = keyColourJourneyView(kc),
    };
}

// The colour block's chunk at `offset` meets `fault` (its first `sendings`
// sendings); the erase and the chunks before it are taken.
inline void failKeyColourChunkAt(Journey &j, quint32 offset, EmulatedDevice::RequestFault fault, int sendings = 1)
{
    EmulatedSNorrowKeyboard *k = keyColourJourneyKeyboard(j);
    auto left = std::make_shared<int>(sendings);
    k->onOutput = [k, offset, fault, left](const QByteArray &report) {
        const auto p = k->packetOf(report);
        if (*left > 0 && p && p->cmd == keyColourJourneyChunk && p->offset == offset) {
            --*left;
            k->failRequests(keyColourJourneyChunk, 1, fault);
        }
    };
}

// A write the keyboard fails part way, the page left while the erase is
// answered, the keyboard gone after the erase. A chunk refused or
// unanswered once the erase took the block (the first, the painted key's,
// the last) has the block the keyboard held before written back: the key
// is dark again, one failure told, the block read back shown.
inline QList<JourneyRow> keyColourPartWriteRows(const KeyColourJourney &kc)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views{keyColourJourneyView(kc)};
    const QString erased = QStringLiteral("#ffffff");
    const QString blue = keyColourJourneySwatch(2);
    const QString dark = QStringLiteral("#000000");
    const quint32 keyChunk =
        quint32(keyColourJourneyColoursAt + 3 * kc.led) / keyColourJourneyChunkSize * keyColourJourneyChunkSize;
    const quint32 lastChunk = quint32(9 + 3 * LEDCustomTheme::colourKeyCount(kc.edition)) / keyColourJourneyChunkSize
                              * keyColourJourneyChunkSize;
    const auto paintBlueFailingAt = [kc](quint32 offset, Fault fault) {
        return [kc, offset, fault](Journey &j) {
            failKeyColourChunkAt(j, offset, fault, fault == Fault::Silent ? kc.sendings : 1);
            keyColourJourneyPaint(j, kc, 2);
        };
    };
    const JourneyStep paintedRed{.what = "the key painted red, taken",
                                 .act = [kc](Journey &j) { keyColourJourneyPaint(j, kc, 0); },
                                 .holds = keyColourJourneySwatch(0)};
    QList<JourneyRow> rows;
    for (const auto &[chunk, offset] :
         {std::pair{"the first", 0u}, std::pair{"the key's", keyChunk}, std::pair{"the last", lastChunk}})
        for (const auto &[how, fault] : {std::pair{"refused", Fault::Refuse}, std::pair{"unanswered", Fault::Silent}})
            rows.append({QStringLiteral("the erase taken, %1 chunk %2").arg(QLatin1String(chunk), QLatin1String(how)),
                         views,
                         {
                             {.what = QStringLiteral("the key painted blue, %1 chunk %2")
                                          .arg(QLatin1String(chunk), QLatin1String(how)),
                              .act = paintBlueFailingAt(offset, fault),
                              .outcome = JourneyOutcome::ToldFailure,
                              .holds = dark,
                              .toldOnce = true},
                             paintedRed,
                         }});
    return rows + QList<JourneyRow>{
        {"a chunk refused, then the read-back refused",
         views,
         {
             {.what = "the key painted blue, its chunk and the block's read refused",
              .act =
                  [paintBlueFailingAt, keyChunk](Journey &j) {
                      j.fail(keyColourJourneyRead, 1, Fault::Refuse);
                      paintBlueFailingAt(keyChunk, Fault::Refuse)(j);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = dark},
             paintedRed,
         }},
        {"a chunk refused, Back while the block is read back",
         {keyColourJourneyView(kc), keyColourJourneyProfileShown()},
         {
             {.what = "the key painted blue, its chunk refused; Back while the block is read back",
              .act =
                  [paintBlueFailingAt, keyChunk](Journey &j) {
                      j.fail(keyColourJourneyRead, 1, Fault::Late, 600);
                      paintBlueFailingAt(keyChunk, Fault::Refuse)(j);
                      for (qint64 waited = 0; j.device()->requestFaultsLeft(keyColourJourneyRead) > 0 && waited < 8000;
                           waited += 10)
                          j.scheduler().advance(10);
                      j.back();
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holdsEach = {dark, QStringLiteral("Home")},
              .toldOnce = true},
         }},
        {"a chunk refused, another change while the block is read back",
         views,
         {
             {.what = "the key painted blue, its chunk refused; red while the read-back is answered",
              .act =
                  [paintBlueFailingAt, keyChunk, kc](Journey &j) {
                      j.fail(keyColourJourneyRead, 1, Fault::Late, 600);
                      paintBlueFailingAt(keyChunk, Fault::Refuse)(j);
                      j.scheduler().advance(50);
                      keyColourJourneyPaint(j, kc, 0);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = keyColourJourneySwatch(0)},
         }},
        {"the light tab left while the erase is answered",
         views,
         {
             {.what = "the key painted blue, the key tab shown before the erase's answer",
              .act =
                  [kc](Journey &j) {
                      j.fail(keyColourJourneyErase, 1, Fault::Late, 300);
                      keyColourJourneyPaint(j, kc, 2);
                      j.scheduler().advance(100);
                      keyColourJourneyShowTab(j, FunctionType::key);
                  },
              .holds = blue},
             {.what = "the light tab again",
              .act = [](Journey &j) { keyColourJourneyShowTab(j, FunctionType::light); },
              .holds = blue},
         }},
        {"unplugged after the erase",
         views,
         {
             {.what = "the key painted blue, the keyboard leaves at the key's chunk",
              .act = paintBlueFailingAt(keyChunk, Fault::Unplug),
              .outcome = JourneyOutcome::Settled},
             {.what = "plugged again, the lights reopened",
              .act =
                  [kc](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(kc.openTab(j, FunctionType::light));
                  },
              .holds = erased},
         }},
    };
}

// A write still out when the user goes on: Back at once, the language
// switched, the keyboard unplugged. The write belongs to the keyboard: it runs
// to its end, and the page opened next shows what the keyboard holds.
inline QList<JourneyRow> keyColourOutlivesPageRows(const KeyColourJourney &kc)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views{keyColourJourneyView(kc)};
    const QString blue = keyColourJourneySwatch(2);
    const JourneyStep reopened{.what = "the lights reopened",
                               .act = [kc](Journey &j) { ASSERT_TRUE(kc.openTab(j, FunctionType::light)); },
                               .holds = blue};
    const auto paintBlueLate = [kc](quint32 kind, auto then) {
        return [kc, kind, then](Journey &j) {
            j.fail(kind, 1, Fault::Late, 300);
            keyColourJourneyPaint(j, kc, 2);
            j.scheduler().advance(60);
            then(j);
        };
    };
    const auto back = [](Journey &j) { j.back(); };
    return {
        {"Back while the erase is answered late",
         views,
         {{.what = "the key painted blue, Back before the erase's answer",
           .act = paintBlueLate(keyColourJourneyErase, back),
           .holds = blue},
          reopened}},
        {"Back while a chunk is answered late",
         views,
         {{.what = "the key painted blue, Back before the first chunk's answer",
           .act = paintBlueLate(keyColourJourneyChunk, back),
           .holds = blue},
          reopened}},
        {"the language switched while the erase is answered late",
         views,
         {{.what = "the key painted blue, English chosen before the erase's answer",
           .act = paintBlueLate(keyColourJourneyErase, [](Journey &j) { j.switchLanguage(QStringLiteral("en")); }),
           .holds = blue},
          {.what = "Chinese again",
           .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
           .holds = blue}}},
        {"unplugged while the erase is answered late, plugged again, reopened",
         views,
         {{.what = "the key painted blue, the keyboard unplugged before the erase's answer",
           .act = paintBlueLate(keyColourJourneyErase, [](Journey &j) { j.unplug(); }),
           .outcome = JourneyOutcome::Settled},
          {.what = "plugged again, the lights reopened",
           .act =
               [kc](Journey &j) {
                   j.device()->clearFaults();
                   j.replug();
                   j.idle();
                   ASSERT_TRUE(kc.openTab(j, FunctionType::light));
               },
           .outcome = JourneyOutcome::Settled}}},
    };
}

// Which editor the light tab shows ("custom": the per-key one, "preset":
// the effects); the keyboard holds no such setting (per-key lighting is
// switched on by the first write from the custom editor).
inline JourneyView keyColourEditorShownView()
{
    return {
        .name = QStringLiteral("the light editor shown"),
        .page = [](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<SNorrowKBFunctionVC>();
            if (!f || !f->lightView || !f->lightView->isVisible())
                return std::nullopt;
            if (keyColourJourneyEditor(j))
                return QStringLiteral("custom");
            return f->lightView->lightView()->isVisible() ? JourneyValue(QStringLiteral("preset")) : std::nullopt;
        },
        .device = [](Journey &) -> JourneyValue { return std::nullopt; },
    };
}

// The custom editor chosen on a keyboard whose lighting is an effect: a
// language switch relabels the page and leaves it on the custom editor.
inline QList<JourneyRow> keyColourEditorKeptRows()
{
    const auto chooseCustom = [](Journey &j) {
        auto *f = j.pageAs<SNorrowKBFunctionVC>();
        ASSERT_NE(f, nullptr);
        j.click(static_cast<QWidget *>(f->lightView->lightView()->customTab()));
    };
    return {
        {"custom chosen, then the language switched twice",
         {keyColourEditorShownView()},
         {{.what = "the custom tab", .act = chooseCustom, .holds = QStringLiteral("custom")},
          {.what = "English", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); },
           .holds = QStringLiteral("custom")},
          {.what = "Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
           .holds = QStringLiteral("custom")}}},
    };
}
