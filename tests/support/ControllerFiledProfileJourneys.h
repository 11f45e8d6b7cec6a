#pragma once

// The journey of a controller's slot filed when a stored profile is loaded
// into it: "Office" is kept on the computer as the first slot was read at
// the start; a setting of the first slot is changed on its tab (its write
// answered on time, or late with the page left before the answer), then
// Office is loaded into that slot. The list files the slot's own profile
// first: it holds what the controller held, the change included, and the
// controller holds Office. Loading the filed profile back into the slot
// gives the controller the change again, so the filed profile is checked
// through the same view of the controller as the change itself.
//
// A family gives its profile page (a ControllerSlotRowsPage) and how its
// store and how its card is reached; each setting is a ControllerSettingJourney whose
// `reopen` reaches the first slot's tab from the profile page.

#include "support/ControllerSettingJourneys.h"
#include "support/FiledProfileJourneys.h"

#include "device/GamepadCustomCommand.h"
#include "gamepad/views/ControllerProfilePageRows.h"

struct ControllerFiledJourney {
    QString emulator;
    DeviceType kind;
    // The name of the first slot's profile on the controller.
    QString profile;
    int lateMs = 600;
    // Sets up what the rows need before the card is opened (macros kept on
    // the computer).
    std::function<void(Journey &)> prepare = {};
};

inline const QString &controllerFiledOffice()
{
    static const QString office = QStringLiteral("Office");
    return office;
}

// The profile page shown, Office stored beside the slots: the first slot as
// the controller held it when the page read it, renamed.
template <class Page> JourneyStart controllerFiledStart(const ControllerFiledJourney &c, typename Page::Store *store)
{
    return [c, store](Journey &j) {
        ASSERT_NE(j.plug(c.emulator), nullptr);
        if (c.prepare)
            c.prepare(j);
        ASSERT_TRUE(j.openCard(c.kind));
        j.idle();
        auto *profiles = j.pageAs<Page>();
        ASSERT_NE(profiles, nullptr);
        ASSERT_FALSE(profiles->currentRows.isEmpty()) << "the slots were not read";
        ASSERT_EQ(profiles->nameOf(profiles->currentRows.at(0)), c.profile);
        store->addOrUpdateConfig(
            ControllerProfileRows::renamed(profiles->currentRows.at(0), controllerFiledOffice()), profiles->storeMode());
        profiles->refreshStoredList();
    };
}

// The stored profile `name` loaded into the first slot from the profile
// page shown, at once: the writes out are not waited for.
template <class Page> void loadStoredIntoFirstSlotAtOnce(Journey &j, const QString &name)
{
    auto *profiles = j.pageAs<Page>();
    ASSERT_NE(profiles, nullptr);
    for (int row = 0; row < profiles->storedRows.size(); ++row)
        if (profiles->nameOf(profiles->storedRows.at(row)) == name)
            return profiles->loadIntoSlot(0, row);
    ADD_FAILURE() << "no stored profile " << name.toStdString() << " listed";
}

// On the profile page: the stored profile `name` loaded into the first slot.
template <class Page> void loadJourneyStoredIntoFirstSlot(Journey &j, const QString &name)
{
    ASSERT_NE(journeyProfilesAgain<Page>(j), nullptr);
    loadStoredIntoFirstSlotAtOnce<Page>(j, name);
}

