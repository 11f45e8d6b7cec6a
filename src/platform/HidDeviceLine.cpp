#include "platform/HidDeviceLine.h"

#include <QMutex>

#include <vector>

HidDeviceLine::HidDeviceLine(Exchange exchange, Write write)
    : m_exchange(std::move(exchange)), m_write(std::move(write))
{
    m_thread.setObjectName(QStringLiteral("hid-device"));
    m_context.moveToThread(&m_thread);
    // A retired line lets go of its handles on its own thread, as it ends:
    // nobody waits for it to close them.
    QObject::connect(&m_thread, &QThread::finished, &m_context, [this] {
        bool retired;
        {
            std::lock_guard lock(m_delivering);
            retired = m_retired;
        }
        if (retired) {
            m_exchange = nullptr;
            m_write = nullptr;
        }
    }, Qt::DirectConnection);
    m_thread.start();
}

HidDeviceLine::~HidDeviceLine()
{
    m_thread.quit();
    m_thread.wait();
}

void HidDeviceLine::queue(std::function<void()> call)
{
    QMetaObject::invokeMethod(&m_context, [this, call = std::move(call)] {
        {
            std::lock_guard lock(m_delivering);
            if (m_retired)
                return; // dropped, as by the destructor
        }
        call();
    }, Qt::QueuedConnection);
}

void HidDeviceLine::deliver(QObject *receiver, std::function<void()> fn)
{
    std::lock_guard lock(m_delivering);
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
        std::lock_guard lock(m_delivering);
        m_retired = true;
    }
    m_thread.quit();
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
