#include "kit/OverlayHost.h"
#include "kit/Hud.h"
#include "support/HubTest.h"
#include "update/FirmwareListServing.h"
#include "update/UpdateTestHelpers.h"

#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "models/legacy_receivers/RRRRRRVC.h"
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"
#include "update/views/UpdateTableViewCell.h"

#include "kit/PageFactory.h"
#include "device/GamepadDevice.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedCorvatReceiver.h"
#include "emulator/EmulatedHubDevices.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KTextButtons.h"
#include "support/TextContrast.h"
#include "platform/AppConfig.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"
#include "update/FirmwareHttpClient.h"
#include "update/KNetManager.h"
#include "update/UpdateProgressCenter.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QUrl>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

namespace {

// A firmware file for the Corvat receiver: its header names the receiver's
// product id.
QByteArray corvatSegment(const QByteArray &data, quint32 version = 0x0102, std::optional<quint32> desLen = std::nullopt)
{
    return segmentBytes(data, version, 0x6013, desLen);
}

using Response = FirmwareTestServer::Response;

const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

// A legacy page on a hub with an emulated device, the firmware list and
// files served by the loopback server. Device traffic runs on virtual
// time; the network runs on the real event loop.
class LegacyPageTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        testHub.setShared();
        ASSERT_TRUE(server.listen());
        useFirmwareServer(server);
    }
    void TearDown() override
    {
        // An overlay a page left (a list request still under way) ends with
        // this test's clock.
        page.reset();
        TestHub::clearShared();
        Settings::open()->remove(QStringLiteral("config"));
        AppConfig::reload();
        HubTest::TearDown();
    }

    // Pumps the event loop (network) and due device work until `done`.
    bool waitFor(const std::function<bool()> &done, int ms = 10000) { return pumpNetworkUntil(scheduler, done, ms); }

    // Serves `files` (name -> bytes) as the firmware list, newest first in
    // the given order of dates.
    void serveList(const QList<std::tuple<QString, QByteArray, QString>> &files) { serveFirmwareList(server, files); }

    EmulatedCorvatReceiver *plugCorvat(const QString &serial = {})
    {
        HidDeviceInfo info = record(0x6013);
        info.serialNumber = serial;
        auto *r = plug(std::make_unique<EmulatedCorvatReceiver>(info, 64 * 1024));
        setKind(DeviceType::CorvatReceiver);
        return r;
    }

    template <typename Page>
    Page *open()
    {
        auto *p = new Page;
        page.reset(p);
        QObject::connect(p, &LegacyReceiverUpdatePage::updateEnded,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        p->resize(1000, 700);
        p->show();
        return p;
    }

    bool listShown(int rows) { return waitFor([&] { return page->rows().size() == rows; }); }

    // Clicks the update button of the Corvat page, waits for the download
    // to end (the write starts or the update ends) and runs the write.
    void clickUpdateAndRun(int virtualMs = 60000)
    {
        auto *corvat = static_cast<RRRRRRVC *>(page.get());
        const qsizetype before = ends.size();
        page->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return ends.size() > before || corvat->engine().isUpdating(); }));
        scheduler.advance(virtualMs);
    }

    FirmwareTestServer server;
    std::unique_ptr<LegacyReceiverUpdatePage> page;
    QList<std::pair<bool, QString>> ends;
};

