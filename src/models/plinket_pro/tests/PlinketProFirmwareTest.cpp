/*
 * Runs PlinketProFirmwareUpdate against the fixture's emulated stick and judges it by the flash
 * the stick ends up with and by the reports it was sent. Each test wraps a patterned image in a
 * segment, starts the update and advances the test scheduler far enough for it to end. Ending
 * counts the completions, so a run that reports twice is caught as well as one that never reports.
 */
#include "PlinketProHubFixture.h"

#include "models/plinket_pro/PlinketProFirmwareUpdate.h"

#include "device/GlobalTool.h"

namespace {

// The i / 251 term keeps neighbouring 4096-byte blocks apart: i * 7 alone repeats every 256 bytes,
// so a block written one place too far would still compare equal. From one block to the next the
// term grows by 16 or 17.
QByteArray pattern(int size, int seed)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + seed * 13 + i / 251) & 0xFF);
    return out;
}

FirmwareModel segment(const QByteArray &bytes, quint32 address)
{
    FIRMWARE_HEADER_T h;
    h.desAddress = address;
    h.desLen = quint32(bytes.size());
    h.pid = 0x2062;
    return FirmwareModel{h, bytes};
}

// completion() captures this, so an Ending has to stay in place until its run is over.
struct Ending {
    int calls = 0;
    bool ok = false;
    QString message;
    BlockFirmwareEngine::Completion completion()
    {
        return [this](bool success, const QString &m) {
            ++calls;
            ok = success;
            message = m;
        };
    }
};

} // namespace

TEST_F(PlinketProHubTest, FirmwareSegmentIsQueriedErasedWrittenAndTheDeviceRestarted)
{
    const QByteArray image = pattern(10000, 1);
    PlinketProFirmwareUpdate update(transport.get());
    Ending run;
    update.start({segment(image, 0x8000)}, run.completion(), controller());
    scheduler.advance(60000);
    ASSERT_EQ(run.calls, 1);
    EXPECT_TRUE(run.ok) << run.message.toStdString();
    EXPECT_EQ(pro->firmwareFlash(0x8000, 10000), image);
    EXPECT_EQ(pro->restarts(), 1);

    QList<quint32> queried, queriedLengths;
    QList<QPair<quint32, int>> lastBlockWrites;
    int restarts = 0;
    for (const QByteArray &r : proReports()) {
        ASSERT_EQ(quint8(r.at(1)), 5);
        const GamepadHeader h = headerOf(r);
        if (h.cmd == 0xC3) {
            EXPECT_EQ(h.len, 47);
            EXPECT_EQ(h.crc16, 0xFFFF);
            // An offset may be queried more than once, so just its first query counts towards the
            // block list.
            if (!queried.contains(h.offset)) {
                queried << h.offset;
                queriedLengths << h.totalLen;
            }
        } else if (h.cmd == 4) {
            EXPECT_EQ(h.totalLen, 4096u);
        } else if (h.cmd == 3) {
            EXPECT_EQ(h.totalLen, 10000u);
            // The checksum covers the payload alone, which begins at byte 18 of the report.
            EXPECT_EQ(h.crc16, GlobalTool::crc16Modbus(r.mid(18, h.len)));
            // 10000 bytes from 0x8000 fall into blocks of 4096, 4096 and 1808, the last beginning
            // at 0xA000. That one goes out as 39 writes of 46 bytes and one of 14 (39 * 46 + 14 =
            // 1808).
            if (h.offset >= 0xA000)
                lastBlockWrites << qMakePair(h.offset, int(h.len));
        } else if (h.cmd == 7) {
            ++restarts;
        }
    }
    EXPECT_EQ(queried, (QList<quint32>{0x8000, 0x9000, 0xA000}));
    EXPECT_EQ(queriedLengths, (QList<quint32>{4096, 4096, 1808}));
    ASSERT_EQ(lastBlockWrites.size(), 40);
    for (int i = 0; i < 40; ++i) {
        EXPECT_EQ(lastBlockWrites.at(i).first, 0xA000u + 46u * i);
        EXPECT_EQ(lastBlockWrites.at(i).second, i == 39 ? 14 : 46);
    }
    EXPECT_EQ(restarts, 1);
}

TEST_F(PlinketProHubTest, FirmwareBlockAlreadyInPlaceIsSkipped)
{
    const QByteArray image = pattern(5000, 2);
    // The first 4096 of the 5000 bytes are already in flash, so only the remaining 904, at
    // 0x11000, need an erase.
    pro->setFirmwareFlash(0x10000, image.first(4096));
    PlinketProFirmwareUpdate update(transport.get());
    Ending run;
    update.start({segment(image, 0x10000)}, run.completion(), controller());
    scheduler.advance(60000);
    EXPECT_TRUE(run.ok);
    int erases = 0;
    for (const QByteArray &r : proReports())
        if (headerOf(r).cmd == 4) {
            ++erases;
            EXPECT_EQ(headerOf(r).offset, 0x11000u);
        }
    EXPECT_EQ(erases, 1);
}

TEST_F(PlinketProHubTest, FirmwareEndsOnceOnEveryFailure)
{
    struct Case {
        const char *name;
        std::function<void(PlinketProHubTest &)> fault;
        QList<FirmwareModel> segments;
        bool ok;
    };
    const QByteArray image = pattern(6000, 3);
    const Case cases[] = {
        {"a block failing once is rewritten", [](PlinketProHubTest &t) { t.pro->failFirmwareWrites = 1; },
         {segment(image, 0)}, true},
        {"a block failing three times fails", [](PlinketProHubTest &t) { t.pro->failFirmwareWrites = 3; },
         {segment(image, 0)}, false},
        {"silent", [](PlinketProHubTest &t) { t.pro->injectOutputFault(4, EmulatedDevice::OutputFault::Silent); },
         {segment(image, 0)}, false},
        {"removed", [](PlinketProHubTest &t) { t.pro->unplugAfterWrites(6); }, {segment(image, 0)}, false},
        {"short CRC answer",
         [](PlinketProHubTest &t) { t.pro->injectReplyFault(1, EmulatedDevice::ReplyFault::Short, 19); },
         {segment(image, 0)}, false},
        {"no segments", [](PlinketProHubTest &) {}, {}, false},
        {"no segment with a header", [](PlinketProHubTest &) {}, {FirmwareModel{std::nullopt, image}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // fresh() has to come before the fault is set and the transport is taken, so that each
        // case starts on its own setup.
        fresh();
        c.fault(*this);
        PlinketProFirmwareUpdate update(transport.get());
        Ending run;
        update.start(c.segments, run.completion(), controller());
        scheduler.advance(120000);
        EXPECT_EQ(run.calls, 1);
        EXPECT_EQ(run.ok, c.ok) << run.message.toStdString();
        if (run.ok)
            EXPECT_EQ(pro->firmwareFlash(0, image.size()), image);
    }
}
