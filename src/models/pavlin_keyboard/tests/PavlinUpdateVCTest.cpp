// The Pavlin firmware page opened from the home page's carousel for the
// emulated keyboard on its cable and behind its receiver: device rows,
// versions, firmware lists, an update through the page and refused files.

#include "app/ShellHarness.h"
#include "update/FirmwareListServing.h"

#include "models/pavlin_keyboard/PavlinUpdateVC.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/DataManagerFamily.h"
#include "device/DeviceHub.h"
#include "device/DeviceLine.h"
#include "device/PavlinKBDevice.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "keyboard/KeyboardEdition.h"
#include "emulator/FirmwareTestServer.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "update/BlockFirmwareEngine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <algorithm>

namespace {

const QString kSelect = QStringLiteral("/restapi/link/v1/client/firmware/select");

QByteArray pavlinFileOf(const QByteArray &data, quint32 desLen)
{
    FIRMWARE_HEADER_T h;
    h.version = 0x10064;
    h.desLen = desLen;
    return h.toBytes() + data;
}

QByteArray patternOf(qsizetype n, int seed)
{
    QByteArray b(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        b[i] = char((i * 13 + seed) & 0xFF);
    return b;
}

class PavlinUpdateFromHome : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KSaveKeyData::shared().keyboardConfig.reset();
        KSaveKeyData::shared().keyboardReceiverConfig.reset();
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
        h.reset();
        forgetServer();
        VirtualTimeTest::TearDown();
    }

    EmulatedPavlinFlashKeyboard *plug(const char *emulator)
    {
        auto *d = qobject_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(QString::fromLatin1(emulator)));
        d->setVersionRecords(hexBytes("00 7B 00 00 00 01"), hexBytes("00 2C 01 00 00 02"));
        h->plug(d);
        h->settle(2000);
        return d;
    }
    PavlinUpdateVC *openFromCard()
    {
        if (!h->showOnCarousel(DeviceType::PavlinKeyBoard))
            return nullptr;
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<PavlinUpdateVC *>(h->home()->currentChildViewController.data());
    }
    // Turns the carousel to the card of `d` (one of two of a kind too).
    bool showCardOf(const EmulatedDevice *d, qint64 settleMs = 1000)
    {
        const QList<HomeEntry> cards = h->home()->devices;
        const auto card = std::find_if(cards.begin(), cards.end(),
                                       [d](const HomeEntry &e) { return e.deviceId == d->info().id; });
        if (card == cards.end())
            return false;
        const auto nth =
            std::count_if(cards.begin(), card, [card](const HomeEntry &e) { return e.device == card->device; });
        return h->showOnCarousel(card->device, int(nth), settleMs) &&
               h->home()->configView->model.deviceId == d->info().id;
    }
    // The firmware page opened from the card of `d`.
    PavlinUpdateVC *openFromCardOf(const EmulatedDevice *d)
    {
        if (!showCardOf(d))
            return nullptr;
        QTest::mouseClick(h->home()->configView->upgradeBtn, Qt::LeftButton);
        h->settle();
        return qobject_cast<PavlinUpdateVC *>(h->home()->currentChildViewController.data());
    }
    // The program-wide addressing turned to `d` (the hub's keyboard slot and
    // the shown kind its), the card and the page left as they are.
    bool address(const EmulatedDevice *d, DeviceType kind)
    {
        DeviceHub *hub = h->hub.deviceHub();
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (DeviceHub::entryDeviceId(e) == d->info().id)
                hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        KDeviceManager::shared().setConnectedDevice(kind);
        return hub->connectedPavlinKBDevice && hub->connectedPavlinKBDevice->deviceId() == d->info().id;
    }
    bool waitFor(const std::function<bool()> &done) { return h->settleUntil(done); }
    QString firmwareType() const
    {
        const auto requests = server.requestsTo(kSelect);
        if (requests.isEmpty())
            return {};
        return QJsonDocument::fromJson(requests.last().body).object().value(QStringLiteral("firmware_type")).toString();
    }
    // Whether the keyboard received the version query `cmd` (81 04 cmd, zeros).
    static bool queried(const EmulatedDevice *d, quint8 cmd)
    {
        const QByteArray q = QByteArray::fromHex("8104") + char(cmd);
        for (const QByteArray &r : d->outputReports())
            if (r.startsWith(q) && r.mid(q.size()).count('\0') == r.size() - q.size())
                return true;
        return false;
    }

    static QString versionTextOf(int hundredths)
    {
        return L(QStringLiteral("当前固件版本")) + QStringLiteral("V") + QString::asprintf("%.2f", hundredths / 100.0);
    }

    FirmwareTestServer server;
    std::unique_ptr<ShellHarness> h;
};

} // namespace

