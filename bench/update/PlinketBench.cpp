// A Plinket controller through the hub, answering each report after 1 ms:
// a whole configuration read, a macro write (bind table, region erase,
// steps) and a 64 KiB update through its bootloader up to the version read
// of the restarted controller, each against the least time the protocol's
// round trips, its own pauses and the controller's restart need.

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

constexpr int kLatencyMs = 1;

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
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device->clearRecorded();
    }
    ~PlinketRig() { hub.connectedGamepadDevice.reset(); }
    EmulatedPlinket *plinket() const { return qobject_cast<EmulatedPlinket *>(device.get()); }
};

void BM_PlinketConfigRead(benchmark::State &state)
{
    // The block in 45-byte pieces.
    const BenchHarness::Floor floor = BenchHarness::commands(
        BenchHarness::packets(PlinketConfigManager::totalDataLength, PlinketConfigManager::supportSize));
    BenchHarness::measureTransfer(state, floor, [&] {
        PlinketRig rig;
        PlinketConfigManager reader(&rig.hub);
        reader.transfer().link()->address(rig.hub.connectedGamepadDevice);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            reader.readConfig([done](const ChunkedTransfer::ReadResult &r) { done(bool(r)); });
        });
        return BenchHarness::ran(run, rig.device->outputReports().size());
    });
}

BENCHMARK(BM_PlinketConfigRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlinketMacroWrite(benchmark::State &state)
{
    QList<RecordContent> steps;
    for (int i = 0; i < 400; ++i)
        steps.append(RecordContent{quint16(10 + i), quint16(1u << (i % 16)), 0, 0x7F7F, 0x7F7F});
    RecordMacroContent macro;
    macro.name = QByteArray("Bench").leftJustified(32, '\0');
    // The bind table with its one record, the region's erase and the steps
    // in 32-byte packets.
    namespace L = ControllerMacroLayout;
    const BenchHarness::Floor floor =
        BenchHarness::commands(BenchHarness::packets(L::tableHeaderSize + RecordMacroContent::size, L::bindChunk) + 1
                               + BenchHarness::packets(steps.size() * RecordContent::size, L::stepChunk));
    BenchHarness::measureTransfer(state, floor, [&] {
        PlinketRig rig;
        std::unique_ptr<ControllerMacroTransfer> transfer(makePlinketMacroTransfer(&rig.hub));
        transfer->address(rig.hub.connectedGamepadDevice);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            transfer->writeMacro(macro, steps, true, {}, 0x2000, false, false,
                                 [done](const ControllerMacroTransfer::WriteOutcome &r) { done(bool(r)); });
        });
        return BenchHarness::ran(run, rig.device->outputReports().size());
    });
}

BENCHMARK(BM_PlinketMacroWrite)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlinketBootUpdate64K(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.desAddress = 0x08004000;
    header.desLen = 64 * 1024;
    header.pid = 0x600B;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(64 * 1024)}};
    // The unanswered boot request and its pause, the product id; the image
    // erased at once and written in 46-byte packets, each acknowledged; the
    // pause, the version area's erase, the version record (the controller's
    // bootloader takes it without a word), the pause and the unanswered
    // restart; the controller off the bus as long as it takes to restart,
    // and the version read of the controller that came back, which ends
    // the update.
    using U = PlinketFirmwareUpdate;
    const std::unique_ptr<EmulatedDevice> model = DeviceEmulators::make(QStringLiteral("plinket"));
    const int offTheBusMs = qobject_cast<EmulatedPlinket *>(model.get())->restartMs;
    const BenchHarness::Floor floor = BenchHarness::unanswered(1, U::bootDelayMs) + BenchHarness::commands(1)
                                      + BenchHarness::imageWrite(header.desLen, 46)
                                      + BenchHarness::commands(1, U::versionDelayMs)
                                      + BenchHarness::unanswered(1, U::restartDelayMs)
                                      + BenchHarness::unanswered(1, offTheBusMs) + BenchHarness::commands(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        PlinketRig rig;
        PlinketFirmwareUpdate update(&rig.hub);
        update.fwArrs = segments;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            update.startFirmwareUpdate([done](bool ok, const QString &) { done(ok); });
        });
        return BenchHarness::ran(run, rig.device->outputReports().size());
    });
}

BENCHMARK(BM_PlinketBootUpdate64K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
