// Measures, through the hub, the Brindle transport, the block firmware
// engine and the emulated HID backend on the real event loop, with a Brindle
// that answers each report after 1 ms: a firmware update of a 256 KiB image
// into blank flash (the product-id request, then per block: CRC query,
// erase, writes, CRC query again; the header save; the unanswered restart),
// against the least time the protocol's round trips need; the same for the
// IlvanePlus on its transport.

#include "common/BenchHarness.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/brindle/emulator/BrindleEmulators.h"
#include "models/ilvane/IlvanePlusDataManager.h"
#include "models/ilvane/emulator/IlvaneEmulators.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kBrindleLatencyMs = 1;

// A 256 KiB update of the emulated `kind` through `transport` (its reports
// arriving through the hub's route of `family`).
void blockTransportUpdate(benchmark::State &state, const BrindleEmulators::Kind &kind, HidRequestTransport &transport,
                          DataManagerFamily family)
{
    constexpr qsizetype kImageSize = 256 * 1024;
    // The blank blocks, the product-id request, the header save and the
    // unanswered restart.
    const BenchHarness::Floor floor =
        BenchHarness::blankBlocks(kImageSize, {4096, 46}) + BenchHarness::commands(2) + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        const auto device = BrindleEmulators::make(kind, kImageSize);
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = kind.kind;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        transport.setHub(&hub);
        hub.registerDataManager(family, [&transport](const QByteArray &r) { transport.handleInputReport(r); });
        device->setLatency(BenchHarness::replyLatencyMs(kBrindleLatencyMs));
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
            update.start({segment}, hub.connectedGamepadDevice);
        });
        hub.unregisterDataManager(family);
        hub.connectedGamepadDevice.reset();
        transport.setHub(nullptr);
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device->outputReports().size());
    });
}

void BM_BrindleUpdate(benchmark::State &state)
{
    BrindleDataManager transport;
    for (const auto &k : BrindleEmulators::kinds())
        if (k.kind == DeviceType::S_Brindle)
            blockTransportUpdate(state, k, transport, DataManagerFamily::Brindle);
}

// The IlvanePlus speaks the same protocol behind its own prefixes.
void BM_IlvanePlusUpdate(benchmark::State &state)
{
    IlvanePlusDataManager transport;
    blockTransportUpdate(state, *IlvaneEmulators::kind(DeviceType::S_IlvanePlus), transport,
                         DataManagerFamily::IlvanePlus);
}

BENCHMARK(BM_IlvanePlusUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK(BM_BrindleUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchHarness::runBenchmarks(argc, argv);
}
