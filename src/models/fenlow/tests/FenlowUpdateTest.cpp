/*
 * Runs the block firmware writer and the Fenlow transport against an emulated device, and checks
 * the page's label and corner helpers. The hub tests plug in the device first, then start a writer
 * or send a request, and drive the scheduler themselves until the run has ended. Results are read
 * from `ends` and from the emulated device's flash and state.
 */
#include "models/brindle/tests/BrindleHubFixture.h"

#include "models/fenlow/FenlowDataManager.h"
#include "models/fenlow/FenlowUpdateVC.h"
#include "models/fenlow/emulator/FenlowEmulators.h"

#include "update/UpdateTestHelpers.h"

#include "device/GamepadHeader.h"

#include <QLabel>

namespace {

class FenlowHubTest : public BrindleHubTest
{
public:
    // Plugs in the emulated device under the production transport rules, so the tests exercise the
    // same prefix and header position as the program.
    void plugFenlow()
    {
        plugWith(QStringLiteral("fenlow"), DeviceType::S_Fenlow, FenlowDataManager::rules(), DataManagerFamily::Fenlow);
    }
    static constexpr quint16 pid = 0x2089;
};

// A Fenlow reply: the four-byte head, the header, the payload.
QByteArray fenlowReply(quint16 cmd, quint32 offset, const QByteArray &payload = {})
{
    // In a reply the header's `cmd` carries the status and `cmdParams` the command being answered.
    GamepadHeader h;
    h.cmd = BrindleFirmwareUpdate::okStatus;
    h.cmdParams = cmd;
    h.len = quint16(payload.size());
    h.offset = offset;
    // The payload starts at 4 + 16 = byte 20, and zeros fill the report up to 64 bytes.
    return (QByteArray::fromHex("81050000") + h.toBytes() + payload).leftJustified(64, '\0');
}

} // namespace

TEST_F(FenlowHubTest, AFileIsWrittenThroughTheFourByteReplyHead)
{
    plugFenlow();
    const QByteArray image = patternBytes(10000, 3);
    writer->start(segmentsOf(segmentBytes(image, 0x00010064, pid)), controller());
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
    // Only the first 10000 bytes are compared, as the flash may be longer than the image.
    EXPECT_EQ(device->flash().left(image.size()), image);
    EXPECT_EQ(device->savedVersion(), 0x00010064u);
    EXPECT_TRUE(device->restarted());
    for (const QByteArray &r : device->outputReports())
        EXPECT_TRUE(r.startsWith(QByteArray::fromHex("8105")));
}

// The product id is read from byte 20 on; a reply with the header at byte 2
// (another family's framing) completes nothing.
TEST_F(FenlowHubTest, OnlyTheAwaitedReplyInItsOwnFramingEndsARequest)
{
    plugFenlow();
    // The emulator stays quiet, so the hand-made reports below are the only replies that can
    // complete the request.
    device->setSilent(true);
    int calls = 0;
    std::optional<HidRequestTransport::Result> got;
    transport->sendTo(controller(), BrindleFirmwareUpdate::productIdRequest(), 0, true,
                      [&](const HidRequestTransport::Result &r) {
        ++calls;
        got = r;
    });
    GamepadHeader h;
    h.cmd = BrindleFirmwareUpdate::okStatus;
    h.cmdParams = 8;
    h.len = 4;
    // With the header two bytes early, the transport finds the answered command, 8, at bytes 4-5
    // where it looks for the status.
    transport->handleInputReport((QByteArray::fromHex("8105") + h.toBytes() + QByteArray::fromHex("89200000"))
                                     .leftJustified(64, '\0'));
    // The framing and command are right here, but offset 4 is not the awaited offset 0.
    transport->handleInputReport(fenlowReply(8, 4, QByteArray::fromHex("89200000")));
    EXPECT_EQ(calls, 0);
    transport->handleInputReport(fenlowReply(8, 0, QByteArray::fromHex("89200000")));
    ASSERT_EQ(calls, 1);
    ASSERT_TRUE(got && got->has_value());
    // The id is little-endian: bytes 89 20 are 0x2089, the Fenlow's `pid`.
    EXPECT_EQ((*got)->left(2), QByteArray::fromHex("8920"));
}

TEST_F(FenlowHubTest, FailedRunsEndOnce)
{
    const QByteArray image = patternBytes(6000, 13);
    struct Case {
        const char *name;
        QByteArray file;
        std::function<void(FenlowHubTest &)> arrange;
        QString message;
    };
    // The first case needs no fault, since the file's product 0x2084 differs from the device's
    // 0x2089. The other two use a matching file, so that the run gets as far as the device
    // failure.
    const Case cases[] = {
        {"a file for another product", segmentBytes(image, 1, 0x2084), {}, BlockFirmwareEngine::otherModelText()},
        {"a silent device", segmentBytes(image, 1, pid), [](FenlowHubTest &t) { t.device->setSilent(true); },
         HidRequestTransport::noAnswerText()},
        {"removed mid-image", segmentBytes(image, 1, pid), [](FenlowHubTest &t) { t.device->unplugAfterWrites(40); },
         BlockFirmwareEngine::deviceLostText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Plugged in again for each case, because a silenced or removed device cannot serve the
        // next one.
        plugFenlow();
        // The first case has no `arrange`, and calling an empty std::function throws.
        if (c.arrange)
            c.arrange(*this);
        writer->start(segmentsOf(c.file), controller());
        // Moves the scheduler far enough for waits on missing answers to run out; whatever is
        // still queued is then drained before the single end is checked.
        scheduler.advance(120000);
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().first);
        EXPECT_EQ(ends.first().second, c.message);
    }
}

TEST(FenlowUpdatePage, LabelAndCornerMakers)
{
    QWidget host;
    host.resize(100, 40);
    QLabel *label = FenlowUpdateVC::makeLabel(13, &host);
    EXPECT_EQ(label->parent(), &host);
    // A QFont sized in points reports a pixel size of -1, so the size is taken from whichever unit
    // was set.
    EXPECT_EQ(label->font().pixelSize() > 0 ? label->font().pixelSize() : label->font().pointSize(), 13);
    EXPECT_TRUE(label->alignment() & Qt::AlignLeft);
    EXPECT_EQ(label->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(label->textInteractionFlags(), Qt::NoTextInteraction);
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::white));
    EXPECT_FALSE(label->autoFillBackground());
    FenlowUpdateVC::roundCorners(&host);
    FenlowUpdateVC::roundCorners(&host); // once is enough
    EXPECT_FALSE(host.mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(host.mask().contains(QPoint(50, 20)));
    // Qt holds back the resize event of a hidden widget until it is shown, so the host is shown
    // before the resize.
    host.show();
    host.resize(200, 60);
    // x = 150 lies outside the former width of 100, so this holds only if the mask was rebuilt.
    EXPECT_TRUE(host.mask().contains(QPoint(150, 30)));
}

// The Fenlow's refusal table: what every block bootloader refuses, told in
// its reply framing (the header after the four-byte head), and packets
// behind another prefix, which it does not take at all.
TEST_F(FenlowHubTest, EmulatorRefusesWhatTheDeviceWouldAndChangesNothing)
{
    QList<Refusal> rows = blockRefusals();
    // Both added rows send the same packet, command 8 at offset 0, so the prefix alone decides the
    // refusal.
    rows.append({"a receiver's prefix", QByteArray::fromHex("8104"), refusalPacket(8, 0, {}), false});
    rows.append({"a bootloader's prefix", QByteArray::fromHex("05"), refusalPacket(8, 0, {}), false});
    expectRefusals(rows, [this] { plugFenlow(); }, 4);
}
