/*
 * Drives two of AppDelegate's start-up requests over HTTP against a loopback server, checking the
 * JSON sent and, for the firmware check, the answer handed back. Each test sets the response for a
 * path, makes the call, then runs the event loop until the request or callback arrives. The
 * fixture puts the server's address into Settings, and AppConfig is reloaded after each change to
 * them.
 */
#include "support/TestSupport.h"

#include "app/AppDelegate.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/Hud.h"
#include "platform/AppConfig.h"
#include "platform/Settings.h"
#include "update/FirmwareHttpClient.h"
#include "update/KNetManager.h"

#include <QEventLoop>
#include <QTimer>

namespace {

using Response = FirmwareTestServer::Response;

const QString kActivity = QStringLiteral("/restapi/link/v1/client/firmware/activity");
const QString kCheck = QStringLiteral("/restapi/link/v1/client/firmware/checkversion");

// The start-up's own server calls (the launch report and the home page's
// firmware check), against the loopback firmware server on real time.
class LaunchServer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.listen());
        for (const char *key : {"config/firmwareServerProduction", "config/firmwareServerChina"})
            Settings::open()->setValue(QString::fromLatin1(key), server.baseUrl());
        AppConfig::reload();
        Settings::open()->setValue(QStringLiteral("isOpenGetTestFirmware"), false);
        Env::shared().style = EnvStyle::service;
        Env::session()->backoffScaleMs = 20;
        Env::session()->requestTimeoutMs = 3000;
    }
    void TearDown() override
    {
        // Removing the group key drops both server addresses under it.
        Settings::open()->remove(QStringLiteral("config"));
        Settings::open()->remove(QStringLiteral("isOpenGetTestFirmware"));
        AppConfig::reload();
        Hud::shared()->hideLoading();
    }

    // Runs the event loop until `done` holds, for at most 10 s.
    static void waitFor(const std::function<bool()> &done)
    {
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (done())
                loop.quit();
        });
        poll.start(5);
        // The loop is the timer's context object, so a timeout still pending when the wait ends
        // early dies with it.
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        // A condition that already holds skips the loop. Running out of time is not reported, so
        // callers check the condition again.
        if (!done())
            loop.exec();
    }

    FirmwareTestServer server;
    AppDelegate delegate{nullptr, nullptr};
};

TEST_F(LaunchServer, LaunchReportPostsTheActivity)
{
    server.setResponse(kActivity, Response::json("{}"));
    delegate.launchReport();
    waitFor([&] { return !server.requestsTo(kActivity).isEmpty(); });
    ASSERT_EQ(server.requestsTo(kActivity).size(), 1);
    // Parsed objects are compared, so key order and spacing in the body do not matter.
    EXPECT_EQ(QJsonDocument::fromJson(server.requestsTo(kActivity).first().body).object(),
              QJsonDocument::fromJson(R"({"soft_type":"10","action_type":"启动","platform":2})").object());
}

TEST_F(LaunchServer, FirmwareCheckAsksForNewerFirmware)
{
    struct Case {
        const char *name;
        Response response;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"newer firmware listed", Response::json(R"({"code":0,"data":[{"fileName":"a"}]})"), true},
        {"empty list", Response::json(R"({"code":0,"data":[]})"), false},
        {"no list", Response::json(R"({"code":0})"), false},
        {"server error", Response::error(500), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        server.setResponse(kCheck, c.response);
        // Every case posts to the same path; without this, first() below would return an earlier
        // case's request.
        server.clearRequests();
        // The outer optional says the callback ran, the inner one is its result: the 500 case ends
        // with an answer present that holds nullopt.
        std::optional<std::optional<bool>> answer;
        delegate.firmwareCheck(86, 1.02, 1, [&answer](std::optional<bool> hasNew) { answer = hasNew; });
        // The page is covered while the server is asked.
        ASSERT_TRUE(Hud::shared()->loadHud());
        EXPECT_TRUE(Hud::shared()->loadHud()->isShowing());
        waitFor([&] { return answer.has_value(); });
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.expected);
        ASSERT_FALSE(server.requestsTo(kCheck).isEmpty());
        EXPECT_EQ(QJsonDocument::fromJson(server.requestsTo(kCheck).first().body).object(),
                  QJsonDocument::fromJson(R"({"firmware_type":86,"file_version":1.02,"beta":0,"isloadbeta":0})").object());
        // Hidden again so that the next case's isShowing() check sees its own cover, not this
        // one's.
        Hud::shared()->hideLoading();
    }
}

} // namespace
