// What the Pavlin keyboard's and receiver's boot flash refuses: each boot
// packet (81 05, or 81 06 through the receiver) is answered once with the
// refused status naming its command, and the flash and the saved header
// stay as they were.

#include "models/pavlin_keyboard/emulator/EmulatedPavlinFirmware.h"

#include "support/KeyboardRefusals.h"

// Builds twelve malformed reports for each two-byte prefix and feeds them in turn to one emulated
// flash, comparing its contents and saved header after each. The flash is shared by the rows of a
// prefix, so a header saved by one row would also fail the rows after it.
TEST(PavlinBootFlash, RefusalTable)
{
    using namespace KeyboardRequests;
    const QByteArray piece(40, '\x5A');
    const quint32 size = EmulatedPavlinBootFlash::defaultSize;
    // Eight header bytes zero-padded to 28, the length the wrong-CRC row passes; the wrong-length
    // row cuts it back to 8.
    const QByteArray savedHeader = QByteArray::fromHex("0010000064000000").leftJustified(28, '\0');
    for (const QByteArray &prefix : {QByteArray::fromHex("8105"), QByteArray::fromHex("8106")}) {
        SCOPED_TRACE(prefix.toHex().toStdString());
        // The out-of-range rows straddle or touch the end: 40 bytes written at size - 8 run 32
        // past it, 8192 queried at size - 4096 run 4096 past it, and an erase at size starts just
        // beyond the last byte.
        const struct {
            const char *what;
            quint16 command;
            QByteArray report;
        } rows[] = {
            {"an unknown command", 0x55, update(prefix, 0x55, 0)},
            {"a block query of the wrong length", 0xC3, update(prefix, 0xC3, 0, blockCrcQuery(0, 4096).left(8))},
            {"a block query with a wrong CRC", 0xC3, update(prefix, 0xC3, 0, blockCrcQuery(0, 4096), 0, 0x1234)},
            {"a block query past the flash", 0xC3, update(prefix, 0xC3, size - 4096, blockCrcQuery(size - 4096, 8192))},
            {"an erase off a block boundary", 4, update(prefix, 4, 100)},
            {"an erase past the flash", 4, update(prefix, 4, size)},
            {"a write with a wrong CRC", 3, update(prefix, 3, 0x1000, piece, 0, 0x1234)},
            {"a write of no bytes", 3, update(prefix, 3, 0x1000)},
            {"a write past the flash", 3, update(prefix, 3, size - 8, piece)},
            {"a write onto unerased bytes", 3, update(prefix, 3, 0x100, piece)},
            {"a header save of the wrong length", 0xC4, update(prefix, 0xC4, 0, savedHeader.left(8), 8)},
            {"a header save with a wrong CRC", 0xC4, update(prefix, 0xC4, 0, savedHeader, 28, 0x1234)},
        };
        EmulatedPavlinBootFlash flash;
        // Fills 0x100 to 0x13F, so the 40-byte write at 0x100 lands wholly on used bytes, while
        // the writes at 0x1000 stay clear of them.
        flash.setFlash(0x100, QByteArray(64, '\x11'));
        for (const auto &row : rows) {
            SCOPED_TRACE(row.what);
            const QByteArray before = flash.flash();
            const QList<QByteArray> answers = flash.handle(row.report);
            // Stops the test here, since first() below needs a non-empty list.
            ASSERT_EQ(answers.size(), 1);
            EXPECT_EQ(answers.first().left(2), prefix);
            const auto h = GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size));
            ASSERT_TRUE(h);
            EXPECT_EQ(h->cmd, EmulatedPavlinBootFlash::refusedStatus);
            EXPECT_EQ(h->cmdParams, row.command);
            EXPECT_EQ(flash.flash(), before) << "a refused packet changes nothing";
            EXPECT_FALSE(flash.savedHeader().has_value());
        }
    }
}
