// The Plinket's journeys: the profile page opened from the home card, the
// controller's profile (its first slot) or a stored one opened on the
// function page, a key mapped, the SOCD mode chosen and a macro bound,
// renamed, unbound and deleted through the tabs' own widgets, a stored
// profile loaded from its menu, with the emulated controller refusing, late
// or unplugged between the steps. The family's pages change no stick, trigger, vibration or lighting
// setting (the function page has mapping, macro and SOCD tabs only), so those
// rows are left out.

#include "support/ControllerBesides.h"
#include "support/ControllerFiledProfileJourneys.h"
#include "support/SocdJourneys.h"
#include "models/plinket/PlinketXboxFunctionVC.h"
#include "support/ControllerQuietPages.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxChooseKeyView.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/plinket/PlinketXboxMacroView.h"
#include "models/plinket/PlinketXboxMappingView.h"
#include "models/plinket/PlinketXboxSocdView.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "device/ByteReader.h"
#include "device/CustomConfigRecord.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/GamepadTransferLink.h"
#include "gamepad/views/ControllerMacroList.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "support/ControllerMacroTestData.h"

#include <QLineEdit>
#include <QTest>

// A namespace of its own: the folder's test files share their batches.
namespace plinket_journeys {

using Fault = EmulatedDevice::RequestFault;
using XK = PlinketXboxKeyType;
// The configuration write and its save, as the emulated controller names
// its requests.
constexpr quint32 kWrite = 1;
constexpr quint32 kSave = 0x0006;
// The controller's first slot: the profile the page calls current.
constexpr int kKeyMapAt = 228;
constexpr int kFeatureAt = 200 + 4;

const QString kProfile = QStringLiteral("Arcade");

// How late an answer comes in the rows that outlive a tab: later than the
// steps home and the carousel's turn to the other controller take.
constexpr int kLateWhileOtherShown = 1500;

quint32 blockWord(Journey &j, int at, int device = 0)
{
    const auto *plinket = j.deviceAs<EmulatedPlinket>(device);
    if (!plinket)
        return 0;
    const QByteArray word = plinket->block().mid(at, 4);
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
    return title.isEmpty() ? L(QStringLiteral("无")) : title;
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
        {QStringLiteral("mapping: a change while the previous write is still out"), {aKey}, {
            {.what = "A sends X, answered late, then at once Y",
             .act = [](Journey &j) {
                 j.fail(kWrite, 1, Fault::Late, 400);
                 mapATo(XK::Key_X)(j);
                 mapATo(XK::Key_Y)(j);
             },
             .holds = y},
            {.what = "back and the profile opened again", .act = [](Journey &j) { j.back(); j.idle(); j.click(kProfile); j.idle(); },
             .holds = y},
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

// A and B mapped one after the other, each write able to outlive the tab.
// The Plinkets' transfers take turns across every Plinket (the family's
// one data manager holds one at a time): a second Plinket's profile list
// and writes wait for the first's late write, so the user cannot reach its
// setting before that answer as the rows of a device beside walk it.
// A second Plinket beside the first. The family runs one transfer at a
// time across its controllers: the second's profile list is read once the
// first's write has ended (answered, refused or given up), so the user
// waits for that page; then the second is written. Nothing is dropped:
// both end saved (or the refusal or time-out told once), the first's write
// before the second's.
OutlivingBeside plinketTwin()
{
    // Past the first's late answer or give-up, however it ends.
    OutlivingBeside twin = plinketBeside(12000);
    twin.held = [](EmulatedDevice *d) -> JourneyValue {
        const auto *plinket = qobject_cast<EmulatedPlinket *>(d);
        if (!plinket)
            return QString();
        const QByteArray word = plinket->block().mid(kKeyMapAt + 4 * aEntry(), 4);
        ByteReader r(word);
        return valueTitle(r.u32());
    };
    twin.start = title(XK::Key_A);
    twin.changed = title(XK::Key_X);
    twin.takesTurnsWithTheFirst = true;
    return twin;
}

OutlivingJourney outlivingMapping()
{
    const auto keyView = [](XK key, const QString &name) {
        return JourneyView{
            .name = name,
            .page = [key](Journey &j) -> JourneyValue {
                if (PlinketXboxMappingView *tab = mappingTab(j))
                    return tab->tipTexts(key).second;
                return std::nullopt;
            },
            .device = [key](Journey &j) -> JourneyValue {
                const GamepadMode mode = platform();
                const int entry = PlinketXboxMappingView::mapKeyIndex(PlinketXboxKeys::layoutInfo(key, mode).keyMap, mode)
                                      .value_or(0);
                return valueTitle(blockWord(j, kKeyMapAt + 4 * entry));
            },
        };
    };
    const auto map = [](XK source, XK target) {
        return [source, target](Journey &j) {
            j.click(QStringLiteral("plinketKey_") + PlinketChooseKeyView::keyName(source));
            j.click(QStringLiteral("chooseKey_") + PlinketChooseKeyView::keyName(target));
        };
    };
    return {
        .name = QStringLiteral("mapping"),
        .kind = DeviceType::S_Plinket,
        .first = {.view = aKey, .start = title(XK::Key_A), .changed = title(XK::Key_X), .change = mapATo(XK::Key_X),
                  .writeKind = kWrite},
        .second = OutlivingSetting{.view = keyView(XK::Key_B, QStringLiteral("B key")),
                                   .start = title(XK::Key_B),
                                   .changed = title(XK::Key_Y),
                                   .change = map(XK::Key_B, XK::Key_Y),
                                   .writeKind = kWrite},
        .reopen = [](Journey &j) { j.click(kProfile); j.idle(); },
        // A second controller beside: the carousel turned to it makes it the
        // hub's connected controller, and the answer comes late enough to
        // arrive while its card is on show.
        .other = QStringLiteral("lunden"),
        .lateMs = kLateWhileOtherShown,
        .leavingRows = true,
        // A second Plinket, and a Corvat (its answers are of the same
        // kinds), each written while the first Plinket's answer is late.
        .besides = {plinketTwin(),
                    {.emulator = QStringLiteral("corvat"),
                     .kind = DeviceType::Corvat,
                     .reopen = [](Journey &j) {
                         j.click(QStringLiteral("Shooter"));
                         j.idle();
                         j.click(QStringLiteral("映射"));
                         j.idle();
                     },
                     .change = [](Journey &j) {
                         j.click(QStringLiteral("mouseKeyView_Key_A"));
                         j.click(QStringLiteral("chooseKey_Key_B"));
                     }}},
    };
}

QList<JourneyRow> outlivingMappingRows() { return outlivingRows(outlivingMapping()); }

// B mapped while the write of A is out, answered late, and the carousel
// turned to a Lunden meanwhile: both reach the Plinket, the Lunden receives
// nothing.
QList<JourneyRow> queuedMappingBesideALunden()
{
    OutlivingJourney o = outlivingMapping();
    o.queuedBeside = QStringLiteral("lunden");
    return queuedBesideRows(o);
}

// A mapped, answered only after the program gave up: what the Plinket
// holds is read and shown; B mapped afterwards.
QList<JourneyRow> mappingAnsweredAfterItsTimeOut()
{
    return timeOutRows(outlivingMapping(), {.saveKind = 6, .readKind = 2});
}

// --- The SOCD mode -----------------------------------------------------------

// The first slot's feature word (flag, word at 200).
const SocdJourney socd{
    .device = [](Journey &j) -> JourneyValue {
        return QString::number(PlinketXboxSOCDView::rowOfFeature(blockWord(j, kFeatureAt)));
    },
    .reopen = [](Journey &j) { j.click(kProfile); j.idle(); j.click(QStringLiteral("SOCD")); },
    .writeKind = kWrite,
    .other = QStringLiteral("lunden"),
    .lateMs = kLateWhileOtherShown,
};

// --- Macros ------------------------------------------------------------------

// Slot 0's macro bind table: flag, count, then four entries.
constexpr int kBindTableAt = 1676;
constexpr quint32 kMacroRead = 0x0102;
const QString kMacro = QStringLiteral("Combo");
const QString kRenamed = QStringLiteral("Punch");
const QString kNone = QStringLiteral("(none)");

QList<RecordMacroContent> boundOnController(Journey &j)
{
    const QByteArray block = j.deviceAs<EmulatedPlinket>()->block();
    QList<RecordMacroContent> out;
    const int count = quint8(block.at(kBindTableAt + 4));
    for (int i = 0; i < std::min(count, 4); ++i) {
        const QByteArray bytes = block.mid(kBindTableAt + 8 + i * RecordMacroContent::size, RecordMacroContent::size);
        ByteReader r(bytes);
        const RecordMacroContent e = RecordMacroContent::read(r);
        if (e.maxSteps != 0 && e.keyMap != 0)
            out.append(e);
    }
    return out;
}

quint32 aBit() { return quint32(rawValue(PlinketXboxKeys::layoutInfo(XK::Key_A, platform()).keyMap)); }

PlinketXboxMacroView *macroTab(Journey &j) { return j.all<PlinketXboxMacroView>().value(0); }

// The macro A starts: the tooltip of A on the macro tab, the controller's
// bind table.
const JourneyView aMacro{
    .name = QStringLiteral("macro on A"),
    .page = [](Journey &j) -> JourneyValue {
        PlinketXboxMacroView *tab = macroTab(j);
        if (!tab)
            return std::nullopt;
        const QStringList tip = tab->tooltipFor(XK::Key_A);
        return tip.value(0) == L(QStringLiteral("宏功能")) ? tip.value(1) : kNone;
    },
    .device = [](Journey &j) -> JourneyValue {
        for (const RecordMacroContent &e : boundOnController(j))
            if (e.keyMap & aBit())
                return e.nameText();
        return kNone;
    },
};

QString namesText(QStringList names)
{
    names.sort();
    return names.isEmpty() ? kNone : names.join(u',');
}

// The macros the tab lists, and those this computer keeps.
const JourneyView listedMacros{
    .name = QStringLiteral("macros listed"),
    .page = [](Journey &j) -> JourneyValue {
        if (PlinketXboxMacroView *tab = macroTab(j))
            return namesText(tab->macroNames());
        return std::nullopt;
    },
    .device = {},
    .stored = [](Journey &) -> JourneyValue {
        QStringList names;
        for (const ControllerMacroDataModel &m : plinketMacroCache().macros(GamepadMode::xinputMode))
            names << m.model.nameText();
        return namesText(names);
    },
};

void openMacroTab(Journey &j)
{
    j.click(QStringLiteral("宏"));
    j.idle();
}

// A macro of three steps kept on this computer; the macro tab of the
// controller's profile shown.
const JourneyStart openMacros = [](Journey &j) {
    j.plug(QStringLiteral("plinket"));
    ControllerMacroDataModel m = ControllerMacroTestData::macro(kMacro, ControllerMacroTestData::steps(3, 0x10));
    m.model.gamepadMode = quint8(rawValue(GamepadMode::xinputMode));
    plinketMacroCache().saveMacros({m}, GamepadMode::xinputMode);
    openCurrentProfile(j);
    openMacroTab(j);
};

// The menu of the macro row `name`, then its entry `entry`.
void chooseInMacroMenu(Journey &j, const QString &name, const QString &entry)
{
    PlinketXboxMacroView *tab = macroTab(j);
    ASSERT_NE(tab, nullptr);
    const QList<ControllerMacroDataModel> &rows = tab->list()->rows();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).model.nameText() == name) {
            j.click(tab->list()->moreCells().at(i));
            j.click(entry);
            return;
        }
    ADD_FAILURE() << "no macro row " << name.toStdString();
}

// A picked on the picture, the macro enabled (or removed) for it.
std::function<void(Journey &)> toggleOnA(const QString &name)
{
    return [name](Journey &j) {
        j.click(QStringLiteral("plinketMacroKey_%1").arg(int(XK::Key_A)));
        const QList<ControllerMacroDataModel> rows = macroTab(j) ? macroTab(j)->list()->rows() : QList<ControllerMacroDataModel>{};
        const bool bound = std::ranges::any_of(rows, [&](const ControllerMacroDataModel &r) {
            return r.model.nameText() == name && (r.model.keyMap & aBit());
        });
        chooseInMacroMenu(j, name, bound ? QStringLiteral("移除") : QStringLiteral("启用"));
    };
}

std::function<void(Journey &)> renameMacro(const QString &from, const QString &to)
{
    return [from, to](Journey &j) {
        chooseInMacroMenu(j, from, QStringLiteral("重命名"));
        const QList<QLineEdit *> fields = j.all<QLineEdit>();
        ASSERT_FALSE(fields.isEmpty());
        QLineEdit *name = fields.last();
        name->setFocus(Qt::MouseFocusReason);
        name->selectAll();
        QTest::keyClicks(name, to);
        QTest::keyClick(name, Qt::Key_Return);
    };
}

std::function<void(Journey &)> deleteMacro(const QString &name)
{
    return [name](Journey &j) {
        chooseInMacroMenu(j, name, QStringLiteral("删除"));
        j.idle();
        j.click(QStringLiteral("确认"));
    };
}

std::function<void(Journey &)> faulted(Fault fault, int count, std::function<void(Journey &)> act)
{
    return [fault, count, act](Journey &j) {
        j.fail(kWrite, count, fault);
        act(j);
    };
}

// `act` with the save of what it writes refused.
std::function<void(Journey &)> saveRefused(std::function<void(Journey &)> act)
{
    return [act](Journey &j) {
        j.fail(kSave, 1, Fault::Refuse);
        act(j);
    };
}

const auto leaveAndReopenMacros = [](Journey &j) {
    j.back();
    j.idle();
    j.click(kProfile);
    j.idle();
    openMacroTab(j);
};

// Built when walked: the string tables are not read before the program starts.
QList<JourneyRow> macroRows()
{
    return {
        {QStringLiteral("macro: bound, renamed, unbound, deleted, each kept over leaving and reopening"), {aMacro, listedMacros}, {
            {.what = "Combo enabled for A", .act = toggleOnA(kMacro), .holdsEach = {kMacro, kMacro}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kMacro, kMacro}},
            // The mapping tab reads the macros as it comes up; the macro tab,
            // chosen before that read ends, reads them too.
            {.what = "left, reopened and the macro tab chosen at once",
             .act = [](Journey &j) {
                 j.back();
                 j.idle();
                 // The mapping tab's read is answered late.
                 j.fail(kMacroRead, 1, Fault::Late, 300);
                 j.click(kProfile);
                 j.click(QStringLiteral("宏"));
                 j.idle();
             },
             .holdsEach = {kMacro, kMacro}},
            // Tabs switched back and forth while the first of their reads is
            // still out.
            {.what = "mapping, macro and mapping tabs in quick turn, the first read answered late; then the macro tab",
             .act = [](Journey &j) {
                 j.fail(kMacroRead, 1, Fault::Late, 300);
                 j.click(QStringLiteral("映射"));
                 j.click(QStringLiteral("宏"));
                 j.click(QStringLiteral("映射"));
                 j.idle();
                 openMacroTab(j);
             },
             .holdsEach = {kMacro, kMacro}},
            {.what = "renamed Punch", .act = renameMacro(kMacro, kRenamed), .holdsEach = {kRenamed, kRenamed}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kRenamed, kRenamed}},
            {.what = "Punch removed from A", .act = toggleOnA(kRenamed), .holdsEach = {kNone, kRenamed}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kNone, kRenamed}},
            {.what = "Punch deleted", .act = deleteMacro(kRenamed), .holdsEach = {kNone, kNone}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kNone, kNone}},
        }},
        {QStringLiteral("macro: two quick binds, both refused"), {aMacro, listedMacros}, {
            {.what = "Combo enabled for A twice, both refused",
             .act = faulted(Fault::Refuse, 2, [](Journey &j) { toggleOnA(kMacro)(j); toggleOnA(kMacro)(j); }),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kNone, kMacro}},
        }},
        {QStringLiteral("macro: refused, then accepted"), {aMacro, listedMacros}, {
            {.what = "Combo enabled for A, refused", .act = faulted(Fault::Refuse, 1, toggleOnA(kMacro)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kNone, kMacro}},
            {.what = "Combo enabled for A again", .act = toggleOnA(kMacro), .holdsEach = {kMacro, kMacro}},
            {.what = "renamed Punch, refused", .act = faulted(Fault::Refuse, 1, renameMacro(kMacro, kRenamed)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kMacro, kMacro}},
            {.what = "renamed Punch again", .act = renameMacro(kMacro, kRenamed), .holdsEach = {kRenamed, kRenamed}},
            {.what = "removed from A, refused", .act = faulted(Fault::Refuse, 1, toggleOnA(kRenamed)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kRenamed, kRenamed}},
            {.what = "deleted, refused", .act = faulted(Fault::Refuse, 1, deleteMacro(kRenamed)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kRenamed, kRenamed}},
            {.what = "deleted again", .act = deleteMacro(kRenamed), .holdsEach = {kNone, kNone}},
        }},
        // The controller took the table of a rename or a delete but not its
        // save: it has Combo's table back, and this computer its copy.
        {QStringLiteral("macro: renamed, then deleted, each table's save refused"), {aMacro, listedMacros}, {
            {.what = "Combo enabled for A", .act = toggleOnA(kMacro), .holdsEach = {kMacro, kMacro}},
            {.what = "renamed Punch, its save refused", .act = saveRefused(renameMacro(kMacro, kRenamed)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kMacro, kMacro}, .toldOnce = true,
             .faultsMet = {kSave}},
            {.what = "deleted, its save refused", .act = saveRefused(deleteMacro(kMacro)),
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kMacro, kMacro}, .toldOnce = true,
             .faultsMet = {kSave}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kMacro, kMacro}},
        }},
        {QStringLiteral("macro: renamed while its binding is still going out"), {aMacro, listedMacros}, {
            {.what = "Combo enabled for A, answered late, renamed Punch at once",
             .act = [](Journey &j) {
                 j.fail(kWrite, 1, Fault::Late, 400);
                 toggleOnA(kMacro)(j);
                 renameMacro(kMacro, kRenamed)(j);
             },
             .holdsEach = {kRenamed, kRenamed}},
            {.what = "left and reopened", .act = leaveAndReopenMacros, .holdsEach = {kRenamed, kRenamed}},
        }},
        {QStringLiteral("macro: unplugged before the answer"), {aMacro}, {
            {.what = "Combo enabled for A, the controller leaves as the write arrives",
             .act = faulted(Fault::Unplug, 1, toggleOnA(kMacro)), .outcome = JourneyOutcome::Settled, .holds = kNone},
        }},
        {QStringLiteral("macro: language switch"), {aMacro, markedTabView()}, {
            {.what = "Combo enabled for A", .act = toggleOnA(kMacro), .holdsEach = {kMacro, L(QStringLiteral("宏"))}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {kMacro, QStringLiteral("宏")}},
            {.what = "removed from A, in Chinese", .act = toggleOnA(kMacro), .holdsEach = {kNone, QStringLiteral("宏")}},
        }},
    };
}

