/*
 * Records input for the macro editor by turning key reports and mouse events into macro actions
 * with a delay in front. Keys arrive through the key capture and mouse events through an
 * application-wide event filter, and both paths meet in emitAction, which works out the delay and
 * queues the callback. A run counter ties queued and scheduled work to the recording that produced
 * it, so work left over from a stopped run is discarded. start has to come before input is
 * recorded, and stop undoes it.
 */
#include "models/quessa_mouse/QuessaMouseMacroInputMonitor.h"

#include "macro/CommandKeyMonitor.h"
#include "platform/Scheduler.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>

QuessaMouseMacroInputMonitor::QuessaMouseMacroInputMonitor(QObject *parent) : QObject(parent) {}

QuessaMouseMacroInputMonitor::~QuessaMouseMacroInputMonitor() { stop(); }

qint64 QuessaMouseMacroInputMonitor::now() const { return Scheduler::instance()->now(); }

void QuessaMouseMacroInputMonitor::start()
{
    // A second start during a run must not reset the clock or install another key capture.
    if (m_running)
        return;
    m_running = true;
    ++m_run;
    // The first press is timed from here, so a key pressed 300 ms after the start carries a delay
    // of 300.
    m_lastEventTime = now();
    m_pressedTimes.clear();
    m_heldModifiers.clear();
    m_keys = std::make_unique<CommandKeyMonitor>();
    // The weak pointer keeps the capture's callback from reaching a monitor that has been
    // destroyed.
    QPointer<QuessaMouseMacroInputMonitor> self(this);
    m_keys->onKeyStateChanged = [self](std::optional<KeyConfig> key, bool pressed, qint64, qint64, quint32) {
        if (self)
            self->handleKey(key, pressed);
    };
    if (QCoreApplication::instance()) {
        QCoreApplication::instance()->installEventFilter(this);
        m_mouseWatched = true;
    }
}

void QuessaMouseMacroInputMonitor::stop()
{
    // Cleared first, so the handlers and pending deliveries already drop out while the rest is
    // taken down.
    m_running = false;
    // The application object may be gone by the time the destructor gets here, hence the second
    // check.
    if (m_mouseWatched && QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
    m_mouseWatched = false;
    m_keys.reset();
    m_pressedTimes.clear();
}

void QuessaMouseMacroInputMonitor::handleKey(std::optional<KeyConfig> key, bool pressed)
{
    if (!m_running || !key)
        return;
    const quint8 usage = quint8(*key);
    // The held set is updated before the name is chosen. With left Shift (0xE1) down, usage 0x1E
    // is named "!"; without it, "1".
    if (quessaMouseModifierKeyNames().contains(usage)) {
        if (pressed)
            m_heldModifiers.insert(usage);
        else
            m_heldModifiers.remove(usage);
    }
    QString name;
    if ((m_heldModifiers.contains(0xE1) || m_heldModifiers.contains(0xE5)) && quessaMouseShiftedKeyNames().contains(usage))
        name = quessaMouseShiftedKeyNames().value(usage);
    else
        name = quessaMouseKeyName(usage);
    // The "key-" and "mouse-" prefixes keep the press times apart when a key usage and a button
    // code share a number.
    emitAction({QuessaMouseMacroActionType::keyboard, usage, 0, name,
                pressed ? QuessaMouseMacroKeyState::down : QuessaMouseMacroKeyState::up},
               QStringLiteral("key-%1").arg(usage), pressed);
}

bool QuessaMouseMacroInputMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // Mouse events reach a window first, then its widgets: taken once, at
    // the window.
    if (m_running && watched && watched->isWindowType()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Wheel:
            handleMouseEvent(event);
            break;
        default:
            break;
        }
    }
    // The base implementation returns false, which lets the event travel on to its receiver.
    return QObject::eventFilter(watched, event);
}

void QuessaMouseMacroInputMonitor::handleMouseEvent(const QEvent *event)
{
    if (!m_running || (ignoreEvent && ignoreEvent(event)))
        return;
    // The casts below rely on eventFilter passing on just button presses, button releases and
    // wheel events.
    if (event->type() == QEvent::Wheel) {
        handleScroll(static_cast<const QWheelEvent *>(event)->angleDelta().y());
        return;
    }
    const bool up = event->type() == QEvent::MouseButtonRelease;
    switch (static_cast<const QMouseEvent *>(event)->button()) {
    case Qt::LeftButton: return emitMouseButton(MouseButtonID::left, up);
    case Qt::RightButton: return emitMouseButton(MouseButtonID::right, up);
    case Qt::MiddleButton: return emitMouseButton(MouseButtonID::middle, up);
    case Qt::BackButton: return emitMouseButton(MouseButtonID::forward, up);    // button number 3
    case Qt::ForwardButton: return emitMouseButton(MouseButtonID::back, up);    // button number 4
    default: return;
    }
}

void QuessaMouseMacroInputMonitor::handleScroll(int delta)
{
    const qint64 t = now();
    // Purely horizontal scrolling has a vertical delta of 0 and is dropped without moving the last
    // taken time.
    if (t - m_lastScrollTime <= wheelGapMs || delta == 0)
        return;
    m_lastScrollTime = t;
    const MouseButtonID button = delta > 0 ? MouseButtonID::scrollUp : MouseButtonID::scrollDown;
    emitMouseButton(button, false);
    QPointer<QuessaMouseMacroInputMonitor> self(this);
    const quint64 run = m_run;
    Scheduler::instance()->schedule(wheelReleaseMs, [self, button, run] {
        // The release is sent if the same run is still going; after a stop and a new start, m_run
        // differs and the old release is discarded.
        if (self && self->m_running && self->m_run == run)
            self->emitMouseButton(button, true);
    }, this);
}

void QuessaMouseMacroInputMonitor::emitMouseButton(MouseButtonID button, bool isUp)
{
    const quint8 code = quint8(button);
    emitAction({QuessaMouseMacroActionType::mouse, code, 0, quessaMouseButtonName(code),
                isUp ? QuessaMouseMacroKeyState::up : QuessaMouseMacroKeyState::down},
               QStringLiteral("mouse-%1").arg(code), !isUp);
}

void QuessaMouseMacroInputMonitor::emitAction(const QuessaMouseMacroAction &action, const QString &identifier,
                                              bool isDown)
{
    const qint64 t = now();
    qint64 gap = 0;
    if (isDown) {
        // With a start at 1000, a press at 1300 gives 300 and its release at 1380 gives 80; the
        // next press at 1500 gives 120, counted from that release.
        gap = t - m_lastEventTime;
        m_pressedTimes.insert(identifier, t);
    } else {
        const auto it = m_pressedTimes.constFind(identifier);
        // A release whose press was not recorded, such as a key already held at the start, gets 0.
        gap = it == m_pressedTimes.cend() ? 0 : t - *it;
        m_pressedTimes.remove(identifier);
    }
    const int delay = int(std::max<qint64>(gap, 0));
    m_lastEventTime = t;
    QPointer<QuessaMouseMacroInputMonitor> self(this);
    const quint64 run = m_run;
    // The delay is fixed now, but the callback runs from the event loop, outside the event filter.
    // The checks are repeated there because the monitor may have been stopped, restarted or
    // destroyed in between.
    QMetaObject::invokeMethod(this, [self, action, delay, run] {
        if (self && self->m_running && self->m_run == run && self->onEvent)
            self->onEvent(action, delay);
    }, Qt::QueuedConnection);
}
