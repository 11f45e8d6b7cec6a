// The SGassin's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing or unplugged between the
// steps.

#include "support/ControllerTabJourneys.h"

#include "gamepad/SlotFieldWriter.h"
#include "models/gassin/SGassinModel.h"
#include "models/gassin/emulator/EmulatedGassin.h"

namespace {

// What the controller runs with: the pieces written (the function page
// saves them when it is left).
const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("Shooter"),
    .device = [](Journey &j) -> JourneyValue {
        const auto model = SGassinModel::fromBytes(j.deviceAs<EmulatedGassin>()->staged());
        if (!model || model->rumble.isEmpty())
            return QStringLiteral("(unreadable block)");
        return QString::number(ControllerFieldValues::rumbleLevel(model->rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("sgassin"));
    ASSERT_TRUE(j.openCard(DeviceType::S_Gassin));
    j.idle();
    openControllerTab(j, leftMotor);
};

} // namespace

TEST(SGassinJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
