// The Brindle's and QuessaPro's firmware pages, opened from the card's
// firmware button, for a controller, a receiver and a bootloader.

#include "app/Screenshots.h"

#include "models/brindle/tests/BlockUpdateScreenshots.h"

TEST_P(Screenshots, BrindleAndQuessaProUpdatePages)
{
    shootBlockUpdatePages(*h,
                          {{"brindle", DeviceType::S_Brindle, "brindle-update"},
                           {"brindle-receiver-boot", DeviceType::S_BrindleReceiverBoot, "brindle-receiver-boot-update"},
                           {"quessapro", DeviceType::S_QuessaPro, "quessapro-update"}},
                          [this](QWidget *, const QString &name) { saveInEveryWindowSize(name); });
}
