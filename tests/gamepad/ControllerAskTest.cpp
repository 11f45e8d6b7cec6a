#include "ControllerFixture.h"
#include "support/FieldWrites.h"

#include "gamepad/ControllerAsk.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/KSaveGamepadData.h"

#include "device/KData.h"

#include <QCoreApplication>

// A request that waits for its own answer (a version read, a flash read, a
// platform switch): it ends in the answer of the controller it was written
// to that names it, and it takes its turn among that controller's writes.
namespace {

using Result = ControllerAsk::Result;

using FieldWrites::commandsWritten;

class ControllerAskTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        controller->setBlock(QByteArray(2768, '\0'));
        other = std::make_unique<EmulatedConfigController>(controller->info());
        backend->plug(other.get());
        scheduler.runUntilIdle();
        otherDevice = hub.makeGamepadDevice(other->info());
        FieldWrites::prepare();
    }
    void TearDown() override
    {
        FieldWrites::end();
        otherDevice.reset();
        backend->unplug(other.get());
        other.reset();
        ControllerFixture::TearDown();
    }

    std::unique_ptr<EmulatedConfigController> other;
    std::shared_ptr<GamepadDevice> otherDevice;
};

// Every kind of request moved off the hub's slots, on two controllers: the
// first's answer comes late, after the second has asked and been answered
// (and after the second's answer of the same kind came once more, and the
// first's answer to another request). Each ends once, in its own
// controller's answer.
TEST_F(ControllerAskTest, EachRequestEndsInTheAnswerOfItsOwnController)
{
    struct Row {
        const char *what;
        DeviceType kind; // the kind the answers are read as
        ControllerAsk::Request request;
        // The answer of a controller carrying `fill` in its data.
        std::function<QByteArray(char fill)> answer;
        // Another request's answer of the same device.
        QByteArray otherAnswer;
    };
    const auto dockAnswer = [](char fill) {
        QByteArray r(64, '\0');
        r[0] = 0x02;
        r[2] = 0x22;
        r.replace(4, 8, QByteArray(8, fill));
        return r;
    };
    ControllerAsk::Request dock = ControllerAsk::headerRequest(0x21);
    dock.command = 0;
    dock.status = ControllerAnswers::dockVersionStatus;
    const Row rows[] = {
        {"the version read (0x100)", DeviceType::S_Gassin, ControllerAsk::headerRequest(0x100),
         [](char fill) { return EmulatedConfigController::answerReport(4, 0x100, 0, 0, QByteArray(6, fill)); },
         EmulatedConfigController::answerReport(4, 0x0B, 0, 0, QByteArray(6, 'x'))},
        {"the adapter's version record (0x121)", DeviceType::Corvat, ControllerAsk::commandRequest(0x121),
         [](char fill) { return EmulatedConfigController::answerReport(4, 0x121, 0, 0, QByteArray(6, fill)); },
         EmulatedConfigController::answerReport(4, 0x100, 0, 0, QByteArray(6, 'x'))},
        {"a version word read from flash", DeviceType::CorvatBoot,
         ControllerAsk::headerRequest(5, 4, 4, 0x01017040, ControllerAnswers::bootStatus),
         [](char fill) { return EmulatedConfigController::answerReport(0, 5, 4, 0x01017040, QByteArray(6, fill)); },
         EmulatedConfigController::answerReport(0, 5, 4, 0x01017000, QByteArray(6, 'x'))},
        {"a bootloader's version word", DeviceType::LundenBoot,
         ControllerAsk::headerRequest(5, 4, 4, 0x01017040, ControllerAnswers::bootStatus),
         [](char fill) { return EmulatedConfigController::answerReport(0, 5, 4, 0x01017040, QByteArray(6, fill)); },
         EmulatedConfigController::answerReport(0, 8, 4, 0, QByteArray(4, 'x'))},
        {"the dock's version", DeviceType::LundenBootDock, dock, dockAnswer,
         EmulatedConfigController::answerReport(0, 0x21, 0, 0, QByteArray(4, 'x'))},
        {"the slot data (0x0D)", DeviceType::Lunden, ControllerAsk::commandRequest(0x0D),
         [](char fill) { return EmulatedConfigController::answerReport(4, 0x0D, 0, 0, QByteArray(2, fill)); },
         EmulatedConfigController::answerReport(4, 0x14, 0, 0, {})},
        {"the platform switch (0x14)", DeviceType::Lunden, ControllerAsk::platformRequest(GamepadMode::xinputMode),
         [](char fill) { return EmulatedConfigController::answerReport(4, 0x14, 0, 0, QByteArray(2, fill)); },
         EmulatedConfigController::answerReport(4, 0x0D, 0, 0, {})},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        KDeviceManager::shared().connectedDevice = r.kind;
        const std::shared_ptr<GamepadDevice> first = hub->connectedGamepadDevice;
        controller->setSilent(true);
        other->setSilent(true);
        QList<Result> firstEnds, secondEnds;
        ControllerAsk::ask(first, r.request, nullptr, [&firstEnds](const Result &res) { firstEnds << res; });
        // The carousel turns to the second controller, which is asked too.
        hub->connectedGamepadDevice = otherDevice;
        ControllerAsk::ask(otherDevice, r.request, nullptr, [&secondEnds](const Result &res) { secondEnds << res; });
        scheduler.advance(100);
        ASSERT_FALSE(controller->outputReports().isEmpty());
        ASSERT_FALSE(other->outputReports().isEmpty());
        controller->setSilent(false);
        other->setSilent(false);
        other->reply(r.answer('B'));
        scheduler.advance(100);
        other->reply(r.answer('b'));
        controller->reply(r.otherAnswer);
        scheduler.advance(100);
        EXPECT_TRUE(firstEnds.isEmpty()) << "the first ended before its own answer";
        controller->reply(r.answer('A'));
        scheduler.advance(100);
        ASSERT_EQ(firstEnds.size(), 1);
        ASSERT_EQ(secondEnds.size(), 1);
        ASSERT_TRUE(firstEnds[0].has_value());
        ASSERT_TRUE(secondEnds[0].has_value());
        EXPECT_TRUE(firstEnds[0]->payload.startsWith('A')) << firstEnds[0]->payload.toHex().toStdString();
        EXPECT_TRUE(secondEnds[0]->payload.startsWith('B')) << secondEnds[0]->payload.toHex().toStdString();
        EXPECT_EQ(secondEnds[0]->report, r.answer('B'));
        scheduler.advance(10000);
        EXPECT_EQ(firstEnds.size(), 1);
        EXPECT_EQ(secondEnds.size(), 1);
        hub->connectedGamepadDevice = first;
        controller->clearRecorded();
        other->clearRecorded();
        scheduler.runUntilIdle();
    }
}

