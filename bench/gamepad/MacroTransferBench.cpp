// Measures a whole controller macro of 409 steps (a full region) written
// (its bind table, the region's erase and 128 step packets) and read back
// (128 requests of 32 bytes) through the hub, the controller device object
// and the emulated HID backend on the real event loop, with a controller
// that answers each report after 1 ms, against the least time the
// protocol's round trips need (the macro exchange has no pauses of its own).

#include "common/BenchHarness.h"

#include "gamepad/ControllerMacroTransfer.h"

#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"

#include "platform/HidBackend.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"

namespace {

constexpr int kLatencyMs = 1;
constexpr int kSteps = 409;
constexpr int kBlockSize = 2348;

QList<RecordContent> seededSteps()
{
    const QByteArray bytes = BenchHarness::seededBytes(kSteps * RecordContent::size);
    return RecordContent::records(bytes);
}

// state.range(0): 0 = write the macro and its binding, 1 = read its steps.
void BM_MacroTransfer(benchmark::State &state)
{
    const bool reading = state.range(0) == 1;
    const QList<RecordContent> steps = seededSteps();
    namespace L = ControllerMacroLayout;
    const qsizetype stepBytes = qsizetype(kSteps) * RecordContent::size;
    // A read asks for the steps 32 bytes at a time; a write sends the bind
    // table with its one record, erases the region and sends the steps.
    const BenchHarness::Floor floor =
        reading ? BenchHarness::commands(BenchHarness::packets(stepBytes, L::readChunk))
                : BenchHarness::commands(BenchHarness::packets(L::tableHeaderSize + RecordMacroContent::size, L::bindChunk)
                                         + 1 + BenchHarness::packets(stepBytes, L::stepChunk));
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = 0x7777;
        info.productId = 0x6009;
        info.reportSize = 64;
        EmulatedConfigController device(info);
        device.setBlock(QByteArray(kBlockSize, '\0'));
        QByteArray stepBytes;
        for (const RecordContent &s : steps)
            stepBytes.append(s.toBytes());
        device.setMacroRegion(0, 1, stepBytes);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::Lunden;
        GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device.info());
        device.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device.clearRequests();

        RecordMacroContent record;
        record.setNameText(QStringLiteral("bench"));
        record.maxSteps = kSteps;
        record.offset = 0x1000;
        record.keyMap = 0x2000;

        ControllerMacroTransfer transfer;
        transfer.address(hub.connectedGamepadDevice);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            if (reading)
                transfer.readSteps(record, [done](const ControllerMacroTransfer::StepsResult &r) {
                    done(r.has_value() && r->size() == kSteps);
                });
            else
                transfer.writeMacro(record, steps, true, {}, 0x2000, false, false,
                                    [done](const ControllerMacroTransfer::WriteOutcome &r) { done(r.has_value()); });
        });
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device.requests().size());
    });
}

BENCHMARK(BM_MacroTransfer)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace
