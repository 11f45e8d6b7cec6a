// The Orlet and Wendle pages in the screenshot test: the firmware page, the
// two stick checks (before and during a run) and the adapter's save page.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "device/KDeviceManager.h"
#include "models/orlet/OrletStickCheckPages.h"
#include "models/orlet/OrletUpdateVC.h"

#include <QLabel>

TEST_P(Screenshots, OrletPages)
{
    ModelRegistry::registerPages();
    plug("orlet");
    for (const char *pageClass : {"SWendleJoyStickCheckVC", "SOrletSingleJoyCheckVC"}) {
        SCOPED_TRACE(pageClass);
        home()->presentChildPage(QString::fromLatin1(pageClass));
        h->settle();
        QWidget *shown = home()->currentChildViewController.data();
        ASSERT_TRUE(shown);
        auto *page = qobject_cast<OrletStickCheckPage *>(shown);
        ASSERT_TRUE(page) << shown->metaObject()->className();
        save(h->window(), QStringLiteral("orlet-check-") + QString::fromLatin1(pageClass));
        home()->closeChildPage();
        h->settle();
    }
    // The firmware page last: its list request (no server here) keeps the
    // loading overlay up.
    QWidget *update = h->openFirmwarePage(DeviceType::S_Orlet);
    ASSERT_TRUE(update);
    EXPECT_STREQ(update->metaObject()->className(), "OrletUpdateVC");
    h->settle(3000);
    save(h->window(), QStringLiteral("orlet-update"));
}

TEST_P(Screenshots, WendleSavePage)
{
    ModelRegistry::registerPages();
    plug("wendle");
    home()->presentChildPage(QStringLiteral("SWendleFileManagerVC"));
    h->settle(3000);
    ASSERT_TRUE(home()->currentChildViewController);
    EXPECT_STREQ(home()->currentChildViewController->metaObject()->className(), "SWendleFileManagerVC");
    save(h->window(), QStringLiteral("wendle-saves"));
}

// Outside D-input mode (the controller as a console controller) the
// firmware page opens from the carousel and shows the version the boot
// query gave.
TEST_P(Screenshots, OrletUpdatePageOutsideDInput)
{
    ModelRegistry::registerPages();
    plug("orlet-switch");
    QWidget *update = h->openFirmwarePage(DeviceType::S_Orlet);
    ASSERT_TRUE(update);
    auto *page = qobject_cast<OrletUpdateVC *>(update);
    ASSERT_TRUE(page) << update->metaObject()->className();
    h->settle(3000);
    EXPECT_TRUE(page->detailLb->text().endsWith(QStringLiteral("V1.04"))) << page->detailLb->text().toStdString();
    EXPECT_EQ(page->version, 104);
    EXPECT_EQ(KDeviceManager::shared().connectedDevice, DeviceType::S_Orlet);
    save(h->window(), QStringLiteral("orlet-update-switch"));
}
