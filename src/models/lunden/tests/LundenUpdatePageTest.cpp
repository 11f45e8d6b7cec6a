/*
 * Tests the firmware update page from its opening through the list request, the version query and
 * the download to the end of an update, with emulated devices and a loopback server. One fixture
 * launches the whole shell and opens the page by a click, once per device kind. The other puts the
 * page on a hub with a Lunden and records updateEnded and the toasts. Device time is virtual while
 * the network runs in real time, so waits go through pumpUntil, which moves both. Where an update
 * gets as far as the device, the controller is silent, so the update ends in a failure.
 */
#include "app/ShellHarness.h"
#include "support/HubTest.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/lunden/LundenFirmwareUpdate.h"
#include "models/lunden/LundenUpdateVC.h"
#include "models/lunden/emulator/EmulatedLunden.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GamepadDevice.h"
#include "device/DevVersion.h"
#include "device/PavlinKBDevice.h"
#include "device/KDeviceManager.h"
#include "device/KeyReportingSwitch.h"
#include "device/SDeviceType.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHomeController.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"
#include "update/FirmwareHttpClient.h"
#include "update/KNetManager.h"
#include "update/views/UpdateTableViewCell.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

using Response = FirmwareTestServer::Response;

// The path of the firmware list request. Tests count the requests to it, read their body or
// replace its response.
const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

// Two bytes, low byte first: 123 becomes 7B 00. Higher bits of the value are dropped.
QByteArray le16(int v)
{
    return QByteArray(1, char(v & 0xFF)) + char((v >> 8) & 0xFF);
}

// The headers of the controller requests a device received.
QList<GamepadHeader> writtenHeaders(const EmulatedDevice *d)
{
    QList<GamepadHeader> out;
    for (const QByteArray &r : d->outputReports()) {
        int at = -1;
        // The 16 header bytes follow either a two-byte prefix (81 and then 04 to 06) or the single
        // byte 05. The size checks, 18 and 17, are prefix plus header, so the slice below stays
        // inside the report.
        if (r.size() >= 18 && quint8(r[0]) == 0x81 && quint8(r[1]) >= 0x04 && quint8(r[1]) <= 0x06)
            at = 2;
        else if (r.size() >= 17 && quint8(r[0]) == 0x05)
            at = 1;
        // Reports with neither prefix carry no controller request and are left out, as are headers
        // that do not decode.
        if (at < 0)
            continue;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(at, 16)))
            out.append(*h);
    }
    return out;
}

bool sameHeader(const GamepadHeader &a, const GamepadHeader &b)
{
    // Compares the encoded form, so two headers are equal when they would go over the wire as the
    // same bytes.
    return a.toBytes() == b.toBytes();
}

// A bootloader that answers the version read (command 5 at the version's
// flash address) with the version record, after `lead` bytes of the
// answer's payload.
class VersionReadingBoot : public EmulatedHomeController
{
public:
    // The lead is the number of zero bytes put before the version record: 0 starts the record at
    // the first payload byte, 2 at the third.
    VersionReadingBoot(const HidDeviceInfo &info, int lead) : EmulatedHomeController(info), m_lead(lead) {}

protected:
    void handleOutputReport(const QByteArray &report) override
    {
        int at = -1;
        if (report.size() >= 18 && quint8(report[0]) == 0x81)
            at = 2;
        else if (report.size() >= 17 && quint8(report[0]) == 0x05)
            at = 1;
        std::optional<GamepadHeader> h;
        if (at >= 0)
            if (const auto decoded = GamepadHeader::fromBytes(QByteArrayView(report).sliced(at, 16)))
                h = *decoded;
        // Only the read at the version's address is answered here. A report without a decodable
        // header leaves h empty and goes to the base class like other commands.
        if (h && h->cmd == 5 && h->offset == 0x01017040) {
            // The answer is the bytes 00 05, the command bytes, the lead and then three 16-bit
            // words: version, beta and product id. It is padded with zeros to 64 bytes.
            QByteArray a;
            a.append(char(0x00));
            a.append(char(0x05));
            a.append(GamepadHeader::commandBytes(0, 5, 6));
            a.append(QByteArray(m_lead, '\0'));
            a.append(le16(version) + le16(beta) + le16(versionPid));
            reply(a.leftJustified(64, '\0'));
            return;
        }
        EmulatedHomeController::handleOutputReport(report);
    }

private:
    int m_lead;
};