// The request's own refusal fails it; another command's refusal, or the
// other controller's, ends nothing; no answer at all ends it in its
// time-out, counted from its turn.
TEST_F(ControllerAskTest, OnlyItsOwnRefusalOrItsTimeOutFailsIt)
{
    struct Row {
        const char *what;
        EmulatedConfigController *from;
        quint16 refused; // 0: no refusal, no answer
        std::optional<ControllerAsk::Failure> expected;
    };
    const Row rows[] = {
        {"its own refusal", controller.get(), 0x14, ControllerAsk::Failure::Refused},
        {"a refusal of another command", controller.get(), 0x0D, std::nullopt},
        {"the other controller's refusal", other.get(), 0x14, std::nullopt},
        {"nothing answered", nullptr, 0, ControllerAsk::Failure::TimedOut},
    };
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    // B was written to, so that its reports are heard.
    ASSERT_TRUE(otherDevice->writeRawReport(hexBytes("81 04") + GamepadHeader::commandBytes(0x0003)));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        controller->setSilent(true);
        QList<Result> ends;
        ControllerAsk::ask(hub->connectedGamepadDevice, ControllerAsk::platformRequest(GamepadMode::xinputMode), nullptr,
                           [&ends](const Result &res) { ends << res; });
        scheduler.advance(100);
        if (r.from) {
            controller->setSilent(false);
            r.from->reply(EmulatedConfigController::answerReport(5, r.refused, 0, 0, {}));
        }
        scheduler.advance(100);
        if (!r.expected) {
            EXPECT_TRUE(ends.isEmpty());
            controller->reply(EmulatedConfigController::answerReport(4, 0x14, 0, 0, {}));
            scheduler.advance(100);
            ASSERT_EQ(ends.size(), 1);
            EXPECT_TRUE(ends[0].has_value());
            continue;
        }
        scheduler.advance(ControllerAsk::Request::defaultTimeoutMs);
        ASSERT_EQ(ends.size(), 1);
        ASSERT_FALSE(ends[0].has_value());
        EXPECT_EQ(ends[0].error(), *r.expected);
        controller->setSilent(false);
        scheduler.runUntilIdle();
    }
}

