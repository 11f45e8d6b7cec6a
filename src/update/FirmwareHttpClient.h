#pragma once

#include "update/KNetManager.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>

class QNetworkAccessManager;
class Scheduler;

// The firmware server's HTTP client: JSON POSTs with a retry policy and
// checked file downloads, over one QNetworkAccessManager. Replies are
// bounded in size and time, and redirects are followed only to HTTPS on the
// configured firmware hosts. Results are
// delivered on the thread that owns the client (the GUI thread). Time-outs
// and back-off delays run on the scheduler seam.
class FirmwareHttpClient : public QObject
{
    Q_OBJECT
public:
    explicit FirmwareHttpClient(QObject *parent = nullptr);
    ~FirmwareHttpClient() override;

    // Retry policy of requests (not downloads): up to `retryLimit` more
    // attempts after the first, the n-th (0-based) after
    // scaleMs * base^n milliseconds, for connection failures, time-outs and
    // the statuses 408, 500, 502, 503 and 504.
    int retryLimit = 2;
    double backoffBase = 2.0;
    int backoffScaleMs = 500;
    // An attempt without a complete reply in this time is abandoned.
    int requestTimeoutMs = 15000;
    // A download that receives nothing for this long is abandoned.
    int downloadStallTimeoutMs = 30000;
    // Largest file accepted when the list entry gives no size.
    qint64 maxDownloadBytes = 64 * 1024 * 1024;
    // Largest JSON reply accepted (well above the largest firmware list a
    // server sends); a longer one is refused as it arrives, never held whole.
    qint64 maxReplyBytes = 4 * 1024 * 1024;
    // A download not complete in this time is abandoned, however steadily
    // it trickles in.
    int downloadDeadlineMs = 10 * 60 * 1000;

    void setScheduler(Scheduler *scheduler) { m_scheduler = scheduler; }

    // POSTs `body` (a JSON object) to `url`; the completion gets the reply
    // object, or an error once the retries are spent.
    void postJson(const QUrl &url, const QByteArray &body, std::function<void(ServerResult<QJsonObject>)> completion);

    // GETs `url` into `destination` (written atomically), checking the size
    // when `expectedSize` > 0 and the MD5 (hex text) always.
    void download(const QUrl &url, const QString &destination, qint64 expectedSize, const QString &expectedMd5,
                  std::function<void(ServerResult<QString>)> completion);

    QNetworkAccessManager *network() const { return m_network; }

private:
    struct Post;
    struct Download;
    void startAttempt(std::shared_ptr<Post> post);
    Scheduler *scheduler() const;

    QNetworkAccessManager *m_network;
    Scheduler *m_scheduler = nullptr;
};
