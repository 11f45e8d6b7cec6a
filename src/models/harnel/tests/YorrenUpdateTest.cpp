// The Yorren's images, one after the other, against its emulator through
// the real hub: the vector, a one-image file, the failures, the page's
// update flag and the emulator's refusals.

#include "models/harnel/YorrenVC.h"
#include "models/harnel/emulator/HarnelEmulators.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"
#include "update/UpdateTestHelpers.h"

#include "update/BlockFirmwareEngine.h"
#include "update/ControllerReceiverUpdate.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/KData.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Ends = QList<std::pair<bool, QString>>;

// An unreadable file gives an empty list, which the writer then ends with its text for a missing
// header.
QList<FirmwareModel> yorrenSegments(const QByteArray &file)
{
    const auto s = parseFirmwareSegments(file);
    return s ? *s : QList<FirmwareModel>{};
}

// Drives the writer alone, without a page but with the page's own options. The writer's signals
// fill ends and images, while the emulated bootloader keeps the packets it took, the images it
// accepted and its restarts; the tests compare the two sides.
class YorrenTest : public VirtualTimeTest
{
public:
    void TearDown() override
    {
        // Before the base class, because the rig works on the fixture's scheduler.
        drop();
        VirtualTimeTest::TearDown();
    }
    // The kind's name decides three things that must agree: the emulator, the listed type and the
    // product id. "wired", for example, gives "yorren-wired" and CorvatWire, while the default
    // "wireless" gives plain "yorren" and CorvatWireless.
    void plug(const QString &kind = QStringLiteral("wireless"))
    {
        drop();
        KSaveKeyData::shared().isUpdateStatus = false;
        const QString emulator = kind == QLatin1String("wireless") ? QStringLiteral("yorren")
                                                                   : QStringLiteral("yorren-") + kind;
        const DeviceType type = kind == QLatin1String("wired")      ? DeviceType::CorvatWire
                                : kind == QLatin1String("receiver") ? DeviceType::CorvatWirelessReceiver
                                                                    : DeviceType::CorvatWireless;
        rig = std::make_unique<EmulatedControllerHub<EmulatedLundenBootloader>>(scheduler, emulator, type);
        device = rig->device.get();
        ASSERT_TRUE(device);
        // Kept for file(), which puts it into the segments so that the writer takes them as meant
        // for this device.
        pid = HarnelEmulators::yorrenProductId(kind);
        writer = std::make_unique<ControllerReceiverUpdate>(rig->hub.get());
        writer->setOptions(YorrenVC::writerOptions());
        QObject::connect(writer.get(), &ControllerReceiverUpdate::finished,
                         [this](bool ok, const QString &m) { ends.append({ok, m}); });
        QObject::connect(writer.get(), &ControllerReceiverUpdate::imageWritten, [this](int i) { images << i; });
        // The packets taken while connecting are dropped, so a test can compare the list from its
        // first entry.
        device->firmware().packets.clear();
        device->clearRecorded();
    }
    void drop()
    {
        // The writer holds a plain pointer to the rig's hub and therefore goes first.
        writer.reset();
        rig.reset();
        device = nullptr;
        ends.clear();
        images.clear();
    }
    // Joins one segment per image. Another product id replaces the plugged device's in all of
    // them, so the file is well formed and wrong only in its product. The parameter hides the
    // fixture's images member, which holds indices and not data.
    QByteArray file(const QList<QByteArray> &images, std::optional<quint16> otherPid = {}) const
    {
        QByteArray out;
        for (const QByteArray &i : images)
            out += segmentBytes(i, 0x0200, otherPid.value_or(pid));
        return out;
    }
    QList<quint16> commands() const { return device->firmware().commands(); }

    std::unique_ptr<EmulatedControllerHub<EmulatedLundenBootloader>> rig;
    // Owned by the rig; null between drop() and the next plug.
    EmulatedLundenBootloader *device = nullptr;
    std::unique_ptr<ControllerReceiverUpdate> writer;
    quint16 pid = 0;
    Ends ends;
    // Indices of the images reported as written, in the order of the reports.
    QList<int> images;
};

// Builds the 20 bytes expected with command C3: five 32-bit words, the last two being the image's
// word sum and its length. The sum is cut to its low 32 bits to fit the field. For the 100-byte
// image the last word is 100.
QByteArray checkPayload(const QByteArray &image)
{
    ByteWriter w(20);
    w.u32(0);
    w.u32(0x1000);
    w.u32(0);
    w.u32(quint32(GlobalTool::littleEndianWordSum(image) & 0xFFFFFFFFu));
    w.u32(quint32(image.size()));
    return w.result();
}

} // namespace

