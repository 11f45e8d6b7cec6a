/*
 * Checks the page's text and request functions directly, then the page and the device object
 * against an emulated device in virtual time. A query or exchange only starts work; its answers
 * arrive when the scheduler is advanced, so the tests look at the state both before and after
 * moving time. Every hub test builds its own rig, which keeps injected faults and recorded reports
 * from reaching another case.
 */
#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/tobren2/Tobren2UpdateVC.h"
#include "models/tobren2/emulator/EmulatedTobren2.h"

#include "device/KData.h"
#include "platform/Localizer.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The page with its version query reachable.
class Tobren2Probe : public Tobren2UpdateVC
{
public:
    using Tobren2UpdateVC::queryVersion;
};

// answerText() takes text, not bytes. In these ASCII samples one byte becomes one character, so
// the report id is character 0, the one that is skipped.
QString decoded(const QByteArray &bytes) { return QString::fromUtf8(bytes); }

} // namespace

TEST(Tobren2Answer, IsThePrintableTextAfterTheReportIdToTheFirstZero)
{
    struct Case {
        const char *name;
        QByteArray answer;
        QString text;
    };
    // In the second case the literal is split after \x07, because A and B would otherwise be read
    // as further hex digits, and the explicit length 6 keeps the zero and the "CD" behind it. In
    // the fourth, 41 bytes go in: the id is skipped and the loop stops after 32 of the 40 letters.
    const Case cases[] = {
        {"plain", QByteArray("\x07V1.2.3", 7).leftJustified(64, '\0'), QStringLiteral("V1.2.3")},
        {"stops at the first zero", QByteArray("\x07" "AB\0CD", 6), QStringLiteral("AB")},
        {"control characters left out", QByteArray("\x07V1\r\n", 5), QStringLiteral("V1")},
        {"at most 32", QByteArray(1, 0x07) + QByteArray(40, 'x'), QString(32, QLatin1Char('x'))},
        {"only the report id", QByteArray(1, 0x07), QString()},
        {"nothing", QByteArray(), QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Tobren2UpdateVC::answerText(decoded(c.answer)), c.text);
    }
}

TEST(Tobren2Requests, AreTheTwoFeatureCommands)
{
    // The requests are 10 bytes long here; the zero fill to 64 is added on the way to the device,
    // as the hub test below shows.
    EXPECT_EQ(Tobren2UpdateVC::dgVersionRequest(), hexBytes("07 08") + QByteArray("AT+DGVER"));
    EXPECT_EQ(Tobren2UpdateVC::btVersionRequest(), hexBytes("07 08") + QByteArray("AT+BTVER"));
}

// Adds nothing of its own: the base's scheduler supplies the time, so time-outs can be met to the
// millisecond without real waiting.
class Tobren2HubTest : public VirtualTimeTest
{
};

// Both versions are asked on the entry's device after the page is drawn and
// shown as plain text; an update is refused and writes nothing.
TEST_F(Tobren2HubTest, ShowsBothVersionsAndRefusesAnUpdate)
{
    for (const auto &[name, kind] : {std::pair{"tobren2", DeviceType::S_Tobren2},
                                     std::pair{"tobren2-receiver", DeviceType::S_Tobren2Receiver}}) {
        SCOPED_TRACE(name);
        EmulatedControllerHub<EmulatedTobren2> rig(scheduler, QString::fromLatin1(name), kind);
        ASSERT_TRUE(rig.device);
        // Drops whatever was recorded while the device was plugged in, so that the count of two
        // below belongs to the page alone.
        rig.device->clearRecorded();
        Tobren2Probe page;
        page.queryVersion();
        // The call only starts the exchange: its answer comes later.
        EXPECT_TRUE(page.detailLb->text().isEmpty());
        scheduler.runUntilIdle();
        const QList<QByteArray> features = rig.device->featureReports();
        // Asserted rather than expected, since the next lines index both entries.
        ASSERT_EQ(features.size(), 2);
        EXPECT_EQ(features.at(0), Tobren2UpdateVC::dgVersionRequest().leftJustified(64, '\0'));
        EXPECT_EQ(features.at(1), Tobren2UpdateVC::btVersionRequest().leftJustified(64, '\0'));
        EXPECT_EQ(rig.device->refusedFeatures(), 0);
        EXPECT_EQ(page.detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("DG-1.0.7 / BT-2.3.1"));

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file exists and has content, so the refusal cannot come from a missing or empty
        // file.
        f.write(QByteArray(200, '\x01'));
        f.close();
        // The two version requests are cleared as well, or they would be taken for traffic of the
        // update.
        rig.device->clearRecorded();
        EXPECT_FALSE(page.startUpdateFromFile(path));
        // Runs anything the refused call might have queued before the reports are checked for
        // being empty.
        scheduler.runUntilIdle();
        EXPECT_FALSE(page.isUpdating());
        // This flag is shared by the whole program, so a refused update must not leave it set.
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_EQ(page.outcomeLb->text(), L(Tobren2UpdateVC::unavailableText()));
        EXPECT_TRUE(rig.device->outputReports().isEmpty());
        EXPECT_TRUE(rig.device->featureReports().isEmpty());
    }
}

