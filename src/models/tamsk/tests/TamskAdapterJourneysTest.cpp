// The Tamsk adapter's keyboard and mouse, both behind its one USB device,
// worked side by side through the running shell: a write of one answered
// late while the other's page opens and changes a setting (both orders),
// with a language switch, with the adapter unplugged, with one refused
// while the other's is out. Their requests take turns on the adapter's one
// line, so each answer reaches the family that asked: after each step the
// key the keyboard's page shows, the DPI level the mouse's page shows and
// what the adapter's keyboard and mouse hold agree. A Norrow keyboard
// plugged beside receives nothing that changes it.

#include "support/Journey.h"
#include "support/KeyMapJourneys.h"

#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/emulator/EmulatedTamsk.h"
#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "models/tamsk_mouse/TamskMouseData.h"

#include "device/GlobalTool.h"
#include "emulator/DeviceEmulators.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardStores.h"

namespace {

using AdapterFault = EmulatedDevice::RequestFault;
constexpr quint8 kAdapterBlockWrite = 0x01; // a block chunk: the keyboard's key entry, the mouse's levels
constexpr quint8 kAdapterBlockRead = 0x02;  // a block chunk read
constexpr int kAdapterLevel = 1;             // the mouse's second DPI level
constexpr int kAdapterLateMs = 2500;         // inside both families' waits
constexpr int kAdapterLatencyMs = 60;        // every answer of the adapter

EmulatedTamsk::Adapter *adapterOf(Journey &j) { return j.deviceAs<EmulatedTamsk::Adapter>(); }

qsizetype adapterKeyAEntry() { return 40 + 12 * qsizetype(keyLayoutInfo(KeyLayoutTable::Compact, KeyConfig::k_A).mapIndex); }

const JourneyView adapterKeyA{
    .name = QStringLiteral("what the keyboard's A does"),
    .page = [](Journey &j) -> JourneyValue {
        auto *f = j.pageAs<SNorrowKBFunctionVC>();
        if (!f || !f->dwonView->isVisible())
            return std::nullopt;
        return f->dwonView->tipFor(KeyConfig::k_A).lower;
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedTamsk::Adapter *a = adapterOf(j);
        if (!a || !a->isPlugged())
            return std::nullopt;
        return keyEntryName(a->configBlock(), adapterKeyAEntry(), QStringLiteral("A"));
    },
};

STamskSensetiveView *adapterMouseLevels(Journey &j)
{
    auto *f = j.pageAs<STamskMouseFunctionVC>();
    return f ? qobject_cast<STamskSensetiveView *>(f->shownPanel()) : nullptr;
}

const JourneyView adapterMouseLevel{
    .name = QStringLiteral("the mouse's second level"),
    .page = [](Journey &j) -> JourneyValue {
        STamskSensetiveView *panel = adapterMouseLevels(j);
        if (!panel || !panel->isVisible() || panel->levelViews.size() <= kAdapterLevel)
            return std::nullopt;
        return panel->levelViews[kAdapterLevel]->xyBtn->text();
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedTamsk::Adapter *a = adapterOf(j);
        if (!a || !a->isPlugged())
            return std::nullopt;
        const auto held = STamskMouseStruct::fromBytes(a->linkedMouse().configBlock());
        if (!held)
            return std::nullopt;
        return QString::number(held->dpiConfig[kAdapterLevel].xValue);
    },
};

// The user's steps while a write is out: the clock runs only as far as
// each step needs, so the write is still out when the other page opens.
void adapterQuickSteps(Journey &j, bool quick)
{
    j.idleLimitMs = quick ? 200 : 20000;
    j.turnSettleMs = quick ? 50 : 1000;
}

// From wherever the user is: home (the pages closed as their back buttons
// and the window close them).
void adapterHome(Journey &j)
{
    if (j.pageAs<SNorrowKBFunctionVC>() || j.pageAs<STamskMouseFunctionVC>())
        j.back();
    if (auto *p = j.pageAs<STamskConfigVC>())
        p->dismiss();
    if (auto *p = j.pageAs<STamskMouseConfigVC>())
        p->dismiss();
    j.shell().settle(50);
}

// Runs the clock until `shown` gives what the user waits for (a page's
// read waits for the other family's turn, if one is out).
template <class Shown> auto adapterAwait(Journey &j, Shown shown) -> decltype(shown())
{
    for (int waited = 0; waited < 12000; waited += 50) {
        if (auto *s = shown())
            return s;
        j.shell().settle(50);
    }
    return nullptr;
}

// The page of `Profiles` once it shows the device's own profile.
template <class Profiles> Profiles *adapterProfilesRead(Journey &j)
{
    return adapterAwait(j, [&j]() -> Profiles * {
        auto *profiles = j.pageAs<Profiles>();
        return profiles && !profiles->currentRows.isEmpty() ? profiles : nullptr;
    });
}

// The keyboard's key tab from its card (the profiles, its own profile).
void adapterOpenKeys(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_TamskKB, Journey::CardButton::Extra));
    auto *profiles = adapterProfilesRead<STamskConfigVC>(j);
    ASSERT_NE(profiles, nullptr);
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    auto *f = adapterAwait(j, [&j] { return j.pageAs<SNorrowKBFunctionVC>(); });
    ASSERT_NE(f, nullptr);
    j.click(f->topView->button(FunctionType::key));
    ASSERT_NE(adapterAwait(j, [f] { return f->dwonView->isVisible() ? f->dwonView : nullptr; }), nullptr);
    j.shell().settle(200);
}

