#pragma once

class QAbstractScrollArea;
class QScrollArea;
class QScrollBar;
class QString;
class QWidget;

// The pages' own scroll bars: a dark track and a grey handle, without the
// platform's light arrows, so that a page that scrolls looks like the rest
// of the program. Every scroll area of the program has them: a QScrollArea
// is made with makeArea(), a scroll area of another kind (a list, a table,
// a QScrollArea subclass) or a bar of its own is given them with style()
// as it is made (the shell's page walk checks every bar it meets).
namespace KScrollBars {

// The style sheet of such a bar.
QString styleSheet();
// Gives `bar`, or both bars of `area`, that look.
void style(QScrollBar *bar);
void style(QAbstractScrollArea *area);
// A new scroll area over `parent` with those bars.
QScrollArea *makeArea(QWidget *parent);

} // namespace KScrollBars
