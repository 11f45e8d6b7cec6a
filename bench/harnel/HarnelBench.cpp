// Measures, through the hub and the block firmware engine on the real event
// loop, with devices that answer each report after 1 ms:
// a Yorren update of two images (128 and 32 KiB): per image 8, 0xC1, the
// erase in 4 KiB steps, the 46-byte writes, 0xC2, 0xC3; 1.0 s, the
// unanswered restart; against the least time its round trips and its own
// pause need. (The IlvanePlus update is measured beside the Brindle's.)

#include "common/BenchHarness.h"

#include "models/harnel/YorrenVC.h"
#include "models/harnel/emulator/HarnelEmulators.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "update/ControllerReceiverUpdate.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kAnswerLatencyMs = 1;

void BM_YorrenTwoImages(benchmark::State &state)
{
    constexpr qsizetype kFirst = 128 * 1024;
    constexpr qsizetype kSecond = 32 * 1024;
    constexpr qsizetype kEraseStep = 0x1000;
    // Per image: 8, 0xC1, the erase steps, the writes, 0xC2, 0xC3; then the
    // pause before the unanswered restart.
    const auto image = [](qsizetype bytes) {
        return BenchHarness::commands(4 + BenchHarness::packets(bytes, kEraseStep))
               + BenchHarness::Floor{BenchHarness::packets(bytes, 46), 0};
    };
    const BenchHarness::Floor floor =
        image(kFirst) + image(kSecond) + BenchHarness::unanswered(1, ControllerReceiverUpdate::restartPauseMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        const auto device = HarnelEmulators::makeYorren(QStringLiteral("wireless"));
        device->setReceiverBootInfo(0, kEraseStep);
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::CorvatWireless;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kAnswerLatencyMs));
        device->clearRecorded();

        ControllerReceiverUpdate update(&hub);
        update.setOptions(YorrenVC::writerOptions());
        QList<FirmwareModel> segments;
        for (const qsizetype bytes : {kFirst, kSecond}) {
            FIRMWARE_HEADER_T header;
            header.desLen = quint32(bytes);
            header.pid = HarnelEmulators::yorrenProductId(QStringLiteral("wireless"));
            segments.append(FirmwareModel{header, BenchHarness::seededBytes(bytes)});
        }
        std::function<void(bool)> finished;
        QObject::connect(&update, &ControllerReceiverUpdate::finished, [&finished](bool ok, const QString &) {
            if (finished)
                finished(ok);
        });
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            finished = done;
            update.start(segments);
        });
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device->outputReports().size());
    });
}

BENCHMARK(BM_YorrenTwoImages)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchHarness::runBenchmarks(argc, argv);
}
