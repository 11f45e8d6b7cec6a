#pragma once

// One table body for the keyboards' controls refused: each control of a
// keyboard page is changed once while the keyboard refuses the write it
// sends; the page must then show what the keyboard holds (its view of the
// setting agrees with the keyboard's) and have told the user it failed.
// Each family lists its pages' controls; the rows come from here.

#include "support/Journey.h"
#include "support/KeyboardLightJourneys.h"

#include <QList>
#include <QString>

#include <functional>

struct KeyboardControlRefusal {
    QString control;
    // The keyboard's write kind for the control (its protocol's command
    // number), and how many of them the one change may send.
    quint32 write = 0;
    int writes = 1;
    // The user's change on the control (the page already open).
    std::function<void(Journey &)> change;
    // The setting as the page shows it and as the keyboard holds it.
    JourneyView view;
};

inline QList<JourneyRow> keyboardControlRefusalRows(const QList<KeyboardControlRefusal> &controls)
{
    QList<JourneyRow> rows;
    for (const KeyboardControlRefusal &c : controls)
        rows.append({c.control + QStringLiteral(" refused"),
                     {c.view},
                     {{.what = c.control + QStringLiteral(" changed, the keyboard refuses"),
                       .act =
                           [c](Journey &j) {
                               j.fail(c.write, c.writes, EmulatedDevice::RequestFault::Refuse);
                               c.change(j);
                           },
                       .outcome = JourneyOutcome::ToldFailure}}});
    return rows;
}

// The keyboard core's effect view's controls: the effect list, a preset
// swatch (where the keyboard takes colours), the brightness slider; each
// change sends the effect's record (`lightWrite`) and may send the current
// effect too. The keyboard holds the single effect.
inline QList<KeyboardControlRefusal> keyboardEffectControls(KeyboardEffectsOf effects, KeyboardBlockOf block,
                                                            quint32 lightWrite, bool colours)
{
    const JourneyView effect = keyboardEffectJourneyView(effects, block);
    const JourneyView single = singleEffectJourneyView(effects, block);
    QList<KeyboardControlRefusal> controls{
        {.control = "the effect list",
         .write = lightWrite,
         .writes = 2,
         .change = [effects](Journey &j) { chooseJourneyEffect(j, effects(j), 1); },
         .view = effect},
    };
    if (colours)
        controls.append({.control = "a preset swatch",
                         .write = lightWrite,
                         .writes = 2,
                         .change = [effects](Journey &j) { swatchJourney(j, effects(j), 2); },
                         .view = single});
    controls.append({.control = "the brightness slider",
                     .write = lightWrite,
                     .writes = 2,
                     .change = [effects](Journey &j) { halfBrightJourney(j, effects(j)); },
                     .view = single});
    return controls;
}
