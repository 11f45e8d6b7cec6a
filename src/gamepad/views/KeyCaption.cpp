/*
 * Moves a caption to a key by mapping the key's corner into the caption's parent, then fills and
 * raises it.
 */
#include "gamepad/views/KeyCaption.h"

#include "kit/KeyPictureButtons.h"

#include <QRect>

namespace KeyCaption {

namespace {

constexpr int kGap = 8; // between the caption and the key

} // namespace

void showAbove(KShowView *caption, const QWidget *key, const QString &up, const QString &down)
{
    const QRect at(key->mapTo(caption->parentWidget(), QPoint(0, 0)), key->size());
    const QSize size = caption->size();
    // For a key at y 100 and a 30 high caption, the top is 62.
    caption->setGeometry(at.center().x() - size.width() / 2, at.top() - kGap - size.height(), size.width(),
                         size.height());
    caption->setUpString(up);
    caption->setDownString(down);
    caption->show();
    caption->raise();
}

} // namespace KeyCaption
