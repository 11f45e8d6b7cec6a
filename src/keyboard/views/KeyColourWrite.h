#pragma once

#include "device/KeyboardTarget.h"
#include "keyboard/KeyboardRecords.h"
#include "keyboard/TurnQueue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

// The per-key colour block write of one keyboard, held by an object that
// outlives the pages: the family's reply hub, or the device hub for a
// keyboard spoken to through it. A light page only starts a write and
// watches it (a connection with the page as context); leaving the page,
// Back, the carousel or a language switch never ends it. It ends in the
// keyboard's acknowledgement of its last step, a refusal, a time-out or
// the keyboard's removal; only the owner's end (the program's quit) drops
// it unheard.
//
// One write runs at a time; held by a device hub, it waits for its turn on
// the Pavlin keyboard's answer slots (PavlinAnswerTurn). A write asked for while one runs waits and
// goes out when that one ends, whichever way (the latest one asked for
// only: the block is written whole, so it holds every edit before it).
// When no page watches the end of a failed write, the failure is told on
// the page shown. GUI thread only.
class KeyColourWrite : public QObject
{
    Q_OBJECT
public:
    // How a write ended.
    struct Outcome {
        // Empty: the keyboard took the block; else a string-table key.
        QString error;
        // The keyboard took the block's erase before the failure: the
        // block may be erased or half written.
        bool erased = false;
        // The theme the write sent.
        LEDCustomTheme theme;
        // The profile's enable byte, when the write read it afterwards.
        std::optional<quint8> enable;
        // The keyboard the write was for (held by a device hub; none
        // otherwise): what it holds after a failure is read there.
        KeyboardTarget keyboard;
    };
    // What one write's steps report: erased() once the keyboard took the
    // erase; done() once, at the end.
    struct Run {
        std::function<void()> erased;
        std::function<void(const QString &error, std::optional<quint8> enable)> done;
    };
    using Steps = std::function<void(const LEDCustomTheme &theme, const Run &run)>;

    // The write of `owner` (made on first use, a child of it); nullptr
    // without an owner.
    static KeyColourWrite *of(QObject *owner);

    bool isRunning() const { return m_running; }
    // The theme the running write sends.
    const LEDCustomTheme &writing() const { return m_writing; }

    // The theme of the last write when it failed after the keyboard took
    // its erase (the block may hold no theme now); reset by a write that
    // succeeds.
    const std::optional<LEDCustomTheme> &cutShort() const { return m_cutShort; }

    // Writes `theme` with `steps`, at once or when the running write ends.
    // Held by a device hub, its turn is taken on `keyboard` (the one the
    // steps write to; none: the keyboard connected as it is asked for).
    void write(const LEDCustomTheme &theme, Steps steps, const KeyboardTarget &keyboard = {});

signals:
    void started(const LEDCustomTheme &theme);
    void ended(const KeyColourWrite::Outcome &outcome);

private:
    explicit KeyColourWrite(QObject *owner);
    void begin(const LEDCustomTheme &theme, Steps steps, const KeyboardTarget &keyboard);
    void send(quint64 serial, const LEDCustomTheme &theme, const Steps &steps);
    void finish(quint64 serial, const QString &error, std::optional<quint8> enable);

    bool m_running = false;
    bool m_erased = false;
    quint64 m_serial = 0;
    // Gives the write's turn on the Pavlin keyboard's answer slots back.
    TurnQueue::End m_giveBack;
    LEDCustomTheme m_writing;
    KeyboardTarget m_writingFor;
    std::optional<std::pair<LEDCustomTheme, Steps>> m_queued;
    // The keyboard shown as the queued write was asked for (its steps'):
    // its turn is taken on that keyboard's line.
    KeyboardTarget m_queuedKeyboard;
    std::optional<LEDCustomTheme> m_cutShort;
};
