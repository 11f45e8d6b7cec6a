#pragma once

// Walks: a user's steps through the running program on a real X server,
// with real input (XTest) reaching it through the window system, and after
// each step what the page holds checked, as the journeys check it.
//
// A walk runs the real shell over emulated devices on the virtual clock
// (support/Journey.h does the set-up and the finding of widgets); every
// click, key and text goes through the X server: moveTo and press at the
// widget's place on the screen, as the pointer and the keyboard make them.
// After each input the walk runs the program until the event has arrived
// and been handled (a bounded wait on the event, then on the state asked
// for, never a fixed sleep).
//
// Each click is checked to have reached the control aimed at: a covering
// widget, a popup or another window taking it is a failure that names what
// took it.
//
// What a step should show (a toast, an alert, a list, a dialog, a page, a
// percent, a mark) is looked for on the X screen after it: a grab before
// the step, one after, and inside the rectangle where the thing belongs
// the pixels that changed and those of its colour (expectDrawn and the
// helpers built on it). A widget's text, flag or geometry says what the
// program meant to show, not what it drew.

#include "support/Journey.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QWindow;
class SelectTableView;

// Steps whose mends are on their own branches still: each walk step that
// shows such a fault runs once its switch here is true (set it as the mend
// lands). Until then the step is left out and the walk says so on its
// output, and the rest of the walk runs.
namespace WalkMends {
// The toast's box and text laid out before it is first shown.
inline constexpr bool toastLaidOut = true;
// Pop-up selection lists walked with Up/Down, Return, Escape and Tab.
inline constexpr bool popupListKeys = true;
// The range slider's arrows move the ringed knob.
inline constexpr bool rangeSliderRingedKnob = true;
// The controllers' macro naming dialog whole on a 1024 x 640 window, and
// Escape cancels it.
inline constexpr bool namingDialogFits = true;
// The PlinketPro picker's Screenshot and Turbo tiles marked, no stop of the
// picker itself.
inline constexpr bool plinketProPickerTiles = true;
// The QuessaMouse update page's percent drawn rising while the write runs.
inline constexpr bool updateProgressShown = true;
// The range slider's knob, moved with an arrow, drawn at its new place
// (the value moves; nothing of the knob's place changes on the screen).
inline constexpr bool rangeKnobRedrawn = true;
// A link returns to its normal look after its file dialog.
inline constexpr bool linkLookAfterDialog = true;
} // namespace WalkMends

// Whether the step that needs `landed` runs; when it does not, says on the
// output that `step` is left out until its mend lands.
bool walkStepRuns(bool landed, const char *step);

class Walk
{
public:
    Walk(VirtualScheduler &scheduler, QSize windowSize);
    ~Walk();

    Journey &journey() { return m_journey; }
    BaseVC *page() const { return m_journey.page(); }
    QWidget *find(const QString &name) const { return m_journey.find(name); }
    bool windowManager() const;

    // --- Input through the X server -------------------------------------
    // Moves the pointer over the widget's point (its centre when none) and
    // presses and releases the left button there; fails the test unless the
    // press reached that widget (or one inside it).
    bool click(QWidget *w, QPoint at = {-1, -1});
    bool click(const QString &name);
    // Two clicks in quick succession at the widget's centre.
    bool doubleClick(QWidget *w);
    // Moves the pointer over the widget, as a hover does.
    bool hover(QWidget *w);
    // Presses and releases the key (an X keysym, e.g. XK_Tab), Shift held
    // when asked; waits until the program has taken it.
    bool key(unsigned long keysym, bool shift = false);
    // Types the text key by key.
    bool typeText(const QString &text);
    // Turns the wheel over the widget's centre by `notches` notches (up,
    // away from the user, when positive), as a mouse's wheel does; fails
    // the test unless each notch reached the program.
    bool wheel(QWidget *w, int notches);
    // Chooses the language ("en" or "zh-Hans") as a user does: the program
    // menu of the menu bar, its settings item, the settings window's
    // language control and the language's row, all with the pointer; Esc
    // closes the settings window again and the main window is the active
    // window after. Whether every step took.
    bool switchLanguage(const QString &language);