// The loopback firmware server, serving lists and files.
struct ListServer {
    FirmwareTestServer server;

    // The assertion returns from this method only; the caller's setup goes on, with the failure
    // recorded. A successful start must be paired with stop(), which drops the server again.
    void start()
    {
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
    }
    static void stop() { forgetServer(); }

    void serve(const QList<std::tuple<QString, QByteArray, QString>> &files) { serveFirmwareList(server, files); }

    // Reads the firmware type from the JSON body of the latest list request. No request, or a body
    // without that key, gives an empty string, which differs from the types the cases expect.
    QString lastFirmwareType() const
    {
        const auto requests = server.requestsTo(kSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }
};

// Pumps the event loop (network) and `step` (device time) until `done`.
bool pumpUntil(const std::function<bool()> &done, const std::function<void()> &step, int ms = 10000)
{
    // The limit counts real milliseconds, whatever step does to device time. With a step of 1000
    // virtual milliseconds, long device timeouts therefore pass within a short real wait.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        step();
        // A nested event loop of one millisecond lets the sockets of client and loopback server
        // deliver; advancing the scheduler alone would not move the download.
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    // Asked once more, so that a condition met by the last round before the limit still counts.
    return done();
}

// A Lunden controller file: the block-written segment and the image.
QByteArray lundenFile(quint32 seed)
{
    // The second segment uses the next seed, so the two differ in content as well as in length,
    // and files made from different seeds differ too.
    return segmentBytes(patternBytes(5000, seed), 0x0105, 0x6009) + segmentBytes(patternBytes(3000, seed + 1), 0x0105, 0x1234);
}

// --- The page opened from the home page's carousel -------------------------

class LundenUpdateFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The pages are registered and the server is running before the shell launches, so the
        // page can be made by name and its requests go to the loopback server.
        ModelRegistry::registerPages();
        list.start();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
    }
    void TearDown() override
    {
        // The shell goes first: it was built on this fixture's scheduler and may still use the
        // server while it closes.
        h.reset();
        ListServer::stop();
        VirtualTimeTest::TearDown();
    }

    template <typename T>
    T *plug(std::unique_ptr<T> device)
    {
        // Taken before ownership moves into the harness. The returned pointer is not owning and
        // stays usable as long as the harness keeps the device.
        T *d = device.get();
        // The device's vendor and product ids are added to the ids the backend matches, keeping
        // those already there, and this happens before the plug so that the arrival is matched.
        auto matching = h->backend.matchingList();
        matching.append({d->info().vendorId, d->info().productId});
        h->backend.setMatchingList(matching);
        h->devices.push_back(std::move(device));
        h->plug(d);
        h->settle();
        return d;
    }

    bool waitFor(const std::function<bool()> &done)
    {
        // Each round also moves device time on by 10 through the shell, so answers that need time
        // arrive while the network is waited for.
        return pumpUntil(done, [this] { h->settle(10); });
    }

    ListServer list;
    std::unique_ptr<ShellHarness> h;
};

