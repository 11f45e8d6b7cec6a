// The Tamsk keyboard with a SNorrow or a Pavlin keyboard plugged beside it.
// The keyboards' pages share the profile they edit: a key save of one
// answered late while the other's own keys are on show changes the first
// alone; the profile the second's pages edit, and its key picture, keep
// the second's own keys.

#include "models/pavlin_keyboard/tests/PavlinJourneySteps.h"
#include "models/snorrow/tests/KeyColourJourneys.h"
#include "models/snorrow/tests/SNorrowJourneySteps.h"
#include "models/tamsk/tests/TamskJourneyPlug.h"

#include "models/tamsk/STamskConfigVC.h"

#include "kit/ConfigTableView.h"
#include "device/KData.h"
#include "keyboard/KeyboardStores.h"

namespace {

using Fault = EmulatedDevice::RequestFault;

constexpr int tbLateMs = 1500;     // inside the 3 s a keyboard's request waits
constexpr int tbTamsk = 0;         // plugged first
constexpr int tbBeside = 1;        // plugged after it

// One of the two keyboards: how its own keys are reached from wherever the
// user is, how A is given B there, its key write, and where A's entry lies.
struct TbKeyboard {
    QString name;
    std::function<bool(Journey &)> openKeys;
    std::function<void(Journey &)> assignAToB;
    quint32 keyWrite;
    qsizetype keyAEntry;
    // Its function page is the page shown.
    std::function<bool(Journey &)> pageShown;
    // Its block, as plugged at `index`.
    std::function<std::optional<QByteArray>(Journey &, int index)> block;
};

// Back on the home page, whatever page of the three families is shown.
void tbHome(Journey &j)
{
    if (j.pageAs<SNorrowKBFunctionVC>() || j.pageAs<PavlinFunctionVC>())
        j.back();
    // The Tamsk profiles show no back button: closed as the window closes
    // them.
    if (auto *profiles = j.pageAs<STamskConfigVC>())
        profiles->dismiss();
    j.shell().settle(50);
    ASSERT_TRUE(j.backHome());
}

// The SNorrow family's function page shows the profile `name` (the Tamsk
// holds "Home", the SNorrow beside it "Side").
bool tbShowsProfile(Journey &j, const QString &name)
{
    auto *f = j.pageAs<SNorrowKBFunctionVC>();
    return f && f->titleDetailLb->text() == shownProfileName(name);
}

std::optional<QByteArray> tbSNorrowBlock(Journey &j, int index)
{
    auto *k = j.deviceAs<EmulatedSNorrowKeyboard>(index);
    return k && k->isPlugged() ? std::optional(k->configBlock()) : std::nullopt;
}

const TbKeyboard tbTamskKeyboard{
    .name = QStringLiteral("Tamsk"),
    .openKeys = [](Journey &j) { return keyboardJourneyOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, FunctionType::key); },
    .assignAToB = [](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); },
    .keyWrite = 0x01,
    .keyAEntry = 40 + 12 * qsizetype(keyLayoutInfo(KeyLayoutTable::Compact, KeyConfig::k_A).mapIndex),
    .pageShown = [](Journey &j) { return tbShowsProfile(j, QStringLiteral("Home")); },
    .block = tbSNorrowBlock,
};

const TbKeyboard tbSNorrowKeyboard{
    .name = QStringLiteral("SNorrow"),
    .openKeys = [](Journey &j) { return snJourneyOpenKeys(j); },
    .assignAToB = [](Journey &j) { snJourneyAssignA(j, QStringLiteral("B")); },
    .keyWrite = 0x01,
    .keyAEntry = snJourneyKeyAEntry,
    .pageShown = [](Journey &j) { return tbShowsProfile(j, QStringLiteral("Side")); },
    .block = tbSNorrowBlock,
};

const TbKeyboard tbPavlinKeyboard{
    .name = QStringLiteral("Pavlin"),
    .openKeys = [](Journey &j) { return pvJourneyOpenKeys(j); },
    .assignAToB = [](Journey &j) { pvJourneyAssignA(j, QStringLiteral("B")); },
    .keyWrite = 0xA0,
    .keyAEntry = pvJourneyKeyAEntry(),
    .pageShown = [](Journey &j) { return j.pageAs<PavlinFunctionVC>() != nullptr; },
    .block = [](Journey &j, int index) -> std::optional<QByteArray> {
        auto *k = j.deviceAs<EmulatedPavlinFlashKeyboard>(index);
        return k && k->isPlugged() ? std::optional(k->configBlock()) : std::nullopt;
    },
};

