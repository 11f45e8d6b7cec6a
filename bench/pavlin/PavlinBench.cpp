// Measures two Pavlin keyboard exchanges on the real event loop through the
// hub, the keyboard device object and the emulated HID backend, with a
// keyboard that answers each report after 1 ms:
// - the 1532-byte configuration block written (29 chunks) and read back
//   (29 requests) through the configuration transfer;
// - a 256 KiB firmware update into a blank flash: the start, each block's
//   CRC query, erase and 46-byte writes, the verify pass asking every block
//   again, the header save and the finish.
// Each against the least time the protocol's round trips need.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinKBFirmwareFraming.h"
#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"
#include "update/BlockFirmwareEngine.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include <memory>

namespace {

constexpr int kLatencyMs = 1;

// The emulated keyboard on the hub, answering after 1 ms.
struct Bench {
    Bench()
    {
        device.reset(qobject_cast<EmulatedPavlinFlashKeyboard *>(
            DeviceEmulators::make(QStringLiteral("pavlin-keyboard")).release()));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager::setShared(&hub);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::PavlinKeyBoard);
        if (!hub.connectedPavlinKBDevice)
            hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device->clearRecorded();
    }
    ~Bench()
    {
        hub.connectedPavlinKBDevice.reset();
        HIDManager::setShared(nullptr);
    }
    EmulatedHidBackend backend;
    HIDManager hub{&backend};
    std::unique_ptr<EmulatedPavlinFlashKeyboard> device;
};

void BM_PavlinConfigRoundTrip(benchmark::State &state)
{
    const QByteArray block = BenchHarness::seededBytes(PavlinConfigManager::totalDataLength);
    // The block written in 54-byte chunks, then read back the same way.
    const BenchHarness::Floor floor = BenchHarness::commands(
        2 * BenchHarness::packets(PavlinConfigManager::totalDataLength, PavlinConfigManager::supportSize));
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b;
        PavlinWriteConfigManager writer(&b.hub);
        PavlinConfigManager reader(&b.hub);
        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            writer.writeConfigData(KeyboardTarget::connectedOn(&b.hub), block, [&, done](bool ok, const QString &) {
                if (!ok)
                    return done(false);
                reader.readConfig([&, done](const PavlinConfigManager::ReadResult &r) {
                    same = r && *r == block;
                    done(r.has_value());
                });
            });
        });
        return BenchHarness::ran(run, b.device->outputReports().size(), same, "the round trip failed");
    });
}

void BM_PavlinUpdate256KWithVerifyPass(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.version = 0x10064;
    header.desLen = 256 * 1024;
    const FirmwareModel image{header, BenchHarness::seededBytes(header.desLen)};

    // The boot information, every block of the blank flash asked for its
    // CRC, erased and written, every block asked again in the verify pass,
    // the header save; the finish is not answered.
    const BlockFirmwarePolicy policy = PavlinKBFirmwareFraming::policy();
    const BenchHarness::Floor floor = BenchHarness::commands(1)
                                      + BenchHarness::blankBlocks(header.desLen, {policy.blockSize, policy.packetSize})
                                      + BenchHarness::commands(1) + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b;
        PavlinKBFirmwareUpdate update(&b.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &PavlinKBFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(image, false, b.hub.connectedPavlinKBDevice);
        });
        const EmulatedPavlinBootFlash &flash = b.device->firmware();
        return BenchHarness::ran(run, flash.commands().size(), flash.flash().left(header.desLen) == image.bytes,
                                 "the update failed");
    });
}

BENCHMARK(BM_PavlinConfigRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PavlinUpdate256KWithVerifyPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
