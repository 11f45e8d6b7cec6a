// The Harnel family's updates against its emulators through the real hub:
// the Bluetooth module's two images, the Yorren's images one after the
// other, their failures, the pages' update flag and the emulators' refusals.

#include "models/harnel/HarnelBlueToothManager.h"
#include "models/harnel/HarnelBlueToothVC.h"
#include "models/harnel/YorrenVC.h"
#include "models/harnel/emulator/HarnelEmulators.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"
#include "update/UpdateTestHelpers.h"

#include "update/BlockFirmwareEngine.h"
#include "update/ReceiverFirmwareUpdate.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "device/ReceiverManager.h"
#include "emulator/EmulatedHubDevices.h"


#include <gtest/gtest.h>

namespace {

using Ends = QList<std::pair<bool, QString>>;

// A request's header and payload as the device took it (81 05 or 05 first).
struct Taken {
    GamepadHeader header;
    QByteArray payload;
};

// The header's place follows from the first byte: offset 2 behind 0x81 and one more byte, offset 1
// behind a lone 0x05. The lengths 18 and 17 are that lead plus the 16 header bytes, so a shorter
// report, or one that starts otherwise, gives nullopt.
std::optional<Taken> takenRequest(const QByteArray &report)
{
    qsizetype at = -1;
    if (report.size() >= 18 && quint8(report.at(0)) == 0x81)
        at = 2;
    else if (report.size() >= 17 && quint8(report.at(0)) == 0x05)
        at = 1;
    if (at < 0)
        return std::nullopt;
    const auto h = GamepadHeader::fromBytes(QByteArrayView(report).sliced(at, 16));
    if (!h)
        return std::nullopt;
    // mid() stops at the report's end, so a payload shorter than the header's len comes back short
    // and is not refused here.
    return Taken{*h, report.mid(at + 16, h->len)};
}

// Keeps the order in which the device got the reports; those that hold no readable header are
// skipped without a failure.
QList<Taken> takenRequests(const EmulatedDevice &d)
{
    QList<Taken> out;
    for (const QByteArray &r : d.outputReports())
        if (const auto t = takenRequest(r))
            out << *t;
    return out;
}

// A file that cannot be parsed becomes an empty list, which the tests pass on to the update so
// that the refusal is the update's own.
QList<FirmwareModel> segmentsOf(const QByteArray &file)
{
    const auto s = parseFirmwareSegments(file);
    return s ? *s : QList<FirmwareModel>{};
}

// The Bluetooth module on the hub, its reports through its manager.
class HarnelModuleTest : public VirtualTimeTest
{
public:
    void TearDown() override
    {
        // The rig was built on the fixture's scheduler, so it has to go before the base class
        // tears down.
        drop();
        VirtualTimeTest::TearDown();
    }
    // Can be called again within a test, as the loops do: the previous device, hub and updater are
    // dropped first. The flag picks both the emulator and the kind it is listed under, which have
    // to match.
    void plug(bool bootloader)
    {
        drop();
        KSaveKeyData::shared().isUpdateStatus = false;
        rig = std::make_unique<EmulatedControllerHub<EmulatedReceiver>>(
            scheduler, bootloader ? QStringLiteral("harnel-boot") : QStringLiteral("harnel-blue"),
            bootloader ? DeviceType::CorvatWirelessBoot : DeviceType::HarnelBlue);
        device = rig->device.get();
        ASSERT_TRUE(device);
        // The manager is a shared object that outlives the rig, so it is pointed at the new hub
        // here and let go again in drop().
        HarnelBlueToothManager::shared().setHub(rig->hub.get());
        rig->hub->registerDataManager(DataManagerFamily::HarnelBlue,
                                      [](const QByteArray &r) { HarnelBlueToothManager::shared().handleInputReport(r); });
        // Forgets what was sent while connecting, so that the recorded reports are those of the
        // test itself.
        device->clearRecorded();
    }
    // The order matters: the updater holds a plain pointer to the hub and goes first, then the
    // manager is detached, and only then is the rig with its hub destroyed. With no rig yet, as on
    // the first plug, the unregistering is skipped.
    void drop()
    {
        update.reset();
        if (rig)
            rig->hub->unregisterDataManager(DataManagerFamily::HarnelBlue);
        HarnelBlueToothManager::shared().setHub(nullptr);
        rig.reset();
        device = nullptr;
        ends.clear();
    }
    // Images of the module's file with their destinations.
    static QList<FirmwareModel> moduleImages(const QByteArray &first, const QByteArray &second, quint32 pid = 0x301A)
    {
        QList<FirmwareModel> images = segmentsOf(segmentBytes(first, 0x0105, pid) + segmentBytes(second, 0x0106, pid));
        // The addresses are set only when both images were parsed; any other count is returned as
        // it is.
        if (images.size() == 2) {
            images[0].header->desAddress = HarnelEmulators::firstImageAddress;
            images[1].header->desAddress = HarnelEmulators::secondImageAddress;
        }
        return images;
    }
    // A second call replaces the updater but keeps the ends collected so far, so two runs on one
    // device can be told apart by index. Images, progress and the finished handler are in place
    // before start(), as a run refused at once could otherwise end unheard.
    void startUpdate(const QList<FirmwareModel> &images)
    {
        update = std::make_unique<ReceiverFirmwareUpdate>(rig->hub.get());
        update->images = images;
        update->progress = [this](quint64 n) {
            // A count reported twice in a row is stored once.
            if (progress.isEmpty() || progress.last() != n)
                progress << n;
        };
        QObject::connect(update.get(), &ReceiverFirmwareUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        update->start();
    }
    // The second image is read with its address's top bit set, the same bit that marks its words
    // at 0x8801401C and 0x88014034.
    bool holds(const QByteArray &first, const QByteArray &second) const
    {
        return device->flashAt(HarnelEmulators::firstImageAddress, int(first.size())) == first
               && device->flashAt(HarnelEmulators::secondImageAddress | 0x80000000u, int(second.size())) == second;
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedReceiver>> rig;
    // Points into the rig, which owns the device; null while nothing is plugged.
    EmulatedReceiver *device = nullptr;
    std::unique_ptr<ReceiverFirmwareUpdate> update;
    QList<quint64> progress;
    Ends ends;
};

} // namespace

// Two images of 100 and 50 bytes: the first in 46, 46 and 8 bytes, the
// second in 46 and 4, each followed by its identity and version words at
// the module's fixed addresses; progress over both; one success.
TEST_F(HarnelModuleTest, TwoImagesAreWrittenInFortySixBytePackets)
{
    for (const bool bootloader : {false, true}) {
        SCOPED_TRACE(bootloader ? "bootloader" : "HarnelBlue");
        plug(bootloader);
        const QByteArray first = patternBytes(100, 1);
        const QByteArray second = patternBytes(50, 2);
        startUpdate(moduleImages(first, second, bootloader ? 0x301B : 0x301A));
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
        EXPECT_TRUE(holds(first, second));
        QList<int> writes;
        QList<quint32> words;
        // Command 3 carries image data, so its lengths are collected; command 2 carries a single
        // word, so its offset is what counts.
        for (const Taken &t : takenRequests(*device)) {
            if (t.header.cmd == 3)
                writes << t.header.len;
            if (t.header.cmd == 2)
                words << t.header.offset;
        }
        EXPECT_EQ(writes, (QList<int>{46, 46, 8, 46, 4}));
        // The list is compared in order: both words of the first image come before those of the
        // second, whose addresses differ by the top bit alone.
        EXPECT_EQ(words, (QList<quint32>{0x0801401C, 0x08014034, 0x8801401C, 0x88014034}));
        EXPECT_EQ(progress.first(), 0u);
        EXPECT_EQ(progress.last(), 150u);
        // The count runs on over both images: 46, 92 and 100 end the first, then 100 + 46 = 146,
        // and the last 4 bytes make 150.
        for (quint64 p : {46, 92, 100, 146})
            EXPECT_TRUE(progress.contains(p)) << p;
        EXPECT_EQ(device->refusedPackets(), 0);
    }
}

// Runs that must not succeed end once with their reason, and a refused file
// touches nothing; a second, good file afterwards is written whole.
TEST_F(HarnelModuleTest, FailedRunsEndOnceAndASecondFileIsWritten)
{
    // 300 bytes take seven writes, six of 46 and one of 24, so a removal after six falls inside
    // the first image.
    const QByteArray first = patternBytes(300, 3);
    const QByteArray second = patternBytes(120, 4);
    struct Case {
        const char *name;
        QList<FirmwareModel> images;
        // Runs after plug() and before the start, since it needs the live device; an empty
        // function means there is nothing to prepare.
        std::function<void(HarnelModuleTest &)> arrange;
        bool flashUntouched;
    };
    QList<FirmwareModel> pastTheEnd = moduleImages(first, second);
    // The header now claims 4000 bytes where the image has 300.
    pastTheEnd[0].header->desLen = 4000;
    const Case cases[] = {
        {"a product id the update is not for", moduleImages(first, second),
         [](HarnelModuleTest &t) { t.device->setAnswerPid(0x1234); }, true},
        {"a silent module", moduleImages(first, second), [](HarnelModuleTest &t) { t.device->setSilent(true); },
         true},
        {"a 27-byte file", segmentsOf(QByteArray(27, '\x11')), {}, true},
        {"an image running past the end", pastTheEnd, {}, true},
        {"removed mid-image", moduleImages(first, second),
         [](HarnelModuleTest &t) { t.device->unplugAfterWrites(6); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug(false);
        if (c.arrange)
            c.arrange(*this);
        startUpdate(c.images);
        // Two minutes of virtual time leave room for resends and timeouts, as with the silent
        // module; the single end is counted after that.
        scheduler.advance(120000);
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().first);
        // The removed module is the one case exempt, as part of its image was already written.
        if (c.flashUntouched)
            EXPECT_EQ(device->flashChanges(), 0);
    }
    // The refused file and the good one run on the same device with no new plug between them, so
    // anything left over from the first run would show in the second.
    plug(false);
    startUpdate(moduleImages(patternBytes(80, 9), second, 0x9999));
    scheduler.runUntilIdle();
    startUpdate(moduleImages(first, second));
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_FALSE(ends.at(0).first);
    EXPECT_TRUE(ends.at(1).first);
    EXPECT_TRUE(holds(first, second));
}

// The module's refusals: each answered with status 1, nothing changed.
TEST_F(HarnelModuleTest, TheModuleRefusesWhatItsBootloaderWould)
{
    struct Case {
        const char *name;
        quint16 cmd;
        quint16 len;
        quint32 totalLen;
        quint32 offset;
        QByteArray payload;
        // Left empty, the true checksum is sent; a value here replaces it to make the checksum
        // wrong.
        std::optional<quint16> crc;
    };
    // One byte more than the 46 that a write may carry.
    const QByteArray data47(47, '\x5A');
    const QByteArray data(20, '\x5A');
    const Case cases[] = {
        {"an unknown command", 0x77, 0, 0, 0, {}, {}},
        {"an erase of nothing", 4, 0, 0, 0x08008000, {}, {}},
        {"an erase past the flash", 4, 0, 0x20000, 0x08008000, {}, {}},
        {"a write onto unerased flash", 3, 20, 20, 0x08008000, data, {}},
        {"a write of 47 bytes", 3, 47, 47, 0x08008000, data47, {}},
        {"a write of a wrong checksum", 3, 20, 20, 0x08008000, data, 0x0001},
        {"a word of 5 bytes", 2, 5, 5, 0x08014034, QByteArray(5, '\x01'), {}},
        {"a word of a wrong checksum", 2, 4, 4, 0x08014034, QByteArray(4, '\x01'), 0x0001},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug(false);
        QList<QByteArray> replies;
        // Registers a recorder for the module's reports in place of the manager, so the raw reply
        // can be examined.
        rig->hub->registerDataManager(DataManagerFamily::HarnelBlue, [&replies](const QByteArray &r) { replies << r; });
        GamepadHeader h;
        h.cmd = c.cmd;
        h.len = c.len;
        h.totalLen = c.totalLen;
        h.offset = c.offset;
        h.crc16 = c.crc.value_or(c.payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(c.payload));
        // A lead byte of 05, the 16 header bytes and the payload, sent past the updater, which
        // would not produce such requests.
        ASSERT_TRUE(rig->hub->connectedGamepadDevice->writeRawReport(QByteArray(1, 0x05) + h.toBytes() + c.payload));
        scheduler.runUntilIdle();
        ASSERT_EQ(replies.size(), 1);
        // The reply's header starts two bytes in, and its cmd field carries the status.
        const auto answer = GamepadHeader::fromBytes(replies.first().mid(2, 16));
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->cmd, 1);
        EXPECT_EQ(device->flashChanges(), 0);
        EXPECT_EQ(device->flashAt(0x08008000, 20), QByteArray(20, '\xFF'));
    }
}

// The version as the receivers are asked it: 00 21 01 00, its answer
// through the module's manager to the receiver parser.
TEST_F(HarnelModuleTest, TheVersionIsAskedAsTheReceiversAre)
{
    plug(false);
    device->setVersionByte(123, 2);
    QString version;
    QString beta;
    rig->hub->receiverManager().receiverVersionCallback = [&](const QString &v, const QString &b) {
        version = v;
        beta = b;
    };
    rig->hub->receiverManager().canRequest = true;
    rig->hub->connectedGamepadDevice->send(QByteArray::fromHex("00210100"), true, true);
    scheduler.runUntilIdle();
    // The byte 123 is shown as V1.23, and the 2 arrives separately as the beta text.
    EXPECT_EQ(version, QStringLiteral("V1.23"));
    EXPECT_EQ(beta, QStringLiteral("2"));
}

TEST(HarnelBlueToothPage, AsksTheServerForTheApplicationKind)
{
    EXPECT_EQ(HarnelBlueToothVC::firmwareTypeFor(DeviceType::HarnelBlue), 108);
    EXPECT_EQ(HarnelBlueToothVC::firmwareTypeFor(DeviceType::CorvatWirelessBoot), 75);
    // The two wireless kinds must be told apart: the bootloader's belongs to this page, the plain
    // one to the Yorren's.
    EXPECT_TRUE(HarnelBlueToothVC::servesHarnelKind(DeviceType::CorvatWirelessBoot));
    EXPECT_FALSE(HarnelBlueToothVC::servesHarnelKind(DeviceType::CorvatWireless));
}
