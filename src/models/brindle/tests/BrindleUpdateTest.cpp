/*
 * Drives the firmware writer, the request transport and the update pages against an emulated block
 * bootloader on virtual time. The fixture's `plug` builds a fresh device, transport and writer, a
 * test starts a run from segment bytes or a file, and advancing the scheduler carries it to its
 * end. Results are judged on both sides: the end signals and texts, and the flash, saved version
 * and commands the emulator recorded.
 */
#include "BrindleHubFixture.h"

#include "models/brindle/BrindleUpdateVC.h"
#include "models/quessa_pro/QuessaProUpdateVC.h"

#include "update/UpdateTestHelpers.h"
#include "support/DrawnMessage.h"
#include "support/UpdatePercentWatch.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>

namespace {

QList<DeviceType> brindleTestKinds()
{
    QList<DeviceType> out;
    for (const auto &k : BrindleEmulators::kinds())
        out << k.kind;
    return out;
}

quint16 productIdOf(DeviceType kind)
{
    for (const auto &k : BrindleEmulators::kinds())
        if (k.kind == kind)
            return k.productId;
    return 0;
}

// A reply of the block bootloader's form to `cmd` at `offset`.
QByteArray brindleReply(quint16 cmd, quint32 offset, const QByteArray &payload = {})
{
    // `cmd` carries the status and `cmdParams` the command being answered. A 44-byte payload gives
    // 2 + 16 + 44 = 62 bytes, so the padding to 64 adds two zeros that the transport hands on with
    // the payload.
    GamepadHeader h;
    h.cmd = BrindleFirmwareUpdate::okStatus;
    h.cmdParams = cmd;
    h.len = quint16(payload.size());
    h.offset = offset;
    return (QByteArray::fromHex("8105") + h.toBytes() + payload).leftJustified(64, '\0');
}

} // namespace

// Every kind of both families: its own prefix on every report, the image
// written, the version saved, the device restarted, one success.
TEST_F(BrindleHubTest, EveryKindIsWrittenWithItsPrefix)
{
    const QByteArray image = patternBytes(10000, 5);
    for (const DeviceType kind : brindleTestKinds()) {
        SCOPED_TRACE(rawValue(kind));
        plug(kind);
        const int taken = device->reportsTaken();
        const int bad = device->badPackets();
        const qsizetype commandsBefore = commandsSent().size();
        writer->start(segmentsOf(segmentBytes(image, 0x00010064, productIdOf(kind))), controller());
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().first) << ends.first().second.toStdString();
        EXPECT_EQ(device->flash().left(image.size()), image);
        EXPECT_EQ(device->savedVersion(), 0x00010064u);
        EXPECT_TRUE(device->restarted());
        EXPECT_EQ(device->badPackets(), bad);
        const QList<QByteArray> reports = device->outputReports();
        ASSERT_FALSE(reports.isEmpty());
        EXPECT_EQ(device->reportsTaken() - taken, reports.size());
        for (const QByteArray &r : reports) {
            EXPECT_TRUE(r.startsWith(device->prefix()));
            EXPECT_EQ(r.size(), 64);
        }
        // The first command of the run is the product id query, before anything is erased. `value`
        // yields 0 when nothing was sent, so the check fails instead of reading past the list.
        EXPECT_EQ(commandsSent().value(commandsBefore), 8);
    }
}

