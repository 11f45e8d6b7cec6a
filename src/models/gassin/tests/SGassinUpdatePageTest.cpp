// The SGassin firmware page opened from the home page's carousel for the
// emulated controller, its bootloader and its receiver; an update through
// the page; the firmware update against the emulators.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/gassin/SGassinFirmwareUpdate.h"
#include "models/gassin/SGassinUpdateVC.h"
#include "models/gassin/emulator/EmulatedGassin.h"
#include "models/gassin/emulator/EmulatedGassinBootloader.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GamepadDevice.h"
#include "device/KData.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHomeController.h"
#include "emulator/FirmwareTestServer.h"
#include "support/UpdateLogCapture.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/ProgressHudView.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/views/UpdateTableViewCell.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QTimer>

namespace {

// Path of the firmware list request; its body carries the firmware type that firmwareType() reads
// back.
const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

// The headers of the controller requests a device received.
QList<GamepadHeader> writtenHeaders(const EmulatedDevice *d)
{
    // Reports that carry no controller request are skipped, so the result can be shorter than the
    // device's list of reports but keeps its order.
    QList<GamepadHeader> out;
    for (const QByteArray &r : d->outputReports()) {
        int at = -1;
        // Two framings carry the same 16-byte header: after two bytes in 0x81 reports and after
        // one byte in 0x05 reports. The minimum sizes 18 and 17 are those offsets plus 16, which
        // keeps the slice below within the report.
        if (r.size() >= 18 && quint8(r[0]) == 0x81 && quint8(r[1]) >= 0x04 && quint8(r[1]) <= 0x06)
            at = 2;
        else if (r.size() >= 17 && quint8(r[0]) == 0x05)
            at = 1;
        if (at < 0)
            continue;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(at, 16)))
            out.append(*h);
    }
    return out;
}

// Runs `step` until `done` holds or `ms` of real time have passed. Steps usually move virtual
// time, while the 1 ms event loop lets real events, such as socket traffic with the test server,
// get through.
bool pumpUntil(const std::function<bool()> &done, const std::function<void()> &step, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        step();
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // Asked once more, so a condition met by the last step before the timeout still counts.
    return done();
}

// Puts a header in front of `data`, with the length taken from the data itself. Segments made this
// way can be joined end to end to form a file.
QByteArray gassinSegment(const QByteArray &data, quint32 pid, quint32 address, quint32 version = 0x0105)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

// A controller file: a boot segment of two blocks and a short one, and the
// application image.
QByteArray controllerFile(quint32 seed)
{
    // The boot segment has 8292 bytes, so its last block is only 100 long. The image uses seed +
    // 1, which gives the two segments different contents; files seeded 1 and 3 therefore share no
    // pattern seed.
    return gassinSegment(patternBytes(4096 * 2 + 100, seed), SGassinFirmwareUpdate::bootSegmentPid, 0)
           + gassinSegment(patternBytes(3000, seed + 1), 0x1234, 0x10000);
}

