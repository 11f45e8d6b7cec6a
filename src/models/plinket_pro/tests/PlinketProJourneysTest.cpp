// The PlinketPro's journeys: its function page opened from the home card,
// a key remapped and a combo set on the mapping tab, a macro bound,
// renamed, unbound and deleted on the macro tab, the SOCD mode and the
// light effect chosen on their tabs, with the emulated controller refusing
// or unplugged between the steps. The arcade stick has no stick or trigger
// ranges, no vibration and no motion control, and keeps no profiles on the
// computer (its page edits the stick's own first slot): those rows are
// left out.

#include "support/ControllerBesides.h"
#include "support/ControllerLightMotionJourneys.h"
#include "support/ControllerMacroJourneys.h"
#include "support/ControllerSettingJourneys.h"
#include "support/SocdJourneys.h"
#include "support/ControllerQuietPages.h"

#include "device/ByteReader.h"
#include "kit/SOCDCell.h"
#include "kit/KeyPictureButtons.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProMacroView.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/plinket_pro/PlinketProSocdView.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include <QEnterEvent>
#include <QMap>

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kWrite = 1;

const JourneyStart openSocd = [](Journey &j) {
    j.plug(QStringLiteral("plinketpro"));
    ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro));
    j.idle();
    j.click(QStringLiteral("SOCD"));
};

// The row in force: the highest SOCD bit of the first slot's feature word
// (the record at 136: flag, word).
const JourneyView socdMode{
    .name = QStringLiteral("SOCD mode"),
    .page = [](Journey &j) -> JourneyValue {
        const QList<SOCDCell *> cells = j.all<SOCDCell>();
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i]->isSelected())
                return QString::number(i);
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue {
        const QByteArray bytes = j.deviceAs<EmulatedPlinketPro>()->block().mid(136 + 4, 4);
        ByteReader r(bytes);
        const quint32 word = r.u32();
        const int row = word & 0x40000 ? 3 : word & 0x20000 ? 2 : word & 0x10000 ? 1 : 0;
        return QString::number(row);
    },
};

const auto chooseRow = [](const char *title) {
    return [title](Journey &j) { j.click(QString::fromUtf8(title)); };
};

