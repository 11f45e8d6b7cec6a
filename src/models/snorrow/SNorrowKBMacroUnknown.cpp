#include "models/snorrow/SNorrowKBMacroUnknown.h"

#include "gamepad/views/UnknownValueNote.h"

SNorrowKBMacroUnknown::SNorrowKBMacroUnknown(QWidget *panel, Panel p) : m_panel(panel), m_p(std::move(p))
{
    QPointer<QWidget> host(panel);
    // The note lives as long as the panel, and so does this record.
    m_note = new UnknownValueNote(
        [this, host] {
            const bool shown = host && m_p.onMacroTab() && unknown();
            // It says what is unknown each time it is shown.
            if (shown && m_note)
                m_note->setTextKey(noteText());
            return shown;
        },
        [this, host](std::function<void()> ended) {
            if (!host)
                return ended();
            readAgain([ended](bool) { ended(); });
        },
        panel);
    m_note->setTextKey(QStringLiteral("键盘没有应答，无法得知此按键的宏"));
}

QString SNorrowKBMacroUnknown::noteText() const
{
    const SNorrowKBMacroManager *macros = m_p.macros ? m_p.macros() : nullptr;
    switch (macros ? macros->unknownPart().value_or(SNorrowKBMacroManager::UnknownPart::key)
                   : SNorrowKBMacroManager::UnknownPart::key) {
    case SNorrowKBMacroManager::UnknownPart::steps:
        return QStringLiteral("键盘没有应答，无法得知此宏的步骤");
    case SNorrowKBMacroManager::UnknownPart::name:
        return QStringLiteral("键盘没有应答，无法得知此宏的名称");
    case SNorrowKBMacroManager::UnknownPart::key:
        break;
    }
    return QStringLiteral("键盘没有应答，无法得知此按键的宏");
}

bool SNorrowKBMacroUnknown::unknown() const
{
    const SNorrowKBMacroManager *macros = m_p.macros ? m_p.macros() : nullptr;
    return macros && macros->hasUnknownOutcome();
}

bool SNorrowKBMacroUnknown::mayWrite() const
{
    if (!unknown())
        return true;
    m_p.tell(SNorrowKBMacroManager::unknownText());
    return false;
}

void SNorrowKBMacroUnknown::refresh() const
{
    if (m_note)
        m_note->refresh();
}

void SNorrowKBMacroUnknown::readAgain(const std::function<void(bool known)> &ended) const
{
    SNorrowKBMacroManager *macros = m_p.macros ? m_p.macros() : nullptr;
    if (!macros || !macros->hasUnknownOutcome())
        return ended(true);
    m_p.counted(+1);
    QPointer<QWidget> host(m_panel);
    const Panel p = m_p;
    macros->readAgain(m_panel, [host, p, ended](MacroEnd end, bool) {
        if (!host)
            return;
        p.counted(-1);
        // Held or not, the keyboard answered: the key shows what it holds.
        // Only another silence leaves it unknown.
        const bool known = end != MacroEnd::unknown;
        if (!known)
            p.tell(SNorrowKBMacroManager::unknownText());
        p.reload();
        ended(known);
    });
}

void SNorrowKBMacroUnknown::whenKnown(std::function<void()> operation) const
{
    if (!unknown())
        return operation();
    // What an operation that ended unknown left is read first: nothing is
    // written over it until that read succeeded.
    readAgain([operation = std::move(operation)](bool known) {
        if (known)
            operation();
    });
}

void SNorrowKBMacroUnknown::tellEnd(MacroEnd end, const QString &refusedText) const
{
    if (end == MacroEnd::unknown)
        m_p.tell(SNorrowKBMacroManager::unknownText());
    else if (end == MacroEnd::refused)
        m_p.tell(refusedText);
}
