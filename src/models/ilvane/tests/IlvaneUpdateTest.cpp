/*
 * Runs the firmware writer, the update page and the edition query against emulated devices on a
 * simulated clock. Each test plugs a device first, which also sets the product id its firmware
 * files are built with, then starts the work and moves the scheduler on until the outcome can be
 * read. The results are checked on both sides: what the writer or page reported, and what the
 * device holds in flash or received. The edition tests use a manager of their own, tied to the hub
 * for one case at a time.
 */
#include "models/brindle/tests/BrindleHubFixture.h"

#include "models/ilvane/IlvanePlusDataManager.h"
#include "models/ilvane/IlvanePlusUpdateVC.h"
#include "models/ilvane/emulator/IlvaneEmulators.h"

#include "update/UpdateTestHelpers.h"

#include "app/ModelRegistry.h"
#include "device/GamepadHeader.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

class IlvaneHubTest : public BrindleHubTest
{
public:
    void plugIlvane(DeviceType kind)
    {
        // The row supplies the name, product id and kind together, so a test can't mix the values
        // of two devices. A failed assertion here leaves only this method, not the test that
        // called it.
        const auto k = IlvaneEmulators::kind(kind);
        ASSERT_TRUE(k);
        productId = k->productId;
        plugWith(QString::fromLatin1(k->name), kind, IlvanePlusDataManager::rules(), DataManagerFamily::IlvanePlus);
    }
    quint16 productId = 0;
};

} // namespace

// Every kind of both controllers, receivers and bootloaders: its own prefix
// on every report, the image written, the version saved, the device
// restarted, one success.
TEST_F(IlvaneHubTest, EveryKindIsWrittenWithItsPrefix)
{
    const QByteArray image = patternBytes(10000, 7);
    for (const auto &k : IlvaneEmulators::kinds()) {
        SCOPED_TRACE(k.name);
        plugIlvane(k.kind);
        // The file is built after plugging because productId changes with each kind; a file made
        // with the previous round's id would be for another product.
        writer->start(segmentsOf(segmentBytes(image, 0x00010064, productId)), controller());
        scheduler.runUntilIdle();
        // One end in every round relies on plugging to start a fresh record; ends left from the
        // round before would add up.
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
        // Only the image's length is compared, as the flash may go on beyond it.
        EXPECT_EQ(device->flash().left(image.size()), image);
        EXPECT_EQ(device->savedVersion(), 0x00010064u);
        EXPECT_TRUE(device->restarted());
        EXPECT_EQ(device->badPackets(), 0);
        const QList<QByteArray> reports = device->outputReports();
        ASSERT_FALSE(reports.isEmpty());
        for (const QByteArray &r : reports) {
            // For example, a controller's reports must begin 81 05, a receiver's 81 04 and a
            // bootloader's 05, each padded to the same 64 bytes.
            EXPECT_TRUE(r.startsWith(k.prefix));
            EXPECT_EQ(r.size(), 64);
        }
        // value(0) gives 0 for an empty list, so a run that sent nothing fails the comparison and
        // doesn't read out of range.
        EXPECT_EQ(commandsSent().value(0), 8);
    }
}

TEST_F(IlvaneHubTest, AnIdenticalFlashIsOnlyQueriedSavedAndRestarted)
{
    plugIlvane(DeviceType::S_IlvanePlusReceiver);
    const QByteArray image = patternBytes(10000, 11);
    // The flash must hold the image before the start, since the writer's queries are what tell it
    // that there is nothing to write.
    device->setFlash(image);
    writer->start(segmentsOf(segmentBytes(image, 0x0102, productId)), controller());
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().first);
    // The whole list is compared, not just its ends, so a single erase or write slipped in between
    // would fail the test.
    EXPECT_EQ(commandsSent(), (QList<quint16>{8, 0xC3, 0xC3, 0xC3, 0xC4, 7}));
}

