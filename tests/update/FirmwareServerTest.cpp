#include "support/TestSupport.h"

#include "update/FirmwareHttpClient.h"
#include "update/KNetManager.h"

#include "emulator/FirmwareTestServer.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <gtest/gtest.h>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QTimer>

namespace {

using Response = FirmwareTestServer::Response;
using ServerErrorKind = FirmwareServerError::Kind;

const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");
const QString kActivity = QStringLiteral("/restapi/link/v1/client/firmware/activity");
const QString kStatistics = QStringLiteral("/restapi/link/v1/client/firmware/download");
const QString kCheck = QStringLiteral("/restapi/link/v1/client/firmware/checkversion");

// Waits on a real event loop, never longer than `ms`, for a completion.
template <typename T>
class Waiter
{
public:
    std::function<void(T)> callback()
    {
        return [this](T v) {
            m_value.emplace(std::move(v));
            m_loop.quit();
        };
    }
    std::optional<T> wait(int ms = 10000)
    {
        if (!m_value) {
            QTimer::singleShot(ms, &m_loop, &QEventLoop::quit);
            m_loop.exec();
        }
        return m_value;
    }

private:
    std::optional<T> m_value;
    QEventLoop m_loop;
};

void setConfig(const QString &key, const QVariant &value)
{
    Settings::open()->setValue(key, value);
    AppConfig::reload();
}

class FirmwareServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        setConfig(QStringLiteral("config/firmwareServerProduction"), server.baseUrl());
        setConfig(QStringLiteral("config/firmwareServerTest"), server.baseUrl());
        Settings::open()->setValue(QStringLiteral("isOpenGetTestFirmware"), false);
        Env::shared().style = EnvStyle::service;
        FirmwareHttpClient *client = Env::session();
        client->backoffScaleMs = 20;
        // Generous for replies that do come; the stall cases shorten them.
        client->requestTimeoutMs = 3000;
        client->downloadStallTimeoutMs = 3000;
        client->maxReplyBytes = 4 * 1024 * 1024;
        client->downloadDeadlineMs = 10 * 60 * 1000;
        QDir(AppPaths::downloadsDir()).removeRecursively();
    }
    void TearDown() override
    {
        Settings::open()->remove(QStringLiteral("config"));
        Settings::open()->remove(QStringLiteral("isOpenGetTestFirmware"));
        AppConfig::reload();
        Env::shared().style = EnvStyle::service;
    }

    ServerResult<UpdateModel> requestUpdate(const KNetManager &request)
    {
        Waiter<ServerResult<UpdateModel>> waiter;
        request.requestUpdateModel(waiter.callback());
        auto result = waiter.wait();
        EXPECT_TRUE(result.has_value()) << "no completion";
        return result.value_or(std::unexpected(FirmwareServerError{ServerErrorKind::Network, QStringLiteral("none"), 0}));
    }

    FirmwareTestServer server;
};