const QList<JourneyRow> socdRows = {
    {QStringLiteral("SOCD: change, leave, reopen"), {socdMode}, {
        {.what = "choose up wins", .act = chooseRow("向上优先"), .holds = "1"},
        {.what = "back home", .act = [](Journey &j) { j.back(); }, .holds = "1"},
        {.what = "reopen the SOCD tab",
         .act = [](Journey &j) {
             j.openCard(DeviceType::S_PlinketPro);
             j.idle();
             j.click(QStringLiteral("SOCD"));
         },
         .holds = "1"},
    }},
    {QStringLiteral("SOCD: two quick changes, both refused"), {socdMode}, {
        {.what = "choose two modes, both writes refused",
         .act = [](Journey &j) {
             j.fail(kWrite, 2, Fault::Refuse);
             j.click(QString::fromUtf8("前覆盖"));
             j.click(QString::fromUtf8("后覆盖"));
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
    }},
    {QStringLiteral("SOCD: refused, then accepted"), {socdMode}, {
        {.what = "choose up wins, refused",
         .act = [](Journey &j) { j.fail(kWrite, 1, Fault::Refuse); j.click(QString::fromUtf8("向上优先")); },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
        {.what = "choose up wins again", .act = chooseRow("向上优先"), .holds = "1"},
    }},
    {QStringLiteral("SOCD: unplugged before the answer"), {socdMode}, {
        {.what = "choose up wins, the controller leaves as the write arrives",
         .act = [](Journey &j) { j.fail(kWrite, 1, Fault::Unplug); j.click(QString::fromUtf8("向上优先")); },
         .outcome = JourneyOutcome::Settled, .holds = "0"},
    }},
    {QStringLiteral("SOCD: language switch"), {socdMode, markedTabView()}, {
        {.what = "choose up wins", .act = chooseRow("向上优先"), .holdsEach = {"1", "SOCD"}},
        // The page keeps its SOCD tab shown, and marked.
        {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
         .holdsEach = {"1", "SOCD"}},
        {.what = "choose the default, in Chinese", .act = chooseRow("默认"), .holdsEach = {"0", "SOCD"}},
    }},
};

// --- Mapping: what the key printed A sends ------------------------------------

// The emulated stick reports Switch mode: its A key is the key type Key_B,
// the first position of the key map.
const QString keyA = QStringLiteral("plinketProKey_%1").arg(int(PlinketProKeyType::Key_B));

void openMapping(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro));
    j.idle();
}

const JourneyStart startOnMapping = [](Journey &j) {
    j.plug(QStringLiteral("plinketpro"));
    openMapping(j);
};

// The two lines of A's tooltip while the pointer is over A.
std::optional<std::pair<QString, QString>> tooltipOfA(Journey &j)
{
    auto *key = j.findAs<PlinketProButtonView>(keyA);
    const QList<PlinketProMappingView *> tab = j.all<PlinketProMappingView>();
    if (!key || tab.isEmpty())
        return std::nullopt;
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(key, &enter);
    const KShowView *tip = tab.first()->tooltipView;
    std::pair<QString, QString> shown{tip->upString(), tip->downString()};
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(key, &leave);
    return shown;
}

// What the key sends, as its tooltip names it.
const JourneyView keyASends{
    .name = QStringLiteral("key A sends"),
    .page = [](Journey &j) -> JourneyValue {
        if (const auto tip = tooltipOfA(j))
            return tip->second;
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto at = PlinketProModel::offset(PlinketProModel::Field::mapKeyRecord, 0);
        const QByteArray bytes = j.deviceAs<EmulatedPlinketPro>()->block().mid(*at + 4, 4);
        ByteReader r(bytes);
        const quint32 word = r.u32();
        static const QMap<quint32, QString> names = {{0x2000, QStringLiteral("A")},
                                                     {0x1000, QStringLiteral("B")},
                                                     {0x400, QStringLiteral("L")},
                                                     {0x800, QStringLiteral("R")}};
        return names.value(word, QStringLiteral("0x%1").arg(word, 0, 16));
    },
};

// The key opened, `target` picked in the key picker, confirmed.
const auto mapAto = [](PlinketProKeyType target) {
    return [target](Journey &j) {
        j.click(keyA);
        j.click(QStringLiteral("pickerKey_%1").arg(int(target)));
        j.click(QStringLiteral("pickerConfirm"));
    };
};

const ControllerSettingJourney mapping{
    .setting = QStringLiteral("key A"),
    .tab = QStringLiteral("映射"),
    .view = keyASends,
    .start = QStringLiteral("A"),
    .changed = QStringLiteral("L"),
    .change = mapAto(PlinketProKeyType::Key_L1),
    .changeOther = mapAto(PlinketProKeyType::Key_R1),
    .undo = mapAto(PlinketProKeyType::Key_B),
    .reopen = openMapping,
};

// --- Combo: the keys the A key presses together -----------------------------

// As the tooltip shows it while the pointer is over A: the keys joined by
// "+", "none" when A fires no combo.
const JourneyView comboOfA{
    .name = QStringLiteral("combo of A"),
    .page = [](Journey &j) -> JourneyValue {
        const auto tip = tooltipOfA(j);
        if (!tip)
            return std::nullopt;
        return tip->first == L(QStringLiteral("组合键")) ? tip->second : QStringLiteral("none");
    },
    .device = [](Journey &j) -> JourneyValue {
        static const QMap<quint32, QString> names = {{0x10, QStringLiteral("X")},  {0x20, QStringLiteral("Y")},
                                                     {0x400, QStringLiteral("L")}, {0x800, QStringLiteral("R")},
                                                     {0x4000, QStringLiteral("ZL")}, {0x8000, QStringLiteral("ZR")}};
        const auto at = PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0);
        const QByteArray record = j.deviceAs<EmulatedPlinketPro>()->block().mid(*at, ComboConfig::size);
        const auto combos = decodeRecord<ComboConfig>(record);
        if (!combos)
            return QStringLiteral("(unreadable combos)");
        for (const ComboContent &c : combos->comboInfo) {
            if (c.flag != 0x20200911 || c.triggerPhysicalkey != 0x2000)
                continue;
            QStringList keys;
            for (quint32 m : c.comboKeymask)
                if (m)
                    keys << names.value(m, QStringLiteral("0x%1").arg(m, 0, 16));
            if (!keys.isEmpty())
                return keys.join(u'+');
        }
        return QStringLiteral("none");
    },
};

