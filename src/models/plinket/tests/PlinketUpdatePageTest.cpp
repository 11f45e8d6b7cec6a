// The Plinket firmware page opened from the home page's carousel for the
// emulated controller and receiver: the version and firmware list each asks
// for, and updates through the page that end once, writing only a file
// meant for the device.

#include "device/DeviceHub.h"
#include "PlinketHubFixture.h"
#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/plinket/PlinketUpdateVC.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/KData.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/views/UpdateTableViewCell.h"

#include <QTest>

namespace {

constexpr quint32 kImageBase = 0x08004000; // where segmentBytes() places its data

// Runs the app's shell with a local firmware server and emulated devices, so a test goes the way a
// user does: plug in, choose on the carousel, click, wait for the page.
class PlinketUpdateFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        ASSERT_TRUE(server.listen());
        // The app is pointed at the server before it launches, so firmware requests go to the test
        // server from the start.
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        // The shell goes first, while the server it may still be talking to exists. The update
        // flag is shared and would otherwise carry over into the next test.
        h.reset();
        forgetServer();
        KSaveKeyData::shared().isUpdateStatus = false;
        VirtualTimeTest::TearDown();
    }

    // Returns null when the name does not make an EmulatedPlinket. The identity is set before
    // plugging in, so the app already finds it when it first asks; 123 with beta 2 is shown as
    // "V1.23 beta 2".
    EmulatedPlinket *plug(const char *emulator)
    {
        auto *d = qobject_cast<EmulatedPlinket *>(h->makeDevice(QString::fromLatin1(emulator)));
        if (!d)
            return nullptr;
        d->version = 123;
        d->beta = 2;
        // The receiver and the controller have different product ids, and the update tests rely on
        // this to tell a matching file from a foreign one.
        d->versionPid = d->kind() == EmulatedPlinket::Kind::Receiver ? 0x600C : 0x600B;
        h->plug(d);
        h->settle(2000);
        return d;
    }
    // Returns null when the carousel cannot show the device or the click opened some other page,
    // so callers check the result before using it.
    PlinketUpdateVC *open(DeviceType kind)
    {
        if (!h->showOnCarousel(kind))
            return nullptr;
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<PlinketUpdateVC *>(h->home()->currentChildViewController.data());
    }
    bool waitFor(const std::function<bool()> &done) { return h->settleUntil(done); }

    // Declared before the shell, so it is also destroyed after it.
    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

