#pragma once

#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/FunctionTabPage.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>

// One table over the controls of a family's controller pages: each control
// changed by the user while the controller refuses the write shows again
// what the controller holds, the controller is left as it was and the
// failure is told once. A family lists its controls (the shared tabs'
// rows come from sharedTabControls) and says how its rig opens a tab,
// refuses the next write and waits for it to end.
namespace RefusedControls {

// A control of a page: `where` names the page a rig opens (a tab type,
// or the one profile page).
template <typename Page, typename Where> struct ControlOn {
    std::string name;
    Where where;
    // The user's change (a value other than the one shown).
    std::function<void(Page *)> change;
    // What the control shows, as text.
    std::function<QString(Page *)> shown;
};

template <typename Page, typename Where> struct RigOn {
    // The page `where` names, made anew (or read again) and shown.
    std::function<Page *(Where)> open;
    std::function<void()> refuseNextWrite;
    // Runs until the write (a debounced one included) has ended.
    std::function<void()> settle;
    // What the controller holds (its configuration block, and whatever
    // else the rows change).
    std::function<QByteArray()> deviceState;
    // The toasts told since the rig began.
    const QStringList *toasts = nullptr;
};

using Control = ControlOn<FunctionTabPage, FunctionType>;
using Rig = RigOn<FunctionTabPage, FunctionType>;

template <typename Page, typename Where>
void check(const QList<ControlOn<Page, Where>> &controls, const RigOn<Page, Where> &rig)
{
    for (const ControlOn<Page, Where> &c : controls) {
        SCOPED_TRACE(c.name);
        Page *page = rig.open(c.where);
        ASSERT_NE(page, nullptr);
        const QString before = c.shown(page);
        const QByteArray held = rig.deviceState();
        const qsizetype told = rig.toasts->size();
        rig.refuseNextWrite();
        c.change(page);
        EXPECT_NE(c.shown(page), before) << "the change shows at once";
        rig.settle();
        EXPECT_EQ(c.shown(page), before) << "the refused control shows what the controller holds";
        EXPECT_EQ(rig.deviceState(), held) << "the controller is left as it was";
        EXPECT_EQ(rig.toasts->size() - told, 1) << "the failure is told once: "
                                                << rig.toasts->mid(told).join(QStringLiteral(", ")).toStdString();
    }
}

inline void check(const QList<Control> &controls, const Rig &rig) { check<FunctionTabPage, FunctionType>(controls, rig); }

inline QString rangeText(const RangeSlider *s)
{
    const SelectionRange r = s->selection();
    return QStringLiteral("%1-%2").arg(r.start, 0, 'f', 3).arg(r.end, 0, 'f', 3);
}

// Moves a range slider somewhere else than it stands.
inline void moveRange(RangeSlider *s)
{
    const SelectionRange r = s->selection();
    s->setSelection(r.start < 0.4 ? SelectionRange{0.5, 0.9} : SelectionRange{0.1, 0.3});
}

inline QString onText(const SwitchView *s) { return s->isOn() ? QStringLiteral("on") : QStringLiteral("off"); }

// The shared stick, trigger and vibration tabs' controls, for the tab
// types a family registers them under (no vibration tab: `vibration`
// unset).
inline QList<Control> sharedTabControls(FunctionType stick, FunctionType trigger,
                                        std::optional<FunctionType> vibration)
{
    const auto st = [](FunctionTabPage *p) { return qobject_cast<StickTabPage *>(p); };
    const auto tr = [](FunctionTabPage *p) { return qobject_cast<TriggerTabPage *>(p); };
    const auto vi = [](FunctionTabPage *p) { return qobject_cast<VibrationTabPage *>(p); };
    QList<Control> out;
    const auto stickRange = [&](const char *name, RangeSlider *(*slider)(StickTabPage *)) {
        out.append({name, stick, [st, slider](FunctionTabPage *p) { moveRange(slider(st(p))); },
                    [st, slider](FunctionTabPage *p) { return rangeText(slider(st(p))); }});
    };
    stickRange("stick: left range", [](StickTabPage *p) { return p->leftSliderView->kSlider; });
    stickRange("stick: right range", [](StickTabPage *p) { return p->rightSliderView->kSlider; });
    const auto stickSwitch = [&](const char *name, SwitchView *(*sw)(StickTabPage *)) {
        out.append({name, stick, [st, sw](FunctionTabPage *p) { sw(st(p))->toggleSwitch(); },
                    [st](FunctionTabPage *p) {
                        // Every switch of the tab: a refusal puts back the refused one only.
                        StickTabPage *t = st(p);
                        return onText(t->changeYView->leftSwitch) + onText(t->changeYView->rightSwitch)
                            + onText(t->changeXView->leftSwitch) + onText(t->changeXView->rightSwitch)
                            + onText(t->changeLeftRightJoyView->rightSwitch)
                            + onText(t->changeDirectionLeftJoyView->rightSwitch);
                    }});
    };
    stickSwitch("stick: invert Y, left", [](StickTabPage *p) { return p->changeYView->leftSwitch; });
    stickSwitch("stick: invert Y, right", [](StickTabPage *p) { return p->changeYView->rightSwitch; });
    stickSwitch("stick: invert X, left", [](StickTabPage *p) { return p->changeXView->leftSwitch; });
    stickSwitch("stick: invert X, right", [](StickTabPage *p) { return p->changeXView->rightSwitch; });
    stickSwitch("stick: swap the sticks", [](StickTabPage *p) { return p->changeLeftRightJoyView->rightSwitch; });
    stickSwitch("stick: swap the direction pad and the left stick",
                [](StickTabPage *p) { return p->changeDirectionLeftJoyView->rightSwitch; });
    const auto triggerRange = [&](const char *name, RangeSlider *(*slider)(TriggerTabPage *)) {
        out.append({name, trigger, [tr, slider](FunctionTabPage *p) { moveRange(slider(tr(p))); },
                    [tr, slider](FunctionTabPage *p) { return rangeText(slider(tr(p))); }});
    };
    triggerRange("trigger: left range", [](TriggerTabPage *p) { return p->leftSliderView->kSlider; });
    triggerRange("trigger: right range", [](TriggerTabPage *p) { return p->rightSliderView->kSlider; });
    out.append({"trigger: swap", trigger,
                [tr](FunctionTabPage *p) { tr(p)->changeTriggerView->rightSwitch->toggleSwitch(); },
                [tr](FunctionTabPage *p) { return onText(tr(p)->changeTriggerView->rightSwitch); }});
    if (vibration) {
        const auto level = [&](const char *name, CustomLevelSliderAndTextView *(*row)(VibrationTabPage *)) {
            out.append({name, *vibration,
                        [vi, row](FunctionTabPage *p) {
                            CustomLevelSliderAndTextView *r = row(vi(p));
                            const int to = r->sliderValue == 2 ? 4 : 2;
                            r->sliderValue = to;
                            r->refreshSlider();
                            r->handlerSliderValue(to);
                        },
                        [vi, row](FunctionTabPage *p) { return QString::number(row(vi(p))->sliderValue); }});
        };
        level("vibration: left motor", [](VibrationTabPage *p) { return p->leftSliderView; });
        level("vibration: right motor", [](VibrationTabPage *p) { return p->rightSliderView; });
    }
    return out;
}

// What a controller mapping tab shows: the remapped places with their
// functions.
inline QString mappingText(const ControllerMappingView *m)
{
    QStringList parts;
    for (const auto &[at, function] : m->changeKey)
        parts.append(QStringLiteral("%1:%2").arg(at).arg(quint64(rawValue(function)), 0, 16));
    return parts.join(QLatin1Char(' '));
}

// The mapping tab's control: key `clicked` given the function of `chosen`.
inline Control mappingControl(const char *name, FunctionType tab, quint8 clicked, quint8 chosen)
{
    return {name, tab,
            [clicked, chosen](FunctionTabPage *p) {
                qobject_cast<ControllerMappingView *>(p)->handleKeyChosen(chosen, clicked);
            },
            [](FunctionTabPage *p) { return mappingText(qobject_cast<ControllerMappingView *>(p)); }};
}

} // namespace RefusedControls
