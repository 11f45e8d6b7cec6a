#pragma once

#include "app/AppcastFeed.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;

// The application's own update check. It fetches the appcast feed over
// HTTPS from the vendor support server for the user's language, compares the
// newest entry with the running version and offers a newer one with a link
// to its download page. It never downloads or runs anything itself.
class UpdateNewManager : public QObject
{
    Q_OBJECT
public:
    static UpdateNewManager &shared();
    explicit UpdateNewManager(QObject *parent = nullptr);
    ~UpdateNewManager() override;

    static inline const QString kFeedPath = QStringLiteral("/upfiles/Tallowin/appcast.xml");

    // The feed address for the current language (asked at every check).
    QUrl feedURL() const;
    // The version the feed is compared with.
    QString runningVersion() const;
    void setRunningVersionForTesting(const QString &v) { m_runningOverride = v; }
    // Tests point the check at another address (file: URLs included).
    void setFeedUrlForTesting(const QUrl &url) { m_feedOverride = url; }

    // A quiet check: only a newer version is announced.
    void checkForUpdatesInBackground();
    // A user-initiated check: every outcome is shown, over `parent`.
    void checkForUpdates(QWidget *parent = nullptr);

    // The result of a feed text; used by both checks and the tests.
    enum class Outcome { NewerAvailable, UpToDate, FeedError };
    struct Result {
        Outcome outcome = Outcome::FeedError;
        AppcastItem item;
        QString error;
    };
    Result evaluate(const QByteArray &feed) const;

signals:
    void checkFinished(const UpdateNewManager::Result &result, bool userInitiated);
    void updateAvailable(const AppcastItem &item);

private:
    void fetch(bool userInitiated, QPointer<QWidget> parent);
    void finish(QNetworkReply *reply, bool userInitiated, QPointer<QWidget> parent);
    void present(const Result &result, QWidget *parent);

    QNetworkAccessManager *m_net = nullptr;
    QString m_runningOverride;
    QUrl m_feedOverride;
    bool m_busy = false;
};