TEST_F(PlinketUpdateFromHome, EachKindShowsItsVersionAndAsksForItsFirmware)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        const char *firmwareType;
        QString title;
    };
    const Case cases[] = {
        {"plinket", DeviceType::S_Plinket, "101", L(QStringLiteral("街机控制器"))},
        {"plinket-receiver", DeviceType::S_PlinketReceiver, "102", L(QStringLiteral("街机控制器接收器"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        // The older file is served first, so the order checked below cannot simply be the order of
        // the server's list.
        serveFirmwareList(server, {{QStringLiteral("old.dat"), QByteArray(40, '\1'), QStringLiteral("2024-05-01")},
                                   {QStringLiteral("new.dat"), QByteArray(40, '\2'), QStringLiteral("2024-06-01")}});
        EmulatedPlinket *d = plug(c.emulator);
        ASSERT_NE(d, nullptr);
        PlinketUpdateVC *page = open(c.kind);
        ASSERT_NE(page, nullptr);
        // The list arrives through the server, so the rows are awaited before anything is read
        // from them.
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
        h->settle();
        EXPECT_EQ(requestedFirmwareType(server), QString::fromLatin1(c.firmwareType));
        EXPECT_EQ(page->titleLb->text(), c.title);
        EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 2"));
        // The newest file by date comes first, is already selected and is the only one marked NEW.
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(page->datas[0].isSelect);
        EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        EXPECT_EQ(page->rows()[1]->leftLabel2->text(), QString());
        if (c.kind == DeviceType::S_PlinketReceiver)
            EXPECT_EQ(page->devicePid, 0x600C);
        // The page is closed and the device unplugged before the next case plugs in its own kind.
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// Updates through the page's update button: every run ends once, with the
// device holding the image only after a success; a refused file or device
// never touches the flash.
TEST_F(PlinketUpdateFromHome, AnUpdateWritesOnlyAFileForTheDeviceAndEndsOnce)
{
    const QByteArray image = patternBytes(300, 9);
    struct Case {
        const char *name;
        const char *emulator;
        DeviceType kind;
        QByteArray file;
        // -1 is the value for ordinary runs; with 0 the bootloader answers nothing.
        int bootAnswerLimit;
        bool ok;
        // Left empty when the wording of the failure is not checked.
        QString message;
        // How long the device is away after its restart, when not its
        // emulator's own (below 0: it never leaves the bus, so it never
        // comes back).
        std::optional<int> restartMs = {};
    };
    // The files are built with version 0x0203 and a product id, 0x600B for the controller and
    // 0x600C for the receiver. The two foreign files are well formed and differ only in that id,
    // and each kind of device reports the mismatch with its own text. The last case has the right
    // file, but -1 keeps the device from coming back.
    const Case cases[] = {
        {"controller", "plinket", DeviceType::S_Plinket, segmentBytes(image, 0x0203, 0x600B), -1, true,
         QStringLiteral("更新成功")},
        {"receiver", "plinket-receiver", DeviceType::S_PlinketReceiver, segmentBytes(image, 0x0203, 0x600C), -1,
         true, QStringLiteral("更新成功")},
        {"a 27-byte file", "plinket", DeviceType::S_Plinket, QByteArray(27, '\1'), -1, false,
         QStringLiteral("固件文件无效")},
        {"a receiver file for another id", "plinket-receiver", DeviceType::S_PlinketReceiver,
         segmentBytes(image, 0x0203, 0x600B), -1, false, PlinketUpdateVC::mismatchText()},
        {"a controller file for another id", "plinket", DeviceType::S_Plinket, segmentBytes(image, 0x0203, 0x600C),
         -1, false, BlockFirmwareEngine::otherModelText()},
        {"a silent bootloader", "plinket", DeviceType::S_Plinket, segmentBytes(image, 0x0203, 0x600B), 0, false,
         QString()},
        // The controller restarts as told but is not seen again.
        {"a controller that does not come back", "plinket", DeviceType::S_Plinket,
         segmentBytes(image, 0x0203, 0x600B), -1, false, BlockFirmwareEngine::deviceLostText(), -1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), c.file, QStringLiteral("2024-06-01")}});
        EmulatedPlinket *d = plug(c.emulator);
        ASSERT_NE(d, nullptr);
        d->bootAnswerLimit = c.bootAnswerLimit;
        // Without a value in the case, the emulator's own restart time stays.
        d->restartMs = c.restartMs.value_or(d->restartMs);
        // A QPointer becomes null if the page is destroyed, which is what makes the later check
        // that the page stays open meaningful.
        QPointer<PlinketUpdateVC> page = open(c.kind);
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        // The connection ends with this object at the end of the case, and with it the lambda that
        // refers to the local list.
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        // Time runs on long after the first end, so a second one would be in the list when it is
        // counted.
        h->settle(20000);
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.ok);
        if (!c.message.isEmpty())
            EXPECT_EQ(ends[0].second, c.message);
        ASSERT_TRUE(page) << "the page stays open";
        // The busy state has to be undone after a failure as well: no cover, no running update,
        // and the shared flag cleared.
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        // On success the flash must hold exactly the image. For refused files and the silent
        // bootloader, boot commands 3 and 4 must not have been sent. The controller that does not
        // come back is left out, since its file is a valid one.
        if (c.ok)
            EXPECT_EQ(d->flash(kImageBase, image.size()), image);
        else if (!c.restartMs)
            EXPECT_FALSE(d->bootCommands().contains(3) || d->bootCommands().contains(4));
        // The controller's page stays open over its restart and then shows
        // the version it came back with (the image's 0x0203).
        if (c.ok && c.kind == DeviceType::S_Plinket) {
            // Only the controller's restart is checked. 0x0203 is 515, shown as V5.15.
            EXPECT_EQ(d->restarts(), 1);
            EXPECT_TRUE(page->detailLb->text().endsWith(QStringLiteral("V5.15"))) << page->detailLb->text().toStdString();
        }
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// A second download on the same page writes the second file alone.
TEST_F(PlinketUpdateFromHome, ASecondDownloadWritesOnlyTheNewFile)
{
    EmulatedPlinket *d = plug("plinket");
    ASSERT_NE(d, nullptr);
    // The two images differ in pattern and length, so what is left of the first cannot pass for
    // the second.
    const QByteArray first = patternBytes(200, 3);
    const QByteArray second = patternBytes(260, 4);
    serveFirmwareList(server, {{QStringLiteral("a.dat"), segmentBytes(first, 0x0201, 0x600B), QStringLiteral("2024-06-01")}});
    QPointer<PlinketUpdateVC> page = open(DeviceType::S_Plinket);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
    QObject listener;
    QList<bool> ends;
    QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                     [&](bool ok, const QString &) { ends.append(ok); });
    page->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return ends.size() == 1; }));
    h->settle(3000);
    // Confirms that the first image really arrived; otherwise the second check would say nothing
    // about replacing it.
    ASSERT_EQ(d->flash(kImageBase, first.size()), first);

    serveFirmwareList(server, {{QStringLiteral("b.dat"), segmentBytes(second, 0x0202, 0x600B), QStringLiteral("2024-07-01")}});
    page->requestFirmwareList(0);
    // The row count is already 1 from the first list, so the wait has to look at the file's name
    // as well.
    ASSERT_TRUE(waitFor([&] { return page->datas.size() == 1 && page->datas[0].firmwareKey == "b.dat"; }));
    page->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return ends.size() == 2; }));
    h->settle(3000);
    EXPECT_EQ(ends, (QList<bool>{true, true}));
    // The downloaded file replaces the earlier one in the page's list instead of being added, so
    // the second update has only its own data to write.
    EXPECT_EQ(page->firmwareArray.size(), 1);
    EXPECT_EQ(d->flash(kImageBase, second.size()), second);
}

