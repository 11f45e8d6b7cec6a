#pragma once

#include <QString>

class KShowView;
class QWidget;

// The two-line caption shown over a key of a controller picture (what the
// key does now). The page owns the caption, a child of the page that also
// holds the key, and decides when it shows and for which key.
namespace KeyCaption {

// Puts `caption`, at its own size, centred 8 points above `key`, with the
// two lines, shown on top.
void showAbove(KShowView *caption, const QWidget *key, const QString &up, const QString &down);

} // namespace KeyCaption