// --- The mapping and macro tabs over one controller ------------------------
// Both tabs read and write macros through the one controller: the mapping
// tab reads the bound macros as it comes up, the macro tab binds them. A
// tab chosen while the other's request is still out must neither take that
// request's answer nor lose its own.

// The macro the mapping tab's tooltip names for A.
const JourneyView aMacroOnMapping{
    .name = QStringLiteral("macro on A, mapping tab"),
    .page = [](Journey &j) -> JourneyValue {
        PlinketXboxMappingView *tab = mappingTab(j);
        if (!tab || !tab->isVisible())
            return std::nullopt;
        const auto [kind, name] = tab->tipTexts(XK::Key_A);
        return kind == L(QStringLiteral("宏功能")) ? name : kNone;
    },
    .device = aMacro.device,
};

// Combo enabled for A, its write answered late, then `tabs` chosen at once.
std::function<void(Journey &)> bindThenTabs(QStringList tabs)
{
    return [tabs](Journey &j) {
        j.fail(kWrite, 1, Fault::Late, 400);
        toggleOnA(kMacro)(j);
        for (const QString &tab : tabs)
            j.click(tab);
    };
}

QList<JourneyRow> sharedControllerRows()
{
    const QString mapping = QStringLiteral("映射");
    const QString macros = QStringLiteral("宏");
    return {
        {QStringLiteral("macro tabs: the mapping tab reads the macros while a bind still goes out"),
         {aMacro, aMacroOnMapping}, {
            {.what = "Combo enabled for A, answered late; the mapping tab at once", .act = bindThenTabs({mapping}),
             .holdsEach = {kMacro, kMacro}},
            {.what = "the macro tab again", .act = openMacroTab, .holdsEach = {kMacro, kMacro}},
        }},
        {QStringLiteral("macro tabs: switched in quick turn while a bind goes out late"),
         {aMacro, aMacroOnMapping}, {
            {.what = "Combo enabled for A, answered late; mapping, macro and mapping tabs at once",
             .act = bindThenTabs({mapping, macros, mapping}), .holdsEach = {kMacro, kMacro}},
            {.what = "the macro tab again", .act = openMacroTab, .holdsEach = {kMacro, kMacro}},
        }},
        {QStringLiteral("macro tabs: the mapping tab's read refused while a bind waits"),
         {aMacro, aMacroOnMapping}, {
            {.what = "Combo enabled for A, answered late; the mapping tab at once, its read refused",
             .act = [mapping](Journey &j) {
                 j.fail(kMacroRead, 1, Fault::Refuse);
                 bindThenTabs({mapping})(j);
             },
             .outcome = JourneyOutcome::Settled, .holdsEach = {kMacro, kMacro}},
            {.what = "the macro tab again", .act = openMacroTab, .holdsEach = {kMacro, kMacro}},
        }},
        {QStringLiteral("macro tabs: a bind refused while the mapping tab's read waits"),
         {aMacro, aMacroOnMapping}, {
            // The refusal is told at once as the controller's own (not as the
            // time-out of a bind whose answer the read took).
            {.what = "Combo enabled for A, refused; the mapping tab at once, its read answered late",
             .act = [mapping](Journey &j) {
                 j.fail(kWrite, 1, Fault::Refuse);
                 j.fail(kMacroRead, 1, Fault::Late, 400);
                 toggleOnA(kMacro)(j);
                 j.click(mapping);
                 j.idle(2000);
                 const QStringList told = j.takeMessages();
                 EXPECT_TRUE(told.contains(L(GamepadTransferLink::errorAnswerText()))) << told.join(u'|').toStdString();
             },
             .outcome = JourneyOutcome::Settled, .holdsEach = {kNone, kNone}},
            {.what = "the macro tab again", .act = openMacroTab, .holdsEach = {kNone, kNone}},
        }},
        {QStringLiteral("macro tabs: a macro taken off A while the mapping tab's refused read is still out"),
         {aMacro, aMacroOnMapping}, {
            {.what = "Combo enabled for A", .act = toggleOnA(kMacro), .holdsEach = {kMacro, kMacro}},
            {.what = "the mapping tab, its read refused; the macro tab and Combo taken off A at once",
             .act = [mapping, macros](Journey &j) {
                 j.fail(kMacroRead, 1, Fault::Refuse);
                 j.click(mapping);
                 j.click(macros);
                 toggleOnA(kMacro)(j);
             },
             // The refusal ends the read while the mapping tab is shown.
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {kNone, kNone}, .toldOnce = true},
            {.what = "the mapping tab", .act = [mapping](Journey &j) { j.click(mapping); }, .holdsEach = {kNone, kNone}},
        }},
    };
}

