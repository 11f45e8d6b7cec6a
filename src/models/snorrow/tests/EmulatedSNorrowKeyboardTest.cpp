/*
 * Checks the emulated SNorrow keyboard from its launcher entry down to single packets. The refusal
 * table sends malformed or out-of-range packets through the emulated HID backend, runs the virtual
 * scheduler so that the answer arrives, and compares the keyboard's four memory blocks with copies
 * taken just before. The last test sends configuration writes with a zero sum over a raw link and
 * expects them to be acknowledged and stored. In both tables an answer carries its status in byte
 * 2.
 */
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "device/GlobalTool.h"
#include "platform/Scheduler.h"
#include "support/KeyboardRefusals.h"

#include <gtest/gtest.h>

// The launcher's Norrow keyboard is the SNorrow emulator, not the plain
// keyboard stand-in.
TEST(EmulatedSNorrowKeyboard, LauncherEntryIsTheSNorrowKeyboard)
{
    DeviceEmulators::addBuiltIn();
    auto device = DeviceEmulators::make(QStringLiteral("norrow-keyboard"));
    // The cast gives null for a device of another class and also when no device was made, so this
    // one check covers both.
    EXPECT_NE(dynamic_cast<EmulatedSNorrowKeyboard *>(device.get()), nullptr);
}

namespace {

// One packet behind 81 04: the keyboard header and its bytes.
QByteArray packet(quint8 cmd, quint8 len, quint8 sum, quint32 offset, const QByteArray &bytes = {})
{
    // The length is passed apart from the bytes because a read asks for a number of bytes, such as
    // 54, while carrying none itself.
    return KeyboardRequests::packet(cmd, len, sum, offset, bytes);
}

} // namespace

// What the keyboard refuses: each packet is answered with the error status
// naming its command, and nothing the keyboard holds changes.
TEST(EmulatedSNorrowKeyboard, RefusalTable)
{
    VirtualScheduler scheduler;
    EmulatedHidBackend backend(&scheduler);
    EmulatedSNorrowKeyboard keyboard(DeviceEmulators::makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
    backend.setMatchingList({{keyboard.info().vendorId, keyboard.info().productId}});
    backend.start();
    backend.plug(&keyboard);
    QList<QByteArray> answers;
    QObject::connect(&backend, &HidBackend::inputReport, [&](qint32, const QByteArray &r) { answers.append(r); });

    const QByteArray chunk(54, '\x5A');
    // The sum is the low byte of the Modbus CRC-16 of the chunk. If the chunk is changed, this
    // must not become 0xFF: the wrong-sum row adds 1, which would wrap to 0, the value that stands
    // for no sum.
    const quint8 goodSum = quint8(GlobalTool::crc16Modbus(chunk) & 0xFF);
    // The ends are taken from the blocks themselves, so the rows follow a change of size. A
    // 54-byte write at configEnd - 53 passes the end by a single byte, and since its sum is right,
    // only the range can be the cause of the refusal.
    const quint32 configEnd = quint32(keyboard.configBlock().size());
    const quint32 colourEnd = quint32(keyboard.colourBlock().size());
    const struct {
        const char *what;
        QByteArray report;
    } rows[] = {
        {"configuration write past the block", packet(0x01, 54, goodSum, configEnd - 53, chunk)},
        {"configuration write with a wrong sum", packet(0x01, 54, quint8(goodSum + 1), 0, chunk)},
        {"configuration read past the block", packet(0x02, 54, 0, configEnd - 10)},
        {"colour write past the block", packet(0x0E, 54, 0, colourEnd - 1, chunk)},
        {"colour read past the block", packet(0x0F, 54, 0, colourEnd)},
        {"Quorl write past the block", packet(0x12, 54, 0, EmulatedSNorrowKeyboard::quorlBlockSize - 20, chunk)},
        {"Quorl read past the block", packet(0x11, 54, 0, EmulatedSNorrowKeyboard::quorlBlockSize)},
        {"macro flash write past the area", packet(0x06, 54, 0, EmulatedSNorrowKeyboard::macroAreaSize - 2, chunk)},
        {"macro flash read past the area", packet(0x07, 54, 0, EmulatedSNorrowKeyboard::macroAreaSize)},
        {"erase of an unaligned slot", packet(0x05, 4, 0, 0, QByteArray::fromHex("10000000"))},
        {"erase past the area", packet(0x05, 4, 0, 0, QByteArray::fromHex("00800000"))},
        {"binding outside the configuration block", packet(0xA3, 16, 0, 0, QByteArray::fromHex("FC050000") + chunk.left(12))},
        {"a command outside the command set", packet(0x30, 0, 0, 0)},
        {"a command past the last one", packet(0xAC, 0, 0, 0)},
        {"the firmware query of the Pavlin keyboard", packet(0x0C, 0, 0, 0)},
        {"the acknowledgement only the keyboard sends", packet(0x03, 0, 0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // All four blocks are copied, not just the one a row addresses, so a packet that lands in
        // the wrong block is noticed too.
        const QByteArray config = keyboard.configBlock();
        const QByteArray colour = keyboard.colourBlock();
        const QByteArray quorl = keyboard.quorlBlock();
        const QByteArray flash = keyboard.macroArea();
        // Drops the previous row's answer, as the count below must cover this packet alone.
        answers.clear();
        // The backend still accepts a packet that the keyboard will refuse. The refusal comes
        // later, as an input report.
        ASSERT_TRUE(backend.writeOutputReport(keyboard.info().id, row.report));
        // The answer is delivered by the scheduler, so it has to run before the answers are
        // counted.
        scheduler.runUntilIdle(1000);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(quint8(answers.first().at(2)), 0x04);
        // The command follows the two prefix bytes in the request and the status in the answer. A
        // refused colour read, 0x0F, therefore comes back with 04 0F in bytes 2 and 3.
        EXPECT_EQ(answers.first().at(3), row.report.at(2));
        EXPECT_EQ(keyboard.configBlock(), config);
        EXPECT_EQ(keyboard.colourBlock(), colour);
        EXPECT_EQ(keyboard.quorlBlock(), quorl);
        EXPECT_EQ(keyboard.macroArea(), flash);
    }
}

// The sum 0 stands for no sum: the left panel writes a key entry so and
// the profile page the blank profile; both are taken.
TEST(EmulatedSNorrowKeyboard, AZeroSumStandsForNoSum)
{
    VirtualScheduler scheduler;
    EmulatedSNorrowKeyboard keyboard(DeviceEmulators::makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
    RawEmulatorLink link(scheduler, &keyboard);
    // The key entry covers bytes 100 to 111 (40 + 12 * 5, 12 bytes long) and the profile chunk
    // bytes 54 to 107. They overlap, so each row has to be checked before the next one is sent.
    const struct {
        const char *what;
        quint32 offset;
        QByteArray bytes;
    } rows[] = {
        {"a key entry", 40 + 12 * 5, QByteArray::fromHex("0102030405060708090A0B0C")},
        {"a chunk of the blank profile", 54, QByteArray(54, '\x21')},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QList<QByteArray> answers = link.send(packet(0x01, quint8(row.bytes.size()), 0, row.offset, row.bytes));
        ASSERT_EQ(answers.size(), 1);
        // 0x03 is the acknowledgement, where a refused packet would bring 0x04. The comparison
        // after it shows that the bytes were also stored at their offset.
        EXPECT_EQ(quint8(answers.first().at(2)), 0x03);
        EXPECT_EQ(keyboard.configBlock().mid(row.offset, row.bytes.size()), row.bytes);
    }
}
