#pragma once

#include "models/snorrow/SNorrowKBMacroManager.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class UnknownValueNote;

// What a macro panel of the SNorrow line (the SNorrow's and Tamsk's, the
// Trevel's) does while an operation of its keyboard's macro manager ended
// unknown (the keyboard answered neither the operation nor the read after
// it): the macro tab says what is unknown (the key's macro; after a
// rewrite, the macro's steps or its name), with "Read again"; a
// macro record's write (the editor's save, a rename of a bound macro) is
// held back, told; a bind, unbind or delete reads first and goes only once
// that read succeeded. Held by the panel; GUI thread only.
class SNorrowKBMacroUnknown
{
public:
    struct Panel {
        // The page's keyboard's macro manager while that keyboard is
        // there, if one was made.
        std::function<SNorrowKBMacroManager *()> macros;
        // Whether the panel shows its macro tab now.
        std::function<bool()> onMacroTab;
        // Tells the user a string-table key on the panel.
        std::function<void(const QString &)> tell;
        // A read of what the unknown operation left has ended: the macro
        // list and the key picture show what is known now.
        std::function<void()> reload;
        // A read starts (+1) or ends (-1): the panel counts it as one of
        // its macro operations out.
        std::function<void(int)> counted;
    };
    SNorrowKBMacroUnknown(QWidget *panel, Panel p);

    // Whether what the page's keyboard holds of its last macro operation is
    // unknown and no read of it has succeeded since.
    bool unknown() const;
    // False while unknown, told then: a macro record's write waits for a
    // read of it.
    bool mayWrite() const;
    // Shows or hides the note as the tab and the keyboard say.
    void refresh() const;
    // Reads back what the unknown operation left; `known` says whether
    // that read succeeded (at once true when nothing is unknown).
    void readAgain(const std::function<void(bool known)> &ended) const;
    // Runs `operation` at once when nothing is unknown, else after that
    // read, only when it succeeded.
    void whenKnown(std::function<void()> operation) const;
    // Tells how a macro operation ended: an unknown end as such, a refusal
    // with `refusedText`, nothing when done.
    void tellEnd(MacroEnd end, const QString &refusedText) const;
    // What the note says (a string-table key): that the key's macro is not
    // known, or, after a rewrite, the macro's steps or its name.
    QString noteText() const;

private:
    QPointer<QWidget> m_panel;
    Panel m_p;
    UnknownValueNote *m_note = nullptr;
};