// --- A stored profile edited off the controller, then loaded -----------------

const QString kStored = QStringLiteral("Office");

std::optional<GamepadSlotConfig> storedOffice()
{
    for (const GamepadSlotConfig &p : PlinketCacheManager::shared().configs(GamepadMode::xinputMode))
        if (p.fileName.text() == kStored)
            return p;
    return std::nullopt;
}

// Office kept on this computer with the controller's default keys; the
// profile page shown.
const JourneyStart startWithStored = [](Journey &j) {
    j.plug(QStringLiteral("plinket"));
    GamepadSlotConfig office = GamepadSlotConfig::defaultConfig(GamepadMode::xinputMode);
    office.flag = recordTag;
    office.fileName = ConfigFileName::fromText(kStored);
    PlinketCacheManager::shared().saveConfigs({office}, GamepadMode::xinputMode);
    ASSERT_TRUE(j.openCard(DeviceType::S_Plinket));
    j.idle();
};

JourneyValue shownA(Journey &j) { return aKey.page(j); }

// Office's A as its page shows it while Office is not on the controller,
// as the store keeps it, and the first slot's A where the page talks to the
// controller.
const JourneyView officeA{
    .name = QStringLiteral("A of Office shown"),
    .page = [](Journey &j) -> JourneyValue { return KSaveKeyData::shared().isNeedSync ? std::nullopt : shownA(j); },
    .device = {},
};
const JourneyView storedOfficeA{
    .name = QStringLiteral("A of Office stored"),
    .page = {},
    .device = {},
    .stored = [](Journey &) -> JourneyValue {
        if (const auto p = storedOffice())
            return valueTitle(p->mapKey.key[std::size_t(aEntry())]);
        return std::nullopt;
    },
};
const JourneyView slotA{
    .name = QStringLiteral("A of the first slot"),
    .page = [](Journey &j) -> JourneyValue { return KSaveKeyData::shared().isNeedSync ? shownA(j) : std::nullopt; },
    .device = aKey.device,
};

