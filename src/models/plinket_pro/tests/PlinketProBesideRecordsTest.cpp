// Two PlinketPros (or a PlinketPro beside a Lunden): the slot record the
// PlinketPro's tabs edit is one buffer, filled from the controller whose
// page opened last. What one stick's write takes from it or puts back into
// it when its turn or its answer comes late is that stick's own: the
// second's page shown meanwhile, its record and the second stick itself
// are left alone.

#include "support/ControllerMacroJourneys.h"
#include "support/ControllerSettingJourneys.h"
#include "models/corvat/tests/CorvatHurriedSteps.h"

#include "device/ByteReader.h"
#include "kit/KeyPictureButtons.h"
#include "models/plinket_pro/PlinketProKeyType.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProComboManager.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include <QEnterEvent>
#include <QMap>
#include <QtEndian>

namespace plinketProBesideRecords {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kWrite = 1;
constexpr int kLateMs = 3000;

const QString keyA = QStringLiteral("plinketProKey_%1").arg(int(PlinketProKeyType::Key_B));

QString keyName(quint32 word)
{
    static const QMap<quint32, QString> names = {{0x2000, QStringLiteral("A")},
                                                 {0x1000, QStringLiteral("B")},
                                                 {0x400, QStringLiteral("L")},
                                                 {0x800, QStringLiteral("R")}};
    return names.value(word, QStringLiteral("0x%1").arg(word, 0, 16));
}

// What key A of stick `device` (plugging order) sends, as the stick keeps it.
std::function<JourneyValue(Journey &)> keyAHeldBy(int device)
{
    return [device](Journey &j) -> JourneyValue {
        auto *p = j.deviceAs<EmulatedPlinketPro>(device);
        if (!p || !p->isPlugged())
            return std::nullopt;
        const auto at = PlinketProModel::offset(PlinketProModel::Field::mapKeyRecord, 0);
        const QByteArray word = p->block().mid(*at + 4, 4);
        ByteReader r(word);
        return keyName(r.u32());
    };
}

// What key A sends, as the tooltip of the mapping tab shown names it.
JourneyValue keyAShown(Journey &j)
{
    auto *key = j.findAs<PlinketProButtonView>(keyA);
    const QList<PlinketProMappingView *> tab = j.all<PlinketProMappingView>();
    if (!key || tab.isEmpty())
        return std::nullopt;
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(key, &enter);
    const QString shown = tab.first()->tooltipView->downString();
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(key, &leave);
    return shown;
}

std::function<void(Journey &)> mapAto(PlinketProKeyType target)
{
    return [target](Journey &j) {
        j.click(keyA);
        j.click(QStringLiteral("pickerKey_%1").arg(int(target)));
        j.click(QStringLiteral("pickerConfirm"));
    };
}

JourneyStart twoSticks = [](Journey &j) {
    ASSERT_NE(j.plug(QStringLiteral("plinketpro")), nullptr);
    ASSERT_NE(j.plug(QStringLiteral("plinketpro")), nullptr);
    ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro));
    j.idle();
};

// The first's key A mapped (answered late, or refused late), a second
// change waiting behind it; the second stick's mapping tab shown before the
// first's answer comes.
JourneyStep firstsLateWhileSecondShown(Fault fault, QList<JourneyValue> holds)
{
    return {
        .what = fault == Fault::Late ? "the first's key A to L, answered late, then to R; the second's tab shown"
                                     : "the first's key A to L, refused late, then to R; the second's tab shown",
        .act = [fault](Journey &j) {
            j.fail(kWrite, 1, fault, kLateMs, 0);
            const qint64 asked = j.scheduler().now();
            {
                HurriedSteps hurried(j);
                mapAto(PlinketProKeyType::Key_L1)(j);
                j.idle();
                mapAto(PlinketProKeyType::Key_R1)(j);
                j.idle();
                ASSERT_TRUE(j.backHome());
                ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro, Journey::CardButton::Configure, 1));
                j.idle();
            }
            ASSERT_LT(j.scheduler().now() - asked, kLateMs) << "the first's answer came before the second was shown";
            j.shell().settle(4 * kLateMs);
            ASSERT_EQ(j.device(0)->requestFaultsLeft(kWrite), 0);
        },
        .outcome = fault == Fault::Late ? JourneyOutcome::Agree : JourneyOutcome::ToldFailure,
        .holdsEach = std::move(holds),
    };
}