// Runs the whole app shell against a local firmware server, so a page is reached by plugging in an
// emulator, choosing its card and clicking the firmware button, in that order.
class SGassinUpdateFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The pages are registered and the server is listening before the shell is launched, so
        // that nothing started by the launch can miss them.
        ModelRegistry::registerPages();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        // The shell goes first, while the server it was pointed at is still set.
        h.reset();
        forgetServer();
        VirtualTimeTest::TearDown();
    }

    EmulatedDevice *plug(const char *emulator)
    {
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(emulator));
        h->plug(d);
        h->settle(2000);
        return d;
    }
    // Returns void because ASSERT_TRUE can only be used in such a function; the helpers that
    // return a page call it instead of asserting themselves.
    void selectCard(DeviceType kind)
    {
        ASSERT_TRUE(h->showOnCarousel(kind));
    }
    // Opens the firmware page from the card of `kind`.
    SGassinUpdateVC *openFromCard(DeviceType kind)
    {
        selectCard(kind);
        return clickFirmware();
    }
    SGassinUpdateVC *clickFirmware()
    {
        // A real click on the home page's button. The result is null if the page that opened is of
        // another type, or if none did.
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<SGassinUpdateVC *>(h->home()->currentChildViewController.data());
    }
    bool waitFor(const std::function<bool()> &done) { return pumpUntil(done, [this] { h->settle(10); }); }
    QString firmwareType() const
    {
        // Looks at the latest request only, since each opened page adds one; empty while there is
        // none.
        const auto requests = server.requestsTo(kSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }

    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

TEST_F(SGassinUpdateFromHome, EachKindOpensThePageWhichAsksForItsVersionAndFirmware)
{
    struct Case {
        const char *emulator;
        DeviceType kind;
        GamepadHeader query;
        int queries;
        const char *firmwareType;
        QString title;
    };
    const QString controller = L(QStringLiteral("Corvat蓝牙手柄"));
    // The query header is compared byte for byte. The controller and the receiver are asked twice,
    // the second time after the repeat delay, and the bootloader once, with a read at 0x01017040.
    const Case cases[] = {
        {"sgassin", DeviceType::S_Gassin, {0x100}, 2, "97", controller},
        {"sgassin-boot", DeviceType::S_GassinBoot, {5, 0, 4, 0, 4, 0x01017040}, 1, "97",
         controller + QStringLiteral(" Boot")},
        {"sgassin-receiver-update", DeviceType::S_GassinReceiver, {0x100}, 2, "98",
         L(QStringLiteral("Corvat蓝牙手柄接收器"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        // The older file is listed first on purpose of the check below: the page has to put
        // new.dat on top and mark it NEW.
        serveFirmwareList(server, {{QStringLiteral("old.dat"), controllerFile(1), QStringLiteral("2023-01-01")},
                                   {QStringLiteral("new.dat"), controllerFile(3), QStringLiteral("2024-01-01")}});
        EmulatedDevice *d = plug(c.emulator);
        if (auto *home = qobject_cast<EmulatedHomeController *>(d)) {
            home->version = 105;
            home->beta = 2;
        }
        // The bootloader has no version field to set, so the bytes go into its memory: 0x69 is 105
        // and the 02 is the beta number, which gives the same "V1.05 beta 2" as the other two.
        if (auto *boot = qobject_cast<EmulatedGassinBootloader *>(d))
            boot->firmware().setContent(EmulatedGassinBootloader::versionAddress, hexBytes("69 00 02 00"));
        const auto queries = [&] {
            int n = 0;
            for (const GamepadHeader &w : writtenHeaders(d))
                n += w.toBytes() == c.query.toBytes() ? 1 : 0;
            return n;
        };
        selectCard(c.kind);
        // Counted once the card is showing, so that version queries sent for the home page are not
        // attributed to the firmware page.
        const int before = queries();
        SGassinUpdateVC *page = clickFirmware();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
        // Lets the repeat delay run out, so a second query is counted and an unwanted third or,
        // for the bootloader, second one would be too.
        h->settle(SGassinUpdateVC::versionRepeatMs + 100);
        EXPECT_EQ(queries(), before + c.queries);
        EXPECT_EQ(firmwareType(), QString::fromLatin1(c.firmwareType));
        EXPECT_EQ(page->titleLb->text(), c.title);
        EXPECT_EQ(page->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.05 beta 2"));
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        for (const FirmwareListModel &row : page->datas)
            EXPECT_EQ(row.fileName, c.title);
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// The controller takes the file through the page: the boot segment block by
// block, the image at 0x40000000, then the restart notice; the page ends
// the update and closes 8 s later.
TEST_F(SGassinUpdateFromHome, AControllerUpdateEndsWithTheRestartNoticeAndThePageCloses)
{
    const UpdateLogCapture log;
    const QByteArray file = controllerFile(7);
    serveFirmwareList(server, {{QStringLiteral("fw.dat"), file, QStringLiteral("2024-01-01")}});
    auto *gassin = qobject_cast<EmulatedGassin *>(plug("sgassin"));
    ASSERT_NE(gassin, nullptr);
    QObject listener;
    const auto noticeShown = [] {
        const ProgressHudView *v = Hud::shared()->textHud();
        return v && v->isVisible() && v->labelText() == L(QStringLiteral("重启中，请稍候"));
    };
    // The page closes itself at the end of the update, and a QPointer turns null if it is deleted
    // by then.
    QPointer<SGassinUpdateVC> page = openFromCard(DeviceType::S_Gassin);
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
    QList<std::pair<bool, QString>> ends;
    QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                     [&](bool ok, const QString &m) { ends.append({ok, m}); });
    page->updateBtn->clickHandle();
    // Stops as soon as the notice is up, before its delay has run, which is what makes the busy
    // state below observable.
    ASSERT_TRUE(waitFor(noticeShown));
    // Still busy under the notice.
    EXPECT_TRUE(page->isUpdating());
    // Parsing the file gives the segments without their headers, the form in which they should be
    // in the device's memory: the boot segment at 0 and the image at imageBase, not at the 0x10000
    // its header names.
    const auto segments = parseFirmwareSegments(file);
    ASSERT_TRUE(segments.has_value());
    EXPECT_EQ(gassin->firmware().read(0, (*segments)[0].bytes.size()), (*segments)[0].bytes);
    EXPECT_EQ(gassin->firmware().read(SGassinFirmwareUpdate::imageBase, (*segments)[1].bytes.size()),
              (*segments)[1].bytes);
    ASSERT_TRUE(gassin->firmware().infoBlock.has_value());
    EXPECT_EQ(gassin->firmware().restarts, 1);

    // The end is reported only once the notice has had its full time, and it must be reported
    // exactly once.
    h->settle(SGassinUpdateVC::restartNoticeMs + 100);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    // Either the page has been deleted or it still exists but is no longer the one shown on the
    // home page; both count as closed.
    EXPECT_TRUE(!page || page != h->home()->currentChildViewController.data());
    // The download and the update are in the update log, in order.
    const QString text = log.text();
    // indexOf() gives -1 for a missing text. As the first position must be at least 0 and each
    // later one greater, the three checks prove presence as well as order.
    const qsizetype download = text.indexOf(QStringLiteral("Firmware download start"));
    const qsizetype address = text.indexOf(QStringLiteral("Firmware download Address: file://"));
    const qsizetype update = text.indexOf(QStringLiteral("Firmware update start"));
    EXPECT_GE(download, 0) << text.toStdString();
    EXPECT_GT(address, download);
    EXPECT_GT(update, address);
}

TEST(SGassinUpdatePageRegistration, TheFamilyRegistersItsUpdatePage)
{
    // This test has no fixture, so it registers the pages itself; the factory then has to find the
    // page by its name.
    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("SGassinUpdateVC")));
    EXPECT_NE(dynamic_cast<SGassinUpdateVC *>(page.get()), nullptr);
}

} // namespace
