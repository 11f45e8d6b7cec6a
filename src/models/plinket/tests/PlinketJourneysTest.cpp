// The Plinket's journeys: the profile page opened from the home card, the
// controller's profile (its first slot) or a stored one opened on the
// function page, a key mapped and the SOCD mode chosen through the tabs' own
// widgets, with the emulated controller refusing or unplugged between the
// steps. The family's pages change no stick, trigger, vibration or lighting
// setting (the function page has mapping, macro and SOCD tabs only), so those
// rows are left out.

#include "support/SocdJourneys.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/PlinketXboxSocdView.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "device/ByteReader.h"
#include "device/CustomConfigRecord.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/views/GamepadConfigTableView.h"

// A namespace of its own: the folder's test files share their batches.
namespace plinket_journeys {

using Fault = EmulatedDevice::RequestFault;
using XK = PlinketXboxKeyType;
// The configuration write, as the emulated controller names its requests.
constexpr quint32 kWrite = 1;
// The controller's first slot: the profile the page calls current.
constexpr int kKeyMapAt = 228;
constexpr int kFeatureAt = 200 + 4;

const QString kProfile = QStringLiteral("Arcade");

quint32 blockWord(Journey &j, int at)
{
    const QByteArray word = j.deviceAs<EmulatedPlinket>()->block().mid(at, 4);
    ByteReader r(word);
    return r.u32();
}

GamepadMode platform() { return GamepadManager::shared().currentPlatform; }

// The title the mapping tab's tooltip gives a key-map value: a stick
// direction, another key, or the N key for anything else.
QString valueTitle(quint32 value)
{
    const GamepadMode mode = platform();
    std::optional<XK> type = PlinketXboxMappingView::stickDirection(value);
    if (!type)
        if (const auto key = keyMapFromRaw(value))
            type = PlinketXboxKeys::fromKeyMap(*key, mode);
    const QString title = PlinketXboxKeys::layoutInfo(type.value_or(XK::Key_N), mode).title;
    return title.isEmpty() ? QStringLiteral("-") : title;
}

// --- Opening the pages -------------------------------------------------------

void openCurrentProfile(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_Plinket));
    j.idle();
    j.click(kProfile);
    j.idle();
}

const JourneyStart openMapping = [](Journey &j) {
    j.plug(QStringLiteral("plinket"));
    openCurrentProfile(j);
};

const JourneyStart openSocd = [](Journey &j) {
    j.plug(QStringLiteral("plinket"));
    openCurrentProfile(j);
    j.click(QStringLiteral("SOCD"));
};

// --- The A key's mapping -----------------------------------------------------

PlinketXboxMappingView *mappingTab(Journey &j)
{
    return j.findAs<PlinketXboxMappingView>(QStringLiteral("PlinketXboxMappingView"));
}

// The key-map entry the A key writes.
int aEntry()
{
    const GamepadMode mode = platform();
    return PlinketXboxMappingView::mapKeyIndex(PlinketXboxKeys::layoutInfo(XK::Key_A, mode).keyMap, mode).value_or(0);
}

// What A does: the lower line of its tooltip on the mapping tab, and the
// value the controller's first slot holds for it.
const JourneyView aKey{
    .name = QStringLiteral("A key"),
    .page = [](Journey &j) -> JourneyValue {
        if (PlinketXboxMappingView *tab = mappingTab(j))
            return tab->tipTexts(XK::Key_A).second;
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue { return valueTitle(blockWord(j, kKeyMapAt + 4 * aEntry())); },
};

// Clicks A on the controller picture and picks `key` in the chooser.
std::function<void(Journey &)> mapATo(XK key)
{
    return [key](Journey &j) {
        j.click(QStringLiteral("plinketKey_Key_A"));
        j.click(QStringLiteral("chooseKey_") + PlinketChooseKeyView::keyName(key));
    };
}

std::function<void(Journey &)> faultedMapATo(Fault fault, QList<XK> keys)
{
    return [fault, keys](Journey &j) {
        j.fail(kWrite, int(keys.size()), fault);
        for (XK key : keys)
            mapATo(key)(j);
    };
}

// The titles of the keys the rows use, as the tooltip shows them.
QString title(XK key) { return PlinketXboxKeys::layoutInfo(key, GamepadMode::xinputMode).title; }

QList<JourneyRow> mappingRows()
{
    const QString own = title(XK::Key_A);
    const QString x = title(XK::Key_X);
    const QString y = title(XK::Key_Y);
    const QString mapping = QStringLiteral("映射");
    return {
        {QStringLiteral("mapping: change, leave, reopen"), {aKey}, {
            {.what = "A sends X", .act = mapATo(XK::Key_X), .holds = x},
            {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = x},
            {.what = "the profile opened again", .act = [](Journey &j) { j.click(kProfile); j.idle(); }, .holds = x},
            {.what = "home, then the card again", .act = [](Journey &j) { j.back(); j.idle(); j.click(QStringLiteral("主页")); j.idle(); openCurrentProfile(j); },
             .holds = x},
        }},
        {QStringLiteral("mapping: two quick changes, both refused"), {aKey}, {
            {.what = "A sends X, then Y, both writes refused", .act = faultedMapATo(Fault::Refuse, {XK::Key_X, XK::Key_Y}),
             .outcome = JourneyOutcome::ToldFailure, .holds = own},
        }},
        {QStringLiteral("mapping: refused, then accepted"), {aKey}, {
            {.what = "A sends X, refused", .act = faultedMapATo(Fault::Refuse, {XK::Key_X}),
             .outcome = JourneyOutcome::ToldFailure, .holds = own},
            {.what = "A sends X again", .act = mapATo(XK::Key_X), .holds = x},
        }},
        {QStringLiteral("mapping: unplugged before the answer"), {aKey}, {
            {.what = "A sends X, the controller leaves as the write arrives", .act = faultedMapATo(Fault::Unplug, {XK::Key_X}),
             .outcome = JourneyOutcome::Settled, .holds = own},
            {.what = "plugged again, the profile reopened",
             .act = [](Journey &j) { j.replug(); j.idle(); openCurrentProfile(j); }, .holds = own},
        }},
        {QStringLiteral("mapping: language switch"), {aKey, markedTabView()}, {
            {.what = "A sends X", .act = mapATo(XK::Key_X), .holdsEach = {x, L(mapping)}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {x, mapping}},
            {.what = "A sends Y, in Chinese", .act = mapATo(XK::Key_Y), .holdsEach = {y, mapping}},
        }},
    };
}

// --- The SOCD mode -----------------------------------------------------------

// The first slot's feature word (flag, word at 200).
const SocdJourney socd{
    .device = [](Journey &j) -> JourneyValue {
        return QString::number(PlinketXboxSOCDView::rowOfFeature(blockWord(j, kFeatureAt)));
    },
    .reopen = [](Journey &j) { j.click(kProfile); j.idle(); j.click(QStringLiteral("SOCD")); },
    .writeKind = kWrite,
};

TEST(PlinketJourneys, Mapping) { expectJourneys(openMapping, mappingRows()); }
TEST(PlinketJourneys, Socd) { expectJourneys(openSocd, socdJourneyRows(socd)); }

} // namespace plinket_journeys
