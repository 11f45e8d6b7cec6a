#pragma once

// Controllers plugged beside a journey's own (OutlivingJourneys.h), each
// reached through its own card and given a change of its key map while the
// first device's write is still out. Shared by the families whose rows
// put one of them beside their own controller.

#include "support/OutlivingJourneys.h"

#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket_pro/PlinketProKeyType.h"

// A PlinketPro: its card opens the mapping tab; its A key (the picture's
// button of the B position) is made to send L.
inline OutlivingBeside plinketProBeside()
{
    return {
        .emulator = QStringLiteral("plinketpro"),
        .kind = DeviceType::S_PlinketPro,
        .reopen = [](Journey &) {},
        .change = [](Journey &j) {
            j.click(QStringLiteral("plinketProKey_%1").arg(int(PlinketProKeyType::Key_B)));
            j.click(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_L1)));
            j.click(QStringLiteral("pickerConfirm"));
        },
        .writeKind = 1,
    };
}

// A Plinket: its card opens the profile list; once read (at most
// `listWaitMs`), its first profile opened, its A key made to send X.
inline OutlivingBeside plinketBeside(qint64 listWaitMs = 2000)
{
    return {
        .emulator = QStringLiteral("plinket"),
        .kind = DeviceType::S_Plinket,
        .reopen = [listWaitMs](Journey &j) {
            // Its profile list is read first (a while of reads of its
            // block).
            for (qint64 waited = 0; !j.find(QStringLiteral("Arcade")) && waited < listWaitMs; waited += 50)
                j.shell().settle(50);
            j.click(QStringLiteral("Arcade"));
            j.idle();
        },
        .change = [](Journey &j) {
            j.click(QStringLiteral("plinketKey_Key_A"));
            j.click(QStringLiteral("chooseKey_") + PlinketChooseKeyView::keyName(PlinketXboxKeyType::Key_X));
        },
        .writeKind = 1,
    };
}

// Of a journey's outliving rows, those of its devices beside.
inline QList<JourneyRow> besideRowsOnly(QList<JourneyRow> rows)
{
    rows.removeIf([](const JourneyRow &r) { return !r.name.contains(QStringLiteral(" beside)")); });
    return rows;
}
