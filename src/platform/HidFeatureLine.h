#pragma once

#include "platform/HidBackend.h"

#include <QObject>
#include <QThread>

#include <atomic>

// One device's feature exchanges, on a thread of their own, in the order
// they were posted: a device slow to answer a feature read holds this
// thread, never the thread that posted the exchange.
//
// `exchange` runs on the line's thread only (the backend's hidapi calls,
// with a handle that thread alone uses). Each answer is handed to `done` on
// the receiver's thread through a queued call. The receiver must outlive
// the line. Destroying the line waits for the exchange in progress (whose
// answer is still delivered) and drops those not started (whose `done` is
// never called); retire() does the same without waiting, for a line whose
// device has gone: its thread ends once the exchange in progress has, and
// the line is then destroyed at no cost.
class HidFeatureLine
{
public:
    using Exchange = std::function<std::optional<QByteArray>(const QByteArray &report, quint8 reportId, int length)>;

    explicit HidFeatureLine(Exchange exchange);
    ~HidFeatureLine();
    HidFeatureLine(const HidFeatureLine &) = delete;
    HidFeatureLine &operator=(const HidFeatureLine &) = delete;

    void post(QObject *receiver, const QByteArray &report, quint8 reportId, int length,
              HidBackend::FeatureAnswer done);
    void retire();
    bool isFinished() const { return m_thread.isFinished(); }

private:
    Exchange m_exchange;
    std::atomic<bool> m_retired{false};
    QThread m_thread;
    QObject m_context; // lives on m_thread; the exchanges are queued to it
};
