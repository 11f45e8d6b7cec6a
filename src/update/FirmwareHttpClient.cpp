/*
 * Posts JSON requests with retries, and downloads files to disk with a check of size and MD5. Both
 * check the address before anything is sent and follow a redirect only if isAllowedRedirect()
 * accepts it. The state of a call lives in a shared Post or Download that the reply's handlers
 * hold. A limit, a time-out or a refused redirect first records its reason and then aborts the
 * reply; the finished handler settles a request once it is sent, and reads that reason before
 * anything else.
 */
#include "update/FirmwareHttpClient.h"

#include "platform/AppConfig.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSaveFile>
#include <QStringDecoder>
#include <cmath>

namespace {

// A download is read from the reply in pieces of this size, and the reply
// buffers at most a few of them.
constexpr qint64 kDownloadPieceBytes = 64 * 1024;
// Four pieces of 65536 bytes, 262144 in all.
constexpr qint64 kDownloadBufferBytes = 4 * kDownloadPieceBytes;

// Statuses that may pass by themselves. Others, such as 404, fail at once.
bool retryableStatus(int status)
{
    return status == 408 || status == 500 || status == 502 || status == 503 || status == 504;
}

// A refusal also aborts the reply and so ends in OperationCanceledError, but startAttempt()
// settles refusals before it asks here; only the time-out is meant to be retried through that
// case.
bool retryableNetworkError(QNetworkReply::NetworkError e)
{
    switch (e) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: // our own time-out aborts the reply
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

// A redirect is followed only to HTTPS on one of the configured firmware
// hosts.
bool isAllowedRedirect(const QUrl &target)
{
    if (!target.isValid() || target.scheme() != QLatin1String("https") || target.host().isEmpty())
        return false;
    for (const QString &base : {AppConfig::firmwareServerProduction(), AppConfig::firmwareServerTest()}) {
        const QUrl configured(base);
        // A configured base that is not HTTPS admits nothing. The whole host name must match,
        // apart from case, so a subdomain of a configured host is refused.
        if (configured.scheme() == QLatin1String("https")
            && configured.host().compare(target.host(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Under this policy Qt follows a redirect only once redirectAllowed() is emitted, so the reply to
// a request made here also needs guardRedirects().
QNetworkRequest guardedRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    return request;
}

QNetworkRequest jsonRequest(const QUrl &url)
{
    QNetworkRequest request = guardedRequest(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

// Follows `reply`'s redirects to allowed targets; any other ends it with
// `refuse` (the target).
void guardRedirects(QNetworkReply *reply, std::function<void(const QUrl &)> refuse)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply, refuse = std::move(refuse)](const QUrl &target) {
        // The target may be relative: "/fw/b.bin" takes the scheme and host of the reply's current
        // address, and only then can the host be checked.
        const QUrl resolved = reply->url().resolved(target);
        if (isAllowedRedirect(resolved)) {
            emit reply->redirectAllowed();
            return;
        }
        // The reason has to be recorded before the abort, because aborting finishes the reply and
        // the finished handler looks for it.
        refuse(resolved);
        reply->abort();
    });
}

} // namespace

// One JSON request over all its attempts. `attempt` counts the retries already made and is 0 for
// the first send.
struct FirmwareHttpClient::Post {
    QUrl url;
    QByteArray body;
    std::function<void(ServerResult<QJsonObject>)> completion;
    int attempt = 0;
};

// One download, shared by its reply's handlers and its timers. The body is hashed and written as
// it arrives, so the file is never held whole in memory.
struct FirmwareHttpClient::Download {
    QUrl url;
    // 0 or less means unknown: maxDownloadBytes is then the limit and the final size comparison is
    // left out.
    qint64 expectedSize = 0;
    QString expectedMd5;
    std::function<void(ServerResult<QString>)> completion;
    QSaveFile file;
    QCryptographicHash md5{QCryptographicHash::Md5};
    qint64 received = 0;
    // Holds the first reason only; the abort that follows brings a network error that would
    // otherwise hide it.
    std::optional<FirmwareServerError> failure;
    // Restarted whenever data arrives, while the deadline runs once over the whole download. A
    // body that trickles in without a stall is still ended by the deadline.
    SchedulerTimer stall;
    SchedulerTimer deadline;
    bool done = false;
};

FirmwareHttpClient::FirmwareHttpClient(QObject *parent)
    : QObject(parent), m_network(new QNetworkAccessManager(this))
{
}

FirmwareHttpClient::~FirmwareHttpClient() = default;

Scheduler *FirmwareHttpClient::scheduler() const
{
    return m_scheduler ? m_scheduler : Scheduler::instance();
}

void FirmwareHttpClient::postJson(const QUrl &url, const QByteArray &body,
                                  std::function<void(ServerResult<QJsonObject>)> completion)
{
    // Shared because the request outlives this call: each attempt's handler keeps it and passes it
    // on to the next.
    auto post = std::make_shared<Post>();
    post->url = url;
    post->body = body;
    post->completion = std::move(completion);
    if (!isAllowedServerUrl(url)) {
        // Delivered like every other result: later, never inside the call.
        scheduler()->schedule(0, [post] {
            post->completion(std::unexpected(FirmwareServerError{
                FirmwareServerError::Kind::Refused,
                QStringLiteral("Failed to decode data: refused address %1").arg(post->url.toString()), 0}));
        }, this);
        return;
    }
    startAttempt(post);
}

// Sends one attempt and settles it in the finished handler, in the order refusal, status, network
// error, retry, JSON. A retry comes back here with the same Post, so the caller hears only of the
// last attempt.
void FirmwareHttpClient::startAttempt(std::shared_ptr<Post> post)
{
    QNetworkReply *reply = m_network->post(jsonRequest(post->url), post->body);
    // An abort shows up only as a cancelled operation; this flag lets the handler name the
    // time-out instead.
    auto timedOut = std::make_shared<bool>(false);
    // The body is gathered as it arrives, and refused once over the cap.
    struct Gathered {
        QByteArray body;
        std::optional<FirmwareServerError> refusal;
    };
    auto gathered = std::make_shared<Gathered>();
    const qint64 cap = maxReplyBytes;
    // The first refusal is kept, the gathered bytes are dropped, and the abort brings on the
    // finished handler that reports it.
    auto refuse = [gathered, reply](FirmwareServerError error) {
        if (!gathered->refusal)
            gathered->refusal = error;
        gathered->body.clear();
        reply->abort();
    };
    guardRedirects(reply, [refuse](const QUrl &target) {
        refuse({FirmwareServerError::Kind::Refused, QStringLiteral("refused redirect to %1").arg(target.toString()), 0});
    });
    const auto tooLarge = [cap] {
        return FirmwareServerError{FirmwareServerError::Kind::Size, QStringLiteral("reply larger than %1 bytes").arg(cap), 0};
    };
    // Catches a reply that declares too much when its headers arrive. One that declares no length
    // passes here and is counted in readyRead.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, cap, refuse, tooLarge] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > cap)
            refuse(tooLarge());
    });
    connect(reply, &QNetworkReply::readyRead, this, [reply, gathered, cap, refuse, tooLarge] {
        if (gathered->refusal)
            return;
        // Counted before reading, so the gathered body never passes the cap. With a cap of 1000
        // and 900 bytes gathered, 200 waiting bytes end the attempt.
        if (gathered->body.size() + reply->bytesAvailable() > cap)
            return refuse(tooLarge());
        gathered->body += reply->readAll();
    });
    // This limits the whole attempt, not a silence: arriving data does not extend it, and each
    // retry starts a new one.
    const Scheduler::TaskId timeout = scheduler()->schedule(requestTimeoutMs, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    }, reply);

    connect(reply, &QNetworkReply::finished, this, [this, reply, post, timeout, timedOut, gathered, cap] {
        scheduler()->cancel(timeout);
        reply->deleteLater();
        // A refusal is final. It is handled ahead of the retry logic, which would take its abort
        // for a passing network error.
        if (gathered->refusal) {
            debugLog() << "Refused reply from" << post->url.toString() << gathered->refusal->message;
            FirmwareServerError error = *gathered->refusal;
            error.message = QStringLiteral("Failed to decode data: ") + error.message;
            return post->completion(std::unexpected(error));
        }
        // 0 when no HTTP answer came at all; the network error alone then decides.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QNetworkReply::NetworkError error = reply->error();
        // Picks up bytes that arrived with the end of the reply. An aborted reply is closed and is
        // not read.
        if (reply->isOpen() && gathered->body.size() + reply->bytesAvailable() <= cap)
            gathered->body += reply->readAll();
        const QByteArray body = gathered->body;

        QString problem;
        bool retry = false;
        int httpStatus = 0;
        FirmwareServerError::Kind kind = FirmwareServerError::Kind::Network;
        // The status is judged first because Qt also reports 4xx and 5xx answers as network
        // errors, and the status says more exactly what happened and whether to retry.
        if (status != 0 && (status < 200 || status >= 300)) {
            problem = QStringLiteral("HTTP status %1").arg(status);
            kind = FirmwareServerError::Kind::Http;
            httpStatus = status;
            retry = retryableStatus(status);
        } else if (error != QNetworkReply::NoError) {
            problem = *timedOut ? QStringLiteral("no reply within %1 ms").arg(requestTimeoutMs) : reply->errorString();
            retry = retryableNetworkError(error);
        }

        if (!problem.isEmpty() && retry && post->attempt < retryLimit) {
            // The wait grows by a factor of backoffBase with each retry, and the first one is
            // backoffScaleMs itself, as the exponent is 0. With a scale of 500 and a base of 2,
            // for example, it would be 500, 1000, 2000 ms. The counter is raised only after this.
            const int delay = int(std::lround(backoffScaleMs * std::pow(backoffBase, post->attempt)));
            debugLog() << "Retrying" << post->url.toString() << "after" << problem << "in" << delay << "ms";
            ++post->attempt;
            scheduler()->schedule(delay, [this, post] { startAttempt(post); }, this);
            return;
        }

        // The reply's text is built only for the log, when it is on.
        if (!body.isEmpty() && lcTallowin().isDebugEnabled()) {
            // A body that is not valid UTF-8 is left out of the log.
            QString text;
            auto decoder = QStringDecoder(QStringDecoder::Utf8);
            text = decoder(body);
            if (!decoder.hasError())
                debugLog() << "Response JSON: " + text;
        }

        // httpStatus is 0 here unless the status itself was the problem, so decode and network
        // errors carry no status.
        auto fail = [&](FirmwareServerError::Kind k, const QString &why) {
            debugLog() << "Decoding error: " + why;
            post->completion(std::unexpected(FirmwareServerError{k, QStringLiteral("Failed to decode data: ") + why, httpStatus}));
        };
        if (!problem.isEmpty())
            return fail(kind, problem);
        QJsonParseError parseError;
        const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
        if (parseError.error != QJsonParseError::NoError)
            return fail(FirmwareServerError::Kind::Decode, body.isEmpty() ? QStringLiteral("empty reply") : parseError.errorString());
        // Valid JSON is not enough: an array at the top is refused, since the completion takes an
        // object.
        if (!doc.isObject())
            return fail(FirmwareServerError::Kind::Decode, QStringLiteral("reply is not a JSON object"));
        post->completion(doc.object());
    });
}

// Streams the body into a temporary file and puts it at `destination` only when size and MD5
// agree. Address, MD5 and file are checked before the request is made.
void FirmwareHttpClient::download(const QUrl &url, const QString &destination, qint64 expectedSize,
                                  const QString &expectedMd5, std::function<void(ServerResult<QString>)> completion)
{
    auto d = std::make_shared<Download>();
    d->url = url;
    d->expectedSize = expectedSize;
    // toHex() yields lower case, so the expected text is brought to the same form for the plain
    // comparison at the end.
    d->expectedMd5 = expectedMd5.trimmed().toLower();
    d->completion = std::move(completion);
    d->stall.setScheduler(m_scheduler);

    // For failures before there is a reply: the completion is called from the scheduler and not
    // inside download(). After that abortWith() takes over.
    auto finishLater = [this, d](FirmwareServerError error) {
        scheduler()->schedule(0, [d, error] { d->completion(std::unexpected(error)); }, this);
    };
    if (!isAllowedServerUrl(url))
        return finishLater({FirmwareServerError::Kind::Refused, QStringLiteral("Refused download address %1").arg(url.toString()), 0});
    // An MD5 is 16 bytes, so 32 hex digits; a text of another length could never match, and
    // nothing is fetched for it.
    if (d->expectedMd5.size() != 32)
        return finishLater({FirmwareServerError::Kind::Checksum, QStringLiteral("The list entry has no MD5 to check the file against"), 0});
    QDir().mkpath(QFileInfo(destination).absolutePath());
    // QSaveFile writes beside the destination until commit(), so a file already there stays as it
    // was if the download fails.
    d->file.setFileName(destination);
    if (!d->file.open(QIODevice::WriteOnly))
        return finishLater({FirmwareServerError::Kind::File, QStringLiteral("Cannot write %1: %2").arg(destination, d->file.errorString()), 0});

    QNetworkReply *reply = m_network->get(guardedRequest(url));
    // An expected size of 5000 makes 5000 the limit; with 0 the general maximum applies.
    const qint64 limit = expectedSize > 0 ? expectedSize : maxDownloadBytes;
    auto abortWith = [d, reply](FirmwareServerError error) {
        if (!d->failure)
            d->failure = error;
        reply->abort();
    };
    guardRedirects(reply, [abortWith](const QUrl &target) {
        abortWith({FirmwareServerError::Kind::Refused, QStringLiteral("Refused redirect to %1").arg(target.toString()), 0});
    });
    d->deadline.setScheduler(m_scheduler);
    d->deadline.setSingleShot(true);
    d->deadline.setCallback([abortWith, this] {
        abortWith({FirmwareServerError::Kind::Network,
                   QStringLiteral("The download did not complete within %1 ms").arg(downloadDeadlineMs), 0});
    });
    d->deadline.start(downloadDeadlineMs);
    d->stall.setSingleShot(true);
    d->stall.setCallback([abortWith, this] {
        abortWith({FirmwareServerError::Kind::Network, QStringLiteral("The download stalled for %1 ms").arg(downloadStallTimeoutMs), 0});
    });
    d->stall.start(downloadStallTimeoutMs);

    // The reply holds at most a few pieces; the socket waits while it is full.
    reply->setReadBufferSize(kDownloadBufferBytes);
    // A declared length over the limit is refused when the headers arrive,
    // before any of the body is read.
    connect(reply, &QNetworkReply::metaDataChanged, this, [reply, limit, abortWith] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > limit)
            abortWith({FirmwareServerError::Kind::Size,
                       QStringLiteral("The server declares %1 bytes, more than the %2 accepted").arg(length.toLongLong()).arg(limit),
                       0});
    });
    // The body goes to the file piece by piece as it arrives; one that runs
    // past the limit without having declared it is stopped there.
    auto drain = [d, reply, limit, abortWith] {
        QByteArray piece(kDownloadPieceBytes, Qt::Uninitialized);
        // `failure` is tested on each round because a failed write below sets it through
        // abortWith() without leaving the loop.
        while (!d->failure && reply->bytesAvailable() > 0) {
            const qint64 n = reply->read(piece.data(), piece.size());
            if (n <= 0)
                break;
            // Counted before the write, so the piece that crosses the limit is neither hashed nor
            // stored. With a limit of 100000, a first full piece brings 65536 and passes; a second
            // makes 131072 and stops the download.
            d->received += n;
            if (d->received > limit)
                return abortWith({FirmwareServerError::Kind::Size, QStringLiteral("The file is larger than %1 bytes").arg(limit), 0});
            const QByteArrayView chunk(piece.constData(), n);
            // Hash and file take the same bytes, so the MD5 compared at the end is that of what
            // was written.
            d->md5.addData(chunk);
            if (d->file.write(chunk.data(), n) != n)
                abortWith({FirmwareServerError::Kind::File, d->file.errorString(), 0});
        }
    };
    connect(reply, &QNetworkReply::readyRead, this, [d, drain, this] {
        // Data signalled after a failure must not start the stall timer again.
        if (d->failure)
            return;
        d->stall.start(downloadStallTimeoutMs);
        drain();
    });
    connect(reply, &QNetworkReply::finished, this, [d, reply, drain] {
        if (!d->failure && reply->isOpen())
            drain(); // what arrived with the end
        // The Download owns the timers and their callbacks own the Download, so both callbacks
        // must be cleared or it would never be freed.
        d->stall.stop();
        d->stall.setCallback({}); // the callback holds `d`
        d->deadline.stop();
        d->deadline.setCallback({});
        reply->deleteLater();
        auto fail = [&](FirmwareServerError error) {
            // After cancelWriting() the commit cannot succeed, which leaves the destination
            // untouched.
            d->file.cancelWriting();
            d->file.commit(); // discards the temporary file
            d->completion(std::unexpected(error));
        };
        // Comes first, because the abort has also left a network error on the reply that would
        // give a vaguer reason.
        if (d->failure)
            return fail(*d->failure);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status >= 300))
            return fail({FirmwareServerError::Kind::Http, QStringLiteral("HTTP status %1").arg(status), status});
        if (reply->error() != QNetworkReply::NoError)
            return fail({FirmwareServerError::Kind::Network, reply->errorString(), 0});
        // This catches a body that ended early; one that ran too long was already stopped by the
        // limit in drain().
        if (d->expectedSize > 0 && d->received != d->expectedSize)
            return fail({FirmwareServerError::Kind::Size,
                         QStringLiteral("Received %1 bytes where %2 were expected").arg(d->received).arg(d->expectedSize), 0});
        const QString md5 = QString::fromLatin1(d->md5.result().toHex());
        if (md5 != d->expectedMd5)
            return fail({FirmwareServerError::Kind::Checksum, QStringLiteral("MD5 %1 does not match %2").arg(md5, d->expectedMd5), 0});
        // Only now does the file take its final name. A failure here skips fail(), as the commit
        // it would make has just been tried.
        if (!d->file.commit())
            return d->completion(std::unexpected(FirmwareServerError{FirmwareServerError::Kind::File, d->file.errorString(), 0}));
        d->completion(d->file.fileName());
    });
}
