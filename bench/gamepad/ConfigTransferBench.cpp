// Measures a whole configuration read (2348 bytes, 53 requests) and a whole
// write (2768 bytes, 62 pieces and the save command), and the Corvat
// block's read (1592 bytes, 36 exact-length requests) and write (36 pieces
// and the save command), through the hub, the
// controller device object and the emulated HID backend on the real event
// loop, with a controller that answers each report after 1 ms, against the
// least time the protocol's round trips need (see common/BenchHarness.h).

#include "common/BenchHarness.h"

#include "gamepad/GamepadConfigManager.h"

#include "emulator/EmulatedConfigController.h"
#include "emulator/EmulatedHidBackend.h"

#include "platform/HidBackend.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"

namespace {

constexpr int kLatencyMs = 1;

// state.range(0): 0 = read the 2348-byte block, 1 = write a 2768-byte block
// and save it, 2 = read the 1592-byte Corvat block, 3 = write it and save it.
void BM_ConfigTransfer(benchmark::State &state)
{
    const bool writing = state.range(0) % 2 == 1;
    const bool corvat = state.range(0) >= 2;
    const int readSize = corvat ? 1592 : 2348;
    const int writeSize = corvat ? 1592 : 2768;
    // One request per 45-byte piece, and the save after a write.
    const qsizetype pieces = BenchHarness::packets(writing ? writeSize : readSize, GamepadConfigManager::supportSize);
    const BenchHarness::Floor floor = BenchHarness::commands(pieces + (writing ? 1 : 0));
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = 0x7777;
        info.productId = 0x0C0F;
        info.reportSize = 64;
        EmulatedConfigController device(info);
        // The controller holds a block of the size this run moves: a strict
        // controller refuses a write whose total is not its block's.
        device.setBlock(BenchHarness::seededBytes(writing ? writeSize : readSize));
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device.info());
        device.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device.clearRequests();

        GamepadConfigManager reader;
        reader.totalDataLength = readSize;
        reader.exactAnswers = corvat;
        GamepadWriteConfigManager writer;
        // Both asked of the controller shown.
        reader.transfer().link()->address(hub.connectedGamepadDevice);
        writer.transfer().link()->address(hub.connectedGamepadDevice);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            if (writing)
                writer.write(BenchHarness::seededBytes(writeSize),
                             [done](const ChunkedTransfer::WriteResult &r) { done(r.has_value()); });
            else
                reader.readConfig([done](const ChunkedTransfer::ReadResult &r) { done(r.has_value()); });
        });
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device.requests().size());
    });
}

BENCHMARK(BM_ConfigTransfer)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