// The mouse's sensitivity from its card (the profiles, its own profile).
void adapterOpenMouseLevels(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_TamskMouse, Journey::CardButton::Configure));
    auto *profiles = adapterProfilesRead<STamskMouseConfigVC>(j);
    ASSERT_NE(profiles, nullptr);
    profiles->handleCurrentTableClick(true, 0, {}, 0);
    auto *f = adapterAwait(j, [&j] { return j.pageAs<STamskMouseFunctionVC>(); });
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    ASSERT_NE(adapterAwait(j, [&j] { return adapterMouseLevels(j); }), nullptr);
}

void adapterAssignA(Journey &j, const QString &entry) { snJourneyAssign(j, KeyConfig::k_A, entry); }

void adapterEnterLevel(Journey &j, int dpi)
{
    STamskSensetiveView *panel = adapterMouseLevels(j);
    ASSERT_NE(panel, nullptr);
    panel->levelViews[kAdapterLevel]->xyBtn->setText(QString::number(dpi));
    panel->enterPressed(panel->levelViews[kAdapterLevel]);
}

// Nothing stored; the adapter plugged, its keyboard holding "Home", its
// mouse "Home" (second level 1200); a Norrow keyboard beside. The page of
// `first` opened: the keyboard's key tab, or the mouse's sensitivity.
enum class AdapterFirst { keyboard, mouse };
JourneyStart adapterStart(AdapterFirst first)
{
    return [first](Journey &j) {
        KeyboardProfileStore::sTamsk().saveConfigs({});
        STamskMouseCacheManager::shared().save({});
        auto list = j.shell().backend.matchingList();
        const HidDeviceInfo info = DeviceEmulators::makerDevice(EmulatedTamsk::adapterPid, QString());
        list.append({info.vendorId, info.productId});
        j.shell().backend.setMatchingList(list);
        EmulatedDevice *d = j.plug(QStringLiteral("tamsk-adapter"));
        ASSERT_NE(d, nullptr);
        KeyboardMappingInfo keys = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
        keys.enable = 1;
        keys.currentColorTheme = 3;
        adapterOf(j)->setConfigBlock(keys.toBytes());
        STamskMouseStruct mouse = STamskMouseStruct::defaultConfig();
        mouse.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Home"), 32);
        adapterOf(j)->linkedMouse().setConfigBlock(mouse.toBytes());
        auto *beside = qobject_cast<EmulatedSNorrowKeyboard *>(j.plug(QStringLiteral("norrow-keyboard")));
        ASSERT_NE(beside, nullptr);
        beside->setConfigBlock(snJourneyHomeBlock());
        if (first == AdapterFirst::keyboard)
            adapterOpenKeys(j);
        else
            adapterOpenMouseLevels(j);
        j.idle();
        beside->clearRecorded();
        // Every answer takes a little while, as over the radio: one
        // family's requests are still out when the other's answers come.
        adapterOf(j)->setLatency(kAdapterLatencyMs);
    };
}

// The keyboard beside took nothing that changes it.
void adapterNothingBeside(Journey &j)
{
    EXPECT_EQ(j.device(1)->stateChangingRequests(), 0) << "the keyboard beside was written";
}

