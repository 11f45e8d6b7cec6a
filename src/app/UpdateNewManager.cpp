/*
 * Fetches the update feed, compares it with the running version and tells the user the result.
 * Background and user checks both go through fetch(), whose reply ends in finish(); that calls
 * evaluate() on the body, emits checkFinished, then updateAvailable if there is a newer item, and
 * last calls present(). One request runs at a time, guarded by m_busy. A background check opens a
 * dialog only when a newer version was found.
 */
#include "app/UpdateNewManager.h"

#include "app/LanguageManager.h"
#include "app/ShellConfig.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPushButton>

namespace {
constexpr qint64 kUpdateMaxFeedBytes = 2 * 1024 * 1024;
constexpr int kTimeoutMs = 30 * 1000;
} // namespace

UpdateNewManager &UpdateNewManager::shared()
{
    // Created at the first call and never deleted, so its destructor does not run while the
    // program's statics are torn down.
    static UpdateNewManager *m = new UpdateNewManager;
    return *m;
}

UpdateNewManager::UpdateNewManager(QObject *parent) : QObject(parent)
{
    // The application's preferred language, as chosen in the application.
    // Written only when it changed: a start writes nothing it need not.
    auto s = Settings::open();
    const bool english = LanguageManager::shared().currentLanguage() == LanguageType::English;
    const QStringList languages{english ? QStringLiteral("en") : QStringLiteral("zh-Hans")};
    if (s->value(QStringLiteral("AppleLanguages")).toStringList() != languages) {
        s->setValue(QStringLiteral("AppleLanguages"), languages);
        s->sync();
    }
}

UpdateNewManager::~UpdateNewManager() = default;

QUrl UpdateNewManager::feedURL() const
{
    if (m_feedOverride.isValid())
        return m_feedOverride;
    // Only Chinese selects the server for China; any other language gets the international one.
    const QString server = LanguageManager::shared().currentLanguage() == LanguageType::Chinese
                               ? ShellConfig::supportServerChina()
                               : ShellConfig::supportServerInternational();
    return QUrl(server + kFeedPath);
}

QString UpdateNewManager::runningVersion() const
{
    if (!m_runningOverride.isEmpty())
        return m_runningOverride;
    const QString v = QCoreApplication::applicationVersion();
    // An application without a version counts as "1", so the comparison has a value to work with.
    return v.isEmpty() ? QStringLiteral("1") : v;
}

// Sends no signal and changes no state, so it can be run on any feed bytes without a network.
UpdateNewManager::Result UpdateNewManager::evaluate(const QByteArray &feed) const
{
    Result r;
    const auto parsed = AppcastFeed::parse(feed);
    if (!parsed.error.isEmpty()) {
        r.outcome = Outcome::FeedError;
        r.error = parsed.error;
        return r;
    }
    if (const auto newer = AppcastFeed::newerThan(parsed.items, runningVersion())) {
        r.outcome = Outcome::NewerAvailable;
        r.item = *newer;
    } else {
        r.outcome = Outcome::UpToDate;
    }
    return r;
}

void UpdateNewManager::checkForUpdatesInBackground()
{
    fetch(false, nullptr);
}

void UpdateNewManager::checkForUpdates(QWidget *parent)
{
    fetch(true, parent);
}

// The parent is held in a QPointer because its window may be closed while the request runs; the
// dialog then opens without a parent.
void UpdateNewManager::fetch(bool userInitiated, QPointer<QWidget> parent)
{
    const QUrl url = feedURL();
    // A local file is accepted only through a valid feed override, never from the configured
    // servers.
    const bool allowed = url.scheme() == QLatin1String("https") || (m_feedOverride.isValid() && url.isLocalFile());
    if (!allowed) {
        Result r;
        r.error = QStringLiteral("the update feed must be fetched over HTTPS");
        emit checkFinished(r, userInitiated);
        if (userInitiated)
            present(r, parent);
        return;
    }
    // A call made during a running check ends here, with no signal and no dialog of its own.
    if (m_busy)
        return;
    m_busy = true;
    if (!m_net)
        m_net = new QNetworkAccessManager(this);
    QNetworkRequest req(url);
    // Redirects are followed, but not from https down to http, which keeps the scheme check above
    // valid for the whole chain.
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    req.setTransferTimeout(kTimeoutMs);
    req.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Tallowin/") + runningVersion());
    QNetworkReply *reply = m_net->get(req);
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
        // Past 2 * 1024 * 1024 = 2097152 bytes the reply is aborted. Aborting still emits
        // finished, so finish() runs, takes its error branch and clears m_busy.
        if (received > kUpdateMaxFeedBytes)
            reply->abort();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, userInitiated, parent] {
        finish(reply, userInitiated, parent);
    });
}

void UpdateNewManager::finish(QNetworkReply *reply, bool userInitiated, QPointer<QWidget> parent)
{
    // The reply is still emitting its finished signal here, so it must not be deleted directly.
    reply->deleteLater();
    // Cleared before any signal goes out, so a slot on checkFinished can start the next check.
    m_busy = false;
    Result r;
    if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
    } else {
        r = evaluate(reply->read(kUpdateMaxFeedBytes + 1));
    }
    if (r.outcome == Outcome::FeedError)
        debugLog() << "update feed:" << r.error;
    emit checkFinished(r, userInitiated);
    if (r.outcome == Outcome::NewerAvailable)
        emit updateAvailable(r.item);
    if (userInitiated || r.outcome == Outcome::NewerAvailable)
        present(r, parent);
}

void UpdateNewManager::present(const Result &r, QWidget *parent)
{
    // Setting the dynamic property "quiet" to true on this object suppresses the dialogs; the
    // signals have been sent by then.
    if (property("quiet").toBool())
        return;
    auto *box = new QMessageBox(parent);
    // open() returns at once, so the box has to outlive this call and deletes itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowTitle(L(QStringLiteral("检查更新")));
    switch (r.outcome) {
    case Outcome::NewerAvailable: {
        // Both texts go into one arg() call, so a percent sign in the first is not taken for a
        // placeholder when the second is filled in.
        box->setText(L(QStringLiteral("app.update.available")).arg(r.item.shortVersion, runningVersion()));
        QPushButton *open = box->addButton(L(QStringLiteral("app.update.openPage")), QMessageBox::AcceptRole);
        box->addButton(L(QStringLiteral("app.update.later")), QMessageBox::RejectRole);
        // The link is copied because r refers to a local of the caller that is gone by the time
        // the button is clicked.
        const QUrl link = r.item.link;
        connect(open, &QPushButton::clicked, box, [link] { QDesktopServices::openUrl(link); });
        break;
    }
    case Outcome::UpToDate:
        box->setText(L(QStringLiteral("app.update.upToDate")).arg(runningVersion()));
        break;
    case Outcome::FeedError:
        box->setText(L(QStringLiteral("app.update.failed")));
        break;
    }
    box->open();
}
