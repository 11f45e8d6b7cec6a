// The launcher's emulators of the Norrow family's update-only kinds: each
// is taken by the hub for its kind, so that its card and firmware page can
// be tried by hand and in tests.

#include "support/HubTest.h"

#include "emulator/DeviceEmulators.h"

namespace {

class SNorrowLauncherKinds : public HubTest
{
};

TEST_F(SNorrowLauncherKinds, EachEmulatorIsTakenForItsKind)
{
    const struct {
        const char *emulator;
        DeviceType kind;
    } cases[] = {
        {"norrow-keyboard-boot", DeviceType::S_NorrowKeyBoardBoot},
        {"norrow-receiver-boot", DeviceType::S_NorrowKeyBoardReceiverBoot},
        {"norrow-receiver-alone", DeviceType::S_NorrowKeyBoardReceiver},
        {"quorl-single", DeviceType::S_WirelessSingleQuorl},
        {"quorl-dual", DeviceType::S_WirelessDualQuorl},
        {"quorl-stick", DeviceType::S_WirelessStickQuorl},
    };
    DeviceEmulators::addBuiltIn();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.emulator);
        auto made = DeviceEmulators::make(QString::fromLatin1(c.emulator));
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(DeviceEmulators::names().contains(QString::fromLatin1(c.emulator)));
        EmulatedDevice *device = plug(std::move(made));
        EXPECT_EQ(kind(), c.kind);
        unplug(device);
    }
}

} // namespace
