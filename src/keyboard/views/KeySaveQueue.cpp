#include "keyboard/views/KeySaveQueue.h"

#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

namespace {
const QString keySaveQueueName = QStringLiteral("keySaveQueue");
}

KeySaveQueue::KeySaveQueue(QObject *owner) : QObject(owner) { setObjectName(keySaveQueueName); }

KeySaveQueue *KeySaveQueue::of(QObject *owner)
{
    if (!owner)
        return nullptr;
    if (auto *q = owner->findChild<KeySaveQueue *>(keySaveQueueName, Qt::FindDirectChildrenOnly))
        return q;
    return new KeySaveQueue(owner);
}

KeySaveQueue::~KeySaveQueue()
{
    // The owner ends: no save is left unheard.
    QList<Save> left = std::move(m_saves);
    m_saves.clear();
    m_running = false;
    ++m_serial;
    for (Save &s : left)
        tell(s, false, false);
}

void KeySaveQueue::save(Send send, std::function<void()> taken, QObject *context, Done done)
{
    m_saves.append(Save{.send = std::move(send), .taken = std::move(taken), .context = context,
                        .hasContext = context != nullptr, .done = std::move(done)});
    if (!m_running)
        next();
}

void KeySaveQueue::next()
{
    if (m_running || m_saves.isEmpty())
        return;
    m_running = true;
    const quint64 serial = ++m_serial;
    QPointer<KeySaveQueue> self(this);
    // A copy: the sender may end at once, and the list changes then.
    const Send send = m_saves.first().send;
    send([self, serial](bool ok) {
        if (self)
            self->finish(serial, ok);
    });
}

void KeySaveQueue::finish(quint64 serial, bool ok)
{
    if (!m_running || serial != m_serial || m_saves.isEmpty())
        return; // a second end, or the end of a save already ended
    Save ended = m_saves.takeFirst();
    m_running = false;
    if (ok && ended.taken)
        ended.taken();
    // The next save goes out before this one's page hears of its end, so
    // that page sees the saves still out.
    next();
    tell(ended, ok, true);
}

void KeySaveQueue::tell(Save &save, bool ok, bool toastWithoutPage)
{
    if (save.context) {
        if (save.done)
            save.done(ok);
        return;
    }
    if (!ok && save.hasContext && toastWithoutPage)
        Hud::shared()->showToast(L(KeyPanelRules::PanelMessages::keySaveFailedText()), nullptr);
}
