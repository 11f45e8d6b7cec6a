#pragma once

#include "keyboard/TurnQueue.h"

#include <QObject>

#include <functional>

// The key assignments saved to one keyboard, held by an object that
// outlives the pages (the family's reply hub's object for that keyboard,
// SNorrowKBDataManager::keyboardOwner(), or the device hub for a keyboard
// spoken to through it): two keyboards' saves never wait for each other. A page hands each save over with what it
// changes once the keyboard has taken it (the profile entry, the key's name
// on the picture), fixed when the user pressed Save; that change is made
// whether or not the page is still there, and the page hears the end only
// while it is (`context`).
//
// Saves go out one at a time, in the order asked; a refusal, a time-out or
// the keyboard's removal ends only its own save, and the next one goes
// out. A failure whose page went is told on the page shown. When the owner
// ends (the program's quit), every save not ended yet ends failed, its page
// told. GUI thread only.
class KeySaveQueue : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok)>;
    // Sends one save's record; calls its `done` exactly once, true when the
    // keyboard took it (false at once when nothing could be sent).
    using Send = std::function<void(Done done)>;

    // The saves of `owner` (made on first use, a child of it); nullptr
    // without an owner.
    static KeySaveQueue *of(QObject *owner);

    // Queues a save: `send` goes out once the saves before it ended; when
    // the keyboard took it `taken` runs, then `done` (while `context` is
    // there). A failure whose page went is told with `unheardText` (a
    // string-table key; the key save's failure when empty).
    void save(Send send, std::function<void()> taken, QObject *context, Done done, const QString &unheardText = {});
    // Saves out or waiting.
    int pending() const { return m_queue.pending(); }

signals:
    // A save ended (after its page, or the page shown, heard of it): a read
    // of the keyboard waiting for the saves out asks pending() again.
    void ended();

private:
    explicit KeySaveQueue(QObject *owner);

    TurnQueue m_queue;
};
