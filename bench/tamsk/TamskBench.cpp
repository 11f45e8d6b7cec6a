// Measures the Tamsk keyboard's and mouse's exchanges through the hub's
// reply routing, the family's reply hubs, the chunked and block firmware
// engines and the emulated HID backend on the real event loop, with devices
// that answer each report after 1 ms:
// - the 1532-byte configuration written and read back (each way: 08 00, 29
//   chunks, 08 01);
// - eight 240-step macros read (each 1024-byte record in 54-byte reads);
// - 256 KiB updates of the keyboard (then the header save, 1.0 s, the
//   restart) and of the mouse, into a blank flash.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/tamsk/TamskDataManagers.h"
#include "models/tamsk/TamskFirmwareUpdate.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "models/tamsk_mouse/TamskMouseData.h"

#include <memory>

namespace {

constexpr int kTamskLatencyMs = 1;

// One Tamsk device on a fresh hub, as the shell connects it.
struct TamskBenchRig {
    explicit TamskBenchRig(std::unique_ptr<EmulatedSNorrowKeyboard> made, DeviceType kind) : device(std::move(made))
    {
        HIDManager::setShared(&hub);
        backend.setMatchingList({{device->info().vendorId, device->info().productId}});
        backend.plug(device.get());
        backend.start();
        QCoreApplication::processEvents();
        KDeviceManager::shared().setConnectedDevice(kind);
        hub.connectedPavlinKBDevice = hub.makePavlinKBDevice(device->info());
        STamskDataManager::attach(hub);
        device->setLatency(BenchHarness::replyLatencyMs(kTamskLatencyMs));
        device->clearRecorded();
    }
    ~TamskBenchRig()
    {
        hub.connectedPavlinKBDevice.reset();
        HIDManager::setShared(nullptr);
    }
    EmulatedHidBackend backend;
    HIDManager hub{&backend};
    std::unique_ptr<EmulatedSNorrowKeyboard> device;
};

void BM_TamskConfigRoundTrip(benchmark::State &state)
{
    constexpr int total = SPavlinConfigManager::totalDataLength;
    const QByteArray profile = BenchHarness::seededBytes(total);
    const BenchHarness::Floor floor =
        BenchHarness::commands(2 * (2 + BenchHarness::packets(total, SPavlinConfigManager::chunkSize)));
    BenchHarness::measureTransfer(state, floor, [&] {
        TamskBenchRig rig(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
        auto *config = STamskDataConfigManager::of(&rig.hub);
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
        return BenchHarness::ran(run, rig.device->outputReports().size(), same, "the round trip failed");
    });
}

void BM_TamskEightMacroReads(benchmark::State &state)
{
    constexpr int macroCount = 8, steps = 240, record = 64 + 4 * steps;
    const BenchHarness::Floor floor = BenchHarness::commands(macroCount * BenchHarness::packets(record, 54));
    BenchHarness::measureTransfer(state, floor, [&] {
        TamskBenchRig rig(EmulatedTamsk::keyboard(), DeviceType::S_TamskKB);
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        SNorrowKBManager::shared().quorlkeyData.clear();
        for (int i = 0; i < macroCount; ++i) {
            MacroDataModel m;
            m.name = QStringLiteral("M%1").arg(i);
            for (int s = 0; s < steps; ++s)
                m.pavlinDatas.append({s % 2 ? PavlinKeyStatusEnum::KeyUp : PavlinKeyStatusEnum::KeyDown, 0x04, 0, {}});
            rig.device->setMacroSlot(quint32(1024 * i), SNorrowKBMacroManager::encodeMacroRecord(m));
            KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[i] = {quint32(4 + i), quint32(1024 * i), 4};
        }
        auto *macros = STamskKBMacroManager::of(&rig.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) { macros->readMacros(done); });
        const bool all = macros->macroArrs.size() == macroCount;
        KSaveKeyData::shared().currentPavlinKbConfig = {};
        return BenchHarness::ran(run, rig.device->outputReports().size(), all, "the macro read failed");
    });
}

// A 256 KiB image into the blank flash of `emulator`'s device.
void tamskUpdate(benchmark::State &state, bool mouse)
{
    FIRMWARE_HEADER_T header;
    header.desAddress = 0x8000;
    header.desLen = 256 * 1024;
    const QList<FirmwareModel> segments{FirmwareModel{header, BenchHarness::seededBytes(header.desLen)}};
    const BlockFirmwarePolicy policy =
        mouse ? TamskFirmwareFraming::mousePolicy() : TamskFirmwareFraming::keyboardPolicy();
    // The keyboard's header save and restart are not answered; its restart
    // follows the save after 1.0 s. The mouse sends its unanswered restart
    // alone.
    const BenchHarness::Floor floor =
        BenchHarness::blankBlocks(header.desLen, {policy.blockSize, policy.packetSize})
        + (mouse ? BenchHarness::unanswered(1)
                 : BenchHarness::unanswered(1, TamskFirmwareFraming::restartDelayMs) + BenchHarness::unanswered(1));
    BenchHarness::measureTransfer(state, floor, [&] {
        const DeviceType kind = mouse ? DeviceType::S_TamskMouse : DeviceType::S_TamskKB;
        TamskBenchRig rig(mouse ? EmulatedTamsk::mouse() : EmulatedTamsk::keyboard(), kind);
        SNorrowKBFirmwareUpdate update(&rig.hub, mouse ? STamskMouseUpdateManager::family() : STamskUpdateManager::family());
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            QObject::connect(&update, &SNorrowKBFirmwareUpdate::finished,
                             [done](bool success, const QString &) { done(success); });
            update.start(kind, segments);
        });
        return BenchHarness::ran(run, rig.device->firmware().commands().size(),
                                 rig.device->firmware().flash().mid(0x8000, header.desLen) == segments.first().bytes,
                                 "the update failed");
    });
}

