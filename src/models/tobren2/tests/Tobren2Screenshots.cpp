// The Tobren 2's firmware page (device, versions, firmware list, no update),
// opened from the card's firmware button.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "models/tobren2/Tobren2UpdateVC.h"
#include "emulator/EmulatedDevice.h"
#include "kit/KTextButtons.h"

#include <QTest>

TEST_P(Screenshots, Tobren2UpdatePages)
{
    // The card's firmware button opens the page by its registered name, so registration comes
    // first.
    ModelRegistry::registerPages();
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *name;
    };
    const Case cases[] = {{"tobren2", DeviceType::S_Tobren2, "tobren2-update"},
                          {"tobren2-receiver", DeviceType::S_Tobren2Receiver, "tobren2-receiver-update"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(c.emulator));
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(c.kind));
        QTest::mouseClick(home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        // The cast gives null if another page was opened, and the assertion then ends the test
        // before the pointer is used.
        auto *page = qobject_cast<Tobren2UpdateVC *>(home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->titleLb->text().isEmpty());
        // The query clears this label and fills it once both exchanges have ended, with the
        // versions or with the no-answer message. Text here therefore shows that the query
        // finished, not that a version was read.
        EXPECT_FALSE(page->detailLb->text().isEmpty());
        saveInEveryWindowSize(QString::fromLatin1(c.name));
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}
