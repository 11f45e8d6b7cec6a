#include "support/OutlivingJourneys.h"

#include "support/DrawnMessage.h"

#include "app/RootVC.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QPointer>

#include <algorithm>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

void goHomeOutliving(Journey &j, const OutlivingJourney &o)
{
    if (o.home)
        o.home(j);
    else
        ASSERT_TRUE(j.backHome());
}

void reopenOutliving(Journey &j, const OutlivingJourney &o)
{
    goHomeOutliving(j, o);
    j.idle();
    if (!o.reopensFromHome) {
        ASSERT_TRUE(j.openCard(o.kind, o.button));
        j.idle();
    }
    o.reopen(j);
}

void awaitWriteOut(Journey &j, quint32 kind, qint64 limitMs)
{
    const EmulatedDevice *d = j.device();
    for (qint64 waited = 0; d && d->requestFaultsLeft(kind) > 0 && waited < limitMs; waited += 150)
        j.shell().settle(50);
}

void awaitNextFaultMet(Journey &j, quint32 kind, qint64 limitMs)
{
    const EmulatedDevice *d = j.device();
    const int before = d ? d->requestFaultsLeft(kind) : 0;
    for (qint64 waited = 0; d && before > 0 && d->requestFaultsLeft(kind) == before && waited < limitMs; waited += 50)
        j.shell().settle(50);
}

