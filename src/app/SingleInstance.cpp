#include "app/SingleInstance.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {
const QByteArray kRaise = "raise\n";
constexpr int kConnectMs = 1000;
}

SingleInstance::SingleInstance(const QString &key, QObject *parent) : QObject(parent), m_key(key) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::lockPath() const
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir + QLatin1Char('/') + m_key + QStringLiteral(".lock");
}

QString SingleInstance::serverName() const
{
    // The runtime folder is the user's own; elsewhere the user name keeps
    // two users' copies apart.
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = qEnvironmentVariable("USERNAME");
    return m_key + QLatin1Char('-') + user;
}

SingleInstance::Result SingleInstance::claim()
{
    m_lock = std::make_unique<QLockFile>(lockPath());
    m_lock->setStaleLockTime(0); // a lock of a dead process is taken over
    if (m_lock->tryLock(0)) {
        if (listen())
            return Result::Primary;
        // The lock is ours, so a left-over socket is stale.
        QLocalServer::removeServer(serverName());
        if (listen())
            return Result::Primary;
        return Result::Primary; // still the only copy, only unreachable
    }
    // Never activate ourselves: only the copy that holds the lock is asked.
    return signalOther() ? Result::SignalledOther : Result::OtherUnreachable;
}

bool SingleInstance::listen()
{
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(serverName())) {
        delete server;
        return false;
    }
    connect(server, &QLocalServer::newConnection, this, [this, server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine())
                    return;
                const QByteArray line = socket->readLine(64);
                if (line == kRaise)
                    emit activationRequested();
                socket->disconnectFromServer();
            });
        }
    });
    m_server = server;
    return true;
}

bool SingleInstance::signalOther()
{
    QLocalSocket socket;
    socket.connectToServer(serverName());
    if (!socket.waitForConnected(kConnectMs))
        return false;
    socket.write(kRaise);
    const bool ok = socket.waitForBytesWritten(kConnectMs);
    socket.disconnectFromServer();
    return ok;
}
