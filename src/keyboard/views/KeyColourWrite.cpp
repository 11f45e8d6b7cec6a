#include "keyboard/views/KeyColourWrite.h"

#include "device/DeviceHub.h"
#include "keyboard/PavlinAnswerTurn.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

#include <QMetaMethod>
#include <QPointer>

namespace {
const QString keyColourWriteName = QStringLiteral("keyColourWrite");
}

KeyColourWrite::KeyColourWrite(QObject *owner) : QObject(owner) { setObjectName(keyColourWriteName); }

KeyColourWrite *KeyColourWrite::of(QObject *owner)
{
    if (!owner)
        return nullptr;
    if (auto *w = owner->findChild<KeyColourWrite *>(keyColourWriteName, Qt::FindDirectChildrenOnly))
        return w;
    return new KeyColourWrite(owner);
}

void KeyColourWrite::write(const LEDCustomTheme &theme, Steps steps, const KeyboardTarget &to)
{
    // Held by the device hub, the write is for the keyboard its steps write
    // to (else the one shown as it is asked for).
    const KeyboardTarget keyboard =
        to.isTaken() ? to : KeyboardTarget::connectedOn(qobject_cast<DeviceHub *>(parent()));
    if (m_running) {
        m_queued.emplace(theme, std::move(steps));
        m_queuedKeyboard = keyboard;
        return;
    }
    begin(theme, std::move(steps), keyboard);
}

void KeyColourWrite::begin(const LEDCustomTheme &theme, Steps steps, const KeyboardTarget &keyboard)
{
    m_running = true;
    m_erased = false;
    m_writing = theme;
    m_writingFor = keyboard;
    const quint64 serial = ++m_serial;
    QPointer<KeyColourWrite> self(this);
    // Held by the device hub, the write shares the Pavlin keyboard's answer
    // slots with the profile writes and macro operations: it goes out once
    // it has its turn.
    if (auto *hub = qobject_cast<DeviceHub *>(parent())) {
        // The turn's end is kept before the steps start: they may end at once.
        PavlinAnswerTurn::inTurn(hub, keyboard, this, [self, serial, theme, steps = std::move(steps)](const TurnQueue::End &giveBack) {
            if (!self || !self->m_running || self->m_serial != serial)
                return giveBack(true, {});
            self->m_giveBack = giveBack;
            self->send(serial, theme, steps);
        })([](bool, const QString &) {});
        return;
    }
    send(serial, theme, steps);
}

void KeyColourWrite::send(quint64 serial, const LEDCustomTheme &theme, const Steps &steps)
{
    QPointer<KeyColourWrite> self(this);
    emit started(theme);
    steps(theme, Run{
                     .erased = [self, serial] {
                         if (self && self->m_serial == serial)
                             self->m_erased = true;
                     },
                     .done = [self, serial](const QString &error, std::optional<quint8> enable) {
                         if (self)
                             self->finish(serial, error, enable);
                     },
                 });
}

void KeyColourWrite::finish(quint64 serial, const QString &error, std::optional<quint8> enable)
{
    if (!m_running || serial != m_serial)
        return;
    m_running = false;
    const TurnQueue::End giveBack = std::exchange(m_giveBack, nullptr);
    const Outcome outcome{.error = error, .erased = std::exchange(m_erased, false), .theme = m_writing,
                          .enable = enable, .keyboard = m_writingFor};
    if (error.isEmpty())
        m_cutShort.reset();
    else if (outcome.erased)
        m_cutShort = m_writing;
    if (giveBack)
        giveBack(true, {});
    // The next write is asked for before the watchers hear of this one, so
    // a page that sees a later write running knows it holds this edit too.
    if (m_queued) {
        auto [theme, steps] = std::move(*m_queued);
        m_queued.reset();
        begin(theme, std::move(steps), std::exchange(m_queuedKeyboard, {}));
    }
    if (!error.isEmpty() && !isSignalConnected(QMetaMethod::fromSignal(&KeyColourWrite::ended)))
        Hud::shared()->showToast(L(QStringLiteral("灯光写入失败")) + u' ' + L(error), nullptr);
    emit ended(outcome);
}