void BM_TamskKeyboardUpdate256K(benchmark::State &state) { tamskUpdate(state, false); }
void BM_TamskMouseUpdate256K(benchmark::State &state) { tamskUpdate(state, true); }

// The mouse's profile page: a whole profile written (08 00, three chunks)
// and the block read back (08 00, three reads).
void BM_TamskMouseProfileWriteAndRead(benchmark::State &state)
{
    const QByteArray profile = BenchHarness::seededBytes(STamskMouseStruct::size);
    const BenchHarness::Floor floor = BenchHarness::commands(2 * (1 + 3));
    BenchHarness::measureTransfer(state, floor, [&] {
        TamskBenchRig rig(EmulatedTamsk::mouse(), DeviceType::S_TamskMouse);
        auto *io = STamskMouseInOutManager::of(&rig.hub);
        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            io->writeConfig(profile, 0, [&, done](const STamskMouseInOutManager::WriteResult &w) {
                if (!w)
                    return done(false);
                io->readConfig([&, done](const STamskMouseInOutManager::ReadResult &r) {
                    same = r && *r == profile;
                    done(r.has_value());
                });
            });
        });
        return BenchHarness::ran(run, rig.device->outputReports().size(), same, "the profile round trip failed");
    });
}

// The mouse's panels on its own profile: five fields asked for at once
// (the 60-byte button table, the DPI levels, the level, the report rate
// and the hand), written one after another through the panels' queue, each
// as 08 00 and its chunks.
void BM_TamskMousePanelFieldWrites(benchmark::State &state)
{
    STamskMouseStruct record;
    record.pollrate = 1000;
    record.left_right_swap = 1;
    using F = STamskMouseStruct::Field;
    const QList<F> fields{F::keyboardMappings, F::dpiConfig, F::dpiIndex, F::pollrate, F::leftRightSwap};
    const BenchHarness::Floor floor = BenchHarness::commands(5 + 6);
    BenchHarness::measureTransfer(state, floor, [&] {
        TamskBenchRig rig(EmulatedTamsk::mouse(), DeviceType::S_TamskMouse);
        STamskMouseInOutManager::of(&rig.hub);
        int ok = 0;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            for (int i = 0; i < fields.size(); ++i) {
                const bool last = i == fields.size() - 1;
                STamskMouseFieldWriter::ofMouse().write(record.fieldBytes(fields[i]), STamskMouseStruct::offsetOf(fields[i]),
                                                        [&, last, done](bool written) {
                                                            ok += written ? 1 : 0;
                                                            if (last)
                                                                done(written);
                                                        });
            }
        });
        bool held = true;
        for (F f : fields) {
            const QByteArray bytes = record.fieldBytes(f);
            held = held && rig.device->configBlock().mid(STamskMouseStruct::offsetOf(f), bytes.size()) == bytes;
        }
        return BenchHarness::ran(run, rig.device->outputReports().size(), ok == fields.size() && held,
                                 "the field writes failed");
    });
}

BENCHMARK(BM_TamskConfigRoundTrip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TamskEightMacroReads)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TamskKeyboardUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TamskMouseUpdate256K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TamskMouseProfileWriteAndRead)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_TamskMousePanelFieldWrites)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