// The menu of the stored row `name`, then its entry `entry`.
void chooseForStored(Journey &j, const QString &name, const QString &entry)
{
    auto *profiles = j.pageAs<PlinketXboxConfigVC>();
    ASSERT_NE(profiles, nullptr);
    for (int i = 0; i < profiles->configTbView->numberOfRows(); ++i)
        if (profiles->configTbView->rowName(i) == name) {
            j.click(profiles->configTbView->moreCell(i));
            j.click(entry);
            j.idle();
            return;
        }
    ADD_FAILURE() << "no stored row " << name.toStdString();
}

QList<JourneyRow> storedRows()
{
    const QString own = title(XK::Key_A);
    const QString x = title(XK::Key_X);
    const QList<JourneyView> views{officeA, storedOfficeA, slotA};
    const JourneyStep edited{.what = "Office opened from the list, A sends X",
                             .act = [](Journey &j) {
                                 j.click(kStored);
                                 j.idle();
                                 mapATo(XK::Key_X)(j);
                             },
                             .holdsEach = {x, own, own}};
    const JourneyStep left{.what = "back to the profiles", .act = [](Journey &j) { j.back(); },
                           .holdsEach = {std::nullopt, x, own}};
    return {
        {QStringLiteral("stored profile edited off the controller, then loaded"), views, {
            edited,
            left,
            {.what = "Office loaded into the controller",
             .act = [](Journey &j) { chooseForStored(j, kStored, QStringLiteral("启用")); },
             .holdsEach = {std::nullopt, std::nullopt, x}},
            {.what = "Office opened as the controller's profile",
             .act = [](Journey &j) { j.click(kStored); j.idle(); }, .holdsEach = {std::nullopt, std::nullopt, x}},
            {.what = "back, home, the card again",
             .act = [](Journey &j) {
                 j.back();
                 j.idle();
                 j.click(QStringLiteral("主页"));
                 j.idle();
                 ASSERT_TRUE(j.openCard(DeviceType::S_Plinket));
                 j.idle();
                 j.click(kStored);
                 j.idle();
             },
             .holdsEach = {std::nullopt, std::nullopt, x}},
        }},
        {QStringLiteral("stored profile edited off the controller, its load refused"), views, {
            edited,
            left,
            {.what = "Office loaded, the controller refuses the block",
             .act = [](Journey &j) {
                 j.fail(kWrite, 1, Fault::Refuse);
                 chooseForStored(j, kStored, QStringLiteral("启用"));
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {std::nullopt, x, own}},
            {.what = "Office loaded again",
             .act = [](Journey &j) { chooseForStored(j, kStored, QStringLiteral("启用")); },
             .holdsEach = {std::nullopt, std::nullopt, x}},
        }},
    };
}

// Office and the cached Combo; Office's macro tab shown. Its macros do not
// reach the controller until Office is loaded: binding one is refused and
// says why.
const JourneyStart openStoredMacros = [](Journey &j) {
    startWithStored(j);
    ControllerMacroDataModel m = ControllerMacroTestData::macro(kMacro, ControllerMacroTestData::steps(3, 0x10));
    m.model.gamepadMode = quint8(rawValue(GamepadMode::xinputMode));
    plinketMacroCache().saveMacros({m}, GamepadMode::xinputMode);
    j.click(kStored);
    j.idle();
    openMacroTab(j);
};

const QList<JourneyRow> storedMacroRows = {
    {QStringLiteral("macro of a stored profile: binding refused until it is loaded"), {aMacro, listedMacros}, {
        // The page says why (a request to load the profile first, not one of
        // the failure texts the harness knows).
        {.what = "Combo enabled for A on Office",
         .act = [](Journey &j) {
             toggleOnA(kMacro)(j);
             j.idle();
             EXPECT_TRUE(j.takeMessages().contains(L(QStringLiteral("该配置未在手柄上启用，请先启用该配置再设置手柄上的宏"))));
         },
         .outcome = JourneyOutcome::Settled, .holdsEach = {kNone, kMacro}},
        {.what = "left and Office reopened",
         .act = [](Journey &j) {
             j.back();
             j.idle();
             j.click(kStored);
             j.idle();
             openMacroTab(j);
         },
         .holdsEach = {kNone, kMacro}},
    }},
};

TEST(PlinketJourneys, Mapping) { expectJourneys(openMapping, mappingRows()); }
TEST(PlinketJourneys, Socd) { expectJourneys(openSocd, socdJourneyRows(socd)); }
TEST(PlinketJourneys, Macros) { expectJourneys(openMacros, macroRows()); }
TEST(PlinketJourneys, MappingAndMacroTabsShareTheController) { expectJourneys(openMacros, sharedControllerRows()); }
TEST(PlinketJourneys, StoredProfileEditedOffTheControllerThenLoaded) { expectJourneys(startWithStored, storedRows()); }
TEST(PlinketJourneys, StoredProfileMacros) { expectJourneys(openStoredMacros, storedMacroRows); }

// The controller's profile "Arcade" changed on the controller (its key
// map, its SOCD mode, a macro bound to A), back on the profiles, then the
// stored "Office" loaded in its place: "Arcade" is filed as the controller
// held it, the macro's binding included.
TEST(PlinketJourneys, LoadingAStoredProfileFilesWhatTheControllerHeld)
{
    const ControllerFiledJourney filing{
        .emulator = QStringLiteral("plinket"),
        .kind = DeviceType::S_Plinket,
        .profile = kProfile,
        .lateMs = kLateWhileOtherShown,
        .prepare = [](Journey &) {
            ControllerMacroDataModel m = ControllerMacroTestData::macro(kMacro, ControllerMacroTestData::steps(3, 0x10));
            m.model.gamepadMode = quint8(rawValue(GamepadMode::xinputMode));
            plinketMacroCache().saveMacros({m}, GamepadMode::xinputMode);
        },
    };
    const auto reopenOn = [](const QString &tab) {
        return [tab](Journey &j) {
            j.click(kProfile);
            j.idle();
            if (!tab.isEmpty())
                j.click(tab);
        };
    };
    const QList<ControllerSettingJourney> settings{
        {.setting = QStringLiteral("A key"), .tab = QStringLiteral("映射"), .view = aKey, .start = title(XK::Key_A),
         .changed = title(XK::Key_X), .change = mapATo(XK::Key_X), .changeOther = {}, .undo = {}, .reopen = reopenOn({}), .writeKind = kWrite},
        {.setting = QStringLiteral("SOCD mode"), .tab = QStringLiteral("SOCD"), .view = socdModeView(socd),
         .start = QStringLiteral("0"), .changed = QStringLiteral("1"),
         .change = [](Journey &j) { j.click(QStringLiteral("向上优先")); }, .changeOther = {}, .undo = {}, .reopen = reopenOn(QStringLiteral("SOCD")), .writeKind = kWrite},
        {.setting = QStringLiteral("macro on A"), .tab = QStringLiteral("宏"), .view = aMacro, .start = kNone,
         .changed = kMacro, .change = toggleOnA(kMacro), .changeOther = {}, .undo = {}, .reopen = reopenOn(QStringLiteral("宏")), .writeKind = kWrite},
    };
    expectJourneys(controllerFiledStart<PlinketXboxConfigVC>(filing, &PlinketCacheManager::shared()),
                   controllerFiledRows<PlinketXboxConfigVC>(filing, settings));
}

TEST(PlinketJourneys, MappingOutlivesTheTab) { expectJourneys(openMapping, outlivingMappingRows()); }
TEST(PlinketJourneys, QueuedMappingStaysWithThePlinket) { expectJourneys(openMapping, queuedMappingBesideALunden()); }
TEST(PlinketJourneys, MappingAnsweredAfterItsTimeOut) { expectJourneys(openMapping, mappingAnsweredAfterItsTimeOut()); }
TEST(PlinketJourneys, SocdOutlivesTheTab) { expectJourneys(openSocd, socdOutlivingRows(socd, DeviceType::S_Plinket)); }

} // namespace plinket_journeys