// The picker of A opened, its combo switch flipped, `keys` chosen (none:
// the combo switched off), confirmed.
std::function<void(Journey &)> comboOnA(QList<PlinketProKeyType> keys)
{
    return [keys](Journey &j) {
        j.click(keyA);
        j.click(QStringLiteral("comboSwitch"));
        for (PlinketProKeyType k : keys)
            j.click(QStringLiteral("pickerKey_%1").arg(int(k)));
        j.click(QStringLiteral("pickerConfirm"));
    };
}

const ControllerSettingJourney combo{
    .setting = QStringLiteral("combo on A"),
    .tab = QStringLiteral("映射"),
    .view = comboOfA,
    .start = QStringLiteral("none"),
    .changed = QStringLiteral("L+R"),
    .change = comboOnA({PlinketProKeyType::Key_L1, PlinketProKeyType::Key_R1}),
    .changeOther = comboOnA({PlinketProKeyType::Key_L1, PlinketProKeyType::Key_R2}),
    .undo = comboOnA({}),
    .reopen = openMapping,
};

// The keys the mapping tab marks as changed.
const JourneyView markedKeys{
    .name = QStringLiteral("keys marked as changed"),
    .page = [](Journey &j) -> JourneyValue {
        QStringList marked;
        for (PlinketProButtonView *key : j.all<PlinketProButtonView>())
            if (key->isChangeKey)
                marked << key->objectName();
        return marked.join(u' ');
    },
};

QList<JourneyRow> mappingRows()
{
    QList<JourneyRow> rows = controllerSettingRows(mapping);
    // A stick as it leaves the factory: every key sends itself.
    rows.prepend({QStringLiteral("a fresh stick: no key marked"), {markedKeys, keyASends}, {
        {.what = "the mapping tab as it opens", .act = [](Journey &) {}, .holdsEach = {QString(), "A"}},
    }});
    return rows;
}

// --- Macros: bound to A, renamed, unbound, deleted ----------------------------
// The arcade stick has no profile list: its function page opens from the
// card, the macro tab is one of its tabs and the keys are its own buttons.

const ControllerMacroJourney plinketProMacros{
    .emulator = QStringLiteral("plinketpro"),
    .kind = DeviceType::S_PlinketPro,
    .cache = &ControllerMacroCacheManager::plinketPro(),
    .keys = &PlinketProMacroView::catalogue(),
    .held = [](Journey &j) { return j.deviceAs<EmulatedPlinketPro>()->block(); },
    .tableOffset = 1136, // the first slot's bind table
    // The emulated stick reports Switch mode: its A button is the key type
    // Key_B, and a macro bound to it holds that key's bit.
    .keyA = QStringLiteral("plinketProMacroKey_%1").arg(int(PlinketProKeyType::Key_B)),
    .aBit = 0x2000,
    .steps = [](Journey &j, quint16 region) {
        return j.deviceAs<EmulatedPlinketPro>()->macroFlash().mid(region, EmulatedPlinketPro::macroRegionSize);
    },
    // The carousel turned to a controller makes it the hub's connected one
    // while the stick's answer is late.
    .other = QStringLiteral("lunden"),
    .readsWorkingCopy = true,
    .lateMs = 1500, // as the SOCD rows: the turn to the other controller takes longer
};

// --- Lighting: the effect of the keys' lights ---------------------------------

void openLighting(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro));
    j.idle();
    j.click(QStringLiteral("灯光"));
    j.idle();
}

const JourneyStart startOnLighting = [](Journey &j) {
    j.plug(QStringLiteral("plinketpro"));
    openLighting(j);
};

// The effect as its number (the first slot's light mode; 0 is shown as 1).
const JourneyView lightEffect{
    .name = QStringLiteral("light effect"),
    .page = [](Journey &j) -> JourneyValue {
        return selectedNumber(j, QStringLiteral("效果"), PlinketProLightView::modeTitleKeys(), 1);
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto at = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0);
        const QByteArray block = j.deviceAs<EmulatedPlinketPro>()->block();
        if (!at || block.size() <= *at + 4)
            return QStringLiteral("(no light record)");
        return QString::number(std::max(1, int(quint8(block.at(*at + 4)))));
    },
};

std::function<void(Journey &)> chooseEffect(const char *title)
{
    return chooseFromList(QStringLiteral("效果"), QString::fromUtf8(title));
}