// Behind its receiver the keyboard and the receiver both get a row, keyboard
// first; row 0 asks the keyboard (0x0A, firmware type 80), any other row
// the receiver (0x0C, 81). Each shows its own version.
TEST_F(PavlinUpdateFromHome, RowsChooseTheDeviceItsVersionAndItsFirmwareList)
{
    serveFirmwareList(server, {{QStringLiteral("old.dat"), pavlinFileOf("ab", 2), QStringLiteral("2023-01-01")},
                               {QStringLiteral("new.dat"), pavlinFileOf("cd", 2), QStringLiteral("2024-01-01")}});
    EmulatedPavlinFlashKeyboard *d = plug("pavlin-receiver-linked");
    d->clearRecorded();
    PavlinUpdateVC *page = openFromCard();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return page->rows().size() == 2 && !page->detailLb->text().isEmpty(); }));
    ASSERT_EQ(page->leftTb->datas.size(), 2);
    EXPECT_EQ(page->leftTb->datas[0].normal, QStringLiteral("JP_OutLineNormal"));
    EXPECT_EQ(page->leftTb->datas[1].normal, QStringLiteral("JP_USBOutLineNormal"));
    const QString prefix = L(QStringLiteral("当前固件版本"));
    struct Case {
        int row;
        DeviceType kind;
        const char *firmwareType;
        quint8 query;
        QString version;
    };
    const Case cases[] = {
        {0, DeviceType::PavlinKeyBoard, "80", 0x0A, prefix + QStringLiteral("V1.23")},
        {1, DeviceType::PavlinKeyBoardReceiver, "81", 0x0C, prefix + QStringLiteral("V3.00")},
        {0, DeviceType::PavlinKeyBoard, "80", 0x0A, prefix + QStringLiteral("V1.23")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.row);
        d->clearRecorded();
        page->selectDevice(c.row);
        ASSERT_TRUE(waitFor([&] { return firmwareType() == QLatin1String(c.firmwareType) && page->rows().size() == 2; }));
        h->settle(200);
        EXPECT_EQ(page->deviceType(), c.kind);
        EXPECT_EQ(page->detailLb->text(), c.version);
        EXPECT_TRUE(queried(d, c.query));
        EXPECT_TRUE(queried(d, 0x08)); // key reports off first
        EXPECT_EQ(page->datas[0].firmwareKey, QStringLiteral("new.dat"));
        EXPECT_TRUE(page->datas[0].isSelect);
    }
    EXPECT_FALSE(page->titleLb->text().isEmpty());
    EXPECT_NE(page->titleLb->text(), L(QStringLiteral("Pavlin Tarvo 机械键盘接收器")));
    page->selectDevice(1);
    h->settle(200);
    EXPECT_EQ(page->titleLb->text(), L(QStringLiteral("Pavlin Tarvo 机械键盘接收器")));
}

