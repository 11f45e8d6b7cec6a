#include "models/gassin/emulator/EmulatedGassin.h"

#include "emulator/DeviceEmulators.h"
#include "models/gassin/SGassinModel.h"

#include <gtest/gtest.h>

// The launcher's SGassin holds a block the configuration codec reads back
// with its three named slots.
TEST(EmulatedGassin, DefaultBlockDecodes)
{
    const QByteArray block = EmulatedGassin::defaultBlock();
    ASSERT_EQ(block.size(), EmulatedGassin::blockSize);
    const auto model = SGassinModel::fromBytes(block);
    ASSERT_TRUE(model.has_value());
    ASSERT_TRUE(model->slotModel(0) && model->slotModel(2));
    EXPECT_EQ(model->slotModel(0)->fileName.text(), QStringLiteral("Shooter"));
    EXPECT_EQ(model->slotModel(2)->fileName.text(), QStringLiteral("Arena"));

    DeviceEmulators::addBuiltIn();
    auto device = DeviceEmulators::make(QStringLiteral("sgassin"));
    auto *gassin = dynamic_cast<EmulatedGassin *>(device.get());
    ASSERT_NE(gassin, nullptr);
    EXPECT_EQ(gassin->block(), block);
}

#include "support/EmulatorRefusals.h"

namespace {

class EmulatedGassinRefusals : public VirtualTimeTest
{
};

TEST_F(EmulatedGassinRefusals, EachRefusalIsAnErrorAndChangesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("sgassin"));
    auto *gassin = qobject_cast<EmulatedGassin *>(made.get());
    ASSERT_TRUE(gassin);
    const int mode = gassin->lightMode();
    QList<Refusal> refusals = configRefusals(EmulatedGassin::blockSize, 2348);
    refusals.append({"a light mode that does not exist", ConfigRequests::request(0x40, 9, 1, 0, 0, 0)});
    refusals.append({"a read naming another total", ConfigRequests::read(20, 2348, 0)});
    expectConfigRefusals(scheduler, gassin, refusals);
    EXPECT_EQ(gassin->lightMode(), mode);
}

} // namespace
