/*
 * A weak pointer tracks the hold that is out, so overlapping reads share one Reading. Its custom
 * deleter runs when the last copy goes: it hides the note and, for a failed hold, queues onFailed.
 */
#include "kit/ReadingNote.h"

#include "platform/Localizer.h"

#include <QEvent>
#include <QPointer>

ReadingNote::ReadingNote(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("readingNote"));
    setStyleSheet(QStringLiteral("color: #B0B0B0; font-size: 13px; background: transparent;"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setText(L(QStringLiteral("读取中…")));
    hide();
    if (parent)
        parent->installEventFilter(this);
    connect(Localizer::instance(), &Localizer::languageChanged, this, [this] {
        setText(L(QStringLiteral("读取中…")));
        // isHidden() is false for a note shown on a page that is itself not visible, so that one
        // is placed again too.
        if (!isHidden())
            replace();
    });
}

ReadingNote::Hold ReadingNote::hold()
{
    Hold held = m_hold.lock();
    if (!held) {
        // The deleter can outlive the note, hence the QPointer; the Reading is freed either way.
        QPointer<ReadingNote> note(this);
        held = Hold(new Reading, [note](Reading *reading) {
            const bool failed = reading->failed;
            delete reading;
            if (!note)
                return;
            note->hide();
            // Queued so that onFailed runs from the event loop, not inside whatever dropped the
            // last copy. The note may be destroyed in between, so it is checked again.
            if (failed)
                QMetaObject::invokeMethod(note.data(), [note] {
                    if (note && note->onFailed)
                        note->onFailed();
                }, Qt::QueuedConnection);
        });
        m_hold = held;
    }
    show();
    replace();
    return held;
}

void ReadingNote::replace()
{
    adjustSize();
    const QWidget *host = parentWidget();
    if (place)
        move(place(size()));
    else if (host)
        move(0, host->height() - height());
    raise();
}

bool ReadingNote::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        replace();
    return QLabel::eventFilter(watched, event);
}