// Segments of 100 and 50 bytes, nothing kept by the bootloader, an erase
// unit of 0x1000: 8, C1, erase 0, 46, 46, 8 at 0, 46, 92, C2, C3; the same
// for the second (46, 4); 1.0 s after the last check, the restart 7.
TEST_F(YorrenTest, TwoImagesAreWrittenOneAfterTheOther)
{
    plug();
    const QByteArray first = patternBytes(100, 31);
    const QByteArray second = patternBytes(50, 32);
    ASSERT_TRUE(writer->start(yorrenSegments(file({first, second}))));
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
    EXPECT_EQ(images, (QList<int>{0, 1}));
    EXPECT_EQ(commands(), (QList<quint16>{8, 0xC1, 4, 3, 3, 3, 0xC2, 0xC3, 8, 0xC1, 4, 3, 3, 0xC2, 0xC3, 7}));
    struct Expected {
        quint16 cmd;
        quint16 len;
        quint32 totalLen;
        quint32 offset;
    };
    // An erase carries its size in totalLen, while a data write leaves that field 0 and gives only
    // its offset. Offsets start again at 0 for the second image, which is written over the same
    // area.
    const Expected expected[] = {
        {8, 4, 4, 0},      {0xC1, 0, 0, 0},    {4, 0, 0x1000, 0},  {3, 46, 0, 0},  {3, 46, 0, 46},  {3, 8, 0, 92},
        {0xC2, 0, 0, 0},   {0xC3, 20, 20, 0},  {8, 4, 4, 0},       {0xC1, 0, 0, 0}, {4, 0, 0x1000, 0}, {3, 46, 0, 0},
        {3, 4, 0, 46},     {0xC2, 0, 0, 0},    {0xC3, 20, 20, 0},  {7, 0, 0, 0},
    };
    const auto &packets = device->firmware().packets;
    ASSERT_EQ(packets.size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < packets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(packets[i].header.cmd, expected[i].cmd);
        EXPECT_EQ(packets[i].header.len, expected[i].len);
        EXPECT_EQ(packets[i].header.totalLen, expected[i].totalLen);
        EXPECT_EQ(packets[i].header.offset, expected[i].offset);
        if (packets[i].header.cmd == 3)
            EXPECT_EQ(packets[i].header.crc16, GlobalTool::crc16Modbus(packets[i].payload));
    }
    // The first image takes packets 0 to 7 and the second, one write shorter, 8 to 14, so 7 and 14
    // are their checks and 15 is the restart.
    EXPECT_EQ(packets[7].payload, checkPayload(first));
    EXPECT_EQ(packets[14].payload, checkPayload(second));
    EXPECT_EQ(device->firmware().acceptedImages, (QList<QByteArray>{first, second}));
    // One restart serves both images; there is none between them.
    EXPECT_EQ(device->firmware().restarts, 1);
}

// The restart waits 1.0 s after the last check.
TEST_F(YorrenTest, TheRestartFollowsTheLastCheckAfterASecond)
{
    plug();
    device->setLatency(1);
    writer->start(yorrenSegments(file({patternBytes(60, 33)})));
    // Steps by single milliseconds to stop close to the moment the check is sent; the bound of 400
    // keeps a run that never gets there from looping forever.
    for (int i = 0; i < 400 && !commands().contains(0xC3); ++i)
        scheduler.advance(1);
    // Five milliseconds let the check's answer arrive at a latency of 1, and are still far inside
    // the pause.
    scheduler.advance(5);
    EXPECT_EQ(device->firmware().restarts, 0);
    EXPECT_TRUE(ends.isEmpty());
    // The pause began no later than the point reached above, so a full pause from here must
    // include the restart, and success is reported with it.
    scheduler.advance(ControllerReceiverUpdate::restartPauseMs);
    EXPECT_EQ(device->firmware().restarts, 1);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().first);
}

