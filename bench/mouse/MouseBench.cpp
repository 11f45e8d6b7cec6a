// Measures the mouse macro transfer on the real event loop through the hub,
// the mouse device object and the emulated HID backend:
// - a 255-unit macro read (header, three name chunks, the units 10 or 2 a
//   request) from a mouse that answers each request after 1 ms, against
//   its round trips;
// - the same macro written (header, names, units, end: 31 packets wired,
//   133 through the receiver, 5 ms apart), against the packets' pacing;
// - a stored profile written to the mouse as the profile list applies it
//   (reset, name, seven buttons, five settings, two axes, each answered
//   after 1 ms), against its round trips and its own two pauses.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "models/mouse/MouseMacroTransfer.h"
#include "models/mouse/MouseProfileWriter.h"
#include "models/mouse/emulator/EmulatedMouse.h"

#include <memory>

namespace {

constexpr int kLatencyMs = 1;
constexpr int kUnits = 255;

struct MouseBenchRig {
    explicit MouseBenchRig(bool receiver) : device(receiver)
    {
        backend.setMatchingList({{device.info().vendorId, device.info().productId}});
        HIDManager::setShared(&hub);
        backend.plug(&device);
        backend.start();
        QCoreApplication::processEvents();
        hub.connectedMouseDevice = hub.makeMouseDevice(device.info());
        // The kind the hub addresses (the home page sets it for the shown card).
        KDeviceManager::shared().setConnectedDevice(receiver ? DeviceType::MouseAdapter : DeviceType::Mouse);
        manager.attach(&hub);
        device.setLatency(BenchHarness::replyLatencyMs(kLatencyMs));
        device.clearRecorded();
    }
    ~MouseBenchRig()
    {
        hub.connectedMouseDevice.reset();
        HIDManager::setShared(nullptr);
    }
    EmulatedHidBackend backend;
    HIDManager hub{&backend};
    EmulatedMouse device;
    MouseManager manager;
};

MacroDataModel benchMacro()
{
    MacroDataModel m;
    m.name = QStringLiteral("Bench macro");
    const QByteArray seed = BenchHarness::seededBytes(kUnits);
    for (int i = 0; i < kUnits; ++i)
        m.pavlinDatas.append({i % 2 ? PavlinKeyStatusEnum::KeyUp : PavlinKeyStatusEnum::KeyDown,
                              quint8(0x04 + quint8(seed[i]) % 26), 0, {}});
    return m;
}

void mouseMacroRead(benchmark::State &state, bool receiver)
{
    const int per = MacroConfigurationManager::unitsPerPacket(!receiver);
    const BenchHarness::Floor floor = BenchHarness::commands(1 + 3 + BenchHarness::packets(kUnits, per));
    const MacroDataModel macro = benchMacro();
    BenchHarness::measureTransfer(state, floor, [&] {
        MouseBenchRig rig(receiver);
        MouseMacroWriter writer(&rig.manager);
        MouseMacroReadManager reader(&rig.manager);
        // The macro is put in place first (not measured).
        BenchHarness::runTimed(60000, [&](auto done) {
            writer.writeMacro(macro, 0, [done](const auto &r) { done(r.has_value()); });
        });
        rig.device.clearRecorded();
        bool same = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            reader.readMacro(0, [&, done](const MouseMacroReadManager::Result &r) {
                same = r && r->units == PavlinMacroKeyModel::keyUnits(macro.pavlinDatas);
                if (!r)
                    qWarning() << "mouse macro read:" << r.error().description;
                else if (!same)
                    qWarning() << "mouse macro read:" << r->units.size() << "units";
                done(r.has_value());
            });
        });
        return BenchHarness::ran(run, rig.device.outputReports().size(), same, "the read failed");
    });
}

void mouseMacroWrite(benchmark::State &state, bool receiver)
{
    const MacroDataModel macro = benchMacro();
    const auto packets = MacroConfigurationManager::macroPackets(macro, 0, !receiver);
    const qsizetype count = packets ? packets->size() : 0;
    // The packets go out 5 ms apart: the first at once, the last after
    // (count - 1) gaps; nothing is awaited.
    const BenchHarness::Floor floor =
        BenchHarness::unanswered(count, double(count - 1) * MacroConfigurationManager::packetGapMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        MouseBenchRig rig(receiver);
        MouseMacroWriter writer(&rig.manager);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            writer.writeMacro(macro, 0, [done](const auto &r) { done(r.has_value()); });
        });
        return BenchHarness::ran(run, rig.device.outputReports().size(), rig.device.macros[0].units.size() == kUnits * 5,
                                 "the write failed");
    });
}

void mouseProfileApply(benchmark::State &state, bool receiver)
{
    MouseSlotConfig profile = MouseSlotConfig::makeDefault();
    profile.configName = QStringLiteral("Bench");
    profile.mouseSpeed = 9;
    profile.mouseLODDistance = 2;
    profile.functionKey[3].functionIndex = 151;
    const BenchHarness::Floor floor = BenchHarness::commands(
        MouseProfileWriter::requestsFor(profile), MouseProfileWriter::nameDelayMs + MouseProfileWriter::axisDelayMs);
    BenchHarness::measureTransfer(state, floor, [&] {
        MouseBenchRig rig(receiver);
        MouseProfileWriter writer(&rig.manager);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) { writer.write(profile, done); });
        const bool held = rig.device.wheelSpeed == 9 && rig.device.lod == 2 && rig.device.functions[3] == 151;
        return BenchHarness::ran(run, rig.device.outputReports().size(), held, "the profile was not written");
    });
}

void BM_MouseMacroRead255Wired(benchmark::State &state) { mouseMacroRead(state, false); }
void BM_MouseMacroRead255Receiver(benchmark::State &state) { mouseMacroRead(state, true); }
void BM_MouseMacroWrite255Wired(benchmark::State &state) { mouseMacroWrite(state, false); }
void BM_MouseMacroWrite255Receiver(benchmark::State &state) { mouseMacroWrite(state, true); }

void BM_MouseProfileApplyWired(benchmark::State &state) { mouseProfileApply(state, false); }
void BM_MouseProfileApplyReceiver(benchmark::State &state) { mouseProfileApply(state, true); }

BENCHMARK(BM_MouseMacroRead255Wired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_MouseMacroRead255Receiver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MouseMacroWrite255Wired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MouseMacroWrite255Receiver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MouseProfileApplyWired)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_MouseProfileApplyReceiver)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