TEST_F(FirmwareServerTest, PostsEachRequestWithItsPathAndBody)
{
    struct Case {
        const char *name;
        std::function<void()> setup;
        KNetManager request;
        QString path;
        const char *body;
    };
    const auto betaOn = [] { Settings::open()->setValue(QStringLiteral("isOpenGetTestFirmware"), true); };
    const auto testEnv = [] { Env::shared().style = EnvStyle::serviceBeta; };
    const Case cases[] = {
        {"list", {}, KNetManager::getFirmwareList(QStringLiteral("86")), kSelect, R"({"firmware_type":"86","beta":0})"},
        {"list with beta switch", betaOn, KNetManager::getFirmwareList(QStringLiteral("86")), kSelect, R"({"firmware_type":"86","beta":1})"},
        {"list on the test server", testEnv, KNetManager::getFirmwareList(QStringLiteral("7")), kSelect, R"({"firmware_type":"7","beta":1})"},
        {"launch report", {}, KNetManager::acivtity(2, QStringLiteral("启动")), kActivity,
         R"({"soft_type":"10","action_type":"启动","platform":2})"},
        {"download report", {}, KNetManager::downloadStatistics(QStringLiteral("key-1"), 2), kStatistics,
         R"({"soft_type":"10","firmware_key":"key-1","platform":2})"},
        {"version check", {}, KNetManager::newFirmware(86, 1.02, 0), kCheck,
         R"({"firmware_type":86,"file_version":1.02,"beta":0,"isloadbeta":0})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Settings::open()->setValue(QStringLiteral("isOpenGetTestFirmware"), false);
        Env::shared().style = EnvStyle::service;
        if (c.setup)
            c.setup();
        server.clearRequests();
        server.setResponse(c.path, Response::json(R"({"code":0})"));
        const auto result = requestUpdate(c.request);
        EXPECT_TRUE(result.has_value());
        ASSERT_EQ(server.requests().size(), 1);
        const FirmwareTestServer::Request sent = server.requests().first();
        EXPECT_EQ(sent.method, "POST");
        EXPECT_EQ(sent.path, c.path);
        EXPECT_EQ(sent.headers.value("content-type"), "application/json");
        EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), QJsonDocument::fromJson(c.body).object())
            << sent.body.toStdString();
    }
}

TEST_F(FirmwareServerTest, DecodesTheFirmwareList)
{
    server.setResponse(kSelect, Response::json(R"({"code":0,"message":"ok","data":[
        {"fileName":"a","file_version":"1.02","fileURL":"https://x/a.bin"},{"fileName":"b"}]})"));
    const auto result = requestUpdate(KNetManager::getFirmwareList(QStringLiteral("86")));
    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    ASSERT_EQ(result->entries().size(), 2);
    EXPECT_EQ(result->entries().first().formattedFileVersion(), QStringLiteral("1.02"));

    Waiter<ServerResult<NullModel>> waiter;
    server.setResponse(kActivity, Response::json(R"({"anything":[1,2]})"));
    KNetManager::acivtity(2, QStringLiteral("启动")).requestNullModel(waiter.callback());
    const auto null = waiter.wait();
    ASSERT_TRUE(null.has_value());
    EXPECT_TRUE(null->has_value());
}

TEST_F(FirmwareServerTest, RetriesAndReportsFailures)
{
    struct Case {
        const char *name;
        QList<Response> responses;
        std::optional<ServerErrorKind> error; // none: success
        int attempts;
    };
    const Response ok = Response::json(R"({"code":0,"data":[]})");
    const Case cases[] = {
        {"two server errors, then a reply", {Response::error(503), Response::error(502), ok}, std::nullopt, 3},
        {"server errors throughout", {Response::error(503)}, ServerErrorKind::Http, 3},
        {"an error with a JSON body is still an error", {Response::json(R"({"code":0})", 500)}, ServerErrorKind::Http, 3},
        {"not found is not retried", {Response::error(404)}, ServerErrorKind::Http, 1},
        {"connection dropped once", {Response::drop(), ok}, std::nullopt, 2},
        {"server stalls", {Response::stall()}, ServerErrorKind::Network, 3},
        {"bad JSON", {Response::json("{nope")}, ServerErrorKind::Decode, 1},
        {"empty body", {Response::json("")}, ServerErrorKind::Decode, 1},
        {"not an object", {Response::json("[]")}, ServerErrorKind::Decode, 1},
        {"data of the wrong type", {Response::json(R"({"code":0,"data":"x"})")}, ServerErrorKind::Decode, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.setResponses(kSelect, c.responses);
        const bool stalls = c.responses.first().mode == Response::Mode::Stall;
        Env::session()->requestTimeoutMs = stalls ? 300 : 3000;
        const auto result = requestUpdate(KNetManager::getFirmwareList(QStringLiteral("86")));
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().kind, *c.error) << result.error().message.toStdString();
            EXPECT_TRUE(result.error().message.startsWith(QStringLiteral("Failed to decode data: ")));
        } else {
            EXPECT_TRUE(result.has_value()) << result.error().message.toStdString();
        }
        EXPECT_EQ(server.requestsTo(kSelect).size(), c.attempts);
    }
}