TEST_F(LegacyPageTest, CorvatPageShowsTheDeviceItsVersionAndTheListNewestFirst)
{
    auto *receiver = plugCorvat();
    receiver->setVersionRecord(hexBytes("7B 00 04 00 00 00"));
    serveList({{QStringLiteral("old.dat"), corvatSegment("a"), QStringLiteral("2023-01-01")},
               {QStringLiteral("new.dat"), corvatSegment("b"), QStringLiteral("2024-01-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(2));
    scheduler.advance(10);
    EXPECT_EQ(p->titleLb->text(), L(QStringLiteral("Corvat无线手柄接收器")));
    EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23 beta 4"));
    EXPECT_EQ(p->datas[0].firmwareKey, QStringLiteral("new.dat"));
    EXPECT_TRUE(p->datas[0].isSelect);
    EXPECT_FALSE(p->datas[1].isSelect);
    EXPECT_EQ(p->rows()[0]->leftLabel2->text(), QStringLiteral("NEW"));
    EXPECT_EQ(p->rows()[1]->leftLabel2->text(), QString());
    // The rows name the device, not the server's file.
    EXPECT_EQ(p->datas[1].fileName, L(QStringLiteral("Corvat无线手柄接收器")));
    EXPECT_TRUE(p->noDataView->isHidden());

    p->selectRow(1);
    EXPECT_FALSE(p->datas[0].isSelect);
    EXPECT_TRUE(p->datas[1].isSelect);
}

TEST_F(LegacyPageTest, AnEmptyListOffersARefreshThatDownloadsNothing)
{
    plugCorvat();
    serveList({});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(waitFor([&] {
        return server.requestsTo(kSelect).size() == 1 && p->listState() == LegacyReceiverUpdatePage::ListState::Shown;
    }));
    EXPECT_FALSE(p->noDataView->isHidden());
    EXPECT_EQ(p->noDataView->text(), L(QStringLiteral("暂无数据")));
    EXPECT_TRUE(p->tipLb->isHidden());
    EXPECT_EQ(p->updateBtn->textField->text(), L(QStringLiteral("刷新")));
    p->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return server.requestsTo(kSelect).size() == 2; }));
    EXPECT_FALSE(p->isUpdating());
    EXPECT_TRUE(ends.isEmpty());
}

TEST_F(LegacyPageTest, AListThatCannotBeFetchedIsSaidOnThePageAndTryAgainAsksAgain)
{
    plugCorvat()->setVersionRecord(hexBytes("7B 00 00 00 00 00"));
    server.setResponse(kSelect, Response::error(500));
    auto *p = open<RRRRRRVC>();
    const QString failed = L(QStringLiteral("固件服务器的回答无法读取，请稍后点击重试"));
    // The client's resends wait on virtual time.
    const auto failedShown = [&] {
        scheduler.advance(10);
        return !p->noDataView->isHidden() && p->noDataView->text() == failed;
    };
    ASSERT_TRUE(waitFor(failedShown)) << p->noDataView->text().toStdString();
    QCoreApplication::processEvents(); // titles are set on the event loop
    EXPECT_EQ(p->updateBtn->textField->text(), L(QStringLiteral("重试")));
    EXPECT_TRUE(p->tipLb->isHidden());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    // The device's own version stays said.
    EXPECT_TRUE(p->detailLb->text().endsWith(QStringLiteral("V1.23"))) << p->detailLb->text().toStdString();

    // Refresh once the server answers: the list replaces the message.
    serveList({{QStringLiteral("first.dat"), segmentBytes(patternBytes(100, 1), 0x0101), QStringLiteral("2024-02-01")}});
    p->updateBtn->clickHandle();
    ASSERT_TRUE(listShown(1));
    EXPECT_TRUE(p->noDataView->isHidden());
    EXPECT_EQ(p->noDataView->text(), L(QStringLiteral("暂无数据")));
}

// Asking the server for the list is said where the list goes; it covers
// nothing, and the update's warning waits for a list to update from.
TEST_F(LegacyPageTest, TheListCheckIsSaidOnThePageAndCoversNothing)
{
    // The window the overlays cover, as the main window's central area.
    QWidget window;
    window.resize(1000, 700);
    window.show();
    setOverlayHost(&window);
    plugCorvat();
    serveList({});
    auto *p = open<RRRRRRVC>();
    ASSERT_EQ(p->listState(), LegacyReceiverUpdatePage::ListState::Checking);
    EXPECT_FALSE(p->noDataView->isHidden());
    EXPECT_EQ(p->noDataView->text(), L(QStringLiteral("正在检查固件…")));
    EXPECT_TRUE(p->tipLb->isHidden());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_EQ(p->busyCover(), nullptr);
    p->hide();

    // The answer, arriving after the page has gone, covers nothing again.
    ASSERT_TRUE(waitFor([&] { return server.requestsTo(kSelect).size() == 1 && !p->noDataView->isHidden(); }));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    setOverlayHost(nullptr);
}

// The update button works in every state of the list ("Update",
// "Refresh", "Try again") and looks it: drawn in the accent colour, not in
// the greys of a switched-off control, its title at 4.5:1 or more, also
// under the pointer.
TEST_F(LegacyPageTest, TheUpdateButtonLooksAsWorkingAsItIs)
{
    plugCorvat();
    struct Case {
        const char *name;
        std::function<void()> serve;
        QString title;
    };
    const Case cases[] = {
        {"a list", [&] { serveList({{QStringLiteral("a.dat"), corvatSegment("a"), QStringLiteral("2024-01-01")}}); },
         QStringLiteral("更新")},
        {"an empty list", [&] { serveList({}); }, QStringLiteral("刷新")},
        {"no list", [&] { server.setResponse(kSelect, Response::error(500)); }, QStringLiteral("重试")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.serve();
        auto *p = open<RRRRRRVC>();
        ASSERT_TRUE(waitFor([&] {
            scheduler.advance(10);
            QCoreApplication::processEvents();
            return p->listState() != LegacyReceiverUpdatePage::ListState::Checking
                   && p->updateBtn->textField->text() == L(c.title);
        })) << p->updateBtn->textField->text().toStdString();
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(hovered ? "under the pointer" : "idle");
            QEvent move(hovered ? QEvent::Enter : QEvent::Leave);
            QCoreApplication::sendEvent(p->updateBtn, &move);
            QCoreApplication::processEvents();
            const QImage shot = p->grab().toImage();
            const QStringList dim = lowContrastTexts(p->updateBtn, p->updateBtn->grab().toImage());
            EXPECT_TRUE(dim.isEmpty()) << dim.join(QLatin1Char('\n')).toStdString();
            // The fill beside the title, in the page's picture.
            const QPoint inside = p->updateBtn->mapTo(p, QPoint(12, p->updateBtn->height() / 2));
            const QColor fill = shot.pixelColor(inside);
            EXPECT_GT(fill.blue() - fill.red(), 40) << "a grey fill: " << fill.name().toStdString();
            EXPECT_TRUE(p->updateBtn->textField->isEnabled());
        }
        page.reset();
    }
}

TEST_F(LegacyPageTest, TheWriteShowsItsProgressOnTheButton)
{
    // Answers take virtual time, so the write stops part way until time moves.
    plugCorvat()->setLatency(20);
    serveList({{QStringLiteral("first.dat"), corvatSegment(patternBytes(5000, 1), 0x0101) + corvatSegment("tail"),
                QStringLiteral("2024-02-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(1));
    auto *corvat = static_cast<RRRRRRVC *>(page.get());
    p->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return corvat->engine().isUpdating() || !ends.isEmpty(); }));
    ASSERT_TRUE(ends.isEmpty()) << ends[0].second.toStdString();
    // Part way through the write the button shows how far it is.
    scheduler.advance(LegacyReceiverUpdatePage::busyDelayMs + 200);
    QCoreApplication::processEvents();
    const QString title = p->updateBtn->textField->text();
    const QString updating = L(QStringLiteral("更新中"));
    EXPECT_TRUE(title.startsWith(updating + " ") && title.endsWith('%') && title != updating + " 0%")
        << title.toStdString();
    scheduler.advance(60000);
    ASSERT_TRUE(waitFor([&] { return ends.size() == 1; }));
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    QCoreApplication::processEvents();
    EXPECT_EQ(p->updateBtn->textField->text(), L(QStringLiteral("更新")));
    // The page reads the list again after the update; it ends before the test.
    EXPECT_TRUE(waitFor([] { return !Hud::shared()->isLoadingVisible(); }));
}

// The button's title follows the progress as it is shown (whole percents),
// whatever came before: a cover after a run that ended at the same percent,
// a language switch, a write's end.
TEST_F(LegacyPageTest, TheButtonTitleFollowsTheShownPercentThroughEveryChange)
{
    plugCorvat();
    serveList({{QStringLiteral("first.dat"), corvatSegment(patternBytes(100, 1), 0x0101), QStringLiteral("2024-02-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(1));
    const QString before = Localizer::instance()->language();
    const QString other = before == QLatin1String("en") ? QStringLiteral("zh-Hans") : QStringLiteral("en");
    const auto post = [](double v) { return [v] { UpdateProgressCenter::instance()->post(float(v)); }; };
    const auto updating = [](int percent) { return L(QStringLiteral("更新中")) + QStringLiteral(" %1%").arg(percent); };
    struct Step {
        const char *what;
        std::function<void()> act;
        std::function<QString()> shows;
    };
    const Step steps[] = {
        {"the cover comes", [p] { p->setUpdateFinished(false); }, [&] { return updating(0); }},
        {"42 %", post(0.42), [&] { return updating(42); }},
        {"the same percent again", post(0.4204), [&] { return updating(42); }},
        {"the language switched", [&] { Localizer::instance()->setLanguage(other); }, [&] { return updating(42); }},
        {"the next percent", post(0.43), [&] { return updating(43); }},
        {"the language back", [&] { Localizer::instance()->setLanguage(before); }, [&] { return updating(43); }},
        {"the write ends", [p] { p->setUpdateFinished(true); }, [] { return L(QStringLiteral("更新")); }},
        {"a new cover after a run at 0 %", [p] {
             p->setUpdateFinished(false);
             p->setUpdateFinished(true);
             p->setUpdateFinished(false);
         }, [&] { return updating(0); }},
        {"the whole", post(1.0), [&] { return updating(100); }},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(p->updateBtn->textField->text(), step.shows());
    }
    p->setUpdateFinished(true);
    Localizer::instance()->setLanguage(before);
}

TEST_F(LegacyPageTest, CorvatUpdateWritesTheFileAndASecondUpdateOnlyTheNewOne)
{
    auto *receiver = plugCorvat();
    const QByteArray first = patternBytes(5000, 1);
    const QByteArray second = patternBytes(6000, 2);
    serveList({{QStringLiteral("first.dat"), corvatSegment(first, 0x0101) + corvatSegment("tail"), QStringLiteral("2024-02-01")},
               {QStringLiteral("second.dat"), corvatSegment(second, 0x0102), QStringLiteral("2024-01-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(2));

    clickUpdateAndRun();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(receiver->flash().left(first.size()), first);
    EXPECT_EQ(receiver->savedLength(), quint32(first.size()));
    EXPECT_EQ(receiver->savedVersion(), 0x0101u);
    EXPECT_EQ(receiver->restarts(), 1);
    EXPECT_EQ(receiver->configReads(), 1);
    EXPECT_EQ(p->busyCover(), nullptr);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_EQ(p->firmwareArray.size(), 1); // only the first segment of the file

    receiver->clearPackets();
    p->selectRow(1);
    clickUpdateAndRun();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[1].first) << ends[1].second.toStdString();
    EXPECT_EQ(receiver->flash().left(second.size()), second);
    EXPECT_EQ(receiver->savedLength(), quint32(second.size()));
    EXPECT_EQ(receiver->savedVersion(), 0x0102u);
    ASSERT_FALSE(receiver->packets().isEmpty());
    EXPECT_EQ(receiver->commands().first(), 8);
    for (const auto &packet : receiver->packets()) {
        if (packet.header.cmd == 3) {
            EXPECT_EQ(packet.header.totalLen, quint32(second.size()));
        }
    }
}

// An update asked on the Corvat receiver's page is that receiver's: a
// second receiver plugged and shown while the file downloads, or shown
// while it is written, receives nothing (neither the file nor the
// configuration read after the restart); the page's receiver gone before
// the write ends the update as disconnected. The page's receiver back under
// a new id after its restart is the page's again at once (no row clicked),
// never the one shown beside it. The page's receiver gone after the update
// and another plugged, taking the hub's controller left free: the page says
// its receiver went and asks the other nothing.
TEST_F(LegacyPageTest, AnUpdateGoesToThePagesReceiverWhateverIsShownMeanwhile)
{
    enum class When { DuringTheDownload, WhileWriting };
    struct Case {
        const char *name;
        When when;
        bool ownUnplugged;
        bool backUnderANewId = false;
        bool goneThenOtherPlugged = false;
    };
    const Case cases[] = {
        {"another receiver plugged and shown during the download", When::DuringTheDownload, false},
        {"another receiver shown while the file is written", When::WhileWriting, false},
        {"the page's receiver unplugged during the download", When::DuringTheDownload, true},
        {"another receiver shown during the download, the page's back under a new id after its restart",
         When::DuringTheDownload, false, true},
        {"the page's receiver gone after the update, another plugged then", When::WhileWriting, false, false, true},
    };
    const QByteArray image = patternBytes(5000, 4);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto &d : owned)
            if (d->isPlugged())
                unplug(d.get());
        ends.clear();
        auto *own = plugCorvat(QStringLiteral("own"));
        serveList({{QStringLiteral("fw.dat"), corvatSegment(image, 0x0105), QStringLiteral("2024-01-01")}});
        // A device newly listed takes the hub's controller once the one it
        // held went, as the home page under the page gives it (before the
        // page hears of the arrival).
        QObject homePage;
        QObject::connect(&hub, &DeviceHub::USBConnect, &homePage, [this] {
            if (hub.connectedGamepadDevice && !hub.connectedGamepadDevice->isRemoved())
                return;
            for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
                if (const auto g = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data()); g && !g->isRemoved())
                    hub.connectedGamepadDevice = g;
        });
        auto *p = open<RRRRRRVC>();
        ASSERT_TRUE(listShown(1));
        EmulatedCorvatReceiver *other = nullptr;
        const auto showOther = [&] {
            if (!other)
                other = plug(std::make_unique<EmulatedCorvatReceiver>(record(0x6013), 64 * 1024));
            for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
                if (DeviceHub::entryDeviceId(e) == other->info().id)
                    hub.connectedGamepadDevice = hub.entryObjectAs<GamepadDevice>(e.connectedLundenDevice.data());
            ASSERT_TRUE(hub.connectedGamepadDevice);
            ASSERT_EQ(hub.connectedGamepadDevice->deviceId(), other->info().id) << "the other receiver is addressed";
            other->clearPackets();
        };

        p->updateBtn->clickHandle();
        if (c.when == When::DuringTheDownload) {
            showOther();
            if (c.ownUnplugged)
                unplug(own);
        }
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty() || p->engine().isUpdating(); }));
        if (c.when == When::WhileWriting && !c.goneThenOtherPlugged)
            showOther();
        scheduler.advance(60000);
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        ASSERT_EQ(ends.size(), 1);
        if (c.ownUnplugged) {
            EXPECT_FALSE(ends[0].first);
            EXPECT_EQ(ends[0].second, BlockFirmwareEngine::deviceLostText());
        } else {
            EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
            EXPECT_EQ(own->flash().left(image.size()), image);
            EXPECT_EQ(own->restarts(), 1);
            EXPECT_EQ(own->configReads(), 1);
        }
        if (c.backUnderANewId) {
            const qint32 before = own->info().id;
            unplug(own);
            own->setVersionRecord(hexBytes("7D 00 00 00 00 00"));
            backend.plug(own);
            scheduler.advance(1000);
            ASSERT_NE(own->info().id, before);
            EXPECT_EQ(DeviceHub::entryDeviceId(p->currentGDevice), own->info().id)
                << "the page does not serve its receiver back";
            EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.25"))
                << "not the version of the receiver back";
        }
        if (c.goneThenOtherPlugged) {
            unplug(own);
            scheduler.advance(1000);
            HidDeviceInfo info = record(0x6013);
            info.serialNumber = QStringLiteral("other");
            other = plug(std::make_unique<EmulatedCorvatReceiver>(info, 64 * 1024));
            scheduler.advance(1000);
            ASSERT_TRUE(hub.connectedGamepadDevice);
            ASSERT_EQ(hub.connectedGamepadDevice->deviceId(), other->info().id) << "the hub's controller is not the other";
            EXPECT_NE(DeviceHub::entryDeviceId(p->currentGDevice), other->info().id)
                << "the page serves the receiver plugged after its own went";
            EXPECT_TRUE(p->outcomeLb->isVisibleTo(p));
            EXPECT_EQ(p->outcomeLb->text(), L(BlockFirmwareEngine::deviceLostText()));
        }
        ASSERT_TRUE(other);
        EXPECT_TRUE(other->packets().isEmpty()) << "the other receiver was written";
        EXPECT_EQ(other->restarts(), 0);
        EXPECT_EQ(other->configReads(), 0);
        page.reset();
    }
}

// A keyboard beside the receiver, the one the hub addresses as the page
// opens, answers in a bootloader's words (a block written, the save done,
// a flash read) while the receiver's file is written: the answers stay the
// keyboard's (whoever heard that keyboard's boot answers before still
// does), and the update's progress and end are the receiver's own.
TEST_F(LegacyPageTest, AKeyboardBesideAnsweringInBootWordsLeavesTheUpdateToItsReceiver)
{
    const QByteArray image = patternBytes(5000, 6);
    for (const char *emulator : {"pavlin-keyboard", "norrow-keyboard"}) {
        SCOPED_TRACE(emulator);
        for (const auto &d : owned)
            if (d->isPlugged())
                unplug(d.get());
        ends.clear();
        EmulatedDevice *keyboard = plug(DeviceEmulators::make(QString::fromLatin1(emulator)));
        ASSERT_NE(keyboard, nullptr);
        scheduler.advance(1000);
        auto *own = plugCorvat();
        std::shared_ptr<PavlinKBDevice> keyboardObject;
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (const auto k = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()))
                keyboardObject = k;
        ASSERT_TRUE(keyboardObject) << "the keyboard was not listed";
        hub.connectedPavlinKBDevice = keyboardObject;
        QList<int> heardByKeyboardsOwn;
        hub.setBootAnswerHandler(keyboardObject->deviceId(), [&](int command, quint16, const QByteArray &) {
            heardByKeyboardsOwn.append(command);
        });
        serveList({{QStringLiteral("fw.dat"), corvatSegment(image, 0x0105), QStringLiteral("2024-01-01")}});
        auto *p = open<RRRRRRVC>();
        ASSERT_TRUE(listShown(1));

        p->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty() || p->engine().isUpdating(); }));
        ASSERT_TRUE(ends.isEmpty());
        scheduler.advance(20);
        const QList<int> answered = {3, 0xC4, 5};
        for (const int command : answered)
            hub.answerBoot(keyboardObject->deviceId(), command, 0, {});
        EXPECT_EQ(heardByKeyboardsOwn, answered) << "the keyboard's answers were taken from whoever heard them";
        scheduler.advance(60000);
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
        EXPECT_EQ(own->flash().left(image.size()), image);
        EXPECT_EQ(own->restarts(), 1);
        EXPECT_EQ(keyboard->stateChangingRequests(), 0) << "the keyboard beside was written";
        page.reset();
        hub.setBootAnswerHandler(keyboardObject->deviceId(), nullptr);
        hub.connectedPavlinKBDevice = nullptr;
    }
}