const ControllerSettingJourney effect{
    .setting = QStringLiteral("light effect"),
    .tab = QStringLiteral("灯光"),
    .view = lightEffect,
    .start = QStringLiteral("1"),
    .changed = QStringLiteral("2"),
    .change = chooseEffect("呼吸"),
    .changeOther = chooseEffect("流水"),
    .undo = chooseEffect("按键共鸣"),
    .reopen = openLighting,
};

// The brightness of the keys' lights under the current effect, as its row
// shows it and as the first slot's light record holds it for the first
// key (no key picked: the slider sets every key).
const JourneyView lightBrightness{
    .name = QStringLiteral("light brightness"),
    .page = [](Journey &j) -> JourneyValue {
        if (auto *row = sliderRow(j, QStringLiteral("亮度")))
            return row->rightLb->text();
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue {
        const auto at = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0);
        const QByteArray block = j.deviceAs<EmulatedPlinketPro>()->block();
        if (!at || block.size() < *at + AW20144S_RGB_Config::size)
            return QStringLiteral("(no light record)");
        const int mode = std::max(1, int(quint8(block.at(*at + 4))));
        return QStringLiteral("%1%").arg(int(quint8(block.at(*at + 5 + mode * AW20144S_RGB_Config::keys))));
    },
};

// P5 (LED 0, the key the view reads) picked on the picture as the user
// clicks it, unless it is picked already: an edit with no key picked
// changes no LED.
void pickFirstLedKey(Journey &j)
{
    const QList<PlinketProLightDownView *> pictures = j.all<PlinketProLightDownView>();
    ASSERT_FALSE(pictures.isEmpty());
    if (!pictures.first()->chooseKey.contains(PlinketProKeyType::Key_P5))
        j.click(static_cast<QWidget *>(pictures.first()->button(PlinketProKeyType::Key_P5)));
}

std::function<void(Journey &)> stepBrightness(Qt::Key key)
{
    return [key](Journey &j) {
        pickFirstLedKey(j);
        j.pressOn(QStringLiteral("亮度"), key);
    };
}

// The slider waits for the user's pause before it writes.
const ControllerSettingJourney brightness{
    .setting = QStringLiteral("light brightness"),
    .tab = QStringLiteral("灯光"),
    .view = lightBrightness,
    .start = QStringLiteral("0%"),
    .changed = QStringLiteral("1%"),
    .change = stepBrightness(Qt::Key_Right),
    .changeOther = stepBrightness(Qt::Key_Right),
    .undo = stepBrightness(Qt::Key_Left),
    .reopen = [](Journey &j) {
        j.click(QStringLiteral("灯光"));
        j.idle();
    },
};

// A setting as a write that may outlive its page; the card opens the
// mapping tab, `tab` is clicked then (none: the mapping tab).
QList<JourneyRow> outliving(const ControllerSettingJourney &c, const QString &tab = {},
                           QList<OutlivingBeside> besides = {})
{
    return outlivingRows({
        .name = c.setting,
        .kind = DeviceType::S_PlinketPro,
        .first = outlivingSetting(c),
        .reopen = [tab](Journey &j) {
            if (!tab.isEmpty())
                j.click(tab);
        },
        .leavingRows = true,
        .besides = std::move(besides),
    });
}

// A change the user leaves at once, while the controller's answer is late:
// the write is the controller's, whatever became of its tab.
struct LeftSetting {
    QString setting;
    JourneyView view;
    QString start;
    QString changed;
    std::function<void(Journey &)> change;
    // A second change of the same setting, made before the first's answer
    // (none: no such row), and what the controller holds after it.
    std::function<void(Journey &)> changeOther = {};
    QString changedOther = {};
    // From the card, the tab again (none: the mapping tab it opens on).
    QString tab = {};
};

