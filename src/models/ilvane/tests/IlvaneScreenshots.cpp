// The IlvanePlus's and the Ilvane's firmware pages, opened from the card's
// firmware button, for a controller, a receiver and a bootloader.

#include "app/Screenshots.h"

#include "models/brindle/tests/BlockUpdateScreenshots.h"

TEST_P(Screenshots, IlvanePlusUpdatePages)
{
    shootBlockUpdatePages(*h,
                          {{"ilvaneplus", DeviceType::S_IlvanePlus, "ilvaneplus-update"},
                           {"ilvaneplus-receiver-boot", DeviceType::S_IlvanePlusReceiverBoot,
                            "ilvaneplus-receiver-boot-update"},
                           {"ilvane-receiver", DeviceType::S_IlvaneReceiver, "ilvane-receiver-update"}},
                          [this](QWidget *w, const QString &name) { save(w, name); });
}
