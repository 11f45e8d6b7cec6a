/*
 * Runs firmware updates of emulated Tamsk keyboards and mice through the hub's update managers and
 * checks both ends: the bytes left in the emulated flash and the packets that got it there. A test
 * builds an image, wraps it as a segment, calls start() and lets settle() run the scheduler's
 * clock; the result then arrives in the finished signal, which a spy must already be watching.
 * sentBy() turns the recorded reports into header fields so that order, sizes and kind bytes can
 * be checked. The last keyboard tests call the framing and prefix functions directly, with no
 * update running.
 */
#include "models/tamsk/tests/TamskHubFixture.h"

#include "models/tamsk/TamskFirmwareUpdate.h"
#include "models/tamsk_mouse/TamskMouseData.h"
#include "update/BlockFirmwareEngine.h"

#include <QSignalSpy>

namespace {

// Makes a predictable image: with seed 11 it starts 11, 24, 37, and byte 19 wraps from 258 to 2.
// Neighbouring bytes differ, so data shifted by a byte shows up in a flash comparison. The pattern
// repeats after 256 bytes.
QByteArray imageBytes(int n, int seed = 11)
{
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char((i * 13 + seed) & 0xFF);
    return b;
}

// The header's length is taken from the bytes, so the segment is consistent; RefusedStarts spoils
// one afterwards to get a length past the data.
FirmwareModel segmentAt(quint32 address, const QByteArray &bytes)
{
    FIRMWARE_HEADER_T h;
    h.desAddress = address;
    h.desLen = quint32(bytes.size());
    FirmwareModel m;
    m.header = h;
    m.bytes = bytes;
    return m;
}

class TamskFirmware : public TamskHubTest
{
protected:
    // The update packets `device` received, as (kind byte, cmd, len, offset).
    struct Sent {
        quint8 kind;
        quint16 cmd;
        quint16 len;
        quint32 offset;
    };
    // Decodes reports that carry a two-byte prefix before a 16-byte header. The boot kinds have a
    // one-byte prefix (see PacketKindBytes), so their reports would be read one byte off here.
    static QList<Sent> sentBy(const EmulatedDevice *device)
    {
        QList<Sent> out;
        for (const QByteArray &r : device->outputReports()) {
            // sliced() needs at least 2 + 16 bytes in the report; it does not shorten the range by
            // itself.
            const auto h = GamepadHeader::fromBytes(QByteArrayView(r).sliced(2, 16));
            out.append({quint8(r.at(1)), h->cmd, h->len, h->offset});
        }
        return out;
    }
    // Keeps the order of sending, so an index into the result is the position of that write packet
    // in the whole update.
    static QList<quint16> writeLengths(const QList<Sent> &sent)
    {
        QList<quint16> out;
        for (const Sent &s : sent)
            if (s.cmd == 3)
                out.append(s.len);
        return out;
    }
};

// 10000 bytes: blocks of 4096, 4096 and 1808, each queried, erased and
// written in 46-byte packets, then queried again; then the header save and,
// a second later, the restart.
TEST_F(TamskFirmware, KeyboardWritesBlocksThenSavesHeaderAndRestarts)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    auto *update = STamskUpdateManager::of(&hub);
    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    const QByteArray image = imageBytes(10000);
    ASSERT_TRUE(update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, image)}));
    // Checked before the clock moves: the flag is set by the time start() returns.
    EXPECT_TRUE(STamskDataManager::of(&hub)->isUpdating);
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().at(0).toBool());
    EXPECT_FALSE(STamskDataManager::of(&hub)->isUpdating);
    EXPECT_EQ(keyboard->firmware().flash().mid(0x8000, 10000), image);
    const auto sent = sentBy(keyboard);
    const auto lengths = writeLengths(sent);
    // 4096 = 89 * 46 + 2 gives 90 packets for each full block, and 1808 = 39 * 46 + 14 gives 40
    // for the last one.
    ASSERT_EQ(lengths.size(), 90 + 90 + 40);
    // Packets 89 and 179 close the two full blocks. A short packet there shows that a write stops
    // at its block's end and takes nothing from the next block.
    EXPECT_EQ(lengths.at(89), 2);
    EXPECT_EQ(lengths.at(179), 2);
    EXPECT_EQ(lengths.last(), 14);
    EXPECT_EQ(lengths.count(46), 89 + 89 + 39);
    // Only the restart (7) goes out with kind 0x05; queries, writes and the header save use 0x85.
    for (const Sent &s : sent)
        EXPECT_EQ(s.kind, s.cmd == 7 ? 0x05 : 0x85);
    // Guards the index size() - 2 below, which needs two packets.
    ASSERT_GE(sent.size(), 2);
    EXPECT_EQ(sent.at(sent.size() - 2).cmd, 0xC4);
    EXPECT_EQ(sent.last().cmd, 7);
    EXPECT_EQ(keyboard->firmware().savedHeader(), QByteArray(8, '\0'));
    EXPECT_EQ(keyboard->firmware().restarts(), 1);
}