QList<JourneyRow> besideRows()
{
    const QList<JourneyView> views{
        {.name = QStringLiteral("the second's key A"), .page = keyAShown, .device = keyAHeldBy(1)},
        {.name = QStringLiteral("the first's key A"), .device = keyAHeldBy(0)},
    };
    const QList<JourneyStep> after{
        {.what = "the second's key A to L",
         .act = mapAto(PlinketProKeyType::Key_L1),
         .holdsEach = {QStringLiteral("L"), QStringLiteral("R")}},
        {.what = "home, the second's card again",
         .act = [](Journey &j) {
             ASSERT_TRUE(j.backHome());
             ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro, Journey::CardButton::Configure, 1));
             j.idle();
         },
         .holdsEach = {QStringLiteral("L"), QStringLiteral("R")}},
    };
    QList<JourneyRow> rows;
    JourneyStep late = firstsLateWhileSecondShown(Fault::Late, {QStringLiteral("A"), QStringLiteral("R")});
    rows.append({QStringLiteral("the first's changes late while the second's tab is shown"), views,
                 QList<JourneyStep>{late} + after});
    // Refused: the first keeps A for its first change; the one waiting
    // behind it goes as asked.
    JourneyStep refused = firstsLateWhileSecondShown(Fault::Refuse, {QStringLiteral("A"), QStringLiteral("R")});
    rows.append({QStringLiteral("the first's change refused late while the second's tab is shown"), views,
                 QList<JourneyStep>{refused} + after});
    return rows;
}

// --- Lighting: the stick's light record, written by one writer for all ------

// The first slot's light effect of stick `device` as its number (0 shown as
// 1).
std::function<JourneyValue(Journey &)> effectHeldBy(int device)
{
    return [device](Journey &j) -> JourneyValue {
        auto *p = j.deviceAs<EmulatedPlinketPro>(device);
        if (!p || !p->isPlugged())
            return std::nullopt;
        const auto at = PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0);
        const QByteArray block = p->block();
        if (!at || block.size() <= *at + 4)
            return QStringLiteral("(no light record)");
        return QString::number(std::max(1, int(quint8(block.at(*at + 4)))));
    };
}

JourneyValue effectShown(Journey &j)
{
    return selectedNumber(j, QStringLiteral("效果"), PlinketProLightView::modeTitleKeys(), 1);
}

JourneyStart twoSticksOnLighting = [](Journey &j) {
    twoSticks(j);
    j.click(QStringLiteral("灯光"));
    j.idle();
};

QList<JourneyRow> lightRows()
{
    const QList<JourneyView> views{
        {.name = QStringLiteral("the second's light effect"), .page = effectShown, .device = effectHeldBy(1)},
        {.name = QStringLiteral("the first's light effect"), .device = effectHeldBy(0)},
    };
    const QString breathing = QStringLiteral("2");
    const QString flowing = QString::number(PlinketProLightView::modeTitleKeys().indexOf(QStringLiteral("流水")) + 1);
    return {
        {QStringLiteral("the first's effect late, another waiting, the second's lighting tab shown"),
         views,
         {{.what = "the first's effect to breathing, answered late, then to flowing; the second's lighting tab shown",
           .act = [](Journey &j) {
               j.fail(kWrite, 1, Fault::Late, kLateMs, 0);
               const qint64 asked = j.scheduler().now();
               {
                   HurriedSteps hurried(j);
                   chooseFromList(QStringLiteral("效果"), QStringLiteral("呼吸"))(j);
                   j.idle();
                   chooseFromList(QStringLiteral("效果"), QStringLiteral("流水"))(j);
                   j.idle();
                   ASSERT_TRUE(j.backHome());
                   ASSERT_TRUE(j.openCard(DeviceType::S_PlinketPro, Journey::CardButton::Configure, 1));
                   j.idle();
                   j.click(QStringLiteral("灯光"));
                   j.idle();
               }
               ASSERT_LT(j.scheduler().now() - asked, kLateMs) << "the first's answer came before the second was shown";
               j.shell().settle(6 * kLateMs);
               ASSERT_EQ(j.device(0)->requestFaultsLeft(kWrite), 0);
           },
           .holdsEach = {QStringLiteral("1"), flowing}},
          {.what = "the second's effect to breathing",
           .act = [](Journey &j) { chooseFromList(QStringLiteral("效果"), QStringLiteral("呼吸"))(j); },
           .holdsEach = {breathing, flowing}}}},
    };
}

// --- Macro bound to a combo's trigger: the combo goes on its own stick ------

constexpr quint32 kMacroSteps = 0x0103;
// Later than the steps home and to the one beside take.
constexpr int kBindLateMs = 5000;

// The combo key A of stick `device` fires, as the stick keeps it ("none"
// when A fires none).
std::function<JourneyValue(Journey &)> comboOfAHeldBy(int device)
{
    return [device](Journey &j) -> JourneyValue {
        auto *p = j.deviceAs<EmulatedPlinketPro>(device);
        if (!p || !p->isPlugged())
            return std::nullopt;
        const auto at = PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0);
        const auto combos = decodeRecord<ComboConfig>(p->block().mid(*at, ComboConfig::size));
        if (!combos)
            return QStringLiteral("(unreadable combos)");
        for (const ComboContent &c : combos->comboInfo) {
            if (c.flag != PlinketProWire::validFlag || c.triggerPhysicalkey != 0x2000)
                continue;
            QStringList keys;
            for (quint32 m : c.comboKeymask)
                if (m)
                    keys << keyName(m);
            if (!keys.isEmpty())
                return keys.join(u'+');
        }
        return QStringLiteral("none");
    };
}

