#include "HubFixture.h"

#include "device/InputReportDispatcher.h"
#include "device/ReplyRoutes.h"

#include <QLoggingCategory>

namespace {

using D = DeviceType;

// A kind no real device has, for routes this file registers.
constexpr D privateKind = D(4242);

QStringList &capturedLines()
{
    static QStringList lines;
    return lines;
}

void captureLine(QtMsgType, const QMessageLogContext &, const QString &text) { capturedLines() << text; }

class ReplyRouteTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        capturedLines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("tallowin.debug=true"));
        m_previous = qInstallMessageHandler(captureLine);
    }
    void TearDown() override
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
        HubTest::TearDown();
    }
    QtMessageHandler m_previous = nullptr;
};

// A family's registered route receives the replies of its kind, with the
// device they came from; a second route for the same kind is not taken.
TEST_F(ReplyRouteTest, ARegisteredRouteReceivesItsKindsReplies)
{
    static QList<std::pair<qint32, QByteArray>> first;
    static int second = 0;
    first.clear();
    second = 0;
    static const bool once = [] {
        ReplyRoutes::add({.kinds = {privateKind}, .route = [](const RoutedReply &r) {
                              first.append({r.deviceId(), r.report()});
                          }});
        ReplyRoutes::add({.kinds = {privateKind}, .route = [](const RoutedReply &) { ++second; }});
        return true;
    }();
    ASSERT_TRUE(once);
    setKind(privateKind);
    const QByteArray report = hexBytes("02 00 04 00 07 00").leftJustified(64, '\0');
    hub.hidReadData(7, report);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.first().first, 7);
    EXPECT_EQ(first.first().second, report);
    EXPECT_EQ(second, 0);
    setKind(D::None);
}

// A kind no family routes has its reports dropped, and the log says so.
TEST_F(ReplyRouteTest, AnUnroutedKindsReplyIsDroppedWithALogLine)
{
    int dataManagerCalls = 0;
    for (int f = int(DataManagerFamily::Mouse); f <= int(DataManagerFamily::Fenlow); ++f)
        hub.registerDataManager(DataManagerFamily(f), [&](const QByteArray &) { ++dataManagerCalls; });
    for (D kind : {D::S_Tobren2, D::S_Tobren2Receiver, D::S_QuessaMouseDongle}) {
        SCOPED_TRACE(deviceTypeName(kind).toStdString());
        ASSERT_EQ(ReplyRoutes::find(kind), nullptr);
        capturedLines().clear();
        setKind(kind);
        hub.hidReadData(1, hexBytes("02 00 04 00 07 00").leftJustified(64, '\0'));
        EXPECT_TRUE(capturedLines().contains(
            QStringLiteral("no reply route for %1: report dropped").arg(deviceTypeName(kind))))
            << capturedLines().join(QLatin1Char('\n')).toStdString();
    }
    EXPECT_EQ(dataManagerCalls, 0);
    setKind(D::None);
}

// Which reports the reader threads let through, by the rule each family's
// route declares.
TEST_F(ReplyRouteTest, ReportsAreHeardByTheRuleOfTheirKindsRoute)
{
    const QByteArray inputState = hexBytes("03 00 00 00").leftJustified(64, '\0');
    const QByteArray reply = hexBytes("02 00 04 00").leftJustified(64, '\0');
    const QByteArray keyState = hexBytes("81 00 03 09").leftJustified(64, '\0');
    const QByteArray adapterStatus = hexBytes("03 00 03 0B 00 00 00 00 00 00 01").leftJustified(64, '\0');
    struct Case {
        D kind;
        QByteArray report;
        bool keyStatesHeard;
        bool controllerAwaits;
        bool heard;
    };
    const QList<Case> cases = {
        {D::Lunden, inputState, false, false, false},
        {D::Lunden, inputState, true, true, false},
        {D::Lunden, reply, false, false, true},
        {D::Corvat, inputState, false, false, false},
        {D::CorvatReceiver, inputState, false, false, false},
        {D::S_Plinket, inputState, false, false, false},
        {D::S_Gassin, inputState, false, false, false},
        {D::LundenReceiver, inputState, false, false, false},
        {D::LundenReceiver, inputState, false, true, true},
        {D::S_GassinReceiver, inputState, false, true, true},
        {D::CorvatWirelessReceiver, reply, false, false, true},
        {D::LundenBoot, inputState, false, false, true},
        {D::PavlinKeyBoard, keyState, false, false, false},
        {D::PavlinKeyBoard, keyState, true, false, true},
        {D::Keyboard, keyState.left(17), false, false, true},
        {D::KeyboardAdapter, reply, false, false, true},
        {D::S_Fenlow, inputState, false, false, true},
        {D::S_Tobren2, inputState, false, false, true},
        {D::None, inputState, false, false, true},
        {D::Lunden, adapterStatus, false, false, true},
        {D::S_Plinket, adapterStatus, false, false, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(InputReportDispatcher::isHeard(c.kind, c.report, c.keyStatesHeard, c.controllerAwaits), c.heard)
            << deviceTypeName(c.kind).toStdString() << " " << c.report.left(4).toHex(' ').toStdString();
}

} // namespace