template <class Page>
QList<JourneyRow> controllerFiledRows(const ControllerFiledJourney &c, const QList<ControllerSettingJourney> &settings)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    const auto loadOffice = [](Journey &j) { loadJourneyStoredIntoFirstSlot<Page>(j, controllerFiledOffice()); };
    const QString profile = c.profile;
    const auto loadFiled = [profile](Journey &j) { loadJourneyStoredIntoFirstSlot<Page>(j, profile); };
    for (const ControllerSettingJourney &s : settings) {
        const JourneyStep changedOnTab{.what = "the first slot's tab, " + s.setting + " changed",
                                       .act = [s](Journey &j) {
                                           s.reopen(j);
                                           j.idle();
                                           s.change(j);
                                       },
                                       .holds = s.changed};
        const QList<JourneyStep> after{
            {.what = "the filed profile loaded back into the slot", .act = loadFiled, .holds = s.changed},
        };
        rows.append({s.setting + QStringLiteral(" changed on the controller, then another profile loaded"), {s.view},
                     QList<JourneyStep>{
                         changedOnTab,
                         {.what = "back to the profiles, Office loaded into the slot", .act = loadOffice,
                          .holds = s.start},
                     } + after});
        // The load asked for, the page left at once for home while the
        // slot's macros are still on their way for the filing: the load is
        // the controller's and the slot is filed all the same.
        const DeviceType kind = c.kind;
        const JourneyStep filedFromHome{.what = "the card again, the filed profile loaded back into the slot",
                                        .act = [kind, loadFiled](Journey &j) {
                                            ASSERT_TRUE(j.openCard(kind));
                                            j.idle();
                                            loadFiled(j);
                                        },
                                        .holds = s.changed};
        rows.append({s.setting + QStringLiteral(" changed on the controller, another profile loaded, the page left at once"),
                     {s.view},
                     {
                         changedOnTab,
                         {.what = "back to the profiles, Office loaded into the slot, home at once",
                          .act = [loadOffice, lateMs = c.lateMs](Journey &j) {
                              // Where the filing reads the slot's macros, their read answers late.
                              j.fail(quint32(GamepadCustomCommand::customReadRecordMacroData), 1, Fault::Late, lateMs);
                              loadOffice(j);
                              ASSERT_TRUE(j.backHome());
                              j.idle();
                          },
                          .holds = s.start},
                         filedFromHome,
                     }});
        const int lateMs = c.lateMs;
        rows.append({s.setting + QStringLiteral(" changed on the controller (answered late), then another profile loaded"),
                     {s.view},
                     QList<JourneyStep>{
                         {.what = "the first slot's tab, " + s.setting + " changed, its answer late; back at once, "
                                  "Office loaded into the slot",
                          .act = [s, lateMs, loadOffice](Journey &j) {
                              s.reopen(j);
                              j.idle();
                              j.fail(s.writeKind, 1, Fault::Late, lateMs);
                              s.change(j);
                              j.back();
                              loadOffice(j);
                          },
                          .holds = s.start, .faultsMet = {s.writeKind}},
                     } + after});
        // The change's answer still out when Office is loaded (and, in the
        // second row, when the page is left for home): the slot is filed
        // as the controller took the change, once it has.
        const auto changedLateThenLoaded = [s, lateMs](bool leave) {
            return [s, lateMs, leave](Journey &j) {
                s.reopen(j);
                j.idle();
                j.fail(s.writeKind, 1, Fault::Late, lateMs);
                s.change(j);
                j.back();
                loadStoredIntoFirstSlotAtOnce<Page>(j, controllerFiledOffice());
                if (leave)
                    ASSERT_TRUE(j.backHome());
            };
        };
        rows.append({s.setting + QStringLiteral(" changed on the controller, another profile loaded before its answer"),
                     {s.view},
                     QList<JourneyStep>{
                         {.what = "the first slot's tab, " + s.setting + " changed, its answer late; back and "
                                  "Office loaded into the slot at once",
                          .act = changedLateThenLoaded(false), .holds = s.start, .faultsMet = {s.writeKind}},
                     } + after});
        rows.append({s.setting + QStringLiteral(" changed on the controller, another profile loaded and the page "
                                                "left before its answer"),
                     {s.view},
                     {
                         {.what = "the first slot's tab, " + s.setting + " changed, its answer late; back, Office "
                                  "loaded into the slot and home at once",
                          .act = changedLateThenLoaded(true), .holds = s.start, .faultsMet = {s.writeKind}},
                         filedFromHome,
                     }});
    }
    return rows;
}
