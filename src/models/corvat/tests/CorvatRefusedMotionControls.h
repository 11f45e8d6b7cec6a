/*
 * Builds a table of motion tab changes, each paired with the same text snapshot of the page. The
 * changes are lambdas that read the tab's record when run, not when the table is built, so each
 * picks its value from what the tab holds at that moment.
 */
#pragma once

#include "models/corvat/CorvatGyroscopeTab.h"

#include "gamepad/views/CustomImageView.h"
#include "kit/LightRows.h"
#include "support/RefusedControlChecks.h"

#include <QLabel>

// The motion tab's controls (Corvat, and the S_Gassin which shows the same
// tab) for the refused-control table.
namespace RefusedControls {

// Joins the record's bytes with what the widgets display, so a label or picture out of step with
// the record still alters the text. isVisibleTo(t) counts the panel even while the tab itself is
// off screen. `p` must be a CorvatGyroscopeTab, as the cast's result is used unchecked.
inline QString motionText(FunctionTabPage *p)
{
    auto *t = qobject_cast<CorvatGyroscopeTab *>(p);
    const QByteArray record = t->record().toBytes().toHex();
    return QString::fromLatin1(record) + QLatin1Char(' ') + t->keyPicture()->baseImageName + QLatin1Char(' ')
        + t->sensitivityRow()->rightLb->text() + QLatin1Char('/') + t->deadZoneRow()->rightLb->text()
        + (t->activationPanel()->isVisibleTo(t) ? QStringLiteral(" panels") : QString());
}

inline QList<Control> motionControls()
{
    const auto gy = [](FunctionTabPage *p) { return qobject_cast<CorvatGyroscopeTab *>(p); };
    const FunctionType tab = FunctionType::gyroscope;
    // Each change picks a value other than the one the record holds.
    return {
        {"motion: the effect (right or left stick)", tab,
         [gy](FunctionTabPage *p) { gy(p)->chooseMapping(gy(p)->record().mappingType == 1 ? 2 : 1); }, motionText},
        {"motion: the activation way", tab,
         [gy](FunctionTabPage *p) { gy(p)->chooseTriggerMode(gy(p)->record().triggerMode == 1 ? 1 : 0); },
         motionText},
        {"motion: the activation key", tab,
         [gy](FunctionTabPage *p) {
             // Compares the whole mask, not one bit: exactly 0x2000 moves to B, while any other
             // value, 0 included, moves to A.
             const bool isA = gy(p)->record().keysMap == 0x2000;
             gy(p)->chooseKey(isA ? CorvatKeyType::Key_B : CorvatKeyType::Key_A);
         },
         motionText},
        {"motion: sensitivity", tab,
         [gy](FunctionTabPage *p) { gy(p)->setSensitivity(gy(p)->record().sensitivity == 5 ? 0.8 : 0.5); },
         motionText},
        {"motion: dead zone", tab,
         [gy](FunctionTabPage *p) { gy(p)->setDeadZone(gy(p)->record().deadCompensate == 50 ? 0.8 : 0.5); },
         motionText},
    };
}

} // namespace RefusedControls
