// Measures a 256 KiB SNorrow keyboard firmware update (every 4096-byte block
// of a blank flash asked for its CRC, erased, written in 46-byte packets and
// asked again, then the restart) through the hub, the keyboard device object
// and the emulated HID backend on the real event loop, with a bootloader
// that answers each report after 1 ms, against the least time the
// protocol's round trips need.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/snorrow/SNorrowKBFirmwareFraming.h"
#include "models/snorrow/SNorrowKBFirmwareUpdate.h"
#include "update/BlockFirmwareEngine.h"
#include "models/snorrow/emulator/EmulatedSNorrowBootloader.h"

namespace {

constexpr int kLatencyMs = 1;

void BM_SNorrowUpdate256K(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.desAddress = 0x8000;
    header.desLen = 256 * 1024;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(header.desLen)}};

    // Every block of the blank flash asked, erased, written and asked
    // again; the restart is not answered.
    const BlockFirmwarePolicy policy = SNorrowKBFirmwareFraming::policy();
    const BenchHarness::Floor floor =
        BenchHarness::blankBlocks(header.desLen, {policy.blockSize, policy.packetSize}) + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("norrow-keyboard-boot"));
        auto *boot = qobject_cast<EmulatedSNorrowBootloader *>(device.get());
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_NorrowKeyBoardBoot);
        hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));

        SNorrowKBFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &SNorrowKBFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::S_NorrowKeyBoardBoot, segments);
        });
        hub.connectedPavlinKBDevice.reset();
        return BenchHarness::ran(run, boot->firmware().commands().size(),
                                 boot->firmware().flash().mid(0x8000, header.desLen) == segments.first().bytes,
                                 "the update failed");
    });
}

BENCHMARK(BM_SNorrowUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