TEST_F(FirmwareServerTest, RefusesPlainHttpToOtherHosts)
{
    setConfig(QStringLiteral("config/firmwareServerProduction"), QStringLiteral("http://example.com"));
    const auto result = requestUpdate(KNetManager::getFirmwareList(QStringLiteral("86")));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ServerErrorKind::Refused);

    struct Case {
        const char *url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com/restapi", true}, {"http://127.0.0.1:8080/x", true}, {"http://localhost/x", true},
        {"http://[::1]:1/x", true},            {"http://example.com/x", false},   {"ftp://example.com/x", false},
        {"file:///etc/passwd", false},         {"http://127.0.0.1.example.com/", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(isAllowedServerUrl(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

TEST_F(FirmwareServerTest, BaseAddressFollowsEnvironmentAndLanguage)
{
    setConfig(QStringLiteral("config/firmwareServerProduction"), QStringLiteral("https://intl.example"));
    setConfig(QStringLiteral("config/firmwareServerChina"), QStringLiteral("https://cn.example"));
    setConfig(QStringLiteral("config/firmwareServerTest"), QStringLiteral("https://beta.example"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_EQ(Env::shared().baseURL(), QStringLiteral("https://intl.example/restapi"));
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(KNetManager::getFirmwareList(QStringLiteral("1")).url(),
              QStringLiteral("https://cn.example/restapi/link/v1/client/firmware/select"));
    Env::shared().style = EnvStyle::serviceBeta;
    EXPECT_EQ(Env::shared().loadDescription(), QStringLiteral("Env load -> serviceBeta, baseUrl = https://beta.example/restapi"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // A download address is used as it stands.
    EXPECT_EQ(KNetManager::downloadFirmware(QStringLiteral("https://cdn.other/f.bin")).url(),
              QStringLiteral("https://cdn.other/f.bin"));
}

TEST(FirmwareDownloadName, NeverLeavesTheDownloadsFolder)
{
    struct Case {
        const char *url;
        const char *name;
    };
    const Case cases[] = {
        {"https://h/a/b/fw_1.02.bin", "fw_1.02.bin"},
        {"https://h/../../etc/passwd", "passwd"},
        {"https://h/x/..%2F..%2Fevil.bin", "evil.bin"},
        {"https://h/x/%2E%2E", "firmware.bin"},
        {"https://h/", "firmware.bin"},
        {"https://h/.hidden", "hidden"},
        {"https://h/a b.bin", "a_b.bin"},
        {"https://h/x\\..\\y.bin", "x_.._y.bin"},
        {"", "firmware.bin"},
    };
    for (const Case &c : cases) {
        const QString name = safeDownloadFileName(QString::fromUtf8(c.url));
        EXPECT_EQ(name, QString::fromLatin1(c.name)) << c.url;
        EXPECT_FALSE(name.contains(QLatin1Char('/')));
        EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
    }
}

class FirmwareDownloadTest : public FirmwareServerTest
{
protected:
    FirmwareListModel entry(const QString &name, const QByteArray &content)
    {
        FirmwareListModel e;
        e.fileURL = server.baseUrl() + QStringLiteral("/files/") + name;
        e.fileSize = content.size();
        e.md5 = QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex());
        return e;
    }
    ServerResult<QString> download(const FirmwareListModel &e)
    {
        Waiter<ServerResult<QString>> waiter;
        KNetManager::downloadFirmware(e, waiter.callback());
        auto result = waiter.wait();
        EXPECT_TRUE(result.has_value()) << "no completion";
        return result.value_or(std::unexpected(FirmwareServerError{ServerErrorKind::Network, QStringLiteral("none"), 0}));
    }
    QStringList storedFiles() const { return QDir(AppPaths::downloadsDir()).entryList(QDir::Files | QDir::Hidden); }

    const QByteArray content = QByteArray(20000, 'f') + QByteArray("end");
};

TEST_F(FirmwareDownloadTest, StoresAFileWhoseSizeAndMd5Match)
{
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::file(content));
    const auto result = download(entry(QStringLiteral("fw.bin"), content));
    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    EXPECT_EQ(*result, QDir(AppPaths::downloadsDir()).filePath(QStringLiteral("fw.bin")));
    QFile f(*result);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
    EXPECT_EQ(server.requests().first().method, "GET");
}

TEST_F(FirmwareDownloadTest, ABadDownloadLeavesNoFileAndKeepsTheLastGoodOne)
{
    // A good copy from before must survive every failed attempt.
    const QString path = QDir(AppPaths::downloadsDir()).filePath(QStringLiteral("fw.bin"));
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::file("old"));
    ASSERT_TRUE(download(entry(QStringLiteral("fw.bin"), "old")).has_value());

    struct Case {
        const char *name;
        Response response;
        std::function<void(FirmwareListModel &)> edit;
        ServerErrorKind kind;
        bool requested;
    };
    const Case cases[] = {
        {"MD5 differs", Response::file(content), [](FirmwareListModel &e) { e.md5 = QString(32, QLatin1Char('0')); }, ServerErrorKind::Checksum, true},
        {"shorter than listed", Response::file(content), [](FirmwareListModel &e) { e.fileSize += 1; }, ServerErrorKind::Size, true},
        {"longer than listed", Response::file(content + "x"), {}, ServerErrorKind::Size, true},
        {"truncated transfer", Response::truncated(content, 5000), {}, ServerErrorKind::Network, true},
        {"not found", Response::error(404), {}, ServerErrorKind::Http, true},
        {"stalled", Response::stall(), {}, ServerErrorKind::Network, true},
        {"no MD5 listed", Response::file(content), [](FirmwareListModel &e) { e.md5.reset(); }, ServerErrorKind::Checksum, false},
        {"plain HTTP elsewhere", Response::file(content),
         [](FirmwareListModel &e) { e.fileURL = QStringLiteral("http://example.com/fw.bin"); }, ServerErrorKind::Refused, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        server.setResponse(QStringLiteral("/files/fw.bin"), c.response);
        Env::session()->downloadStallTimeoutMs = c.response.mode == Response::Mode::Stall ? 300 : 3000;
        FirmwareListModel e = entry(QStringLiteral("fw.bin"), content);
        if (c.edit)
            c.edit(e);
        const auto result = download(e);
        ASSERT_FALSE(result.has_value());
        if (c.kind == ServerErrorKind::Network) // a cut transfer may also show as a short file
            EXPECT_TRUE(result.error().kind == ServerErrorKind::Network || result.error().kind == ServerErrorKind::Size) << result.error().message.toStdString();
        else
            EXPECT_EQ(result.error().kind, c.kind) << result.error().message.toStdString();
        EXPECT_EQ(!server.requests().isEmpty(), c.requested);
        EXPECT_EQ(storedFiles(), QStringList{QStringLiteral("fw.bin")});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "old");
    }

    // A good download replaces the old copy.
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::file(content));
    ASSERT_TRUE(download(entry(QStringLiteral("fw.bin"), content)).has_value());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), content);
}

} // namespace

namespace {

// A hostile server: a reply far over any firmware list, a file that
// trickles in forever, redirects off the configured hosts.
TEST_F(FirmwareServerTest, AHostileServerIsRefusedWithoutHoldingItsReplies)
{
    Env::session()->maxReplyBytes = 64 * 1024;
    // Announced and sent whole: refused as it arrives.
    server.setResponse(kSelect, Response::json(QByteArray(1024 * 1024, ' ') + "{}"));
    auto result = requestUpdate(KNetManager::getFirmwareList(QStringLiteral("86")));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ServerErrorKind::Size);

    // A redirect off the configured hosts (and any to plain HTTP) is not
    // followed.
    for (const QByteArray &to : {QByteArray("https://elsewhere.example/list"), server.baseUrl().toLatin1() + "/other"}) {
        SCOPED_TRACE(to.toStdString());
        server.clearRequests();
        server.setResponse(kSelect, Response::redirect(to));
        server.setResponse(QStringLiteral("/other"), Response::json(R"({"code":0,"data":[]})"));
        result = requestUpdate(KNetManager::getFirmwareList(QStringLiteral("86")));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, ServerErrorKind::Refused);
        for (const auto &r : server.requests())
            EXPECT_NE(r.path, QStringLiteral("/other"));
    }
}

