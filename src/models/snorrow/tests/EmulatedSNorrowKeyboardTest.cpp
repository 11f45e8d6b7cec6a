#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "emulator/DeviceEmulators.h"

#include <gtest/gtest.h>

// The launcher's Norrow keyboard is the SNorrow emulator, not the plain
// keyboard stand-in.
TEST(EmulatedSNorrowKeyboard, LauncherEntryIsTheSNorrowKeyboard)
{
    DeviceEmulators::addBuiltIn();
    auto device = DeviceEmulators::make(QStringLiteral("norrow-keyboard"));
    EXPECT_NE(dynamic_cast<EmulatedSNorrowKeyboard *>(device.get()), nullptr);
}
