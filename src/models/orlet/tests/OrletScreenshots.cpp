// The Orlet and Wendle pages in the screenshot test: the firmware page (in
// and outside D-input mode, and the home page after an update), the two
// stick checks and the adapter's save page.

#include "app/Screenshots.h"

#include "app/ModelRegistry.h"
#include "device/KDeviceManager.h"
#include "models/orlet/OrletStickCheckPages.h"
#include "models/orlet/OrletUpdateVC.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include "update/FirmwareSegments.h"

#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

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
        saveInEveryWindowSize(QStringLiteral("orlet-check-") + QString::fromLatin1(pageClass));
        home()->closeChildPage();
        h->settle();
    }
    // The firmware page last: its list request (no server here) keeps the
    // loading overlay up.
    QWidget *update = h->openFirmwarePage(DeviceType::S_Orlet);
    ASSERT_TRUE(update);
    EXPECT_STREQ(update->metaObject()->className(), "OrletUpdateVC");
    h->settle(3000);
    saveInEveryWindowSize(QStringLiteral("orlet-update"));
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

// An update from the firmware page through the whole program: the
// controller restarts without a word, leaves the bus and comes back; the
// home page shows it again and reads the version it came back with.
TEST_P(Screenshots, OrletAfterItsUpdate)
{
    ModelRegistry::registerPages();
    QList<double> checked;
    home()->firmwareCheck = [&checked](int, double version, int, auto done) {
        checked.append(version);
        done(false);
    };
    EmulatedDevice *made = h->makeDevice("orlet");
    auto *orlet = qobject_cast<EmulatedOrlet *>(made);
    ASSERT_TRUE(orlet);
    h->plug(made);
    h->settle();
    ASSERT_FALSE(checked.isEmpty());
    EXPECT_DOUBLE_EQ(checked.last(), 1.04);
    auto *page = qobject_cast<OrletUpdateVC *>(h->openFirmwarePage(DeviceType::S_Orlet));
    ASSERT_TRUE(page);
    h->settle(3000);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("orlet.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QByteArray image(400, '\x5A');
    FIRMWARE_HEADER_T header;
    header.version = 0x0106;
    header.desAddress = EmulatedOrlet::appBase;
    header.desLen = quint32(image.size());
    header.pid = 0x3019;
    file.write(header.toBytes() + image);
    file.close();
    QSignalSpy ended(page, &LegacyReceiverUpdatePage::updateEnded);
    ASSERT_TRUE(page->startUpdateFromFile(path));
    for (int s = 0; s < 60 && ended.isEmpty(); ++s)
        h->settle(1000);
    ASSERT_EQ(ended.size(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_EQ(orlet->firmware().read(EmulatedOrlet::appBase, image.size()), image);
    h->settle(5000);
    EXPECT_EQ(orlet->restarts(), 1);
    ASSERT_TRUE(orlet->isPlugged());
    EXPECT_EQ(h->carousel(), QList<DeviceType>{DeviceType::S_Orlet});
    EXPECT_DOUBLE_EQ(checked.last(), 2.62);
    save(h->window(), QStringLiteral("orlet-after-update"));
}
