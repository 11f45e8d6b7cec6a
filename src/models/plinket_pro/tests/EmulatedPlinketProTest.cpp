// The emulated PlinketPro and its bootloader refuse what the controller
// refuses, with the error status and nothing changed.

#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include "emulator/DeviceEmulators.h"
#include "support/EmulatorRefusals.h"

#include <gtest/gtest.h>

namespace {

// The fixture adds nothing to its base and gives the suite its name. Both tests prepare the flash,
// list requests that must be refused and hand them to expectRefusals with a function that captures
// the state.
class EmulatedPlinketProRefusals : public VirtualTimeTest
{
};

using BootRequests::packet;

// A block start, as 0x4000 is four times 4096, so that firmwareBase + 100 is misaligned and
// firmwareBase + 4096 is the next block.
constexpr quint32 firmwareBase = 0x08004000;

// Requests of the three packet kinds: configuration (4), firmware (5) and
// screen picture (0x5E).
QByteArray config(quint16 cmd, const QByteArray &payload, quint32 total, quint32 offset,
                  std::optional<quint16> len = std::nullopt)
{
    // The CRC is given as 0, which a field write accepts unchecked, so a write built here is
    // refused for its total or its range.
    return packet(cmd, payload, total, offset, quint16(0), len, 4);
}

QByteArray picture(quint16 cmd, const QByteArray &payload, quint32 offset)
{
    return packet(cmd, payload, 4096, offset, std::nullopt, std::nullopt, 0x5E);
}

// The firmware CRC query: length field 47, the CRC of no bytes, the block
// length as the total, no payload.
QByteArray firmwareQuery(quint32 total, quint32 offset, quint16 len = 47, quint16 crc = 0xFFFF)
{
    return packet(0xC3, {}, total, offset, crc, len);
}

QByteArray firmwareWrite(const QByteArray &piece, quint32 offset, bool goodCrc = true)
{
    // Flipping the lowest bit gives a CRC that is certain to differ. The write branch does not
    // check the total of 10000.
    const quint16 crc = GlobalTool::crc16Modbus(piece);
    return packet(3, piece, 10000, offset, goodCrc ? crc : quint16(crc ^ 1));
}

QByteArray stateOf(const EmulatedPlinketPro &p)
{
    // The counts of saves and restarts are part of the state, since a save of an unchanged block
    // would alter no other byte in it. Three firmware blocks cover the in-range addresses that the
    // refusals aim at.
    return p.block() + p.savedBlock() + QByteArray::number(p.saves()) + p.macroFlash() + p.pictureFlash()
           + p.firmwareFlash(firmwareBase, 3 * 4096) + QByteArray::number(p.restarts());
}

// What both refuse: the firmware packets that a bootloader cannot carry out.
QList<Refusal> firmwareRefusals(quint32 capacity)
{
    const QByteArray piece(20, '\x5A');
    // With a capacity of 0x40000 this is 0x08040000, the first address outside. It is a block
    // start, so the erase there fails on the capacity alone, and a 20-byte write from 10 before it
    // runs 10 bytes over.
    const quint32 pastFlash = (firmwareBase & 0xFF000000u) + capacity;
    // The last entry needs the caller to have put 0x11 bytes at firmwareBase, over which 0x5A
    // cannot be programmed. The write with a wrong CRC aims at the next block, which is erased, so
    // that only its CRC is at fault.
    return {
        {"an unknown firmware command", packet(0x0777, {}, 0, firmwareBase)},
        {"a CRC query whose length field is not 47", firmwareQuery(4096, firmwareBase, 12)},
        {"a CRC query whose CRC is not that of no bytes", firmwareQuery(4096, firmwareBase, 47, 0x1234)},
        {"a CRC query longer than a block", firmwareQuery(5000, firmwareBase)},
        {"a CRC query past the flash", firmwareQuery(4096, pastFlash)},
        {"an erase of another length", packet(4, {}, 100, firmwareBase)},
        {"an erase not at a block's start", packet(4, {}, 4096, firmwareBase + 100)},
        {"an erase past the flash", packet(4, {}, 4096, pastFlash)},
        {"a write with a wrong CRC", firmwareWrite(piece, firmwareBase + 4096, false)},
        {"a write past the flash", firmwareWrite(piece, pastFlash - 10)},
        {"a write whose length says more than it carries",
         packet(3, piece, 10000, firmwareBase + 4096, GlobalTool::crc16Modbus(piece), 47)},
        {"a write onto unerased bytes", firmwareWrite(piece, firmwareBase)},
    };
}

TEST_F(EmulatedPlinketProRefusals, EachRefusalIsAnErrorAndChangesNothing)
{
    auto made = DeviceEmulators::make(QStringLiteral("plinketpro"));
    auto *device = qobject_cast<EmulatedPlinketPro *>(made.get());
    ASSERT_TRUE(device);
    // These bytes make the macro write at offset 0 land on unerased data, and an erase carried out
    // by mistake would show in the state.
    device->setMacroFlash(QByteArray(100, '\x11'));
    device->setFirmwareFlash(firmwareBase, QByteArray(100, '\x11'));
    // Twenty bytes from block - 10 start inside the 2664 bytes and end 10 past them, which tests
    // the end of the range and not just its start.
    constexpr quint32 block = EmulatedPlinketPro::blockSize;
    const QByteArray piece(20, '\x5A');
    QList<Refusal> refusals{
        {"an unknown configuration command", config(0x0777, {}, 0, 0)},
        {"a read naming another total", config(2, {}, 2348, 0, 20)},
        {"a read past the block", config(2, {}, block, block - 10, 20)},
        {"a read longer than a packet", config(2, {}, block, 0, 47)},
        {"a write naming another total", config(1, piece, 2348, 100)},
        {"a write past the block", config(1, piece, block, block - 10)},
        {"a read whose header CRC is wrong", ConfigRequests::read(20, block, 0, false)},
        {"a write whose CRC is not its piece's",
         packet(1, piece, block, 100, quint16(GlobalTool::crc16Modbus(piece) ^ 1), std::nullopt, 4)},
        {"a macro read past the regions", config(0x102, {}, 0, 4 * 4096 - 10, 20)},
        {"a macro write onto unerased bytes", config(0x103, piece, 0, 0)},
        {"a macro erase not at a region's start", config(0x104, {}, 0, 100)},
        {"an unknown picture command", picture(0x0777, {}, EmulatedPlinketPro::pictureBase)},
        {"a picture erase outside the picture flash", picture(3, {}, 0)},
        {"a picture write outside the picture flash", picture(2, piece, EmulatedPlinketPro::pictureBase - 100)},
        {"an unknown packet kind", packet(1, {}, 0, 0, std::nullopt, std::nullopt, 6)},
    };
    refusals += firmwareRefusals(device->firmwareCapacity);
    expectRefusals(scheduler, device, refusals, EmulatedPlinketPro::refusedStatus,
                   [device] { return stateOf(*device); });
}

// The bootloader speaks the firmware packets only: a configuration read or
// a picture erase that the controller would take is refused.
TEST_F(EmulatedPlinketProRefusals, TheBootloaderRefusesWhatOnlyTheControllerTakes)
{
    auto made = DeviceEmulators::make(QStringLiteral("plinketpro-boot"));
    auto *device = qobject_cast<EmulatedPlinketPro *>(made.get());
    ASSERT_TRUE(device);
    EXPECT_EQ(device->info().productId, EmulatedPlinketPro::bootProductId);
    device->setFirmwareFlash(firmwareBase, QByteArray(100, '\x11'));
    // The save and the picture erase are valid in themselves, so bootLoader alone makes them
    // refused.
    QList<Refusal> refusals{
        {"a configuration read", config(2, {}, EmulatedPlinketPro::blockSize, 0, 20)},
        {"a save", config(6, {}, 0, 0)},
        {"a picture erase", picture(3, {}, EmulatedPlinketPro::pictureBase)},
    };
    // The same firmware list must hold here, since kind 5 is handled before bootLoader is looked
    // at.
    refusals += firmwareRefusals(device->firmwareCapacity);
    expectRefusals(scheduler, device, refusals, EmulatedPlinketPro::refusedStatus,
                   [device] { return stateOf(*device); });
}

} // namespace
