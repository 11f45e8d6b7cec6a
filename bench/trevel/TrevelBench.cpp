// Measures the Trevel keyboard's two long exchanges through the hub's reply
// routing, the Trevel reply hub and the emulated HID backend on the real
// event loop, with a keyboard that answers each report after 1 ms:
// - the 1500-byte profile written (key reports off, 28 checksummed chunks,
//   key reports on) and read back the same way;
// - a 256 KiB firmware update into a blank flash (every 4096-byte block
//   asked for its CRC, erased, written in 46-byte packets and asked again,
//   then the unanswered header save and, 1.0 s later, the restart).
// Each against the least time the protocol's round trips need, plus the
// 1.0 s pause the update's protocol asks for before its restart.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/trevel/KeyBoardTrevelDataConfigManager.h"
#include "models/trevel/KeyBoardTrevelUpdateManager.h"
#include "update/BlockFirmwareEngine.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"
#include "platform/AppConfig.h"

namespace {

constexpr int kLatencyMs = 1;

// The emulated keyboard on a hub of its own, the hub's device object its
// connected keyboard.
struct Bench {
    Bench()
    {
        HIDManager::setShared(&hub);
        HidDeviceInfo info;
        info.vendorId = AppConfig::makerVendorId();
        info.productId = 0xA002;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated");
        keyboard = std::make_unique<EmulatedTrevelKeyboard>(info);
        backend.setMatchingList({{info.vendorId, info.productId}});
        backend.plug(keyboard.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_TrevelKeyboard;
        hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(keyboard->info());
        data = KeyBoardTrevelDataManager::of(&hub);
        keyboard->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        keyboard->clearRecorded();
    }
    ~Bench()
    {
        hub.connectedPavlinKBDevice.reset();
        HIDManager::setShared(nullptr);
    }

    EmulatedHidBackend backend;
    HIDManager hub{&backend};
    std::unique_ptr<EmulatedTrevelKeyboard> keyboard;
    KeyBoardTrevelDataManager *data = nullptr;
};

void BM_TrevelProfileRoundTrip(benchmark::State &state)
{
    const QByteArray profile = BenchHarness::seededBytes(KeyBoardTrevelDataConfigManager::totalDataLength);
    // Each way: key reports off, the block in 54-byte chunks, key reports on.
    using C = KeyBoardTrevelDataConfigManager;
    const BenchHarness::Floor floor =
        BenchHarness::commands(2 * (2 + BenchHarness::packets(C::totalDataLength, C::chunkSize)));
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b;
        auto *config = KeyBoardTrevelDataConfigManager::of(b.data);
        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            config->writeConfig(profile, [&, done](const KeyBoardTrevelDataConfigManager::WriteResult &w) {
                if (!w)
                    return done(false);
                config->readConfig([&, done](const KeyBoardTrevelDataConfigManager::ReadResult &r) {
                    same = r && *r == profile;
                    done(r.has_value());
                });
            });
        });
        return BenchHarness::ran(run, b.keyboard->outputReports().size(), same, "the round trip failed");
    });
}

void BM_TrevelUpdate256K(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.desAddress = 0x8000;
    header.desLen = 256 * 1024;
    header.pid = KeyBoardTrevelUpdateManager::productId;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(header.desLen)}};

    // Every block of the blank flash asked, erased, written and asked
    // again; the header save is not answered, the restart follows it after
    // the protocol's pause.
    const BlockFirmwarePolicy policy = KeyBoardTrevelFirmwareFraming::policy();
    const BenchHarness::Floor floor = BenchHarness::blankBlocks(header.desLen, {policy.blockSize, policy.packetSize})
                                      + BenchHarness::unanswered(1, KeyBoardTrevelFirmwareFraming::restartDelayMs)
                                      + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b;
        KeyBoardTrevelUpdateManager *update = KeyBoardTrevelUpdateManager::of(&b.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(update, &KeyBoardTrevelUpdateManager::finished,
                             [done](bool success, const QString &) { done(success); });
            update->start(DeviceType::S_TrevelKeyboard, segments);
        });
        const EmulatedSNorrowFlash &flash = b.keyboard->firmware();
        return BenchHarness::ran(run, flash.commands().size(),
                                 flash.flash().mid(0x8000, header.desLen) == segments.first().bytes, "the update failed");
    });
}

BENCHMARK(BM_TrevelProfileRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TrevelUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
