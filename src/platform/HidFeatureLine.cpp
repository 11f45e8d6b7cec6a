/*
 * Queues blocking exchanges to an object that lives on a worker thread, whose event loop runs them
 * one at a time; each answer goes back as a second queued call to the receiver.
 */
#include "platform/HidFeatureLine.h"

HidFeatureLine::HidFeatureLine(Exchange exchange) : m_exchange(std::move(exchange))
{
    m_thread.setObjectName(QStringLiteral("hid-feature"));
    m_context.moveToThread(&m_thread);
    m_thread.start();
}

HidFeatureLine::~HidFeatureLine()
{
    m_thread.quit();
    m_thread.wait();
}

void HidFeatureLine::post(QObject *receiver, const QByteArray &report, quint8 reportId, int length,
                          HidBackend::FeatureAnswer done)
{
    // `done` is only moved on the line's thread; it runs on the receiver's.
    QMetaObject::invokeMethod(&m_context, [this, receiver, report, reportId, length, done = std::move(done)]() mutable {
        if (m_retired)
            return; // dropped, as by the destructor
        std::optional<QByteArray> reply = m_exchange ? m_exchange(report, reportId, length) : std::nullopt;
        QMetaObject::invokeMethod(receiver, [done = std::move(done), reply = std::move(reply)] {
            if (done)
                done(reply);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void HidFeatureLine::retire()
{
    // Set before quit(), so that calls the event loop still takes up in its current pass return
    // without touching the device.
    m_retired = true;
    m_thread.quit();
}
