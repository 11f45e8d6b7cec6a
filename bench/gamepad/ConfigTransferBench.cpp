// Measures a whole configuration read (2348 bytes, 53 requests) and a whole
// write (2768 bytes, 62 pieces and the save command) through the hub, the
// controller device object and the emulated HID backend on the real event
// loop, with a controller that answers each report after 1 ms. The counter
// "ratio" is the time taken divided by the least time the round trips need
// (one reply latency per request); 1.0 would mean no time is lost between
// a reply and the next request.

#include "gamepad/GamepadConfigManager.h"

#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"

#include "platform/HidBackend.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <sys/prctl.h>

namespace {

constexpr int kLatencyMs = 1;

QByteArray randomBlock(qsizetype size)
{
    QRandomGenerator gen(42);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(gen.bounded(256));
    return out;
}

// state.range(0): 0 = read the 2348-byte block, 1 = write a 2768-byte block
// and save it.
void BM_ConfigTransfer(benchmark::State &state)
{
    const bool writing = state.range(0) == 1;
    double totalMs = 0;
    double totalLeastMs = 0;
    for (auto _ : state) {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = 0x7777;
        info.productId = 0x0C0F;
        info.reportSize = 64;
        EmulatedConfigController device(info);
        device.setBlock(randomBlock(2348));
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device.info());
        device.setLatency(kLatencyMs);
        device.clearRequests();

        QEventLoop loop;
        bool ok = false;
        QElapsedTimer clock;
        clock.start();
        GamepadConfigManager reader;
        GamepadWriteConfigManager writer;
        if (writing) {
            writer.write(randomBlock(2768), [&](const ChunkedTransfer::WriteResult &r) {
                ok = r.has_value();
                loop.quit();
            });
        } else {
            reader.readConfig([&](const ChunkedTransfer::ReadResult &r) {
                ok = r.has_value();
                loop.quit();
            });
        }
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        if (!ok) {
            state.SkipWithError("the transfer failed");
            return;
        }
        const qsizetype roundTrips = device.requests().size();
        totalMs += ms;
        totalLeastMs += double(roundTrips) * kLatencyMs;
        state.counters["round_trips"] = double(roundTrips);
    }
    state.counters["ratio"] = totalLeastMs > 0 ? totalMs / totalLeastMs : 0;
}

BENCHMARK(BM_ConfigTransfer)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    // The kernel may delay a timer by its slack (50 us by default); that is
    // the machine's latency, not the transfer's, so it is made as small as
    // it goes.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