QList<JourneyRow> leftWhileOut(const LeftSetting &s)
{
    const auto reopen = [s](Journey &j) {
        ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro));
        j.idle();
        if (!s.tab.isEmpty())
            j.click(s.tab);
        j.idle();
    };
    QList<JourneyRow> rows = {
        {s.setting + QStringLiteral(": left while the answer is late, then refused"), {s.view}, {
            // Told over the home page: the tab that started it is gone.
            {.what = "change, refused late; back at once",
             .act = [s](Journey &j) {
                 j.fail(kWrite, 1, Fault::Refuse, 600);
                 s.change(j);
                 j.back();
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = s.start},
            {.what = "reopened", .act = reopen, .holds = s.start},
        }},
    };
    if (s.changeOther)
        rows.append({s.setting + QStringLiteral(": changed twice, left before the first answer"), {s.view}, {
            {.what = "change, the answer late; changed again; back at once",
             .act = [s](Journey &j) {
                 j.fail(kWrite, 1, Fault::Late, 600);
                 s.change(j);
                 s.changeOther(j);
                 j.back();
             },
             .holds = s.changedOther},
            {.what = "reopened", .act = reopen, .holds = s.changedOther},
        }});
    return rows;
}

// How late an answer comes in the rows that outlive the SOCD tab: later
// than the steps home and the carousel's turn to the other controller take.
constexpr int kLateWhileOtherShown = 1500;

const SocdJourney plinketProSocd{
    .device = socdMode.device,
    .reopen = [](Journey &j) { j.click(QStringLiteral("SOCD")); },
    .writeKind = kWrite,
    // A second controller beside: the carousel turned to it makes it the
    // hub's connected controller while the stick's answer is late.
    .other = QStringLiteral("lunden"),
    .lateMs = kLateWhileOtherShown,
};

// The SOCD mode as a write that outlives its tab, and the key map changed
// on the mapping tab while it is out: the feature record and the block
// flag are the SOCD write's two requests of kind 1; the key map waits for
// it in the configuration manager's write line. Only the rows of two
// settings: the SOCD mode alone walks the others (SocdOutlivesThePage).
OutlivingJourney socdAndKeyMap()
{
    // The tab not shown has no page to read: the store says what the next
    // one will show.
    JourneyView socd = socdMode;
    socd.stored = [](Journey &) -> JourneyValue {
        return QString::number(
            PlinketProSOCDView::rowOfFeature(PlinketProConfigData::shared().currentPlinketProConfig.specialFeature.feature));
    };
    JourneyView keyA = keyASends;
    keyA.stored = [](Journey &) -> JourneyValue {
        static const QMap<quint32, QString> names = {{0x2000, QStringLiteral("A")},
                                                     {0x1000, QStringLiteral("B")},
                                                     {0x400, QStringLiteral("L")},
                                                     {0x800, QStringLiteral("R")}};
        const quint32 word = PlinketProConfigData::shared().currentPlinketProConfig.mapKey.key[0];
        return names.value(word, QStringLiteral("0x%1").arg(word, 0, 16));
    };
    return {
        .name = QStringLiteral("SOCD and key A"),
        .kind = DeviceType::S_PlinketPro,
        .first = {.view = socd,
                  .start = QStringLiteral("0"),
                  .changed = QStringLiteral("1"),
                  .change = chooseRow("向上优先"),
                  .writeKind = kWrite,
                  .requestsPerWrite = 2},
        .second = OutlivingSetting{.view = keyA,
                                   .start = QStringLiteral("A"),
                                   .changed = QStringLiteral("L"),
                                   .change = [](Journey &j) {
                                       j.click(QStringLiteral("映射"));
                                       mapAto(PlinketProKeyType::Key_L1)(j);
                                   },
                                   .writeKind = kWrite},
        .reopen = plinketProSocd.reopen,
        .other = plinketProSocd.other,
        .lateMs = plinketProSocd.lateMs,
        .without = {OutlivingRow::LeftWhileLate, OutlivingRow::CarouselTurned, OutlivingRow::LanguageSwitched,
                    OutlivingRow::UnpluggedReplugged},
    };
}

QList<JourneyRow> socdAndKeyMapOutliving() { return outlivingRows(socdAndKeyMap()); }

// Its transport sends a request six times and gives up after 18 s; its
// reads answer its working copy.
const TimeOutRules plinketProTimeOuts{.saveKind = 6, .readKind = 2, .sendings = 6, .lateMs = 19000,
                                      .resendMs = HidRequestTransport::retryIntervalMs, .readsWorkingCopy = true};