TEST_F(TamskFirmware, CurrentFlashGetsOnlyQueriesAndTheEnding)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    const QByteArray image = imageBytes(9000);
    // The flash holds the image before the update starts, so the query of a block already finds
    // the right content.
    keyboard->firmware().setFlash(0x8000, image);
    auto *update = STamskUpdateManager::of(&hub);
    QList<double> progress;
    QObject::connect(update, &SNorrowKBFirmwareUpdate::progressChanged, [&](double f) { progress.append(f); });
    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, image)});
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().at(0).toBool());
    // Counts cannot be negative, so a sum of zero means that neither command was sent.
    EXPECT_EQ(keyboard->firmware().count(3) + keyboard->firmware().count(4), 0);
    // 9000 bytes make blocks of 4096, 4096 and 808, and each is queried once; with nothing written
    // there is no second query.
    EXPECT_EQ(keyboard->firmware().count(0xC3), 3);
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_DOUBLE_EQ(progress.last(), 1.0);
}

// Refused before anything is sent: an odd address, a length past the data,
// an empty segment, another family's kind; a second start while one runs.
TEST_F(TamskFirmware, RefusedStarts)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    auto *update = STamskUpdateManager::of(&hub);
    FirmwareModel tooLong = segmentAt(0x8000, imageBytes(100));
    // The header now claims 200 bytes while the segment carries 100.
    tooLong.header->desLen = 200;
    struct Case {
        const char *name;
        DeviceType kind;
        QList<FirmwareModel> segments;
    };
    const Case cases[] = {
        {"odd address", DeviceType::S_TamskKB, {segmentAt(0x8001, imageBytes(100))}},
        {"past the data", DeviceType::S_TamskKB, {tooLong}},
        {"empty", DeviceType::S_TamskKB, {segmentAt(0x8000, {})}},
        {"no segments", DeviceType::S_TamskKB, {}},
        {"other kind", DeviceType::S_NorrowKeyBoard, {segmentAt(0x8000, imageBytes(100))}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new spy for each case, made before start(): the refusal is signalled during the call,
        // and no settle() follows before the count is checked.
        QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
        EXPECT_FALSE(update->start(c.kind, c.segments));
        ASSERT_EQ(ends.size(), 1);
        EXPECT_FALSE(ends.first().at(0).toBool());
    }
    // plugTamsk() cleared the record, so an empty one means that none of the refused starts
    // reached the keyboard.
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_FALSE(STamskDataManager::of(&hub)->isUpdating);

    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    ASSERT_TRUE(update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, imageBytes(100))}));
    // Unlike the refusals above, this one must not signal finished: the single signal counted
    // below belongs to the update already running, and a listener would take another for its end.
    EXPECT_FALSE(update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, imageBytes(100))}));
    settle();
    EXPECT_EQ(ends.size(), 1);
}

// Silence: three resends 1.5 s apart, then "升级响应超时".
TEST_F(TamskFirmware, SilenceTimesOut)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    keyboard->setSilent(true);
    auto *update = STamskUpdateManager::of(&hub);
    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    const qint64 started = scheduler.now();
    update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, imageBytes(100))});
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_EQ(ends.first().at(1).toString(), QStringLiteral("升级响应超时"));
    // The first query and its three resends. Each of the four is followed by a wait of 1500 ms,
    // which makes the 6000 ms below.
    EXPECT_EQ(keyboard->outputReports().size(), 4);
    EXPECT_EQ(scheduler.now() - started, 6000);
}

