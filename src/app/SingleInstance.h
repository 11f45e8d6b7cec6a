#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <memory>

// One running copy per user: the first launch holds a lock file and listens
// on a local socket only its user can reach; a later launch finds the lock
// taken, asks the first copy (over that socket) to raise its window, and
// ends before it touches any device or the network.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    // `key` names the lock file and the socket; tests pass their own.
    explicit SingleInstance(const QString &key = QStringLiteral("Tallowin"), QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Result {
        Primary,          // this process is the only one; it now listens
        SignalledOther,   // another copy runs and was asked to come forward
        OtherUnreachable, // another copy holds the lock but did not answer
    };
    Result claim();
    bool isPrimary() const { return m_server != nullptr; }

    // Where the lock file lives.
    QString lockPath() const;
    QString serverName() const;

signals:
    // Another launch asked this copy to come forward.
    void activationRequested();

private:
    bool signalOther();
    bool listen();

    QString m_key;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};
