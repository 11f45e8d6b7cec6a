// The Corvat firmware page on the hub with the emulated Corvat controller:
// version, list and rows, the update through the page and its ends.

#include "support/HubTest.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/corvat/CorvatFirmwareUpdate.h"
#include "models/corvat/CorvatUpdateVC.h"
#include "models/corvat/emulator/EmulatedCorvatBootloader.h"

#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "device/SDeviceType.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"
#include "update/views/UpdateTableViewCell.h"

#include <QFile>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// The path of the firmware list request; firmwareType() reads the body of the last one sent there.
const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

// Alternates one step of the test's own clock with a millisecond of the real event loop, because
// the firmware server's replies arrive in real time while the emulated devices run on the
// scheduler. The limit is real time too, 20 s by default. Returns whether the condition holds at
// the end, so false means it ran out of time.
bool pumpUntil(const std::function<bool()> &done, const std::function<void()> &step, int ms = 20000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        step();
        // A nested loop, left after 1 ms, gives sockets and timers a turn even when the step
        // itself had nothing to do.
        QEventLoop idle;
        QTimer::singleShot(1, &idle, &QEventLoop::quit);
        idle.exec();
    }
    return done();
}

// A firmware file as the server offers it. The tests expect its first 28 bytes to be left out and
// the rest to be written from address 0, hence their mid(28). Different seeds give different
// contents, so one file can't pass for another.
QByteArray corvatFile(qsizetype size, quint32 seed)
{
    return segmentBytes(patternBytes(size, seed), 0x0123, 0x6012);
}

// Gives each test the hub with one plugged Corvat that can be updated, a local firmware server,
// and records of what the page reports: the ends of updates and the toasts. A test opens the page
// itself, after it has set up versions, latency or links.
class CorvatUpdatePage : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        // The page is constructed without a hub, so the test's hub has to be the shared one before
        // a page is opened.
        testHub.setShared();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
        auto made = DeviceEmulators::make(QStringLiteral("corvat-update"));
        // plug() takes over the emulator; the pointer kept here is for scripting and inspecting it
        // and must not be deleted.
        corvat = plug(std::unique_ptr<EmulatedCorvatBootloader>(qobject_cast<EmulatedCorvatBootloader *>(made.release())));
        ASSERT_NE(corvat, nullptr);
        // Shown as "V1.23 beta 5": the last two digits of the version follow the point.
        corvat->version = 123;
        corvat->beta = 5;
        // Leaves the hub time to identify the controller; the next check relies on its entry being
        // there.
        scheduler.advance(1000);
        ASSERT_TRUE(kinds().contains(DeviceType::Corvat));
        setKind(DeviceType::Corvat);
        // Makes the plugged Corvat the device the page will serve. Matching by kind is enough
        // while it is the only one; tests with a second Corvat match by device id.
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == DeviceType::Corvat)
                hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
        GamepadManager::shared().corvatEditionNumber = 0;
        // Hud is shared and outlives the test. With listener as the context object, Qt drops the
        // connection when the fixture goes, so the lambda never runs on a dead fixture.
        QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [this](const QString &t) { toasts << t; });
    }
    void TearDown() override
    {
        // The page goes first, while the hub and the server it works with are still in place.
        page.reset();
        GamepadManager::shared().corvatEditionNumber = 0;
        TestHub::clearShared();
        forgetServer();
        HubTest::TearDown();
    }

    // Replaces any page opened before. ends is not cleared, so it counts over all pages of a test.
    CorvatUpdateVC *open()
    {
        page = std::make_unique<CorvatUpdateVC>();
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        page->resize(1000, 700);
        page->show();
        return page.get();
    }
    // For answers that need no time to pass: runs only what is due on the scheduler while real
    // network replies come in.
    bool waitFor(const std::function<bool()> &done)
    {
        return pumpUntil(done, [this] { scheduler.runDue(); });
    }
    // Moves the scheduler by 200 ms a step, so that transfers and the timeouts of a silent device
    // finish quickly. count is the total of ends since the test began, not the number of new ones.
    bool runUntilEnds(int count)
    {
        return pumpUntil([&] { return ends.size() >= count; }, [&] { scheduler.advance(200); });
    }
    QString firmwareType() const
    {
        const auto requests = server.requestsTo(kSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }
    // The update has ended: not covered, idle button, flag cleared.
    void expectEndedIdle(int count)
    {
        // Delivers what is still queued when the end is signalled, so the checks see the page
        // settled.
        QCoreApplication::processEvents();
        // runUntilEnds() is content with count or more; the exact number here catches a run that
        // ends twice.
        ASSERT_EQ(ends.size(), count);
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(page->busyCover(), nullptr);
        EXPECT_EQ(page->updateBtn->textField->text(), L(QStringLiteral("更新")));
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    }

    FirmwareTestServer server;
    EmulatedCorvatBootloader *corvat = nullptr;
    std::unique_ptr<CorvatUpdateVC> page;
    // Success and message of each update that ended, oldest first.
    QList<std::pair<bool, QString>> ends;
    QStringList toasts;
    QObject listener;
};

