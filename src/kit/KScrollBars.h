#pragma once

class QAbstractScrollArea;
class QScrollBar;
class QString;

// The pages' own scroll bars: a dark track and a grey handle, without the
// platform's light arrows, so that a page that scrolls looks like the rest
// of the program.
namespace KScrollBars {

// The style sheet of such a bar.
QString styleSheet();
// Gives `bar`, or both bars of `area`, that look.
void style(QScrollBar *bar);
void style(QAbstractScrollArea *area);

} // namespace KScrollBars
