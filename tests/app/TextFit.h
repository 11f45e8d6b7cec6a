#pragma once

#include <QSize>
#include <QStringList>

class QWidget;

// The labels shown inside `root` (QLabel and the text fields of buttons)
// whose single-line text is wider than their box, one line each: the
// label's name, its text and both widths. A label that wraps is cut when
// one of its words is wider than its box. Rich
// text and text elided on purpose (ending in "…") are left out.
QStringList overflowingLabels(QWidget *root);

// The visible widgets under `root` that reach outside it (and so are cut
// off), one line each. What a scroll area shows is left to the scroll
// area, and what a page scrolls into view with its tab scroll bar (a
// direct child named "tabScroll") counts as inside that page.
QStringList cutOffWidgets(QWidget *root);

// The texts shown inside `root` (plain labels) drawn over another text or a
// control (a button, slider, field, combo or spin box) that is neither
// their parent nor their child, one line each: both widgets and where they
// meet. What a page or panel stacked above covers is left out.
QStringList overlappingTexts(QWidget *root);

// The buttons shown inside `root` (the kit's and Qt's) that hold a text
// slot (a label of theirs) with nothing in it and show no picture either:
// a pill or box the user cannot tell the meaning of, one line each.
QStringList emptyControls(QWidget *root);

// The program's version, where more than one label shows it inside `root`
// at once (a page that brings its own over the window's), one line each;
// empty when it shows once or not at all.
QStringList repeatedVersionLabels(QWidget *root);

// Whether `w` asks for no more than `room` (its minimum size and hint).
bool fitsIn(const QWidget *w, const QSize &room);

// The visible labels and buttons under `root` showing Chinese text, one
// line each: the widget's class and its text.
QStringList chineseTexts(QWidget *root);

// Where the content of `page` (what its visible widgets show, without its
// back button, its version label and bars as wide as `room`) stands off
// the middle of `room` (the page's window area): empty when its left and
// right margins differ by no more than `slack` of the width, otherwise both
// margins and the content's box.
QString offCentreContent(QWidget *page, QWidget *room, double slack = 0.1);