// While one Tamsk keyboard updates, another Tamsk keyboard's requests are
// answered as before: its replies are no update replies. The updating keyboard answers
// nothing, so the update runs the whole time.
TEST_F(TamskFirmware, AnotherKeyboardWorksWhileOneUpdates)
{
    struct Row {
        const char *name;
        bool adapter;
    };
    const Row rows[] = {
        {"a keyboard on its cable", false},
        {"the keyboard behind the adapter", true},
    };
    auto *updating = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    updating->setSilent(true);
    // Held here because the hub's slot may point to another keyboard once one is plugged; the test
    // needs this object to tell the two apart and to restore the slot.
    const std::shared_ptr<PavlinKBDevice> updatingDevice = hub.connectedPavlinKBDevice;
    auto *update = STamskUpdateManager::of(&hub);
    SNorrowKBDataManager *data = STamskDataManager::of(&hub);
    const KeyboardMapping m{0x04, 0, 1};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The cast gives both arms of the conditional one pointer type.
        EmulatedSNorrowKeyboard *other = row.adapter ? static_cast<EmulatedSNorrowKeyboard *>(plug(EmulatedTamsk::adapter()))
                                                     : plug(EmulatedTamsk::keyboard());
        // Lets the traffic of plugging end before the record is cleared and the update starts.
        settle(10000);
        std::shared_ptr<PavlinKBDevice> otherDevice;
        // Takes the listed keyboard that is not the updating one. The unplug at the end of each
        // row keeps the choice unambiguous.
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (auto d = hub.entryObjectAs<PavlinKBDevice>(e.connectedPavlinDevice.data()); d && d != updatingDevice)
                otherDevice = d;
        ASSERT_TRUE(otherDevice);
        // Slot and kind are set back to the updating keyboard, so that start() addresses it and
        // not the newcomer.
        hub.connectedPavlinKBDevice = updatingDevice;
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_TamskKB);
        other->clearRecorded();
        QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
        ASSERT_TRUE(update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, imageBytes(100))}));
        // Stays empty if the callback never runs, which a plain bool could not tell from a failed
        // write.
        std::optional<bool> written;
        // The write is made on behalf of the other keyboard, although the hub's slot holds the
        // updating one.
        data->onKeyboard(otherDevice.get(), [&] {
            data->writeKeyData(sNorrowPacket(0x01, 0, m.toBytes(), 40 + 12 * 3), [&](bool ok) { written = ok; });
        });
        // Must stay below the 6000 ms after which a silent update gives up, or isUpdating would
        // already be false at the check.
        scheduler.runUntilIdle(5000);
        EXPECT_TRUE(data->isUpdating) << "the update still runs";
        EXPECT_EQ(written, std::optional<bool>(true));
        EXPECT_EQ(other->configBlock().mid(76, 12), m.toBytes());
        // Lets the update time out, so the next row can start one; a start during a running update
        // is refused.
        settle();
        EXPECT_EQ(ends.size(), 1);
        unplug(other);
        settle(100);
    }
}

// A reply lost once: the command goes again after 1.5 s and the update
// carries on.
TEST_F(TamskFirmware, AReplyDroppedOnceIsResent)
{
    auto *keyboard = plugTamsk(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
    keyboard->dropReplies(1);
    auto *update = STamskUpdateManager::of(&hub);
    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    // 300 bytes fit in one block, which keeps the expected number of queries small.
    const QByteArray image = imageBytes(300);
    update->start(DeviceType::S_TamskKB, {segmentAt(0x8000, image)});
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().at(0).toBool());
    EXPECT_EQ(keyboard->firmware().flash().mid(0x8000, 300), image);
    EXPECT_EQ(keyboard->firmware().count(0xC3), 3); // the first query twice, then the check after the write
}

