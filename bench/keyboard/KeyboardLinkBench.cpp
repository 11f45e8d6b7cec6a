// Measures a 1532-byte keyboard profile written (29 checksummed chunks) and
// read back (29 requests) through the hub's reply routing, the keyboard
// device object, the keyboard configuration link and the emulated HID
// backend on the real event loop, with a keyboard that answers each report
// after 1 ms, against the least time the protocol's round trips need.

#include "common/BenchHarness.h"

#include "keyboard/KeyboardConfigLink.h"

#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedKeyboard.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "platform/AppConfig.h"

namespace {

constexpr int kLatencyMs = 1;
constexpr int kBlockSize = 1532;

// state.range(0): 0 = write the profile block, 1 = read it.
void BM_KeyboardProfileTransfer(benchmark::State &state)
{
    const bool reading = state.range(0) == 1;
    // One request per chunk either way; this link has no save.
    const BenchHarness::Floor floor =
        BenchHarness::commands(BenchHarness::packets(kBlockSize, KeyboardBlockFraming::configBlock().chunkSize));
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = 0x203A;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        EmulatedKeyboard keyboard(info);
        keyboard.setConfigBlock(BenchHarness::seededBytes(kBlockSize));
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&keyboard);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_NorrowKeyBoard;
        const std::shared_ptr<PavlinKBDevice> device = hub.makePavlinKBDevice(keyboard.info());
        KeyboardConfigLink link(device.get(), &backend);
        hub.registerDataManager(DataManagerFamily::SNorrowKB, [&link](const QByteArray &r) { link.handleReport(r); });
        ChunkedTransfer transfer;
        transfer.setLink(&link);
        transfer.setFraming(KeyboardBlockFraming::configBlock().engineFraming());
        keyboard.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        keyboard.clearRecorded();

        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            if (reading)
                transfer.read(kBlockSize, [done](const ChunkedTransfer::ReadResult &r) { done(r.has_value()); });
            else
                transfer.write(BenchHarness::seededBytes(kBlockSize), false,
                               [done](const ChunkedTransfer::WriteResult &r) { done(r.has_value()); });
        });
        hub.unregisterDataManager(DataManagerFamily::SNorrowKB);
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, keyboard.outputReports().size());
    });
}

BENCHMARK(BM_KeyboardProfileTransfer)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
