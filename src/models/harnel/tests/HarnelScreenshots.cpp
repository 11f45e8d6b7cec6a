// The Harnel family's firmware pages, opened from the card's firmware
// button: the Bluetooth page for the HarnelBlue and the wireless
// controller's bootloader, the Yorren page for the Yorren's controllers and
// receiver.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "models/harnel/HarnelBlueToothVC.h"
#include "models/harnel/YorrenVC.h"

// Takes five emulated devices through the same round: plug in, open the firmware page for the
// device's kind, check that the expected page came up with title and detail text, and save it in
// the window sizes. Page registration and the showing of hidden devices come once, before the
// loop. The table pairs an emulator with a kind, a page's object name and the name of its picture.
TEST_P(Screenshots, HarnelUpdatePages)
{
    ModelRegistry::registerPages();
    h->showHiddenDevices();
    struct Shot {
        const char *emulator;
        DeviceType kind;
        const char *page;
        const char *name;
    };
    const Shot shots[] = {
        {"harnel-blue", DeviceType::HarnelBlue, "HarnelBlueToothVC", "harnel-blue-update"},
        {"harnel-boot", DeviceType::CorvatWirelessBoot, "HarnelBlueToothVC", "harnel-boot-update"},
        {"yorren", DeviceType::CorvatWireless, "YorrenVC", "yorren-update"},
        {"yorren-wired", DeviceType::CorvatWire, "YorrenVC", "yorren-wired-update"},
        {"yorren-receiver", DeviceType::CorvatWirelessReceiver, "YorrenVC", "yorren-receiver-update"},
    };
    for (const Shot &c : shots) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        auto *page = qobject_cast<LegacyReceiverUpdatePage *>(h->openFirmwarePage(c.kind));
        // A page of another type makes the cast null, and this assertion then ends the test
        // without the remaining shots.
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->objectName(), QString::fromLatin1(c.page));
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        // The page goes before its device does, so the next round starts with neither.
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
