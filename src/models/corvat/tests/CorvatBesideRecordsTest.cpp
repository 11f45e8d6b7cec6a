// A Corvat and a second controller whose pages edit a slot record of the
// same kind (a second Corvat) or of the same pages (an S_Gassin): what one
// controller's write puts back, or takes from the record it edits, is that
// controller's own. The first's write refused (or read back) late while
// the second's function page is shown leaves the second's page, its rows
// and the controller itself alone.

#include "support/ControllerTabJourneys.h"
#include "support/OutlivingJourneys.h"
#include "models/corvat/tests/CorvatHurriedSteps.h"

#include "gamepad/SlotFieldWriter.h"
#include "models/corvat/CorvatModel.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/emulator/EmulatedCorvat.h"
#include "models/gassin/SGassinFieldProfile.h"
#include "models/gassin/SGassinModel.h"
#include "models/gassin/emulator/EmulatedGassin.h"

namespace {

using Fault = EmulatedDevice::RequestFault;

// The second controller beside the first Corvat.
struct Second {
    QString emulator;
    DeviceType kind;
    // The nth card of its kind on the home page.
    int card = 0;
    // Where slot 0's vibration record lies in its block.
    quint32 rumbleOffset = 0;
    // The left motor level its block holds, or nothing when it does not
    // read.
    std::function<JourneyValue(const QByteArray &block)> leftMotor;
};

template <typename Model> JourneyValue leftMotorOf(const QByteArray &block)
{
    const auto model = Model::fromBytes(block);
    if (!model || model->rumble.isEmpty())
        return QStringLiteral("(unreadable block)");
    return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[0].zoomOut[0]));
}

Second secondCorvat()
{
    return {QStringLiteral("corvat"), DeviceType::Corvat, 1, CorvatProfile::fields().offset(ControllerField::rumble, 0),
            leftMotorOf<CorvatModel>};
}

Second sgassin()
{
    return {QStringLiteral("sgassin"), DeviceType::S_Gassin, 0,
            SGassinFieldProfile::fields(QStringLiteral("CorvatBesideRecords")).offset(ControllerField::rumble, 0),
            leftMotorOf<SGassinModel>};
}

const ControllerLevelJourney vibration{.tab = QStringLiteral("振动"), .control = QStringLiteral("左马达"),
                                       .profile = QStringLiteral("Shooter")};

// What the second holds, as its plugging gave it: both motors at 3.
constexpr int kSecondsLevel = 3;

JourneyView leftMotorView(const QString &name, int device, std::function<JourneyValue(const QByteArray &)> level,
                          bool shown)
{
    return {
        .name = name,
        .page = [shown](Journey &j) -> JourneyValue {
            if (!shown)
                return std::nullopt;
            if (auto *s = j.findAs<KAbstractSlider>(QStringLiteral("左马达")))
                return QString::number(s->integerValue());
            return std::nullopt;
        },
        .device = [device, level](Journey &j) -> JourneyValue {
            EmulatedDevice *d = j.device(device);
            auto *c = qobject_cast<EmulatedConfigController *>(d);
            if (!c || !c->isPlugged())
                return std::nullopt;
            return level(c->staged());
        },
    };
}

// The first Corvat's vibration tab shown, the second plugged beside it
// holding its own levels.
JourneyStart firstsVibration(const Second &s)
{
    return [s](Journey &j) {
        ASSERT_NE(j.plug(QStringLiteral("corvat")), nullptr);
        auto *second = qobject_cast<EmulatedConfigController *>(j.plug(s.emulator));
        ASSERT_NE(second, nullptr);
        const RumbleParamsRecord levels{recordTag, {ControllerFieldValues::rumbleZoom(kSecondsLevel),
                                                    ControllerFieldValues::rumbleZoom(kSecondsLevel)}};
        second->setBlock(second->block().replace(int(s.rumbleOffset), int(RumbleParamsRecord::size), levels.toBytes()));
        second->clearRequests();
        ASSERT_TRUE(j.openCard(DeviceType::Corvat));
        j.idle();
        openControllerTab(j, vibration);
        j.idle();
    };
}

