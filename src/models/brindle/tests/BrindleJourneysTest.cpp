// The pages of the families on the block bootloader protocol (the Brindle's
// and the QuessaPro's kinds) as a user opens them from the home carousel.

#include "support/QuietPageJourneys.h"

#include "device/DeviceType.h"

#include <gtest/gtest.h>

namespace {

// Each kind's firmware page shown, relabelled, reopened: nothing the
// device holds is written until the user starts an update.
TEST(BrindleJourneys, ShowingThePagesWritesNothing)
{
    using T = DeviceType;
    expectQuietFirmwareCards({
        {"brindle", T::S_Brindle},
        {"brindle-receiver", T::S_BrindleReceiver},
        {"brindle-boot", T::S_BrindleBoot},
        {"brindle-receiver-boot", T::S_BrindleReceiverBoot},
        {"quessapro", T::S_QuessaPro},
        {"quessapro-adapter", T::S_QuessaProVost},
        {"quessapro-boot", T::S_QuessaProBoot},
    });
}

} // namespace
