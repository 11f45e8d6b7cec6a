#pragma once

// The journeys of one setting on a controller's function page, whatever
// widget changes it (a key chosen for a key, a range knob stepped, an
// effect picked from a list): change, leave, reopen; two quick changes both
// refused; one refused then one accepted; the controller unplugged as the
// write arrives; a language switch on the tab. A family gives how the tab
// is reached again, the user's two changes and the view of the setting.
// The settings of the shared stick, trigger, mapping and vibration tabs are
// declared in ControllerWidgetJourneys.h, those of the lighting and motion
// tabs in ControllerLightMotionJourneys.h.

#include "support/ControllerTabJourneys.h"
#include "support/OutlivingJourneys.h"

#include "kit/KSelectButtons.h"

struct ControllerSettingJourney {
    QString setting; // the name the rows carry ("Key A")
    QString tab;     // the tab's title key, as the tab bar marks it
    JourneyView view;
    QString start;   // what the controller starts with
    QString changed; // after `change`
    std::function<void(Journey &)> change;
    std::function<void(Journey &)> changeOther;
    // Back to `start` (the last step of the language row, in Chinese), or
    // to `undone` when set (a start the user cannot choose again).
    std::function<void(Journey &)> undo;
    QString undone = {};
    // From the page Back leads to, the tab again.
    std::function<void(Journey &)> reopen;
    quint32 writeKind = 1; // the request a change begins with
};

// From the profile list, the function page of `profile` on `tab`.
inline std::function<void(Journey &)> reopenTab(const QString &profile, const QString &tab)
{
    return [profile, tab](Journey &j) { openControllerTab(j, {.tab = tab, .profile = profile}); };
}

// Opens the list under the select button named `button` and clicks the
// entry shown as `entry`.
inline std::function<void(Journey &)> chooseFromList(const QString &button, const QString &entry)
{
    return [button, entry](Journey &j) {
        auto *b = j.findAs<KSelectButton>(button);
        ASSERT_NE(b, nullptr) << "no select button " << button.toStdString();
        j.click(b);
        j.click(entry);
    };
}

// The title a select button shows, as its number among `titleKeys` (from
// `first` on); the title itself when it is none of them.
inline JourneyValue selectedNumber(Journey &j, const QString &button, const QStringList &titleKeys, int first)
{
    auto *b = j.findAs<KSelectButton>(button);
    if (!b)
        return std::nullopt;
    for (int i = 0; i < titleKeys.size(); ++i)
        if (b->textField->text() == L(titleKeys[i]))
            return QString::number(first + i);
    return b->textField->text();
}

// A level of the shared tabs (a vibration motor) as such a setting.
inline ControllerSettingJourney levelSetting(const ControllerLevelJourney &c)
{
    const Qt::Key back = c.key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    return {
        .setting = c.setting,
        .tab = c.tab,
        .view = controllerLevelView(c),
        .start = c.start,
        .changed = c.stepped,
        .change = [c](Journey &j) { j.pressOn(c.control, c.key); },
        .changeOther = [c](Journey &j) { j.pressOn(c.control, c.key); },
        .undo = [c, back](Journey &j) { j.pressOn(c.control, back); },
        .reopen = reopenTab(c.profile, c.tab),
        .writeKind = c.writeKind,
    };
}

inline QList<JourneyRow> controllerSettingRows(const ControllerSettingJourney &c)
{
    using Fault = EmulatedDevice::RequestFault;
    const auto faulted = [](quint32 kind, Fault fault, int count, std::function<void(Journey &)> act) {
        return [=](Journey &j) {
            j.fail(kind, count, fault);
            act(j);
        };
    };
    const auto twice = [c](Journey &j) {
        c.change(j);
        c.changeOther(j);
    };
    return {
        {c.setting + QStringLiteral(": change, leave, reopen"), {c.view}, {
            {.what = "change", .act = c.change, .holds = c.changed},
            {.what = "back", .act = [](Journey &j) { j.back(); }, .holds = c.changed},
            {.what = "reopen the tab", .act = c.reopen, .holds = c.changed},
        }},
        {c.setting + QStringLiteral(": two quick changes, both refused"), {c.view}, {
            {.what = "two changes, both writes refused", .act = faulted(c.writeKind, Fault::Refuse, 2, twice),
             .outcome = JourneyOutcome::ToldFailure, .holds = c.start},
        }},
        {c.setting + QStringLiteral(": refused, then accepted"), {c.view}, {
            {.what = "change, refused", .act = faulted(c.writeKind, Fault::Refuse, 1, c.change),
             .outcome = JourneyOutcome::ToldFailure, .holds = c.start},
            {.what = "the same change again", .act = c.change, .holds = c.changed},
        }},
        {c.setting + QStringLiteral(": unplugged before the answer"), {c.view}, {
            {.what = "change, the controller leaves as the write arrives",
             .act = faulted(c.writeKind, Fault::Unplug, 1, c.change), .outcome = JourneyOutcome::Settled,
             .holds = c.start},
        }},
        {c.setting + QStringLiteral(": language switch"), {c.view, markedTabView()}, {
            {.what = "change", .act = c.change, .holdsEach = {c.changed, L(c.tab)}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {c.changed, c.tab}},
            {.what = "undo, in Chinese", .act = c.undo,
             .holdsEach = {c.undone.isEmpty() ? c.start : c.undone, c.tab}},
        }},
    };
}

