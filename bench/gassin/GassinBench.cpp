// Measures the SGassin configuration read (2768 bytes, 37 exact-length
// requests around the key-macro bytes) and a 256 KiB SGassin controller
// update (a 192 KiB boot segment block by block from a blank flash, then a
// 64 KiB image with its pauses) through the hub, the controller device
// object and the emulated HID backend on the real event loop, with devices
// that answer each report after 1 ms, against the least time the
// protocol's round trips and pauses need.

#include "common/BenchHarness.h"

#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinFirmwareUpdate.h"
#include "models/gassin/emulator/EmulatedGassin.h"
#include "update/AddressedBlockFraming.h"
#include "update/BlockFirmwareEngine.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kLatencyMs = 1;

void BM_SGassinConfigRead(benchmark::State &state)
{
    // The block is asked for in 45-byte pieces on both sides of the key
    // macros' bytes, which are never asked for.
    using M = SGassinConfigManager;
    const BenchHarness::Floor floor = BenchHarness::commands(
        BenchHarness::packets(M::skippedFrom, M::supportSize)
        + BenchHarness::packets(M::totalDataLength - M::skippedTo, M::supportSize));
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
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        gassin->clearRequests();

        SGassinConfigManager reader;
        reader.transfer().link()->address(hub.connectedGamepadDevice);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            reader.readConfig([done](const ChunkedTransfer::ReadResult &r) { done(r.has_value()); });
        });
        hub.connectedGamepadDevice.reset();
        HIDManager::setShared(nullptr);
        return BenchHarness::ran(run, gassin->requests().size());
    });
}

BENCHMARK(BM_SGassinConfigRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SGassinUpdate256K(benchmark::State &state)
{
    const QByteArray boot = BenchHarness::seededBytes(192 * 1024);
    const QByteArray image = BenchHarness::seededBytes(64 * 1024);
    FIRMWARE_HEADER_T first;
    first.desLen = quint32(boot.size());
    first.pid = SGassinFirmwareUpdate::bootSegmentPid;
    FIRMWARE_HEADER_T second;
    second.desAddress = 0x10000;
    second.desLen = quint32(image.size());
    second.pid = 0x1234;
    const QList<FirmwareModel> segments{FirmwareModel{first, boot}, FirmwareModel{second, image}};
    // The boot segment block by block into a blank flash; the image: the
    // boot information, its pause, one erase and every packet acknowledged,
    // then our read-back of its blocks; then the pause, the header save, the
    // pause and the unanswered restart.
    using U = SGassinFirmwareUpdate;
    const BlockFirmwarePolicy policy = AddressedBlockFraming::policy();
    const BenchHarness::Floor floor =
        BenchHarness::blankBlocks(boot.size(), {policy.blockSize, policy.packetSize})
        + BenchHarness::commands(1, U::openPauseMs) + BenchHarness::imageWrite(image.size(), policy.packetSize)
        + BenchHarness::readBack(image.size(), policy.blockSize)
        + BenchHarness::commands(1, U::infoPauseMs) + BenchHarness::unanswered(1, U::restartPauseMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("sgassin"));
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_Gassin);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        auto &flash = qobject_cast<EmulatedGassin *>(device.get())->firmware();

        SGassinFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &SGassinFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::S_Gassin, segments);
        });
        hub.connectedGamepadDevice.reset();
        return BenchHarness::ran(run, flash.packets.size());
    });
}

BENCHMARK(BM_SGassinUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
