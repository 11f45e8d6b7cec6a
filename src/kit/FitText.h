#pragma once

#include <QFont>
#include <QFontMetricsF>
#include <QString>

// The largest pixel size, from `preferred` down to `smallest`, at which
// `text` in `font` fits `width`; 0 when none does. The caption of a key
// drawn small on a picture shrinks rather than being cut.
inline int fittedPixelSize(const QString &text, QFont font, qreal width, int preferred, int smallest = 6)
{
    for (int size = preferred; size >= smallest; --size) {
        font.setPixelSize(size);
        if (QFontMetricsF(font).horizontalAdvance(text) <= width)
            return size;
    }
    return 0;
}

// Sets `label`'s caption at the size that fits its box (see
// fittedPixelSize); a caption that fits at no size is left to the label's
// tooltip. Returns the pixel size to style the label with.
template <typename Label>
int fitCaption(Label *label, const QString &caption, int preferred, int frame = 4)
{
    const int size = fittedPixelSize(caption, label->font(), label->width() - frame, preferred);
    label->setText(size > 0 ? caption : QString());
    label->setToolTip(caption);
    return size > 0 ? size : preferred;
}
