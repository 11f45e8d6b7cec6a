#pragma once

// The journey of a stored profile edited off the controller, then loaded:
// a profile "Office" kept on the computer with the controller's first-slot
// motors, opened from the profile page's list, its left motor stepped down
// on the vibration tab (the controller and the store keep theirs until the
// page is left; then the store has it), loaded into the first slot (the
// controller has it), that slot opened. A family gives its profile page
// type, how Office is stored and read back, and what the controller holds.

#include "support/ControllerTabJourneys.h"

#include "device/KData.h"

template <class ProfilePage> struct StoredProfileJourney {
    QString emulator;
    DeviceType kind;
    // The vibration tab and its left motor slider.
    ControllerLevelJourney motor;
    // Stores Office, its motors as the controller's first slot has them.
    std::function<void(Journey &)> storeOffice;
    // Office's left motor level as stored (none: Office is not stored).
    std::function<JourneyValue()> storedOfficeLevel;
};

template <class ProfilePage> JourneyStart storedProfileStart(const StoredProfileJourney<ProfilePage> &s)
{
    return [s](Journey &j) {
        ASSERT_NE(j.plug(s.emulator), nullptr);
        ASSERT_TRUE(j.openCard(s.kind));
        j.idle();
        // Stored behind the page's back, the list is read again.
        auto *profiles = j.pageAs<ProfilePage>();
        ASSERT_NE(profiles, nullptr);
        s.storeOffice(j);
        profiles->refreshStoredList();
    };
}

template <class ProfilePage> QList<JourneyRow> storedProfileRows(const StoredProfileJourney<ProfilePage> &s)
{
    const auto shown = [s](Journey &j) -> JourneyValue {
        if (auto *slider = j.findAs<KAbstractSlider>(s.motor.control))
            return QString::number(slider->integerValue());
        return std::nullopt;
    };
    // Office as its page shows it while it is not in a slot.
    const JourneyView officeMotor{
        .name = QStringLiteral("left motor of Office shown"),
        .page = [shown](Journey &j) { return KSaveKeyData::shared().isNeedSync ? std::nullopt : shown(j); },
    };
    // The store takes the page's changes when the page is left.
    const JourneyView storedOfficeMotor{
        .name = QStringLiteral("left motor of Office stored"),
        .stored = [s]([[maybe_unused]] Journey &j) { return s.storedOfficeLevel(); },
    };
    // The first slot as the controller holds it, and the page where it
    // talks to the controller.
    const JourneyView slotMotor{
        .name = QStringLiteral("left motor of the first slot"),
        .page = [shown](Journey &j) { return KSaveKeyData::shared().isNeedSync ? shown(j) : std::nullopt; },
        .device = s.motor.device,
    };
    const auto openVibrationOf = [s](Journey &j, bool slot) {
        auto *profiles = j.pageAs<ProfilePage>();
        ASSERT_NE(profiles, nullptr);
        if (slot)
            profiles->currentRowClicked(true, 0);
        else
            profiles->listRowClicked(true, 0);
        j.idle();
        j.click(s.motor.tab);
        j.idle();
        ASSERT_NE(j.findAs<KAbstractSlider>(s.motor.control), nullptr);
    };
    const QString start = s.motor.start;
    const QString stepped = s.motor.stepped;
    return {
        {"stored profile edited off the controller, then loaded into a slot",
         {officeMotor, storedOfficeMotor, slotMotor},
         {
             {.what = "Office opened from the list, the left motor a step down",
              .act =
                  [s, openVibrationOf](Journey &j) {
                      openVibrationOf(j, false);
                      j.pressOn(s.motor.control, s.motor.key);
                  },
              .holdsEach = {stepped, start, start}},
             {.what = "back to the list", .act = [](Journey &j) { j.back(); },
              .holdsEach = {std::nullopt, stepped, start}},
             {.what = "Office loaded into the first slot",
              .act = [](Journey &j) { j.pageAs<ProfilePage>()->loadIntoSlot(0, 0); },
              .holdsEach = {std::nullopt, std::nullopt, stepped}},
             {.what = "the first slot opened", .act = [openVibrationOf](Journey &j) { openVibrationOf(j, true); },
              .holdsEach = {std::nullopt, std::nullopt, stepped}},
         }},
    };
}