// Key A mapped, answered only after the program gave up: what the
// PlinketPro holds is read and shown (its reads answer its working copy);
// the SOCD mode changed afterwards.
QList<JourneyRow> keyMapAnsweredAfterItsTimeOut()
{
    const OutlivingJourney both = socdAndKeyMap();
    OutlivingJourney o{
        .name = QStringLiteral("key A then SOCD"),
        .kind = DeviceType::S_PlinketPro,
        .first = {.view = both.second->view,
                  .start = both.second->start,
                  .changed = both.second->changed,
                  .change = mapAto(PlinketProKeyType::Key_L1),
                  .writeKind = kWrite},
        .second = OutlivingSetting{.view = both.first.view,
                                   .start = both.first.start,
                                   .changed = both.first.changed,
                                   .change = [](Journey &j) {
                                       j.click(QStringLiteral("SOCD"));
                                       chooseRow("向上优先")(j);
                                   },
                                   .writeKind = kWrite},
        .reopen = [](Journey &) {},
    };
    return timeOutRows(o, plinketProTimeOuts);
}

// The SOCD mode the same, key A mapped afterwards.
QList<JourneyRow> socdAnsweredAfterItsTimeOut() { return timeOutRows(socdAndKeyMap(), plinketProTimeOuts); }

// The key map changed while the SOCD write is out, answered late, and the
// carousel turned to a Lunden meanwhile: both reach the PlinketPro, the
// Lunden receives nothing.
QList<JourneyRow> keyMapQueuedBesideALunden()
{
    OutlivingJourney o = socdAndKeyMap();
    o.queuedBeside = QStringLiteral("lunden");
    return queuedBesideRows(o);
}

} // namespace

TEST(PlinketProJourneys, Mapping) { expectJourneys(startOnMapping, mappingRows()); }
TEST(PlinketProJourneys, Combo) { expectJourneys(startOnMapping, controllerSettingRows(combo)); }
TEST(PlinketProJourneys, Macros) { expectJourneys(openMacroTab(plinketProMacros), controllerMacroRows(plinketProMacros)); }
TEST(PlinketProJourneys, Socd) { expectJourneys(openSocd, socdRows); }
TEST(PlinketProJourneys, LightEffect) { expectJourneys(startOnLighting, controllerSettingRows(effect)); }
TEST(PlinketProJourneys, LightTabKeptAcrossMinimise)
{
    expectJourneys(startOnLighting,
                   lightTabAcrossMinimiseRows(FunctionType::light, {.what = "breathing chosen", .act = chooseEffect("呼吸")}));
}
TEST(PlinketProJourneys, MappingOutlivesThePage) { expectJourneys(startOnMapping, outliving(mapping)); }
// A second PlinketPro written while the first's answer is late: each write
// ends on its own controller.
TEST(PlinketProJourneys, MappingBesideAnotherController)
{
    expectJourneys(startOnMapping, besideRowsOnly(outliving(
                                       mapping, {}, {{.emulator = QStringLiteral("plinketpro"),
                                                      .kind = DeviceType::S_PlinketPro}})));
}
// A Plinket written while the PlinketPro's answer is late: each write ends
// on its own controller.
TEST(PlinketProJourneys, MappingBesideAPlinket)
{
    expectJourneys(startOnMapping, besideRowsOnly(outliving(mapping, {}, {plinketBeside()})));
}
// The brightness waits for the user's pause: the language switched, Back,
// home or another tab at once sends it, never drops it.
TEST(PlinketProJourneys, BrightnessWaitingForItsPauseIsNeverDropped)
{
    expectJourneys(startOnLighting, controllerWaitingRows(DeviceType::S_PlinketPro, brightness));
}
TEST(PlinketProJourneys, SocdOutlivesThePage)
{
    expectJourneys(openSocd, socdOutlivingRows(plinketProSocd, DeviceType::S_PlinketPro));
}
TEST(PlinketProJourneys, SocdAndKeyMapOutliveTheTab) { expectJourneys(openSocd, socdAndKeyMapOutliving()); }
TEST(PlinketProJourneys, QueuedKeyMapStaysWithThePlinketPro) { expectJourneys(openSocd, keyMapQueuedBesideALunden()); }
// The brightness handed over while the light effect's record is out,
// answered late, the carousel turned to a Lunden meanwhile: the waiting
// record goes to the PlinketPro, framed for its platform; the Lunden
// receives nothing.
TEST(PlinketProJourneys, QueuedLightStaysWithThePlinketPro)
{
    expectJourneys(startOnLighting,
                   controllerQueuedBesideRows(DeviceType::S_PlinketPro, effect, brightness, QStringLiteral("lunden")));
}
// The light effect's record answered only after the program gave up: what
// the PlinketPro holds of the slot's light is read and shown; the
// brightness stepped afterwards; the tab left and reopened. Its every
// sending refused late, the brightness stepped at once: the brightness's
// record, the effect shown in it, is what the PlinketPro ends with.
TEST(PlinketProJourneys, LightAnsweredAfterItsTimeOut)
{
    // The brightness's write is the slot's whole light record, the effect
    // the page shows included.
    TimeOutRules lightTimeOuts = plinketProTimeOuts;
    lightTimeOuts.secondCarriesFirst = true;
    expectJourneys(startOnLighting, timeOutRows({.name = effect.setting + QStringLiteral(" then ") + brightness.setting,
                                                 .kind = DeviceType::S_PlinketPro,
                                                 .first = outlivingSetting(effect),
                                                 .second = outlivingSetting(brightness),
                                                 .reopen = openLighting},
                                                lightTimeOuts));
}
TEST(PlinketProJourneys, KeyMapAnsweredAfterItsTimeOut) { expectJourneys(startOnMapping, keyMapAnsweredAfterItsTimeOut()); }
TEST(PlinketProJourneys, SocdAnsweredAfterItsTimeOut) { expectJourneys(openSocd, socdAnsweredAfterItsTimeOut()); }
TEST(PlinketProJourneys, LightEffectOutlivesThePage)
{
    expectJourneys(startOnLighting, outliving(effect, QStringLiteral("灯光")));
}
TEST(PlinketProJourneys, WritesLeftWhileOut)
{
    QList<JourneyRow> mappingTab = leftWhileOut({.setting = mapping.setting, .view = mapping.view,
                                                 .start = mapping.start, .changed = mapping.changed,
                                                 .change = mapping.change, .changeOther = mapping.changeOther,
                                                 .changedOther = QStringLiteral("R")});
    mappingTab << leftWhileOut({.setting = combo.setting, .view = combo.view, .start = combo.start,
                                .changed = combo.changed, .change = combo.change});
    expectJourneys(startOnMapping, mappingTab);
    expectJourneys(openSocd, leftWhileOut({.setting = QStringLiteral("SOCD"), .view = socdMode,
                                           .start = QStringLiteral("0"), .changed = QStringLiteral("1"),
                                           .change = chooseRow("向上优先"), .changeOther = chooseRow("后覆盖"),
                                           .changedOther = QStringLiteral("3"), .tab = QStringLiteral("SOCD")}));
    expectJourneys(startOnLighting, leftWhileOut({.setting = effect.setting, .view = effect.view,
                                                  .start = effect.start, .changed = effect.changed,
                                                  .change = effect.change, .tab = QStringLiteral("灯光")}));
}

