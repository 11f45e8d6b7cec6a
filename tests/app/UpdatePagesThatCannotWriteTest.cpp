// The firmware pages of the devices whose firmware Tallowin cannot write
// (the Obrin kit, the Tobren 2 and its receiver, the Sowden), opened as a
// user opens them: each shows its device and what version it can tell,
// says in the warning's place that it cannot update the device, offers no
// local file, and refuses an update and a dropped file with that message,
// sending nothing to the device.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootVC.h"
#include "device/KDeviceManager.h"
#include "kit/KTextButtons.h"
#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "models/legacy_receivers/LegacyReceiverUpdatePage.h"
#include "models/legacy_receivers/ObrinUpdateManager.h"
#include "models/sowden/SowdenUpdateVC.h"
#include "models/tobren2/Tobren2UpdateVC.h"
#include "platform/Localizer.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>
#include <memory>

namespace {

class UpdatePagesThatCannotWrite : public VirtualTimeTest, public ::testing::WithParamInterface<const char *>
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        registerLegacyReceiverPages();
        {
            FirmwareTestServer stopped;
            ASSERT_TRUE(stopped.listen());
            useFirmwareServer(stopped);
        }
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        Localizer::instance()->setLanguage(QString::fromLatin1(GetParam()));
        h->showHiddenDevices();
        ModelRegistry::registerPages();
    }
    void TearDown() override
    {
        h.reset();
        forgetServer();
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }

    // Drops the file at `path` on `page` as a file manager would; whether
    // the page took the drag.
    static bool drop(QWidget *page, const QString &path)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(page, &dropped);
        return dropped.isAccepted();
    }

    std::unique_ptr<ShellHarness> h;
};

TEST_P(UpdatePagesThatCannotWrite, SayItWhereTheUserTriesAndSendNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firmware.bin"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(512, '\x01'));
    }
    const QString versionPrefix = L(QStringLiteral("当前固件版本"));
    struct Case {
        const char *emulator; // empty: the page alone (the shell's tests put a sample family in its place)
        DeviceType kind;
        QString unavailable;
        QString version; // what the version line starts with
    };
    const Case cases[] = {
        {"obrin-kit", DeviceType::ObrinExtense, ObrinUpdateManager::unavailableText(), versionPrefix + QLatin1Char('V')},
        {"tobren2", DeviceType::S_Tobren2, Tobren2UpdateVC::unavailableText(), versionPrefix + QStringLiteral("DG-")},
        {"tobren2-receiver", DeviceType::S_Tobren2Receiver, Tobren2UpdateVC::unavailableText(),
         versionPrefix + QStringLiteral("DG-")},
        {"", DeviceType::S_Sowden, SowdenUpdateVC::unavailableText(), L(SowdenUpdateVC::noVersionKey())},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(deviceTypeName(c.kind).toStdString());
        EmulatedDevice *device = nullptr;
        std::unique_ptr<SowdenUpdateVC> alone;
        LegacyReceiverUpdatePage *page = nullptr;
        if (*c.emulator) {
            device = h->makeDevice(QString::fromLatin1(c.emulator));
            h->plug(device);
            h->settle();
            QWidget *shown = h->openFirmwarePage(c.kind);
            page = qobject_cast<LegacyReceiverUpdatePage *>(shown);
            ASSERT_TRUE(page) << (shown ? shown->metaObject()->className() : "no page");
        } else {
            KDeviceManager::shared().connectedDevice = c.kind;
            alone = std::make_unique<SowdenUpdateVC>();
            alone->resize(1100, 720);
            alone->show();
            page = alone.get();
        }
        h->settle(3000);

        // What the page says before anything is tried.
        EXPECT_TRUE(page->tipLb->isVisibleTo(page));
        EXPECT_EQ(page->tipLb->text(), L(c.unavailable));
        EXPECT_FALSE(page->localFileBtn->isVisibleTo(page)) << "a local file is offered";
        EXPECT_TRUE(page->detailLb->text().startsWith(c.version)) << page->detailLb->text().toStdString();
        EXPECT_FALSE(page->detailLb->text().contains(QStringLiteral("  "))) << page->detailLb->text().toStdString();
        if (Localizer::instance()->language() == QLatin1String("en"))
            EXPECT_FALSE(Localizer::hasHanText(page->tipLb->text() + page->detailLb->text()));

        // A dropped file and the update button: refused with the message,
        // nothing read or sent, the page as usable as before.
        if (device)
            device->clearRecorded();
        FirmwareListModel entry;
        entry.fileName = QStringLiteral("firmware");
        entry.fileVersion = QStringLiteral("1.5");
        page->setDatas({entry});
        EXPECT_TRUE(drop(page, path)) << "the drop is not taken, so nothing is said";
        h->settle();
        EXPECT_FALSE(page->isUpdating());
        EXPECT_TRUE(page->outcomeLb->isVisibleTo(page));
        EXPECT_EQ(page->outcomeLb->text(), L(c.unavailable));
        page->showOutcome(true, QString());
        page->updateBtn->clickHandle();
        h->settle();
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_EQ(page->outcomeLb->text(), L(c.unavailable));
        if (device) {
            EXPECT_TRUE(device->outputReports().isEmpty());
            EXPECT_TRUE(device->featureReports().isEmpty());
            h->home()->closeChildPage();
            h->settle();
            h->unplug(device);
            h->settle();
        } else {
            alone.reset();
            KDeviceManager::shared().connectedDevice = DeviceType::None;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, UpdatePagesThatCannotWrite, ::testing::Values("en", "zh-Hans"),
                         [](const ::testing::TestParamInfo<const char *> &info) {
                             return std::string(info.param) == "en" ? std::string("English") : std::string("Chinese");
                         });

} // namespace
