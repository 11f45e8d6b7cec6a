#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpServer;
class QTcpSocket;

// A plain-HTTP firmware server on 127.0.0.1 for the tests: it records every
// request and answers each path from a queue of prepared responses (the
// last one repeats), so a test can serve the firmware list, files, errors,
// bad JSON, stalls and truncated files.
class FirmwareTestServer : public QObject
{
    Q_OBJECT
public:
    struct Response {
        enum class Mode {
            Normal,   // status, body
            Stall,    // reads the request, never answers
            Truncate, // announces the whole body, sends `truncateAt` bytes, closes
            Drop,     // closes the connection without an answer
            Drip,     // sends the body `truncateAt` bytes every `dripMs` ms
            Hold,     // sends the head and `truncateAt` bytes, then holds the connection open
        };
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        Mode mode = Mode::Normal;
        qsizetype truncateAt = 0;
        QByteArray location; // a Location header when set
        int dripMs = 0;
        // The Content-Length sent instead of the body's own (a server that
        // declares more than it sends); none at all when `undeclaredLength`
        // (the body then ends with the connection).
        std::optional<qint64> declaredLength;
        bool undeclaredLength = false;

        static Response make(int status, const QByteArray &body, const QByteArray &type, Mode mode, qsizetype n)
        {
            Response r;
            r.status = status;
            r.body = body;
            r.contentType = type;
            r.mode = mode;
            r.truncateAt = n;
            return r;
        }
        static Response json(const QByteArray &body, int status = 200) { return make(status, body, "application/json", Mode::Normal, 0); }
        static Response file(const QByteArray &body) { return make(200, body, "application/octet-stream", Mode::Normal, 0); }
        static Response error(int status) { return make(status, "{}", "application/json", Mode::Normal, 0); }
        static Response stall() { return make(200, {}, "application/json", Mode::Stall, 0); }
        static Response drop() { return make(200, {}, "application/json", Mode::Drop, 0); }
        static Response truncated(const QByteArray &body, qsizetype sendBytes)
        {
            return make(200, body, "application/octet-stream", Mode::Truncate, sendBytes);
        }
        static Response redirect(const QByteArray &to)
        {
            Response r = make(302, {}, "text/plain", Mode::Normal, 0);
            r.location = to;
            return r;
        }
        // Headers declaring `length` bytes, then only `sent`, the connection
        // left open.
        static Response declaring(qint64 length, const QByteArray &sent)
        {
            Response r = make(200, sent, "application/octet-stream", Mode::Hold, sent.size());
            r.declaredLength = length;
            return r;
        }
        // The whole body with no Content-Length, ended by closing.
        static Response undeclared(const QByteArray &body)
        {
            Response r = file(body);
            r.undeclaredLength = true;
            return r;
        }
        static Response drip(const QByteArray &body, qsizetype bytesPerStep, int everyMs)
        {
            Response r = make(200, body, "application/octet-stream", Mode::Drip, bytesPerStep);
            r.dripMs = everyMs;
            return r;
        }
    };

    struct Request {
        QByteArray method;
        QString path;
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    explicit FirmwareTestServer(QObject *parent = nullptr);
    ~FirmwareTestServer() override;

    // Listens on 127.0.0.1 on a free port.
    bool listen();
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QString baseUrl() const;

    // Responses for `path` ("/restapi/link/v1/client/firmware/select"), in
    // order; the last one answers every further request. Unknown paths get
    // 404.
    void setResponses(const QString &path, const QList<Response> &responses);
    void setResponse(const QString &path, const Response &response) { setResponses(path, {response}); }

    QList<Request> requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived(const QString &path);

private:
    struct Connection;
    void onReadyRead(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const Request &request);

    QTcpServer *m_server;
    QHash<QString, QList<Response>> m_responses;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
};