// Every page of the PlinketPro shown, relabelled, its tabs, reopened:
// nothing the stick holds is written (the function page switches the
// advanced configuration on as it opens and off as it is left, a mode of
// the session that writes nothing).
TEST(PlinketProJourneys, ShowingThePagesWritesNothing)
{
    using F = FunctionType;
    const QList<F> tabs{F::lundenMapping, F::lundenMacro, F::SOCD, F::light};
    const auto openOn = [](Journey::CardButton button) {
        return [button](Journey &j) {
            ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro, button));
            j.idle();
        };
    };
    expectJourneys([](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("plinketpro")), nullptr); },
                   quietPageRows({
                       {.name = QStringLiteral("the stick's profile"),
                        .open =
                            [tabs, openOn](Journey &j) {
                                openOn(Journey::CardButton::Configure)(j);
                                expectQuietTabs<PlinketProFunctionVC>(j, tabs);
                            },
                        .tabs = quietFunctionTabs<PlinketProFunctionVC>(tabs)},
                       {.name = QStringLiteral("settings"), .open = openOn(Journey::CardButton::Settings)},
                       {.name = QStringLiteral("firmware"), .open = openOn(Journey::CardButton::Firmware)},
                   }));
}

// The receiver's card offers its firmware page only.
TEST(PlinketProJourneys, ShowingTheFirmwareCardsWritesNothing)
{
    expectQuietFirmwareCards({{"plinketpro-receiver", DeviceType::S_PlinketProReceiver}});
}