TEST_F(CorvatUpdatePage, ThePageShowsTheVersionTheListAndRowsNamedAfterTheEdition)
{
    struct Case {
        int edition;
        QString title;
        QString rows;
    };
    const QString wireless = L(QStringLiteral("Corvat无线手柄"));
    // With edition 0 the title and the rows share one name. With 2 and 3 the title is the
    // edition's own name, while the rows carry the plain wireless name.
    const Case cases[] = {
        {0, SDeviceType::displayNameFor(DeviceType::Corvat, 0), SDeviceType::displayNameFor(DeviceType::Corvat, 0)},
        {2, wireless + L(QStringLiteral("(Kestrune)")), wireless},
        {3, SDeviceType::displayNameFor(DeviceType::Corvat, 3), wireless},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.edition);
        GamepadManager::shared().corvatEditionNumber = c.edition;
        // Served with the older file first, so new.dat at index 0 below shows that the page itself
        // puts the newest on top; it also preselects that one and marks it NEW.
        serveFirmwareList(server, {{QStringLiteral("old.dat"), corvatFile(100, 1), QStringLiteral("2023-01-01")},
                                   {QStringLiteral("new.dat"), corvatFile(100, 2), QStringLiteral("2024-01-01")}});
        auto *p = open();
        // The list comes from the server and the version from the controller, in either order, so
        // both are awaited.
        ASSERT_TRUE(waitFor([&] { return p->rows().size() == 2 && !p->detailLb->text().isEmpty(); }));
        EXPECT_EQ(firmwareType(), QStringLiteral("94"));
        EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 5"));
        EXPECT_EQ(p->titleLb->text(), c.title);
        EXPECT_EQ(p->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(p->datas[0].isSelect);
        EXPECT_EQ(p->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
        for (const FirmwareListModel &row : p->datas)
            EXPECT_EQ(row.fileName.value_or(QString()), c.rows);
        EXPECT_EQ(p->leftTb->datas.value(0).normal, QStringLiteral("VexleyBTC2_OutLineNormal"));
        page.reset();
    }
}

// The page's version read answered late (2 s); meanwhile another
// controller beside it, of the family or of one whose version answer has
// the same form, answers a version read of its own: the page shows its
// controller's version alone, once that answers.
TEST_F(CorvatUpdatePage, OnlyItsOwnControllersVersionAnswerIsShown)
{
    const char *others[] = {"corvat", "sgassin"};
    for (const char *name : others) {
        SCOPED_TRACE(name);
        auto made = DeviceEmulators::make(QString::fromLatin1(name));
        // Stays usable after the move below, since only the ownership passes to the hub.
        auto *other = qobject_cast<EmulatedHomeController *>(made.get());
        ASSERT_NE(other, nullptr);
        // Would be shown as 1.50, which can't be mistaken for the page's own 1.23.
        other->version = 150;
        EmulatedDevice *plugged = plug(std::move(made));
        scheduler.advance(1000);
        setKind(DeviceType::Corvat);
        // The page is opened from the first Corvat's card: the hub
        // addresses it as the shell does when its card is shown.
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (DeviceHub::entryDeviceId(e) == corvat->info().id)
                hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
        // Has to be set before the page opens, as the page asks for the version on opening. The
        // answer then comes after the other controller's.
        corvat->setLatency(2000);
        auto *p = open();
        scheduler.advance(100);
        // Makes sure the page still serves the first Corvat; otherwise the checks below would be
        // about the wrong device.
        ASSERT_EQ(hub.connectedGamepadDevice->deviceId(), corvat->info().id);
        // The other controller's answer to its own version read.
        const auto otherDevice = testHub.makeGamepadDevice(other->info());
        // The same version command the page uses on a cable, sent through the other controller's
        // own device object, so that a matching answer reaches the hub while the page is waiting.
        GamepadHeader version;
        version.cmd = 0x100;
        otherDevice->sendCustomRequest(version, {});
        scheduler.advance(100);
        EXPECT_FALSE(p->detailLb->text().contains(QStringLiteral("1.50"))) << p->detailLb->text().toStdString();
        // Passes the 2 s latency, after which the page's own answer is in.
        scheduler.advance(3000);
        EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 5"));
        // Back to immediate answers before the next round plugs in its controller and waits only a
        // second for it.
        corvat->setLatency(0);
        page.reset();
        unplug(plugged);
        scheduler.advance(1000);
    }
}

TEST_F(CorvatUpdatePage, VersionTextsOfTheAdapterAndTheBootloader)
{
    // The adapter's version record and the bootloader's version word, as
    // the page reads them from the answers to its version reads.
    const auto adapter = CorvatUpdateVC::adapterVersion(hexBytes("50 7B 00 05 00 00"));
    ASSERT_TRUE(adapter);
    EXPECT_EQ(CorvatUpdateVC::versionText(*adapter, false),
              L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 5"));
    const auto boot = readDevVersion(hexBytes("7B 00 05 00 12 60"));
    ASSERT_TRUE(boot);
    EXPECT_EQ(CorvatUpdateVC::versionText(*boot, true),
              L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 5"));
    // Short answers give no version.
    EXPECT_FALSE(CorvatUpdateVC::adapterVersion(hexBytes("50 01 00 00 00")));
    EXPECT_FALSE(readDevVersion(hexBytes("01 00 00")));
}

TEST_F(CorvatUpdatePage, EachDownloadIsWrittenWholeAndThePageReturnsToIdle)
{
    // One page serves both rounds, so anything left over from the first update would disturb the
    // second.
    auto *p = open();
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QByteArray file = corvatFile(5000 + 1000 * i, 10 + i);
        serveFirmwareList(server, {{QStringLiteral("fw%1.dat").arg(i), file, QStringLiteral("2024-01-01")}});
        // The page loaded its list before the server had this file, so it has to ask again.
        p->requestFirmwareList(0);
        // The key is compared as well as the size, because in the second round the first round's
        // single row already satisfies the size.
        ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1 && p->datas[0].firmwareKey == QStringLiteral("fw%1.dat").arg(i); }));
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        p->updateBtn->clickHandle();
        // The flag is up as soon as the click returns, before any download has arrived.
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        // A second click while it runs starts nothing.
        p->updateBtn->clickHandle();
        ASSERT_TRUE(runUntilEnds(i + 1));
        EXPECT_TRUE(ends.last().first) << ends.last().second.toStdString();
        expectEndedIdle(i + 1);
        // The file read last replaced the one before.
        ASSERT_EQ(p->firmwareArray.size(), 1);
        EXPECT_EQ(p->firmwareArray[0].bytes, file.mid(28));
        EXPECT_EQ(corvat->firmware().read(0, file.size() - 28), file.mid(28));
        // One request per file shows that the second click did not start another download.
        EXPECT_EQ(server.requestsTo(QStringLiteral("/files/fw%1.dat").arg(i)).size(), 1);
    }
}

