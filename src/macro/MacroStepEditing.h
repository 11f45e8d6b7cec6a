#pragma once

#include "macro/MacroDataModel.h"

#include <QList>

// Step-list edits both macro editors share.
namespace MacroStepEditing {

// "No step selected".
constexpr int kNoSelection = 1000;

// Moves the selected step for a drop before the step at `dropIndex` (the
// index in the list before the move; the list's length drops it at the
// end). False, and nothing changed, when `selectIndex` is no step.
template <typename T>
bool moveSelectedStep(QList<T> &items, int selectIndex, int dropIndex)
{
    if (selectIndex < 0 || selectIndex >= items.size())
        return false;
    T moved = items.takeAt(selectIndex);
    const int count = int(items.size());
    int target;
    if (dropIndex - 1 >= count)
        target = dropIndex - 1;
    else if (selectIndex >= dropIndex)
        target = dropIndex;
    else
        target = dropIndex - 1;
    target = std::clamp(target, 0, count);
    items.insert(target, moved);
    return true;
}

// A macro never starts with a delay: removes one leading delay step.
inline bool dropLeadingDelay(QList<PavlinMacroKeyModel> &items)
{
    if (!items.isEmpty() && items.first().isDelay()) {
        items.removeFirst();
        return true;
    }
    return false;
}

// Appends what one recorded key change adds: the delay before it when it
// is at least 1 ms (for a release, the release follows it; a release
// without a delay adds nothing) and, for a press, the press.
inline void appendKeyEvent(QList<PavlinMacroKeyModel> &items, quint8 code, const QString &name, int milliseconds,
                           bool pressed)
{
    if (milliseconds >= 1) {
        items.append(PavlinMacroKeyModel::delay(QString::number(milliseconds)));
        if (!pressed)
            items.append({PavlinKeyStatusEnum::KeyUp, code, 0, name});
    }
    if (pressed)
        items.append({PavlinKeyStatusEnum::KeyDown, code, 0, name});
}

// Gives every delay step the same length text.
inline void setAllDelays(QList<PavlinMacroKeyModel> &items, const QString &ms)
{
    for (auto &s : items)
        if (s.isDelay())
            s.name = ms;
}

} // namespace MacroStepEditing
