#include "platform/HidDeviceLine.h"

#include <QMutex>

#include <chrono>
#include <thread>

#include <vector>

HidDeviceLine::HidDeviceLine(Exchange exchange, Write write)
    : m_exchange(std::move(exchange)), m_write(std::move(write))
{
    m_thread.reset(QThread::create([this] { run(); }));
    m_thread->setObjectName(QStringLiteral("hid-device"));
    m_thread->start();
}

HidDeviceLine::~HidDeviceLine()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.store(true, std::memory_order_release);
    }
    m_posted.notify_all();
    m_thread->wait();
}

void HidDeviceLine::run()
{
    bool ran = false;
    for (;;) {
        // Right after a call the next one usually follows within a few tens
        // of microseconds (the answer handled, the next request sent): it is
        // waited for awake a short while before the thread goes to sleep.
        if (ran) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(spinMicroseconds);
            while (!m_wake.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
        }
        std::function<void()> call;
        {
            std::unique_lock lock(m_mutex);
            m_posted.wait(lock, [this] { return m_stopping || m_retired || !m_calls.empty(); });
            if (m_stopping || m_retired)
                break; // what is still queued is dropped
            call = std::move(m_calls.front());
            m_calls.pop_front();
            if (m_calls.empty())
                m_wake.store(false, std::memory_order_relaxed);
        }
        call();
        ran = true;
    }
    // A retired line lets go of its handles on its own thread, as it ends:
    // nobody waits for it to close them.
    bool retired;
    {
        std::lock_guard lock(m_mutex);
        retired = m_retired;
    }
    if (retired) {
        m_exchange = nullptr;
        m_write = nullptr;
    }
}

void HidDeviceLine::queue(std::function<void()> call)
{
    {
        std::lock_guard lock(m_mutex);
        if (m_retired || m_stopping)
            return; // dropped, as by the destructor
        m_calls.push_back(std::move(call));
        m_wake.store(true, std::memory_order_release);
    }
    m_posted.notify_one();
}

void HidDeviceLine::deliver(QObject *receiver, std::function<void()> fn)
{
    std::lock_guard lock(m_mutex);
    if (!m_retired)
        QMetaObject::invokeMethod(receiver, std::move(fn), Qt::QueuedConnection);
}

void HidDeviceLine::post(QObject *receiver, const QByteArray &report, quint8 reportId, int length,
                         HidBackend::FeatureAnswer done)
{
    // `done` is only moved on the line's thread; it runs on the receiver's.
    queue([this, receiver, report, reportId, length, done = std::move(done)]() mutable {
        std::optional<QByteArray> reply = m_exchange ? m_exchange(report, reportId, length) : std::nullopt;
        deliver(receiver, [done = std::move(done), reply = std::move(reply)] {
            if (done)
                done(reply);
        });
    });
}

void HidDeviceLine::postWrite(QObject *receiver, const QByteArray &report, std::function<void()> failed)
{
    queue([this, receiver, report, failed = std::move(failed)]() mutable {
        const bool written = m_write && m_write(report);
        if (!written && failed)
            deliver(receiver, std::move(failed));
    });
}

void HidDeviceLine::retire()
{
    {
        std::lock_guard lock(m_mutex);
        m_retired = true;
        m_wake.store(true, std::memory_order_release);
    }
    m_posted.notify_all();
}

void HidDeviceLine::letGo(std::shared_ptr<HidDeviceLine> line)
{
    // Made once and never destroyed: the program's end does not wait for a
    // line a device still holds (the system ends its thread then).
    static QMutex *guard = new QMutex;
    static auto *kept = new std::vector<std::shared_ptr<HidDeviceLine>>;
    QMutexLocker lock(guard);
    std::erase_if(*kept, [](const auto &l) { return l->isFinished(); });
    if (line && !line->isFinished())
        kept->push_back(std::move(line));
}
