/*
 * Checks how a picture becomes the controller's screen data and how that data is written to the
 * controller. The first tests pass images or temporary files through the conversion and compare
 * sizes, fixed header bytes, pixels and error codes. The later ones hand converted bytes to an
 * upload, or clear the stored picture, against an emulated controller. Time there moves only when
 * the test drives the fixture's scheduler, so each test sets its faults and scheduler first,
 * starts the operation, advances the scheduler and then reads the callback results and recorded
 * reports.
 */
#include "models/plinket_pro/PlinketProPicture.h"

#include "support/TestSupport.h"

#include <QColor>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace P = PlinketProPicture;

// A pixel takes three bytes: a 16-bit colour with 5 bits red, 6 green and 5 blue, low byte first,
// then alpha. Pure red is 0xF800, so it is stored as 00 f8 and followed by ff.
TEST(PlinketProPicture, PixelBytes)
{
    const struct {
        quint8 r, g, b, a;
        const char *hex;
    } cases[] = {{255, 0, 0, 255, "00f8ff"}, {0, 255, 0, 255, "e007ff"}, {0, 0, 255, 255, "1f00ff"},
                 {255, 255, 255, 255, "ffffff"}, {0, 0, 0, 0, "000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(P::pixelBytes(c.r, c.g, c.b, c.a), QByteArray::fromHex(c.hex)) << c.hex;
}

TEST(PlinketProPicture, UniformPicturesAndTheBlockAroundThem)
{
    const struct {
        QColor colour;
        const char *pixel;
    } cases[] = {{QColor(255, 255, 255), "ffffff"}, {QColor(0, 0, 0, 0), "000000"}, {QColor(255, 0, 0), "00f8ff"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pixel);
        // The proportions differ from the screen's, yet every one of the 172 x 320 pixels must
        // carry the colour, so no border may be left around the picture.
        QImage image(50, 30, QImage::Format_ARGB32);
        image.fill(c.colour);
        const auto out = P::convertImage(image);
        ASSERT_TRUE(out.has_value());
        const QByteArray &bin = out->binData;
        // 12 bytes of block header, 165124 of pixel image (4 + 172 * 320 * 3) and 752 of 0xFF
        // filling make 165888.
        ASSERT_EQ(bin.size(), 165888);
        EXPECT_EQ(bin.first(8), QByteArray::fromHex("2620000004850200"));
        const QByteArray pixelImage = bin.mid(12, P::pixelImageSize);
        EXPECT_EQ(pixelImage.first(4), QByteArray::fromHex("05b00228"));
        EXPECT_EQ(pixelImage.mid(4), QByteArray::fromHex(c.pixel).repeated(172 * 320));
        // The sum is stored low byte first at bytes 8 to 11. The top byte is widened to quint32
        // before its shift, because as an int a value of 128 or more would run into the sign bit.
        const quint32 sum = quint8(bin[8]) | quint8(bin[9]) << 8 | quint8(bin[10]) << 16 | quint32(quint8(bin[11])) << 24;
        EXPECT_EQ(sum, P::byteSum(pixelImage));
        EXPECT_EQ(bin.last(752), QByteArray(752, char(0xFF)));
        // The dat form is the same block behind 28 more bytes: 28 + 165888 = 165916.
        ASSERT_EQ(out->datData.size(), 165916);
        EXPECT_EQ(out->datData.first(28),
                  QByteArray::fromHex("26200000004000880088020062200080000000000000000000000000"));
        EXPECT_EQ(out->datData.mid(28), bin);
    }
}

TEST(PlinketProPicture, LeftEdgeBecomesTheTopRow)
{
    QImage image(344, 640, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    // The painter is a temporary, so it has finished with the image before the conversion reads
    // it.
    QPainter(&image).fillRect(0, 0, 172, 640, Qt::red);
    const auto out = P::convertImage(image);
    ASSERT_TRUE(out.has_value());
    // Pixels start at byte 16, after the 12-byte block header and the 4 bytes that open the pixel
    // image.
    const QByteArray pixels = out->binData.mid(16, 172 * 320 * 3);
    const auto pixelAt = [&](int row, int col) { return pixels.mid((row * 172 + col) * 3, 3); };
    EXPECT_EQ(pixelAt(0, 0), QByteArray::fromHex("00f8ff"));
    // The red half ends at row 160 of 320 after the turn. Rows 150 and 170 stay clear of that
    // border, where scaling may blend the two colours.
    EXPECT_EQ(pixelAt(150, 171), QByteArray::fromHex("00f8ff"));
    EXPECT_EQ(pixelAt(170, 0), QByteArray::fromHex("1f00ff"));
    EXPECT_EQ(pixelAt(319, 171), QByteArray::fromHex("1f00ff"));
}

// Text under a .png name and a path that does not exist both give code 1, so callers can't tell
// them apart by the code.
TEST(PlinketProPicture, FilesThatAreNoPictureFailWithTheirCode)
{
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("note.png"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is no picture\n");
    f.close();
    const struct {
        QString path;
        int code;
    } cases[] = {{text, 1}, {dir.filePath(QStringLiteral("missing.png")), 1}};
    for (const auto &c : cases) {
        const auto out = P::convertFile(c.path);
        ASSERT_FALSE(out.has_value());
        EXPECT_EQ(out.error().code, c.code);
        EXPECT_FALSE(out.error().text.isEmpty());
    }
}

TEST(PlinketProPicture, APngFileConverts)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("p.png"));
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::green);
    ASSERT_TRUE(image.save(path));
    const auto out = P::convertFile(path);
    ASSERT_TRUE(out.has_value());
    // PNG is lossless, so the first pixel must be exact green, 0x07E0 with full alpha.
    EXPECT_EQ(out->binData.mid(16, 3), QByteArray::fromHex("e007ff"));
}

// A 29-byte GIF whose header declares 1040 x 63232 pixels (a decompression
// bomb): refused from its header, before a pixel is decoded, and no
// decoding may allocate past the limit.
QByteArray bombGif()
{
    return QByteArray::fromHex("474946383961"   // GIF89a
                               "1004" "00f7"     // screen 1040 x 63232
                               "000000"          // no colour table
                               "2c" "00000000" "1004" "00f7" "00" // the image, as large
                               "02" "024c01" "00" // LZW data
                               "3b");
}

TEST(PlinketProPicture, APictureDeclaringFarTooManyPixelsIsRefusedBeforeDecoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bomb.gif"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bombGif()), 29);
    f.close();

    // The reader sees the declared size from the header alone.
    QImageReader header(path);
    ASSERT_EQ(header.size(), QSize(1040, 63232));

    const auto read = P::readPicture(path);
    const auto converted = P::convertFile(path);
    ASSERT_FALSE(read.has_value());
    ASSERT_FALSE(converted.has_value());
    for (const P::Error &e : {read.error(), converted.error()}) {
        EXPECT_EQ(e.code, 4);
        EXPECT_EQ(e.text, P::tooLargeText());
    }
    // Whatever gets past the header check decodes within a few tens of MB.
    EXPECT_LE(P::allocationLimitMb, 64);
    // 1040 x 63232 is 65761280 pixels. Together with the next test this keeps the pixel limit at
    // 27000000 or more but below that number.
    EXPECT_LT(P::maxSourcePixels, qint64(1040) * 63232);
}

// A picture the header check lets through but whose whole decode would pass
// the allocation limit is refused as too large as well.
TEST(PlinketProPicture, ADecodeOverTheAllocationLimitIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("wide.gif"));
    QByteArray gif = bombGif();
    // 9000 x 3000: 27 million pixels, 108 MB decoded whole.
    gif.replace(6, 4, QByteArray::fromHex("2823b80b"));
    // The image descriptor starts at byte 13 and its size comes after the marker and four position
    // bytes. Screen and image sizes are changed alike, 0x2328 being 9000 and 0x0bb8 being 3000,
    // and the file keeps its length.
    gif.replace(13 + 5, 4, QByteArray::fromHex("2823b80b"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(gif);
    f.close();
    // Both refusals carry code 4. If the pixel limit fell below 27 million, the header check would
    // refuse this file and the allocation limit would go untested.
    ASSERT_LE(qint64(9000) * 3000, P::maxSourcePixels);
    const auto out = P::readPicture(path);
    ASSERT_FALSE(out.has_value());
    EXPECT_EQ(out.error().code, 4);
}

// A picture is read at the screen's size (before the quarter turn).
TEST(PlinketProPicture, APictureIsReadAtTheScreensSize)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.png"));
    QImage image(1600, 900, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(path));
    const auto out = P::readPicture(path);
    ASSERT_TRUE(out.has_value());
    // The source is 16:9 and the screen lying on its side is 320:172, so the exact size shows that
    // the result isn't merely scaled to fit inside.
    EXPECT_EQ(out->size(), P::readSize);
    EXPECT_EQ(out->size(), QSize(P::height, P::width));
}

// --- Upload ------------------------------------------------------------------------------

#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProPictureUpload.h"

#include "device/GlobalTool.h"

namespace {

QByteArray converted()
{
    QImage image(30, 20, QImage::Format_ARGB32);
    image.fill(QColor(10, 200, 30));
    return P::convertImage(image)->binData;
}

} // namespace

TEST_F(PlinketProHubTest, PictureIsErasedAndWrittenBlockByBlockThenClosedOnce)
{
    const QByteArray bin = converted();
    PlinketProPictureUpload upload(transport.get());
    // The engine must get the test's scheduler before start, so that its waits run on the
    // scheduler the test advances.
    upload.engine().setScheduler(&scheduler);
    int calls = 0;
    bool ok = false;
    upload.start(bin, [&](bool success, const QString &) {
        ++calls;
        ok = success;
    }, controller());
    // Nothing has been advanced yet, so the first upload is still running. The refused start must
    // also leave it undisturbed, which the single callback and the complete flash below confirm.
    EXPECT_FALSE(upload.start(bin, {}, controller())) << "a second upload while one runs";
    scheduler.advance(600000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pro->pictureFlash().first(bin.size()), bin);
    // 165888 bytes are 40.5 blocks of 4096, so the last half block needs an erase of its own.
    EXPECT_EQ(pro->pictureErases(), 41);
    EXPECT_EQ(pro->pictureClosed(), 1);
    bool sawPacket46 = false;
    for (const QByteArray &r : proReports()) {
        EXPECT_EQ(quint8(r.at(1)), 0x5E);
        const GamepadHeader h = headerOf(r);
        if (h.cmd == 2) {
            // A write names the whole picture's length as its total, while its checksum covers
            // just the payload of that packet, which starts at byte 18 after two leading bytes and
            // the 16-byte header.
            EXPECT_EQ(h.totalLen, quint32(bin.size()));
            EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(r.mid(18, h.len)));
            // This is the second packet: 46 bytes past 0x88004000, carrying bytes 46 to 91 of the
            // picture. The flag makes the test fail if no packet has this address.
            if (h.offset == 0x8800402E) {
                sawPacket46 = true;
                EXPECT_EQ(h.len, 46);
                EXPECT_EQ(r.mid(18, 46), bin.mid(46, 46));
            }
        } else if (h.cmd == 3) {
            EXPECT_EQ(h.totalLen, 4096u);
        }
    }
    EXPECT_TRUE(sawPacket46);
}

