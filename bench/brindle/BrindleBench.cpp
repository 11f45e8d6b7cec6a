// Measures, through the hub, the Brindle transport, the block firmware
// engine and the emulated HID backend on the real event loop, with a Brindle
// that answers each report after 1 ms: a firmware update of a 256 KiB image
// into blank flash (the product-id request, then per block: CRC query,
// erase, writes, CRC query again; the header save; the unanswered restart),
// against the least time the protocol's round trips need.

#include "common/BenchHarness.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/brindle/emulator/BrindleEmulators.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kBrindleLatencyMs = 1;

void BM_BrindleUpdate(benchmark::State &state)
{
    constexpr qsizetype kImageSize = 256 * 1024;
    // The blank blocks, the product-id request and the header save.
    const BenchHarness::Floor floor = BenchHarness::blankBlocks(kImageSize, {4096, 46}) + BenchHarness::commands(2);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        const auto device = BrindleEmulators::make(DeviceType::S_Brindle, kImageSize);
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_Brindle;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        BrindleDataManager transport;
        transport.setHub(&hub);
        hub.registerDataManager(DataManagerFamily::Brindle,
                                [&transport](const QByteArray &r) { transport.handleInputReport(r); });
        device->setLatency(kBrindleLatencyMs);
        device->clearRecorded();

        BrindleFirmwareUpdate update(&transport);
        FIRMWARE_HEADER_T header;
        header.desLen = kImageSize;
        header.pid = *device->productId;
        const FirmwareModel segment{header, BenchHarness::seededBytes(kImageSize)};
        std::function<void(bool)> finished;
        QObject::connect(&update, &BrindleFirmwareUpdate::finished, [&finished](bool ok, const QString &) {
            if (finished)
                finished(ok);
        });
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            finished = done;
            update.start({segment});
        });
        hub.unregisterDataManager(DataManagerFamily::Brindle);
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device->outputReports().size());
    });
}

BENCHMARK(BM_BrindleUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchHarness::runBenchmarks(argc, argv);
}