TEST_F(LundenUpdateFromHome, EachKindOpensThePageWhichAsksForItsVersionAndFirmware)
{
    // One device kind: how to make its emulator, the request expected when the page opens, the
    // type asked of the server and the version text shown.
    struct Case {
        const char *name;
        std::function<std::unique_ptr<EmulatedHomeController>()> make;
        DeviceType kind;
        GamepadHeader query;
        const char *firmwareType;
        QString version; // empty: the answer is not a version
    };
    // Version 123 with beta 4 is the source of the expected text "V1.23 beta 4": the last two
    // digits are the decimals.
    const auto emulator = [](const char *name) {
        return [name] {
            std::unique_ptr<EmulatedHomeController> d(
                qobject_cast<EmulatedHomeController *>(DeviceEmulators::make(QString::fromLatin1(name)).release()));
            d->version = 123;
            d->beta = 4;
            return d;
        };
    };
    // pid is the product id the bootloader is plugged in with, answerPid the one it answers with.
    // Version 250 gives "V2.50".
    const auto boot = [](quint16 pid, quint16 answerPid, int lead) {
        return [=] {
            auto d = std::make_unique<VersionReadingBoot>(DeviceEmulators::makerDevice(pid, QStringLiteral("Kestrune Gassin")), lead);
            d->answerPid = answerPid;
            d->version = 250;
            return std::unique_ptr<EmulatedHomeController>(std::move(d));
        };
    };
    // The same read that VersionReadingBoot answers: command 5 at 0x01017040.
    const GamepadHeader bootRead{5, 0, 4, 0, 4, 0x01017040};
    // Running devices are asked with command 0x100, the controller and receiver bootloaders by the
    // flash read. A bootloader asks the server for the same type as its device, 86 for the
    // controller and 87 for the receiver. The dock's emulator does not answer with a version, so
    // its text stays empty.
    const Case cases[] = {
        {"controller", emulator("lunden"), DeviceType::Lunden, {0x100}, "86", QStringLiteral("V1.23 beta 4")},
        {"receiver", emulator("lunden-receiver"), DeviceType::LundenReceiver, {0x100}, "87", QStringLiteral("V1.23 beta 4")},
        {"controller bootloader", boot(0x600F, 0x6009, 0), DeviceType::LundenBoot, bootRead, "86", QStringLiteral("V2.50")},
        // The hub reads a receiver's answer from the payload's third byte.
        {"receiver bootloader", boot(0x3208, 0x600A, 2), DeviceType::LundenReceiverBoot, bootRead, "87",
         QStringLiteral("V2.50")},
        {"dock bootloader",
         [] { return std::make_unique<EmulatedHomeController>(DeviceEmulators::makerDevice(0x600D, QStringLiteral("Kestrune Lunden Dock"))); },
         DeviceType::LundenBootDock, {0x21}, "89", QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The older file is served first, so the newest-first order checked below has to come from
        // the page.
        list.serve({{QStringLiteral("old.dat"), lundenFile(1), QStringLiteral("2023-01-01")},
                    {QStringLiteral("new.dat"), lundenFile(2), QStringLiteral("2024-01-01")}});
        list.server.clearRequests();
        EmulatedHomeController *d = plug(c.make());
        // The card of the kind (a receiver's linked controller has its own;
        // a controller's bootloader is addressed on its card).
        if (const qsizetype entry = h->carousel().indexOf(c.kind); entry >= 0) {
            h->home()->currentIndex = int(entry);
            h->home()->syncConnectedDeviceKind();
            h->home()->reloadDevices();
            h->settle();
        }
        // The page works for the device the hub addresses, so the case stops here if that is
        // another kind.
        ASSERT_EQ(h->hub.connectedDevice(), c.kind);
        const auto queries = [&] {
            int n = 0;
            for (const GamepadHeader &w : writtenHeaders(d))
                n += sameHeader(w, c.query) ? 1 : 0;
            return n;
        };
        // Connecting may already have sent the same request. Counting from here shows that opening
        // the page adds exactly one.
        const int before = queries();

        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        auto *page = qobject_cast<LundenUpdateVC *>(h->home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2; }));
        EXPECT_EQ(queries(), before + 1);
        EXPECT_EQ(list.lastFirmwareType(), QString::fromLatin1(c.firmwareType));
        EXPECT_EQ(page->titleLb->text(), SDeviceType::displayNameFor(c.kind, 0));
        const QString shown = c.version.isEmpty() ? QString() : L(QStringLiteral("当前固件版本")) + c.version;
        EXPECT_EQ(page->detailLb->text(), shown);
        // Newest first, the first selected and marked, named after the
        // device without its bootloader mark.
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(page->datas[0].isSelect);
        EXPECT_EQ(page->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        EXPECT_EQ(page->rows()[1]->leftLabel2->text(), QString());
        for (const FirmwareListModel &row : page->datas) {
            EXPECT_EQ(row.fileName, LundenUpdateVC::rowNameFor(c.kind));
            EXPECT_FALSE(row.fileName.value_or(QString()).contains(QStringLiteral("Boot")));
        }

        // The page is closed before its device goes, and both are gone before the next kind is
        // plugged in, so no case sees the previous one's page or device.
        page->dismiss();
        h->settle();
        h->unplug(d);
        h->settle();
    }
}

