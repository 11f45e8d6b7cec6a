/*
 * Describes each firmware server request as a small value and passes it to one shared HTTP client.
 * The named constructors fill a common set of fields whose meaning depends on the kind; url() and
 * parameters() read them back by that kind, and requestObject() posts the result. Env supplies the
 * base address. The static downloadFirmware() takes its address from the list entry instead and
 * uses neither url() nor parameters().
 */
#include "update/KNetManager.h"

#include "update/FirmwareHttpClient.h"

#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>

Env::Env()
{
    // Any configured value other than exactly "test" selects production.
    style = AppConfig::serverEnvironment() == QLatin1String("test") ? EnvStyle::serviceBeta : EnvStyle::service;
}

Env &Env::shared()
{
    static Env env;
    return env;
}

QString Env::styleName(EnvStyle s)
{
    return s == EnvStyle::serviceBeta ? QStringLiteral("serviceBeta") : QStringLiteral("service");
}

QString Env::loadDescription() const
{
    return QStringLiteral("Env load -> ") + styleName(style) + QStringLiteral(", baseUrl = ") + baseURL();
}

QString Env::baseURL() const
{
    QString host;
    if (style == EnvStyle::serviceBeta) {
        host = AppConfig::firmwareServerTest();
    } else {
        host = AppConfig::firmwareServerProduction();
        // Language and setting are read on each call, so a change applies to the next address
        // built. A missing or empty setting keeps the production host.
        if (Localizer::instance()->language() == QLatin1String("zh-Hans")) {
            const QString china = Settings::open()->value(QStringLiteral("config/firmwareServerChina")).toString();
            if (!china.isEmpty())
                host = china;
        }
    }
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QStringLiteral("/restapi");
}

FirmwareHttpClient *Env::session()
{
    // The application object owns the client as its parent. The QPointer turns null when the
    // client is deleted, so a later call creates another instead of returning a dangling pointer.
    static QPointer<FirmwareHttpClient> client;
    if (!client)
        client = new FirmwareHttpClient(QCoreApplication::instance());
    return client;
}

bool isAllowedServerUrl(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    if (url.scheme() != QLatin1String("http"))
        return false;
    // Plain HTTP only to this machine: the tests' local firmware server.
    const QString host = url.host();
    return host == QLatin1String("localhost") || QHostAddress(host).isLoopback();
}

QString safeDownloadFileName(const QString &fileUrl)
{
    QString name = QUrl(fileUrl).fileName();
    QString safe;
    for (const QChar c : name) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
                        || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')
                        || c == QLatin1Char('-') || c == QLatin1Char('_');
        // Only ASCII letters and digits pass, so an accented letter turns into "_" too.
        safe.append(ok ? c : QLatin1Char('_'));
    }
    while (safe.startsWith(QLatin1Char('.')))
        safe.remove(0, 1);
    safe.truncate(120);
    // Reached when the path ends in a slash or the name was nothing but dots.
    if (safe.isEmpty())
        safe = QStringLiteral("firmware.bin");
    return safe;
}

KNetManager KNetManager::getFirmwareList(const QString &firmwareType)
{
    KNetManager m;
    m.m_kind = Kind::getFirmwareList;
    m.m_text = firmwareType;
    return m;
}

KNetManager KNetManager::acivtity(int platform, const QString &actionType)
{
    KNetManager m;
    m.m_kind = Kind::acivtity;
    m.m_number = platform;
    m.m_text = actionType;
    return m;
}

KNetManager KNetManager::downloadFirmware(const QString &fileUrl)
{
    KNetManager m;
    m.m_kind = Kind::downloadFirmware;
    m.m_text = fileUrl;
    return m;
}

KNetManager KNetManager::downloadStatistics(const QString &firmwareKey, int platform)
{
    KNetManager m;
    m.m_kind = Kind::downloadStatistics;
    m.m_text = firmwareKey;
    m.m_number = platform;
    return m;
}

KNetManager KNetManager::newFirmware(qint64 firmwareType, double fileVersion, int loadBeta)
{
    KNetManager m;
    m.m_kind = Kind::newFirmware;
    m.m_number = firmwareType;
    m.m_version = fileVersion;
    m.m_loadBeta = loadBeta;
    return m;
}

int KNetManager::betaParameter()
{
    if (Env::shared().style == EnvStyle::serviceBeta)
        return 1;
    // Read afresh each time and off by default, so flipping the switch affects the next request.
    return Settings::open()->value(QStringLiteral("isOpenGetTestFirmware"), false).toBool() ? 1 : 0;
}

QString KNetManager::url() const
{
    const QString base = Env::shared().baseURL();
    // There is no default case, which lets the compiler warn when a kind is added without a path;
    // the return after the switch covers values outside the enum.
    switch (m_kind) {
    case Kind::getFirmwareList:
        return base + QStringLiteral("/link/v1/client/firmware/select");
    case Kind::acivtity:
        return base + QStringLiteral("/link/v1/client/firmware/activity");
    case Kind::downloadFirmware:
        return m_text;
    case Kind::downloadStatistics:
        return base + QStringLiteral("/link/v1/client/firmware/download");
    case Kind::newFirmware:
        return base + QStringLiteral("/link/v1/client/firmware/checkversion");
    }
    return {};
}

QJsonObject KNetManager::parameters() const
{
    switch (m_kind) {
    case Kind::getFirmwareList:
        // The beta value is taken when the parameters are built, not when the request object was
        // created.
        return {{QStringLiteral("firmware_type"), m_text}, {QStringLiteral("beta"), betaParameter()}};
    case Kind::acivtity:
        return {{QStringLiteral("soft_type"), QStringLiteral("10")},
                {QStringLiteral("action_type"), m_text},
                {QStringLiteral("platform"), double(m_number)}};
    case Kind::downloadFirmware:
        return {};
    case Kind::downloadStatistics:
        return {{QStringLiteral("soft_type"), QStringLiteral("10")},
                {QStringLiteral("firmware_key"), m_text},
                {QStringLiteral("platform"), double(m_number)}};
    case Kind::newFirmware:
        // JSON numbers are passed as doubles, which hold whole numbers exactly up to 2^53; a type
        // of 3 is written as 3.
        return {{QStringLiteral("firmware_type"), double(m_number)},
                {QStringLiteral("file_version"), m_version},
                {QStringLiteral("beta"), betaParameter()},
                {QStringLiteral("isloadbeta"), m_loadBeta}};
    }
    return {};
}

void KNetManager::requestObject(RawCompletion completion) const
{
    const QJsonObject params = parameters();
    // QJsonObject sorts its keys, so downloadStatistics("k", 3) posts
    // {"firmware_key":"k","platform":3,"soft_type":"10"} whatever order parameters() lists them
    // in.
    const QByteArray body = QJsonDocument(params).toJson(QJsonDocument::Compact);
    debugLog() << "Request Parameters: " + QString::fromUtf8(body);
    debugLog() << url();
    // `completion` is the wrapper made in request(), which turns the raw object into the record or
    // a Decode error.
    Env::session()->postJson(QUrl(url()), body, std::move(completion));
}

void KNetManager::downloadFirmware(const FirmwareListModel &entry, std::function<void(ServerResult<QString>)> completion)
{
    // An entry without an address yields an empty string, for which the file name falls back to
    // "firmware.bin".
    const QString address = entry.fileURL.value_or(QString());
    const QString destination = QDir(AppPaths::downloadsDir()).filePath(safeDownloadFileName(address));
    Env::session()->download(QUrl(address), destination, entry.fileSize, entry.md5.value_or(QString()),
                             std::move(completion));
}
