// What the SNorrow boot loaders and the running receiver refuse of the
// update packets: each is answered once with the error status naming its
// command, and the flash stays as it was.

#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"
#include "models/snorrow/emulator/EmulatedSNorrowReceiver.h"

#include "emulator/DeviceEmulators.h"
#include "support/KeyboardRefusals.h"

namespace {

// One refusal: the name shown in the trace when the row fails, the command number the error status
// must carry, and the whole packet to send.
struct FlashRow {
    const char *what;
    quint16 command;
    QByteArray report;
};

// Builds the rows for one device. The bounds come from flashSize, so the table fits a flash of
// another size, and prefix holds the bytes this device expects ahead of an update packet. A new
// row should break one rule only, or the refusal may come from a different check than the one it
// names.
QList<FlashRow> flashRefusals(const QByteArray &prefix, quint32 flashSize)
{
    using namespace KeyboardRequests;
    const QByteArray piece(40, '\x5A');
    // Start of the last 4096-byte block. The 8192-byte CRC query from here runs 4096 bytes past
    // the end. In the same way the erase at flashSize - 2048 overshoots by 2048 bytes, and the
    // 40-byte write at flashSize - 8 by 32.
    const quint32 last = flashSize - 4096;
    return {
        {"an unknown command", 0x55, update(prefix, 0x55, 0)},
        {"a block CRC query of the wrong length", 0xC3, update(prefix, 0xC3, 0, blockCrcQuery(0, 4096).left(8))},
        {"a block CRC query with a wrong CRC", 0xC3, update(prefix, 0xC3, 0, blockCrcQuery(0, 4096), 0, 0x1234)},
        {"a block CRC query past the flash", 0xC3, update(prefix, 0xC3, last, blockCrcQuery(last, 8192))},
        {"an erase past the flash", 4, update(prefix, 4, flashSize - 2048, {}, 4096, std::nullopt, 4096)},
        {"an erase whose two lengths differ", 4, update(prefix, 4, 0, {}, 4096, std::nullopt, 2048)},
        {"an erase of more than a block", 4, update(prefix, 4, 0, {}, 8192, std::nullopt, 8192)},
        {"an erase of nothing", 4, update(prefix, 4, 0, {}, 0, std::nullopt, 0)},
        {"a write with a wrong CRC", 3, update(prefix, 3, 0x1000, piece, 4096, 0x1234)},
        {"a write of no bytes", 3, update(prefix, 3, 0x1000, {}, 4096)},
        {"a write past the flash", 3, update(prefix, 3, flashSize - 8, piece, 4096)},
        {"a write onto unerased bytes", 3, update(prefix, 3, 0x100, piece, 4096)},
    };
}

// Sends every row to `device` and checks the answer and the flash.
void expectFlashRefusals(EmulatedDevice *device, EmulatedSNorrowFlash &flash, const QByteArray &prefix)
{
    VirtualScheduler scheduler;
    RawEmulatorLink link(scheduler, device);
    // The row that writes onto unerased bytes aims at 0x100 and depends on this: 0x11 is not the
    // erased value 0xFF, so the 40-byte piece meets 64 bytes that are already written.
    flash.setFlash(0x100, QByteArray(64, '\x11'));
    for (const FlashRow &row : flashRefusals(prefix, quint32(flash.flash().size()))) {
        SCOPED_TRACE(row.what);
        // Copied anew for each row, so a change is blamed on the packet that made it and not on
        // the rows after it.
        const QByteArray before = flash.flash();
        const QList<QByteArray> answers = link.send(row.report);
        // Silence and a second answer both fail here. The assertion leaves the function, so the
        // remaining rows are not sent to this device.
        ASSERT_EQ(answers.size(), 1);
        // The answer's header is read from byte 2 for every device, whether the request prefix was
        // one byte or two.
        const auto h = GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size));
        ASSERT_TRUE(h);
        EXPECT_EQ(h->cmd, EmulatedSNorrowFlash::errorStatus);
        EXPECT_EQ(h->cmdParams, row.command);
        EXPECT_EQ(flash.flash(), before) << "a refused packet changes nothing";
    }
}

} // namespace

TEST(EmulatedSNorrowFlash, TheKeyboardBootloaderRefusalTable)
{
    EmulatedSNorrowBootloader boot(DeviceEmulators::makerDevice(EmulatedSNorrowBootloader::keyboardBootPid,
                                                                QStringLiteral("Kestrune Norrow Boot")));
    expectFlashRefusals(&boot, boot.firmware(), QByteArray::fromHex("05"));
}

TEST(EmulatedSNorrowFlash, TheReceiverBootloaderRefusalTable)
{
    EmulatedSNorrowBootloader boot(DeviceEmulators::makerDevice(EmulatedSNorrowBootloader::receiverBootPid,
                                                                QStringLiteral("Kestrune Norrow Receiver Boot")));
    expectFlashRefusals(&boot, boot.firmware(), QByteArray::fromHex("05"));
}

TEST(EmulatedSNorrowFlash, TheRunningReceiverRefusalTable)
{
    EmulatedSNorrowReceiver receiver(
        DeviceEmulators::makerDevice(EmulatedSNorrowReceiver::receiverPid, QStringLiteral("Kestrune Norrow Receiver")));
    // The running receiver takes update packets behind 81 05, where the boot loaders take them
    // behind 05 alone. No keyboard is linked here, because these packets concern the receiver's
    // own flash.
    expectFlashRefusals(&receiver, receiver.firmware(), QByteArray::fromHex("8105"));
}

// The packets the boot loader takes, for contrast: an erase of one block,
// then a write onto it, each acknowledged with status 0 and kept.
TEST(EmulatedSNorrowFlash, AnErasedBlockTakesAWrite)
{
    using namespace KeyboardRequests;
    VirtualScheduler scheduler;
    EmulatedSNorrowBootloader boot(DeviceEmulators::makerDevice(EmulatedSNorrowBootloader::keyboardBootPid,
                                                                QStringLiteral("Kestrune Norrow Boot")));
    // Fills the start of the block with 0x11, so the final comparison can tell an erase that
    // worked from a block that was blank all along.
    boot.firmware().setFlash(0x1000, QByteArray(64, '\x11'));
    RawEmulatorLink link(scheduler, &boot);
    const QByteArray prefix = QByteArray::fromHex("05");
    const QByteArray piece(40, '\x5A');
    // The order matters: a write onto unerased bytes is refused, so the erase of the block at
    // 0x1000 has to go first.
    for (const QByteArray &report : {update(prefix, 4, 0x1000, {}, 4096, std::nullopt, 4096),
                                     update(prefix, 3, 0x1000, piece, 4096)}) {
        const QList<QByteArray> answers = link.send(report);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(GamepadHeader::fromBytes(answers.first().mid(2, GamepadHeader::size))->cmd,
                  EmulatedSNorrowFlash::okStatus);
    }
    // The 40 written bytes are followed by 24 of 0xFF. Those 24 held 0x11 before, which shows that
    // the erase reached beyond the piece.
    EXPECT_EQ(boot.firmware().flash().mid(0x1000, 64), piece + QByteArray(24, '\xFF'));
}
