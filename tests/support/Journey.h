#pragma once

// Journeys: a user's steps through the running shell, and after each one the
// page, the device and the stored data compared.
//
// How to write a family's journeys (its tests folder, or wherever its shell
// tests live; the executable calls tallowin_shell_harness(test_<family>) in
// its CMakeLists):
//
//     // How every row starts: the devices plugged, the page opened.
//     const JourneyStart start = [](Journey &j) {
//         j.plug(QStringLiteral("lunden"));
//         ASSERT_TRUE(j.openCard(DeviceType::Lunden, Journey::CardButton::Configure));
//         j.click(QStringLiteral("Profile 1"));
//     };
//     // One setting as the three views see it, each as text; a view
//     // returns nothing where it does not hold the setting now (the page is
//     // closed, the program keeps no copy, the device is gone).
//     const JourneyView aKey{
//         .name = QStringLiteral("A key"),
//         .page = [](Journey &j) -> JourneyValue { ... read the widget j.find(...) shows ... },
//         .device = [](Journey &j) -> JourneyValue { ... read j.deviceAs<EmulatedLunden>()->block() ... },
//         .stored = {},  // this setting lives on the device only
//     };
//     // A row: its name, the views it compares, its steps. A step does what
//     // the user does (find, click, type, choose, back, switchLanguage, the
//     // card's buttons) and may set the device's faults first (fail, unplug,
//     // replug); `holds` names the value each view must show afterwards
//     // (none: only that the views agree); `outcome` says whether the page
//     // must have told the user that the step failed.
//     const QList<JourneyRow> rows = {
//         {"change, leave, reopen", {aKey}, {
//             {.what = "choose B for A", .act = [](Journey &j) { j.choose("A", "B"); }, .holds = "B"},
//             {.what = "back", .act = [](Journey &j) { j.back(); }, .holds = "B"},
//             {.what = "reopen", .act = [](Journey &j) { j.click("Profile 1"); }, .holds = "B"},
//         }},
//         {"refused", {aKey}, {
//             {.what = "choose B, refused",
//              .act = [](Journey &j) { j.fail(1, 1, EmulatedDevice::RequestFault::Refuse); j.choose("A", "B"); },
//              .outcome = JourneyOutcome::ToldFailure, .holds = "A"},
//         }},
//     };
//     TEST(LundenJourneys, Mapping) { expectJourneys(start, rows); }
//
// Each row runs in a fresh shell on its own virtual clock; after every step
// the harness runs the clock until the program is idle (answers in, time-outs
// run, overlays gone), then compares. A step passes when
//   - every view that holds the setting shows the same value, and the value
//     named in `holds`;
//   - with ToldFailure: the page also showed a failure message (a toast or an
//     alert whose text is one of the string tables' failure texts) during
//     the step, and still shows what the device holds;
//   - with Agree: no failure message was shown either (a page that says
//     "failed" over a device that took the change is wrong too); success
//     shown over a device that lacks the change fails as a disagreement of
//     the views;
//   - with Settled (a device unplugged): the views agree, whatever was told;
//   - with `toldOnce`: one failure message, not two;
//   - whatever the outcome, every toast and alert told was drawn: its text's
//     colour is in its box in a grab of the window, where the window drew
//     something else without it (support/DrawnMessage.h).
// A failure names the row, the step and the view that disagreed, with the
// three values. An alert left open at the end of a step is confirmed (as the
// user reads and closes it), after its text was taken.
//
// Faults: fail(kind, count, fault) makes the next `count` requests of `kind`
// (the device protocol's own command number, as the family's emulator names
// it in requestKind(); EmulatedDevice::anyKind for all) be refused, go
// unanswered, answer late or unplug the device (EmulatedDevice::RequestFault).
// A request the program sends again (the controller object resends an
// unanswered request) counts again: ask silence of enough of them.
//
// The journeys of a write that outlives the page which started it (left,
// the carousel turned, a second setting changed, the language switched,
// the device unplugged while the answer is late) are made from a
// description of one or two settings: OutlivingJourneys.h.
//
// A row whose journey needs behaviour not built yet names it in `disabled`:
// it is not walked and is listed as skipped (a test of disabled rows only
// is reported skipped). The harness's own test is tests/app/JourneyHarnessTest.cpp.

