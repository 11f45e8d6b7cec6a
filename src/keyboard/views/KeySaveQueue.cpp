/*
 * Turns keyboard saves into operations of one TurnQueue, so each waits for its turn. A save's bool
 * ending passes through the queue: settling applies the change when the keyboard took it, and the
 * caller's `done` hears the same bool. The queue's own endings are handed on as this object's
 * signal.
 */
#include "keyboard/views/KeySaveQueue.h"

#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

KeySaveQueue::KeySaveQueue(QObject *owner) : QObject(owner), m_queue(QString())
{
    connect(&m_queue, &TurnQueue::ended, this, &KeySaveQueue::ended);
}

KeySaveQueue *KeySaveQueue::of(QObject *owner)
{
    return TurnQueue::childOf<KeySaveQueue>(owner, QStringLiteral("keySaveQueue"),
                                            [owner] { return new KeySaveQueue(owner); });
}

void KeySaveQueue::save(Send send, std::function<void()> taken, QObject *context, Done done,
                        const QString &unheardText)
{
    TurnQueue::Operation queued{
        .start = [send = std::move(send)](const TurnQueue::End &end) {
            send([end](bool ok) { end(ok, {}); });
        },
        .settle = [taken = std::move(taken)](bool ok, const QString &) {
            if (ok && taken)
                taken();
        },
        .context = context,
        .done = [done = std::move(done)](bool ok, const QString &) {
            if (done)
                done(ok);
        },
    };
    // Without a context there was no page to lose, so the failure toast is installed only when one
    // is given.
    if (context)
        queued.unheardFailure = [text = unheardText.isEmpty() ? KeyPanelRules::PanelMessages::keySaveFailedText()
                                                              : unheardText](const QString &) {
            Hud::shared()->showToast(L(text), nullptr);
        };
    m_queue.run(std::move(queued));
}