namespace {

// The rows of a device beside (OutlivingJourney::besides): the first
// device's setting changed with its answer late (or refused late, or never
// answered), then, before that answer, the device beside reached through its
// own card and its setting changed, answered or refused; then the first's
// setting reopened. Each write ends on its own device: the first holds its
// change (or not, when refused or unanswered), the one beside took its
// write, and only a refusal or a time-out that really happened is told,
// once. `add` files each row as outlivingRows() does (made for journeys
// whose `reopen` starts from the card's page, or from the home page with
// the device beside's own `reopen`).
template <typename Add>
void addBesideRows(const OutlivingJourney &o, const OutlivingBeside &b, const Add &add)
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting &a = o.first;
    // Its card among the cards of its kind: after the first's, for a twin.
    const int nth = b.kind == o.kind ? 1 : 0;
    const quint32 besideKind = b.writeKind ? b.writeKind : a.writeKind;
    const auto besideIndex = std::make_shared<int>(-1);
    const JourneyStep plugged{
        .what = "a device plugged beside (" + b.emulator + "), the page reopened",
        .act = [o, b, besideIndex](Journey &j) {
            goHomeOutliving(j, o);
            int n = 0;
            while (j.device(n))
                ++n;
            *besideIndex = n;
            EmulatedDevice *beside = j.plug(b.emulator);
            ASSERT_NE(beside, nullptr);
            if (b.arrived) {
                b.arrived(j, beside);
                j.idle();
            }
            if (b.held)
                EXPECT_EQ(b.held(beside), b.start) << "what the device beside holds as it comes";
            reopenOutliving(j, o);
        },
        .holds = a.start,
    };
    // The first's fault, then the change, and while its answer is out the
    // device beside written with `besideFault`.
    const auto walk = [o, a, b, nth, besideKind, besideIndex](std::function<void(Journey &)> firstFault,
                                                               Fault besideFault) {
        return [=](Journey &j) {
            firstFault(j);
            const EmulatedDevice *first = j.device();
            const int faults = first ? first->requestFaultsLeft(a.writeKind) : 0;
            a.change(j);
            // Until the first request has met its fault (a debounced value
            // goes out when its wait ends).
            for (qint64 waited = 0; first && first->requestFaultsLeft(a.writeKind) == faults && waited < 3000;
                 waited += 50)
                j.shell().settle(50);
            const qint64 firstOut = j.scheduler().now();
            // The user does not wait for the first's answer: the pages
            // are crossed without running the clock out.
            struct Keep {
                Journey &j;
                qint64 limit;
                qint64 turn;
                ~Keep()
                {
                    j.idleLimitMs = limit;
                    j.turnSettleMs = turn;
                }
            } keep{j, std::exchange(j.idleLimitMs, 200), std::exchange(j.turnSettleMs, 50)};
            goHomeOutliving(j, o);
            if (b.open)
                b.open(j);
            else
                ASSERT_TRUE(j.openCard(b.kind, b.button, nth)) << "no card of the device beside";
            j.idle();
            ASSERT_TRUE(b.reopen || !o.reopensFromHome) << "the device beside's page is reached from its card";
            (b.reopen ? b.reopen : o.reopen)(j);
            j.fail(besideKind, 1, besideFault, 0, *besideIndex);
            (b.change ? b.change : a.change)(j);
            // (Otherwise the row walks one write after the other.)
            if (!b.takesTurnsWithTheFirst)
                EXPECT_LT(j.scheduler().now() - firstOut, o.besideLateMs)
                    << "the device beside was changed only once the first's answer had come";
            // (A family whose writes take turns across its controllers
            // sends it once the first's has ended.)
            const EmulatedDevice *d = j.device(*besideIndex);
            for (qint64 waited = 0; d && d->requestFaultsLeft(besideKind) > 0 && waited < 3000; waited += 50)
                j.shell().settle(50);
            // Home while both are out: what the first device holds is
            // compared once its answer is in.
            goHomeOutliving(j, o);
        };
    };
    const auto back = [o, b, besideKind, besideIndex](JourneyValue besideHolds) {
        return JourneyStep{
            .what = "back to the first device's setting",
            .act = [o, b, besideKind, besideIndex, besideHolds](Journey &j) {
                EmulatedDevice *d = j.device(*besideIndex);
                EXPECT_TRUE(d && d->requestFaultsLeft(besideKind) == 0) << "the device beside never got its write";
                if (d && b.held)
                    EXPECT_EQ(b.held(d), besideHolds) << "what the device beside holds";
                reopenOutliving(j, o);
            },
        };
    };
    const auto late = [o, a](int count) {
        return [o, a, count](Journey &j) { j.fail(a.writeKind, count, Fault::Late, o.besideLateMs); };
    };
    // Every resend of the first's request meets the same fault.
    constexpr int resends = 4;
    const QString on = QStringLiteral(" (") + b.emulator + QStringLiteral(" beside)");
    const auto row = [&](OutlivingRow kind, const QString &name, JourneyStep step, JourneyValue first,
                         bool besideRefused = false) {
        JourneyStep last = back(besideRefused ? b.start : b.changed);
        last.holds = first;
        // What the first device was told to do meets only its write.
        last.act = [clear = last.act](Journey &j) {
            if (EmulatedDevice *d = j.device())
                d->clearFaults();
            clear(j);
        };
        step.holds = first;
        if (step.outcome == JourneyOutcome::ToldFailure)
            step.toldOnce = true;
        add(kind, name + on, {a.view}, {plugged, std::move(step), std::move(last)}, b.disabled.value(kind));
    };
    row(OutlivingRow::BesideAnswered, QStringLiteral("the first's answer late, the one beside written meanwhile"),
        {.what = "the first changed, its answer late; the one beside changed before it",
         .act = walk(late(resends), Fault::Late)},
        a.changed);
    row(OutlivingRow::BesideRefused, QStringLiteral("the first's answer late, the one beside refused meanwhile"),
        {.what = "the first changed, its answer late; the one beside changed before it, refused",
         .act = walk(late(resends), Fault::Refuse), .outcome = JourneyOutcome::ToldFailure},
        a.changed, true);
    row(OutlivingRow::FirstRefusedBeside, QStringLiteral("the first refused late, the one beside written meanwhile"),
        {.what = "the first changed, refused late; the one beside changed before the refusal",
         .act = walk([o, a](Journey &j) { j.fail(a.writeKind, resends, Fault::Refuse, o.besideLateMs); },
                     Fault::Late),
         .outcome = JourneyOutcome::ToldFailure},
        a.start);
    row(OutlivingRow::FirstUnansweredBeside,
        QStringLiteral("the first never answered, the one beside written meanwhile"),
        {.what = "the first changed, never answered; the one beside changed meanwhile",
         .act = [walk, a](Journey &j) {
             walk([a](Journey &j) { j.fail(a.writeKind, 8, Fault::Silent); }, Fault::Late)(j);
             // Until the first's own time-out, however long its family waits.
             j.shell().settle(20000);
         },
         .outcome = JourneyOutcome::ToldFailure},
        a.start);
}