// A one-image file on each kind: one image, one check, one restart. A
// bootloader that keeps leading bytes gets the rest, its check over it.
TEST_F(YorrenTest, OneImageFilesOnEveryKind)
{
    for (const char *kind : {"wireless", "wired", "receiver"}) {
        for (const quint32 skip : {0u, 16u}) {
            SCOPED_TRACE(std::string(kind) + " skip " + std::to_string(skip));
            plug(QString::fromLatin1(kind));
            // Set after the plug, which makes a new device, and before the start, as the writer
            // acts on these values during its run.
            device->setReceiverBootInfo(skip, 0x1000);
            const QByteArray image = patternBytes(5000, 34);
            writer->start(yorrenSegments(file({image})));
            scheduler.runUntilIdle();
            ASSERT_EQ(ends.size(), 1);
            EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
            EXPECT_EQ(images, QList<int>{0});
            // With 16 bytes kept, the device must accept the image from byte 16 on, 4984 bytes.
            // That is still more than 0x1000, so the number of erases below is 2 in both rounds.
            EXPECT_EQ(device->firmware().acceptedImages, QList<QByteArray>{image.mid(skip)});
            EXPECT_EQ(device->firmware().count(4), 2); // 5000 bytes in 0x1000 steps
            EXPECT_EQ(device->firmware().restarts, 1);
        }
    }
}

// Runs that must not succeed: each ends once with its reason, and a file
// refused at the start touches nothing; a second, good file afterwards is
// written whole.
TEST_F(YorrenTest, FailedRunsEndOnceAndASecondFileIsWritten)
{
    const QByteArray first = patternBytes(3000, 35);
    const QByteArray second = patternBytes(700, 36);
    struct Case {
        const char *name;
        // A function and not ready bytes, because the product id is known only once plug() has
        // run, after this table was built.
        std::function<QByteArray(YorrenTest &)> file;
        std::function<void(YorrenTest &)> arrange;
        // Empty where the text is not compared, as for the refused erase and the refused check.
        QString message;
        // False where data was written before the failure: a check comes after its image, and the
        // removal falls in the middle of one.
        bool flashUntouched;
    };
    // In the second case the first image alone would be acceptable, yet nothing may be written:
    // products are compared for the whole file before the first write.
    const Case cases[] = {
        {"a file for another product", [&](YorrenTest &t) { return t.file({first, second}, 0x9999); }, {},
         BlockFirmwareEngine::otherModelText(), true},
        {"a second image for another product",
         [&](YorrenTest &t) { return t.file({first}) + segmentBytes(second, 1, 0x9999); }, {},
         BlockFirmwareEngine::otherModelText(), true},
        {"a silent device", [&](YorrenTest &t) { return t.file({first, second}); },
         [](YorrenTest &t) { t.device->setSilent(true); }, BlockFirmwareEngine::noAnswerText(), true},
        {"a refused erase", [&](YorrenTest &t) { return t.file({first, second}); },
         [](YorrenTest &t) { t.device->firmware().refused = {4}; }, {}, true},
        {"a refused check", [&](YorrenTest &t) { return t.file({first, second}); },
         [](YorrenTest &t) { t.device->firmware().refused = {0xC3}; }, {}, false},
        // No segment at all: no header to write from.
        {"a 27-byte file", [](YorrenTest &) { return QByteArray(27, '\x11'); }, {},
         BlockFirmwareEngine::noHeaderText(), true},
        {"a segment running past the end",
         [&](YorrenTest &t) { return segmentBytes(first, 1, t.pid, 5000); }, {},
         BlockFirmwareEngine::noHeaderText(), true},
        {"removed mid-image", [&](YorrenTest &t) { return t.file({first, second}); },
         [](YorrenTest &t) { t.device->unplugAfterWrites(20); }, BlockFirmwareEngine::deviceLostText(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug();
        if (c.arrange)
            c.arrange(*this);
        // The file is built here, after the plug and the arrangement, so it carries the current
        // device's product id.
        writer->start(yorrenSegments(c.file(*this)));
        // Long enough in virtual time for an unanswered request to run through its resends and be
        // given up.
        scheduler.advance(120000);
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().first);
        if (!c.message.isEmpty())
            EXPECT_EQ(ends.first().second, c.message);
        if (c.flashUntouched) {
            // Checked from both sides: no data packet was taken, and the first 4096 bytes still
            // read as erased.
            EXPECT_EQ(device->firmware().count(3), 0);
            EXPECT_EQ(device->firmware().read(0, 4096), QByteArray(4096, '\xFF'));
        }
        // A failed run must not restart the device, whatever was written before.
        EXPECT_EQ(device->firmware().restarts, 0);
        EXPECT_FALSE(writer->isRunning());
    }
    // The same writer is used twice without a new plug, so the refused run must leave it able to
    // start again. Its ends stay in the list, the failure at 0 and the success at 1.
    plug();
    writer->start(yorrenSegments(file({first}, 0x9999)));
    scheduler.runUntilIdle();
    writer->start(yorrenSegments(file({first, second})));
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 2);
    EXPECT_FALSE(ends.at(0).first);
    EXPECT_TRUE(ends.at(1).first);
    EXPECT_EQ(device->firmware().acceptedImages, (QList<QByteArray>{first, second}));
}

