#pragma once

// The journeys of a write that outlives the page which started it: the
// user leaves, turns the carousel, changes a second setting, switches the
// language or unplugs the device while the device has not answered yet.
// Whatever the page does, the write runs to its end: afterwards the page
// shown, the device and the store agree, or the failure is told on the page
// shown now; a refusal of one setting never reverts or hides the other;
// after an unplug, a replug and a reopen the page shows what the device
// holds.
//
// A family describes one setting of a page (or two of the same page), how
// each is changed and the request its write begins with, and how the page
// is reached from the home page; outlivingRows() makes the rows.

#include "support/Journey.h"

#include "app/RootVC.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QHash>

#include <gtest/gtest.h>

// One setting: its view, what the device starts with and holds after
// `change`, and the kind of request its write begins with.
struct OutlivingSetting {
    JourneyView view;
    // Nothing: the views only have to agree.
    JourneyValue start;
    JourneyValue changed;
    std::function<void(Journey &)> change;
    quint32 writeKind = 1;
    // How many requests of `writeKind` one change sends (a block written
    // in chunks).
    int requestsPerWrite = 1;
};

enum class OutlivingRow {
    LeftWhileLate,     // Back at once while the answer is late, then reopened
    CarouselTurned,    // to another device's card and back while the answer is late, reopened
    FirstRefused,      // a second setting changed while the first is out, the first refused
    SecondRefused,     // the same, the second refused
    LanguageSwitched,  // the language switched while the answer is late
    UnpluggedReplugged, // unplugged while out, plugged back, reopened
    AnotherPlugged     // another device plugged and unplugged while out; the page stays
};

struct OutlivingJourney {
    QString name;    // what the rows carry first ("key map")
    DeviceType kind; // the device's card on the home page
    OutlivingSetting first;
    // A second setting on the same page (none: the rows of two settings
    // are not made).
    std::optional<OutlivingSetting> second = std::nullopt;
    // From the page its card opens, the page of the settings.
    std::function<void(Journey &)> reopen;
    // Whether `reopen` goes from the home page itself (its card clicked
    // as part of it).
    bool reopensFromHome = false;
    // How the user leaves the page at once (none: its back button), and
    // goes back to the home page (none: back buttons until there).
    std::function<void(Journey &)> leave = {};
    std::function<void(Journey &)> home = {};
    // The device plugged beside for the carousel turn.
    QString other = QStringLiteral("orlet");
    // How late the device answers the write (longer than the user's steps
    // that follow it, shorter than the program's time-out).
    int lateMs = 600;
    // The card button that leads to the page.
    Journey::CardButton button = Journey::CardButton::Configure;
    // Rows whose behaviour is not built yet, with the reason.
    QHash<OutlivingRow, QString> disabled = {};
    // Rows not made at all (the device has no such path: a device that
    // is its own only way in, ...).
    QList<OutlivingRow> without = {};
};

inline void goHomeOutliving(Journey &j, const OutlivingJourney &o)
{
    if (o.home)
        o.home(j);
    else
        ASSERT_TRUE(j.backHome());
}

// From the home page, the settings' page again.
inline void reopenOutliving(Journey &j, const OutlivingJourney &o)
{
    goHomeOutliving(j, o);
    j.idle();
    if (!o.reopensFromHome) {
        ASSERT_TRUE(j.openCard(o.kind, o.button));
        j.idle();
    }
    o.reopen(j);
}

// Runs the clock until the write's first request has reached the device
// (a debounced value goes out only when its wait ends), at most `limitMs`.
inline void awaitWriteOut(Journey &j, quint32 kind, qint64 limitMs = 3000)
{
    const EmulatedDevice *d = j.device();
    for (qint64 waited = 0; d && d->requestFaultsLeft(kind) > 0 && waited < limitMs; waited += 150)
        j.shell().settle(50);
}

// Runs the clock until the next request of `kind` set to meet a fault has
// reached the device (a debounced value's write is out), at most `limitMs`.
inline void awaitNextFaultMet(Journey &j, quint32 kind, qint64 limitMs = 3000)
{
    const EmulatedDevice *d = j.device();
    const int before = d ? d->requestFaultsLeft(kind) : 0;
    for (qint64 waited = 0; d && before > 0 && d->requestFaultsLeft(kind) == before && waited < limitMs; waited += 50)
        j.shell().settle(50);
}

