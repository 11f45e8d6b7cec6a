#pragma once

// The quiet-page rows (support/QuietPageJourneys.h) of a controller with a
// profile list: the list opened from the home card, the function page of
// the controller's first slot and of the first stored profile with each of
// their tabs, and the firmware page. The tabs are the family's, in the
// order its bar shows them; opening the function page checks the bar shows
// exactly those, so a tab added later is not left out of the walk.
//
//     expectJourneys(start, controllerQuietPages<LundenConfigVC, LundenFunctionVC>(
//         {.kind = DeviceType::Lunden, .tabs = {FunctionType::lundenMapping, ...}}));

#include "support/QuietPageJourneys.h"

#include "device/DeviceType.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/FunctionBtnView.h"

struct ControllerQuietFamily {
    DeviceType kind = DeviceType::Lunden;
    // The function page's tabs, as its bar shows them.
    QList<FunctionType> tabs = {};
    // The card's button that opens the profile list.
    Journey::CardButton configure = Journey::CardButton::Configure;
    // Whether the firmware page is walked too (the card offers it).
    bool firmware = true;
    // Stores a profile for the list to offer, called with the list shown
    // (its store may depend on the platform the list was opened for); none:
    // no stored profile is walked.
    std::function<void()> storeProfile = {};
};

// A tab's name in the rows.
inline QString quietTabName(FunctionType t)
{
    switch (t) {
    case FunctionType::lundenMapping:
        return QStringLiteral("mapping");
    case FunctionType::lundenJoy:
        return QStringLiteral("sticks");
    case FunctionType::lundenTrigger:
        return QStringLiteral("triggers");
    case FunctionType::lundenVibration:
        return QStringLiteral("vibration");
    case FunctionType::lundenMacro:
    case FunctionType::macro:
        return QStringLiteral("macros");
    case FunctionType::light:
        return QStringLiteral("lights");
    case FunctionType::gyroscope:
        return QStringLiteral("motion");
    case FunctionType::SOCD:
        return QStringLiteral("SOCD");
    default:
        return QString::number(int(t));
    }
}

// The tabs of a function page `Page` (a FunctionPageWithBar), each shown by
// a click on its button.
template <class Page> QList<std::pair<QString, std::function<void(Journey &)>>> quietFunctionTabs(QList<FunctionType> tabs)
{
    QList<std::pair<QString, std::function<void(Journey &)>>> shown;
    for (const FunctionType t : tabs)
        shown.append({quietTabName(t), [t](Journey &j) {
                          auto *f = j.pageAs<Page>();
                          ASSERT_NE(f, nullptr);
                          FunctionBtnView *button = f->topView->button(t);
                          ASSERT_NE(button, nullptr) << quietTabName(t).toStdString();
                          j.click(button);
                          j.idle();
                          ASSERT_EQ(f->functionType, t) << quietTabName(t).toStdString();
                      }});
    return shown;
}

// Opens the function page `Page` and checks its bar shows `tabs`.
template <class Page> void expectQuietTabs(Journey &j, const QList<FunctionType> &tabs)
{
    auto *f = j.pageAs<Page>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->topView->tabs(), tabs);
}

template <class Profiles, class Function> QList<JourneyRow> controllerQuietPages(const ControllerQuietFamily &c)
{
    const auto openProfiles = [c](Journey &j) {
        ASSERT_TRUE(j.openCard(c.kind, c.configure));
        j.idle();
        ASSERT_NE(j.pageAs<Profiles>(), nullptr);
    };
    const auto openRow = [c, openProfiles](bool slot) {
        return [c, openProfiles, slot](Journey &j) {
            openProfiles(j);
            auto *profiles = j.pageAs<Profiles>();
            ASSERT_NE(profiles, nullptr);
            if (slot)
                profiles->currentRowClicked(true, 0);
            else {
                c.storeProfile();
                profiles->refreshStoredList();
                ASSERT_FALSE(profiles->storedRows.isEmpty()) << "no stored profile listed";
                profiles->listRowClicked(true, 0);
            }
            j.idle();
            expectQuietTabs<Function>(j, c.tabs);
        };
    };
    QList<QuietPage> pages{
        {.name = QStringLiteral("profiles"), .open = openProfiles},
        {.name = QStringLiteral("the first slot"), .open = openRow(true), .tabs = quietFunctionTabs<Function>(c.tabs)},
    };
    if (c.storeProfile)
        pages.append({.name = QStringLiteral("a stored profile"),
                      .open = openRow(false),
                      .tabs = quietFunctionTabs<Function>(c.tabs)});
    if (c.firmware)
        pages.append({.name = QStringLiteral("firmware"), .open = [c](Journey &j) {
                          ASSERT_TRUE(j.openCard(c.kind, Journey::CardButton::Firmware));
                          j.idle();
                      }});
    return quietPageRows(pages);
}