// The next `count` requests of `kind` of one family alone (its packets
// behind `prefix`: 81 04 the keyboard's, 81 44 the mouse's) meet `fault`,
// each sending of them (the keyboard writes an unanswered packet again).
void adapterFailFamily(Journey &j, const char *prefix, quint8 kind, int count, AdapterFault fault, int lateMs)
{
    EmulatedTamsk::Adapter *a = adapterOf(j);
    ASSERT_NE(a, nullptr);
    const QByteArray own = QByteArray::fromHex(prefix) + char(kind);
    auto left = std::make_shared<int>(count);
    const std::function<void(const QByteArray &)> before = a->onOutput;
    a->onOutput = [a, own, kind, left, fault, lateMs, before](const QByteArray &report) {
        if (before)
            before(report);
        if (*left > 0 && report.startsWith(own)) {
            --*left;
            a->failRequests(kind, 1, fault, lateMs);
        }
    };
}

// The keyboard's A to B with the write's chunk answered late, each sending
// (or refused late), then home and the mouse's page opened (its block
// read slowly, as over a weak radio link) and its level changed meanwhile.
void keyboardLateThenMouse(Journey &j, AdapterFault fault, int dpi)
{
    const bool refused = fault == AdapterFault::Refuse;
    adapterFailFamily(j, "8104", kAdapterBlockWrite, refused ? 1 : 6, fault, refused ? 800 : kAdapterLateMs);
    adapterFailFamily(j, "8144", kAdapterBlockRead, 3, AdapterFault::Late, kAdapterLateMs);
    adapterAssignA(j, QStringLiteral("B"));
    adapterQuickSteps(j, true);
    adapterHome(j);
    adapterOpenMouseLevels(j);
    adapterEnterLevel(j, dpi);
    adapterQuickSteps(j, false);
}

// The mouse's level with its write answered late (or refused late), then
// home and the keyboard's A changed meanwhile.
void mouseLateThenKeyboard(Journey &j, AdapterFault fault, const QString &entry)
{
    adapterFailFamily(j, "8144", kAdapterBlockWrite, 1, fault, kAdapterLateMs);
    adapterEnterLevel(j, 2000);
    adapterQuickSteps(j, true);
    adapterHome(j);
    adapterOpenKeys(j);
    adapterAssignA(j, entry);
    adapterQuickSteps(j, false);
}

const QList<JourneyView> adapterViews{adapterKeyA, adapterMouseLevel};

// The last step of a row: home, the keyboard's keys (or the mouse's
// levels) opened again, showing `holds`; the keyboard beside untouched.
JourneyStep adapterReopenKeys(const char *what, JourneyValue holds)
{
    return {.what = QString::fromLatin1(what),
            .act =
                [](Journey &j) {
                    adapterHome(j);
                    adapterOpenKeys(j);
                    adapterNothingBeside(j);
                },
            .holdsEach = {std::move(holds), std::nullopt}};
}

JourneyStep adapterReopenLevels(JourneyValue holds)
{
    return {.what = QStringLiteral("the mouse's levels opened again"),
            .act =
                [](Journey &j) {
                    adapterHome(j);
                    adapterOpenMouseLevels(j);
                    adapterNothingBeside(j);
                },
            .holdsEach = {std::nullopt, std::move(holds)}};
}

const QList<JourneyRow> keyboardFirstRows = {
    {"the keyboard's key write late, the mouse's level changed meanwhile (the same command)",
     adapterViews,
     {
         {.what = "A does B, late; home, the mouse's level to 2000",
          .act = [](Journey &j) { keyboardLateThenMouse(j, AdapterFault::Late, 2000); },
          .holdsEach = {"B", "2000"}},
         adapterReopenKeys("home, the keys opened again", QStringLiteral("B")),
     }},
    {"the keyboard's key write late, the language switched while the mouse's is out",
     adapterViews,
     {
         {.what = "A does B, late; the mouse's level to 2000; the language switched",
          .act =
              [](Journey &j) {
                  keyboardLateThenMouse(j, AdapterFault::Late, 2000);
                  adapterQuickSteps(j, true);
                  j.switchLanguage(QStringLiteral("zh-Hans"));
                  adapterQuickSteps(j, false);
              },
          .holdsEach = {std::nullopt, "2000"}},
         adapterReopenKeys("the keys opened again", QStringLiteral("B")),
     }},
    {"the keyboard's key write refused late, the mouse's level changed meanwhile",
     adapterViews,
     {
         {.what = "A does B, refused late; home, the mouse's level to 2000",
          .act = [](Journey &j) { keyboardLateThenMouse(j, AdapterFault::Refuse, 2000); },
          .outcome = JourneyOutcome::ToldFailure,
          .holdsEach = {"A", "2000"},
          .toldOnce = true},
         adapterReopenKeys("the keys opened again", QStringLiteral("A")),
     }},
    {"the keyboard's key write late, the adapter unplugged while the mouse's waits",
     adapterViews,
     {
         {.what = "A does B, unanswered; the mouse's level to 2000; unplugged",
          .act =
              [](Journey &j) {
                  adapterFailFamily(j, "8104", kAdapterBlockWrite, 6, AdapterFault::Silent, 0);
                  adapterAssignA(j, QStringLiteral("B"));
                  adapterQuickSteps(j, true);
                  adapterHome(j);
                  adapterOpenMouseLevels(j);
                  adapterEnterLevel(j, 2000);
                  j.unplug();
                  adapterQuickSteps(j, false);
              },
          .outcome = JourneyOutcome::Settled},
         {.what = "plugged again, the mouse's levels and the keys opened",
          .act =
              [](Journey &j) {
                  j.device()->clearFaults();
                  j.replug();
                  j.idle();
                  adapterHome(j);
                  adapterOpenMouseLevels(j);
                  j.idle();
                  EXPECT_EQ(adapterMouseLevel.page(j), adapterMouseLevel.device(j));
                  adapterHome(j);
                  adapterOpenKeys(j);
                  adapterNothingBeside(j);
              },
          .holdsEach = {"A", std::nullopt}},
     }},
};