// Behind its wireless adapter the controller takes its update through the
// adapter: the commands go out as kind 06, its answers come back framed 06,
// and the page writes the download whole and returns to idle; a dropped
// file is written the same way.
TEST_F(CorvatUpdatePage, ThroughTheAdapterTheUpdateRunsAsOnTheCable)
{
    // Both sides have to agree: the emulator answers as if behind its adapter, and the hub is told
    // that the link is up.
    corvat->behindAdapter = true;
    hub.setAdapterLinkUp(corvat->info().id, true);
    // The kinds of the packets sent, not the device kinds that the fixture's kinds() gives.
    QList<quint8> kinds;
    corvat->onOutput = [&kinds](const QByteArray &report) {
        // The kind is the second byte of a report that starts with 0x81; shorter or other reports
        // are left out.
        if (report.size() > 1 && quint8(report.at(0)) == 0x81)
            kinds.append(quint8(report.at(1)));
    };
    auto *p = open();
    const QByteArray file = corvatFile(5000, 3);
    serveFirmwareList(server, {{QStringLiteral("fw.dat"), file, QStringLiteral("2024-01-01")}});
    p->requestFirmwareList(0);
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));
    // Forgets what the page sent on opening, such as its version read, so that only the update's
    // packets are judged.
    kinds.clear();
    p->updateBtn->clickHandle();
    ASSERT_TRUE(runUntilEnds(1));
    EXPECT_TRUE(ends.last().first) << ends.last().second.toStdString();
    expectEndedIdle(1);
    EXPECT_EQ(corvat->firmware().read(0, file.size() - 28), file.mid(28));
    EXPECT_TRUE(corvat->endOfImage.has_value());
    EXPECT_EQ(corvat->firmware().restarts, 1);
    EXPECT_FALSE(kinds.contains(quint8(0x05))) << "no update packet goes past the adapter as kind 05";
    // Also proves that the hook recorded something; without it the check before would pass on an
    // empty list.
    EXPECT_TRUE(kinds.contains(quint8(0x06)));

    const QByteArray dropped = corvatFile(3000, 4);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.dat"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dropped);
    // Closed before the page reads it, so that all of the bytes are on disk.
    f.close();
    // A dropped file needs neither the list nor a download, but runs the same transfer and signals
    // its end the same way.
    ASSERT_TRUE(p->startUpdateFromFile(path));
    ASSERT_TRUE(runUntilEnds(2));
    EXPECT_TRUE(ends.last().first) << ends.last().second.toStdString();
    expectEndedIdle(2);
    EXPECT_EQ(corvat->firmware().read(0, dropped.size() - 28), dropped.mid(28));
    // The hook refers to the local list above, and the emulator outlives this test body, so it
    // must be removed before returning.
    corvat->onOutput = nullptr;
    hub.setAdapterLinkUp(corvat->info().id, false);
}

