/*
 * Answers HTTP requests on a loopback socket with responses prepared per path. Bytes from a
 * connection gather in its entry in m_buffers until a full request is there; onReadyRead then
 * records it, has respond choose and send the answer, and emits the signal. An entry in m_buffers
 * also marks a connection as still accepting requests: respond removes it once an answer is under
 * way, which ends the parsing loop. It all runs on signals, so the owning thread needs a running
 * event loop.
 */
#include "emulator/FirmwareTestServer.h"

#include <QTimer>
#include <memory>

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

FirmwareTestServer::FirmwareTestServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection()) {
            m_buffers.insert(socket, {});
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FirmwareTestServer::~FirmwareTestServer() = default;

bool FirmwareTestServer::listen()
{
    // Port 0 lets the system pick a free port, so port() and baseUrl() are meaningful only after
    // this has succeeded.
    return m_server->listen(QHostAddress::LocalHost, 0);
}

quint16 FirmwareTestServer::port() const
{
    return m_server->serverPort();
}

QString FirmwareTestServer::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FirmwareTestServer::setResponses(const QString &path, const QList<Response> &responses)
{
    m_responses.insert(path, responses);
}

QList<FirmwareTestServer::Request> FirmwareTestServer::requestsTo(const QString &path) const
{
    QList<Request> found;
    for (const Request &r : m_requests)
        if (r.path == path)
            found.append(r);
    return found;
}

void FirmwareTestServer::onReadyRead(QTcpSocket *socket)
{
    // Data can still arrive after respond has dropped the entry; operator[] below would create it
    // anew and parse that data as another request.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        // Only the path is kept, so a query string plays no part in matching: "/a?x=1" is answered
        // from the queue for "/a".
        request.path = QUrl(QString::fromLatin1(first.value(1))).path();
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without a Content-Length the body counts as empty. With headerEnd at 60 and a length of
        // 10, the request is complete at 74 bytes; until then the buffer stays untouched for the
        // next readyRead.
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);
        m_requests.append(request);
        respond(socket, request);
        emit requestReceived(request.path);
        // respond may have removed the entry, leaving `buffer` dangling, so this check must come
        // before the next pass.
        if (!m_buffers.contains(socket))
            return;
    }
}

void FirmwareTestServer::respond(QTcpSocket *socket, const Request &request)
{
    QList<Response> &queue = m_responses[request.path];
    Response response;
    if (queue.isEmpty()) {
        response = Response::error(404);
        // The lookup above inserted an empty list for the unknown path; `queue` is invalid from
        // here on.
        m_responses.remove(request.path);
    } else {
        // With 500 and 200 queued, the first request gets 500 and later ones 200.
        response = queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
    switch (response.mode) {
    case Response::Mode::Stall:
        return;
    case Response::Mode::Drop:
        m_buffers.remove(socket);
        socket->abort();
        return;
    default:
        break;
    }
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Status\r\n";
    head += "Content-Type: " + response.contentType + "\r\n";
    if (!response.undeclaredLength)
        head += "Content-Length: " + QByteArray::number(response.declaredLength.value_or(response.body.size())) + "\r\n";
    if (!response.location.isEmpty())
        head += "Location: " + response.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (response.mode == Response::Mode::Drip) {
        m_buffers.remove(socket);
        socket->write(head);
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        const QByteArray body = response.body;
        // A step of at least 1 guarantees progress. A 10-byte body in steps of 4 goes out as 4, 4
        // and 2 bytes, the first after one interval, and then the connection closes.
        const qsizetype step = std::max<qsizetype>(1, response.truncateAt);
        connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body, step] {
            socket->write(body.mid(*sent, step));
            *sent += step;
            if (*sent >= body.size()) {
                timer->stop();
                socket->disconnectFromHost();
            }
        });
        timer->start(response.dripMs);
        return;
    }
    if (response.mode == Response::Mode::Hold) {
        socket->write(head + response.body.left(response.truncateAt));
        m_buffers.remove(socket);
        return;
    }
    if (response.mode == Response::Mode::Truncate) {
        socket->write(head + response.body.left(response.truncateAt));
        m_buffers.remove(socket);
        socket->disconnectFromHost();
        return;
    }
    socket->write(head + response.body);
    m_buffers.remove(socket);
    // disconnectFromHost lets pending bytes go out before closing, unlike the abort used for Drop.
    socket->disconnectFromHost();
}
