// Measures, through the hub, the PlinketPro transport and the emulated HID
// backend on the real event loop, with a PlinketPro that answers each
// report after 1 ms: a whole configuration read (58 requests), a screen
// picture upload (41 blocks, each erased, 10 ms later written, then the
// close) and a firmware update of a 64 KiB image into blank flash (per
// block: CRC query, erase, writes, CRC query again), each against the least
// time the protocol's round trips and its own pauses need.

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
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    const QByteArray picture = PlinketProPicture::convertImage(image)->binData;
    constexpr qsizetype kImageSize = 64 * 1024;
    // The block in 46-byte pieces; the picture: every block erased, its
    // pause, its packets, then the close; the update: every block of the
    // blank flash asked, erased, written and asked again, then the
    // unanswered restart.
    const BenchHarness::BlockWrite pictureBlocks{4096, 46, false, false};
    BenchHarness::Floor floor;
    switch (flow) {
    case 0:
        floor = BenchHarness::commands(BenchHarness::packets(PlinketProWire::blockSize, PlinketProWire::readChunk));
        break;
    case 1:
        floor = BenchHarness::blankBlocks(picture.size(), pictureBlocks)
                + BenchHarness::commands(1, double(BenchHarness::blocks(picture.size(), pictureBlocks))
                                                * PlinketProPictureUpload::pauseAfterEraseMs);
        break;
    default: floor = BenchHarness::blankBlocks(kImageSize, {4096, 46}) + BenchHarness::unanswered(1); break;
    }
    BenchHarness::measureTransfer(state, floor, [&] {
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
        device.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device.clearRecorded();

        PlinketProConfigManager config(&transport);
        PlinketProPictureUpload upload(&transport);
        PlinketProFirmwareUpdate update(&transport);
        FIRMWARE_HEADER_T header;
        header.desAddress = 0x10000;
        header.desLen = kImageSize;
        const FirmwareModel segment{header, BenchHarness::seededBytes(kImageSize)};
        const BenchHarness::TimedRun run = BenchHarness::runTimed(120000, [&](auto done) {
            switch (flow) {
            case 0: config.readConfig([done](const auto &r) { done(r.has_value()); }); break;
            case 1:
                upload.start(picture, [done](bool ok, const QString &) { done(ok); }, hub.connectedGamepadDevice);
                break;
            default:
                update.start({segment}, [done](bool ok, const QString &) { done(ok); }, hub.connectedGamepadDevice);
                break;
            }
        });
        hub.unregisterDataManager(DataManagerFamily::PlinketPro);
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, device.outputReports().size());
    });
}

BENCHMARK(BM_PlinketPro)->Arg(0)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return BenchHarness::runBenchmarks(argc, argv);
}