// The worked example: 10000 bytes in blocks of 4096, 4096 and 1808; block 0
// in 89 packets of 46 bytes and one of 2; the query and save packets.
TEST_F(BrindleHubTest, PacketsFollowTheWorkedExample)
{
    plug(DeviceType::S_Brindle);
    const QByteArray image = patternBytes(10000, 9);
    writer->start(segmentsOf(segmentBytes(image, 0x00010064, 0x2084)), controller());
    scheduler.runUntilIdle();
    ASSERT_EQ(ends.size(), 1);
    ASSERT_TRUE(ends.first().first);

    QList<quint32> queried;
    QList<int> block0Writes;
    QByteArray firstQuery, save;
    for (const QByteArray &r : device->outputReports()) {
        const auto h = GamepadHeader::fromBytes(r.mid(2, 16));
        ASSERT_TRUE(h);
        if (h->cmd == 0xC3) {
            // Prefix 2, header 16 and query payload 12 make the 30 bytes kept; the save packet
            // below keeps 2 + 16 + 4 = 22.
            if (firstQuery.isEmpty())
                firstQuery = r.left(30);
            // A block can be queried more than once, so an offset is kept only when first seen;
            // the list then shows the order in which the blocks were visited.
            if (!queried.contains(h->offset))
                queried << h->offset;
        }
        if (h->cmd == 3 && h->offset < 4096)
            block0Writes << h->len;
        if (h->cmd == 0xC4)
            save = r.left(22);
    }
    EXPECT_EQ(queried, (QList<quint32>{0, 4096, 8192}));
    // A 64-byte report less prefix and header leaves 46 bytes: 89 x 46 = 4094, so two bytes remain
    // for a ninetieth packet. The size is asserted first because `last` needs a non-empty list.
    ASSERT_EQ(block0Writes.size(), 90);
    EXPECT_EQ(block0Writes.count(46), 89);
    EXPECT_EQ(block0Writes.last(), 2);
    // Little-endian throughout: `0C 00` is the payload length, `75 C3` the checksum 0xC375, and
    // the payload is start 0, length `00 10 00 00` (4096) and a zero word.
    EXPECT_EQ(firstQuery, hexBytes("81 05 C3 00 00 00 0C 00 75 C3 00 00 00 00 00 00 00 00"
                                   "00 00 00 00 00 10 00 00 00 00 00 00"));
    EXPECT_EQ(save, hexBytes("81 05 C4 00 00 00 04 00 1E 84 00 00 00 00 00 00 00 00 64 00 01 00"));
}

TEST_F(BrindleHubTest, AnIdenticalFlashIsOnlyQueriedSavedAndRestarted)
{
    for (const DeviceType kind : {DeviceType::S_Brindle, DeviceType::S_QuessaPro}) {
        SCOPED_TRACE(rawValue(kind));
        plug(kind);
        const QByteArray image = patternBytes(10000, 11);
        device->setFlash(image);
        const qsizetype before = commandsSent().size();
        writer->start(segmentsOf(segmentBytes(image, 0x0102, productIdOf(kind))), controller());
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_TRUE(ends.first().first);
        // Product id (8), one CRC query for each of the three blocks, save (0xC4), restart (7). No
        // erase (4) or write (3) appears, since the checksum of each block matches already.
        EXPECT_EQ(commandsSent().mid(before), (QList<quint16>{8, 0xC3, 0xC3, 0xC3, 0xC4, 7}));
    }
}

// Runs that must not succeed: each ends once, with its reason, and leaves
// the flash as it was unless the device was lost mid-way.
TEST_F(BrindleHubTest, FailedRunsEndOnceAndWriteNothingTheyShouldNot)
{
    const QByteArray image = patternBytes(6000, 13);
    struct Case {
        const char *name;
        QByteArray file;
        std::function<void(BrindleHubTest &)> arrange;
        QString message;
        bool flashUntouched;
    };
    // Silence has two texts: the transport's when the first request goes unanswered, the engine's
    // when the device falls silent later in the run.
    const QString noAnswer = HidRequestTransport::noAnswerText();
    const Case cases[] = {
        {"a file for another product", segmentBytes(image, 1, 0x1111), {}, BlockFirmwareEngine::otherModelText(), true},
        {"a silent device", segmentBytes(image, 1, 0x2084), [](BrindleHubTest &t) { t.device->setSilent(true); },
         noAnswer, true},
        // Files that give no segment: no header to write from.
        {"a 27-byte file", QByteArray(27, '\x11'), {}, BlockFirmwareEngine::noHeaderText(), true},
        {"a segment running past the end", segmentBytes(image, 1, 0x2084, 7000), {},
         BlockFirmwareEngine::noHeaderText(), true},
        {"removed mid-update", segmentBytes(image, 1, 0x2084),
         [](BrindleHubTest &t) { t.device->unplugAfterWrites(40); }, BlockFirmwareEngine::deviceLostText(), false},
        {"silent after some blocks", segmentBytes(image, 1, 0x2084),
         [](BrindleHubTest &t) { t.device->injectOutputFault(30, EmulatedDevice::OutputFault::Silent); },
         BlockFirmwareEngine::noAnswerText(), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plug(DeviceType::S_Brindle);
        const QByteArray before = device->flash();
        if (c.arrange)
            c.arrange(*this);
        writer->start(segmentsOf(c.file), controller());
        // Two virtual minutes outlast the 18 s an unanswered request takes to fail.
        scheduler.advance(120000);
        scheduler.runUntilIdle();
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().first);
        EXPECT_EQ(ends.first().second, c.message);
        if (c.flashUntouched) {
            EXPECT_EQ(device->flash(), before);
            // Equal flash alone would miss an erase or write that left the same bytes, so the
            // commands are counted too.
            EXPECT_EQ(device->count(4) + device->count(3), 0);
        }
        EXPECT_FALSE(writer->isRunning());
    }
}