// The state-changing requests stick `device` received.
std::function<JourneyValue(Journey &)> writesTakenBy(int device)
{
    return [device](Journey &j) -> JourneyValue {
        EmulatedDevice *d = j.device(device);
        return d ? std::optional(QString::number(d->stateChangingRequests())) : std::nullopt;
    };
}

// A fires combo L+R on the stick, from its combo entry `entry`.
void comboLRonA(EmulatedPlinketPro &stick, int entry = 0)
{
    QByteArray block = stick.block();
    const auto put = [&block](quint32 at, quint32 value) { qToLittleEndian(value, block.data() + at); };
    put(quint32(*PlinketProModel::offset(PlinketProModel::Field::comboConfig, 0)), PlinketProWire::validFlag);
    const quint32 at = PlinketProComboManager::comboEntryOffset(entry);
    const std::array<quint32, 8> words{PlinketProWire::validFlag, 0x2000, 0x400, 0x800, 0, 0, 0, 0};
    for (std::size_t i = 0; i < words.size(); ++i)
        put(at + 4 * quint32(i), words[i]);
    stick.setBlock(block);
}

const ControllerMacroJourney macros{
    .emulator = QStringLiteral("plinketpro"),
    .kind = DeviceType::S_PlinketPro,
    .cache = &ControllerMacroCacheManager::plinketPro(),
    .held = [](Journey &j) { return j.deviceAs<EmulatedPlinketPro>(0)->block(); },
    .tableOffset = 1136, // the first slot's bind table
    .keyA = QStringLiteral("plinketProMacroKey_%1").arg(int(PlinketProKeyType::Key_B)),
    .aBit = 0x2000,
};

// The first stick, A firing L+R; Jump waiting in the cache.
JourneyStart aComboOnA = [](Journey &j) {
    keepJumpInCache(macros);
    auto *stick = dynamic_cast<EmulatedPlinketPro *>(j.plug(QStringLiteral("plinketpro")));
    ASSERT_NE(stick, nullptr);
    comboLRonA(*stick);
};

// A second PlinketPro (A firing L+R on it too, from another combo entry) or
// a Lunden plugged beside;
// Jump bound to A on the first's macro tab, its steps answered late; while
// they are out the user goes home and shows the one beside (the second
// stick's card opened, or the Lunden turned to on the carousel).
JourneyRow bindWhileBesideShown(const QString &beside, DeviceType kind, const char *shown)
{
    const bool stick = kind == DeviceType::S_PlinketPro;
    QList<JourneyView> views{
        {.name = QStringLiteral("the first's macro of A"), .device = macroOfA(macros).device},
        {.name = QStringLiteral("the first's combo of A"), .device = comboOfAHeldBy(0)},
        {.name = QStringLiteral("the writes the one beside took"), .device = writesTakenBy(1)},
    };
    QList<JourneyValue> before{QStringLiteral("none"), QStringLiteral("L+R"), QStringLiteral("0")};
    QList<JourneyValue> after{QStringLiteral("Jump"), QStringLiteral("none"), QStringLiteral("0")};
    if (stick) {
        views.append({.name = QStringLiteral("the second's combo of A"), .device = comboOfAHeldBy(1)});
        before.append(QStringLiteral("L+R"));
        after.append(QStringLiteral("L+R"));
    }
    return {QStringLiteral("macro bound to A's combo, answered late, %1 shown").arg(QString::fromUtf8(shown)),
            views,
            {{.what = "the one beside plugged, the first's macro tab",
              .act = [beside, stick](Journey &j) {
                  EmulatedDevice *d = j.plug(beside);
                  ASSERT_NE(d, nullptr);
                  if (stick)
                      comboLRonA(*dynamic_cast<EmulatedPlinketPro *>(d), 1);
                  showMacroTab(j, macros);
              },
              .holdsEach = before},
             {.what = "Jump bound to A, its steps answered late; home, the one beside shown",
              .act = [kind, stick](Journey &j) {
                  j.fail(kMacroSteps, 1, Fault::Late, kBindLateMs, 0);
                  const qint64 asked = j.scheduler().now();
                  {
                      HurriedSteps hurried(j);
                      jumpMenu(QStringLiteral("启用"))(j);
                      j.idle();
                      ASSERT_TRUE(j.backHome());
                      if (stick)
                          ASSERT_TRUE(j.openCard(kind, Journey::CardButton::Configure, 1));
                      else
                          ASSERT_TRUE(j.shell().showOnCarousel(kind, 0, j.turnSettleMs));
                      j.idle();
                  }
                  ASSERT_LT(j.scheduler().now() - asked, kBindLateMs)
                      << "the bind's answer came before the one beside was shown";
                  j.shell().settle(2 * kBindLateMs);
                  ASSERT_EQ(j.device(0)->requestFaultsLeft(kMacroSteps), 0);
              },
              .holdsEach = after}}};
}

