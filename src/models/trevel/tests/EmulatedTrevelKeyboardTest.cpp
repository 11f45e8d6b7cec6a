// What the Trevel keyboard refuses: its keyboard packets (an unknown
// command, a chunk with a wrong sum, a read or write
// past its blocks) and its update packets behind 81 85 and 81 05. Each is
// answered once with the keyboard's error answer naming the command, and
// nothing it holds changes.

#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include "emulator/DeviceEmulators.h"
#include "support/KeyboardRefusals.h"

#include "device/GlobalTool.h"

// Sends one bad keyboard packet per row to the same keyboard and compares the blocks it holds
// before and after. Because the rows share that keyboard, a row that changed something would also
// alter the start of the next.
TEST(EmulatedTrevelKeyboard, KeyboardRefusalTable)
{
    using namespace KeyboardRequests;
    VirtualScheduler scheduler;
    EmulatedTrevelKeyboard keyboard(DeviceEmulators::makerDevice(0xA002, QStringLiteral("Kestrune Trevel")));
    RawEmulatorLink link(scheduler, &keyboard);
    const QByteArray chunk(54, '\x5A');
    // The packet carries only the low byte of the CRC as its sum, so adding 1 in the first row is
    // certain to make it wrong.
    const quint8 sum = quint8(GlobalTool::crc16Modbus(chunk) & 0xFF);
    const quint32 configEnd = EmulatedTrevelKeyboard::configSize;
    const quint32 colourEnd = EmulatedTrevelKeyboard::colourSize;
    // The limits are crossed in two ways: 54 bytes from 1500 - 20 = 1480 would end at 1534, while
    // the colour read starts exactly at 320, the first offset outside the table.
    const struct {
        const char *what;
        QByteArray report;
    } rows[] = {
        {"a chunk with a wrong sum", packet(0x01, 54, quint8(sum + 1), 0, chunk)},
        {"a chunk past the profile", packet(0x01, 54, sum, configEnd - 20, chunk)},
        {"a read past the profile", packet(0x02, 54, 0, configEnd - 20)},
        {"a colour write past the table", packet(0x0E, 54, 0, colourEnd - 20, chunk)},
        {"a colour read past the table", packet(0x0F, 54, 0, colourEnd)},
        {"a command outside the command set", packet(0x30, 0, 0, 0)},
        {"the firmware query of the Pavlin keyboard", packet(0x0C, 0, 0, 0)},
        {"the key report only the keyboard sends", packet(0x09, 0, 0, 0)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        // Copies are taken anew for each row, so a failure is reported under the row that caused
        // it.
        const QByteArray config = keyboard.configBlock();
        const QByteArray colour = keyboard.colourBlock();
        const QByteArray quorl = keyboard.quorlBlock();
        const QList<QByteArray> answers = link.send(row.report);
        // ASSERT stops the test here because first() below needs an answer in the list.
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(quint8(answers.first().at(2)), 0x04);
        // The answer names the command in byte 3, after the status byte; the request has it in
        // byte 2, right after the prefix.
        EXPECT_EQ(answers.first().at(3), row.report.at(2));
        EXPECT_EQ(keyboard.configBlock(), config);
        EXPECT_EQ(keyboard.colourBlock(), colour);
        EXPECT_EQ(keyboard.quorlBlock(), quorl);
    }
}

// Does the same for update packets, and checks both flashes as well as the saved header, so that a
// refused packet cannot land in the wrong one unnoticed.
TEST(EmulatedTrevelKeyboard, UpdateRefusalTable)
{
    using namespace KeyboardRequests;
    VirtualScheduler scheduler;
    EmulatedTrevelKeyboard keyboard(DeviceEmulators::makerDevice(0xA002, QStringLiteral("Kestrune Trevel")));
    // Bytes 0x100 to 0x13F are filled beforehand, so that the write at 0x100 meets data instead of
    // erased flash.
    keyboard.firmware().setFlash(0x100, QByteArray(64, '\x11'));
    RawEmulatorLink link(scheduler, &keyboard);
    const QByteArray update85 = QByteArray::fromHex("8185");
    const QByteArray update05 = QByteArray::fromHex("8105");
    const QByteArray piece(40, '\x5A');
    // Taken from the emulated flash, so the rows follow its real size: 40 bytes from size - 8 run
    // 32 past the end, and 4096 from size - 2048 run 2048 past it.
    const quint32 size = quint32(keyboard.firmware().flash().size());
    // The command is listed beside the packet because the expected answer is compared with it as a
    // number.
    const struct {
        const char *what;
        quint16 command;
        QByteArray report;
    } rows[] = {
        {"an unknown update command", 0x55, update(update85, 0x55, 0)},
        {"a write with a wrong CRC", 3, update(update85, 3, 0x1000, piece, 4096, 0x1234)},
        {"a write onto unerased bytes", 3, update(update85, 3, 0x100, piece, 4096)},
        {"a write past the flash", 3, update(update85, 3, size - 8, piece, 4096)},
        {"an erase past the flash", 4, update(update85, 4, size - 2048, {}, 4096, std::nullopt, 4096)},
        {"a header save of the wrong length", 0xC4, update(update85, 0xC4, 0, QByteArray(4, '\0'), 4)},
        {"a header save with a wrong CRC", 0xC4, update(update85, 0xC4, 0, QByteArray(8, '\0'), 8, 0x1234)},
        {"an update command behind the running prefix", 3, update(update05, 3, 0x1000, piece, 4096)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray lower = keyboard.firmware().flash();
        const QByteArray upper = keyboard.upperFirmware().flash();
        const QList<QByteArray> answers = link.send(row.report);
        ASSERT_EQ(answers.size(), 1);
        const auto h = GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size));
        // The header is dereferenced below, so a reply that cannot be decoded has to end the test.
        ASSERT_TRUE(h);
        // The keyboard names the refused command in the command field.
        EXPECT_EQ(h->cmd, row.command);
        EXPECT_EQ(h->cmdParams, EmulatedTrevelKeyboard::refusedStatus);
        EXPECT_EQ(keyboard.firmware().flash(), lower);
        EXPECT_EQ(keyboard.upperFirmware().flash(), upper);
        // This holds for all rows only because none of them makes a valid save first.
        EXPECT_TRUE(keyboard.savedHeader().isEmpty());
    }
}
