// Two PlinketPros (or a PlinketPro beside a Lunden): the slot record the
// PlinketPro's tabs edit is one buffer, filled from the controller whose
// page opened last. What one stick's write takes from it or puts back into
// it when its turn or its answer comes late is that stick's own: the
// second's page shown meanwhile, its record and the second stick itself
// are left alone.

#include "support/ControllerSettingJourneys.h"
#include "models/corvat/tests/CorvatHurriedSteps.h"

#include "device/ByteReader.h"
#include "kit/KeyPictureButtons.h"
#include "models/plinket_pro/PlinketProKeyType.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProMappingView.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/plinket_pro/PlinketProKeyViews.h"
#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include <QEnterEvent>
#include <QMap>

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

} // namespace plinketProBesideRecords

TEST(PlinketProBesideRecords, AFirstSticksLateWritesLeaveASecondSticksPageAlone)
{
    expectJourneys(plinketProBesideRecords::twoSticks, plinketProBesideRecords::besideRows());
}

TEST(PlinketProBesideRecords, AFirstSticksLateLightWriteLeavesASecondStickAlone)
{
    expectJourneys(plinketProBesideRecords::twoSticksOnLighting, plinketProBesideRecords::lightRows());
}
