// The Brindle's and QuessaPro's firmware pages, opened from the card's
// firmware button, for a controller, a receiver and a bootloader.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "kit/KTextButtons.h"
#include "models/brindle/BrindleUpdateVC.h"
#include "emulator/EmulatedDevice.h"
#include "app/RootConfigView.h"

#include <QTest>

TEST_P(Screenshots, BrindleAndQuessaProUpdatePages)
{
    ModelRegistry::registerPages();
    // The families' groups are hidden in release builds; the launcher and
    // this test attach them.
    h->showHiddenDevices();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"brindle", DeviceType::S_Brindle, "brindle-update"},
                          {"brindle-receiver-boot", DeviceType::S_BrindleReceiverBoot, "brindle-receiver-boot-update"},
                          {"quessapro", DeviceType::S_QuessaPro, "quessapro-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<BlockTransportUpdatePage *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        save(page, QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
