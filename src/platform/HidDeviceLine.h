#pragma once

#include "platform/HidBackend.h"

#include <QObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

// One device's hidapi calls that can wait for it (feature reports, output
// writes), on a thread of their own, in the order they were posted: a
// device slow to take or answer a report holds this thread, never the
// thread that posted the call.
//
// `exchange` and `write` run on the line's thread only (the backend's hidapi
// calls, with a handle that thread alone uses; they are destroyed there
// too once the line has been retired). Each feature answer is handed to
// `done`, and each failed write to `failed`, on the receiver's thread
// through a queued call. Destroying the line waits for the call in progress
// (whose answer is still delivered) and drops those not started (whose
// `done` is never called). retire() is for a line whose device has gone or
// whose receiver is going: it does not wait; from its return on nothing is
// delivered any more, the calls not started are dropped, and the thread ends
// once the call in progress has. Hand a retired line to letGo(), which keeps
// it until its thread has ended and never waits for it.
//
// The thread runs no event loop: it sleeps on a condition variable until a
// call is posted, with nothing of Qt's event dispatch in between. After
// each call it stays awake for spinMicroseconds (yielding the processor to
// anything else that wants it) before it sleeps: a transaction's next
// request, sent once the GUI thread has read the answer, then starts at
// once instead of after the time the system takes to wake a thread.
class HidDeviceLine
{
public:
    using Exchange = std::function<std::optional<QByteArray>(const QByteArray &report, quint8 reportId, int length)>;
    // True when the whole report was written.
    using Write = std::function<bool(const QByteArray &report)>;

    explicit HidDeviceLine(Exchange exchange, Write write = {});
    ~HidDeviceLine();
    HidDeviceLine(const HidDeviceLine &) = delete;
    HidDeviceLine &operator=(const HidDeviceLine &) = delete;

    void post(QObject *receiver, const QByteArray &report, quint8 reportId, int length,
              HidBackend::FeatureAnswer done);
    // An output write; `failed`, when given, runs if it could not be made.
    void postWrite(QObject *receiver, const QByteArray &report, std::function<void()> failed);
    void retire();
    bool isFinished() const { return m_thread->isFinished(); }

    // Keeps a retired line until its thread has ended (a device may hold its
    // last call until the system's USB time-out), without ever waiting for
    // it, not even when the program ends.
    static void letGo(std::shared_ptr<HidDeviceLine> line);

    // How long the thread stays awake after a call for the next one: the
    // GUI thread's turn (woken by the answer, handling it, sending the next
    // request) takes some tens of microseconds.
    static constexpr int spinMicroseconds = 300;

private:
    void run(); // the line's thread
    void queue(std::function<void()> call);
    // Hands `fn` to `receiver`'s thread unless the line has been retired.
    void deliver(QObject *receiver, std::function<void()> fn);

    Exchange m_exchange;
    Write m_write;
    std::mutex m_mutex; // guards the fields below; retire() waits out a delivery being posted
    std::condition_variable m_posted;
    // The calls not started yet; those left when the line stops are
    // destroyed with it, on the thread that destroys it.
    std::deque<std::function<void()>> m_calls;
    std::atomic<bool> m_wake{false}; // a call is queued, or the line stops
    bool m_retired = false;
    bool m_stopping = false;
    std::unique_ptr<QThread> m_thread;
};
