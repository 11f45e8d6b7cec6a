#include "HubFixture.h"

namespace {

using D = DeviceType;

class KeyboardSenderTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        dev = plugPlain(record(0x7778));
        kb = hub.makePavlinKBDevice(dev->info());
        dev->onOutput = [this](const QByteArray &) { times.append(scheduler.now()); };
    }
    EmulatedDevice *dev = nullptr;
    std::shared_ptr<PavlinKBDevice> kb;
    QList<qint64> times;
};

TEST_F(KeyboardSenderTest, Prefixes)
{
    struct Case {
        D kind;
        int sender; // 0 sendReport, 1 Trevel prefix, 2 keyboardReport, 3 keyboardRetry
        QByteArray data;
        bool mode;
        QByteArray start;
    };
    const QList<Case> cases = {
        {D::S_NorrowKeyBoardReceiver, 0, hexBytes("08 00"), true, hexBytes("81 05 08 00")},
        {D::Corvat, 0, hexBytes("08 00"), true, hexBytes("04 08 00")},
        {D::S_TamskKB, 3, hexBytes("0B 00"), true, hexBytes("81 04 0B")},
        {D::S_TamskKB, 3, hexBytes("01 00"), true, hexBytes("81 84 01")},
        {D::S_TamskMouse, 3, hexBytes("01 00"), true, hexBytes("81 44 01")},
        {D::S_TamskMouse, 2, hexBytes("01"), true, hexBytes("81 44 01")},
        {D::Corvat, 1, hexBytes("01"), false, hexBytes("81 01")},
        {D::S_TrevelKeyboard, 1, hexBytes("01"), true, hexBytes("81 04 01")},
    };
    for (const Case &c : cases) {
        setKind(c.kind);
        dev->clearRecorded();
        switch (c.sender) {
        case 0: kb->sendReport(c.data, c.mode); break;
        case 1: kb->writePadded(PavlinKBDevice::trevelPrefix(c.data, c.mode) + c.data); break;
        case 2: kb->sendKeyboardReport(c.data, c.mode); break;
        default: kb->sendKeyboardReportWithRetry(c.data, c.mode); break;
        }
        kb->stopSendRetry(true);
        ASSERT_EQ(dev->outputReports().size(), 1);
        EXPECT_EQ(dev->outputReports().first().size(), 64);
        EXPECT_EQ(dev->outputReports().first().left(c.start.size()), c.start) << deviceTypeName(c.kind).toStdString();
    }
}

TEST_F(KeyboardSenderTest, RetryingSenderResendsFiveTimesThenGivesUp)
{
    setKind(D::S_TamskKB);
    int timeouts = 0;
    QObject::connect(kb.get(), &PavlinKBDevice::resendTimedOut, [&] { ++timeouts; });
    kb->sendKeyboardReportWithRetry(hexBytes("01"), true);
    scheduler.advance(10000);
    EXPECT_EQ(times, (QList<qint64>{0, 1000, 2000, 3000, 4000, 5000}));
    EXPECT_EQ(timeouts, 1);
}

TEST_F(KeyboardSenderTest, AnswerAfterTheSecondResendStopsIt)
{
    kb->sendKeyboardReportWithRetry(hexBytes("01"), true);
    scheduler.advance(2000);
    hub.connectedPavlinKBDevice = kb;
    setKind(D::S_TamskKB);
    hub.hidReadData(dev->info().id, hexBytes("81 00 03 01").leftJustified(64, '\0'));
    scheduler.advance(10000);
    EXPECT_EQ(times.size(), 3);
}

TEST_F(KeyboardSenderTest, UpdateEngineRunningWritesOnce)
{
    hub.updateProbes.tamskKeyboardUpdating = [](qint32) { return true; };
    kb->sendKeyboardReportWithRetry(hexBytes("01"), true);
    scheduler.advance(10000);
    EXPECT_EQ(times.size(), 1);
}

TEST_F(KeyboardSenderTest, ResponseWaitWritesFourTimesAndANewWaitReplacesTheOld)
{
    kb->sendReportWithRetry(hexBytes("81 04 0B"));
    scheduler.advance(500);
    kb->sendReportWithRetry(hexBytes("81 04 0C"));
    scheduler.advance(10000);
    EXPECT_EQ(times, (QList<qint64>{0, 500, 1500, 2500, 3500}));
    EXPECT_EQ(dev->outputReports().last().left(3), hexBytes("81 04 0C"));
}

TEST_F(KeyboardSenderTest, CommandBuilder)
{
    KData::shared().keyCode = 5;
    KData::shared().configName = QStringLiteral("AB");
    struct Case {
        PavlinCmd cmd;
        QByteArray data;
        quint32 offset, length;
        QByteArray start;
    };
    const QList<Case> cases = {
        {PavlinCmd::KEYBOARD_FIRMWARE_INFO_CMD, {}, 0, 0, hexBytes("81 04 0C")},
        {PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD, hexBytes("01"), 0, 0, hexBytes("81 04 08 01")},
        {PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD, {}, 3, 0,
         hexBytes("81 04 A3 00 0C 00 64 00 00 00 05 00 00 00 03 00 00 00 04 00 00 00")},
        {PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD, {}, 3, 7, hexBytes("81 04 A3 00 0C 00 64 00 00 00 05 00 00 00")},
        {PavlinCmd::KEYBOARD_WRITE_PROFILENAME_DATA_CMD, {}, 0, 0, hexBytes("81 04 A4 00 20 00 04 00 00 00 00 41 00 42")},
    };
    for (const Case &c : cases) {
        dev->clearRecorded();
        kb->sendCommand(c.cmd, c.data, c.offset, c.length);
        ASSERT_EQ(dev->outputReports().size(), 1);
        const QByteArray out = dev->outputReports().first();
        EXPECT_EQ(out.left(c.start.size()), c.start);
        EXPECT_EQ(out.mid(c.start.size()), QByteArray(64 - c.start.size(), '\0'));
    }
    KData::shared().keyCode = 0;
    KData::shared().configName.clear();
}

// The name command carries the profile block's name field: 32 bytes of
// UTF-16 big-endian units, never more, whatever the name.
TEST_F(KeyboardSenderTest, ProfileNameGoesOutAsTheBlocksNameField)
{
    struct Case {
        QString name;
        QByteArray field;
    };
    const QList<Case> cases = {
        {QStringLiteral("游戏"), hexBytes("6E 38 62 0F")},
        {QString(), {}},
        {QString(20, QLatin1Char('A')), QByteArray::fromHex(QByteArray("0041").repeated(16))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        KData::shared().configName = c.name;
        dev->clearRecorded();
        kb->sendCommand(PavlinCmd::KEYBOARD_WRITE_PROFILENAME_DATA_CMD);
        ASSERT_EQ(dev->outputReports().size(), 1);
        const QByteArray out = dev->outputReports().first();
        EXPECT_EQ(out.left(10), hexBytes("81 04 A4 00 20 00 04 00 00 00"));
        EXPECT_EQ(out.mid(10, 32), c.field.leftJustified(32, '\0'));
        EXPECT_EQ(out.mid(42), QByteArray(22, '\0'));
    }
    KData::shared().configName.clear();
}

TEST_F(KeyboardSenderTest, RemovedKeyboardRefusesWritesAndStopsResending)
{
    kb->sendKeyboardReportWithRetry(hexBytes("01"), true);
    unplug(dev);
    scheduler.advance(10000);
    EXPECT_EQ(times.size(), 1);
    EXPECT_FALSE(kb->sendReport(hexBytes("01"), false));
}

} // namespace