TEST_F(FirmwareDownloadTest, ASlowDripOrAnOffHostRedirectEndsTheDownload)
{
    FirmwareHttpClient *client = Env::session();
    client->downloadDeadlineMs = 400;
    // Never stalls long enough for the stall time-out, never finishes in time.
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::drip(content, 16, 20));
    auto result = download(entry(QStringLiteral("fw.bin"), content));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ServerErrorKind::Network);
    EXPECT_TRUE(storedFiles().isEmpty());

    client->downloadDeadlineMs = 10 * 60 * 1000;
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::redirect("https://elsewhere.example/fw.bin"));
    result = download(entry(QStringLiteral("fw.bin"), content));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, ServerErrorKind::Refused);
    EXPECT_TRUE(storedFiles().isEmpty());
}

// A download is bounded by its declared length when the headers arrive, and
// by what arrives when nothing was declared: the server here sends headers
// and a few bytes only, and holds the connection (a refusal that waited for
// the body would end on the stall time-out instead).
TEST_F(FirmwareDownloadTest, ADeclaredLengthOverTheCapIsRefusedAtTheHeaders)
{
    FirmwareHttpClient *client = Env::session();
    client->downloadStallTimeoutMs = 5000;
    const qint64 oneGiB = qint64(1) << 30;
    struct Case {
        const char *name;
        qint64 listedSize; // 0: the list gives no size, the client's cap counts
        Response response;
    };
    const Case cases[] = {
        {"1 GiB declared, size unlisted", 0, Response::declaring(oneGiB, "abc")},
        {"1 GiB declared, size listed", content.size(), Response::declaring(oneGiB, "abc")},
        {"one byte more than listed", content.size(), Response::declaring(content.size() + 1, "abc")},
    };
    client->maxDownloadBytes = 1024 * 1024;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(QStringLiteral("/files/fw.bin"), c.response);
        FirmwareListModel e = entry(QStringLiteral("fw.bin"), content);
        e.fileSize = c.listedSize;
        const auto result = download(e);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, ServerErrorKind::Size) << result.error().message.toStdString();
        EXPECT_TRUE(result.error().message.contains(QStringLiteral("declares"))) << result.error().message.toStdString();
        EXPECT_TRUE(storedFiles().isEmpty());
    }
    client->maxDownloadBytes = 64 * 1024 * 1024;
}