TEST_F(LegacyPageTest, CorvatPageStoresTheReceiverInformation)
{
    struct Case {
        const char *reply;
        KeyboardConfig stored;
    };
    const Case cases[] = {{"07 7B 00 01 00 02", KeyboardConfig{7, 0x0001007B, 2}},
                          {"07 7B 00 01 00", KeyboardConfig{}}};
    plugCorvat();
    serveList({});
    open<RRRRRRVC>();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reply);
        KSaveKeyData::shared().keyboardReceiverConfig.reset();
        ASSERT_TRUE(hub.handlerPavlinReceiverVerisonInfo);
        hub.handlerPavlinReceiverVerisonInfo(hexBytes(c.reply));
        EXPECT_EQ(KSaveKeyData::shared().keyboardReceiverConfig, c.stored);
    }
}

struct FailCase {
    const char *name;
    std::function<void(EmulatedCorvatReceiver *, FirmwareTestServer &)> arrange;
    QString message;
    // The file listed and served, when not a sound one.
    QByteArray file = {};
    // The receiver unplugged for good before the click.
    bool receiverGone = false;
};

class LegacyPageFailTest : public LegacyPageTest, public ::testing::WithParamInterface<FailCase>
{
};

TEST_P(LegacyPageFailTest, AFailedUpdateEndsUncoveredAndCanBeRetried)
{
    const FailCase &c = GetParam();
    auto *receiver = plugCorvat();
    const QByteArray file = c.file.isEmpty() ? corvatSegment(patternBytes(9000)) : c.file;
    serveList({{QStringLiteral("fw.dat"), file, QStringLiteral("2024-01-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(1));
    c.arrange(receiver, server);
    if (c.receiverGone) {
        unplug(receiver);
        scheduler.advance(1000);
    }
    clickUpdateAndRun();
    QCoreApplication::processEvents(); // titles are set on the event loop
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, c.message);
    EXPECT_EQ(p->outcomeLb->text(), L(c.message)) << "the page says another end";
    EXPECT_FALSE(p->isUpdating());
    EXPECT_EQ(p->busyCover(), nullptr);
    EXPECT_EQ(p->updateBtn->textField->text(), L(QStringLiteral("更新")));
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_EQ(receiver->restarts(), 0);
    if (c.message == BlockFirmwareEngine::otherModelText()) {
        EXPECT_EQ(receiver->count(4) + receiver->count(3), 0) << "erased or written";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, LegacyPageFailTest,
    ::testing::Values(
        FailCase{"ReceiverSilent", [](EmulatedCorvatReceiver *r, FirmwareTestServer &) { r->setSilent(true); },
                 BlockFirmwareEngine::noAnswerText()},
        FailCase{"ReceiverStopsMidWrite",
                 [](EmulatedCorvatReceiver *r, FirmwareTestServer &) { r->stopAnsweringAfter(30); },
                 BlockFirmwareEngine::noAnswerText()},
        FailCase{"ReceiverRemoved",
                 [](EmulatedCorvatReceiver *r, FirmwareTestServer &) { r->unplugAfterWrites(20); },
                 BlockFirmwareEngine::deviceLostText()},
        FailCase{"DownloadFails",
                 [](EmulatedCorvatReceiver *, FirmwareTestServer &s) {
                     s.setResponse(QStringLiteral("/files/fw.dat"), Response::error(404));
                 },
                 QStringLiteral("固件下载失败，请稍后重试")},
        // The receiver gone for good: said so, whatever the download would
        // have done.
        FailCase{"ReceiverGoneBeforeTheClick",
                 [](EmulatedCorvatReceiver *, FirmwareTestServer &s) {
                     s.setResponse(QStringLiteral("/files/fw.dat"), Response::error(404));
                 },
                 BlockFirmwareEngine::deviceLostText(), {}, true},
        // Size and checksum match the list; the header does not.
        FailCase{"SegmentRunsPastTheFile", [](EmulatedCorvatReceiver *, FirmwareTestServer &) {},
                 QStringLiteral("固件文件无效"), corvatSegment(patternBytes(9000), 0x0102, 9001)},
        FailCase{"ShorterThanAHeader", [](EmulatedCorvatReceiver *, FirmwareTestServer &) {},
                 QStringLiteral("固件文件无效"), QByteArray(27, '\x01')},
        // A file whose header names another product is written nowhere.
        FailCase{"FileForAnotherModel", [](EmulatedCorvatReceiver *, FirmwareTestServer &) {},
                 BlockFirmwareEngine::otherModelText(), segmentBytes(patternBytes(9000), 0x0102, 0x7777)}),
    [](const ::testing::TestParamInfo<FailCase> &info) { return std::string(info.param.name); });

// A file from disk, chosen with the page's button or dropped on the page,
// is written as a listed one; a file that is not firmware is said so.
TEST_F(LegacyPageTest, AChosenOrDroppedFileIsWrittenAndJunkIsSaidSo)
{
    auto *receiver = plugCorvat();
    serveList({});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(waitFor([&] { return p->listState() == LegacyReceiverUpdatePage::ListState::Shown; }));
    EXPECT_TRUE(p->localFileBtn->isVisibleTo(p));
    EXPECT_EQ(p->localFileBtn->textField->text(), L(QStringLiteral("选择本地固件")));

    QTemporaryDir dir;
    const auto fileWith = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const auto drop = [&](const QString &path) {
        auto *mime = new QMimeData;
        mime->setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p, &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(400, 300), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(p, &dropped);
        delete mime;
    };

    // Junk, dropped: said on the page, nothing written.
    drop(fileWith(QStringLiteral("notes.txt"), QByteArray("these are not firmware bytes at all, only text")));
    ASSERT_EQ(ends.size(), 1);
    EXPECT_FALSE(ends[0].first);
    EXPECT_EQ(ends[0].second, QStringLiteral("固件文件无效"));
    EXPECT_EQ(p->outcomeLb->text(), L(QStringLiteral("固件文件无效")));
    EXPECT_TRUE(receiver->packets().isEmpty());

    // Firmware, chosen with the button: written.
    const QByteArray image = patternBytes(5000, 3);
    const QString good = fileWith(QStringLiteral("fw.dat"), corvatSegment(image, 0x0105));
    p->fileChooser = [good](QWidget *, std::function<void(const QString &)> chosen) { chosen(good); };
    p->localFileBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return p->engine().isUpdating() || ends.size() > 1; }));
    scheduler.advance(60000);
    ASSERT_TRUE(waitFor([&] { return ends.size() == 2; }));
    EXPECT_TRUE(ends[1].first) << ends[1].second.toStdString();
    EXPECT_EQ(receiver->flash().left(image.size()), image);

    // Dropped: written again. A folder is not taken.
    receiver->clearPackets();
    drop(good);
    ASSERT_TRUE(waitFor([&] { return p->engine().isUpdating() || ends.size() > 2; }));
    scheduler.advance(60000);
    ASSERT_TRUE(waitFor([&] { return ends.size() == 3; }));
    EXPECT_TRUE(ends[2].first) << ends[2].second.toStdString();
    auto *folder = new QMimeData;
    folder->setUrls({QUrl::fromLocalFile(dir.path())});
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, folder, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(p, &enter);
    EXPECT_FALSE(enter.isAccepted());
    delete folder;
}

TEST_F(LegacyPageTest, ASecondClickDuringAnUpdateIsRefused)
{
    auto *receiver = plugCorvat();
    receiver->setLatency(5); // the write outlasts the busy delay
    serveList({{QStringLiteral("fw.dat"), corvatSegment(patternBytes(9000)), QStringLiteral("2024-01-01")}});
    auto *p = open<RRRRRRVC>();
    ASSERT_TRUE(listShown(1));
    p->updateBtn->clickHandle();
    ASSERT_TRUE(waitFor([&] { return p->engine().isUpdating(); }));
    scheduler.advance(RRRRRRVC::busyDelayMs);
    QCoreApplication::processEvents(); // titles are set on the event loop
    EXPECT_NE(p->busyCover(), nullptr);
    // "Updating" and how far the write is.
    EXPECT_TRUE(p->updateBtn->textField->text().startsWith(L(QStringLiteral("更新中"))));
    const int downloads = int(server.requestsTo(QStringLiteral("/files/fw.dat")).size());
    p->updateBtn->clickHandle();
    EXPECT_FALSE(p->startUpdateFromFile(QStringLiteral("/nonexistent")));
    scheduler.advance(60000);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first);
    EXPECT_EQ(receiver->restarts(), 1);
    EXPECT_EQ(int(server.requestsTo(QStringLiteral("/files/fw.dat")).size()), downloads);
}

