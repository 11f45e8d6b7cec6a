// Measures a whole block firmware update of a 256 KiB image through the
// emulated HID backend on the real event loop, with a bootloader that
// answers each report after 1 ms. The counter "ratio" is the time taken
// divided by the least time the update's round trips need (one reply latency
// per awaited command); 1.0 would mean no time is lost between replies.

#include "common/BenchHarness.h"

#include "update/BlockFirmwareEngine.h"
#include "update/GamepadBootLink.h"

#include "emulator/EmulatedBlockBootloader.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kLatencyMs = 1;
constexpr qsizetype kImageSize = 256 * 1024;

// state.range(0): 0 = blank flash (every block written), 1 = the flash
// already holds the image (CRC queries only).
void BM_BlockFirmwareUpdate256K(benchmark::State &state)
{
    const QByteArray image = BenchHarness::seededBytes(kImageSize);
    FIRMWARE_HEADER_T header;
    header.version = 0x0102;
    header.desLen = quint32(image.size());
    const QList<FirmwareModel> segments{FirmwareModel{header, image}};

    BenchHarness::RoundTripRatio ratio(kLatencyMs);
    for (auto _ : state) {
        EmulatedHidBackend backend;
        backend.setMatchingList({{0x1A2B, 0x3C4D}});
        HidDeviceInfo info;
        info.vendorId = 0x1A2B;
        info.productId = 0x3C4D;
        EmulatedBlockBootloader device(info, kImageSize);
        if (state.range(0) == 1)
            device.setFlash(image);
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        device.setLatency(kLatencyMs);

        GamepadBootLink link(&backend, device.info().id);
        BlockFirmwareEngine engine;
        engine.setLink(&link);
        engine.firmwareArray = segments;

        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 600000, [&](auto done) {
            engine.startUpdate([done](bool success, const QString &) { done(success); });
        });
        if (!run.ok) {
            state.SkipWithError("the update failed");
            return;
        }
        // Every command but the restart waits for one reply.
        ratio.add(state, run.ms, device.outputReports().size() - 1);
    }
    ratio.report(state);
}

BENCHMARK(BM_BlockFirmwareUpdate256K)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