const QList<JourneyRow> mouseFirstRows = {
    {"the mouse's level write answered after its time-out, left and reopened",
     adapterViews,
     {
         {.what = "level to 2000, answered after the write's time-out",
          .act =
              [](Journey &j) {
                  adapterFailFamily(j, "8144", kAdapterBlockWrite, 1, AdapterFault::Late, 3500);
                  adapterEnterLevel(j, 2000);
              },
          .holdsEach = {std::nullopt, "2000"}},
         adapterReopenLevels(QStringLiteral("2000")),
     }},
    {"the mouse's two level changes, the first late, the keyboard's A changed meanwhile",
     adapterViews,
     {
         {.what = "level to 2000, late, then 2500; home, A does B",
          .act =
              [](Journey &j) {
                  adapterFailFamily(j, "8144", kAdapterBlockWrite, 1, AdapterFault::Late, kAdapterLateMs);
                  adapterEnterLevel(j, 2000);
                  j.shell().settle(100);
                  adapterEnterLevel(j, 2500);
                  adapterQuickSteps(j, true);
                  adapterHome(j);
                  adapterOpenKeys(j);
                  adapterAssignA(j, QStringLiteral("B"));
                  adapterQuickSteps(j, false);
              },
          .holdsEach = {"B", std::nullopt}},
         adapterReopenLevels(QStringLiteral("2500")),
     }},
    {"the mouse's level write late, the keyboard's A changed meanwhile (the same command)",
     adapterViews,
     {
         {.what = "level to 2000, late; home, A does B",
          .act = [](Journey &j) { mouseLateThenKeyboard(j, AdapterFault::Late, QStringLiteral("B")); },
          .holdsEach = {"B", std::nullopt}},
         adapterReopenLevels(QStringLiteral("2000")),
     }},
    {"the mouse's level write refused late, the keyboard's A changed meanwhile",
     adapterViews,
     {
         {.what = "level to 2000, refused late; home, A does B",
          .act = [](Journey &j) { mouseLateThenKeyboard(j, AdapterFault::Refuse, QStringLiteral("B")); },
          .outcome = JourneyOutcome::ToldFailure,
          .holdsEach = {"B", std::nullopt},
          .toldOnce = true},
         adapterReopenLevels(QStringLiteral("1200")),
     }},
    {"the mouse's level write late, the language switched while the keyboard's is out",
     adapterViews,
     {
         {.what = "level to 2000, late; A does B; the language switched",
          .act =
              [](Journey &j) {
                  mouseLateThenKeyboard(j, AdapterFault::Late, QStringLiteral("B"));
                  adapterQuickSteps(j, true);
                  j.switchLanguage(QStringLiteral("zh-Hans"));
                  adapterQuickSteps(j, false);
              },
          .holdsEach = {"B", std::nullopt}},
         adapterReopenLevels(QStringLiteral("2000")),
     }},
};

TEST(TamskAdapterJourneys, TheKeyboardsWriteOutWhileTheMouseIsChanged)
{
    expectJourneys(adapterStart(AdapterFirst::keyboard), keyboardFirstRows);
}

TEST(TamskAdapterJourneys, TheMousesWriteOutWhileTheKeyboardIsChanged)
{
    expectJourneys(adapterStart(AdapterFirst::mouse), mouseFirstRows);
}

} // namespace