// The chosen file is downloaded from the server and written through the
// page (kind 6 behind the receiver, as that receiver's own link answer
// says: another receiver beside without a keyboard says nothing of it);
// the page closes 0.1 s after a success. Files that cannot be written are
// refused with a message and nothing is sent; the page stays, idle.
TEST_F(PavlinUpdateFromHome, AnUpdateThroughThePageAndRefusedFiles)
{
    const QByteArray data = patternOf(2 * 4096 + 100, 7);
    struct Case {
        const char *name;
        const char *emulator;
        QByteArray file;
        bool success;
        quint8 kind;
        // A second Pavlin receiver plugged beside, no keyboard behind it.
        bool receiverBeside = false;
    };
    const Case cases[] = {
        {"on its cable", "pavlin-keyboard", pavlinFileOf(data, quint32(data.size())), true, 5},
        {"behind its receiver", "pavlin-receiver-linked", pavlinFileOf(data, quint32(data.size())), true, 6},
        {"behind its receiver, another receiver beside", "pavlin-receiver-linked",
         pavlinFileOf(data, quint32(data.size())), true, 6, true},
        {"desLen beyond the data", "pavlin-keyboard", pavlinFileOf(data, quint32(data.size()) + 1), false, 0},
        {"under the header", "pavlin-keyboard", pavlinFileOf(data, 10).left(20), false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), c.file, QStringLiteral("2024-01-01")}});
        EmulatedPavlinFlashKeyboard *d = plug(c.emulator);
        EmulatedPavlinFlashKeyboard *beside = nullptr;
        if (c.receiverBeside) {
            beside = qobject_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(QStringLiteral("pavlin-receiver-linked")));
            beside->setKeyboardLinked(false);
            h->plug(beside);
            h->settle(3000); // both receivers polled and answered
        }
        QPointer<PavlinUpdateVC> page = openFromCard();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        page->updateBtn->clickHandle();
        EXPECT_TRUE(KSaveKeyData::shared().isUpdateStatus);
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        ASSERT_EQ(ends.size(), 1);
        EXPECT_EQ(ends[0].first, c.success);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        if (c.success) {
            EXPECT_EQ(d->firmware().flash().left(data.size()), data);
            EXPECT_EQ(d->firmware().kinds(), QSet<quint8>{c.kind});
            if (beside)
                EXPECT_TRUE(beside->firmware().commands().isEmpty()) << "the receiver beside was written";
            // The page closes itself once written.
            h->settle(200);
            EXPECT_TRUE(page.isNull() || h->home()->currentChildViewController.data() != page.data());
        } else {
            EXPECT_EQ(ends[0].second, BlockFirmwareEngine::invalidFileText());
            EXPECT_TRUE(d->firmware().commands().isEmpty());
            h->settle(1000);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->busyCover(), nullptr);
            EXPECT_FALSE(page->isUpdating());
            page->dismiss();
        }
        h->settle();
        h->unplug(d);
        if (beside)
            h->unplug(beside);
        h->settle();
    }
}

// An update asked on a Pavlin's page is that keyboard's, whatever card is
// shown by the time it is written: another Pavlin plugged and shown
// between the page's opening and the click, or a SNorrow plugged and shown
// while the file downloads, receives none of it and the page's keyboard
// holds the file; the page's keyboard unplugged during the download ends
// the update as disconnected, nothing written to the keyboard shown then.
TEST_F(PavlinUpdateFromHome, AnUpdateGoesToThePagesKeyboardWhateverIsShownMeanwhile)
{
    enum class When { BeforeTheClick, DuringTheDownload };
    struct Case {
        const char *name;
        const char *other;
        DeviceType otherKind;
        When when;
        bool ownUnplugged;
    };
    const Case cases[] = {
        {"another Pavlin plugged and shown before the click", "pavlin-keyboard", DeviceType::PavlinKeyBoard,
         When::BeforeTheClick, false},
        {"a SNorrow plugged and shown during the download", "norrow-keyboard", DeviceType::S_NorrowKeyBoard,
         When::DuringTheDownload, false},
        {"the page's keyboard unplugged during the download, another Pavlin shown", "pavlin-keyboard",
         DeviceType::PavlinKeyBoard, When::DuringTheDownload, true},
    };
    const QByteArray data = patternOf(4096 + 100, 11);
    const QByteArray file = pavlinFileOf(data, quint32(data.size()));
    // The program-wide addressing turned to the emulated device `d` (the
    // hub's keyboard slot and the shown kind its), the page left open.
    const auto address = [&](const EmulatedDevice *d, DeviceType kind) {
        DeviceHub *hub = h->hub.deviceHub();
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (DeviceHub::entryDeviceId(e) == d->info().id)
                hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        KDeviceManager::shared().setConnectedDevice(kind);
        return hub->connectedPavlinKBDevice && hub->connectedPavlinKBDevice->deviceId() == d->info().id;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The file comes in two pieces 300 ms apart: the other device is
        // shown while it downloads.
        serveFirmwareList(server, {{QStringLiteral("fw.dat"), file, QStringLiteral("2024-01-01")}});
        if (c.when == When::DuringTheDownload)
            server.setResponse(QStringLiteral("/files/fw.dat"),
                               FirmwareTestServer::Response::drip(file, file.size() / 2 + 1, 300));
        EmulatedPavlinFlashKeyboard *own = plug("pavlin-keyboard");
        QPointer<PavlinUpdateVC> page = openFromCard();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->rows().size() == 1; }));
        EmulatedDevice *other = h->makeDevice(QString::fromLatin1(c.other));
        if (auto *pavlin = qobject_cast<EmulatedPavlinFlashKeyboard *>(other))
            pavlin->setVersionRecords(hexBytes("00 7B 00 00 00 01"), hexBytes("00 2C 01 00 00 02"));
        const auto showOther = [&] {
            h->plug(other);
            h->settle(2000);
            ASSERT_TRUE(address(other, c.otherKind)) << "the other keyboard is addressed";
            other->clearRecorded();
        };
        if (c.when == When::BeforeTheClick)
            showOther();
        ASSERT_TRUE(page);
        QObject listener;
        QList<std::pair<bool, QString>> ends;
        QObject::connect(page, &LegacyReceiverUpdatePage::updateEnded, &listener,
                         [&](bool ok, const QString &m) { ends.append({ok, m}); });
        page->updateBtn->clickHandle();
        if (c.when == When::DuringTheDownload) {
            showOther();
            if (c.ownUnplugged) {
                h->unplug(own);
                h->settle();
            }
        }
        ASSERT_TRUE(waitFor([&] { return !ends.isEmpty(); }));
        h->settle(200);
        ASSERT_EQ(ends.size(), 1);
        if (c.ownUnplugged) {
            EXPECT_FALSE(ends[0].first);
            EXPECT_EQ(ends[0].second, BlockFirmwareEngine::deviceLostText());
        } else {
            EXPECT_TRUE(ends[0].first) << ends[0].second.toStdString();
            EXPECT_EQ(own->firmware().flash().left(data.size()), data);
        }
        QStringList sent;
        for (const QByteArray &r : other->outputReports())
            if (r.startsWith(QByteArray::fromHex("8105")) || r.startsWith(QByteArray::fromHex("8106")))
                sent << QString::fromLatin1(r.left(20).toHex());
        EXPECT_TRUE(sent.isEmpty()) << "the other keyboard was sent the update: " << sent.join(u' ').toStdString();
        if (auto *pavlin = qobject_cast<EmulatedPavlinFlashKeyboard *>(other))
            EXPECT_TRUE(pavlin->firmware().commands().isEmpty()) << "the other Pavlin was written";
        if (page)
            page->dismiss();
        h->settle();
        if (!c.ownUnplugged)
            h->unplug(own);
        h->unplug(other);
        h->settle();
    }
}

