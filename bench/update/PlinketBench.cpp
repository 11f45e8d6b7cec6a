// A Plinket controller through the hub, answering each report after 1 ms:
// a whole configuration read, a macro write (bind table, region erase,
// steps) and a 64 KiB update through its bootloader. The counter "ratio" is
// the time taken divided by the least time the round trips (one reply
// latency per awaited request) and the protocol's own pauses need.

#include "common/BenchHarness.h"

#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketFirmwareUpdate.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include <memory>

namespace {

constexpr int kLatencyMsPlinketBench = 1;

// The real hub with one emulated Plinket as its connected controller.
struct PlinketRig {
    EmulatedHidBackend backend;
    std::unique_ptr<EmulatedDevice> device = DeviceEmulators::make(QStringLiteral("plinket"));
    HIDManager hub{&backend};

    PlinketRig()
    {
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_Plinket);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        device->setLatency(kLatencyMsPlinketBench);
        device->clearRecorded();
    }
    ~PlinketRig() { hub.connectedGamepadDevice.reset(); }
    EmulatedPlinket *plinket() const { return qobject_cast<EmulatedPlinket *>(device.get()); }
};

void BM_PlinketConfigRead(benchmark::State &state)
{
    BenchHarness::RoundTripRatio ratio(kLatencyMsPlinketBench);
    for (auto _ : state) {
        PlinketRig rig;
        PlinketConfigManager reader(&rig.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 60000, [&](auto done) {
            reader.readConfig([done](const ChunkedTransfer::ReadResult &r) { done(bool(r)); });
        });
        if (!run.ok) {
            state.SkipWithError("the read failed");
            return;
        }
        ratio.add(state, run.ms, rig.device->outputReports().size());
    }
    ratio.report(state);
}

BENCHMARK(BM_PlinketConfigRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlinketMacroWrite(benchmark::State &state)
{
    QList<RecordContent> steps;
    for (int i = 0; i < 400; ++i)
        steps.append(RecordContent{quint16(10 + i), quint16(1u << (i % 16)), 0, 0x7F7F, 0x7F7F});
    RecordMacroContent macro;
    macro.name = QByteArray("Bench").leftJustified(32, '\0');
    BenchHarness::RoundTripRatio ratio(kLatencyMsPlinketBench);
    for (auto _ : state) {
        PlinketRig rig;
        std::unique_ptr<ControllerMacroTransfer> transfer(makePlinketMacroTransfer(&rig.hub));
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 60000, [&](auto done) {
            transfer->writeMacro(macro, steps, true, {}, 0x2000, false, false,
                                 [done](const ControllerMacroTransfer::WriteOutcome &r) { done(bool(r)); });
        });
        if (!run.ok) {
            state.SkipWithError("the write failed");
            return;
        }
        ratio.add(state, run.ms, rig.device->outputReports().size());
    }
    ratio.report(state);
}

BENCHMARK(BM_PlinketMacroWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlinketBootUpdate64K(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.desAddress = 0x08004000;
    header.desLen = 64 * 1024;
    header.pid = 0x600B;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(64 * 1024)}};
    constexpr double pausesMs = PlinketFirmwareUpdate::bootDelayMs + PlinketFirmwareUpdate::versionDelayMs
                                + PlinketFirmwareUpdate::restartDelayMs;
    BenchHarness::RoundTripRatio ratio(kLatencyMsPlinketBench);
    for (auto _ : state) {
        PlinketRig rig;
        PlinketFirmwareUpdate update(&rig.hub);
        update.fwArrs = segments;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 600000, [&](auto done) {
            update.startFirmwareUpdate([done](bool ok, const QString &) { done(ok); });
        });
        if (!run.ok) {
            state.SkipWithError("the update failed");
            return;
        }
        // The boot request and the restart wait for no reply.
        ratio.add(state, run.ms, rig.device->outputReports().size() - 2, pausesMs);
    }
    ratio.report(state);
}

BENCHMARK(BM_PlinketBootUpdate64K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