TEST(PlinketUpdateVC, FilesVersionsAndProgressReadWithinTheirBounds)
{
    // At most three segments; fewer than 28 trailing bytes are no segment.
    const QByteArray seg = segmentBytes(QByteArray(10, '\5'));
    // Four segments in a row are accepted, but only the first three are kept.
    const auto four = PlinketUpdateVC::segmentsOf(seg + seg + seg + seg);
    ASSERT_TRUE(four.has_value());
    EXPECT_EQ(four->size(), 3);
    // The 27 bytes left over are dropped and the segment before them still counts.
    const auto tail = PlinketUpdateVC::segmentsOf(seg + QByteArray(27, '\0'));
    ASSERT_TRUE(tail.has_value());
    EXPECT_EQ(tail->size(), 1);
    EXPECT_FALSE(PlinketUpdateVC::segmentsOf(segmentBytes(QByteArray(10, '\5'), 1, 1, 5000)).has_value());

    // The receiver's 8-byte form and the others' 6-byte form.
    const auto receiver = PlinketUpdateVC::versionFrom(hexBytes("FA 00 03 00 00 00 0C 60"), true);
    // Numbers are little-endian: FA 00 is 250, 03 00 is beta 3, and 0C 60 in the last two bytes is
    // 0x600C. One byte less and there is no result.
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->version.mainVersion, 250);
    EXPECT_EQ(receiver->version.betaVersion, 3);
    EXPECT_EQ(receiver->pid, 0x600C);
    EXPECT_FALSE(PlinketUpdateVC::versionFrom(hexBytes("FA 00 03 00 00 00 0C"), true));
    // In the short form beta is the third byte alone: the 09 after it is not counted, and the id
    // follows in bytes 4 and 5.
    const auto controller = PlinketUpdateVC::versionFrom(hexBytes("FA 00 00 09 0B 60"), false);
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->version.betaVersion, 0);
    EXPECT_EQ(controller->pid, 0x600B);
    // 250 is shown as V2.50, and a beta of 0 adds no text.
    EXPECT_EQ(PlinketUpdateVC::versionLabel(controller->version), L(QStringLiteral("当前固件版本")) + "V2.50");
    EXPECT_FALSE(PlinketUpdateVC::versionFrom(hexBytes("FA 00 00 09 0B"), false));

    // Progress over the file's size, clamped.
    EXPECT_EQ(PlinketUpdateVC::progressOf(50, 100), 0.5);
    EXPECT_EQ(PlinketUpdateVC::progressOf(150, 100), 1.0);
    // A file size of 0 must not lead to a division: nothing written gives 0, anything written
    // gives 1.
    EXPECT_EQ(PlinketUpdateVC::progressOf(0, 0), 0.0);
    EXPECT_EQ(PlinketUpdateVC::progressOf(3, 0), 1.0);

    // A device in its bootloader asks for the same firmware type as in normal operation, 101 for
    // the controller and 102 for the receiver.
    EXPECT_EQ(PlinketUpdateVC::firmwareTypeFor(DeviceType::S_PlinketBoot), 101);
    EXPECT_EQ(PlinketUpdateVC::firmwareTypeFor(DeviceType::S_PlinketReceiverBoot), 102);
}

