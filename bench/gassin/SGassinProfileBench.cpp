// Measures a profile load into an SGassin slot: the 2768-byte block in
// 45-byte pieces, then four macros (each its bind table, region erase and
// steps), then the save, through the hub, the controller device object and
// the emulated HID backend on the real event loop, with a controller that
// answers each report after 1 ms, against the least time the protocol's
// round trips need.

#include "common/BenchHarness.h"

#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinProfileTransfer.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/GamepadConfigManager.h"
#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "macro/ControllerMacroDataModel.h"

namespace {

constexpr int kLatencyMs = 1;

SGassinSlotModel profileWithMacros(int count, int stepsEach)
{
    SGassinSlotModel p = SGassinSlotModel::defaultModel();
    p.flag = 0x20200911;
    p.fileName = ConfigFileName::fromText(QStringLiteral("Bench"));
    const KeyMap keys[] = {KeyMap::K_A, KeyMap::K_B, KeyMap::K_X, KeyMap::K_Y};
    for (int m = 0; m < count; ++m) {
        ControllerMacroDataModel macro;
        macro.model.setNameText(QStringLiteral("M%1").arg(m));
        macro.model.maxSteps = quint16(stepsEach);
        macro.model.keyMap = quint32(rawValue(keys[m % 4]));
        macro.model.cyclesNum = 1;
        macro.isActive = true;
        for (int i = 0; i < stepsEach; ++i)
            macro.lundenDatas.append(RecordContent{quint16(20 + i), quint16(i), 0, 0x7F7F, 0x7F7F});
        p.macros.append(macro.toJson());
    }
    return p;
}

void BM_SGassinLoadFourMacros(benchmark::State &state)
{
    constexpr int kMacros = 4;
    constexpr int kStepsEach = 64;
    const SGassinSlotModel loaded = profileWithMacros(kMacros, kStepsEach);
    // The block in 45-byte pieces (no save yet); each macro's write: the
    // bind table holding the records bound so far, the region's erase and
    // the steps in 32-byte packets; then the one save.
    namespace L = ControllerMacroLayout;
    BenchHarness::Floor floor = BenchHarness::commands(
        BenchHarness::packets(SGassinConfigManager::totalDataLength, GamepadConfigManager::supportSize) + 1);
    for (int m = 1; m <= kMacros; ++m)
        floor = floor
                + BenchHarness::commands(BenchHarness::packets(L::tableHeaderSize + m * RecordMacroContent::size, L::bindChunk)
                                         + 1 + BenchHarness::packets(kStepsEach * RecordContent::size, L::stepChunk));
    BenchHarness::measureTransfer(state, floor, [&] {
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
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        gassin->clearRequests();

        QList<SGassinSlotModel> rows{SGassinSlotModel::defaultModel(), loaded, SGassinSlotModel::defaultModel()};
        SGassinProfileTransfer transfer;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(120000, [&](auto done) {
            transfer.load(rows, std::nullopt, 1, {}, [done](bool ok, const QString &) { done(ok); });
        });
        const qsizetype requests = gassin->requests().size();
        const int saves = gassin->saveCount();
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, requests, saves == 1, "the load failed");
    });
}

BENCHMARK(BM_SGassinLoadFourMacros)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
