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

#include <memory>
#include <utility>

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
    // The kind of request the page reads the setting with (0: none; the
    // read-then-edit row is not made).
    quint32 readKind = 0;
};

enum class OutlivingRow {
    LeftWhileLate,     // Back at once while the answer is late, then reopened
    CarouselTurned,    // to another device's card and back while the answer is late, reopened
    FirstRefused,      // a second setting changed while the first is out, the first refused
    SecondRefused,     // the same, the second refused
    LanguageSwitched,  // the language switched while the answer is late
    UnpluggedReplugged, // unplugged while out, plugged back, reopened
    AnotherPlugged,    // another device plugged and unplugged while out; the page stays
    RefusedLateLeft,   // refused late, the page left at once: the refusal alone is told
    RefusedLateTabShown, // refused late, another tab shown at once: the refusal alone is told
    RefusedThenLeft,   // refused late, Back at once: told once, the page left to stays
    RefusedThenHome,   // refused late, home at once: told once
    SecondThenHome,    // the second changed while the first is out, then home: both reach the device
    ResentAfterHome,   // its first sending unanswered, home at once: the resend goes and is answered
    // A device beside (OutlivingJourney::besides) written while the first's
    // answer is late, then each answered, refused or unanswered.
    BesideAnswered,    // the first late, the one beside answered: both saved, nothing told
    BesideRefused,     // the first late, the one beside refused: its refusal alone told
    FirstRefusedBeside, // the first refused late, the one beside answered: the first's refusal alone told
    FirstUnansweredBeside, // the first never answered, the one beside answered: one time-out told
    // A controller beside (OutlivingJourney::queuedBeside) while the second
    // setting's write waits behind the first's late one.
    QueuedCarouselTurned, // home, the carousel turned to the one beside and back: both reach the first
    QueuedUnplugged,      // the first unplugged before its answer, the one beside shown, replugged
};

// A device plugged beside the journey's own whose answers are of the same
// kinds: a second controller of the family, or one of a family that shares
// its answer kinds. Its own setting is changed through its own card while
// the first device's write is still out.
struct OutlivingBeside {
    QString emulator;
    DeviceType kind;
    // From the page its card opens, the page of its setting (none: as the
    // journey's `reopen`; a journey whose `reopen` starts from the home
    // page needs its own).
    std::function<void(Journey &)> reopen = {};
    // How its setting is changed (none: as the journey's first setting).
    std::function<void(Journey &)> change = {};
    // The request its change begins with (0: the journey's first's).
    quint32 writeKind = 0;
    Journey::CardButton button = Journey::CardButton::Configure;
    // Its rows whose behaviour is not built yet, with the reason.
    QHash<OutlivingRow, QString> disabled = {};
    // What is done once it is plugged (a receiver's mouse brought online).
    std::function<void(Journey &, EmulatedDevice *)> arrived = {};
    // From the home page, its card's button clicked (none: the `button`
    // of the nth card of its kind: the second for a twin).
    std::function<void(Journey &)> open = {};
    // Its setting as it holds it (none: not compared), what it held when
    // plugged and after its change: at the end it holds its change, or
    // what it held when its write was refused.
    std::function<JourneyValue(EmulatedDevice *)> held = {};
    JourneyValue start = {};
    JourneyValue changed = {};
    // A family whose writes take turns across all its controllers: the one
    // beside is changed only once the first's write has ended, so the rows
    // check that both end right, not that they overlapped.
    bool takesTurnsWithTheFirst = false;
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
    // Another tab of the page shown (none: the page has no other tab that
    // reads the device; its row is not made).
    std::function<void(Journey &)> otherTab = {};
    // From the page of the settings, the page made to read them again
    // (another tab and back, the page left and reopened): `beforeRead` is
    // called just before the read goes out, and the read is left out
    // (nothing waits for its answer). None: no read-then-edit rows.
    std::function<void(Journey &, const std::function<void()> &beforeRead)> readAgain = {};
    // Rows whose behaviour is not built yet, with the reason.
    QHash<OutlivingRow, QString> disabled = {};
    // Rows not made at all (the device has no such path: a device that
    // is its own only way in, ...).
    QList<OutlivingRow> without = {};
    // Whether the rows of a write refused late or resent after its page
    // went are made (RefusedThenLeft, RefusedThenHome, SecondThenHome,
    // ResentAfterHome): for a family whose device object resends an
    // unanswered request and whose pages on the way home ask the device
    // something (the controllers').
    bool leavingRows = false;
    // Devices beside whose answers share the first's kinds: each makes
    // the Beside* rows.
    QList<OutlivingBeside> besides = {};
    // How late the first device answers in those rows: long enough for the
    // user to reach the device beside and change its setting before the
    // answer, shorter than the controller's own give-up.
    int besideLateMs = 6000;
    // A controller plugged beside (its emulator; none: the Queued* rows are
    // not made) whose card the carousel shows while the second setting's
    // write waits behind the first's late one (`o.second` must be set). It
    // receives no request that changes what it holds.
    QString queuedBeside = {};
    // Whether the rows that plug another device (the carousel turned to
    // it, it plugged and unplugged) also check that it received nothing
    // that changes it (its emulator's count of such requests).
    bool otherStaysUnwritten = false;
};

// A device of emulator type `Emulated` plugged beside the journey's own:
// `arrived` sets what it holds as it comes, `reopen` opens the page of its
// setting from its card's page, `held` reads the setting as it holds it.
template <class Emulated>
OutlivingBeside emulatedBeside(QString emulator, DeviceType kind, Journey::CardButton button,
                               std::function<void(Journey &)> reopen, quint32 writeKind,
                               std::function<void(Journey &)> change, std::function<void(Emulated &)> arrived,
                               std::function<JourneyValue(Emulated &)> held, JourneyValue start, JourneyValue changed)
{
    return {
        .emulator = std::move(emulator),
        .kind = kind,
        .reopen = std::move(reopen),
        .change = std::move(change),
        .writeKind = writeKind,
        .button = button,
        .arrived = [arrived](Journey &, EmulatedDevice *d) {
            auto *e = qobject_cast<Emulated *>(d);
            ASSERT_NE(e, nullptr);
            if (arrived)
                arrived(*e);
        },
        .held = [held](EmulatedDevice *d) -> JourneyValue {
            auto *e = qobject_cast<Emulated *>(d);
            if (!e || !e->isPlugged())
                return std::nullopt;
            return held(*e);
        },
        .start = std::move(start),
        .changed = std::move(changed),
    };
}

// How late a keyboard's first answer comes in the rows of a
// device beside: inside the 3 s a keyboard's request waits.
inline constexpr int keyboardBesideLateMs = 2800;

void goHomeOutliving(Journey &j, const OutlivingJourney &o);

// From the home page, the settings' page again.
void reopenOutliving(Journey &j, const OutlivingJourney &o);

// Runs the clock until the write's first request has reached the device
// (a debounced value goes out only when its wait ends), at most `limitMs`.
void awaitWriteOut(Journey &j, quint32 kind, qint64 limitMs = 3000);

// Runs the clock until the next request of `kind` set to meet a fault has
// reached the device (a debounced value's write is out), at most `limitMs`.
void awaitNextFaultMet(Journey &j, quint32 kind, qint64 limitMs = 3000);

// The rows of the journey: each OutlivingRow it makes, less its `without`.
QList<JourneyRow> outlivingRows(const OutlivingJourney &o);

// The rows of the devices beside alone (OutlivingJourney::besides).
QList<JourneyRow> besideRows(OutlivingJourney o);

// The rows of a second write queued behind a late one while a controller
// beside is shown (OutlivingJourney::queuedBeside) alone.
QList<JourneyRow> queuedBesideRows(OutlivingJourney o);

// How a family's writes end, for timeOutRows().
struct TimeOutRules {
    // The request that makes the device keep a write (0: none follows each
    // write, the family saves later), and the read of a setting.
    quint32 saveKind = 0;
    quint32 readKind = 0;
    // How often the program sends one request before it gives up on it
    // (its resends), and how late the first sending's answer comes: after
    // that give-up (the device answers in order: the resends' answers come
    // behind it), before the give-up of the read that follows.
    int sendings = 4;
    int lateMs = 9000;
    // How long one sending waits for its answer before the program sends
    // it again.
    int resendMs = 2000;
    // The device's reads answer what it runs with (its working copy), not
    // only what it saved: a write taken late reads back as taken.
    bool readsWorkingCopy = false;
    // The second setting's write carries the whole record the page shows,
    // the first's change included (a light record): once the first's write
    // is refused the second's may still set it, so the first's value is
    // only to agree.
    bool secondCarriesFirst = false;
};

// Every sending of the next request of `kind` (its first and each resend,
// `sendings` in all) held past the program's give-up on it, then refused as
// the device refuses what it does not carry out (its emulator's
// refuseRequest(): nothing changes): the first sending's refusal `lateMs`
// after it, the others behind it, as the device answers in order (a device
// read for each answer, its commands taken as feature reports: each sending's
// refusal readable `lateMs` after it).
void refuseEverySendingLate(Journey &j, quint32 kind, int sendings, int lateMs);

// The same, each sending's refusal `lateMs` after that sending (past its own
// wait, while the next sending is out), whatever came before it.
void refuseEachSendingLate(Journey &j, quint32 kind, int sendings, int lateMs);

// The note a page shows over a setting whose value it does not know (its
// write and the read after it unanswered), as "shown" or "hidden"; its
// "read again" button reads the setting.
JourneyView unknownValueNote();

// A write of `o.first` answered only after the program gave up on it (a
// time-out, not a refusal: the device may have taken it): the page shows
// what the device holds, as a read after the time-out found it, and says
// the write failed only when the device kept its value. Its save answered
// late: the device took it, nothing is told. Neither the write nor the read
// after it answered: told once, the page says it does not know the value;
// "read again" once the device answers shows what it holds. `o.second`,
// changed afterwards on the same page, or at once while the first's write
// is out (it waits, and takes none of the first's late answers), keeps
// nothing of the first the device did not keep; the page left and
// reopened agrees. Every sending of the first's write refused late, with
// `o.second` changed at once (each refusal after the program gave up on the
// write, or each after its own sending's wait, while the next sending is
// out): the first ends as what the device holds (it kept its value: told
// once), the late refusals end nothing of the second's write, and
// `o.other` plugged beside receives nothing that changes it. The first's
// write refused only at its resend, `o.second` changed then and refused:
// that refusal is the second's own, and the page shows what the device
// holds.
QList<JourneyRow> timeOutRows(const OutlivingJourney &o, const TimeOutRules &t);

// A setting the page reads as it is shown, changed by the user before the
// read's answer comes: the answer is what the device held before the
// change, and never puts it back on the page; the change's write, queued
// behind the read, is what the device holds at the end (each setting of
// the journey that has a read).
QList<JourneyRow> readThenEditRows(const OutlivingJourney &o);

// The same setting while its page stays: the answer late (the page may
// cover itself meanwhile, but the write ends and the cover goes), the
// write refused (told, and the page shows what the device holds), and no
// answer at all (Back pressed at once does not stay dead: the time-out ends
// the write, told, and the page can be left); each then reopened.
QList<JourneyRow> answeredRows(const OutlivingJourney &o);

// The rows of two settings of one page that write separately, each pair
// both ways: the first refused while the second is changed, and the first
// answered late while the second is refused (the rows FirstRefused and
// SecondRefused of outlivingRows(); `o.second` must be set). A refusal
// puts back only its own setting and never drops the other's write.
QList<JourneyRow> refusalPairRows(OutlivingJourney o);

// The same rows for every pair of `settings` (each a setting of the one
// page `o` describes), in both orders.
QList<JourneyRow> refusalPairTable(const OutlivingJourney &o, const QList<std::pair<QString, OutlivingSetting>> &settings);

// What the user does at once after a change that waits before it is
// written (a debounce, a held-back edit, a task still to run).
struct AtOnce {
    QString what;
    std::function<void(Journey &)> act;
};

AtOnce languageSwitchedAtOnce();

AtOnce leftAtOnce(const OutlivingJourney &o);

// A waiting change of `o.first`, each of `thens` done at once after it:
// the change reaches the device (sent when its wait ends, or at once when
// its page is refreshed or left), nothing is told, and the page reopened
// shows it.
QList<JourneyRow> waitingChangeRows(const OutlivingJourney &o, const QList<AtOnce> &thens);

// A write refused late, after its page was left: the failure is told once
// on the page shown then (with `failure`, a string-table key, that text),
// and the page reopened shows what the device holds.
QList<JourneyRow> refusedAfterLeavingRows(const OutlivingJourney &o, const QString &failure = {});
