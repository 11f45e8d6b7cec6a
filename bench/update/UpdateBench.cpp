// Measures a whole block firmware update of a 256 KiB image through the
// emulated HID backend on the real event loop, with a bootloader that
// answers each report after 1 ms, against the least time the protocol's
// round trips need (see common/BenchHarness.h).

#include "common/BenchHarness.h"

#include "update/AddressedBlockFraming.h"
#include "update/BlockFirmwareEngine.h"
#include "update/GamepadBootLink.h"

#include "emulator/EmulatedBlockBootloader.h"
#include "emulator/EmulatedHidBackend.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "models/corvat/CorvatFirmwareUpdate.h"
#include "models/corvat/emulator/EmulatedCorvatBootloader.h"
#include "models/lunden/LundenFirmwareUpdate.h"
#include "models/lunden/emulator/EmulatedLunden.h"

namespace {

constexpr int kLatencyMs = 1;
constexpr qsizetype kImageSize = 256 * 1024;

// state.range(0): 0 = blank flash (every block written), 1 = the flash
// already holds the image (CRC queries only).
void BM_BlockFirmwareUpdate256K(benchmark::State &state)
{
    const QByteArray image = BenchHarness::seededBytes(kImageSize);
    FIRMWARE_HEADER_T header;
    header.version = 0x0102;
    header.desLen = quint32(image.size());
    const QList<FirmwareModel> segments{FirmwareModel{header, image}};
    // Every block asked for its CRC; on a blank flash also erased, written
    // and asked again; then the header save and the unanswered restart.
    const BlockFirmwarePolicy policy;
    const BenchHarness::BlockWrite blocks{policy.blockSize, policy.packetSize};
    const BenchHarness::Floor floor =
        (state.range(0) == 1 ? BenchHarness::commands(BenchHarness::blocks(kImageSize, blocks))
                             : BenchHarness::blankBlocks(kImageSize, blocks))
        + BenchHarness::commands(1) + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        backend.setMatchingList({{0x1A2B, 0x3C4D}});
        HidDeviceInfo info;
        info.vendorId = 0x1A2B;
        info.productId = 0x3C4D;
        EmulatedBlockBootloader device(info, kImageSize);
        if (state.range(0) == 1)
            device.setFlash(image);
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        device.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));

        GamepadBootLink link(&backend, device.info().id);
        BlockFirmwareEngine engine;
        engine.setLink(&link);
        engine.firmwareArray = segments;

        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            engine.startUpdate([done](bool success, const QString &) { done(success); });
        });
        return BenchHarness::ran(run, device.outputReports().size(), device.flash().left(kImageSize) == image,
                                 "the update failed");
    });
}

BENCHMARK(BM_BlockFirmwareUpdate256K)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A Lunden controller update of 256 KiB through the hub: 192 KiB block by
// block in normal mode (blank flash: every block erased, written and asked
// again), then a 64 KiB image with its opening and closing pauses, which
// count into the least time.
// requests = round_trips + 1: the restart is not answered.
void BM_LundenUpdate256K(benchmark::State &state)
{
    const QByteArray blocks = BenchHarness::seededBytes(192 * 1024);
    const QByteArray image = BenchHarness::seededBytes(64 * 1024);
    FIRMWARE_HEADER_T first;
    first.desLen = quint32(blocks.size());
    first.pid = LundenFirmwareUpdate::blockSegmentPid;
    FIRMWARE_HEADER_T second;
    second.desAddress = 0x10000;
    second.desLen = quint32(image.size());
    second.pid = 0x1234;
    const QList<FirmwareModel> segments{FirmwareModel{first, blocks}, FirmwareModel{second, image}};
    // The first segment block by block into a blank flash; the image: the
    // boot information, its pause, one erase and every packet acknowledged,
    // then our read-back of its blocks; then the pause, the header save, the
    // pause and the unanswered restart.
    using U = LundenFirmwareUpdate;
    const BlockFirmwarePolicy policy = AddressedBlockFraming::policy();
    const BenchHarness::Floor floor =
        BenchHarness::blankBlocks(blocks.size(), {policy.blockSize, policy.packetSize})
        + BenchHarness::commands(1, U::openPauseMs) + BenchHarness::imageWrite(image.size(), policy.packetSize)
        + BenchHarness::readBack(image.size(), policy.blockSize)
        + BenchHarness::commands(1, U::infoPauseMs) + BenchHarness::unanswered(1, U::restartPauseMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("lunden"));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::Lunden);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        auto &flash = qobject_cast<EmulatedLunden *>(device.get())->firmware();

        LundenFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &LundenFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::Lunden, segments);
        });
        hub.connectedGamepadDevice.reset();
        return BenchHarness::ran(run, flash.packets.size());
    });
}

BENCHMARK(BM_LundenUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// A Corvat controller update of 256 KiB through the hub from a blank flash:
// 0xC1, the whole erase, every block written at once and read back, then
// the end of the image and, 0.2 s after its answer, the restart (the pause
// counts into the least time; requests = round_trips + 1: the restart is
// not answered).
void BM_CorvatUpdate256K(benchmark::State &state)
{
    FIRMWARE_HEADER_T header;
    header.desLen = quint32(kImageSize);
    header.pid = 0x6012;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(kImageSize)}};
    // The boot information and the whole erase; every block written in its
    // packets and asked for its CRC once (our read-back); the end of the
    // image, then the pause and the unanswered restart.
    const BlockFirmwarePolicy policy = AddressedBlockFraming::policy();
    const BenchHarness::Floor floor =
        BenchHarness::commands(2) + BenchHarness::erasedBlocks(kImageSize, policy.blockSize, policy.packetSize)
        + BenchHarness::commands(1) + BenchHarness::unanswered(1, CorvatFirmwareUpdate::restartPauseMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("corvat-update"));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::Corvat);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        auto &flash = qobject_cast<EmulatedCorvatBootloader *>(device.get())->firmware();
        flash.packets.clear();

        CorvatFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &CorvatFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::Corvat, segments);
        });
        hub.connectedGamepadDevice.reset();
        return BenchHarness::ran(run, flash.packets.size(),
                                 flash.read(header.desAddress, kImageSize) == segments.first().bytes, "the update failed");
    });
}

BENCHMARK(BM_CorvatUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
