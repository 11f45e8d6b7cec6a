#pragma once

#include "gamepad/views/GamePadMacroRecordView.h"

#include <QSet>

// The SGassin macro recorder: the shared controller macro recorder with
// the SGassin macro cache, and the step conversion under the names the
// SGassin pages use.
class SGassinMacroRecordView : public GamePadMacroRecordView
{
    Q_OBJECT
public:
    explicit SGassinMacroRecordView(QWidget *parent = nullptr);

    // The bits a key name sets in a step's keys ("A" 0x2000, "LeftUp"
    // 0x0280); 0 for a key a step cannot carry and for any other name.
    static quint16 keyBits(const QString &name);
    // The direction names of a stick word, with the stick's prefix
    // ("JoyLLeft"...); only the centre, edges and corners have any.
    static QSet<QString> stickDirections(quint16 word, bool left);
    // Appends the releases and presses that move a stick from `oldWord` to
    // `newWord`.
    static void appendStickTransitions(quint16 newWord, quint16 oldWord, bool left,
                                       QList<PavlinMacroKeyModel> &items);
    // Appends one press (or release) per key held in `bits`, a diagonal of
    // the direction pad as one key.
    static void appendKeyItems(quint16 bits, bool pressed, QList<PavlinMacroKeyModel> &items);
    static QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records);
    static QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items);
};
