// Measures, through the hub, the PlinketPro transport and the emulated HID
// backend on the real event loop, with a PlinketPro that answers each
// report after 1 ms: a whole configuration read (58 requests), a screen
// picture upload (41 blocks, each erased, 10 ms later written, then the
// close) and a firmware update of a 64 KiB image into blank flash (per
// block: CRC query, erase, writes, CRC query again). The counter "ratio" is
// the time taken divided by the least time the round trips and the
// protocol's own pauses need.

#include "common/BenchHarness.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProFirmwareUpdate.h"
#include "models/plinket_pro/PlinketProPicture.h"
#include "models/plinket_pro/PlinketProPictureUpload.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"

#include <QImage>

namespace {

constexpr int kLatencyMs = 1;

// state.range(0): 0 = configuration read, 1 = picture upload, 2 = firmware
// update.
void BM_PlinketPro(benchmark::State &state)
{
    const int flow = int(state.range(0));
    BenchHarness::RoundTripRatio ratio(kLatencyMs);
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QByteArray picture = PlinketProPicture::convertImage(image)->binData;
    for (auto _ : state) {
        EmulatedHidBackend backend;
        HIDManager hub(&backend);
        HIDManager::setShared(&hub);
        EmulatedPlinketPro device(DeviceEmulators::makerDevice(0x2062, QStringLiteral("PlinketPro")));
        backend.setMatchingList({{device.info().vendorId, device.info().productId}});
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().connectedDevice = DeviceType::S_PlinketPro;
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device.info());
        PlinketProDataManager transport;
        transport.setHub(&hub);
        hub.registerDataManager(DataManagerFamily::PlinketPro,
                                [&transport](const QByteArray &r) { transport.handleInputReport(r); });
        device.setLatency(kLatencyMs);
        const int repliesBefore = device.repliesSent();

        PlinketProConfigManager config(&transport);
        PlinketProPictureUpload upload(&transport);
        PlinketProFirmwareUpdate update(&transport);
        FIRMWARE_HEADER_T header;
        header.desAddress = 0x10000;
        header.desLen = 64 * 1024;
        const FirmwareModel segment{header, BenchHarness::seededBytes(64 * 1024)};
        const BenchHarness::TimedRun run = BenchHarness::runTimed(state, 120000, [&](auto done) {
            switch (flow) {
            case 0: config.readConfig([done](const auto &r) { done(r.has_value()); }); break;
            case 1: upload.start(picture, [done](bool ok, const QString &) { done(ok); }); break;
            default: update.start({segment}, [done](bool ok, const QString &) { done(ok); }); break;
            }
        });
        hub.unregisterDataManager(DataManagerFamily::PlinketPro);
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        if (!run.ok) {
            state.SkipWithError("the transfer failed");
            return;
        }
        const double pauses = flow == 1 ? 41.0 * PlinketProPictureUpload::pauseAfterEraseMs : 0;
        ratio.add(state, run.ms, device.repliesSent() - repliesBefore, pauses);
    }
    ratio.report(state);
}

BENCHMARK(BM_PlinketPro)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchHarness::runBenchmarks(argc, argv);
}