// Asked while a field write to the same controller is out (its answer 1.5 s
// late): the request is written once the write (and its save) have
// ended; the write ends saved, with no false time-out, and the request in
// its own answer.
TEST_F(ControllerAskTest, ARequestAskedWhileAFieldWriteIsOutWaitsItsTurn)
{
    const ControllerFieldProfile profile = FieldWrites::rumbleOnly();
    struct Row {
        const char *what;
        ControllerAsk::Request request;
        quint16 command;
    };
    const Row rows[] = {
        {"the version read", ControllerAsk::headerRequest(0x100), 0x100},
        {"the platform switch", ControllerAsk::platformRequest(GamepadMode::xinputMode), 0x14},
        {"the slot data", ControllerAsk::commandRequest(0x0D), 0x0D},
    };
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    controller->answersHomeQueries = true;
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        controller->clearRecorded();
        controller->failRequests(1, 1, EmulatedDevice::RequestFault::Late, 1500);
        QStringList ended;
        ControllerWriteSession::shared().writer(profile).writeRumbleLevels(
            3, 2, [&ended](const SlotFieldWriter::Result &res) { ended << (res ? "write" : "write failed"); });
        ControllerAsk::ask(hub->connectedGamepadDevice, r.request, nullptr, [&ended](const Result &res) {
            ended << (res ? "request" : "request failed");
        });
        scheduler.advance(100);
        EXPECT_EQ(commandsWritten(*controller), QList<quint16>{1}) << "the request went before the write's answer";
        scheduler.advance(3000);
        EXPECT_EQ(commandsWritten(*controller), (QList<quint16>{1, 6, r.command}));
        scheduler.runUntilIdle();
        EXPECT_EQ(ended, (QStringList{"write", "request"}));
    }
}

// The platform switch answered only after the controller had resent it:
// the resend's answer, late, belongs to the first switch, not to the next
// one asked at once, which waits, unsent, until that answer is in, then
// ends in its own answer. An acknowledgement or a refusal alike; the
// controller unplugged instead, the waiting switch ends at once, the
// device lost.
TEST_F(ControllerAskTest, AResendsLateAnswerEndsNothingOfTheNextRequest)
{
    struct Row {
        const char *what;
        quint16 lateStatus; // the resend's late answer (0: unplugged instead)
    };
    const Row rows[] = {
        {"the resend's late acknowledgement", ControllerAnswers::okStatus},
        {"the resend's late refusal", ControllerAnswers::errorStatus},
        {"the controller unplugged", 0},
    };
    KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
    controller->answersHomeQueries = true;
    const std::shared_ptr<GamepadDevice> device = hub->connectedGamepadDevice;
    const ControllerAsk::Request platform = ControllerAsk::platformRequest(GamepadMode::xinputMode);
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // The controller answers the switches only as told here.
        controller->silentCommands = {0x14};
        controller->clearRecorded();
        QList<Result> first, second;
        ControllerAsk::ask(device, platform, nullptr, [&first](const Result &res) { first << res; });
        // Past its resend; the first sending's answer comes then.
        scheduler.advance(2500);
        ASSERT_EQ(commandsWritten(*controller), (QList<quint16>{0x14, 0x14})) << "written and resent";
        controller->reply(EmulatedConfigController::answerReport(4, 0x14, 0, 0, {}));
        scheduler.advance(100);
        ASSERT_EQ(first.size(), 1);
        EXPECT_TRUE(first[0].has_value());

        ControllerAsk::ask(device, platform, nullptr, [&second](const Result &res) { second << res; });
        scheduler.advance(100);
        EXPECT_EQ(commandsWritten(*controller).size(), 2) << "the next switch went out before the resend's answer";
        if (r.lateStatus == 0) {
            backend->unplug(controller.get());
            scheduler.advance(100);
            ASSERT_EQ(second.size(), 1) << "it waits for a device gone";
            ASSERT_FALSE(second[0].has_value());
            EXPECT_EQ(second[0].error(), ControllerAsk::Failure::DeviceLost);
            EXPECT_EQ(commandsWritten(*controller).size(), 2);
            return;
        }
        controller->reply(EmulatedConfigController::answerReport(r.lateStatus, 0x14, 0, 0, {}));
        scheduler.advance(100);
        EXPECT_TRUE(second.isEmpty()) << "the resend's answer ended the next switch";
        EXPECT_EQ(commandsWritten(*controller).size(), 3) << "the next switch went out once the answer was in";
        controller->reply(EmulatedConfigController::answerReport(4, 0x14, 0, 0, {}));
        scheduler.advance(100);
        ASSERT_EQ(second.size(), 1);
        EXPECT_TRUE(second[0].has_value());
        controller->silentCommands.clear();
        scheduler.runUntilIdle();
        EXPECT_EQ(first.size(), 1);
        EXPECT_EQ(second.size(), 1);
    }
}

} // namespace