TEST_F(LegacyPageTest, OlderReceiverPageAsksTheServerForTheKindsFirmware)
{
    struct Case {
        DeviceType kind;
        const char *type;
    };
    const Case cases[] = {{DeviceType::ObrinReceiver, "92"},
                          {DeviceType::MerrowXbox, "79"},
                          {DeviceType::S_WendleBleAdapterBoot, "103"}};
    serveList({});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        server.clearRequests();
        AllDeviceModel e;
        e.device = c.kind;
        KDeviceManager::shared().setDevices({e});
        setKind(c.kind);
        open<ReceiverUpdateOldFuncVC>();
        ASSERT_TRUE(waitFor([&] { return !server.requestsTo(kSelect).isEmpty(); }));
        const auto body = QJsonDocument::fromJson(server.requestsTo(kSelect).first().body).object();
        EXPECT_EQ(body.value(QStringLiteral("firmware_type")).toString(), QString::fromLatin1(c.type));
    }
}

TEST_F(LegacyPageTest, ReceiverVersionTexts)
{
    struct Case {
        QString beta;
        QString suffix;
    };
    const Case cases[] = {{"0", ""}, {"", ""}, {"x", ""}, {"2", " beta 2"}, {"+3", " beta +3"}, {"-1", ""}};
    auto *p = open<ReceiverUpdateOldFuncVC>();
    for (const Case &c : cases) {
        p->showReceiverVersion(QStringLiteral("V1.08"), c.beta);
        EXPECT_EQ(p->detailLb->text(), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.08") + c.suffix)
            << c.beta.toStdString();
    }
}

TEST_F(LegacyPageTest, WendleAdapterUpdateButtonOnlyOpensTheGuide)
{
    AllDeviceModel e;
    e.device = DeviceType::S_WendleBleAdapter;
    KDeviceManager::shared().setDevices({e});
    setKind(DeviceType::S_WendleBleAdapter);
    serveList({{QStringLiteral("fw.dat"), corvatSegment("x"), QStringLiteral("2024-01-01")}});
    int guides = 0;
    ReceiverUpdateOldFuncVC::wendleGuideFactory = [&](QWidget *) {
        ++guides;
        return new QWidget;
    };
    auto *p = open<ReceiverUpdateOldFuncVC>();
    ASSERT_TRUE(listShown(1));
    p->updateBtn->clickHandle();
    ReceiverUpdateOldFuncVC::wendleGuideFactory = nullptr;
    EXPECT_EQ(guides, 1);
    EXPECT_FALSE(p->isUpdating());
    EXPECT_TRUE(server.requestsTo(QStringLiteral("/files/fw.dat")).isEmpty());
}

// The 44-byte controller information of a receiver's 0xC0 reply.
QByteArray receiverInfo()
{
    QByteArray b = hexBytes("2A 90 00 00 96 00 00 00 11 00 00 00 22 00 00 00 33 00 00 00");
    b += QByteArray(16, '\0');
    b += hexBytes("1C 40 01 08 34 40 01 08");
    return b;
}

// A file of two images for the receiver's two flash areas.
QByteArray twoImageFile(const QByteArray &a, const QByteArray &b, quint32 version)
{
    FIRMWARE_HEADER_T h1;
    h1.version = version;
    h1.desAddress = 0x08008000;
    h1.desLen = quint32(a.size());
    FIRMWARE_HEADER_T h2 = h1;
    h2.desAddress = 0x08010000;
    h2.desLen = quint32(b.size());
    return h1.toBytes() + a + h2.toBytes() + b;
}

TEST_F(LegacyPageTest, OlderReceiverIsUpdatedThroughTheReceiverProtocolAndASecondUpdateWritesOnlyTheNewFile)
{
    auto *rx = plug(std::make_unique<EmulatedReceiver>(record(0x902A)));
    rx->setVersionByte(108, 3);
    rx->setGamepadInfo(receiverInfo());
    setKind(DeviceType::ObrinReceiver);
    const QByteArray a1 = patternBytes(300, 1), b1 = patternBytes(120, 2);
    const QByteArray a2 = patternBytes(200, 3), b2 = patternBytes(90, 4);
    serveList({{QStringLiteral("one.dat"), twoImageFile(a1, b1, 0x0105), QStringLiteral("2024-02-01")},
               {QStringLiteral("two.dat"), twoImageFile(a2, b2, 0x0106), QStringLiteral("2024-01-01")}});
    QList<float> progress;
    QObject listener;
    QObject::connect(UpdateProgressCenter::instance(), &UpdateProgressCenter::valueDidChange, &listener,
                     [&](float v) { progress.append(v); });
    auto *p = open<ReceiverUpdateOldFuncVC>();
    ASSERT_TRUE(listShown(2));
    scheduler.advance(10);
    EXPECT_EQ(p->titleLb->text(), L(QStringLiteral("Obrin 蓝牙接收器")));
    EXPECT_TRUE(p->detailLb->text().startsWith(L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.08")))
        << p->detailLb->text().toStdString();

    const auto update = [&] {
        const qsizetype before = ends.size();
        p->updateBtn->clickHandle();
        ASSERT_TRUE(waitFor([&] { return ends.size() > before || hub.receiverManager().isUpdating(); }));
        scheduler.advance(30000);
        QCoreApplication::processEvents();
    };
    update();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
    EXPECT_EQ(rx->flashAt(0x08008000, a1.size()), a1);
    EXPECT_EQ(p->busyCover(), nullptr);
    ASSERT_FALSE(progress.isEmpty());
    // Bytes written over the file's size, headers included.
    EXPECT_FLOAT_EQ(progress.last(), float(300 + 120) / float(2 * 28 + 300 + 120));

    rx->clearRecorded();
    p->selectRow(1);
    update();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_TRUE(ends[1].first) << ends[1].second.toStdString();
    EXPECT_EQ(rx->flashAt(0x08008000, a2.size()), a2);
    EXPECT_EQ(p->firmwareArray.size(), 2);
    // Only the new file's two images went out: no chunk of the first file.
    int chunks = 0;
    for (const QByteArray &r : rx->outputReports())
        chunks += quint8(r.at(1)) == 3 ? 1 : 0;
    EXPECT_EQ(chunks, (200 + 45) / 46 + (90 + 45) / 46);
}

TEST(LegacyReceiverPages, RegistersBothPages)
{
    registerLegacyReceiverPages();
    EXPECT_TRUE(PageFactory::isRegistered(QStringLiteral("RRRRRRVC")));
    EXPECT_TRUE(PageFactory::isRegistered(QStringLiteral("ReceiverUpdateOldFuncVC")));
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("RRRRRRVC")));
    EXPECT_NE(dynamic_cast<RRRRRRVC *>(page.get()), nullptr);
}

} // namespace