TEST_F(TamskFirmware, SecondImageOnTheKeyboardIsAnsweredWithoutBitThirtyOne)
{
    const TamskFirmwareFraming cable(true, true), adapter(true, false);
    // The two offsets differ only in bit 31. They match for a write to image 1 on the cable, but
    // not for image 0 and not behind the adapter.
    EXPECT_TRUE(cable.offsetMatchesIn(BlockCommandCode::Write, 1, 0x80001000u, 0x1000u));
    EXPECT_FALSE(cable.offsetMatchesIn(BlockCommandCode::Write, 0, 0x80001000u, 0x1000u));
    EXPECT_FALSE(adapter.offsetMatchesIn(BlockCommandCode::Write, 1, 0x80001000u, 0x1000u));
    BlockCommand save;
    save.code = BlockCommandCode::SaveHeader;
    const QByteArray p = cable.packet(save);
    ASSERT_EQ(p.size(), 16 + 8);
    // Numbers go low byte first: 0xC4 is c4 00. The 8 at byte 4 and again at byte 8 equals the
    // number of bytes after the 16-byte header.
    EXPECT_EQ(p.left(6), QByteArray::fromHex("c40000000800"));
    EXPECT_EQ(p.mid(8, 8), QByteArray::fromHex("0800000000000000"));
    EXPECT_EQ(p.mid(16), QByteArray(8, '\0'));
}

TEST_F(TamskFirmware, PacketKindBytes)
{
    // A bare 16-byte header: the command in the first two bytes, low byte first, and the rest
    // zero.
    const QByteArray restart = QByteArray::fromHex("0700") + QByteArray(14, '\0');
    const QByteArray write = QByteArray::fromHex("0300") + QByteArray(14, '\0');
    EXPECT_EQ(STamskUpdateManager::prefixFor(DeviceType::S_TamskKB, write), QByteArray::fromHex("8185"));
    EXPECT_EQ(STamskUpdateManager::prefixFor(DeviceType::S_TamskKB, restart), QByteArray::fromHex("8105"));
    EXPECT_EQ(STamskUpdateManager::prefixFor(DeviceType::S_TamskKBAdapter, write), QByteArray::fromHex("8105"));
    EXPECT_EQ(STamskUpdateManager::prefixFor(DeviceType::S_TamskKBBoot, write), QByteArray::fromHex("05"));
    // Empties the device list first. With nothing listed a mouse write gets 0x45, while the
    // plugged mouse in WiredMouseUpdate gets 0x05, so the kind and the command alone do not settle
    // the prefix.
    KDeviceManager::shared().setDevices({});
    EXPECT_EQ(STamskMouseUpdateManager::prefixFor(DeviceType::S_TamskMouse, write), QByteArray::fromHex("8145"));
    EXPECT_EQ(STamskMouseUpdateManager::prefixFor(DeviceType::S_TamskMouse, restart), QByteArray::fromHex("8105"));
    EXPECT_EQ(STamskMouseUpdateManager::prefixFor(DeviceType::S_TamskMouseBoot, write), QByteArray::fromHex("05"));
}

// The mouse: 10000 bytes as 4096, 4096, 1808, then the restart alone.
TEST_F(TamskFirmware, WiredMouseUpdate)
{
    auto *mouse = plugTamsk(EmulatedTamsk::mouse(), DeviceType::S_TamskMouse);
    auto *update = STamskMouseUpdateManager::of(&hub);
    QSignalSpy ends(update, &SNorrowKBFirmwareUpdate::finished);
    const QByteArray image = imageBytes(10000, 3);
    ASSERT_TRUE(update->start(DeviceType::S_TamskMouse, {segmentAt(0x4000, image)}));
    EXPECT_TRUE(STamskMouseDataManager::of(&hub)->isUpdating);
    settle();
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().at(0).toBool());
    EXPECT_EQ(mouse->firmware().flash().mid(0x4000, 10000), image);
    const auto sent = sentBy(mouse);
    // The same 90 + 90 + 40 packets as for the keyboard's image of this size.
    EXPECT_EQ(writeLengths(sent).size(), 220);
    EXPECT_EQ(sent.last().cmd, 7);
    for (const Sent &s : sent) {
        EXPECT_EQ(s.kind, 0x05);
        // The mouse has no header save, so the restart directly follows the block commands.
        EXPECT_NE(s.cmd, 0xC4);
    }
    EXPECT_FALSE(STamskMouseDataManager::of(&hub)->isUpdating);
}

} // namespace
