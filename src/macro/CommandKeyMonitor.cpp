#include "macro/CommandKeyMonitor.h"

#include "macro/KeyCodeMapper.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

CommandKeyMonitor::CommandKeyMonitor(QObject *parent) : QObject(parent)
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

CommandKeyMonitor::~CommandKeyMonitor()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

qint64 CommandKeyMonitor::millisecondsSinceLastPress(quint64 t) const
{
    if (!m_lastPressedKey || t < m_lastPressedKey->second)
        return 0;
    return qint64(t - m_lastPressedKey->second);
}

bool CommandKeyMonitor::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        processEvent(*static_cast<QKeyEvent *>(event));
        break;
    case QEvent::ApplicationDeactivate:
        // Releases are not seen once another application has the focus; a
        // key held at that moment starts afresh on its next press.
        for (auto &s : m_keyStates)
            if (s.isPressed)
                s = KeyState{false, std::nullopt, 0, s.lastPressTime};
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CommandKeyMonitor::processEvent(const QKeyEvent &event)
{
    bool pressed = false;
    if (event.type() == QEvent::KeyPress)
        pressed = true;
    else if (event.type() == QEvent::KeyRelease)
        pressed = false;
    else
        return;
    // An auto-repeat arrives as a release and a press; the release is not
    // a real one, the press re-stamps the last press below.
    if (!pressed && event.isAutoRepeat())
        return;
    const quint32 code = event.nativeScanCode() ? event.nativeScanCode() : quint32(event.key());
    handleKeyEvent(code, event.timestamp(), pressed, KeyCodeMapper::mapEvent(event));
}

void CommandKeyMonitor::handleKeyEvent(quint32 code, quint64 t, bool pressed, std::optional<KeyConfig> key)
{
    qint64 interval = 0;
    if (pressed) {
        interval = millisecondsSinceLastPress(t);
        m_lastPressedKey = std::make_pair(code, t);
    }
    qint64 duration = 0;
    const auto it = m_keyStates.find(code);
    if (it != m_keyStates.end()) {
        if (it->isPressed == pressed)
            return;
        if (pressed) {
            *it = KeyState{true, t, 0, t};
        } else {
            if (it->pressStartTime && t >= *it->pressStartTime)
                duration = qint64(t - *it->pressStartTime);
            *it = KeyState{false, std::nullopt, duration, it->lastPressTime};
        }
    } else {
        if (!pressed)
            return;
        m_keyStates.insert(code, KeyState{true, t, 0, t});
    }
    QPointer<CommandKeyMonitor> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, key, pressed, duration, interval, code] {
            if (!self)
                return;
            emit self->keyStateChanged(key, pressed, duration, interval, code);
            if (self && self->onKeyStateChanged)
                self->onKeyStateChanged(key, pressed, duration, interval, code);
        },
        Qt::QueuedConnection);
}