QList<JourneyRow> bindRows()
{
    return {bindWhileBesideShown(QStringLiteral("plinketpro"), DeviceType::S_PlinketPro, "the second stick's page"),
            bindWhileBesideShown(QStringLiteral("lunden"), DeviceType::Lunden, "a Lunden on the carousel")};
}

// --- A combo saved on a key bound to a macro: the binding leaves its stick -

// The first stick; Jump waiting in the cache.
JourneyStart oneStick = [](Journey &j) {
    keepJumpInCache(macros);
    ASSERT_NE(j.plug(QStringLiteral("plinketpro")), nullptr);
};

// A Lunden plugged beside (X-input); Jump bound to A on the first stick;
// then on its mapping tab A set to fire L+R, the combo's write answered
// late; while it is out the user goes home and turns the carousel to the
// Lunden. The combo's trigger leaves the macro bindings of the stick and
// slot it was set on, in the stick's own layout.
JourneyRow comboOverAMacroWhileALundenIsShown()
{
    const QList<JourneyView> views{
        {.name = QStringLiteral("the first's macro of A"), .device = macroOfA(macros).device},
        {.name = QStringLiteral("the first's combo of A"), .device = comboOfAHeldBy(0)},
        {.name = QStringLiteral("the writes the Lunden took"), .device = writesTakenBy(1)},
    };
    return {QStringLiteral("a combo on A, which runs a macro, answered late; a Lunden on the carousel"),
            views,
            {{.what = "a Lunden plugged; Jump bound to A on the first's macro tab",
              .act = [](Journey &j) {
                  ASSERT_NE(j.plug(QStringLiteral("lunden")), nullptr);
                  showMacroTab(j, macros);
                  jumpMenu(QStringLiteral("启用"))(j);
                  j.idle();
              },
              .holdsEach = {QStringLiteral("Jump"), QStringLiteral("none"), QStringLiteral("0")}},
             {.what = "the mapping tab: A fires L+R, answered late; home, the Lunden on the carousel",
              .act = [](Journey &j) {
                  j.click(QStringLiteral("映射"));
                  j.idle();
                  j.fail(kWrite, 1, Fault::Late, kBindLateMs, 0);
                  const qint64 asked = j.scheduler().now();
                  {
                      HurriedSteps hurried(j);
                      j.click(keyA);
                      j.click(QStringLiteral("comboSwitch"));
                      j.click(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_L1)));
                      j.click(QStringLiteral("pickerKey_%1").arg(int(PlinketProKeyType::Key_R1)));
                      j.click(QStringLiteral("pickerConfirm"));
                      j.idle();
                      ASSERT_TRUE(j.backHome());
                      ASSERT_TRUE(j.shell().showOnCarousel(DeviceType::Lunden, 0, j.turnSettleMs));
                      j.idle();
                  }
                  ASSERT_LT(j.scheduler().now() - asked, kBindLateMs)
                      << "the combo's answer came before the Lunden was shown";
                  j.shell().settle(2 * kBindLateMs);
                  ASSERT_EQ(j.device(0)->requestFaultsLeft(kWrite), 0);
              },
              .holdsEach = {QStringLiteral("none"), QStringLiteral("L+R"), QStringLiteral("0")}}}};
}

} // namespace plinketProBesideRecords

TEST(PlinketProBesideRecords, AFirstSticksLateWritesLeaveASecondSticksPageAlone)
{
    expectJourneys(plinketProBesideRecords::twoSticks, plinketProBesideRecords::besideRows());
}

TEST(PlinketProBesideRecords, AFirstSticksLateLightWriteLeavesASecondStickAlone)
{
    expectJourneys(plinketProBesideRecords::twoSticksOnLighting, plinketProBesideRecords::lightRows());
}

TEST(PlinketProBesideRecords, AMacroBoundOnTheFirstStickClearsItsComboOnTheFirstOnly)
{
    expectJourneys(plinketProBesideRecords::aComboOnA, plinketProBesideRecords::bindRows());
}

TEST(PlinketProBesideRecords, AComboSetOverAMacrosKeyUnbindsItOnItsOwnStick)
{
    expectJourneys(plinketProBesideRecords::oneStick, {plinketProBesideRecords::comboOverAMacroWhileALundenIsShown()});
}