inline QList<JourneyRow> outlivingRows(const OutlivingJourney &o)
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting &a = o.first;
    const auto late = [o](Journey &j) { j.fail(o.first.writeKind, 1, Fault::Late, o.lateMs); };
    const auto reopen = [o](Journey &j) { reopenOutliving(j, o); };
    QList<JourneyRow> rows;
    const auto add = [&rows, &o](OutlivingRow kind, const QString &name, QList<JourneyView> views,
                                 QList<JourneyStep> steps) {
        if (o.without.contains(kind))
            return;
        rows.append({o.name + QStringLiteral(": ") + name, std::move(views), std::move(steps), o.disabled.value(kind)});
    };

    add(OutlivingRow::LeftWhileLate, QStringLiteral("left while the answer is late"), {a.view}, {
        {.what = "change, the answer late; back at once",
         .act = [late, a, o](Journey &j) {
             late(j);
             a.change(j);
             if (o.leave)
                 o.leave(j);
             else
                 j.back();
         },
         .holds = a.changed, .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holds = a.changed},
    });

    add(OutlivingRow::CarouselTurned, QStringLiteral("carousel turned while out"), {a.view}, {
        {.what = "a second device plugged, the page reopened",
         .act = [o](Journey &j) {
             goHomeOutliving(j, o);
             ASSERT_NE(j.plug(o.other), nullptr);
             reopenOutliving(j, o);
         },
         .holds = a.start},
        {.what = "change, the answer late; home, the carousel turned to the other device and back",
         .act = [late, a, o](Journey &j) {
             late(j);
             a.change(j);
             goHomeOutliving(j, o);
             const QList<DeviceType> shown = j.shell().carousel();
             const auto other = std::find_if(shown.begin(), shown.end(), [&o](DeviceType t) { return t != o.kind; });
             ASSERT_NE(other, shown.end()) << "no other device's card on the carousel";
             ASSERT_TRUE(j.shell().showOnCarousel(*other));
             ASSERT_TRUE(j.shell().showOnCarousel(o.kind));
         },
         .holds = a.changed, .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holds = a.changed},
    });

    if (o.second) {
        const OutlivingSetting &b = *o.second;
        add(OutlivingRow::FirstRefused, QStringLiteral("a second setting changed while the first is out, the first refused"),
            {a.view, b.view}, {
            {.what = "the first changed, refused late; the second changed before the refusal",
             .act = [o, a, b](Journey &j) {
                 // Its first request refused late ends the write.
                 j.fail(a.writeKind, 1, Fault::Refuse, o.lateMs);
                 a.change(j);
                 b.change(j);
             },
             // The first's own value is only to agree: a write of the
             // second that carries the first along may have set it since.
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {std::nullopt, b.changed},
             .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = reopen, .holdsEach = {std::nullopt, b.changed}},
        });
        add(OutlivingRow::SecondRefused, QStringLiteral("a second setting changed while the first is out, the second refused"),
            {a.view, b.view}, {
            {.what = "the first changed, answered late; the second changed, refused",
             .act = [o, a, b](Journey &j) {
                 // The first's first request late, the rest of it taken
                 // (late by nothing), then the second's refused.
                 j.fail(a.writeKind, 1, Fault::Late, o.lateMs);
                 if (a.requestsPerWrite > 1)
                     j.thenFail(a.writeKind, a.requestsPerWrite - 1, Fault::Late, 0);
                 j.thenFail(b.writeKind, 1, Fault::Refuse);
                 a.change(j);
                 b.change(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {a.changed, b.start},
             .faultsMet = {a.writeKind, b.writeKind}},
            {.what = "reopened", .act = reopen, .holdsEach = {a.changed, b.start}},
        });
    }

    // Another device coming and going is none of the page's business: it
    // stays open over its device's card and shows the write's end. (Made
    // where a second device may be plugged beside, as for the carousel.)
    if (!o.without.contains(OutlivingRow::CarouselTurned))
        add(OutlivingRow::AnotherPlugged, QStringLiteral("another device plugged and unplugged while out"), {a.view}, {
            {.what = "change, the answer late; another device plugged before it, then unplugged",
             .act = [late, a, o](Journey &j) {
                 late(j);
                 a.change(j);
                 const QPointer<BaseVC> page = j.page();
                 int other = 0;
                 while (j.device(other))
                     ++other;
                 ASSERT_NE(j.plug(o.other), nullptr);
                 EXPECT_EQ(j.page(), page.data()) << "the page closed when another device arrived";
                 j.unplug(other);
                 j.idle();
                 EXPECT_EQ(j.page(), page.data()) << "the page closed when another device left";
                 RootVC *home = j.shell().home();
                 ASSERT_NE(home, nullptr);
                 EXPECT_EQ(home->devices.value(home->currentIndex).device, o.kind)
                     << "the carousel under the page turned away from its device";
             },
             .holds = a.changed, .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = reopen, .holds = a.changed},
        });

    add(OutlivingRow::LanguageSwitched, QStringLiteral("language switched while out"), {a.view}, {
        {.what = "change, the answer late; the language switched to Chinese",
         .act = [late, a](Journey &j) {
             late(j);
             a.change(j);
             j.switchLanguage(QStringLiteral("zh-Hans"));
         },
         .holds = a.changed, .faultsMet = {a.writeKind}},
        {.what = "reopened, in Chinese", .act = reopen, .holds = a.changed},
    });

    add(OutlivingRow::UnpluggedReplugged, QStringLiteral("unplugged while out, plugged back, reopened"), {a.view}, {
        {.what = "change, the answer late; unplugged before it",
         .act = [late, a](Journey &j) {
             late(j);
             a.change(j);
             awaitWriteOut(j, a.writeKind);
             j.unplug();
         },
         .outcome = JourneyOutcome::Settled, .faultsMet = {a.writeKind}},
        {.what = "plugged back", .act = [](Journey &j) { j.replug(); }, .outcome = JourneyOutcome::Settled},
        {.what = "reopened: the page shows what the device holds", .act = reopen},
    });
    return rows;
}

// The same setting while its page stays: the answer late (the page may
// cover itself meanwhile, but the write ends and the cover goes), the
// write refused (told, and the page shows what the device holds), and no
// answer at all (Back pressed at once does not stay dead: the time-out ends
// the write, told, and the page can be left); each then reopened.
inline QList<JourneyRow> answeredRows(const OutlivingJourney &o)
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting &a = o.first;
    const auto reopen = [o](Journey &j) { reopenOutliving(j, o); };
    return {
        {o.name + QStringLiteral(": answered late"), {a.view}, {
            {.what = "change, the answer late",
             .act = [o, a](Journey &j) {
                 j.fail(a.writeKind, 1, Fault::Late, o.lateMs);
                 a.change(j);
             },
             .holds = a.changed},
            {.what = "reopened", .act = reopen, .holds = a.changed},
        }},
        {o.name + QStringLiteral(": refused"), {a.view}, {
            {.what = "change, refused",
             .act = [a](Journey &j) {
                 j.fail(a.writeKind, 1, Fault::Refuse);
                 a.change(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true},
            {.what = "reopened", .act = reopen, .holds = a.start},
        }},
        {o.name + QStringLiteral(": never answered"), {a.view}, {
            {.what = "change, no answer; back at once",
             .act = [a](Journey &j) {
                 // Every resend of its first request unanswered too.
                 j.fail(a.writeKind, 8, Fault::Silent);
                 a.change(j);
                 // One press of its back button: a cover over the page
                 // may take it.
                 if (BaseVC *page = j.page())
                     for (KBackTextImgButton *b : page->findChildren<KBackTextImgButton *>())
                         if (b->isVisible())
                             return j.click(b);
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true},
            {.what = "reopened", .act = reopen, .holds = a.start},
        }},
    };
}

// The rows of two settings of one page that write separately, each pair
// both ways: the first refused while the second is changed, and the first
// answered late while the second is refused (the rows FirstRefused and
// SecondRefused of outlivingRows(); `o.second` must be set). A refusal
// puts back only its own setting and never drops the other's write.
inline QList<JourneyRow> refusalPairRows(OutlivingJourney o)
{
    EXPECT_TRUE(o.second.has_value()) << "a pair of settings needs its second";
    o.without = {OutlivingRow::LeftWhileLate, OutlivingRow::CarouselTurned, OutlivingRow::LanguageSwitched,
                 OutlivingRow::UnpluggedReplugged, OutlivingRow::AnotherPlugged};
    return outlivingRows(o);
}

// The same rows for every pair of `settings` (each a setting of the one
// page `o` describes), in both orders.
inline QList<JourneyRow> refusalPairTable(const OutlivingJourney &o, const QList<std::pair<QString, OutlivingSetting>> &settings)
{
    QList<JourneyRow> rows;
    for (qsizetype a = 0; a < settings.size(); ++a)
        for (qsizetype b = 0; b < settings.size(); ++b) {
            if (a == b)
                continue;
            OutlivingJourney pair = o;
            pair.name = o.name + QStringLiteral(": ") + settings[a].first + QStringLiteral(" then ") + settings[b].first;
            pair.first = settings[a].second;
            pair.second = settings[b].second;
            rows += refusalPairRows(pair);
        }
    return rows;
}

// What the user does at once after a change that waits before it is
// written (a debounce, a held-back edit, a task still to run).
struct AtOnce {
    QString what;
    std::function<void(Journey &)> act;
};

inline AtOnce languageSwitchedAtOnce()
{
    return {QStringLiteral("the language switched"), [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); }};
}

inline AtOnce leftAtOnce(const OutlivingJourney &o)
{
    return {QStringLiteral("Back"), [o](Journey &j) {
                if (o.leave)
                    o.leave(j);
                else
                    j.back();
            }};
}

// A waiting change of `o.first`, each of `thens` done at once after it:
// the change reaches the device (sent when its wait ends, or at once when
// its page is refreshed or left), nothing is told, and the page reopened
// shows it.
inline QList<JourneyRow> waitingChangeRows(const OutlivingJourney &o, const QList<AtOnce> &thens)
{
    const OutlivingSetting &a = o.first;
    QList<JourneyRow> rows;
    for (const AtOnce &then : thens)
        rows.append({o.name + QStringLiteral(": changed, then ") + then.what + QStringLiteral(" at once"), {a.view}, {
            {.what = QStringLiteral("changed, then ") + then.what,
             .act = [a, then](Journey &j) {
                 a.change(j);
                 then.act(j);
             },
             .holds = a.changed},
            {.what = "reopened", .act = [o](Journey &j) { reopenOutliving(j, o); }, .holds = a.changed},
        }});
    return rows;
}

// A write refused late, after its page was left: the failure is told once
// on the page shown then (with `failure`, a string-table key, that text),
// and the page reopened shows what the device holds.
inline QList<JourneyRow> refusedAfterLeavingRows(const OutlivingJourney &o, const QString &failure = {})
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting &a = o.first;
    return {
        {o.name + QStringLiteral(": refused after the page was left"), {a.view}, {
            {.what = "change, refused late; back at once",
             .act = [o, a, failure](Journey &j) {
                 j.fail(a.writeKind, 1, Fault::Refuse, o.lateMs);
                 a.change(j);
                 leftAtOnce(o).act(j);
                 const auto told = [failure](const QString &text) {
                     return Journey::isFailureText(text) && (failure.isEmpty() || text.startsWith(L(failure)));
                 };
                 // Told where the user looks: on the page shown once the
                 // refusal came, not over the page that went.
                 QStringList shown;
                 for (qint64 waited = 0; waited < o.lateMs + 1000; waited += 150) {
                     shown = j.toastsOnScreen();
                     if (std::any_of(shown.begin(), shown.end(), told))
                         return;
                     j.shell().settle(50);
                 }
                 ADD_FAILURE() << "no failure shown on screen after the refusal (shown: "
                               << shown.join(QStringLiteral(" | ")).toStdString() << ")";
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true,
             .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = [o](Journey &j) { reopenOutliving(j, o); }, .holds = a.start},
        }},
    };
}
