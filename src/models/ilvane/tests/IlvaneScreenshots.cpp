// The IlvanePlus's and the Ilvane's firmware pages, opened from the card's
// firmware button, for a controller, a receiver and a bootloader; the
// controller's card shows the picture of the edition it answers.

#include "app/Screenshots.h"

#include "device/SDeviceType.h"
#include "models/brindle/tests/BlockUpdateScreenshots.h"

TEST_P(Screenshots, IlvanePlusUpdatePages)
{
    shootBlockUpdatePages(*h,
                          {{"ilvaneplus", DeviceType::S_IlvanePlus, "ilvaneplus-update"},
                           {"ilvaneplus-receiver-boot", DeviceType::S_IlvanePlusReceiverBoot,
                            "ilvaneplus-receiver-boot-update"},
                           {"ilvane-receiver", DeviceType::S_IlvaneReceiver, "ilvane-receiver-update"}},
                          [this](QWidget *, const QString &name) { saveInEveryWindowSize(name); });
}

TEST_P(Screenshots, IlvaneCardsShowTheirEdition)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    const std::pair<const char *, const char *> cases[] = {{"ilvaneplus", "vexley_ilvaneplus_02"},
                                                           {"ilvane", "vexley_ilvane_03"}};
    for (const auto &[emulator, picture] : cases) {
        SCOPED_TRACE(emulator);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(emulator));
        h->plug(d);
        h->settle(2000);
        EXPECT_EQ(SDeviceType::shared().imgName, QString::fromLatin1(picture));
        save(home(), QString::fromLatin1(emulator) + QStringLiteral("-card"));
        h->unplug(d);
        h->settle();
    }
}