TEST_F(BrindleHubTest, ASecondStartIsRefusedAndTheFirstRunGoesOn)
{
    plug(DeviceType::S_BrindleReceiver);
    const QByteArray file = segmentBytes(patternBytes(5000, 17), 1, 0x206E);
    EXPECT_TRUE(writer->start(segmentsOf(file), controller()));
    EXPECT_FALSE(writer->start(segmentsOf(file), controller()));
    scheduler.runUntilIdle();
    // The refused start also emits `finished`, so `ends` holds two entries: the refusal with the
    // busy text, then the first run's success.
    ASSERT_EQ(ends.size(), 2);
    EXPECT_EQ(ends.at(0), std::make_pair(false, BlockFirmwareEngine::busyText()));
    EXPECT_TRUE(ends.at(1).first);
}

// Only the awaited reply ends a request: an unrelated report neither stops
// its resends nor completes it; an unanswered one ends after its fifth
// resend with "设备无响应".
TEST_F(BrindleHubTest, OnlyTheAwaitedReplyEndsARequest)
{
    plug(DeviceType::S_Brindle);
    // Silent, so the replies fed by hand below are the only ones the transport sees.
    device->setSilent(true);
    int calls = 0;
    std::optional<HidRequestTransport::Result> got;
    transport->sendTo(controller(), BlockTransportUpdatePage::versionQuery(), 0, true,
                      [&](const HidRequestTransport::Result &r) {
        ++calls;
        got = r;
    });
    scheduler.advance(1000);
    // Three near misses: another command at the right offset, the right command at offset 4, and a
    // report too short to hold a header.
    transport->handleInputReport(brindleReply(0x55, 0));
    transport->handleInputReport(brindleReply(0xC0, 4));
    transport->handleInputReport(QByteArray::fromHex("8105"));
    EXPECT_EQ(calls, 0);
    // This reaches 3 s after the send, when the first resend is due: two reports in all.
    scheduler.advance(2000);
    EXPECT_EQ(device->outputReports().size(), 2); // the resend went on
    transport->handleInputReport(brindleReply(0xC0, 0, QByteArray(44, '\x01')));
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got && got->has_value());
    EXPECT_EQ((*got)->left(44), QByteArray(44, '\x01')); // every byte after the header
    scheduler.advance(30000);
    EXPECT_EQ(device->outputReports().size(), 2);

    // Unanswered: the first write and five resends, then the failure at 18 s.
    device->clearRecorded();
    calls = 0;
    const qint64 start = scheduler.now();
    qint64 endedAt = -1;
    transport->sendTo(controller(), BlockTransportUpdatePage::versionQuery(), 0, true,
                      [&](const HidRequestTransport::Result &r) {
        ++calls;
        got = r;
        endedAt = scheduler.now() - start;
    });
    // Writes go out at 0, 3, 6, 9, 12 and 15 s, and the failure follows one more 3 s wait, at 18
    // s. The longer advance shows that the callback is not called again.
    scheduler.advance(60000);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(device->outputReports().size(), 6);
    ASSERT_TRUE(got && !got->has_value());
    EXPECT_EQ(got->error(), QStringLiteral("设备无响应"));
    EXPECT_EQ(endedAt, 18000);
}

