// Measures QuessaMouse exchanges on the real event loop through the hub, the
// command engine, the feature-report transport and the product's own
// HidapiBackend with its feature line thread, over the hidapi stand-in, with
// a mouse whose every answer read (GetReport) takes 1 ms, as a USB control
// transfer would:
// - a 128 KiB firmware update of a mouse already in its bootloader: the
//   bootloader's answer, the erase (0.3 s inside the exchange, 1.0 s
//   after), 4096 program packets of 32 bytes, 4096 read-backs, the leave
//   command (unanswered, then 1.5 s) and the version read of the restarted
//   mouse;
// - a store refresh: the active profile, the profile maximum and the
//   seventeen setting reads.
// - a 960-action macro saved and read back: space, ID list, create, info,
//   the 51-byte pieces written, info and the pieces read back.
// Each against the least time the protocol's round trips and pauses need.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KDeviceManager.h"
#include "emulator/hidapi_double/HidapiDouble.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "platform/AppConfig.h"
#include "platform/HidapiBackend.h"

#include <memory>

namespace {

constexpr int kLatencyMs = 1;

struct Bench {
    explicit Bench(bool inBootloader)
    {
        const quint16 vid = AppConfig::makerVendorId();
        backend.setMatchingList({{vid, EmulatedQuessaMouse::appProductId}, {vid, EmulatedQuessaMouse::bootProductId}});
        HIDManager::setShared(&hub);
        backend.start();
        mouse = system.plug(std::make_unique<EmulatedQuessaMouse>(inBootloader));
        system.setAnswerLatency(mouse, BenchHarness::replyLatencyMs(kLatencyMs));
        QMetaObject::Connection arrival;
        BenchHarness::runTimed(5000, [this, &arrival](auto done) {
            arrival = QObject::connect(&backend, &HidBackend::deviceArrived, [done] { done(true); });
        });
        QObject::disconnect(arrival);
        QCoreApplication::processEvents();
    }
    ~Bench()
    {
        KDeviceManager::shared().setDevices({});
        HIDManager::setShared(nullptr);
    }
    // What the mouse holds, read on the thread it lives on.
    template <typename F>
    auto onMouse(F read)
    {
        decltype(read(mouse)) out{};
        system.onDeviceThread([&] { out = read(mouse); });
        return out;
    }
    HidapiDouble system;
    HidapiBackend backend;
    HIDManager hub{&backend};
    EmulatedQuessaMouse *mouse = nullptr;
};

void BM_QuessaMouseUpdate128K(benchmark::State &state)
{
    const qsizetype size = 128 * 1024;
    const QByteArray image = BenchHarness::seededBytes(size);
    const qsizetype packets = BenchHarness::packets(size, 32);
    // Probe, erase, program and read back every packet, the unanswered
    // leave command, the version read; the erase's 0.3 s, the 1.0 s after
    // it and the 1.5 s after leaving.
    const BenchHarness::Floor floor =
        BenchHarness::commands(1 + 1 + 2 * packets + 1, 300 + 1000 + 1500) + BenchHarness::unanswered(1);
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b(true);
        QuessaMouseDFUManager *dfu = QuessaMouseDFUManager::of(&b.hub);
        dfu->transformRealImage = false;
        const BenchHarness::TimedRun run = BenchHarness::runTimed(600000, [&](auto done) {
            dfu->startUpdate(image, QuessaMouseDFUManager::defaultBaseAddress,
                             [done](bool ok, const QString &) { done(ok); });
        });
        return BenchHarness::ran(run, b.onMouse([](auto *m) { return m->packets().size(); }),
                                 b.onMouse([size](auto *m) { return m->flash().left(size); }) == image,
                                 "the update failed");
    });
}

void BM_QuessaMouseRefresh(benchmark::State &state)
{
    const BenchHarness::Floor floor = BenchHarness::commands(2 + 17);
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b(false);
        QuessaMouseDeviceStore *store = QuessaMouseDeviceStore::of(&b.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            store->refresh([store, done] { done(store->refreshAnswered()); });
        });
        const qsizetype sent = b.onMouse([](auto *m) { return m->packets().size(); });
        return BenchHarness::ran(run, sent, sent == 19, "the refresh failed");
    });
}

void BM_QuessaMouseMacroSave960(benchmark::State &state)
{
    // 960 actions: presses and releases of A, two bytes each.
    QuessaMouseMacro macro = QuessaMouseMacro::empty(1);
    for (int i = 0; i < QuessaMouseMacroLimits::maxActions; ++i)
        macro.actions << QuessaMouseMacroAction{QuessaMouseMacroActionType::keyboard, 0x04, 0, QStringLiteral("A"),
                                                i % 2 ? QuessaMouseMacroKeyState::up : QuessaMouseMacroKeyState::down};
    const QByteArray events = encodeQuessaMouseMacroEvents(macro);
    const qsizetype pieces = BenchHarness::packets(events.size(), 51);
    const BenchHarness::Floor floor = BenchHarness::commands(2 + 2 + pieces + 1 + pieces);
    BenchHarness::measureTransfer(state, floor, [&] {
        Bench b(false);
        QuessaMouseMacroDataManager *macros = QuessaMouseMacroDataManager::of(&b.hub);
        const BenchHarness::TimedRun run = BenchHarness::runTimed(60000, [&](auto done) {
            macros->saveMacro(macro, [done](bool ok) { done(ok); });
        });
        return BenchHarness::ran(run, b.onMouse([](auto *m) { return m->packets().size(); }),
                                 b.onMouse([](auto *m) { return m->macros.value(1).data; }) == events,
                                 "the save failed");
    });
}

BENCHMARK(BM_QuessaMouseUpdate128K)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_QuessaMouseRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_QuessaMouseMacroSave960)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