// --- The page on a hub with an emulated Lunden ------------------------------

class LundenUpdatePage : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The page is made without being given a hub, so the test's hub has to be the shared one
        // before a page opens.
        testHub.setShared();
        list.start();
        auto made = DeviceEmulators::make(QStringLiteral("lunden"));
        lunden = plug(std::unique_ptr<EmulatedLunden>(qobject_cast<EmulatedLunden *>(made.release())));
        ASSERT_NE(lunden, nullptr);
        // The entry comes with the work-mode answer.
        scheduler.advance(1000);
        setKind(DeviceType::Lunden);
        ASSERT_TRUE(kinds().contains(DeviceType::Lunden));
        // The listener is the connection's context, so the connection ends with the fixture while
        // the shared Hud lives on. It is declared after toasts and so destroyed before the list
        // the lambda writes to.
        QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [this](const QString &t) { toasts << t; });
    }
    void TearDown() override
    {
        // The page is destroyed while the shared hub and the server are still there, since it may
        // let go of them as it closes.
        page.reset();
        TestHub::clearShared();
        ListServer::stop();
        HubTest::TearDown();
    }

    bool waitFor(const std::function<bool()> &done)
    {
        // Runs only the device work already due and leaves virtual time where it is, so no device
        // timeout passes while the list loads.
        return pumpUntil(done, [this] { scheduler.runDue(); });
    }

    // Live key reports on, as while a page shows them.
    void keyReportsOn()
    {
        // Passing false is what turns live reports on here, as the emulator's state confirms
        // below. The controller has to be answering at this point, so callers silence it
        // afterwards.
        ASSERT_TRUE(writeKeyReportingSwitch(false, &hub, ConnectionType::usb));
        scheduler.runDue();
        ASSERT_TRUE(lunden->keyReporting());
    }

    LundenUpdateVC *open()
    {
        // A page opened earlier is destroyed by this assignment. The ends are not cleared with it,
        // so a test that opens several pages clears them itself.
        page = std::make_unique<LundenUpdateVC>();
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        page->resize(1000, 700);
        page->show();
        return page.get();
    }

    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        // A name used before is overwritten. The file is closed on return, so its bytes are on
        // disk before the page reads the path.
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    // The update has ended once: not covered, the button offers what the
    // list offers ("Update" only for a listed release, never for the file
    // just written or refused), the update flag is cleared and the end's
    // message was shown.
    void expectEndedIdle(int endCount)
    {
        // The button's title is set on the event loop, so it is read only after pending events
        // ran.
        QCoreApplication::processEvents();
        // An exact count, so an update that reported its end twice fails here.
        ASSERT_EQ(ends.size(), endCount);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        const QString title = page->updateBtn->textField->text();
        // With an empty list either title may stand, depending on whether the list came back empty
        // or could not be fetched.
        if (page->datas.isEmpty())
            EXPECT_TRUE(title == L(QStringLiteral("刷新")) || title == L(QStringLiteral("重试"))) << title.toStdString();
        else
            EXPECT_EQ(title, L(QStringLiteral("更新")));
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        // A failure must say why, while a success may end without a message.
        if (!ends.last().first) {
            EXPECT_FALSE(ends.last().second.isEmpty());
        }
        if (!ends.last().second.isEmpty()) {
            // The end carries the untranslated text and the toast the translated one, hence L()
            // around it.
            EXPECT_TRUE(toasts.contains(L(ends.last().second))) << toasts.join('|').toStdString();
        }
    }

    // Splits the file with the update's own splitter and keeps the segments' bytes. A file that
    // cannot be split gives an empty list.
    static QList<QByteArray> segmentsOf(const QByteArray &file)
    {
        QList<QByteArray> out;
        const auto segments = LundenFirmwareUpdate::splitFile(file);
        for (const FirmwareModel &s : segments.value_or(QList<FirmwareModel>{}))
            out.append(s.bytes);
        return out;
    }
    // The same view of the segments a page holds, so that they can be compared with those of a
    // file.
    static QList<QByteArray> segmentsOf(const QList<FirmwareModel> &segments)
    {
        QList<QByteArray> out;
        for (const FirmwareModel &s : segments)
            out.append(s.bytes);
        return out;
    }

    ListServer list;
    // Owned by the test hub's side, not by this pointer.
    EmulatedLunden *lunden = nullptr;
    std::unique_ptr<LundenUpdateVC> page;
    // Success flag and message of each update end, in order of arrival.
    QList<std::pair<bool, QString>> ends;
    QStringList toasts;
    QObject listener;
    QTemporaryDir dir;
};

