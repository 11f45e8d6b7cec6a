#pragma once

// The journeys of one light setting of a keyboard's light tab: changed,
// left and reopened; two quick changes both refused; one refused then one
// taken; a change the keyboard leaves before answering; a language switch
// on the tab. A family says how its light tab is opened and shown, how the
// setting is changed twice, how its keyboard refuses or leaves unanswered
// a light write, and how the three views read the setting.

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"

#include <gtest/gtest.h>

struct LightJourney {
    // The keyboard's own profile shown on the function page, light tab
    // (from wherever the user is: the function page, the profiles, home).
    std::function<bool(Journey &)> openLights = {};
    // Another tab of the function page shown, then the light tab again.
    std::function<void(Journey &)> showOtherTab = {};
    std::function<void(Journey &)> showLightTab = {};
    // Two changes and the values they leave (nothing: the views only have
    // to agree); `held` is the keyboard's value before them.
    std::function<void(Journey &)> first = {};
    JourneyValue firstHolds = {};
    std::function<void(Journey &)> second = {};
    JourneyValue secondHolds = {};
    JourneyValue held = {};
    // The request kind of a light write, and how many of them a change may
    // send (a keyboard that writes again counts each).
    quint32 lightWrite = 0;
    int writesPerChange = 4;
    // After a language switch: the light tab is still the one shown and
    // marked, and the tab's texts are in `chinese` or not.
    std::function<void(Journey &, bool chinese)> expectLightTabIn = {};
    JourneyView view;
};

inline QList<JourneyRow> lightJourneyRows(const LightJourney &l)
{
    using Fault = EmulatedDevice::RequestFault;
    const QList<JourneyView> views{l.view};
    return {
        {"change, leave the tab, come back, reopen",
         views,
         {
             {.what = "the first change", .act = l.first, .holds = l.firstHolds},
             {.what = "another tab", .act = l.showOtherTab},
             {.what = "the light tab again", .act = l.showLightTab, .holds = l.firstHolds},
             {.what = "the profiles, the lights opened again",
              .act = [l](Journey &j) { ASSERT_TRUE(l.openLights(j)); }, .holds = l.firstHolds},
         }},
        {"two quick changes, both refused",
         views,
         {
             {.what = "two changes, refused",
              .act =
                  [l](Journey &j) {
                      j.fail(l.lightWrite, 2 * l.writesPerChange, Fault::Refuse);
                      l.first(j);
                      j.scheduler().advance(1);
                      l.second(j);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = l.held},
         }},
        {"refused, then taken",
         views,
         {
             {.what = "the first change, refused",
              .act =
                  [l](Journey &j) {
                      j.fail(l.lightWrite, 1, Fault::Refuse);
                      l.first(j);
                  },
              .outcome = JourneyOutcome::ToldFailure,
              .holds = l.held},
             {.what = "the second, taken", .act = l.second, .holds = l.secondHolds},
         }},
        {"unplugged before the answer",
         views,
         {
             {.what = "a change, the keyboard leaves with its light write unanswered",
              .act =
                  [l](Journey &j) {
                      j.fail(l.lightWrite, 1, Fault::Silent);
                      l.first(j);
                      awaitWriteOut(j, l.lightWrite);
                      j.unplug();
                  },
              .outcome = JourneyOutcome::Settled,
              .faultsMet = {l.lightWrite}},
             {.what = "plugged again, the lights reopened",
              .act =
                  [l](Journey &j) {
                      j.device()->clearFaults();
                      j.replug();
                      j.idle();
                      ASSERT_TRUE(l.openLights(j));
                  },
              .holds = l.held},
         }},
        {"language switch on the page",
         views,
         {
             {.what = "the first change", .act = l.first, .holds = l.firstHolds},
             {.what = "switch to Chinese",
              .act =
                  [l](Journey &j) {
                      j.switchLanguage(QStringLiteral("zh-Hans"));
                      l.expectLightTabIn(j, true);
                  },
              .holds = l.firstHolds},
             {.what = "switch back",
              .act =
                  [l](Journey &j) {
                      j.switchLanguage(QStringLiteral("en"));
                      l.expectLightTabIn(j, false);
                  },
              .holds = l.firstHolds},
         }},
    };
}

// The first change as a write that outlives its page (OutlivingJourneys.h),
// on the keyboard whose card is `kind`; with `other`, its first change is
// the second setting of the rows of two settings (of the same tab).
inline OutlivingJourney lightOutlivingJourney(const LightJourney &l, DeviceType kind, const QString &name,
                                              const std::optional<LightJourney> &other = std::nullopt,
                                              QHash<OutlivingRow, QString> disabled = {})
{
    const auto setting = [](const LightJourney &x) {
        return OutlivingSetting{
            .view = x.view, .start = x.held, .changed = x.firstHolds, .change = x.first, .writeKind = x.lightWrite};
    };
    OutlivingJourney o{
        .name = name,
        .kind = kind,
        .first = setting(l),
        .reopen = [l](Journey &j) { ASSERT_TRUE(l.openLights(j)); },
        .reopensFromHome = true,
        .disabled = std::move(disabled),
    };
    if (other)
        o.second = setting(*other);
    return o;
}

inline QList<JourneyRow> lightOutlivingRows(const LightJourney &l, DeviceType kind, const QString &name,
                                            const std::optional<LightJourney> &other = std::nullopt,
                                            QHash<OutlivingRow, QString> disabled = {})
{
    return outlivingRows(lightOutlivingJourney(l, kind, name, other, std::move(disabled)));
}

// The first change answered late, and meanwhile a keyboard beside
// (`besides`: its card, its light tab, its own change) changed: each write
// ends on its own keyboard.
inline QList<JourneyRow> lightBesideRows(const LightJourney &l, DeviceType kind, const QString &name,
                                         QList<OutlivingBeside> besides)
{
    OutlivingJourney o = lightOutlivingJourney(l, kind, name);
    o.besides = std::move(besides);
    o.besideLateMs = keyboardBesideLateMs;
    return besideRows(o);
}
