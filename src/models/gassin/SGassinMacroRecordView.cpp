/*
 * Points the shared macro recorder at the SGassin cache and forwards the step conversions to
 * ControllerMacroSteps. The conversions are static and keep no state, so they can be called
 * without a recorder widget.
 */
#include "models/gassin/SGassinMacroRecordView.h"

#include "macro/ControllerMacroSteps.h"
#include "macro/ControllerMacroCacheManager.h"

namespace Steps = ControllerMacroSteps;

SGassinMacroRecordView::SGassinMacroRecordView(QWidget *parent) : GamePadMacroRecordView(parent)
{
    // Set after the base constructor has run, so code in that constructor cannot count on this
    // cache. The pointer refers to a shared object.
    cache = &ControllerMacroCacheManager::sgassin();
}

quint16 SGassinMacroRecordView::keyBits(const QString &name) { return Steps::controllerKeyMask(name); }

QSet<QString> SGassinMacroRecordView::stickDirections(quint16 word, bool left)
{
    const QString prefix = left ? QStringLiteral("JoyL") : QStringLiteral("JoyR");
    QSet<QString> out;
    // A direction "Left" becomes "JoyLLeft" for the left stick and "JoyRLeft" for the right; a
    // word without direction names gives an empty set.
    for (const QString &d : Steps::controllerStickDirectionNames(word))
        out.insert(prefix + d);
    return out;
}

// The new word comes first; both are quint16, so swapped arguments would still compile and
// describe the opposite movement.
void SGassinMacroRecordView::appendStickTransitions(quint16 newWord, quint16 oldWord, bool left,
                                                    QList<PavlinMacroKeyModel> &items)
{
    Steps::appendStickItems(newWord, oldWord, left, items);
}

void SGassinMacroRecordView::appendKeyItems(quint16 bits, bool pressed, QList<PavlinMacroKeyModel> &items)
{
    Steps::appendKeyItems(bits, pressed, items);
}

QList<PavlinMacroKeyModel> SGassinMacroRecordView::macroItems(const QList<RecordContent> &records)
{
    return Steps::macroItems(records);
}

QList<RecordContent> SGassinMacroRecordView::macroRecords(const QList<PavlinMacroKeyModel> &items)
{
    return Steps::macroRecords(items);
}