// The rows of a second write queued behind the first's late one while a
// controller beside (OutlivingJourney::queuedBeside) is shown: each write
// goes to the controller it was made on, or ends as that controller gone;
// the one beside receives no request that changes what it holds, whatever
// card the carousel shows when a write's turn comes.
template <typename Add>
void addQueuedBesideRows(const OutlivingJourney &o, const Add &add)
{
    using Fault = EmulatedDevice::RequestFault;
    if (!o.second || o.queuedBeside.isEmpty())
        return;
    const OutlivingSetting &a = o.first;
    const OutlivingSetting &b = *o.second;
    const auto besideIndex = std::make_shared<int>(-1);
    const JourneyStep plugged{
        .what = "a controller plugged beside (" + o.queuedBeside + "), the page reopened",
        .act = [o, besideIndex](Journey &j) {
            goHomeOutliving(j, o);
            int n = 0;
            while (j.device(n))
                ++n;
            *besideIndex = n;
            ASSERT_NE(j.plug(o.queuedBeside), nullptr);
            reopenOutliving(j, o);
        },
        .holdsEach = {a.start, b.start},
    };
    // The first changed with its answer late, the second changed while it
    // is out; from then on the one beside's requests are counted.
    const auto bothChanged = [o, a, b, besideIndex](Journey &j) {
        if (EmulatedDevice *beside = j.device(*besideIndex))
            beside->clearRecorded();
        j.fail(a.writeKind, 1, Fault::Late, o.lateMs);
        if (a.requestsPerWrite > 1)
            j.thenFail(a.writeKind, a.requestsPerWrite - 1, Fault::Late, 0);
        a.change(j);
        b.change(j);
    };
    // The one beside's card on show while the first's answer comes.
    const auto showBeside = [o, besideIndex](Journey &j) {
        EmulatedDevice *beside = j.device(*besideIndex);
        ASSERT_NE(beside, nullptr);
        const QList<DeviceType> shown = j.shell().carousel();
        const auto other = std::find_if(shown.begin(), shown.end(), [&o](DeviceType t) { return t != o.kind; });
        // A twin of the first's kind: the second card of that kind.
        if (other == shown.end()) {
            ASSERT_GE(shown.count(o.kind), 2) << "no card of the device beside on the carousel";
            ASSERT_TRUE(j.shell().showOnCarousel(o.kind, 1, o.lateMs + 1000));
            return;
        }
        ASSERT_TRUE(j.shell().showOnCarousel(*other, 0, o.lateMs + 1000));
    };
    const auto besideGotNothing = [besideIndex](Journey &j) {
        EmulatedDevice *beside = j.device(*besideIndex);
        ASSERT_NE(beside, nullptr);
        EXPECT_EQ(beside->stateChangingRequests(), 0) << "the controller beside received a write";
    };
    const auto reopen = [o, besideGotNothing](Journey &j) {
        reopenOutliving(j, o);
        besideGotNothing(j);
    };
    add(OutlivingRow::QueuedCarouselTurned,
        QStringLiteral("the second queued behind the first's late answer, the carousel turned to a controller beside"),
        {a.view, b.view},
        {plugged,
         {.what = "the first changed, answered late; the second changed; home, the carousel to the one beside and back",
          .act = [o, bothChanged, showBeside, besideGotNothing](Journey &j) {
              bothChanged(j);
              goHomeOutliving(j, o);
              showBeside(j);
              ASSERT_TRUE(j.shell().showOnCarousel(o.kind));
              j.idle();
              besideGotNothing(j);
          },
          .holdsEach = {a.changed, b.changed}, .faultsMet = {a.writeKind}},
         {.what = "reopened", .act = reopen, .holdsEach = {a.changed, b.changed}}});
    add(OutlivingRow::QueuedUnplugged,
        QStringLiteral("the second queued behind the first's late answer, the first unplugged, a controller beside"),
        {a.view, b.view},
        {plugged,
         {.what = "the first changed, answered late; the second changed; home; the first unplugged before the answer",
          .act = [o, a, bothChanged, besideGotNothing](Journey &j) {
              bothChanged(j);
              awaitWriteOut(j, a.writeKind);
              goHomeOutliving(j, o);
              j.unplug();
              j.idle();
              besideGotNothing(j);
          },
          .outcome = JourneyOutcome::Settled, .faultsMet = {a.writeKind}},
         {.what = "plugged back", .act = [o, besideIndex](Journey &j) {
              j.replug();
              j.idle();
              // A twin beside now has the first card of the kind: it is
              // taken away, so that the page reopened is the first's.
              if (j.shell().carousel().count(o.kind) > 1)
                  j.unplug(*besideIndex);
          }, .outcome = JourneyOutcome::Settled},
         {.what = "reopened: the page shows what the controller holds", .act = reopen}});
}

} // namespace