TEST_F(FirmwareDownloadTest, ABodyPastTheCapWithoutADeclaredLengthIsStopped)
{
    FirmwareHttpClient *client = Env::session();
    const QByteArray big(300 * 1024, 'b');
    server.setResponse(QStringLiteral("/files/fw.bin"), Response::undeclared(big));
    // Listed smaller than what comes, and unlisted past the client's cap.
    for (const qint64 listed : {qint64(content.size()), qint64(0)}) {
        SCOPED_TRACE(listed);
        client->maxDownloadBytes = 128 * 1024;
        FirmwareListModel e = entry(QStringLiteral("fw.bin"), big);
        e.fileSize = listed;
        const auto result = download(e);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().kind, ServerErrorKind::Size) << result.error().message.toStdString();
        EXPECT_TRUE(result.error().message.contains(QStringLiteral("larger than"))) << result.error().message.toStdString();
        EXPECT_TRUE(storedFiles().isEmpty());
    }
    // Without a declared length, a body within the cap is read whole.
    client->maxDownloadBytes = 64 * 1024 * 1024;
    FirmwareListModel e = entry(QStringLiteral("fw.bin"), big);
    const auto result = download(e);
    ASSERT_TRUE(result.has_value()) << result.error().message.toStdString();
    QFile f(*result);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), big);
}

} // namespace