// The first's left motor stepped, its write refused late (every sending);
// before the refusal comes, home, the second's card and its first slot's
// vibration tab.
JourneyStep refusedWhileSecondShown(const Second &s)
{
    return {
        .what = "the first's left motor stepped, refused late; the second's vibration tab shown before the refusal",
        .act = [s](Journey &j) {
            const EmulatedDevice *first = j.device(0);
            j.fail(1, 4, Fault::Refuse, 6000, 0);
            j.pressOn(vibration.control, vibration.key);
            for (qint64 waited = 0; first->requestFaultsLeft(1) == 4 && waited < 3000; waited += 50)
                j.shell().settle(50);
            const qint64 out = j.scheduler().now();
            {
                HurriedSteps hurried(j);
                ASSERT_TRUE(j.backHome());
                ASSERT_TRUE(j.openCard(s.kind, Journey::CardButton::Configure, s.card));
                j.idle();
                openControllerTab(j, vibration);
                j.idle();
            }
            ASSERT_LT(j.scheduler().now() - out, 6000) << "the refusal came before the second's page was shown";
            j.shell().settle(12000);
        },
        .outcome = JourneyOutcome::ToldFailure,
        .toldOnce = true,
    };
}

QList<JourneyRow> refusedBesideRows(const Second &s)
{
    const QList<JourneyView> views{
        leftMotorView(QStringLiteral("the second's left motor"), 1, s.leftMotor, true),
        leftMotorView(QStringLiteral("the first's left motor"), 0, leftMotorOf<CorvatModel>, false),
    };
    const QString second = QString::number(kSecondsLevel);
    const QString firsts = QStringLiteral("5");
    JourneyStep refused = refusedWhileSecondShown(s);
    refused.holdsEach = {second, firsts};
    return {
        {QStringLiteral("the first refused late while the second's tab is shown (") + s.emulator + QStringLiteral(")"),
         views,
         {refused,
          {.what = "the second's stick tab shown, then its vibration tab again",
           .act = [](Journey &j) {
               j.click(QStringLiteral("摇杆"));
               j.idle();
               j.click(vibration.tab);
               j.idle();
           },
           .holdsEach = {second, firsts}},
          {.what = "the second's function page left, its first slot opened again",
           .act = [](Journey &j) {
               j.back();
               j.idle();
               openControllerTab(j, vibration);
               j.idle();
           },
           .holdsEach = {second, firsts}},
          {.what = "the second's right motor stepped",
           .act = [s](Journey &j) {
               j.pressOn(QStringLiteral("右马达"), Qt::Key_Left);
               j.idle();
               auto *c = qobject_cast<EmulatedConfigController *>(j.device(1));
               ASSERT_NE(c, nullptr);
               EXPECT_EQ(c->staged().mid(int(s.rumbleOffset), int(RumbleParamsRecord::size)),
                         (RumbleParamsRecord{recordTag, {ControllerFieldValues::rumbleZoom(kSecondsLevel),
                                                         ControllerFieldValues::rumbleZoom(kSecondsLevel - 1)}}
                              .toBytes()))
                   << "the second's write carries its own left motor";
           },
           .holdsEach = {second, firsts}}}},
    };
}

} // namespace

TEST(CorvatBesideRecords, AFirstCorvatsLateRefusalLeavesASecondCorvatsPageAlone)
{
    expectJourneys(firstsVibration(secondCorvat()), refusedBesideRows(secondCorvat()));
}

// The S_Gassin's pages edit a record of their own: a guard.
TEST(CorvatBesideRecords, AFirstCorvatsLateRefusalLeavesAnSGassinsPageAlone)
{
    expectJourneys(firstsVibration(sgassin()), refusedBesideRows(sgassin()));
}