QList<JourneyRow> outlivingRows(const OutlivingJourney &o)
{
    using Fault = EmulatedDevice::RequestFault;
    const OutlivingSetting &a = o.first;
    const auto late = [o](Journey &j) { j.fail(o.first.writeKind, 1, Fault::Late, o.lateMs); };
    const auto reopen = [o](Journey &j) { reopenOutliving(j, o); };
    QList<JourneyRow> rows;
    const auto add = [&rows, &o](OutlivingRow kind, const QString &name, QList<JourneyView> views,
                                 QList<JourneyStep> steps, const QString &disabled = {}) {
        if (o.without.contains(kind))
            return;
        static const QList<OutlivingRow> leaving = {OutlivingRow::RefusedThenLeft, OutlivingRow::RefusedThenHome,
                                                    OutlivingRow::SecondThenHome, OutlivingRow::ResentAfterHome};
        if (!o.leavingRows && leaving.contains(kind))
            return;
        rows.append({o.name + QStringLiteral(": ") + name, std::move(views), std::move(steps),
                     disabled.isEmpty() ? o.disabled.value(kind) : disabled});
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

    // The other device plugged by a row, as it is once its arrival was
    // answered: from then on it receives nothing that changes it.
    const auto othersFromNow = [](Journey &j) {
        for (int i = 1; j.device(i); ++i)
            j.device(i)->clearRecorded();
    };
    const auto othersUnwritten = [o](Journey &j) {
        if (!o.otherStaysUnwritten)
            return;
        for (int i = 1; j.device(i); ++i)
            EXPECT_EQ(j.device(i)->stateChangingRequests(), 0) << "the device beside was written";
    };
    add(OutlivingRow::CarouselTurned, QStringLiteral("carousel turned while out"), {a.view}, {
        {.what = "a second device plugged, the page reopened",
         .act = [o, othersFromNow](Journey &j) {
             goHomeOutliving(j, o);
             ASSERT_NE(j.plug(o.other), nullptr);
             reopenOutliving(j, o);
             othersFromNow(j);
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
        {.what = "reopened",
         .act = [reopen, othersUnwritten](Journey &j) {
             reopen(j);
             othersUnwritten(j);
         },
         .holds = a.changed},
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
                 j.device(other)->clearRecorded();
                 EXPECT_EQ(j.page(), page.data()) << "the page closed when another device arrived";
                 j.unplug(other);
                 j.idle();
                 EXPECT_EQ(j.page(), page.data()) << "the page closed when another device left";
                 RootVC *home = j.shell().home();
                 ASSERT_NE(home, nullptr);
                 EXPECT_EQ(home->devices.value(home->currentIndex).device, o.kind)
                     << "the carousel under the page turned away from its device";
                 if (o.otherStaysUnwritten)
                     EXPECT_EQ(j.device(other) ? j.device(other)->stateChangingRequests() : 0, 0)
                         << "the device beside was written";
             },
             .holds = a.changed, .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = reopen, .holds = a.changed},
        });

    // A refusal that comes after the user went on (to the page before, to
    // another tab, each reading the device) is that write's alone: the
    // requests the next page or tab sends meanwhile are neither failed by
    // it nor by each other, so one failure is told, and nothing else.
    const auto refusedLate = [o, a](Journey &j) {
        j.fail(a.writeKind, 1, Fault::Refuse, o.lateMs);
        a.change(j);
    };
    add(OutlivingRow::RefusedLateLeft, QStringLiteral("refused late, the page left at once"), {a.view}, {
        {.what = "change, refused late; back at once",
         .act = [refusedLate, o](Journey &j) {
             refusedLate(j);
             if (o.leave)
                 o.leave(j);
             else
                 j.back();
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true, .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holds = a.start},
    });
    if (o.otherTab)
        add(OutlivingRow::RefusedLateTabShown, QStringLiteral("refused late, another tab shown at once"), {a.view}, {
            {.what = "change, refused late; another tab at once",
             .act = [refusedLate, o](Journey &j) {
                 refusedLate(j);
                 o.otherTab(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true,
             .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = reopen, .holds = a.start},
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

    // A refusal that comes after its page went is told once, over the page
    // shown; the page Back led to neither closes nor fails a read of its
    // own over it (a read asked for meanwhile waits for the write).
    const auto leftTo = std::make_shared<QPointer<BaseVC>>();
    add(OutlivingRow::RefusedThenLeft, QStringLiteral("refused late, left at once"), {a.view}, {
        {.what = "change, refused late; back at once",
         .act = [o, a, leftTo](Journey &j) {
             j.fail(a.writeKind, 1, Fault::Refuse, o.lateMs);
             a.change(j);
             if (o.leave)
                 o.leave(j);
             else
                 j.back();
             *leftTo = j.page();
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true, .faultsMet = {a.writeKind}},
        {.what = "the page Back led to is still open; reopened",
         .act = [o, leftTo](Journey &j) {
             EXPECT_TRUE(*leftTo) << "the page Back led to closed";
             EXPECT_EQ(j.page(), leftTo->data()) << "the page Back led to is no longer on top";
             reopenOutliving(j, o);
         },
         .holds = a.start},
    });
    // What the pages on the way home ask of the device (a profile list's
    // read, a mode switched back) waits for the write: its resend still
    // goes, nothing is cut off or timed out.
    add(OutlivingRow::ResentAfterHome, QStringLiteral("first sending unanswered, home at once"), {a.view}, {
        {.what = "change, its first sending unanswered; home at once",
         .act = [o, a](Journey &j) {
             j.fail(a.writeKind, 1, Fault::Silent);
             a.change(j);
             awaitWriteOut(j, a.writeKind);
             goHomeOutliving(j, o);
         },
         .holds = a.changed, .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holds = a.changed},
    });
    add(OutlivingRow::RefusedThenHome, QStringLiteral("refused late, home at once"), {a.view}, {
        {.what = "change, refused late; home at once",
         .act = [o, a](Journey &j) {
             j.fail(a.writeKind, 1, Fault::Refuse, o.lateMs);
             a.change(j);
             goHomeOutliving(j, o);
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = a.start, .toldOnce = true, .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holds = a.start},
    });
    if (o.second) {
        const OutlivingSetting &b = *o.second;
        // The second waits for the first and goes out after it, whatever
        // the pages opened meanwhile ask of the device.
        add(OutlivingRow::SecondThenHome, QStringLiteral("the second changed while the first is out, then home"),
            {a.view, b.view}, {
            {.what = "the first changed, answered late; the second changed; home at once",
             .act = [o, a, b](Journey &j) {
                 j.fail(a.writeKind, 1, Fault::Late, o.lateMs);
                 if (a.requestsPerWrite > 1)
                     j.thenFail(a.writeKind, a.requestsPerWrite - 1, Fault::Late, 0);
                 a.change(j);
                 b.change(j);
                 goHomeOutliving(j, o);
             },
             .holdsEach = {a.changed, b.changed}, .faultsMet = {a.writeKind}},
            {.what = "reopened", .act = reopen, .holdsEach = {a.changed, b.changed}},
        });
    }

    for (const OutlivingBeside &beside : o.besides)
        addBesideRows(o, beside, add);
    addQueuedBesideRows(o, add);
    return rows;
}

namespace {

// `o` without the rows of its device alone.
OutlivingJourney besideRowsJourney(OutlivingJourney o)
{
    o.without = {OutlivingRow::LeftWhileLate,     OutlivingRow::CarouselTurned,   OutlivingRow::FirstRefused,
                 OutlivingRow::SecondRefused,     OutlivingRow::LanguageSwitched, OutlivingRow::UnpluggedReplugged,
                 OutlivingRow::AnotherPlugged,    OutlivingRow::RefusedLateLeft,  OutlivingRow::RefusedLateTabShown,
                 OutlivingRow::RefusedThenLeft,   OutlivingRow::RefusedThenHome,  OutlivingRow::SecondThenHome,
                 OutlivingRow::ResentAfterHome};
    return o;
}

} // namespace

QList<JourneyRow> besideRows(OutlivingJourney o)
{
    o.queuedBeside.clear();
    return outlivingRows(besideRowsJourney(std::move(o)));
}

QList<JourneyRow> queuedBesideRows(OutlivingJourney o)
{
    EXPECT_TRUE(o.second && !o.queuedBeside.isEmpty()) << "queued rows need a second setting and a controller beside";
    o = besideRowsJourney(std::move(o));
    o.besides.clear();
    return outlivingRows(o);
}

void refuseEverySendingLate(Journey &j, quint32 kind, int sendings, int lateMs)
{
    // A device read for each answer (its commands taken as feature reports)
    // answers each sending on its own: each is held.
    const EmulatedDevice *d = j.device();
    const bool eachRead = d && d->featureTraffic();
    j.failSendings(kind, sendings, EmulatedDevice::RequestFault::Refuse, lateMs, eachRead ? lateMs : 0);
}

void refuseEachSendingLate(Journey &j, quint32 kind, int sendings, int lateMs)
{
    j.failSendings(kind, sendings, EmulatedDevice::RequestFault::Refuse, lateMs, lateMs);
}

JourneyView unknownValueNote()
{
    return {
        .name = QStringLiteral("value unknown note"),
        .page = [](Journey &j) -> JourneyValue {
            QWidget *note = j.find(QStringLiteral("unknownValueNote"));
            if (!note)
                return QStringLiteral("hidden");
            // Shown is what the window draws: the note's text in a grab.
            auto *text = note->findChild<QLabel *>();
            const QString why = text ? shownMessageNotDrawn(text) : QStringLiteral("it has no text");
            return why.isEmpty() ? QStringLiteral("shown") : QStringLiteral("shown, not drawn: ") + why;
        },
    };
}

QList<JourneyRow> timeOutRows(const OutlivingJourney &o, const TimeOutRules &t)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    if (!o.second) {
        ADD_FAILURE() << "the time-out rows need a second setting";
        return rows;
    }
    const OutlivingSetting &a = o.first;
    const OutlivingSetting &b = *o.second;
    const JourneyView note = unknownValueNote();
    const auto reopen = [o](Journey &j) { reopenOutliving(j, o); };
    if (t.saveKind)
        rows.append({o.name + QStringLiteral(": its save answered after the time-out"), {a.view, note}, {
            {.what = "change, its save answered after the program gave up",
             .act = [a, t](Journey &j) {
                 // The device answers in order: its answers to the resends
                 // come behind the late one.
                 j.fail(t.saveKind, 1, Fault::Late, t.lateMs);
                 a.change(j);
             },
             .holdsEach = {a.changed, QStringLiteral("hidden")}, .faultsMet = {t.saveKind}},
            {.what = "reopened", .act = reopen, .holdsEach = {a.changed, QStringLiteral("hidden")}},
        }});
    // Taken late, the write reads back as taken where reads answer the
    // working copy; elsewhere the device kept its saved value.
    const JourneyValue held = t.readsWorkingCopy ? a.changed : a.start;
    rows.append({o.name + QStringLiteral(": its write answered after the time-out, a second setting changed"),
                 {a.view, b.view, note}, {
        {.what = "change, its write answered after the program gave up",
         .act = [a, t](Journey &j) {
             j.fail(a.writeKind, 1, Fault::Late, t.lateMs);
             a.change(j);
         },
         .outcome = t.readsWorkingCopy ? JourneyOutcome::Agree : JourneyOutcome::ToldFailure,
         .holdsEach = {held, b.start, QStringLiteral("hidden")}, .toldOnce = !t.readsWorkingCopy,
         .faultsMet = {a.writeKind}},
        {.what = "the second setting changed", .act = b.change,
         .holdsEach = {held, b.changed, QStringLiteral("hidden")}},
        {.what = "reopened", .act = reopen, .holdsEach = {held, b.changed, QStringLiteral("hidden")}},
    }});
    // The second setting changed at once, while the first's write is out:
    // it waits for the first's turn (its read after the time-out included)
    // and takes none of the first's late answers for its own.
    rows.append({o.name + QStringLiteral(": its write answered after the time-out, a second setting changed at once"),
                 {a.view, b.view, note}, {
        {.what = "change, its write answered after the program gave up, the second setting changed at once",
         .act = [a, b, t](Journey &j) {
             j.fail(a.writeKind, 1, Fault::Late, t.lateMs);
             a.change(j);
             b.change(j);
         },
         .outcome = t.readsWorkingCopy ? JourneyOutcome::Agree : JourneyOutcome::ToldFailure,
         .holdsEach = {held, b.changed, QStringLiteral("hidden")}, .toldOnce = !t.readsWorkingCopy,
         .faultsMet = {a.writeKind}},
        {.what = "reopened", .act = reopen, .holdsEach = {held, b.changed, QStringLiteral("hidden")}},
    }});
    // Every sending of the first's write refused late, the second setting
    // changed at once: each refusal after the program gave up on the write,
    // or each after its own sending's wait (the next sending out). The
    // first ends as the device holds it, not as the refusals say, and they
    // end nothing of the second's write; the device beside receives
    // nothing.
    const auto besideIndex = std::make_shared<int>(-1);
    const auto besideUnwritten = [besideIndex](Journey &j) {
        EmulatedDevice *beside = j.device(*besideIndex);
        ASSERT_NE(beside, nullptr) << "no device beside";
        EXPECT_EQ(beside->stateChangingRequests(), 0) << "the device beside was written";
    };
    const JourneyStep besidePlugged{
        .what = "a device plugged beside (" + o.other + "), the page reopened",
        .act = [o, besideIndex](Journey &j) {
            goHomeOutliving(j, o);
            int n = 0;
            while (j.device(n))
                ++n;
            *besideIndex = n;
            ASSERT_NE(j.plug(o.other), nullptr);
            reopenOutliving(j, o);
            // From now on it receives nothing that changes it.
            j.device(*besideIndex)->clearRecorded();
        },
        .holdsEach = {a.start, b.start, QStringLiteral("hidden")}};
    const JourneyValue keptFirst = t.secondCarriesFirst ? std::nullopt : a.start;
    struct Lateness {
        QString what;
        std::function<void(Journey &)> refuse;
        // Whether every sending goes out (the write is given up only after
        // its last): a refusal taken while a resend is out ends it sooner.
        bool allMet;
    };
    const QList<Lateness> latenesses{
        {QStringLiteral("after its time-out"),
         [a, t](Journey &j) { refuseEverySendingLate(j, a.writeKind, t.sendings, t.lateMs); }, true},
        {QStringLiteral("each after its own sending's wait"),
         [a, t](Journey &j) { refuseEachSendingLate(j, a.writeKind, t.sendings, t.resendMs + t.resendMs / 4); },
         false},
    };
    for (const Lateness &late : latenesses)
        rows.append({o.name + QStringLiteral(": every sending of its write refused ") + late.what
                         + QStringLiteral(", a second setting changed at once"),
                     {a.view, b.view, note}, {
            besidePlugged,
            {.what = "change, every sending of its write refused late, the second setting changed at once",
             .act = [a, b, late, besideUnwritten](Journey &j) {
                 late.refuse(j);
                 a.change(j);
                 b.change(j);
                 j.idle();
                 besideUnwritten(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {keptFirst, b.changed, QStringLiteral("hidden")},
             .toldOnce = true, .faultsMet = late.allMet ? QList<quint32>{a.writeKind} : QList<quint32>{}},
            {.what = "reopened",
             .act = [reopen, besideUnwritten](Journey &j) {
                 reopen(j);
                 besideUnwritten(j);
             },
             .holdsEach = {keptFirst, b.changed, QStringLiteral("hidden")}},
        }});
    // The first's write refused only at its resend (its first sending
    // unanswered: the answer owed for it never comes), the second setting
    // changed then and refused too: that refusal is the second's own, and
    // the page shows what the device holds. (Where an error answer names
    // the command alone, a refusal while one is owed could be taken for
    // that one: the second waits until it has lapsed, then goes.)
    rows.append({o.name + QStringLiteral(": its write refused at its resend, a second setting changed then, refused"),
                 {a.view, b.view, note}, {
        {.what = "change, its first sending unanswered, its resend refused; the second setting changed then, "
                 "refused",
         .act = [a, b, t](Journey &j) {
             j.failSendings(a.writeKind, 1, Fault::Silent, 0, 0);
             j.thenFail(a.writeKind, 1, Fault::Refuse);
             a.change(j);
             awaitWriteOut(j, a.writeKind);
             j.shell().settle(t.resendMs + t.resendMs / 4);
             j.fail(b.writeKind, 1, Fault::Refuse);
             b.change(j);
         },
         .outcome = JourneyOutcome::ToldFailure, .holdsEach = {a.start, b.start, QStringLiteral("hidden")},
         .faultsMet = {a.writeKind, b.writeKind}},
        {.what = "reopened", .act = reopen, .holdsEach = {a.start, b.start, QStringLiteral("hidden")}},
    }});
    const JourneyStep unanswered{
        .what = "change, the write and the read after it unanswered",
        .act = [a, t](Journey &j) {
            // Every resend unanswered too.
            j.fail(a.writeKind, 2 * t.sendings, Fault::Silent);
            j.fail(t.readKind, 2 * t.sendings, Fault::Silent);
            a.change(j);
            // Past the write's give-up and the read's after it.
            j.shell().settle(2 * qint64(t.lateMs));
        },
        .outcome = JourneyOutcome::ToldFailure, .holdsEach = {a.start, QStringLiteral("shown")}, .toldOnce = true};
    rows.append({o.name + QStringLiteral(": neither its write nor the read after it answered"), {a.view, note}, {
        unanswered,
        {.what = "read again, answered",
         .act = [](Journey &j) {
             if (EmulatedDevice *d = j.device())
                 d->clearFaults();
             j.click(QStringLiteral("unknownValueReadAgain"));
         },
         .holdsEach = {a.start, QStringLiteral("hidden")}},
        {.what = "reopened", .act = reopen, .holdsEach = {a.start, QStringLiteral("hidden")}},
    }});
    rows.append({o.name + QStringLiteral(": neither its write nor the read after it answered, the page reopened"),
                 {a.view, note}, {
        unanswered,
        {.what = "reopened, the device answering again: the page's own read shows what it holds",
         .act = [reopen](Journey &j) {
             if (EmulatedDevice *d = j.device())
                 d->clearFaults();
             reopen(j);
         },
         .holdsEach = {a.start, QStringLiteral("hidden")}},
    }});
    return rows;
}

QList<JourneyRow> readThenEditRows(const OutlivingJourney &o)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    if (!o.readAgain)
        return rows;
    const auto reopen = [o](Journey &j) { reopenOutliving(j, o); };
    QList<OutlivingSetting> settings{o.first};
    if (o.second)
        settings.append(*o.second);
    for (const OutlivingSetting &a : settings) {
        if (a.readKind == 0)
            continue;
        rows.append({o.name + QStringLiteral(": ") + a.view.name + QStringLiteral(" changed while its read is out"),
                     {a.view},
                     {
                         {.what = "read again, its answer late; changed before the answer",
                          .act = [o, a](Journey &j) {
                              o.readAgain(j, [&j, o, a] { j.fail(a.readKind, 1, Fault::Late, o.lateMs); });
                              a.change(j);
                          },
                          .holds = a.changed, .faultsMet = {a.readKind}},
                         {.what = "reopened", .act = reopen, .holds = a.changed},
                     }});
    }
    return rows;
}

QList<JourneyRow> answeredRows(const OutlivingJourney &o)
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

QList<JourneyRow> refusalPairRows(OutlivingJourney o)
{
    EXPECT_TRUE(o.second.has_value()) << "a pair of settings needs its second";
    o.without = {OutlivingRow::LeftWhileLate, OutlivingRow::CarouselTurned, OutlivingRow::LanguageSwitched,
                 OutlivingRow::UnpluggedReplugged, OutlivingRow::AnotherPlugged};
    return outlivingRows(o);
}

QList<JourneyRow> refusalPairTable(const OutlivingJourney &o, const QList<std::pair<QString, OutlivingSetting>> &settings)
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

AtOnce languageSwitchedAtOnce()
{
    return {QStringLiteral("the language switched"), [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); }};
}

AtOnce leftAtOnce(const OutlivingJourney &o)
{
    return {QStringLiteral("Back"), [o](Journey &j) {
                if (o.leave)
                    o.leave(j);
                else
                    j.back();
            }};
}

QList<JourneyRow> waitingChangeRows(const OutlivingJourney &o, const QList<AtOnce> &thens)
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

QList<JourneyRow> refusedAfterLeavingRows(const OutlivingJourney &o, const QString &failure)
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
