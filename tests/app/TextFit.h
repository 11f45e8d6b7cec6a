#pragma once

#include <QStringList>

class QWidget;

// The labels shown inside `root` (QLabel and the text fields of buttons)
// whose single-line text is wider than their box, one line each: the
// label's name, its text and both widths. Labels that wrap, rich text and
// text elided on purpose (ending in "…") are left out.
QStringList overflowingLabels(QWidget *root);