// The Tamsk holds "Home" (its configuration on), the SNorrow beside it
// "Side", the Pavlin "Home"; each A its own.
JourneyStart tbStart(const TbKeyboard &beside)
{
    return [beside](Journey &j) {
        KeyboardProfileStore::sTamsk().saveConfigs({});
        KeyboardProfileStore::sNorrow().saveConfigs({});
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyClass::shared().keyValue.clear();
        KeyClass::shared().macroKeyValue.clear();
        tamskJourneyPlug(j, QStringLiteral("tamsk-keyboard"));
        KeyboardMappingInfo tamsk = STamskConfigVC::newTamskProfile(QStringLiteral("Home"));
        tamsk.enable = 1;
        j.deviceAs<EmulatedSNorrowKeyboard>(tbTamsk)->setConfigBlock(tamsk.toBytes());
        if (beside.name == QStringLiteral("Pavlin")) {
            ASSERT_NE(j.plug(QStringLiteral("pavlin-keyboard")), nullptr);
            j.deviceAs<EmulatedPavlinFlashKeyboard>(tbBeside)->setConfigBlock(pvJourneyHomeBlock());
        } else {
            ASSERT_NE(j.plug(QStringLiteral("norrow-keyboard")), nullptr);
            KeyboardMappingInfo side = *KeyboardMappingInfo::fromBytes(snJourneyHomeBlock());
            side.profileName = GlobalTool::utf16BigEndianBytes(QStringLiteral("Side"), KeyboardMappingInfo::nameSize);
            j.deviceAs<EmulatedSNorrowKeyboard>(tbBeside)->setConfigBlock(side.toBytes());
        }
        j.idle();
    };
}

// What A does on keyboard `index` as it holds it.
JourneyView tbHeldA(const TbKeyboard &k, int index)
{
    return {
        .name = QStringLiteral("A on the %1").arg(k.name),
        .device = [k, index](Journey &j) -> JourneyValue {
            const auto block = k.block(j, index);
            return block ? keyEntryName(*block, k.keyAEntry, QStringLiteral("A")) : std::nullopt;
        },
    };
}

// What A does in the profile `k`'s pages edit and on its key picture, while
// its function page is shown, beside what keyboard `index` holds.
JourneyView tbEditedA(const TbKeyboard &k, int index)
{
    return {
        .name = QStringLiteral("A in the profile the %1's pages edit").arg(k.name),
        .page = [k](Journey &j) -> JourneyValue {
            if (!k.pageShown(j))
                return std::nullopt;
            return keyEntryName(KSaveKeyData::shared().currentPavlinKbConfig.toBytes(), k.keyAEntry,
                                QStringLiteral("A"));
        },
        .device = [k, index](Journey &j) -> JourneyValue {
            const auto block = k.block(j, index);
            return block ? keyEntryName(*block, k.keyAEntry, QStringLiteral("A")) : std::nullopt;
        },
    };
}

// `first` (plugged at `firstIndex`) gives A B, answered late; at once the
// user goes home and opens `second`'s own keys; the first's save ends
// while they are shown.
QList<JourneyRow> tbLateKeySaveRows(const TbKeyboard &first, int firstIndex, const TbKeyboard &second, int secondIndex)
{
    const QString what = QStringLiteral("the %1's A given B answered late while the %2's keys are shown")
                             .arg(first.name, second.name);
    return {{what, {tbHeldA(first, firstIndex), tbEditedA(second, secondIndex)}, {
        {.what = QStringLiteral("the %1's keys").arg(first.name),
         .act = [first](Journey &j) { ASSERT_TRUE(first.openKeys(j)); },
         .holdsEach = {QStringLiteral("A"), std::nullopt}},
        {.what = QStringLiteral("A given B, answered late; at once the %1's own keys").arg(second.name),
         .act = [first, firstIndex, second](Journey &j) {
             j.fail(first.keyWrite, 1, Fault::Late, tbLateMs, firstIndex);
             // The user does not wait for the answer.
             const qint64 limit = std::exchange(j.idleLimitMs, 200);
             const qint64 turn = std::exchange(j.turnSettleMs, 30);
             first.assignAToB(j);
             tbHome(j);
             ASSERT_TRUE(second.openKeys(j));
             j.idleLimitMs = limit;
             j.turnSettleMs = turn;
             // The first's save ends meanwhile.
             j.shell().settle(3000);
         },
         .holdsEach = {QStringLiteral("B"), QStringLiteral("A")},
         .faultsMet = {first.keyWrite}},
    }}};
}

const KeyColourJourney tbTamskColours{
    .openTab = [](Journey &j, FunctionType tab) { return keyboardJourneyOpenTab<STamskConfigVC>(j, DeviceType::S_TamskKB, tab); },
    .layout = KeyLayoutTable::Compact,
    .edition = PavlinType::K_TamskKB,
    .sendings = 6};

