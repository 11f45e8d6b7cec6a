#include "support/TestSupport.h"

#include "models/lunden/emulator/EmulatedLunden.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/KeyReportingSwitch.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "gamepad/GamepadConfigManager.h"

namespace {

// One emulated Lunden serves the home card's requests and the configuration
// protocol: a page reading its block and the shell switching its key
// reports talk to the same device.
class EmulatedLundenTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = std::make_unique<HIDManager>(backend.get(), &scheduler);
        HIDManager::setShared(hub.get());
        auto made = DeviceEmulators::make(QStringLiteral("lunden"));
        lunden.reset(qobject_cast<EmulatedLunden *>(made.release()));
        ASSERT_TRUE(lunden);
        backend->setMatchingList({{lunden->info().vendorId, lunden->info().productId}});
        backend->plug(lunden.get());
        backend->start();
        scheduler.runDue();
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        hub->connectedGamepadDevice = hub->makeGamepadDevice(lunden->info());
        scheduler.runUntilIdle();
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    }

    void TearDown() override
    {
        hub->connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        KDeviceManager::shared().connectedDevice = DeviceType::None;
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        lunden.reset();
        hub.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    std::unique_ptr<HIDManager> hub;
    std::unique_ptr<EmulatedLunden> lunden;
};

TEST_F(EmulatedLundenTest, AnswersTheConfigurationReadAndTheKeyReportingSwitch)
{
    QByteArray block(EmulatedLunden::blockSize, '\0');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 7);
    lunden->setBlock(block);

    GamepadConfigManager reader;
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

    ASSERT_TRUE(writeKeyReportingSwitch(false, hub.get(), ConnectionType::usb));
    scheduler.runUntilIdle();
    EXPECT_TRUE(lunden->keyReporting());
    ASSERT_TRUE(writeKeyReportingSwitch(true, hub.get(), ConnectionType::usb));
    scheduler.runUntilIdle();
    EXPECT_FALSE(lunden->keyReporting());
}

} // namespace
