/*
 * Checks that the emulated controller returns its configuration block intact through the chunked
 * reader, follows the key report switch, and answers bad requests with errors that leave it
 * unchanged. The first test goes through the hub on virtual time, while the second drives a
 * separately made emulator directly.
 */
#include "models/lunden/tests/LundenHubFixture.h"

#include "device/KeyReportingSwitch.h"
#include "gamepad/GamepadConfigManager.h"

namespace {

// One emulated Lunden serves the home card's requests and the configuration
// protocol: a page reading its block and the shell switching its key
// reports talk to the same device.
class EmulatedLundenTest : public LundenHubTest
{
};

TEST_F(EmulatedLundenTest, AnswersTheConfigurationReadAndTheKeyReportingSwitch)
{
    QByteArray block(EmulatedLunden::blockSize, '\0');
    // Because 7 is odd, the byte values repeat only after 256 positions, so a chunk that lands at
    // a wrong nearby offset shows in the comparison.
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    lunden->setBlock(block);

    GamepadConfigManager reader;
    reader.transfer().link()->address(hub->connectedGamepadDevice);
    int calls = 0;
    ChunkedTransfer::ReadResult result;
    reader.readConfig([&](const ChunkedTransfer::ReadResult &r) {
        ++calls;
        result = r;
    });
    scheduler.runUntilIdle();
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    EXPECT_EQ(*result, block);

    // The argument has the opposite sense to the emulator's state: false leaves key reporting on,
    // true turns it off.
    ASSERT_TRUE(writeKeyReportingSwitch(false, hub, ConnectionType::usb));
    scheduler.runUntilIdle();
    EXPECT_TRUE(lunden->keyReporting());
    ASSERT_TRUE(writeKeyReportingSwitch(true, hub, ConnectionType::usb));
    scheduler.runUntilIdle();
    EXPECT_FALSE(lunden->keyReporting());
}

} // namespace

#include "support/EmulatorRefusals.h"

namespace {

class EmulatedLundenRefusals : public VirtualTimeTest
{
};

TEST_F(EmulatedLundenRefusals, EachRefusalIsAnErrorAndChangesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("lunden"));
    auto *lunden = qobject_cast<EmulatedLunden *>(made.get());
    ASSERT_TRUE(lunden);
    QList<Refusal> refusals = configRefusals(EmulatedLunden::blockSize, 2768);
    refusals.append({"a read naming another total", ConfigRequests::read(20, 2768, 0)});
    expectConfigRefusals(scheduler, lunden, refusals);
}

} // namespace
