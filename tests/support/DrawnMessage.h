#pragma once

// Whether a message the program tells is drawn where the user looks, read
// from what the window draws (its grab), never from the widget's flags: a
// label laid out at height 0 holds its text, is "visible" and draws
// nothing.
//
// How to use it: grab the window before the message should show, do what
// shows it, then ask
//
//     const QImage before = windowShot(page);
//     ... click what tells the message ...
//     EXPECT_EQ(messageNotDrawn(toast, before), QString());
//
// A message met only once it is on screen (a toast, as the Hud reports it)
// is checked with shownMessageNotDrawn(), which takes what was there
// before by hiding the message for one grab.

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>

class QWidget;

// The toast on screen that shows `text` (the one shown last, when more
// do), or null.
class ProgressHudView;
ProgressHudView *shownToast(const QString &text);

// The grab of the top-level window `w` is in (offscreen too), at the
// window's device pixel ratio.
QImage windowShot(const QWidget *w);

// Whether text of colour `ink` is drawn inside `box` (logical pixels of the
// window) of `shown`: empty when at least `least` pixels there are drawn
// anew in the ink over what `before` had there (the ink, or an antialiased
// blend at least half way from what was there to the ink); else what the
// box held, for a failure message. Text in the colour of what lay behind it
// counts where the message drew its own box around it (a pixel drawn anew
// within a few pixels on each side).
QString textNotDrawn(const QImage &before, const QImage &shown, const QRect &box, const QColor &ink, int least = 6);

// The box where `message` draws in its window (its own box cut by its
// parents' and the window's) and the colour its text is drawn in: a
// label's (its palette after polish), a ProgressHudView's label's (the
// toasts and progress overlays draw over their whole host), a
// KCustomAlertView's message's.
QRect messageBox(QWidget *message);
QColor messageInk(QWidget *message);

// `message` as its window draws it now against `before` (a windowShot
// from before it showed): empty when its text is drawn, else why not. A
// message that is not on screen at all is not drawn.
QString messageNotDrawn(QWidget *message, const QImage &before);

// The same for a message already on screen: what lay there before is the
// window drawn with the message (and, for a toast, every other toast up in
// its window) hidden for the moment; the keyboard focus is put back.
QString shownMessageNotDrawn(QWidget *message);

// For a test's toast watch: a toast told over a window on screen is drawn
// there (a failed expectation names the toast and what its box held); one
// over a page that is not shown is left alone.
void expectToastDrawn(const QString &text);

// Whether `box` (logical pixels of the window) looks the same in `after` as
// in `before`: empty when at most `slack` pixels there differ, else how many
// do (a control that did not come back to its look after a dialog).
QString lookChanged(const QImage &before, const QImage &after, const QRect &box, int slack = 0);