TEST(PlinketUpdatePageRegistration, TheFamilyRegistersItsUpdatePage)
{
    // Registration has to come first, because the factory finds the page by its name.
    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("PlinketUpdateVC")));
    // A cast of a null pointer is null too, so this also fails when the factory knows no such
    // page.
    EXPECT_NE(dynamic_cast<PlinketUpdateVC *>(page.get()), nullptr);
}

} // namespace

// The page's version read of a controller in its bootloader: the version
// area read (05, cmd 5 at 0x01017040) answered with version, beta and the
// product id.
namespace {

// Makes the inherited queryVersion() public, so the test can ask for the version without opening
// the page from the home screen.
class VersionPage : public PlinketUpdateVC
{
public:
    using PlinketUpdateVC::queryVersion;
};

class PlinketBootVersion : public PlinketHubTest
{
};

TEST_F(PlinketBootVersion, ABootloaderNamesItsVersionAndProductId)
{
    KDeviceManager::shared().connectedDevice = DeviceType::S_PlinketBoot;
    // This raw report sends the emulated controller into its bootloader, which is checked before
    // the version is asked.
    ASSERT_TRUE(hub->connectedGamepadDevice->writeRawReport(QByteArray::fromHex("810050")));
    settle();
    ASSERT_TRUE(plinket->inBootloader());
    // These values differ from zero where it matters, so the label and the id below must come from
    // the device's answer.
    plinket->version = 250;
    plinket->beta = 0;
    plinket->bootPid = 0x600B;
    VersionPage page;
    // The page is not opened through the carousel, so it is told here which device it serves,
    // before the query uses it.
    page.currentGDevice.device = DeviceType::S_PlinketBoot;
    page.queryVersion();
    settle();
    // Exactly one boot command went out: reading the version must not start anything else in the
    // bootloader.
    EXPECT_EQ(plinket->bootCommands(), QList<quint16>{5});
    EXPECT_EQ(page.detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V2.50"));
    EXPECT_EQ(page.devicePid, 0x600B);
}

} // namespace