// The page's key-report switch as it asks its keyboard's version goes to
// the keyboard the page serves, in a turn of that keyboard's line, whichever
// keyboard the hub addresses as the row is chosen: while another family's
// turn is out on the keyboard, nothing of the page's goes until that turn
// ends, then the switch, then the version read. The keyboard beside (a
// SNorrow or another Pavlin, addressed or not) is sent no switch.
TEST_F(PavlinUpdateFromHome, ItsKeyReportSwitchGoesToItsKeyboardInTurn)
{
    struct Case {
        const char *name;
        const char *beside;
        DeviceType besideKind;
        // The row chosen again on the open page with the beside addressed.
        bool besideAddressed;
    };
    const Case cases[] = {
        {"the page opened, a SNorrow beside", "norrow-keyboard", DeviceType::S_NorrowKeyBoard, false},
        {"its row chosen with a SNorrow beside addressed", "norrow-keyboard", DeviceType::S_NorrowKeyBoard, true},
        {"its row chosen with another Pavlin beside addressed", "pavlin-keyboard", DeviceType::PavlinKeyBoard, true},
    };
    const auto lastOf = [](const EmulatedDevice *d, const QByteArray &prefix) -> qsizetype {
        const QList<QByteArray> written = d->outputReports();
        for (qsizetype i = written.size() - 1; i >= 0; --i)
            if (written[i].startsWith(prefix))
                return i;
        return -1;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedPavlinFlashKeyboard *d = plug("pavlin-keyboard");
        EmulatedDevice *beside = h->makeDevice(QString::fromLatin1(c.beside));
        if (auto *pavlin = qobject_cast<EmulatedPavlinFlashKeyboard *>(beside))
            pavlin->setVersionRecords(hexBytes("00 99 01 00 00 06"), hexBytes("00 2C 01 00 00 02"));
        h->plug(beside);
        h->settle(2000);
        const std::shared_ptr<DeviceLine> line = h->hub.deviceHub()->line(d->info().id);
        QPointer<PavlinUpdateVC> page;
        DeviceLine::Turn other = 0;
        if (!c.besideAddressed) {
            other = line->ask(DataManagerFamily::Controller, [](DeviceLine::Turn) {});
            d->clearRecorded();
            beside->clearRecorded();
            page = openFromCardOf(d);
            ASSERT_TRUE(page);
        } else {
            page = openFromCardOf(d);
            ASSERT_TRUE(page);
            h->settle(2000);
            ASSERT_TRUE(address(beside, c.besideKind));
            other = line->ask(DataManagerFamily::Controller, [](DeviceLine::Turn) {});
            d->clearRecorded();
            beside->clearRecorded();
            page->selectDevice(0);
        }
        h->settle(2000);
        EXPECT_TRUE(d->outputReports().isEmpty()) << "written while another family's turn was out";
        EXPECT_LT(lastOf(beside, QByteArray::fromHex("810408")), 0) << "the keyboard beside was switched";
        line->end(other);
        h->settle(3000);
        const qsizetype off = lastOf(d, QByteArray::fromHex("81040800"));
        EXPECT_GE(off, 0) << "its keyboard was not switched";
        EXPECT_LT(off, lastOf(d, QByteArray::fromHex("81040A")));
        EXPECT_LT(lastOf(beside, QByteArray::fromHex("810408")), 0) << "the keyboard beside was switched";
        EXPECT_TRUE(line->isFree());
        page->dismiss();
        h->settle();
        h->unplug(beside);
        h->unplug(d);
        h->settle();
    }
}