// A setting as a write that may outlive its tab.
inline OutlivingSetting outlivingSetting(const ControllerSettingJourney &c)
{
    return {.view = c.view, .start = c.start, .changed = c.changed, .change = c.change, .writeKind = c.writeKind};
}

// The journeys of a write outliving its tab (OutlivingJourneys.h): the
// setting `a` alone, or `a` and then `b` of the same tab; the tab reached
// again from the controller's card as `a` says.
inline QList<JourneyRow> controllerOutlivingRows(DeviceType kind, const ControllerSettingJourney &a,
                                                 const std::optional<ControllerSettingJourney> &b = std::nullopt,
                                                 QHash<OutlivingRow, QString> disabled = {}, int lateMs = 600,
                                                 QList<OutlivingBeside> besides = {})
{
    OutlivingJourney o{
        .name = b ? a.setting + QStringLiteral(" and ") + b->setting : a.setting,
        .kind = kind,
        .first = outlivingSetting(a),
        .reopen = a.reopen,
        .lateMs = lateMs,
        .disabled = std::move(disabled),
        .leavingRows = true,
        .besides = std::move(besides),
    };
    if (b)
        o.second = outlivingSetting(*b);
    return outlivingRows(o);
}

// `b` changed while the write of `a` is out, answered `lateMs` late, and
// the carousel turned to the controller `beside` (an emulator) meanwhile
// (queuedBesideRows()): both writes reach the first controller, the one
// beside receives none.
inline QList<JourneyRow> controllerQueuedBesideRows(DeviceType kind, const ControllerSettingJourney &a,
                                                    const ControllerSettingJourney &b, const QString &beside,
                                                    int lateMs = 2450)
{
    return queuedBesideRows({
        .name = a.setting + QStringLiteral(" and ") + b.setting,
        .kind = kind,
        .first = outlivingSetting(a),
        .second = outlivingSetting(b),
        .reopen = a.reopen,
        .lateMs = lateMs,
        .queuedBeside = beside,
    });
}

// The writes of `a` and `b` of one tab answered after their time-out
// (timeOutRows()); `savesEachWrite`: the save command follows each write;
// `readKind`: the request the setting is read back with.
inline QList<JourneyRow> controllerTimeOutRows(DeviceType kind, const ControllerSettingJourney &a,
                                               const ControllerSettingJourney &b, bool savesEachWrite = true,
                                               quint32 readKind = 2)
{
    return timeOutRows({.name = a.setting + QStringLiteral(" then ") + b.setting,
                        .kind = kind,
                        .first = outlivingSetting(a),
                        .second = outlivingSetting(b),
                        .reopen = a.reopen},
                       {.saveKind = savesEachWrite ? 6u : 0u, .readKind = readKind});
}

// A setting whose write waits for the user's pause (a range), then the
// language switched, Back, home or another tab (the mapping tab) at once
// (waitingChangeRows()): the change reaches the controller and the tab
// reopened shows it.
inline QList<JourneyRow> controllerWaitingRows(DeviceType kind, const ControllerSettingJourney &c)
{
    const OutlivingJourney o{.name = c.setting, .kind = kind, .first = outlivingSetting(c), .reopen = c.reopen};
    const AtOnce home{QStringLiteral("home"), [o](Journey &j) { goHomeOutliving(j, o); }};
    const AtOnce otherTab{QStringLiteral("another tab"), [](Journey &j) { j.click(QStringLiteral("映射")); }};
    return waitingChangeRows(o, {languageSwitchedAtOnce(), leftAtOnce(o), home, otherTab});
}

// A control that shows what a read of the controller answers (a request of
// `readKind` sent as its tab is shown), changed by the user while that read
// is out: the read's late answer never puts back what the user chose, on
// the page or on the controller.
inline QList<JourneyRow> controllerReadThenEditRows(const ControllerSettingJourney &c, quint32 readKind,
                                                    int lateMs = 600)
{
    using Fault = EmulatedDevice::RequestFault;
    return {
        {c.setting + QStringLiteral(": changed while its read is out"), {c.view}, {
            {.what = "the tab shown again, its read answered late; changed before the answer",
             .act = [c, readKind, lateMs](Journey &j) {
                 j.fail(readKind, 1, Fault::Late, lateMs);
                 // The user does not wait for the read.
                 struct Keep {
                     Journey &j;
                     qint64 limit;
                     ~Keep() { j.idleLimitMs = limit; }
                 } keep{j, std::exchange(j.idleLimitMs, 100)};
                 j.back();
                 c.reopen(j);
                 c.change(j);
             },
             .holds = c.changed, .faultsMet = {readKind}},
            {.what = "back, the tab reopened", .act = [c](Journey &j) {
                 j.back();
                 c.reopen(j);
             }, .holds = c.changed},
        }},
    };
}

