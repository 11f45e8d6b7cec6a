// Measures a 256 KiB Orlet controller update (enter, 3.5 s, one erase,
// 5699 acknowledged packets, 0.1 s, the record erase, the record write,
// 0.5 s, the restart) and a Wendle save backup (713 reads) and restore (the
// 713 reads of the save it replaces, kept to be put back if the write fails,
// the erase and 713 writes) through the hub, the device object and the emulated
// HID backend on the real event loop, with devices that answer each report
// after 1 ms, against the least time the round trips and pauses need.

#include "common/BenchHarness.h"

#include "models/orlet/OrletFirmwareUpdate.h"
#include "models/orlet/OrletRecords.h"
#include "models/orlet/emulator/EmulatedOrlet.h"
#include "models/wendle_ble_adapter/SWendleDataManager.h"
#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "device/GamepadDevice.h"
#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"

namespace {

constexpr int kLatencyMs = 1;

void BM_OrletUpdate256K(benchmark::State &state)
{
    const QByteArray image = BenchHarness::seededBytes(256 * 1024);
    FIRMWARE_HEADER_T h;
    h.desAddress = EmulatedOrlet::appBase;
    h.desLen = quint32(image.size());
    h.pid = 0x3019;
    h.version = 0x0106;
    const QList<FirmwareModel> segments{FirmwareModel{h, image}};
    const BenchHarness::Floor floor =
        BenchHarness::commands(0, Orlet::controllerEnterPauseMs) + BenchHarness::commands(1)
        + BenchHarness::imageWrite(image.size(), Orlet::controllerChunk)
        + BenchHarness::commands(1, Orlet::controllerRecordPauseMs + Orlet::controllerRebootPauseMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("orlet"));
        auto *orlet = qobject_cast<EmulatedOrlet *>(device.get());
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_Orlet);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        orlet->firmware().packets.clear();

        OrletFirmwareUpdate update(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &OrletFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(DeviceType::S_Orlet, segments, 0x3019, true);
        });
        hub.connectedGamepadDevice.reset();
        return BenchHarness::ran(run, orlet->firmware().packets.size(),
                                 orlet->firmware().read(h.desAddress, image.size()) == image, "the update failed");
    });
}

BENCHMARK(BM_OrletUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_WendleBackupAndRestore(benchmark::State &state)
{
    using M = SWendleDataManager;
    const int packets = int((M::saveSize + M::savePacketSize - 1) / M::savePacketSize);
    const BenchHarness::Floor floor = BenchHarness::commands(2 * packets) + BenchHarness::commands(1 + packets);
    BenchHarness::measureTransfer(state, floor, [&] {
        EmulatedHidBackend backend;
        auto device = DeviceEmulators::make(QStringLiteral("wendle"));
        auto *wendle = qobject_cast<EmulatedWendle *>(device.get());
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        HIDManager hub(&backend);
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(DeviceType::S_WendleBleAdapter);
        hub.connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        device->setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device->clearRecorded();

        SWendleDataManager *manager = SWendleDataManager::of(&hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            manager->readSave([manager, done](std::optional<QByteArray> save) {
                if (!save)
                    return done(false);
                manager->writeSave(*save, [done](bool ok) { done(ok); });
            });
        });
        hub.connectedGamepadDevice.reset();
        return BenchHarness::ran(run, wendle->saveCommands().size());
    });
}

BENCHMARK(BM_WendleBackupAndRestore)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