// The page's version read goes to the page's keyboard, taken as the row is
// chosen, whichever keyboard the hub addresses by then: another Pavlin or a
// SNorrow addressed after the page opened is sent no version request, and
// the page shows its own keyboard's version. Another keyboard's version
// answer while the read waits for its own neither ends the read (its turn
// on the keyboard's line stays out) nor fills the page.
TEST_F(PavlinUpdateFromHome, ItsVersionReadIsItsKeyboardsWhateverIsAddressedMeanwhile)
{
    struct Case {
        const char *name;
        const char *other;
        DeviceType otherKind;
        bool otherAnswers; // the other's version answer comes while the read is out
    };
    const Case cases[] = {
        {"another Pavlin addressed before the row is chosen", "pavlin-keyboard", DeviceType::PavlinKeyBoard, false},
        {"a SNorrow addressed before the row is chosen", "norrow-keyboard", DeviceType::S_NorrowKeyBoard, false},
        {"another Pavlin's version answer while the read is out", "pavlin-keyboard", DeviceType::PavlinKeyBoard,
         true},
    };
    const QByteArray otherRecord = hexBytes("00 99 01 00 00 01");
    const QString own = versionTextOf(123), others = versionTextOf(0x199);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KSaveKeyData::shared().keyboardConfig.reset();
        EmulatedPavlinFlashKeyboard *d = plug("pavlin-keyboard");
        QPointer<PavlinUpdateVC> page = openFromCard();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(waitFor([&] { return page->detailLb->text() == own; }));
        EmulatedDevice *other = h->makeDevice(QString::fromLatin1(c.other));
        if (auto *pavlin = qobject_cast<EmulatedPavlinFlashKeyboard *>(other))
            pavlin->setVersionRecords(otherRecord, hexBytes("00 2C 01 00 00 02"));
        h->plug(other);
        h->settle(2000);
        DeviceHub *hub = h->hub.deviceHub();
        for (const AllDeviceModel &e : std::as_const(KDeviceManager::shared().devices))
            if (DeviceHub::entryDeviceId(e) == other->info().id)
                hub->connectedPavlinKBDevice = hub->entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data());
        KDeviceManager::shared().setConnectedDevice(c.otherKind);
        ASSERT_TRUE(hub->connectedPavlinKBDevice && hub->connectedPavlinKBDevice->deviceId() == other->info().id);
        d->clearRecorded();
        other->clearRecorded();
        if (c.otherAnswers)
            d->setLatency(1500);
        page->selectDevice(0);
        if (c.otherAnswers) {
            // After the key-report switch, answered late too.
            ASSERT_TRUE(waitFor([&] { return queried(d, 0x0A); }));
            other->reply(EmulatedKeyboard::makeReply(0x03, 0x0A, otherRecord));
            h->settle(300);
            EXPECT_FALSE(hub->line(d->info().id)->isFree()) << "another keyboard's answer ended the read";
            EXPECT_EQ(page->detailLb->text(), own) << "another keyboard's answer filled the page";
        }
        h->settle(3000);
        EXPECT_TRUE(queried(d, 0x0A)) << "the page's keyboard was not asked";
        EXPECT_FALSE(queried(other, 0x0A)) << "the keyboard addressed meanwhile was asked the version";
        EXPECT_EQ(page->detailLb->text(), own);
        ASSERT_TRUE(KSaveKeyData::shared().keyboardConfig);
        EXPECT_EQ(KSaveKeyData::shared().keyboardConfig->version, 123u);
        EXPECT_TRUE(hub->line(d->info().id)->isFree());
        d->setLatency(0);
        page->dismiss();
        h->settle();
        h->unplug(other);
        h->unplug(d);
        h->settle();
    }
}

