// Measures a whole block firmware update of a 256 KiB image through the
// emulated HID backend on the real event loop, with a bootloader that
// answers each report after 1 ms. The counter "ratio" is the time taken
// divided by the least time the update's round trips need (one reply latency
// per awaited command); 1.0 would mean no time is lost between replies.

#include "update/BlockFirmwareEngine.h"
#include "update/GamepadBootLink.h"

#include "emulator/EmulatedBlockBootloader.h"
#include "emulator/EmulatedHidBackend.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/prctl.h>

namespace {

constexpr int kLatencyMs = 1;
constexpr qsizetype kImageSize = 256 * 1024;

QByteArray imageBytes()
{
    QRandomGenerator gen(42);
    QByteArray out(kImageSize, '\0');
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

// state.range(0): 0 = blank flash (every block written), 1 = the flash
// already holds the image (CRC queries only).
void BM_BlockFirmwareUpdate256K(benchmark::State &state)
{
    const QByteArray image = imageBytes();
    FIRMWARE_HEADER_T header;
    header.version = 0x0102;
    header.desLen = quint32(image.size());
    const QList<FirmwareModel> segments{FirmwareModel{header, image}};

    double totalMs = 0;
    double totalLeastMs = 0;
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

        QEventLoop loop;
        bool ok = false;
        QElapsedTimer clock;
        clock.start();
        engine.startUpdate([&](bool success, const QString &) {
            ok = success;
            loop.quit();
        });
        QTimer::singleShot(600000, &loop, &QEventLoop::quit);
        loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        if (!ok) {
            state.SkipWithError("the update failed");
            return;
        }
        // Every command but the restart waits for one reply.
        const qsizetype roundTrips = device.outputReports().size() - 1;
        totalMs += ms;
        totalLeastMs += double(roundTrips) * kLatencyMs;
        state.counters["round_trips"] = double(roundTrips);
    }
    state.counters["ratio"] = totalLeastMs > 0 ? totalMs / totalLeastMs : 0;
}

BENCHMARK(BM_BlockFirmwareUpdate256K)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    // The kernel may delay a timer by its slack (50 us by default) to batch
    // wake-ups; that is the machine's latency, not the engine's, so the
    // slack is made as small as it goes.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