TEST_F(LundenUpdatePage, TheDownloadedFileIsHandedToTheUpdateWhoseEndThePageShows)
{
    const QByteArray file = lundenFile(3);
    list.serve({{QStringLiteral("fw.dat"), file, QStringLiteral("2024-01-01")}});
    auto *p = open();
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));
    keyReportsOn();
    // A controller that stops answering: whatever the writer asks, the
    // update ends in a failure.
    lunden->setSilent(true);
    // The controller went silent only after the list had loaded and key reports were on, as
    // switching them on needs its help.
    p->updateBtn->clickHandle();
    EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
    // Every round lets 1000 virtual milliseconds pass, so the writer's timeouts run out; the 20000
    // are the real limit.
    ASSERT_TRUE(pumpUntil([&] { return !ends.isEmpty(); }, [&] { scheduler.advance(1000); }, 20000));
    ASSERT_NE(p->firmwareUpdate(), nullptr);
    EXPECT_FALSE(p->firmwareUpdate()->isRunning());
    EXPECT_EQ(segmentsOf(p->firmwareArray), segmentsOf(file));
    // The total is the length of the whole file, both segments together.
    EXPECT_EQ(p->totalCount, file.size());
    EXPECT_FALSE(ends[0].first);
    expectEndedIdle(1);
    // Key reports were switched off before the download.
    EXPECT_FALSE(lunden->keyReporting());
}

TEST_F(LundenUpdatePage, ASecondLocalFileReplacesTheFirst)
{
    list.serve({});
    auto *p = open();
    // The (empty) list has arrived before the first file is chosen, so its
    // late arrival cannot relabel the button after an end. (The loading
    // mark alone may not be up yet when the wait begins.)
    ASSERT_TRUE(waitFor([&] {
        return !list.server.requestsTo(kSelect).isEmpty() && p->listState() == LegacyReceiverUpdatePage::ListState::Shown
               && !Hud::shared()->isLoadingVisible();
    }));
    keyReportsOn();
    lunden->setSilent(true);
    const QByteArray first = lundenFile(4);
    // One segment of 700 bytes after a file with two: segments left over from the first file would
    // show in the comparison.
    const QByteArray second = segmentBytes(patternBytes(700, 9), 0x0106, 0x1234);
    QStringList offered;
    // Stands in for the file dialog and answers at once with the next path. Being asked with no
    // path on offer fails the test.
    p->fileChooser = [&](QWidget *, std::function<void(const QString &)> chosen) {
        ASSERT_FALSE(offered.isEmpty());
        chosen(offered.takeFirst());
    };
    const QByteArray files[] = {first, second};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        offered << writeFile(QStringLiteral("local%1.dat").arg(i), files[i]);
        QTest::mouseClick(p->localFileBtn, Qt::LeftButton);
        // Waits for this round's own end, so the second file is chosen only once the first update
        // is over.
        ASSERT_TRUE(pumpUntil([&] { return ends.size() == i + 1; }, [&] { scheduler.advance(1000); }, 20000));
        EXPECT_EQ(segmentsOf(p->firmwareArray), segmentsOf(files[i]));
        EXPECT_EQ(p->totalCount, files[i].size());
        expectEndedIdle(i + 1);
        // Key reports were switched off before the chooser opened.
        EXPECT_FALSE(lunden->keyReporting());
    }
    EXPECT_EQ(ends.size(), 2);
}

