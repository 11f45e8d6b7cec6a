// Measures two Pavlin keyboard exchanges on the real event loop through the
// hub, the keyboard device object and the emulated HID backend, with a
// keyboard that answers each report after 1 ms:
// - the 1532-byte configuration block written (29 chunks) and read back
//   (29 requests) through the configuration transfer;
// - a 256 KiB firmware update into a blank flash: the start, each block's
//   CRC query, erase and 46-byte writes, the verify pass asking every block
//   again, the header save and the finish.
// The counter "ratio" is the time taken over the least time the round trips
// need (one reply latency per answered packet).

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinKBFirmwareUpdate.h"
#include "models/pavlin_keyboard/emulator/EmulatedPavlinKeyboard.h"

#include <memory>

namespace {

constexpr int kLatencyMs = 1;

// The emulated keyboard on the hub, answering after 1 ms.
struct Bench {
    Bench()
    {
        device.reset(qobject_cast<EmulatedPavlinFlashKeyboard *>(
            DeviceEmulators::make(QStringLiteral("pavlin-keyboard")).release()));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager::setShared(&hub);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::PavlinKeyBoard);
        if (!hub.connectedPavlinKBDevice)
            hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(device->info());
        device->setLatency(kLatencyMs);
        device->clearRecorded();
    }
    ~Bench()
    {
        hub.connectedPavlinKBDevice.reset();
        HIDManager::setShared(nullptr);
    }
    EmulatedHidBackend backend;
    HIDManager hub{&backend};
    std::unique_ptr<EmulatedPavlinFlashKeyboard> device;
};

void BM_PavlinConfigRoundTrip(benchmark::State &state)
{
    BenchHarness::RoundTripRatio ratio(kLatencyMs);
    const QByteArray block = BenchHarness::seededBytes(PavlinConfigManager::totalDataLength);
    for (auto _ : state) {
        Bench b;
        PavlinWriteConfigManager writer(&b.hub);
        PavlinConfigManager reader(&b.hub);
        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 60000, [&](auto done) {
            writer.writeConfigData(block, [&, done](bool ok, const QString &) {
                if (!ok)
                    return done(false);
                reader.readConfig([&, done](const PavlinConfigManager::ReadResult &r) {
                    same = r && *r == block;
                    done(r.has_value());
                });
            });
        });
        if (!run.ok || !same) {
            state.SkipWithError("the round trip failed");
            return;
        }
        ratio.add(state, run.ms, b.device->outputReports().size());
    }
    ratio.report(state);
}

void BM_PavlinUpdate256KWithVerifyPass(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.version = 0x10064;
    header.desLen = 256 * 1024;
    const FirmwareModel image{header, BenchHarness::seededBytes(header.desLen)};

    BenchHarness::RoundTripRatio ratio(kLatencyMs);
    for (auto _ : state) {
        Bench b;
        PavlinKBFirmwareUpdate update(&b.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 600000, [&](auto done) {
            QObject::connect(&update, &PavlinKBFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(image, false);
        });
        const EmulatedPavlinBootFlash &flash = b.device->firmware();
        if (!run.ok || flash.flash().left(header.desLen) != image.bytes) {
            state.SkipWithError("the update failed");
            return;
        }
        // Every packet but the finish waits for one reply.
        ratio.add(state, run.ms, flash.commands().size() - 1);
    }
    ratio.report(state);
}

BENCHMARK(BM_PavlinConfigRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PavlinUpdate256KWithVerifyPass)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
