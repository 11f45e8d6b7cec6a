// Measures the SGassin configuration read (2768 bytes, 37 exact-length
// requests around the key-macro bytes) and a 256 KiB SGassin controller
// update (a 192 KiB boot segment block by block from a blank flash, then a
// 64 KiB image with its pauses) through the hub, the controller device
// object and the emulated HID backend on the real event loop, with devices
// that answer each report after 1 ms. The counter "ratio" is the time taken
// divided by the least time the round trips (and the pauses) need.

#include "common/BenchHarness.h"

#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinFirmwareUpdate.h"
#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kLatencyMsGassinBench = 1;

void BM_SGassinConfigRead(benchmark::State &state)
{
    BenchHarness::RoundTripRatio ratio(kLatencyMsGassinBench);
    for (auto _ : state) {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("sgassin"));
        auto *gassin = qobject_cast<EmulatedGassin *>(device.get());
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(kLatencyMsGassinBench);
        gassin->clearRequests();

        SGassinConfigManager reader;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 60000, [&](auto done) {
            reader.readConfig([done](const ChunkedTransfer::ReadResult &r) { done(r.has_value()); });
        });
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        if (!run.ok) {
            state.SkipWithError("the read failed");
            return;
        }
        ratio.add(state, run.ms, gassin->requests().size());
    }
    ratio.report(state);
}

BENCHMARK(BM_SGassinConfigRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SGassinUpdate256K(benchmark::State &state)
{
    const QByteArray boot = BenchHarness::seededBytes(192 * 1024);
    const QByteArray image = BenchHarness::seededBytes(64 * 1024);
    FIRMWARE_HEADER_T first;
    first.desLen = quint32(boot.size());
    first.pid = SGassinFirmwareUpdate::bootSegmentPid;
    FIRMWARE_HEADER_T second;
    second.desAddress = 0x10000;
    second.desLen = quint32(image.size());
    second.pid = 0x1234;
    const QList<FirmwareModel> segments{FirmwareModel{first, boot}, FirmwareModel{second, image}};
    constexpr double pausesMs = SGassinFirmwareUpdate::openPauseMs + SGassinFirmwareUpdate::infoPauseMs
                                + SGassinFirmwareUpdate::restartPauseMs;

    BenchHarness::RoundTripRatio ratio(kLatencyMsGassinBench);
    for (auto _ : state) {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("sgassin"));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_Gassin);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(kLatencyMsGassinBench);
        auto &flash = qobject_cast<EmulatedGassin *>(device.get())->firmware();

        SGassinFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 600000, [&](auto done) {
            QObject::connect(&update, &SGassinFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::S_Gassin, segments);
        });
        if (!run.ok) {
            state.SkipWithError("the update failed");
            return;
        }
        // Every update packet but the restart waits for one reply.
        ratio.add(state, run.ms, flash.packets.size() - 1, pausesMs);
        hub.connectedGamepadDevice.reset();
    }
    ratio.report(state);
}

BENCHMARK(BM_SGassinUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
