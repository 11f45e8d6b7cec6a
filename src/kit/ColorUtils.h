#pragma once

#include <QColor>
#include <QRgb>
#include <QString>

// Colours travel through the program as six-digit hexadecimal text such as
// "#80D5FF". These helpers turn that text into colours.

// Text to colour: blanks and line breaks at both ends are trimmed, case is
// ignored and one leading "#" is dropped. Anything but six characters gives
// the system grey (50 % white). The six characters are read as a hexadecimal
// number from the start up to the first non-hex character (an optional "0x"
// prefix is accepted); no digits at all read as 0. Alpha is always 1.
QColor colorFromHexString(const QString &text);

// Same, with the given alpha (0..1).
QColor colorFromHexString(const QString &text, double alpha);

// Text to the 24-bit RGB value used by the vector-image views: one leading
// "#" is dropped (no trimming), the rest must be a signed hexadecimal integer
// in the 64-bit range; its low 24 bits are the colour. Anything else is black.
QRgb hexColorValue(const QString &text);

// Grey level g on the 0..255 scale (level 150 is #969696), with alpha.
QColor greyLevel(int g, double alpha = 1.0);

// `color` with its alpha replaced.
QColor withAlpha(const QColor &color, double alpha);
// WCAG contrast ratio of two opaque colours (1 to 21).
double contrastRatio(const QColor &a, const QColor &b);
// The title colour that reads best on `background` (drawn over `page`):
// the kit's dark title (#262626) on light backgrounds, white on dark ones.
QColor readableTitleOn(const QColor &background, const QColor &page = QColor(Qt::black));

// The system grey that bad colour text turns into.
QColor systemGrey();