TEST_F(LundenUpdatePage, AStartIsRefusedWhileAnUpdateRuns)
{
    // The file arrives late: the update runs while the download waits.
    list.serve({{QStringLiteral("fw.dat"), lundenFile(5), QStringLiteral("2024-01-01")}});
    list.server.setResponse(QStringLiteral("/files/fw.dat"), Response::drip(lundenFile(5), 1000, 20));
    auto *p = open();
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));
    lunden->setSilent(true);
    int chooserOpened = 0;
    p->fileChooser = [&](QWidget *, std::function<void(const QString &)>) { ++chooserOpened; };

    // The update counts as running from the click on, while the file is still on its way.
    p->updateBtn->clickHandle();
    ASSERT_TRUE(p->isUpdating());
    // A second click, a local file and the chooser are all refused.
    p->updateBtn->clickHandle();
    // A refused start returns false, and the file written here uses another seed, so the last
    // check below would notice if it had replaced the download.
    EXPECT_FALSE(p->useLocalFile(writeFile(QStringLiteral("other.dat"), lundenFile(6))));
    p->chooseLocalFirmware();
    EXPECT_EQ(chooserOpened, 0);
    EXPECT_TRUE(toasts.contains(L(QStringLiteral("升级正在进行中"))));

    ASSERT_TRUE(pumpUntil([&] { return !ends.isEmpty(); }, [&] { scheduler.advance(1000); }, 20000));
    expectEndedIdle(1);
    // A single request shows that the second click did not start another download.
    EXPECT_EQ(list.server.requestsTo(QStringLiteral("/files/fw.dat")).size(), 1);
    EXPECT_EQ(segmentsOf(p->firmwareArray), segmentsOf(lundenFile(5)));
}

// A keyboard beside, the one the hub addresses as the page opens, answers
// in a bootloader's words (a version read from flash) while the Lunden's
// update runs: the answer stays the keyboard's (whoever heard that
// keyboard's boot answers before still does), the page shows none of it,
// and the update ends once, as the Lunden's own run ends.
TEST_F(LundenUpdatePage, TheBootAnswersOfAKeyboardBesideNeverReachThePage)
{
    for (const char *emulator : {"pavlin-keyboard", "norrow-keyboard"}) {
        SCOPED_TRACE(emulator);
        EmulatedDevice *keyboard = plug(DeviceEmulators::make(QString::fromLatin1(emulator)));
        ASSERT_NE(keyboard, nullptr);
        scheduler.advance(1000);
        // Plugging the keyboard in may change which device is addressed, so the Lunden is selected
        // again before the page opens.
        setKind(DeviceType::Lunden);
        std::shared_ptr<PavlinKBDevice> keyboardObject;
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (const auto k = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()))
                keyboardObject = k;
        ASSERT_TRUE(keyboardObject) << "the keyboard was not listed";
        hub.connectedPavlinKBDevice = keyboardObject;
        QList<int> heardByKeyboardsOwn;
        // Installed before the page opens, so a page that took over the keyboard's answers would
        // leave this list empty.
        hub.setBootAnswerHandler(keyboardObject->deviceId(), [&](int command, quint16, const QByteArray &) {
            heardByKeyboardsOwn.append(command);
        });

        // The end count below is per keyboard, so ends from the previous pass must not remain.
        ends.clear();
        list.serve({{QStringLiteral("fw.dat"), lundenFile(11), QStringLiteral("2024-01-01")}});
        auto *p = open();
        ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));
        lunden->setSilent(true);
        ASSERT_TRUE(p->startUpdateFromFile(writeFile(QStringLiteral("fw.dat"), lundenFile(11))));
        // Long enough for the update to begin and short enough that it has not failed yet; the
        // check below holds it to that.
        scheduler.advance(50);
        ASSERT_TRUE(p->isUpdating());
        const QString shown = p->detailLb->text();
        DevVersion keyboards;
        // Would be shown as 9.87, a text the Lunden's own version does not produce here.
        keyboards.mainVersion = 987;
        hub.answerBoot(keyboardObject->deviceId(), 5, 0, keyboards.toBytes());
        EXPECT_EQ(heardByKeyboardsOwn, QList<int>{5}) << "the keyboard's answer was taken from whoever heard it";
        EXPECT_EQ(p->detailLb->text(), shown);
        EXPECT_FALSE(p->detailLb->text().contains(QStringLiteral("9.87")));

        ASSERT_TRUE(pumpUntil([&] { return !ends.isEmpty(); }, [&] { scheduler.advance(1000); }, 20000));
        expectEndedIdle(1);
        EXPECT_FALSE(p->detailLb->text().contains(QStringLiteral("9.87")));
        lunden->setSilent(false);
        page.reset();
        // The handler writes to a list local to this pass, so it has to go before the pass ends.
        hub.setBootAnswerHandler(keyboardObject->deviceId(), nullptr);
        hub.connectedPavlinKBDevice = nullptr;
        unplug(keyboard);
        scheduler.advance(1000);
    }
}

