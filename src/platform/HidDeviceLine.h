#pragma once

#include "platform/HidBackend.h"

#include <QObject>
#include <QThread>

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
    bool isFinished() const { return m_thread.isFinished(); }

    // Keeps a retired line until its thread has ended (a device may hold its
    // last call until the system's USB time-out), without ever waiting for
    // it, not even when the program ends.
    static void letGo(std::shared_ptr<HidDeviceLine> line);

private:
    void queue(std::function<void()> call);
    // Hands `fn` to `receiver`'s thread unless the line has been retired.
    void deliver(QObject *receiver, std::function<void()> fn);

    Exchange m_exchange;
    Write m_write;
    std::mutex m_delivering; // retire() waits out a delivery being posted
    bool m_retired = false;  // guarded by m_delivering
    QThread m_thread;
    QObject m_context; // lives on m_thread; the calls are queued to it
};
