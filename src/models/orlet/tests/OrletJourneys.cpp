// The Orlet controller's and joystick's stick checks as a user meets them:
// opened from the carousel, walked through the page's own buttons, and
// after each step the page's state compared with the controller's.

#include "support/Journey.h"
#include "support/QuietPageJourneys.h"

#include "kit/Hud.h"
#include "models/orlet/OrletStickCheckPages.h"
#include "models/orlet/emulator/EmulatedOrlet.h"

#include <gtest/gtest.h>

namespace {

using Status = OrletStickCheckPage::JoyStatusEnum;

const char *orletStatusName(Status s)
{
    switch (s) {
    case Status::UnStart: return "not started";
    case Status::Starting: return "running";
    case Status::Finish: return "finished";
    }
    return "";
}

JourneyValue orletPageStatus(Journey &j)
{
    auto *page = j.pageAs<OrletStickCheckPage>();
    if (!page)
        return std::nullopt;
    return QString::fromLatin1(orletStatusName(page->joyStatus));
}

const JourneyView controllerCheckView{
    .name = QStringLiteral("stick check"),
    .page = orletPageStatus,
    // The controller knows only whether it is calibrating.
    .device = [](Journey &j) -> JourneyValue {
        auto *orlet = j.deviceAs<EmulatedOrlet>();
        if (!orlet || !orlet->isPlugged())
            return std::nullopt;
        if (orlet->calibrating())
            return QStringLiteral("running");
        const JourneyValue shown = orletPageStatus(j);
        return shown && *shown != QStringLiteral("running") ? shown : QStringLiteral("not started");
    },
};

// The joystick keeps no state of its own a test could read: its check is
// the page's alone.
const JourneyView joystickCheckView{.name = QStringLiteral("stick check"), .page = orletPageStatus, .device = {}};

void orletStart(Journey &j) { j.click(QStringLiteral("开始校准")); }
// Cancels a run (and confirms "cancel?") or, not running, leaves.
void orletCancel(Journey &j)
{
    j.click(QStringLiteral("取消"));
    if (j.find(QStringLiteral("确认")))
        j.click(QStringLiteral("确认"));
}

// Start, cancel and leave, reopen: the check starts afresh.
JourneyRow orletStartLeaveReopen(const JourneyView &view, const std::function<void(Journey &)> &open)
{
    return {QStringLiteral("start, leave, reopen"), {view}, {
        {.what = "start", .act = orletStart, .holds = "running"},
        {.what = "cancel and leave", .act = orletCancel},
        {.what = "reopen", .act = open, .holds = "not started"},
    }};
}

// A run started, then the device unplugged: the page goes with it, and the
// user is told the device was disconnected (a toast drawn over the home
// page), once. A device plugged back has restarted: the emulators do not
// model that power cycle, so the row ends here.
JourneyRow orletUnpluggedDuringTheCheck(const JourneyView &view)
{
    return {QStringLiteral("unplugged during the check"), {view}, {
        {.what = "start", .act = orletStart, .holds = "running"},
        {.what = "the device leaves",
         .act = [](Journey &j) {
             QStringList told;
             const QMetaObject::Connection watch =
                 QObject::connect(Hud::shared(), &Hud::toastShown, [&told](const QString &m) { told << m; });
             j.unplug();
             j.idle();
             QObject::disconnect(watch);
             EXPECT_EQ(told, QStringList{QStringLiteral("The device was disconnected")});
             EXPECT_FALSE(j.pageAs<OrletStickCheckPage>()) << "the check page stays without its device";
         },
         .outcome = JourneyOutcome::ToldFailure,
         .toldOnce = true},
    }};
}

TEST(OrletJourneys, ControllerStickCheck)
{
    const auto open = [](Journey &j) { ASSERT_TRUE(j.openCard(DeviceType::S_Orlet, Journey::CardButton::Configure)); };
    const QList<JourneyRow> rows = {
        orletStartLeaveReopen(controllerCheckView, open),
        {QStringLiteral("language switch"), {controllerCheckView}, {
            {.what = "start", .act = orletStart, .holds = "running"},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holds = "running"},
            {.what = "cancel in Chinese", .act = orletCancel},
            {.what = "back to English, reopen",
             .act = [open](Journey &j) {
                 j.switchLanguage(QStringLiteral("en"));
                 open(j);
             },
             .holds = "not started"},
        }},
        orletUnpluggedDuringTheCheck(controllerCheckView),
    };
    expectJourneys([open](Journey &j) {
        j.plug(QStringLiteral("orlet"));
        open(j);
    }, rows);
}

// A running check polls every 2 ms, and each step runs the clock until the
// program is idle: the joystick's rows keep one step with a run going each
// (its page shares the controller's texts and language handling, walked
// above).
TEST(OrletJourneys, JoystickStickCheck)
{
    const auto open = [](Journey &j) {
        ASSERT_TRUE(j.openCard(DeviceType::S_OrletJoyStick, Journey::CardButton::Configure));
    };
    const QList<JourneyRow> rows = {
        orletStartLeaveReopen(joystickCheckView, open),
        {QStringLiteral("refused, then accepted"), {joystickCheckView}, {
            {.what = "start with the stick off centre",
             .act = [](Journey &j) {
                 j.deviceAs<EmulatedOrletJoystick>()->stickCentred = false;
                 orletStart(j);
             },
             .holds = "not started"},
            {.what = "centred, start",
             .act = [](Journey &j) {
                 j.deviceAs<EmulatedOrletJoystick>()->stickCentred = true;
                 orletStart(j);
             },
             .holds = "running"},
        }},
        orletUnpluggedDuringTheCheck(joystickCheckView),
    };
    expectJourneys([open](Journey &j) {
        j.plug(QStringLiteral("orlet-joystick"));
        open(j);
    }, rows);
}

// The controller's and the joystick's pages shown, relabelled, reopened:
// nothing either holds is written (the stick check's pages only read the
// sticks until the user starts a check).
TEST(OrletJourneys, ShowingThePagesWritesNothing)
{
    struct Family {
        const char *emulator;
        DeviceType kind;
    };
    for (const Family &f : {Family{"orlet", DeviceType::S_Orlet}, Family{"orlet-joystick", DeviceType::S_OrletJoyStick}}) {
        SCOPED_TRACE(f.emulator);
        const auto openOn = [f](Journey::CardButton button) {
            return [f, button](Journey &j) {
                ASSERT_TRUE(j.openCard(f.kind, button));
                j.idle();
            };
        };
        expectJourneys([f](Journey &j) { ASSERT_NE(j.plug(QString::fromLatin1(f.emulator)), nullptr); },
                       quietPageRows({
                           {.name = QStringLiteral("stick check"),
                            .open =
                                [openOn](Journey &j) {
                                    openOn(Journey::CardButton::Configure)(j);
                                    ASSERT_NE(j.pageAs<OrletStickCheckPage>(), nullptr);
                                },
                            .leave = orletCancel},
                           {.name = QStringLiteral("firmware"), .open = openOn(Journey::CardButton::Firmware)},
                       }));
    }
}

} // namespace

