// Each bootloader refuses what a strict device refuses (an unknown command,
// a CRC query it cannot answer, an erase or write outside its flash, a
// write with a wrong CRC, a length the packet does not carry, a write onto
// bytes not erased) with its error status, and its flash stays as it was.

#include "support/EmulatorRefusals.h"

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedBlockBootloader.h"
#include "models/corvat/emulator/EmulatedCorvatBootloader.h"
#include "models/gassin/emulator/EmulatedGassinBootloader.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include <gtest/gtest.h>

namespace {

class BootloaderRefusals : public VirtualTimeTest
{
};

TEST_F(BootloaderRefusals, TheBlockBootloaderRefusesAndChangesNothing)
{
    HidDeviceInfo info;
    info.vendorId = 0x1234;
    info.productId = 0x5678;
    constexpr quint32 size = 64 * 1024;
    EmulatedBlockBootloader device(info, size);
    device.setFlash(QByteArray(8192, '\x11'));
    QList<Refusal> refusals = bootRefusals(0, size, 8192 - 100);
    refusals += {
        {"an erase not at a block's start", BootRequests::packet(4, {}, 4096, 100)},
        {"a header save without its version word", BootRequests::packet(0xC4, QByteArray(2, '\1'))},
        {"a header save with a wrong CRC", BootRequests::packet(0xC4, QByteArray(4, '\1'), 0, 0, 0x1234)},
    };
    expectRefusals(scheduler, &device, refusals, EmulatedBlockBootloader::refusedStatus, [&device] {
        return device.flash() + (device.savedVersion() ? QByteArray("saved") : QByteArray());
    });
}

// The Lunden, Corvat and SGassin bootloaders (and the Lunden dock and
// receiver in theirs) answer a refusal 00 05 with status 1.
TEST_F(BootloaderRefusals, TheControllerBootloadersRefuseAndChangeNothing)
{
    struct Case {
        const char *emulator;
        quint32 base;
        quint32 size;
    };
    const QList<Case> cases{
        {"lunden-boot", EmulatedLundenBootloader::imageBase, EmulatedLundenBootloader::imageAreaSize},
        {"lunden-dock", EmulatedLundenBootloader::dockSecondArea, EmulatedLundenBootloader::dockAreaSize},
        {"lunden-receiver-boot", 0, EmulatedLundenBootloader::receiverAreaSize},
        {"corvat-boot", EmulatedCorvatBootloader::imageBase, EmulatedCorvatBootloader::flashSize},
        {"sgassin-boot", EmulatedGassinBootloader::imageBase, EmulatedGassinBootloader::imageAreaSize},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.emulator);
        auto device = DeviceEmulators::make(QString::fromLatin1(c.emulator));
        ASSERT_TRUE(device);
        LundenBootResponder *flash = nullptr;
        if (auto *l = qobject_cast<EmulatedLundenBootloader *>(device.get()))
            flash = &l->firmware();
        else if (auto *v = qobject_cast<EmulatedCorvatBootloader *>(device.get()))
            flash = &v->firmware();
        else if (auto *g = qobject_cast<EmulatedGassinBootloader *>(device.get()))
            flash = &g->firmware();
        ASSERT_TRUE(flash);
        const quint32 unerased = c.base + 8192;
        flash->setContent(unerased, QByteArray(100, '\x11'));
        QList<Refusal> refusals = bootRefusals(c.base, c.size, unerased);
        refusals += {
            {"an info block with a wrong CRC",
             BootRequests::packet(0xC4, QByteArray(16, '\2'), 16, 0, quint16(0x1234))},
        };
        expectRefusals(scheduler, device.get(), refusals, LundenBootResponder::refusedStatus, [flash, &c] {
            return flash->read(c.base, c.size) + flash->infoBlock.value_or(QByteArray());
        });
    }
}

} // namespace