// The page takes the way it reads its Corvat's version from the device it
// serves: with an adapter beside, its Corvat linked, the Corvat on its
// cable is read as on its cable (0x100) and shows its own version; the
// adapter's Corvat is read through the adapter (its version record,
// 0x121).
TEST_F(CorvatUpdatePage, TheVersionIsReadTheWayThePagesOwnCorvatIsReached)
{
    auto made = DeviceEmulators::make(QStringLiteral("corvat-receiver-update"));
    auto *adapter = qobject_cast<EmulatedCorvatBootloader *>(made.get());
    ASSERT_NE(adapter, nullptr);
    // Set before plugging, so that the link is already there when the hub asks for it.
    adapter->controllerLinked = true;
    adapter->version = 150;
    plug(std::move(made));
    scheduler.advance(3000); // identified, its link asked and answered
    QList<qint32> corvats;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices)
        if (e.device == DeviceType::Corvat)
            corvats << DeviceHub::entryDeviceId(e);
    // The Corvat behind the adapter has an entry of its own, which carries the adapter's device
    // id. That id is what tells the two apart below.
    ASSERT_EQ(corvats, (QList<qint32>{corvat->info().id, adapter->info().id}));

    DevVersion cable;
    cable.mainVersion = 123;
    cable.betaVersion = 5;
    // Only the main version is set for the Corvat behind the adapter; the expected text is built
    // from it by the page's own formatter.
    DevVersion behind;
    behind.mainVersion = 150;
    struct Row {
        const char *what;
        EmulatedCorvatBootloader *device;
        quint16 asked;
        quint16 notAsked;
        QString shown;
    };
    // Each row swaps the two commands: the one that must be sent is the one the other row forbids.
    const Row rows[] = {
        {"the Corvat on its cable", corvat, 0x100, 0x121, CorvatUpdateVC::versionText(cable, false)},
        {"the adapter's Corvat", adapter, 0x121, 0x100, CorvatUpdateVC::versionText(behind, false)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // The page is opened from that Corvat's card.
        setKind(DeviceType::Corvat);
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == DeviceType::Corvat && DeviceHub::entryDeviceId(e) == row.device->info().id)
                hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
        // Identification may already have sent these commands, so only the growth from here on
        // counts: the right way must be used and the other not even tried.
        const qsizetype asked = row.device->commands().count(row.asked);
        const qsizetype notAsked = row.device->commands().count(row.notAsked);
        auto *p = open();
        ASSERT_TRUE(waitFor([&] { return !p->detailLb->text().isEmpty(); }));
        EXPECT_EQ(p->detailLb->text(), row.shown);
        EXPECT_GT(row.device->commands().count(row.asked), asked);
        EXPECT_EQ(row.device->commands().count(row.notAsked), notAsked);
        page.reset();
    }
}

