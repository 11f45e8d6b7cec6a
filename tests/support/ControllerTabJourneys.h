#pragma once

// The journeys of a level on a controller's shared tabs (a vibration motor,
// ...), stepped with the arrow keys: change, leave, reopen; two quick
// changes both refused; one refused then one accepted; the controller
// unplugged as the write arrives; a language switch. A family gives how the
// page is reached and what the controller holds.

#include "support/Journey.h"

#include "kit/FunctionBtnView.h"
#include "kit/KSliders.h"
#include "platform/Localizer.h"

struct ControllerLevelJourney {
    QString setting = {}; // the name the rows carry ("vibration")
    QString tab;          // the tab's title key ("振动")
    QString control = {}; // the slider's title key ("左马达")
    QString profile;      // the profile row the function page opens from
    // What the controller holds now, as the slider shows it.
    std::function<JourneyValue(Journey &)> device = {};
    QString start = {};   // the level the emulated controller starts with
    QString stepped = {}; // the level after one step with `key`
    Qt::Key key = Qt::Key_Left;
    quint32 writeKind = 1; // the configuration piece
    // The tab the page shows after a language change (empty: it stays on
    // this tab, as every controller page does).
    QString tabAfterLanguage = {};
};

inline void openControllerTab(Journey &j, const ControllerLevelJourney &c)
{
    j.click(c.profile);
    j.idle();
    j.click(c.tab);
}

inline JourneyView controllerLevelView(const ControllerLevelJourney &c)
{
    return {
        .name = c.setting,
        .page = [c](Journey &j) -> JourneyValue {
            if (auto *s = j.findAs<KAbstractSlider>(c.control))
                return QString::number(s->integerValue());
            return std::nullopt;
        },
        .device = c.device,
    };
}

// The tab the tab bar marks, in the language shown.
inline JourneyView markedTabView()
{
    return {
        .name = QStringLiteral("marked tab"),
        .page = [](Journey &j) -> JourneyValue {
            for (FunctionBtnView *tab : j.all<FunctionBtnView>())
                if (tab->isSelec())
                    return tab->textField->text();
            return std::nullopt;
        },
    };
}

inline QList<JourneyRow> controllerLevelRows(const ControllerLevelJourney &c)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView level = controllerLevelView(c);
    const Qt::Key back = c.key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    const auto step = [c](Qt::Key key) { return [c, key](Journey &j) { j.pressOn(c.control, key); }; };
    const auto faulted = [c](Fault fault, int count) {
        return [c, fault, count](Journey &j) {
            j.fail(c.writeKind, count, fault);
            for (int i = 0; i < count; ++i)
                j.pressOn(c.control, c.key);
        };
    };
    const QString shownAfter = c.tabAfterLanguage.isEmpty() ? c.tab : c.tabAfterLanguage;
    return {
        {c.setting + QStringLiteral(": change, leave, reopen"), {level}, {
            {.what = "one step", .act = step(c.key), .holds = c.stepped},
            {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = c.stepped},
            {.what = "reopen the tab", .act = [c](Journey &j) { openControllerTab(j, c); }, .holds = c.stepped},
        }},
        {c.setting + QStringLiteral(": two quick changes, both refused"), {level}, {
            {.what = "two steps, both writes refused", .act = faulted(Fault::Refuse, 2),
             .outcome = JourneyOutcome::ToldFailure, .holds = c.start},
        }},
        {c.setting + QStringLiteral(": refused, then accepted"), {level}, {
            {.what = "one step, refused", .act = faulted(Fault::Refuse, 1), .outcome = JourneyOutcome::ToldFailure,
             .holds = c.start},
            {.what = "the same step again", .act = step(c.key), .holds = c.stepped},
        }},
        {c.setting + QStringLiteral(": unplugged before the answer"), {level}, {
            {.what = "one step, the controller leaves as the write arrives", .act = faulted(Fault::Unplug, 1),
             .outcome = JourneyOutcome::Settled, .holds = c.start},
        }},
        {c.setting + QStringLiteral(": language switch"), {level, markedTabView()}, {
            {.what = "one step", .act = step(c.key), .holdsEach = {c.stepped, L(c.tab)}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {c.stepped, shownAfter}},
            {.what = "the tab again", .act = [c](Journey &j) { j.click(c.tab); }, .holdsEach = {c.stepped, c.tab}},
            {.what = "one step back, in Chinese", .act = step(back), .holdsEach = {c.start, c.tab}},
        }},
    };
}