// The home card's status read, another keyboard beside, goes to the card's
// own keyboard only, and the card and the stored record get that keyboard's
// version and edition: turned to a Pavlin or a SNorrow beside and back while
// the read waits for its keyboard's line, the device beside is sent nothing
// of the card's (a Pavlin beside only its own card's read); a Pavlin beside
// whose own read is answered after that read's time-out, while the card's
// read is out, neither ends the card's read nor fills the card.
TEST_F(PavlinUpdateFromHome, TheCardsVersionReadIsItsKeyboardsWithAnotherBeside)
{
    enum class Meanwhile { TurnedAwayAndBack, BesidesLateAnswer };
    struct Case {
        const char *name;
        const char *beside;
        Meanwhile meanwhile;
    };
    const Case cases[] = {
        {"turned to another Pavlin and back while the read waits", "pavlin-keyboard", Meanwhile::TurnedAwayAndBack},
        {"turned to a SNorrow and back while the read waits", "norrow-keyboard", Meanwhile::TurnedAwayAndBack},
        {"another Pavlin's read answered after its time-out while the card's read is out", "pavlin-keyboard",
         Meanwhile::BesidesLateAnswer},
    };
    // A French edition beside, another version.
    const QByteArray besideRecord = hexBytes("00 99 01 00 00 06");
    DeviceHub *hub = h->hub.deviceHub();
    const auto reads = [](const EmulatedDevice *d) {
        int n = 0;
        for (const QByteArray &r : d->outputReports())
            n += r.startsWith(QByteArray::fromHex("81040A")) ? 1 : 0;
        return n;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EmulatedPavlinFlashKeyboard *own = plug("pavlin-keyboard");
        EmulatedDevice *beside = h->makeDevice(QString::fromLatin1(c.beside));
        auto *besidePavlin = qobject_cast<EmulatedPavlinFlashKeyboard *>(beside);
        if (besidePavlin)
            besidePavlin->setVersionRecords(besideRecord, hexBytes("00 2C 01 00 00 02"));
        h->plug(beside);
        h->settle(2000);
        ASSERT_TRUE(showCardOf(own, 2000));
        const QString ownTitle = h->home()->titleLb->text();
        const PavlinType ownEdition = KeyBoardType::shared().type;
        ASSERT_TRUE(KSaveKeyData::shared().keyboardConfig);
        ASSERT_EQ(KSaveKeyData::shared().keyboardConfig->version, 123u);
        ASSERT_TRUE(showCardOf(beside, 2000));
        const std::shared_ptr<DeviceLine> line = hub->line(own->info().id);
        own->clearRecorded();
        beside->clearRecorded();
        KSaveKeyData::shared().keyboardConfig.reset();
        if (c.meanwhile == Meanwhile::TurnedAwayAndBack) {
            // The card's read waits for another family's turn on its line.
            const DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [](DeviceLine::Turn) {});
            ASSERT_TRUE(showCardOf(own, 200));
            ASSERT_TRUE(showCardOf(beside, 200));
            ASSERT_TRUE(showCardOf(own, 200));
            EXPECT_EQ(reads(own), 0);
            line->end(other);
        } else {
            // The beside's read out first, answered after its time-out; the
            // card's goes once that one has timed out, answered later still.
            besidePavlin->setLatency(DeviceHubPort::answerTimeoutMs + 1000);
            own->setLatency(2000);
            ASSERT_TRUE(showCardOf(beside, 100));
            ASSERT_TRUE(showCardOf(own, 100));
            for (int i = 0; i < 400 && reads(own) == 0; ++i)
                h->settle(10);
            ASSERT_EQ(reads(own), 1);
            // The beside's answer has come (1 s after), the card's not yet (2 s).
            h->settle(400);
            EXPECT_FALSE(KSaveKeyData::shared().keyboardConfig) << "the beside's answer filled the card";
            EXPECT_FALSE(line->isFree()) << "the beside's answer ended the card's read";
        }
        h->settle(DeviceHubPort::answerTimeoutMs + 3000);
        EXPECT_GE(reads(own), 1);
        EXPECT_EQ(reads(beside), besidePavlin ? 1 : 0) << "the device beside was sent the card's read";
        EXPECT_EQ(beside->stateChangingRequests(), 0);
        EXPECT_EQ(h->home()->configView->model.deviceId, own->info().id);
        EXPECT_EQ(h->home()->titleLb->text(), ownTitle);
        EXPECT_EQ(KeyBoardType::shared().type, ownEdition);
        ASSERT_TRUE(KSaveKeyData::shared().keyboardConfig) << "the card's read was not taken";
        EXPECT_EQ(KSaveKeyData::shared().keyboardConfig->version, 123u);
        EXPECT_TRUE(line->isFree());
        own->setLatency(0);
        beside->setLatency(0);
        h->unplug(beside);
        h->unplug(own);
        h->settle();
    }
}