TEST_F(CorvatUpdatePage, ASilentControllerEndsTheUpdateInAFailureAndALanguageChangeNeverStallsARun)
{
    auto *p = open();
    serveFirmwareList(server, {{QStringLiteral("fw.dat"), corvatFile(9000, 20), QStringLiteral("2024-01-01")}});
    p->requestFirmwareList(0);
    ASSERT_TRUE(waitFor([&] { return p->rows().size() == 1; }));

    // A language change mid-run: the run goes on to its end.
    p->updateBtn->clickHandle();
    // Steps of 1 ms in place of 200 stop the loop in the middle of the transfer, where the
    // language change is to fall; a larger step could run past it.
    ASSERT_TRUE(pumpUntil([&] { return corvat->firmware().count(3) > 10; }, [&] { scheduler.advance(1); }));
    // What a language change calls on the page. It resets texts while the update is running and
    // must leave the run itself alone.
    p->refreshUI();
    ASSERT_TRUE(runUntilEnds(1));
    EXPECT_TRUE(ends.last().first) << ends.last().second.toStdString();
    expectEndedIdle(1);

    // A controller that stops answering: the update ends in a failure.
    corvat->setSilent(true);
    p->updateBtn->clickHandle();
    ASSERT_TRUE(runUntilEnds(2));
    EXPECT_FALSE(ends.last().first);
    expectEndedIdle(2);
    // The end message is a text key: the user sees it translated, so it is passed through L()
    // before it is looked up among the toasts.
    EXPECT_TRUE(toasts.contains(L(ends.last().second))) << toasts.join('|').toStdString();
}

// Needs neither hub nor controller: it checks the lookup by page name and the static tables alone.
TEST(CorvatUpdatePageRegistration, TheFamilyRegistersItsUpdatePageForTheControllerAndItsBootloader)
{
    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("CorvatUpdateVC")));
    // create() returns the base type, so the cast tells whether the name leads to this page and
    // not to another or to none.
    EXPECT_NE(dynamic_cast<CorvatUpdateVC *>(page.get()), nullptr);
    EXPECT_EQ(CorvatUpdateVC::firmwareTypeFor(DeviceType::Corvat), 94);
    // The controller and its bootloader share type 94, so a controller already in its bootloader
    // is offered the same list. The receiver has firmware of its own, 95.
    EXPECT_EQ(CorvatUpdateVC::firmwareTypeFor(DeviceType::CorvatBoot), 94);
    EXPECT_EQ(CorvatUpdateVC::firmwareTypeFor(DeviceType::CorvatReceiver), 95);
    EXPECT_EQ(CorvatUpdateVC::rowPicturesFor(DeviceType::CorvatBoot).select, QStringLiteral("VexleyBTC2_OutLineSelection"));
    EXPECT_EQ(CorvatUpdateVC::rowPicturesFor(DeviceType::CorvatReceiver).normal, QStringLiteral("JP_USBOutLineNormal"));
}

} // namespace
