#pragma once

#include <QStringList>

class QImage;
class QWidget;

// The texts shown inside `root` (labels, the titles of buttons, what line
// edits, spin boxes and combo boxes show) that read
// at less than `least`:1, one line each: the widget's name, its text, its
// colour, the colour behind it and the ratio. `shot` is what `root` drew (its
// grab); the colour behind a text is the one most of the pixels inside the
// widget's box show there, the text's own colour the one its palette gives
// after polish (style sheets set it). Disabled widgets, empty texts, texts
// drawn outside the root or under an opaque sibling and buttons that show
// no title are left out.
QStringList lowContrastTexts(QWidget *root, const QImage &shot, double least = 4.5);