// The card's keyboard unplugged while the card's status read is out ends
// that read at once: the keyboard plugged back (a new device) and its card
// shown, its own read goes out and fills the card then, not after the gone
// read's time-out.
TEST_F(PavlinUpdateFromHome, TheCardsVersionReadEndsWhenItsKeyboardIsUnplugged)
{
    EmulatedPavlinFlashKeyboard *gone = plug("pavlin-keyboard");
    ASSERT_TRUE(showCardOf(gone, 2000));
    gone->ignoreCommand(0x0A);
    gone->clearRecorded();
    KSaveKeyData::shared().keyboardConfig.reset();
    ASSERT_TRUE(showCardOf(gone, 100));
    ASSERT_TRUE(queried(gone, 0x0A));
    h->unplug(gone);
    h->settle(100);
    auto *back = qobject_cast<EmulatedPavlinFlashKeyboard *>(h->makeDevice(QStringLiteral("pavlin-keyboard")));
    back->setVersionRecords(hexBytes("00 7B 00 00 00 01"), hexBytes("00 2C 01 00 00 02"));
    h->plug(back);
    h->settle(100);
    ASSERT_NE(back->info().id, gone->info().id);
    ASSERT_TRUE(showCardOf(back, 300));
    EXPECT_TRUE(queried(back, 0x0A));
    ASSERT_TRUE(KSaveKeyData::shared().keyboardConfig) << "the card's read waited for the gone keyboard's";
    EXPECT_EQ(KSaveKeyData::shared().keyboardConfig->version, 123u);
    h->unplug(back);
    h->settle();
}

TEST(PavlinUpdateVC, VersionRecordsAndKinds)
{
    struct Case {
        const char *record;
        quint32 keyboard;
        quint32 receiver;
    };
    const Case cases[] = {
        {"00 7B 00 00 00 01", 123, 123},
        // Bytes 3 and 4 belong to the receiver's version only.
        {"64 7B 00 01 00 01", 123, 0x1007B},
        // A record cut short reads as all zeros.
        {"00 7B 00 00 00", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(PavlinUpdateVC::keyboardVersion(hexBytes(c.record)).version, c.keyboard);
        EXPECT_EQ(PavlinUpdateVC::receiverVersion(hexBytes(c.record)).version, c.receiver);
    }
    EXPECT_EQ(PavlinUpdateVC::versionText(123), L(QStringLiteral("当前固件版本")) + QStringLiteral("V1.23"));
    EXPECT_EQ(PavlinUpdateVC::versionText(0), L(QStringLiteral("当前固件版本")) + QStringLiteral("V0.00"));
    EXPECT_EQ(PavlinUpdateVC::firmwareTypeFor(DeviceType::PavlinKeyBoard), 80);
    EXPECT_EQ(PavlinUpdateVC::firmwareTypeFor(DeviceType::PavlinKeyBoardReceiver), 81);

    ModelRegistry::registerPages();
    std::unique_ptr<BaseVC> page(PageFactory::create(QStringLiteral("PavlinUpdateVC")));
    EXPECT_NE(dynamic_cast<PavlinUpdateVC *>(page.get()), nullptr);
}