#include "support/ShellHarness.h"

#include "device/DeviceType.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class BaseVC;

using JourneyValue = std::optional<QString>;

class Journey;

// One setting as the page, the device and the store see it.
struct JourneyView {
    QString name;
    std::function<JourneyValue(Journey &)> page = {};
    std::function<JourneyValue(Journey &)> device = {};
    std::function<JourneyValue(Journey &)> stored = {};
};

enum class JourneyOutcome {
    Agree,       // page, device and store agree, and no failure was told
    ToldFailure, // the page said the step failed, and shows what the device holds
    Settled,     // page, device and store agree, told or not (a device that left)
};

struct JourneyStep {
    QString what;
    std::function<void(Journey &)> act;
    JourneyOutcome outcome = JourneyOutcome::Agree;
    // The value every view that holds the setting shows afterwards (the
    // first view of a row; `holdsEach` for rows of several views).
    JourneyValue holds = std::nullopt;
    QList<JourneyValue> holdsEach = {};
    // With ToldFailure: the failure is told exactly once (one toast or
    // alert, not one per request the step sent).
    bool toldOnce = false;
    // Kinds of request whose faults, set on the first device during the
    // step, must all have been met by its end: a fault never met means the
    // step did not walk what its row names (a late answer that was never
    // late, a write that was not out when the device left).
    QList<quint32> faultsMet = {};
};

struct JourneyRow {
    QString name;
    QList<JourneyView> views;
    QList<JourneyStep> steps;
    // Why the row cannot pass yet (the behaviour it needs is missing): the
    // row is reported as skipped with this reason and not walked.
    QString disabled = {};
};

using JourneyStart = std::function<void(Journey &)>;

// The running shell as a user meets it.
class Journey
{
public:
    explicit Journey(VirtualScheduler &scheduler, QSize windowSize = {1100, 720});
    ~Journey();

    ShellHarness &shell() { return m_shell; }
    VirtualScheduler &scheduler() { return m_shell.scheduler; }

    // --- Devices -----------------------------------------------------------
    // Makes the named emulated device (DeviceEmulators), plugs it and waits
    // until the program is idle; devices count from 0 in plugging order.
    EmulatedDevice *plug(const QString &emulator);
    EmulatedDevice *device(int index = 0) const;
    template<typename T> T *deviceAs(int index = 0) const { return qobject_cast<T *>(device(index)); }
    // A step that finds no such device plugged (unplugged) fails.
    void unplug(int index = 0);
    void replug(int index = 0);
    // The next `count` requests of `kind` to device `index` meet `fault`.
    void fail(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs = 0, int index = 0);
    // The same for the requests of `kind` after those already meeting a
    // fault (one answered late, the next refused).
    void thenFail(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs = 0, int index = 0);
    // The sendings of the next request of `kind` alone (its first and its
    // resends, at most `count`; EmulatedDevice::failSendings()).
    void failSendings(quint32 kind, int count, EmulatedDevice::RequestFault fault, int lateMs, int laterMs,
                      int index = 0);

    // --- Navigation --------------------------------------------------------
    enum class CardButton { Configure, Firmware, Settings, Extra };
    // Turns the carousel to the card of `kind` and clicks one of its buttons;
    // false when the kind has no card or the button is not shown.
    // `nth`: the nth card of that kind (two devices of one kind plugged).
    bool openCard(DeviceType kind, CardButton button = CardButton::Configure, int nth = 0);
    // The page on top: the deepest child page opened from the home page
    // (the home page itself when none is open).
    BaseVC *page() const;
    template<typename T> T *pageAs() const { return qobject_cast<T *>(page()); }
    // Clicks the shown page's back button ("返回" in the language shown).
    void back();
    // Back, page after page, to the home page (at most a few pages deep);
    // false when a page showed no way back.
    bool backHome();
    // Opens the settings window and chooses the language ("en" or
    // "zh-Hans") in its language list; the settings window is closed again.
    void switchLanguage(const QString &language);

    // Minimises the window and restores it, as the window system does (its
    // pages hidden and shown again, spontaneously), each followed by idle().
    // The window restored looks as it did: a grab after it is the grab
    // before, else the step fails naming where they differ.
    void minimiseAndRestore();

