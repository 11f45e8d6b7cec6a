#pragma once

#include "device/KeyboardTarget.h"
#include "macro/MacroDataModel.h"

#include <QString>

#include <functional>

// The keyboard's macro transfers the macro list asks for, each on the
// keyboard and for the key it is given (the keyboard shown and the firmware
// key index selected when the user asked): write
// a macro and bind that key to it, clear the key's binding, and clear it
// and remove the macro from the store. The keyboard
// family supplies the transfers; until one is installed the list reports
// that no keyboard can take them.
//
// Each call ends exactly once through its completion: ok once the keyboard
// has acknowledged the transfer, or not ok with the reason (an error
// reply, the keyboard's removal, no answer in time). Silence is not a
// refusal: a transfer left unanswered is settled by what the keyboard
// holds, read back from it (ok when it holds what was written, else not
// ok with notTakenText()); when that read goes unanswered too the call
// ends with unknownText(), and what the keyboard holds for the key is
// unknown until a read of it succeeds (readBack()).
class KeyboardMacroListManager
{
public:
    using Completion = std::function<void(bool ok, const QString &error)>;
    enum class Transfer { Bind, Unbind, Delete };

    virtual ~KeyboardMacroListManager() = default;

    virtual void enableMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                             Completion completion) = 0;
    virtual void removeMacroBinding(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                                    Completion completion) = 0;
    // Clears `key`'s binding and, once acknowledged, removes `macro` from
    // the store.
    virtual void deleteMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                             Completion completion) = 0;
    // Reads back what `keyboard` holds for `key` after `transfer` of
    // `macro` ended unknown, and ends as that transfer would have: ok when
    // the keyboard holds what it wrote (the store then follows as on an
    // acknowledgement), notTakenText() when it does not, unknownText()
    // when the read goes unanswered too. Without a read of its own the
    // outcome stays unknown.
    virtual void readBack(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key, Transfer transfer,
                          Completion completion)
    {
        Q_UNUSED(keyboard);
        Q_UNUSED(macro);
        Q_UNUSED(key);
        Q_UNUSED(transfer);
        if (completion)
            completion(false, unknownText());
    }

    static QString notTakenText() { return QStringLiteral("键盘未接受此宏设置"); }
    static QString unknownText()
    {
        return QStringLiteral("键盘无响应，无法确定宏设置是否生效。读取成功前显示为未知");
    }

    // The installed manager (not owned), or nullptr.
    static KeyboardMacroListManager *shared();
    static void setShared(KeyboardMacroListManager *manager);
};
