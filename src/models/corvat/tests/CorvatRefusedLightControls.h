#pragma once

#include "models/corvat/CorvatLightView.h"

#include "support/RefusedControlChecks.h"

#include <QColor>

// The lighting tab's controls (Corvat, and the S_Gassin which shows the
// same tab) for the refused-control table. The rig's tab must be past the
// moment the colour picker starts taking colours.
namespace RefusedControls {

// The effect, the three themes and the 24 lights' colours, as the tab
// shows them.
inline QString lightText(FunctionTabPage *p)
{
    auto *t = qobject_cast<CorvatLightView *>(p);
    QString out = QString::number(int(t->rgbtype)) + QLatin1Char(' ') + t->effectTitle() + QLatin1Char(' ')
        + QString::fromLatin1(t->currentModel.dynamic.toBytes().toHex()) + QLatin1Char(' ')
        + QString::fromLatin1(t->currentModel.hotwheel.toBytes().toHex()) + QLatin1Char(' ')
        + QString::fromLatin1(t->currentModel.single.toBytes().toHex()) + QLatin1Char(' ') + t->pickerColor().name();
    for (const QColor &c : std::as_const(t->lightNubColors))
        out += QLatin1Char(' ') + c.name();
    return out;
}

// Each change is one step of the user's that writes; the controller runs
// the chase effect when the rig opens the tab.
inline QList<Control> lightControls()
{
    const auto li = [](FunctionTabPage *p) { return qobject_cast<CorvatLightView *>(p); };
    const FunctionType tab = FunctionType::light;
    // A colour other than the one the picker shows.
    const auto otherColour = [li](FunctionTabPage *p) {
        return li(p)->pickerColor() == QColor(Qt::green) ? QColor(Qt::magenta) : QColor(Qt::green);
    };
    return {
        {"light: the effect", tab,
         [li](FunctionTabPage *p) { li(p)->chooseEffect(li(p)->rgbtype == RGBType::dynamic ? 2 : 1); }, lightText},
        {"light: off", tab, [li](FunctionTabPage *p) { li(p)->choosePreset(); }, lightText},
        {"light: one colour per light", tab, [li](FunctionTabPage *p) { li(p)->chooseCustom(); }, lightText},
        {"light: the hotwheel speed", tab,
         [li](FunctionTabPage *p) { li(p)->speedChanged(li(p)->currentModel.hotwheel.speed == 14 ? 0.0 : 1.0); },
         lightText},
        {"light: the effect colour", tab, [li, otherColour](FunctionTabPage *p) { li(p)->colorPicked(otherColour(p)); },
         lightText},
        {"light: a preset colour", tab,
         [li](FunctionTabPage *p) { li(p)->swatchClicked(li(p)->pickerColor() == QColor(Qt::red) ? 2 : 0); },
         lightText},
        {"light: the brightness", tab,
         [li](FunctionTabPage *p) { li(p)->brightnessChanged(li(p)->pickerColor().valueF() > 0.5 ? 20 : 90); },
         lightText},
        {"light: one light's colour", tab,
         [li, otherColour](FunctionTabPage *p) {
             li(p)->leftRingSelected({3});
             li(p)->colorPicked(otherColour(p));
         },
         lightText},
    };
}

// `r` for the lighting tab: the controller `device` runs the chase effect,
// and the tab `open` makes is past the moment its colour picker starts
// taking colours (`wait`).
template <typename Controller>
Rig lightRig(Controller *device, Rig r, std::function<FunctionTabPage *(FunctionType)> open,
             std::function<void(qint64)> wait)
{
    device->setLightMode(int(RGBType::dynamic));
    r.open = [open, wait](FunctionType type) -> FunctionTabPage * {
        FunctionTabPage *t = open(type);
        wait(1000);
        return t;
    };
    return r;
}

// The lighting tab's rig for checkUnread over `device` (an emulated
// controller that answers the light-mode query): the query refused until
// the tab reads again.
template <typename Controller>
UnreadRigOn<FunctionTabPage> lightUnreadRig(Controller *device, std::function<void()> settle)
{
    UnreadRigOn<FunctionTabPage> unread;
    unread.failRead = [device, settle](FunctionTabPage *p) {
        device->failRequests(EmulatedDevice::anyKind, 100, EmulatedDevice::RequestFault::Refuse);
        p->tabShown();
        settle();
        device->clearFaults();
        EXPECT_TRUE(qobject_cast<CorvatLightView *>(p)->modeUnread()) << "the light mode's read failed";
    };
    unread.readAgain = [](FunctionTabPage *p) -> BaseButton * {
        return qobject_cast<CorvatLightView *>(p)->readAgainButton();
    };
    unread.unreadText = CorvatLightView::unreadText();
    return unread;
}

} // namespace RefusedControls
