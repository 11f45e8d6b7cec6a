// The Tobren 2's and the Sowden's firmware pages (device, firmware list, no
// update), opened from the card's firmware button.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "models/sowden/SowdenUpdateVC.h"
#include "emulator/EmulatedDevice.h"

#include <QTest>

TEST_P(Screenshots, Tobren2AndSowdenUpdatePages)
{
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"tobren2", DeviceType::S_Tobren2, "tobren2-update"},
                          {"tobren2-receiver", DeviceType::S_Tobren2Receiver, "tobren2-receiver-update"},
                          {"sowden", DeviceType::S_Sowden, "sowden-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<UnavailableUpdatePage *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        save(h->window(), QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