    // --- Waiting on state ------------------------------------------------
    // Runs the program (its events, the virtual clock) until `done` holds,
    // at most `wallMs` of real time; whether it holds.
    bool waitFor(const std::function<bool()> &done, int wallMs = 5000);
    // Runs the program until it is idle (Journey::idle).
    void idle() { m_journey.idle(); }

    // --- What the page holds --------------------------------------------
    // Why the keyboard focus is not where a user could see and use it (empty
    // when it is): on a control of the page shown, with a focus mark drawn
    // on the screen.
    QString focusProblem() const;
    // The widget that took the last press.
    QWidget *lastPressed() const;
    // Saves the screen as <name>.png in the folder TALLOWIN_WALKS_SCREENS
    // names, when it names one (for a person looking into a failure).
    void shot(const QString &name) const;
    // The window's top-level popups and tool windows shown now, by class.
    QStringList shownPopups() const;

    // --- What the screen shows ---------------------------------------------
    // What a step shows is looked for on the X screen itself (the window
    // system's picture of it, as the user sees it), not in the widgets: a
    // message laid out at height 0 holds its text and is "visible", and
    // draws nothing.
    //
    // The whole X screen as it is drawn now (take it before the step).
    QImage screen() const;
    // Whether the screen, against `before`, shows something new inside
    // `rect` (the program's global coordinates): a part of it changed, and
    // pixels near `colour` lie where there were none before. Waits in real
    // time, the virtual clock standing still, until the X server shows it
    // (an invalid colour: only that the rectangle changed);
    // fails the test naming `what` (and saves both screens, when asked to
    // keep them) when it never does.
    bool expectDrawn(const QImage &before, const QRect &rect, const QColor &colour, const QString &what);
    // The rectangle looks as it did in `before` (a pressed or hover look
    // left behind is a change); fails naming `what` when it does not.
    bool looksAsBefore(const QImage &before, const QRect &rect, const QString &what);
    // The same without failing: whether it was drawn within `wallMs`.
    bool drawn(const QImage &before, const QRect &rect, const QColor &colour, int wallMs) const;
    // The toast whose text starts with `text` (any toast when empty): runs
    // the program until it is shown, then checks that its box and its white
    // text are drawn where it lies (over the middle of its page, or beside
    // the dialog it keeps clear of), and still drawn when most of its time
    // has passed. Whether both held.
    bool expectToastDrawn(const QImage &before, const QString &text, const QString &what);
    // A failure told by the step: the toast or the alert saying one of the
    // failure texts, drawn (an alert is confirmed after).
    bool expectFailureDrawn(const QImage &before, const QString &what);
    // The widget is drawn where it lies: against `before`, its rectangle
    // on the screen changed and shows `colour` (its text's or its mark's).
    bool expectWidgetDrawn(const QImage &before, QWidget *w, const QColor &colour, const QString &what);

private:
    // Runs the program's events, the virtual clock standing still, until
    // input sent to the X server has come back (`arrived`), at most
    // `wallMs` of real time.
    bool awaitInput(const std::function<bool()> &arrived, int wallMs = 5000);

    mutable Journey m_journey;
    std::unique_ptr<QObject> m_watch;
    friend class WalkInputWatch;
};

// "<what>: <why>" for every widget of the page shown that the user can
// reach with Tab in `presses` presses (from the focus now) and that shows
// no mark or lies outside the page; empty when each press showed the focus
// on the page.
QStringList tabThrough(Walk &w, int presses);

// Presses Tab until `target` has the focus (at most `presses` times); each
// focus on the way stays within `inside` when given (what covers the rest).
bool tabTo(Walk &w, QWidget *target, int presses, QWidget *inside = nullptr);

// "Tab <n>: <why>" for each of `presses` Tab presses that takes the focus
// out of `inside`, onto `inside` itself, or onto a control whose look on
// the screen did not change as it took the focus (no mark drawn).
QStringList tabThroughDrawn(Walk &w, int presses, QWidget *inside);

// A pop-up selection list walked with the keys, each step looked for on
// the screen: `open` clicks what opens it; the list is drawn; Down moves a
// highlight drawn on it with the list (and what lies behind) in place;
// Return chooses the highlighted row and closes the list, `chosen` then
// shows one of its rows; opened again, Escape closes it, and again, Tab
// leaves no list open.
void walkPopupList(Walk &w, const std::function<bool()> &open, const std::function<SelectTableView *()> &list,
                   const std::function<QString()> &chosen);
