#pragma once

// One table body for the keyboards' controls refused: each control of a
// keyboard page is changed once while the keyboard refuses the write it
// sends; the page must then show what the keyboard holds (its view of the
// setting agrees with the keyboard's) and have told the user it failed.
// Each family lists its pages' controls; the rows come from here.

#include "support/Journey.h"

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
