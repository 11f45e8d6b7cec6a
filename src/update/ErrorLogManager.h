#pragma once

#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

// The update log: the file "UpdateLog" in the Documents folder, to which the
// update pages append every step of a download and an update. log() returns
// at once from any thread; one writer thread appends the entries whole, in
// the order log() was called. Each entry is a line feed, the time of day,
// ": ", the message and a line feed. The file is never truncated.
class ErrorLogManager
{
public:
    static ErrorLogManager &shared();

    void log(const QString &message);
    // Waits until every entry logged so far has been written (tests, exit).
    void flush();

    QString logFilePath() const { return m_path; }
    // Points the log at another file (tests); flushes first.
    void setLogFilePathForTesting(const QString &path);

    ErrorLogManager();
    ~ErrorLogManager();
    ErrorLogManager(const ErrorLogManager &) = delete;
    ErrorLogManager &operator=(const ErrorLogManager &) = delete;

private:
    void run();
    void writeLine(const QByteArray &entry);

    QString m_path;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<QByteArray> m_queue;
    bool m_writing = false;
    bool m_stop = false;
    std::thread m_thread;
};