TEST_F(LundenUpdatePage, ADeviceArrivingDuringAnUpdateIsSelectedOnceItEnds)
{
    list.serve({{QStringLiteral("fw.dat"), lundenFile(7), QStringLiteral("2024-01-01")}});
    list.server.setResponse(QStringLiteral("/files/fw.dat"), Response::drip(lundenFile(7), 1000, 20));
    auto *p = open();
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));
    lunden->setSilent(true);
    // Counts version queries by command alone, whatever the other header fields are.
    const auto versionQueries = [&] {
        int n = 0;
        for (const GamepadHeader &w : writtenHeaders(lunden))
            n += w.cmd == 0x100 ? 1 : 0;
        return n;
    };
    const int before = versionQueries();
    p->updateBtn->clickHandle();
    // Announces an arrival in the middle of the update. The page must not query then, as its
    // request would mix with the update's traffic.
    hub.postUSBConnect();
    scheduler.runDue();
    EXPECT_EQ(versionQueries(), before) << "asked while the update runs";
    ASSERT_TRUE(pumpUntil([&] { return !ends.isEmpty(); }, [&] { scheduler.advance(1000); }, 20000));
    expectEndedIdle(1);
    // The postponed selection sends its query once the update is over, and exactly one, however
    // long the update took.
    scheduler.runDue();
    EXPECT_EQ(versionQueries(), before + 1);
}