// A device that never answers its feature read holds nothing: the page's
// call returns at once, each exchange ends at its time-out, the page says
// that the device did not answer, and a later refresh reads the versions.
TEST_F(Tobren2HubTest, ASilentDeviceEndsTheExchangeWithAMessageAndHoldsNothing)
{
    EmulatedControllerHub<EmulatedTobren2> rig(scheduler, QStringLiteral("tobren2"), DeviceType::S_Tobren2);
    ASSERT_TRUE(rig.device);
    rig.device->setSilent(true);
    Tobren2Probe page;
    QSignalSpy read(&page, &Tobren2UpdateVC::versionsRead);
    page.queryVersion();
    // The first request is already written when the call returns; only its answer is outstanding.
    EXPECT_EQ(rig.device->featureReports().size(), 1);
    // One millisecond short of the limit nothing has ended, and the second request has not been
    // sent, because it waits for the end of the first.
    scheduler.advance(GamepadDevice::featureAnswerTimeoutMs - 1);
    EXPECT_TRUE(page.detailLb->text().isEmpty());
    EXPECT_EQ(rig.device->featureReports().size(), 1);
    scheduler.advance(1); // the first exchange ends; the second is asked
    EXPECT_EQ(rig.device->featureReports().size(), 2);
    // The first time-out alone gives no signal: the page reports once, after both exchanges.
    EXPECT_TRUE(read.isEmpty());
    // The second exchange has a full time-out of its own, so a silent device takes twice
    // featureAnswerTimeoutMs in all.
    scheduler.advance(GamepadDevice::featureAnswerTimeoutMs);
    ASSERT_EQ(read.size(), 1);
    EXPECT_FALSE(read.at(0).at(0).toBool());
    EXPECT_EQ(page.detailLb->text(), L(Tobren2UpdateVC::noAnswerKey()));
    scheduler.runUntilIdle();
    // Running on to idle shows that nothing left over reports a second time.
    EXPECT_EQ(read.size(), 1);

    // The same page is asked again, so the spy's count goes from 1 to 2 and the message gives way
    // to the versions.
    rig.device->setSilent(false);
    page.queryVersion();
    scheduler.runUntilIdle();
    ASSERT_EQ(read.size(), 2);
    EXPECT_TRUE(read.at(1).at(0).toBool());
    EXPECT_EQ(page.detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("DG-1.0.7 / BT-2.3.1"));
}

// How one exchange ends, through the device object and the emulated
// backend's non-blocking seam: exactly once, and never from within the call.
TEST_F(Tobren2HubTest, AFeatureExchangeEndsOnceInItsAnswerItsFailureOrItsTimeOut)
{
    enum class Fault { None, Silent, Late, WriteFails, Unplugged, Refused, ShortAnswer, DroppedAnswer };
    struct Case {
        const char *name;
        Fault fault;
        // Nothing here means that the exchange itself failed, which is different from an answer
        // with empty text.
        std::optional<QString> text; // the answer's text after the report id
    };
    const Case cases[] = {
        {"answered", Fault::None, QStringLiteral("DG-1.0.7")},
        {"silent", Fault::Silent, std::nullopt},
        {"answer after the time-out", Fault::Late, std::nullopt},
        {"write fails", Fault::WriteFails, std::nullopt},
        {"unplugged while waiting", Fault::Unplugged, std::nullopt},
        {"command refused", Fault::Refused, std::nullopt},
        {"short answer", Fault::ShortAnswer, QStringLiteral("DG-")},
        {"answer lost", Fault::DroppedAnswer, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedControllerHub<EmulatedTobren2> rig(scheduler, QStringLiteral("tobren2"), DeviceType::S_Tobren2);
        ASSERT_TRUE(rig.device);
        switch (c.fault) {
        case Fault::Silent: rig.device->setSilent(true); break;
        // The answer comes 500 ms after the exchange has timed out; it must neither replace the
        // failure nor call back again.
        case Fault::Late: rig.device->setLatency(GamepadDevice::featureAnswerTimeoutMs + 500); break;
        case Fault::WriteFails: rig.device->setWritesFail(true); break;
        // The delay keeps the answer pending, so that the removal at 100 ms falls into the wait.
        case Fault::Unplugged: rig.device->setLatency(500); break;
        // Four bytes of the answer are left: the report id and "DG-".
        case Fault::ShortAnswer: rig.device->injectReplyFault(1, EmulatedDevice::ReplyFault::Short, 4); break;
        case Fault::DroppedAnswer: rig.device->injectReplyFault(1, EmulatedDevice::ReplyFault::Drop); break;
        // The plain case needs no fault, and the refused one is brought about by the request
        // below.
        default: break;
        }
        QList<std::optional<QString>> ends;
        // "AT+NOPE!" has eight characters like the real commands, so the report differs in the
        // command alone. The emulator then holds no answer and refuses the read.
        const QByteArray request = c.fault == Fault::Refused ? hexBytes("07 08") + QByteArray("AT+NOPE!")
                                                             : Tobren2UpdateVC::dgVersionRequest();
        rig.hub->connectedGamepadDevice->exchangeFeatureReport(
            request, [&ends](std::optional<QString> text) { ends.append(text); });
        EXPECT_TRUE(ends.isEmpty());
        if (c.fault == Fault::Unplugged) {
            scheduler.advance(100);
            rig.backend->unplug(rig.device.get());
        }
        scheduler.runUntilIdle();
        // The ends are gathered in a list and counted only at idle, so a second call of the
        // callback would be seen.
        ASSERT_EQ(ends.size(), 1);
        if (c.text) {
            ASSERT_TRUE(ends.at(0));
            EXPECT_EQ(Tobren2UpdateVC::answerText(*ends.at(0)), *c.text);
        } else {
            EXPECT_FALSE(ends.at(0));
        }
    }
}