// Runs that must not succeed: each ends once, with its reason, and leaves
// the flash as it was unless the device was lost mid-way; a second file
// after a failure is written whole.
TEST_F(IlvaneHubTest, FailedRunsEndOnceAndASecondFileIsWritten)
{
    const QByteArray image = patternBytes(6000, 13);
    struct Case {
        const char *name;
        QByteArray file;
        std::function<void(IlvaneHubTest &)> arrange;
        QString message;
        bool flashUntouched;
    };
    // This is the IlvanePlus id from the emulator table, written out because the cases are built
    // before the first plug, while productId is still 0.
    const quint16 pid = 0x2066;
    // Each row spoils one thing: 0x2084 differs from the plugged 0x2066, and the overlong segment
    // claims 7000 bytes where the image has 6000. Only the removal happens after writing has
    // begun, so it is the one row that may leave the flash changed.
    const Case cases[] = {
        {"a file for another product", segmentBytes(image, 1, 0x2084), {}, BlockFirmwareEngine::otherModelText(), true},
        {"a silent device", segmentBytes(image, 1, pid), [](IlvaneHubTest &t) { t.device->setSilent(true); },
         HidRequestTransport::noAnswerText(), true},
        // Files that give no segment: no header to write from.
        {"a 27-byte file", QByteArray(27, '\x11'), {}, BlockFirmwareEngine::noHeaderText(), true},
        {"a segment running past the end", segmentBytes(image, 1, pid, 7000), {},
         BlockFirmwareEngine::noHeaderText(), true},
        {"removed mid-image", segmentBytes(image, 1, pid), [](IlvaneHubTest &t) { t.device->unplugAfterWrites(40); },
         BlockFirmwareEngine::deviceLostText(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plugIlvane(DeviceType::S_IlvanePlus);
        // Taken after plugging and before the fault is arranged, so it is the state a refused run
        // must leave behind.
        const QByteArray before = device->flash();
        // Rows without a fault leave the function empty, and calling an empty std::function
        // throws.
        if (c.arrange)
            c.arrange(*this);
        writer->start(segmentsOf(c.file), controller());
        // Two simulated minutes let the resends to a silent device run out, so its failure is
        // reported before the checks.
        scheduler.advance(120000);
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().first);
        EXPECT_EQ(ends.first().second, c.message);
        if (c.flashUntouched)
            EXPECT_EQ(device->flash(), before);
        EXPECT_FALSE(writer->isRunning());
    }
    // The writer takes a second, good file after a refused one.
    plugIlvane(DeviceType::S_IlvanePlus);
    // The second start follows on the same device and writer without plugging again, which is why
    // both ends are found in one list below, the refusal first.
    writer->start(segmentsOf(segmentBytes(image, 1, 0x2084)), controller());
    scheduler.runUntilIdle();
    writer->start(segmentsOf(segmentBytes(image, 1, pid)), controller());
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_FALSE(ends.at(0).first);
    EXPECT_TRUE(ends.at(1).first);
    EXPECT_EQ(device->flash().left(image.size()), image);
}

TEST(IlvanePlusUpdatePage, AsksTheServerForTheApplicationKind)
{
    using T = DeviceType;
    // Each pair of an application and its bootloader must give one number; a bootloader missing
    // from the switch would return its own kind's value instead.
    const std::pair<T, int> cases[] = {{T::S_IlvanePlus, 127},         {T::S_IlvanePlusBoot, 127},
                                       {T::S_IlvanePlusReceiver, 128}, {T::S_IlvanePlusReceiverBoot, 128},
                                       {T::S_Ilvane, 142},             {T::S_IlvaneBoot, 142},
                                       {T::S_IlvaneReceiver, 143},     {T::S_IlvaneReceiverBoot, 143}};
    for (const auto &[kind, type] : cases)
        EXPECT_EQ(IlvanePlusUpdateVC::firmwareTypeFor(kind), type) << rawValue(kind);
}

// The page holds the update flag for the whole run, clears it at the end,
// shows the result, takes the cover away and refuses a second start.
TEST_F(IlvaneHubTest, ThePageHoldsTheUpdateFlagForTheRunAndEndsOnce)
{
    plugIlvane(DeviceType::S_IlvaneReceiverBoot);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QByteArray image = patternBytes(9000, 19);
    f.write(segmentBytes(image, 0x0103, productId));
    // Closing writes out the buffered bytes, so the page reads a complete file by its path.
    f.close();
    // The page gets the fixture's transport, the one joined to the emulated device; without it the
    // page would fall back to the program's shared one.
    IlvanePlusUpdateVC page(transport.get());
    QList<std::pair<bool, QString>> pageEnds;
    QObject::connect(&page, &LegacyReceiverUpdatePage::updateEnded,
                     [&](bool ok, const QString &m) { pageEnds.append({ok, m}); });
    bool flagThroughout = true;
    // Delayed answers keep the run going past the moment the cover is due, so the cover can be
    // seen while it is up.
    device->setLatency(5);
    // The flag is sampled at each report the device receives, and &= keeps the first false: one
    // report sent without the flag can't be hidden by later ones.
    device->onOutput = [&](const QByteArray &) { flagThroughout &= KSaveKeyData::shared().isUpdateStatus; };
    ASSERT_TRUE(page.startUpdateFromFile(path));
    // The first run has only just started, so this call must be turned down without disturbing it;
    // the single end below shows that it was.
    EXPECT_FALSE(page.startUpdateFromFile(path));
    scheduler.advance(LegacyReceiverUpdatePage::busyDelayMs);
    EXPECT_TRUE(page.busyCover());
    scheduler.runUntilIdle();
    // The handler refers to a local variable, while the device belongs to the fixture and outlives
    // this function.
    device->onOutput = nullptr;
    ASSERT_EQ(pageEnds.size(), 1);
    EXPECT_TRUE(pageEnds.first().first);
    EXPECT_TRUE(flagThroughout);
    EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
    EXPECT_FALSE(page.busyCover());
    EXPECT_EQ(device->flash().left(image.size()), image);
}

// The edition answer: payload byte 3, as given; an answer under 4 bytes
// tells nothing. The request goes out as given, without the kind's prefix.
TEST_F(IlvaneHubTest, TheEditionIsReadFromTheAnswersFourthByte)
{
    struct Case {
        const char *name;
        quint8 edition;
        int answerLength;
        std::optional<int> heard;
    };
    // The last row sets edition 2 but cuts the answer before byte 3, so nothing may be heard
    // although the device has an edition.
    const Case cases[] = {
        {"edition 2", 2, 4, 2},
        {"edition 3", 3, 4, 3},
        {"edition 7", 7, 4, 7},
        {"3-byte answer", 2, 3, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plugIlvane(DeviceType::S_IlvanePlus);
        device->edition = c.edition;
        device->editionAnswerLength = c.answerLength;
        // A new manager for each case starts with no request waiting, unlike the shared one, which
        // would carry its state along.
        IlvanePlusDataManager manager;
        manager.setHub(rig->hub.get());
        rig->hub->registerDataManager(DataManagerFamily::IlvanePlus,
                                      [&manager](const QByteArray &r) { manager.handleInputReport(r); });
        std::optional<int> heard;
        // Counted apart from the value, because a callback run twice with the same edition would
        // leave `heard` looking right.
        int calls = 0;
        manager.queryEdition(controller(), [&](int edition) {
            ++calls;
            heard = edition;
        });
        scheduler.advance(60000);
        EXPECT_EQ(heard, c.heard);
        EXPECT_EQ(calls, c.heard ? 1 : 0);
        ASSERT_FALSE(device->outputReports().isEmpty());
        // Equality with the whole request shows that 81 05 was not put in front and that the
        // length stayed at 64.
        EXPECT_EQ(device->outputReports().first(), IlvanePlusDataManager::editionRequest());
        // The 3-byte answer also ends the wait: it matches the awaited reply and is dropped only
        // when the edition is read.
        EXPECT_FALSE(manager.isWaiting());
        // The registered handler holds a reference to this round's manager, so it has to go before
        // the manager does.
        rig->hub->unregisterDataManager(DataManagerFamily::IlvanePlus);
    }
}

namespace {

// A home card that records what it is told to show.
class IlvaneTestCard : public HomeQuery
{
public:
    IlvaneTestCard(DeviceType kind, qint32 deviceId)
    {
        m_entry.device = kind;
        m_entry.deviceId = deviceId;
    }
    HomeEntry entry() const override { return m_entry; }
    // The query finds the controller through the manager's own hub, so the card needs none.
    DeviceHubPort *hub() const override { return nullptr; }
    bool isCurrent() const override { return current; }
    void showTitleAndImage(DeviceType type, int number) override { shown.append({type, number}); }
    void showPicture(const QString &) override {}
    void showTitleAndImageNamed(const QString &, const QString &) override {}
    void checkFirmwareUpdate(const QString &) override {}
    void showBatteryLevel(int, bool) override {}
    void showBatteryIcon(int, bool) override {}
    void showConnection(bool) override {}
    void hideIndicators() override {}
    void later(int, std::function<void()>) override {}
    void showCard(const HomeEntry &) override {}

    // Cleared by a test to act as a card that has been replaced while its request was under way.
    bool current = true;
    QList<std::pair<DeviceType, int>> shown;

private:
    HomeEntry m_entry;
};

} // namespace

// The card: the controllers ask and show their edition; an answer after
// another card was shown, or to a receiver's card, changes nothing.
TEST_F(IlvaneHubTest, TheCardShowsTheEditionOfTheShownControllerOnly)
{
    struct Case {
        const char *name;
        DeviceType kind;
        bool lateAnswer;
        QList<std::pair<DeviceType, int>> shown;
    };
    // The expected 2 and 3 come from the emulator table, as this test sets no edition. The empty
    // lists have different causes: the late answer is dropped on arrival, while the receiver is
    // never asked.
    const Case cases[] = {
        {"IlvanePlus", DeviceType::S_IlvanePlus, false, {{DeviceType::S_IlvanePlus, 2}}},
        {"Ilvane", DeviceType::S_Ilvane, false, {{DeviceType::S_Ilvane, 3}}},
        {"late answer", DeviceType::S_IlvanePlus, true, {}},
        {"receiver", DeviceType::S_IlvanePlusReceiver, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plugIlvane(c.kind);
        // The delay leaves a gap between request and answer in which the card can stop being
        // current.
        device->setLatency(50);
        IlvanePlusDataManager manager;
        manager.setHub(rig->hub.get());
        rig->hub->registerDataManager(DataManagerFamily::IlvanePlus,
                                      [&manager](const QByteArray &r) { manager.handleInputReport(r); });
        // The card of the controller plugged, listed as the carousel lists it.
        rig->hub.appendEntry(rig->hub.makeEntry(c.kind, controller()));
        // The card must carry the id of the entry just listed, because the manager looks the
        // controller up by kind and device id.
        auto card = std::make_shared<IlvaneTestCard>(c.kind, controller()->deviceId());
        manager.showEditionOnCard(card);
        if (c.lateAnswer)
            card->current = false;
        scheduler.advance(60000);
        EXPECT_EQ(card->shown, c.shown);
        rig->hub->unregisterDataManager(DataManagerFamily::IlvanePlus);
        // The device list is shared by the whole program, so it is emptied before the next case
        // lists its own controller.
        KDeviceManager::shared().setDevices({});
    }
}

// The refusal table of the Ilvane kinds: what every block bootloader
// refuses, on a controller, a receiver and a bootloader, and a packet behind
// another role's prefix, which the device does not take at all.
TEST_F(IlvaneHubTest, EmulatorRefusesWhatTheDeviceWouldAndChangesNothing)
{
    struct Kind {
        DeviceType kind;
        QByteArray otherPrefix;
    };
    // Each kind is paired with a prefix that is valid for a different role, so the refusal can't
    // come from the bytes being unknown to the family.
    const Kind kinds[] = {
        {DeviceType::S_IlvanePlus, QByteArray::fromHex("8104")},
        {DeviceType::S_IlvaneReceiver, QByteArray::fromHex("8105")},
        {DeviceType::S_IlvanePlusReceiverBoot, QByteArray::fromHex("8105")},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(rawValue(k.kind));
        QList<Refusal> rows = blockRefusals();
        rows.append({"another role's prefix", k.otherPrefix, refusalPacket(8, 0, {}), false});
        // Joined, these are 81 00 56 01: the edition request with 01 at byte 3, where the real one
        // has zero.
        rows.append({"an edition request with a stray byte", QByteArray::fromHex("8100"), QByteArray::fromHex("5601"),
                     false});
        expectRefusals(rows, [this, &k] { plugIlvane(k.kind); });
    }
}