TEST_F(LundenUpdatePage, AFileThatCannotBeWrittenEndsWithItsMessage)
{
    list.serve({});
    auto *p = open();
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    // The first file is 27 bytes long; the second has a segment that declares 101 bytes but holds
    // only 100.
    const Case cases[] = {{"shorter than a header", QByteArray(27, '\x01')},
                          {"segment past the end", segmentBytes(patternBytes(100), 0x0102, 0x6009, 101)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = int(ends.size());
        // The start is accepted even for a bad file; the refusal comes later as a failed end, so
        // the return value alone tells nothing about the file.
        EXPECT_TRUE(p->useLocalFile(writeFile(QStringLiteral("bad.dat"), c.bytes)));
        scheduler.advance(1000);
        expectEndedIdle(before + 1);
        EXPECT_FALSE(ends.last().first);
        EXPECT_EQ(ends.last().second, QStringLiteral("固件文件无效"));
        // Said on the page too, where it stays after the toast has gone.
        EXPECT_TRUE(p->outcomeLb->isVisibleTo(p));
        EXPECT_EQ(p->outcomeLb->text(), L(QStringLiteral("固件文件无效")));
        EXPECT_TRUE(p->tipLb->isHidden());
    }
    // Nothing reached the controller's flash commands.
    for (const GamepadHeader &w : writtenHeaders(lunden))
        EXPECT_TRUE(w.cmd != 3 && w.cmd != 4) << w.cmd;
}

// A server that cannot be reached: the page says so where the list would
// be and its button offers another try, which asks again.
TEST_F(LundenUpdatePage, AListThatCannotBeFetchedIsSaidOnThePage)
{
    list.server.setResponse(kSelect, Response::drop());
    auto *p = open();
    const QString failed = L(QStringLiteral("无法连接固件服务器，请检查网络后点击重试"));
    // The step moves virtual time, unlike waitFor, so waits of the page that depend on the
    // scheduler can pass before the failure is shown.
    ASSERT_TRUE(pumpUntil([&] { return !p->noDataView->isHidden() && p->noDataView->text() == failed; },
                          [this] { scheduler.advance(10); }))
        << p->noDataView->text().toStdString();
    EXPECT_TRUE(p->noDataView->isVisibleTo(p));
    QCoreApplication::processEvents(); // titles are set on the event loop
    EXPECT_EQ(p->updateBtn->textField->text(), L(QStringLiteral("重试")));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    // Counted after the failure has been shown, so only a request made from here on satisfies the
    // wait below.
    const qsizetype asked = list.server.requestsTo(kSelect).size();
    p->updateBtn->clickHandle();
    EXPECT_TRUE(pumpUntil([&] { return list.server.requestsTo(kSelect).size() > asked; },
                          [this] { scheduler.advance(10); }));
}

TEST_F(LundenUpdatePage, VersionTexts)
{
    struct Case {
        const char *bytes;
        QString text;
    };
    // The words are version, beta and product id, low byte first. E8 03 is 1000 and reads V10.00;
    // of 02 01 only the 02 counts, giving beta 2; 09 60 does not appear in the text.
    const Case cases[] = {{"7B 00 00 00 00 00", "V1.23"},
                          {"7B 00 04 00 00 00", "V1.23 beta 4"},
                          // Only the beta word's low byte counts.
                          {"7B 00 00 01 00 00", "V1.23"},
                          {"E8 03 02 01 09 60", "V10.00 beta 2"}};
    auto *p = open();
    ASSERT_TRUE(hub.connectedGamepadDevice);
    const qint32 id = hub.connectedGamepadDevice->deviceId();
    // Opening the page has to install a handler for the controller's own device id, through which
    // the answers below are delivered.
    ASSERT_TRUE(hub.hasBootAnswerHandler(id));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        // Emptied so that a text left by the case before cannot pass for this one's.
        p->detailLb->clear();
        hub.answerBootHandler(id, 5, 0, hexBytes(c.bytes));
        EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + c.text);
    }
    // A short answer changes nothing; neither does another controller's.
    hub.answerBootHandler(id, 5, 0, hexBytes("7B 00 00"));
    hub.answerBootHandler(id + 1, 5, 0, hexBytes("7B 00 00 00 00 00"));
    // Still the text of the last case: three bytes are too few for a record, and id + 1 is not the
    // page's controller.
    EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V10.00 beta 2"));
}

TEST(LundenUpdatePageRegistration, TheFamilyRegistersItsUpdatePage)
{
    ModelRegistry::registerPages();
    // Made by name through the factory, which works only after registration; the cast then shows
    // that the name leads to this very page type.
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("LundenUpdateVC")));
    EXPECT_NE(dynamic_cast<LundenUpdateVC *>(page.get()), nullptr);
    // All five kinds, bootloaders and dock included, must be served by the page and have a picture
    // for their rows.
    for (DeviceType kind : {DeviceType::Lunden, DeviceType::LundenBoot, DeviceType::LundenBootDock,
                            DeviceType::LundenReceiver, DeviceType::LundenReceiverBoot}) {
        EXPECT_TRUE(LundenUpdateVC::servesDeviceKind(kind));
        EXPECT_FALSE(LundenUpdateVC::rowPicturesFor(kind).normal.isEmpty());
    }
}

} // namespace
