#include "update/ErrorLogManager.h"

#include "platform/AppPaths.h"
#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

ErrorLogManager &ErrorLogManager::shared()
{
    static ErrorLogManager manager;
    return manager;
}

namespace {
// Without a Documents folder there is no log (never a file in the working
// folder).
QString defaultLogPath()
{
    const QString documents = AppPaths::documentsDir();
    return documents.isEmpty() ? QString() : QDir(documents).filePath(QStringLiteral("UpdateLog"));
}
} // namespace

ErrorLogManager::ErrorLogManager() : m_path(defaultLogPath()), m_thread([this] { run(); }) {}

ErrorLogManager::~ErrorLogManager()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void ErrorLogManager::log(const QString &message)
{
    // The time is taken when the step happens, not when it is written.
    const QString time = QLocale::system().toString(QTime::currentTime(), QStringLiteral("HH:mm:ss"));
    const QByteArray entry = (QStringLiteral("\n") + time + QStringLiteral(": ") + message + QStringLiteral("\n")).toUtf8();
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(entry);
    }
    m_wake.notify_one();
}

void ErrorLogManager::flush()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_writing; });
}

void ErrorLogManager::setLogFilePathForTesting(const QString &path)
{
    flush();
    std::lock_guard lock(m_mutex);
    m_path = path;
}

void ErrorLogManager::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
        // Entries logged before the stop are still written.
        if (m_queue.empty() && m_stop)
            return;
        QByteArray entry = std::move(m_queue.front());
        m_queue.pop_front();
        m_writing = true;
        lock.unlock();
        writeLine(entry);
        lock.lock();
        m_writing = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}

void ErrorLogManager::writeLine(const QByteArray &entry)
{
    QString path;
    {
        std::lock_guard lock(m_mutex);
        path = m_path;
    }
    if (path.isEmpty()) {
        qWarning().noquote() << QStringLiteral("无法获取 Documents 目录");
        return;
    }
    // A fresh home may have no Documents folder yet; the log makes it
    // rather than losing the entry.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(entry) != entry.size()) {
        qWarning().noquote() << "写入日志失败: " + file.errorString();
        return;
    }
}
