// Measures a SNorrow keyboard configuration round trip: the 1532-byte
// profile written (key reports off, 29 checksummed chunks) and read back
// (key reports off, 29 requests) through the hub's reply routing, the
// keyboard's reply hub, the configuration transfer, the one chunked engine
// and the emulated HID backend on the real event loop, with a keyboard that
// answers each report after 1 ms, against the least time the protocol's
// round trips need.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/snorrow/SNorrowKBConfigTransfer.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "platform/AppConfig.h"

namespace {

constexpr int kLatencyMs = 1;

void BM_SNorrowConfigRoundTrip(benchmark::State &state)
{
    const QByteArray profile = BenchHarness::seededBytes(SPavlinConfigManager::totalDataLength);
    // Each way: key reports off, then the block in 54-byte chunks.
    const BenchHarness::Floor floor = BenchHarness::commands(
        2 * (1 + BenchHarness::packets(SPavlinConfigManager::totalDataLength, SPavlinConfigManager::chunkSize)));
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = 0x203A;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        EmulatedSNorrowKeyboard keyboard(info);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(&keyboard);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_NorrowKeyBoard;
        hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(keyboard.info());
        auto *config = SPavlinConfigManager::of(SNorrowKBDataManager::of(&hub));
        keyboard.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        keyboard.clearRecorded();

        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            config->writeConfig(profile, [&, done](const SPavlinConfigManager::WriteResult &w) {
                if (!w)
                    return done(false);
                config->readConfig([&, done](const SPavlinConfigManager::ReadResult &r) {
                    same = r && *r == profile;
                    done(r.has_value());
                });
            });
        });
        const qsizetype reports = keyboard.outputReports().size();
        hub.connectedPavlinKBDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, reports, same, "the round trip failed");
    });
}

BENCHMARK(BM_SNorrowConfigRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