TEST_F(PlinketProHubTest, PictureUploadEndsOnceWithAMessageWhenTheControllerStopsAnswering)
{
    const struct {
        const char *name;
        // Counted from 1. Report 1 erases the first block and its 90 writes follow, so report 30
        // falls among them.
        int silentAt; // output report from which the controller is silent
    } cases[] = {{"first erase", 1}, {"a write", 30}};
    const QByteArray bin = converted();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        pro->injectOutputFault(c.silentAt, EmulatedDevice::OutputFault::Silent);
        PlinketProPictureUpload upload(transport.get());
        upload.engine().setScheduler(&scheduler);
        int calls = 0;
        QString message;
        // Starts as the opposite of the expected result, so a callback that never came can't pass
        // for a failure report.
        bool ok = true;
        upload.start(bin, [&](bool success, const QString &m) {
            ++calls;
            ok = success;
            message = m;
        }, controller());
        scheduler.advance(600000);
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(message.isEmpty());
    }
}

namespace {

// Counts the reports with command 4. The 0x5E marker is tested first, so other reports are never
// parsed as a header.
int closesSent(const QList<QByteArray> &reports)
{
    int n = 0;
    for (const QByteArray &r : reports)
        n += quint8(r.at(1)) == 0x5E && GamepadHeader::fromBytes(r.mid(2, 16))->cmd == 4 ? 1 : 0;
    return n;
}

} // namespace