// Loads the stored profile Office into the first slot of the profile page
// shown.
template <class ProfilePage> void loadOfficeIntoFirstSlot(Journey &j)
{
    auto *profiles = j.pageAs<ProfilePage>();
    ASSERT_NE(profiles, nullptr);
    for (int row = 0; row < profiles->storedRows.size(); ++row)
        if (profiles->storedRows.at(row).fileName.text() == QStringLiteral("Office"))
            return profiles->loadIntoSlot(0, row);
    ADD_FAILURE() << "no stored profile Office listed";
}

// The first slot's profile as the profile page lists it and as the
// controller holds it (`held`).
template <class ProfilePage> JourneyView firstSlotView(std::function<JourneyValue(Journey &)> held)
{
    return {
        .name = QStringLiteral("the first slot's profile"),
        .page = [](Journey &j) -> JourneyValue {
            auto *profiles = j.pageAs<ProfilePage>();
            if (!profiles || profiles->currentRows.isEmpty())
                return std::nullopt;
            return profiles->currentRows.first().fileName.text();
        },
        .device = std::move(held),
    };
}

// From the profile page, the first slot's function page on `tab`.
template <class ProfilePage> std::function<void(Journey &)> openFirstSlotOn(const QString &tab)
{
    return [tab](Journey &j) {
        auto *profiles = j.pageAs<ProfilePage>();
        ASSERT_NE(profiles, nullptr);
        profiles->currentRowClicked(true, 0);
        j.idle();
        j.click(tab);
        j.idle();
    };
}

// `first` changed on the first slot's `tab` with its answer late; back on
// the profile page Office (stored to hold `first`'s change) loaded into
// the first slot, the load waiting behind it; home, the carousel turned to
// the controller `beside` and back (queuedBesideRows()): the load reaches
// the first controller, the one beside receives nothing. `held`: the
// first slot's profile as the controller holds it.
template <class ProfilePage>
QList<JourneyRow> queuedLoadRows(DeviceType kind, const OutlivingSetting &first, const QString &tab,
                                 std::function<JourneyValue(Journey &)> held, const QString &beside)
{
    OutlivingJourney o{
        .name = first.view.name + QStringLiteral(", then Office loaded"),
        .kind = kind,
        .first = first,
        .second = OutlivingSetting{.view = firstSlotView<ProfilePage>(std::move(held)),
                                   .start = QStringLiteral("Shooter"),
                                   .changed = QStringLiteral("Office"),
                                   .change = [](Journey &j) {
                                       j.back();
                                       loadOfficeIntoFirstSlot<ProfilePage>(j);
                                   },
                                   .writeKind = 1},
        .reopen = openFirstSlotOn<ProfilePage>(tab),
        .lateMs = 2450,
        .queuedBeside = beside,
    };
    QList<JourneyRow> rows = queuedBesideRows(o);
    // (Unplugged, the load ends with its controller: the carousel row alone.)
    rows.removeIf([](const JourneyRow &r) { return r.name.contains(QStringLiteral("unplugged")); });
    return rows;
}

// Office (kept on the computer) loaded into the first slot "Shooter" while
// the controller answers late or refuses late, the profile page left at
// once for home: the load is the controller's and runs to its end, or its
// refusal is told on the page shown. `held` is the name of the first slot
// the controller keeps.
template <class ProfilePage>
QList<JourneyRow> loadOutlivingRows(DeviceType kind, std::function<JourneyValue(Journey &)> held)
{
    const JourneyView firstSlot = firstSlotView<ProfilePage>(std::move(held));
    const OutlivingJourney load{
        .name = QStringLiteral("load"),
        .kind = kind,
        .first = {.view = firstSlot,
                  .start = QStringLiteral("Shooter"),
                  .changed = QStringLiteral("Office"),
                  .change = loadOfficeIntoFirstSlot<ProfilePage>,
                  .writeKind = 1},
        .reopen = [](Journey &j) { j.idle(); },
        .leave = [](Journey &j) { ASSERT_TRUE(j.backHome()); },
        .without = {OutlivingRow::CarouselTurned, OutlivingRow::FirstRefused, OutlivingRow::SecondRefused,
                    OutlivingRow::LanguageSwitched, OutlivingRow::UnpluggedReplugged, OutlivingRow::AnotherPlugged,
                    OutlivingRow::RefusedLateTabShown},
    };
    return outlivingRows(load);
}
