// The families whose cards offer only a firmware page (the speakers, the
// Bluetooth modules, the Fenlow and Ilvane controllers, the legacy
// receivers): opening that page, relabelling it and opening it again
// writes nothing to the device.

#include "support/QuietPageJourneys.h"

#include <gtest/gtest.h>

namespace {

TEST(QuietFirmwareCards, ShowingTheFirmwarePageWritesNothing)
{
    using T = DeviceType;
    expectQuietFirmwareCards({
        {"fenlow", T::S_Fenlow},
        {"ilvaneplus", T::S_IlvanePlus},
        {"ilvaneplus-boot", T::S_IlvanePlusBoot},
        {"ilvaneplus-receiver", T::S_IlvanePlusReceiver},
        {"ilvaneplus-receiver-boot", T::S_IlvanePlusReceiverBoot},
        {"ilvane", T::S_Ilvane},
        {"ilvane-boot", T::S_IlvaneBoot},
        {"ilvane-receiver", T::S_IlvaneReceiver},
        {"ilvane-receiver-boot", T::S_IlvaneReceiverBoot},
        {"sowden", T::S_Sowden},
        {"tobren2", T::S_Tobren2},
        {"tobren2-receiver", T::S_Tobren2Receiver},
        {"harnel-blue", T::HarnelBlue},
        {"harnel-boot", T::CorvatWirelessBoot},
        {"yorren", T::CorvatWireless},
        {"yorren-wired", T::CorvatWire},
        {"yorren-receiver", T::CorvatWirelessReceiver},
        {"corvat-receiver", T::CorvatReceiver},
        {"obrin-kit", T::ObrinExtense},
    });
}

} // namespace
