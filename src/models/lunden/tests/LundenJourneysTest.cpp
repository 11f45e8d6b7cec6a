// The Lunden's journeys: the profile list opened from the home card, the
// first profile's function page, its settings changed through the tabs' own
// widgets, with the emulated controller refusing, silent or unplugged
// between the steps.

#include "support/ControllerTabJourneys.h"

#include "device/CustomConfigRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "models/lunden/emulator/EmulatedLunden.h"

namespace {

// The first slot, "FPS", as the controller holds it.
CustomConfigRecord deviceBlock(Journey &j)
{
    return CustomConfigRecord::fromBytes(j.deviceAs<EmulatedLunden>()->block()).value_or(CustomConfigRecord{});
}

// The left motor starts at the highest level; a step down makes it 4. A
// language change takes the page back to its mapping tab.
const ControllerLevelJourney leftMotor{
    .setting = QStringLiteral("left motor"),
    .tab = QStringLiteral("振动"),
    .control = QStringLiteral("左马达"),
    .profile = QStringLiteral("FPS"),
    .device = [](Journey &j) -> JourneyValue {
        return QString::number(ControllerFieldValues::rumbleLevel(deviceBlock(j).rumble[0].zoomOut[0]));
    },
    .start = QStringLiteral("5"),
    .stepped = QStringLiteral("4"),
};

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("lunden"));
    ASSERT_TRUE(j.openCard(DeviceType::Lunden));
    j.idle();
    openControllerTab(j, leftMotor);
};

} // namespace

TEST(LundenJourneys, Vibration) { expectJourneys(openVibration, controllerLevelRows(leftMotor)); }