// The controller restarts on the close and answers nothing more: the
// upload and the clear succeed on what was acknowledged before, and the
// close is written once, never resent.
TEST_F(PlinketProHubTest, AControllerSilentFromTheCloseOnIsNoFailureAndTheCloseGoesOnce)
{
    const QByteArray bin = converted();
    // 41 erases, 90 packets for each of the 40 full blocks (89 * 46 = 4094, then 2 bytes) and 45
    // for the last 2048 bytes make 3686 reports. The close is therefore report 3687, the first one
    // left unanswered.
    pro->injectOutputFault(41 + 40 * 90 + 45 + 1, EmulatedDevice::OutputFault::Silent);
    PlinketProPictureUpload upload(transport.get());
    upload.engine().setScheduler(&scheduler);
    int calls = 0;
    bool ok = false;
    QString message;
    upload.start(bin, [&](bool success, const QString &m) {
        ++calls;
        ok = success;
        message = m;
    }, controller());
    scheduler.advance(600000);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ok);
    EXPECT_EQ(message, PlinketProPictureUpload::successText());
    EXPECT_EQ(closesSent(proReports()), 1);
    // No request may be left waiting for the answer to the close that never comes.
    EXPECT_FALSE(transport->isWaiting());

    fresh();
    // A clear sends one erase and then the close, so silence from report 2 on begins at the close.
    pro->injectOutputFault(2, EmulatedDevice::OutputFault::Silent);
    std::optional<bool> cleared;
    PlinketProPictureUpload::clear(*config, [&](const auto &r) { cleared = r.has_value(); }, controller());
    scheduler.advance(600000);
    EXPECT_EQ(cleared, true);
    EXPECT_EQ(pro->pictureErases(), 1);
    EXPECT_EQ(closesSent(proReports()), 1);
}

TEST_F(PlinketProHubTest, ClearingErasesTheFirstBlockAndCloses)
{
    // Left unset until the callback runs, so the comparison with true fails both on an error and
    // on a missing callback.
    std::optional<bool> ok;
    PlinketProPictureUpload::clear(*config, [&](const auto &r) { ok = r.has_value(); }, controller());
    scheduler.runUntilIdle();
    EXPECT_EQ(ok, true);
    EXPECT_EQ(pro->pictureErases(), 1);
    EXPECT_EQ(pro->pictureClosed(), 1);
}

TEST_F(PlinketProHubTest, AClearWhoseEraseIsNotAnsweredFailsAndSendsNoClose)
{
    // Report 1 is the erase itself. The close waits for its acknowledgement, so a clear that fails
    // here must not send one.
    pro->injectOutputFault(1, EmulatedDevice::OutputFault::Silent);
    std::optional<bool> ok;
    PlinketProPictureUpload::clear(*config, [&](const auto &r) { ok = r.has_value(); }, controller());
    scheduler.advance(600000);
    EXPECT_EQ(ok, false);
    EXPECT_EQ(closesSent(proReports()), 0);
}