// Whether the profile `k`'s pages edit has per-key lighting on, while its
// function page is shown, beside what keyboard `index` holds.
JourneyView tbEditedKeyLighting(const TbKeyboard &k, int index)
{
    const auto on = [](const KeyboardMappingInfo &p) { return p.led_custom_enable == 1 ? QStringLiteral("per-key") : QStringLiteral("effects"); };
    return {
        .name = QStringLiteral("the lighting of the profile the %1's pages edit").arg(k.name),
        .page = [k, on](Journey &j) -> JourneyValue {
            if (!k.pageShown(j))
                return std::nullopt;
            return on(KSaveKeyData::shared().currentPavlinKbConfig);
        },
        .device = [k, index, on](Journey &j) -> JourneyValue {
            const auto block = k.block(j, index);
            if (!block)
                return std::nullopt;
            const auto held = KeyboardMappingInfo::fromBytes(*block);
            return held ? std::optional(on(*held)) : std::nullopt;
        },
    };
}

// The Tamsk on per-key lighting, a key painted on its light tab with the
// erase of its colour block answered late; at once the user goes home and
// opens `second`'s own light tab (its effects on); the Tamsk's write ends
// while it is shown.
JourneyRow tbLateKeyColourRow(const TbKeyboard &second, int secondIndex,
                              std::function<bool(Journey &, FunctionType)> openTab)
{
    return {QStringLiteral("the Tamsk's key colour answered late while the %1's light tab is shown").arg(second.name),
            {keyColourJourneyView(tbTamskColours), tbEditedKeyLighting(second, secondIndex)}, {
        {.what = "the Tamsk's light tab, on per-key lighting",
         .act = [](Journey &j) {
             QByteArray block = *tbSNorrowBlock(j, tbTamsk);
             auto held = *KeyboardMappingInfo::fromBytes(block);
             held.led_custom_enable = 1;
             j.deviceAs<EmulatedSNorrowKeyboard>(tbTamsk)->setConfigBlock(held.toBytes());
             holdDarkKeyColours(j, tbTamskColours);
             ASSERT_TRUE(tbTamskColours.openTab(j, FunctionType::light));
         },
         .holdsEach = {QStringLiteral("#000000"), std::nullopt}},
        {.what = QStringLiteral("a key painted red, answered late; at once the %1's light tab").arg(second.name),
         .act = [second, openTab](Journey &j) {
             j.fail(keyColourJourneyErase, 1, Fault::Late, tbLateMs, tbTamsk);
             const qint64 limit = std::exchange(j.idleLimitMs, 200);
             const qint64 turn = std::exchange(j.turnSettleMs, 30);
             keyColourJourneyPaint(j, tbTamskColours, 2);
             tbHome(j);
             ASSERT_TRUE(openTab(j, FunctionType::light));
             j.idleLimitMs = limit;
             j.turnSettleMs = turn;
             // The Tamsk's write ends meanwhile.
             j.shell().settle(4000);
         },
         .holdsEach = {std::nullopt, QStringLiteral("effects")},
         .faultsMet = {keyColourJourneyErase}},
    }};
}

} // namespace

TEST(TamskBesideJourneys, ALateKeyColourChangesOnlyItsOwnKeyboard)
{
    expectJourneys(tbStart(tbSNorrowKeyboard),
                   {tbLateKeyColourRow(tbSNorrowKeyboard, tbBeside, [](Journey &j, FunctionType t) { return snJourneyOpenTab(j, t); })});
    expectJourneys(tbStart(tbPavlinKeyboard),
                   {tbLateKeyColourRow(tbPavlinKeyboard, tbBeside, [](Journey &j, FunctionType t) { return pvJourneyOpenTab(j, t); })});
}

TEST(TamskBesideJourneys, ALateKeySaveBesideASNorrowChangesOnlyItsOwnKeyboard)
{
    QList<JourneyRow> rows = tbLateKeySaveRows(tbTamskKeyboard, tbTamsk, tbSNorrowKeyboard, tbBeside);
    rows.append(tbLateKeySaveRows(tbSNorrowKeyboard, tbBeside, tbTamskKeyboard, tbTamsk));
    expectJourneys(tbStart(tbSNorrowKeyboard), rows);
}

TEST(TamskBesideJourneys, ALateKeySaveBesideAPavlinChangesOnlyItsOwnKeyboard)
{
    QList<JourneyRow> rows = tbLateKeySaveRows(tbTamskKeyboard, tbTamsk, tbPavlinKeyboard, tbBeside);
    rows.append(tbLateKeySaveRows(tbPavlinKeyboard, tbBeside, tbTamskKeyboard, tbTamsk));
    expectJourneys(tbStart(tbPavlinKeyboard), rows);
}