TEST(BrindleVersionLine, ShowsTheControllerInformationsVersion)
{
    // The version is a 32-bit value at byte 4, after the 16-bit product id and two single bytes;
    // `size` pads the answer to the length under test.
    const auto info = [](quint32 version, int size) {
        ByteWriter w;
        w.u16(0x2084);
        w.u8(0);
        w.u8(0);
        w.u32(version);
        return w.result().leftJustified(size, '\0');
    };
    const QString prefix = L(QStringLiteral("当前固件版本"));
    struct Case {
        const char *name;
        QByteArray payload;
        std::optional<QString> line;
    };
    // The high half is the beta number, with no suffix for 0; the low half is the version times
    // 100. 0x00030066 gives beta 3 and 0x66 = 102, hence V1.02 beta3. An answer under 44 bytes
    // yields no line, even though its version bytes are present.
    const Case cases[] = {
        {"beta", info(0x00030066, 44), prefix + QStringLiteral("V1.02 beta3")},
        {"release", info(0x00000064, 44), prefix + QStringLiteral("V1.00")},
        {"longer answer", info(0x00000065, 46), prefix + QStringLiteral("V1.01")},
        {"short answer", info(0x00030066, 43), std::nullopt},
        {"empty", QByteArray(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BlockTransportUpdatePage::versionLine(c.payload), c.line);
    }
}

TEST(BrindleUpdatePage, AsksTheServerForTheApplicationKind)
{
    using T = DeviceType;
    // A bootloader asks under the same number as the device it belongs to, for example 125 for
    // both the receiver and its bootloader. `S_QuessaProVost` has a number of its own.
    const std::pair<T, int> cases[] = {{T::S_BrindleReceiver, 125}, {T::S_BrindleReceiverBoot, 125},
                                       {T::S_Brindle, 126},         {T::S_BrindleBoot, 126},
                                       {T::S_QuessaPro, 123},       {T::S_QuessaProBoot, 123},
                                       {T::S_QuessaProVost, 124}};
    for (const auto &[kind, type] : cases)
        EXPECT_EQ(BlockTransportUpdatePage::firmwareTypeFor(kind), type) << rawValue(kind);
}

// The page: the update flag stays set for the whole run and is cleared at
// its end, which shows the result and removes the cover; a second start is
// refused while one runs.
TEST_F(BrindleHubTest, ThePageHoldsTheUpdateFlagForTheRunAndEndsOnce)
{
    for (const DeviceType kind : {DeviceType::S_BrindleReceiverBoot, DeviceType::S_QuessaPro}) {
        SCOPED_TRACE(rawValue(kind));
        plug(kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray image = patternBytes(9000, 19);
        f.write(segmentBytes(image, 0x0103, productIdOf(kind)));
        f.close();
        // Holds a bare pointer to the fixture's transport, so it must die at the end of each turn,
        // before the next `plug` destroys that transport.
        std::unique_ptr<BlockTransportUpdatePage> page;
        if (isQuessaPro(kind))
            page = std::make_unique<QuessaProUpdateVC>(transport.get());
        else
            page = std::make_unique<BrindleUpdateVC>(transport.get());
        QList<std::pair<bool, QString>> pageEnds;
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded,
                         [&](bool ok, const QString &m) { pageEnds.append({ok, m}); });
        bool flagThroughout = true;
        UpdatePercentWatch watch(page.get());
        device->setLatency(5); // long enough for the busy cover to show
        // Sampled at each report the device gets; one report with the flag clear leaves
        // `flagThroughout` false for good.
        device->onOutput = [&](const QByteArray &) { flagThroughout &= KSaveKeyData::shared().isUpdateStatus; };
        ASSERT_TRUE(page->startUpdateFromFile(path));
        // Unlike the writer's, the page's refused start emits no end: a single entry is expected
        // below.
        EXPECT_FALSE(page->startUpdateFromFile(path));
        // The cover appears only after a delay, so time moves exactly that far while the run is
        // still going.
        scheduler.advance(LegacyReceiverUpdatePage::busyDelayMs);
        EXPECT_TRUE(page->busyCover());
        scheduler.runUntilIdle();
        // The hook refers to locals of this turn, while the device lives on until the next `plug`.
        device->onOutput = nullptr;
        ASSERT_EQ(pageEnds.size(), 1);
        EXPECT_TRUE(pageEnds.first().first);
        EXPECT_TRUE(flagThroughout);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(page->busyCover());
        EXPECT_FALSE(page->isUpdating());
        EXPECT_EQ(device->flash().left(image.size()), image);
        // The percent followed the blocks as they were written.
        EXPECT_TRUE(watch.mismatches.isEmpty()) << watch.mismatches.join(QLatin1Char('\n')).toStdString();
        EXPECT_GE(watch.shown.size(), 10) << "percents shown: " << watch.shown.size();
    }
}

// A file the page refuses is said on the page, in red, and the button does
// not offer to update: it offers what it offered before (the list's own
// action). "Choose a local file" looks as before its dialog took the pointer.
TEST_F(BrindleHubTest, ARefusedFileIsSaidAndNotOfferedForUpdate)
{
    plug(DeviceType::S_Brindle);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("not-firmware.bin"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray("this is no firmware image"));
    f.close();
    BrindleUpdateVC page(transport.get());
    page.resize(1100, 700);
    page.show();
    scheduler.advance(100);
    QApplication::processEvents();
    const QString offered = page.updateBtn->textField->text();
    // Guards the later comparison: if the button already offered an update, finding it unchanged
    // would prove nothing.
    ASSERT_NE(offered, L(QStringLiteral("更新"))) << "no release is listed here";
    const QImage before = windowShot(&page);

    QWidget *chooser = page.localFileBtn;
    // Imitates the dialog taking the pointer: the button is entered, then left, and must look as
    // it does in `before`.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(chooser, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(chooser, &leave);
    const QRect chooserBox(chooser->mapTo(&page, QPoint(0, 0)), chooser->size());
    EXPECT_EQ(lookChanged(before, windowShot(&page), chooserBox).toStdString(), "")
        << "\"Choose a local file\" after its dialog";

    // True even for this file: the refusal is told through the page's label, not through the
    // return value.
    EXPECT_TRUE(page.startUpdateFromFile(path));
    scheduler.advance(5000);
    QApplication::processEvents();
    EXPECT_FALSE(page.isUpdating());
    EXPECT_EQ(page.outcomeLb->text(), L(QStringLiteral("固件文件无效")));
    EXPECT_EQ(messageNotDrawn(page.outcomeLb, before).toStdString(), "");
    EXPECT_EQ(page.updateBtn->textField->text(), offered);
    EXPECT_EQ(messageNotDrawn(page.updateBtn->textField, QImage()).toStdString(), "");
}

// A page closed while it writes ends its run without a word: the update
// flag is cleared and no request is left waiting on the transport.
TEST_F(BrindleHubTest, APageClosedMidRunLeavesNothingWaiting)
{
    // 0 closes the page with its first request still out, 300 closes it further into the run.
    for (const qint64 after : {qint64(0), qint64(300)}) {
        SCOPED_TRACE(after);
        plug(DeviceType::S_Brindle);
        device->setLatency(5);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fw.bin"));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(segmentBytes(patternBytes(9000, 23), 1, 0x2084));
        f.close();
        auto page = std::make_unique<BrindleUpdateVC>(transport.get());
        int ended = 0;
        QObject::connect(page.get(), &LegacyReceiverUpdatePage::updateEnded, [&ended] { ++ended; });
        ASSERT_TRUE(page->startUpdateFromFile(path));
        scheduler.advance(after);
        // Confirms that a request is pending, so the close below really interrupts one.
        EXPECT_TRUE(transport->isWaiting());
        page.reset();
        // Longer than the 18 s a request takes to give up, so a late end would have shown by now.
        scheduler.advance(60000);
        EXPECT_EQ(ended, 0);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        EXPECT_FALSE(transport->isWaiting());
    }
}