// The Yorren's bootloader refuses a write carrying another total length
// than 0, besides what the Lunden receiver's refuses; nothing changes.
TEST_F(YorrenTest, TheBootloaderRefusesWritesOfAnotherTotalLength)
{
    struct Case {
        const char *name;
        quint16 cmd;
        quint32 totalLen;
        // The payload's length has no field here, as it is taken from the payload when the request
        // is built.
        quint32 offset;
        QByteArray payload;
        std::optional<quint16> crc;
    };
    const QByteArray data(20, '\x5A');
    // The write past the flash starts 10 bytes before the end with 20 to write, so it crosses the
    // end by 10; the erase past it starts exactly at the end.
    const Case cases[] = {
        {"a write of total length 1136", 3, 1136, 0, data, {}},
        {"a write of a wrong checksum", 3, 0, 0, data, 0x0001},
        {"a write of 47 bytes", 3, 0, 0, QByteArray(47, '\x5A'), {}},
        {"a write past the flash", 3, 0, EmulatedLundenBootloader::receiverAreaSize - 10, data, {}},
        {"an erase past the flash", 4, 0x1000, EmulatedLundenBootloader::receiverAreaSize, {}, {}},
        {"a check of a wrong sum", 0xC3, 20, 0, QByteArray(20, '\x01'), {}},
        {"an unknown command", 0x77, 0, 0, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug();
        // Erased first, so only the case's own fault is refused.
        device->firmware().setContent(0, QByteArray(64, '\xFF'));
        GamepadHeader erase;
        erase.cmd = 4;
        erase.totalLen = 0x1000;
        ASSERT_TRUE(rig->hub->connectedGamepadDevice->writeRawReport(QByteArray::fromHex("8105") + erase.toBytes()));
        scheduler.runUntilIdle();
        // Taken once the erase is done, so the comparison after the request shows that request's
        // effect alone.
        const QByteArray before = device->firmware().read(0, 0x1000);
        device->clearRecorded();
        QList<QByteArray> replies;
        // Connected after the erase was answered, which leaves one reply to count: the one to the
        // case's request.
        QObject::connect(rig->backend.get(), &HidBackend::inputReport, [&replies](qint32, const QByteArray &r) { replies << r; });
        GamepadHeader h;
        h.cmd = c.cmd;
        h.len = quint16(c.payload.size());
        h.totalLen = c.totalLen;
        h.offset = c.offset;
        // Only a write gets the true checksum of its payload; the other commands are sent with 0
        // unless the case names a value.
        h.crc16 = c.crc.value_or(c.cmd == 3 ? GlobalTool::crc16Modbus(c.payload) : 0);
        ASSERT_TRUE(rig->hub->connectedGamepadDevice->writeRawReport(QByteArray::fromHex("8105") + h.toBytes() + c.payload));
        scheduler.runUntilIdle();
        ASSERT_EQ(replies.size(), 1);
        const auto answer = GamepadHeader::fromBytes(replies.first().mid(2, 16));
        ASSERT_TRUE(answer);
        // In a reply the cmd field holds the status and not the command that was sent.
        EXPECT_EQ(answer->cmd, LundenBootResponder::refusedStatus);
        EXPECT_EQ(device->firmware().read(0, 0x1000), before);
        EXPECT_TRUE(device->firmware().acceptedImages.isEmpty());
    }
}

TEST(YorrenPage, ServesTheYorrenKinds)
{
    // These are the three kinds that plug() can list; HarnelBlue is served by the Bluetooth page
    // instead.
    for (const DeviceType kind : {DeviceType::CorvatWireless, DeviceType::CorvatWire, DeviceType::CorvatWirelessReceiver})
        EXPECT_TRUE(YorrenVC::servesYorrenKind(kind));
    EXPECT_FALSE(YorrenVC::servesYorrenKind(DeviceType::HarnelBlue));
}
