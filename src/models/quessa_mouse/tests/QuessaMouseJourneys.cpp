// The QuessaMouse's journeys: its idle-sleep time on the settings tab of
// the main page, opened from the carousel, on the cable and through the
// dongle, walked through the page's own widgets and checked after each step
// against the emulated mouse.

#include "support/Journey.h"

#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"

#include <gtest/gtest.h>

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kSetSleep = 0x0007;

// The sleep choices as their string-table keys, whatever the language.
QString quessaSleepKey(int index)
{
    const auto &options = QuessaMouseSettingsView::sleepOptions();
    return index >= 0 && index < options.size() ? QString::fromUtf8(options.at(index).first) : QString();
}

void quessaOpenSettings(Journey &j, DeviceType kind)
{
    ASSERT_TRUE(j.openCard(kind, Journey::CardButton::Configure));
    j.click(QStringLiteral("设置"));
}

void quessaChooseSleep(Journey &j, const char *option)
{
    j.click(QStringLiteral("闲置休眠时间"));
    j.click(QString::fromUtf8(option));
}

void quessaLeave(Journey &j) { j.click(QStringLiteral("所有设备")); }

const JourneyView quessaSleepView{
    .name = QStringLiteral("idle sleep"),
    .page = [](Journey &j) -> JourneyValue {
        auto *dropdown = j.findAs<QuessaMouseDropdownButton>(QStringLiteral("sleepDropdown"));
        if (!dropdown)
            return std::nullopt;
        return quessaSleepKey(dropdown->selectedIndex);
    },
    .device = [](Journey &j) -> JourneyValue {
        auto *mouse = j.deviceAs<EmulatedQuessaMouse>();
        if (!mouse || mouse->profiles.isEmpty())
            return std::nullopt;
        return quessaSleepKey(QuessaMouseSettingsView::sleepOptionIndex(mouse->profiles[mouse->activeProfile].sleep));
    },
};

QList<JourneyRow> quessaSleepRows(DeviceType kind)
{
    const auto reopen = [kind](Journey &j) { quessaOpenSettings(j, kind); };
    return {
        {QStringLiteral("change, leave, reopen"), {quessaSleepView}, {
            {.what = "choose 10 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "10 分钟"); }, .holds = "10 分钟"},
            {.what = "leave", .act = quessaLeave, .holds = "10 分钟"},
            {.what = "reopen", .act = reopen, .holds = "10 分钟"},
        }},
        {QStringLiteral("two quick changes both refused"), {quessaSleepView}, {
            {.what = "choose 10, then 20 minutes, both refused",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 2, Fault::Refuse);
                 quessaChooseSleep(j, "10 分钟");
                 quessaChooseSleep(j, "20 分钟");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "5 分钟"},
        }},
        {QStringLiteral("refused, then accepted"), {quessaSleepView}, {
            {.what = "choose 10 minutes, refused",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 1, Fault::Refuse);
                 quessaChooseSleep(j, "10 分钟");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "5 分钟"},
            {.what = "choose 20 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "20 分钟"); }, .holds = "20 分钟"},
        }},
        {QStringLiteral("unplugged mid-write"), {quessaSleepView}, {
            {.what = "choose 10 minutes, the mouse leaves",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 1, Fault::Unplug);
                 quessaChooseSleep(j, "10 分钟");
             },
             .holds = "5 分钟"},
            {.what = "plugged back, reopened",
             .act = [reopen](Journey &j) {
                 j.replug();
                 j.idle();
                 reopen(j);
             },
             .holds = "5 分钟"},
        }},
        {QStringLiteral("language switch"), {quessaSleepView}, {
            {.what = "choose 30 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "30 分钟"); }, .holds = "30 分钟"},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holds = "30 分钟"},
            {.what = "choose 1 minute in Chinese", .act = [](Journey &j) { quessaChooseSleep(j, "1 分钟"); },
             .holds = "1 分钟"},
            {.what = "back to English", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); },
             .holds = "1 分钟"},
        }},
    };
}

TEST(QuessaMouseJourneys, IdleSleepOnTheCable)
{
    expectJourneys([](Journey &j) {
        // The QuessaMouse group is matched only where hidden devices are shown.
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse"));
        quessaOpenSettings(j, DeviceType::S_QuessaMouse);
    }, quessaSleepRows(DeviceType::S_QuessaMouse));
}

TEST(QuessaMouseJourneys, IdleSleepThroughTheDongle)
{
    QList<JourneyRow> rows = quessaSleepRows(DeviceType::S_QuessaMouse);
    for (JourneyRow &row : rows)
        row.disabled = QStringLiteral("the dongle's card opens no configuration page yet (its Configure button is "
                                      "being added with the dongle card)");
    expectJourneys([](Journey &j) {
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse-dongle"));
        quessaOpenSettings(j, DeviceType::S_QuessaMouseDongle);
    }, rows);
}

} // namespace