// Every page of the Plinket shown, relabelled, its tabs, reopened: nothing
// the controller holds is written.
TEST(PlinketJourneys, ShowingThePagesWritesNothing)
{
    using F = FunctionType;
    expectJourneys([](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("plinket")), nullptr); },
                   controllerQuietPages<PlinketXboxConfigVC, PlinketXboxFunctionVC>(
                       {.kind = DeviceType::S_Plinket,
                        .tabs = {F::lundenMapping, F::lundenMacro, F::SOCD},
                        .storeProfile = [] {
                            GamepadSlotConfig office = GamepadSlotConfig::defaultConfig(PlinketXboxConfigVC::listMode());
                            office.flag = recordTag;
                            office.fileName = ConfigFileName::fromText(QStringLiteral("Office"));
                            PlinketCacheManager::shared().saveConfigs({office}, PlinketXboxConfigVC::listMode());
                        }}));
}

// The receiver's card, and the controller's and the receiver's in their
// bootloader.
TEST(PlinketJourneys, ShowingTheFirmwareCardsWritesNothing)
{
    expectQuietFirmwareCards({
        {"plinket-receiver", DeviceType::S_PlinketReceiver},
        {"plinket-receiver-boot", DeviceType::S_PlinketReceiver},
        {"plinket-boot", DeviceType::S_Plinket},
    });
}