    // --- Widgets -----------------------------------------------------------
    // A visible widget of the page on top (then of the whole window, then of
    // any top-level window: popups, dialogs) whose object name, accessible
    // name or text is `name`; the first in the widget tree. Texts are
    // compared in the language shown: pass the string-table key or the
    // shown text.
    QWidget *find(const QString &name) const;
    // The first such widget that is a W (a slider named as its label is).
    template<typename W> W *findAs(const QString &name) const
    {
        return qobject_cast<W *>(find(name, [](QWidget *w) { return qobject_cast<W *>(w) != nullptr; }));
    }
    // The first such widget that `accept` takes.
    QWidget *find(const QString &name, const std::function<bool(QWidget *)> &accept) const;
    // Every visible widget of type W on the page on top, in tree order.
    template<typename W> QList<W *> all() const
    {
        QList<W *> out;
        if (QWidget *root = pageRoot())
            for (W *w : root->findChildren<W *>())
                if (w->isVisible())
                    out << w;
        return out;
    }
    // Presses and releases the left button over the widget's centre, as the
    // window delivers it (whatever lies on top at that point takes it).
    // Fails the test when nothing of that name is shown.
    void click(const QString &name);
    void click(QWidget *widget);
    // Focuses the field, selects all, types `text` and presses Enter.
    void type(const QString &field, const QString &text);
    // In a combo box or a list: picks the entry shown as `entry`.
    void choose(const QString &list, const QString &entry);
    // Presses a key on the focused widget (Esc to cancel, Enter to confirm).
    void press(Qt::Key key);
    // Moves the keyboard focus to the widget (the first of that name that
    // takes the focus; as Tab does) and presses a
    // key on it: a slider stepped with the arrows, a button pressed with
    // Space.
    void pressOn(const QString &name, Qt::Key key);

    // Runs the clock in small steps until the program is idle: no request
    // waiting for its answer, nothing due soon but the ticks of periodic
    // polls (Scheduler::markPeriodic), no loading overlay (at most `limitMs`
    // of virtual time; -1: idleLimitMs).
    void idle(qint64 limitMs = -1);
    // How long idle() runs the clock at most.
    qint64 idleLimitMs = 20000;
    // How long openCard()'s turn of the carousel runs the clock (three
    // times this), before the card's button is clicked.
    qint64 turnSettleMs = 1000;

    // --- What the user was told -------------------------------------------
    // Toasts and alert texts shown since the last call, in order.
    QStringList takeMessages();
    // The toasts and alerts told since the last call that were not drawn
    // (each checked in a grab of its window as it showed), one line each.
    QStringList takeUndrawnMessages();
    // Whether `message` is one of the failure texts (either language).
    static bool isFailureText(const QString &message);
    // The texts of the toasts on screen now (a toast over a hidden page is
    // not: nobody sees it).
    QStringList toastsOnScreen() const;

private:
    QWidget *pageRoot() const;
    // Clicks the page's back button titled one of `titles`.
    bool backBy(const QStringList &titles);
    void watchMessages();

    ShellHarness m_shell;
    QList<EmulatedDevice *> m_devices;
    QStringList m_messages;
    QStringList m_undrawn;
    QList<QPointer<QWidget>> m_seenAlerts;
    std::unique_ptr<QObject> m_alertWatch;
    friend class JourneyAlertWatch;
    friend QStringList walkJourney(const JourneyStart &, const JourneyRow &);
};

// A row of `steps`, each followed by the window minimised and restored
// (Journey::minimiseAndRestore): after it the views still hold what the
// step left.
JourneyRow acrossMinimiseRow(const QString &name, const QList<JourneyView> &views, const QList<JourneyStep> &steps);

// Walks one row in a fresh shell on its own virtual clock; the
// disagreements found, each naming the row, the step and the view (empty:
// the row passed).
QStringList walkJourney(const JourneyStart &start, const JourneyRow &row);
// Walks every row (the disabled ones reported as skipped) and fails the
// test with each disagreement.
void expectJourneys(const JourneyStart &start, const QList<JourneyRow> &rows);
