// The Lunden's journeys: the profile list opened from the home card, the
// current profile's function page, its settings changed through the tabs'
// own widgets, with the emulated controller refusing, silent or unplugged
// between the steps.

#include "support/Journey.h"

#include "device/CustomConfigRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "kit/FunctionBtnView.h"
#include "kit/KSliders.h"
#include "models/lunden/emulator/EmulatedLunden.h"
#include "platform/Localizer.h"

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kWrite = 1; // a configuration piece

// The slot the journeys edit: the first, "FPS".
CustomConfigRecord deviceBlock(Journey &j)
{
    return CustomConfigRecord::fromBytes(j.deviceAs<EmulatedLunden>()->block()).value_or(CustomConfigRecord{});
}

void openTab(Journey &j, const char *tab)
{
    j.click(QStringLiteral("FPS"));
    j.idle();
    j.click(QString::fromUtf8(tab));
}

const JourneyStart openVibration = [](Journey &j) {
    j.plug(QStringLiteral("lunden"));
    ASSERT_TRUE(j.openCard(DeviceType::Lunden));
    j.idle();
    openTab(j, "振动");
};

JourneyValue sliderLevel(Journey &j, const char *name)
{
    if (auto *s = j.findAs<KAbstractSlider>(QString::fromUtf8(name)))
        return QString::number(s->integerValue());
    return std::nullopt;
}

const JourneyView leftMotor{
    .name = QStringLiteral("left motor"),
    .page = [](Journey &j) { return sliderLevel(j, "左马达"); },
    .device = [](Journey &j) -> JourneyValue {
        return QString::number(ControllerFieldValues::rumbleLevel(deviceBlock(j).rumble[0].zoomOut[0]));
    },
};

// The tab bar marks the tab shown, in the language shown.
const JourneyView markedTab{
    .name = QStringLiteral("marked tab"),
    .page = [](Journey &j) -> JourneyValue {
        for (FunctionBtnView *tab : j.all<FunctionBtnView>())
            if (tab->isSelec())
                return tab->textField->text();
        return std::nullopt;
    },
};

void stepLeft(Journey &j, Qt::Key key) { j.pressOn(QString::fromUtf8("左马达"), key); }

// The default block's left motor level in slot 1 (the highest), and one
// below it.
const QString kStart = QStringLiteral("5");
const QString kDown = QStringLiteral("4");

const QList<JourneyRow> vibrationRows = {
    {QStringLiteral("vibration: change, leave, reopen"), {leftMotor}, {
        {.what = "left motor one down", .act = [](Journey &j) { stepLeft(j, Qt::Key_Left); }, .holds = kDown},
        {.what = "back to the list", .act = [](Journey &j) { j.back(); }, .holds = kDown},
        {.what = "reopen the vibration tab", .act = [](Journey &j) { openTab(j, "振动"); }, .holds = kDown},
    }},
    {QStringLiteral("vibration: two quick changes, both refused"), {leftMotor}, {
        {.what = "left motor down twice, both writes refused",
         .act = [](Journey &j) {
             j.fail(kWrite, 2, Fault::Refuse);
             stepLeft(j, Qt::Key_Left);
             stepLeft(j, Qt::Key_Left);
         },
         .outcome = JourneyOutcome::ToldFailure, .holds = kStart},
    }},
    {QStringLiteral("vibration: refused, then accepted"), {leftMotor}, {
        {.what = "left motor down, refused",
         .act = [](Journey &j) { j.fail(kWrite, 1, Fault::Refuse); stepLeft(j, Qt::Key_Left); },
         .outcome = JourneyOutcome::ToldFailure, .holds = kStart},
        {.what = "left motor down again", .act = [](Journey &j) { stepLeft(j, Qt::Key_Left); }, .holds = kDown},
    }},
    {QStringLiteral("vibration: unplugged before the answer"), {leftMotor}, {
        {.what = "left motor down, the controller leaves as the write arrives",
         .act = [](Journey &j) { j.fail(kWrite, 1, Fault::Unplug); stepLeft(j, Qt::Key_Left); },
         .outcome = JourneyOutcome::Settled, .holds = kStart},
    }},
    {QStringLiteral("vibration: language switch"), {leftMotor, markedTab}, {
        {.what = "left motor down", .act = [](Journey &j) { stepLeft(j, Qt::Key_Left); },
         .holdsEach = {kDown, QStringLiteral("Vibration")}},
        // The page goes back to its mapping tab on a language change, and
        // marks it.
        {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
         .holdsEach = {kDown, QStringLiteral("映射")}},
        {.what = "the vibration tab again", .act = [](Journey &j) { j.click(QStringLiteral("振动")); },
         .holdsEach = {kDown, QStringLiteral("振动")}},
        {.what = "left motor up, in Chinese", .act = [](Journey &j) { stepLeft(j, Qt::Key_Right); },
         .holdsEach = {kStart, QStringLiteral("振动")}},
    }},
};

} // namespace

TEST(LundenJourneys, Vibration) { expectJourneys(openVibration, vibrationRows); }

