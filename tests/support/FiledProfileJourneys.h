#pragma once

// The journey of the device's own profile filed when another is applied:
// a setting changed on the device's own profile (each kind of setting the
// device's pages change), the profile page shown again, then a profile
// kept on the computer applied. What the list files for the device's
// profile is what the device held then, the change included, and nothing
// failed on the way.
//
// A family says how its own profile's page is reached, how the stored
// profile is applied from there, and, per setting, how it is changed and
// how the filed profile holds it (as text).

#include "support/Journey.h"
#include "support/KeyMapJourneys.h"
#include "support/KeyboardLightJourneys.h"

#include "device/GlobalTool.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardStores.h"

#include <functional>
#include <optional>

struct FiledProfileSetting {
    QString name;
    // The tab of the device's page where it is changed (in the family's
    // own numbering; -1: the page has no tabs).
    int tab = -1;
    // On the page of the device's own profile (the family's `openOwn`).
    std::function<void(Journey &)> change;
    // What the filed profile holds for it afterwards.
    QString changed;
    // The setting as the device's filed profile holds it (none while the
    // device's profile is not filed).
    std::function<JourneyValue(Journey &)> filed;
    // The setting as the device holds it, and what it holds once the
    // stored profile is applied (no device view: the rows check the filed
    // profile only).
    std::function<JourneyValue(Journey &)> held = {};
    QString applied = {};
    // The request that writes the change: a second row answers it late,
    // the user going back and applying the stored profile meanwhile (none:
    // no such row).
    std::optional<quint32> writeKind = {};
    int lateMs = 600;
};

struct FiledProfileJourney {
    // From where the start left the user: the page of the device's own
    // profile that changes the setting (on its `tab`, where the page has
    // tabs).
    std::function<void(Journey &, const FiledProfileSetting &)> openOwn;
    // From that page: the profile page again, a stored profile applied.
    std::function<void(Journey &)> applyStored;
    // The same without waiting for anything: back, and at once the stored
    // profile applied, or a new profile created (none: no such rows). The
    // rows of a setting answered late then file what the device held once
    // the change's write ended.
    std::function<void(Journey &)> applyStoredAtOnce = {};
    std::function<void(Journey &)> createAtOnce = {};
};

inline QList<JourneyRow> filedProfileRows(const FiledProfileJourney &o, const QList<FiledProfileSetting> &settings)
{
    QList<JourneyRow> rows;
    for (const FiledProfileSetting &s : settings) {
        QList<JourneyView> views{{.name = s.name + QStringLiteral(" as filed"), .stored = s.filed}};
        QList<JourneyValue> changedEach{std::nullopt}, appliedEach{s.changed};
        if (s.held) {
            views.append({.name = s.name + QStringLiteral(" on the device"), .device = s.held});
            changedEach.append(s.changed);
            appliedEach.append(s.applied);
        }
        rows.append({s.name + QStringLiteral(" changed on the device, then another profile applied"), views, {
            {.what = "the device's own profile opened, " + s.name + " changed",
             .act = [o, s](Journey &j) {
                 o.openOwn(j, s);
                 j.idle();
                 s.change(j);
             }, .holdsEach = changedEach},
            {.what = "back to the profiles, a stored profile applied", .act = o.applyStored, .holdsEach = appliedEach},
        }});
        if (!s.writeKind)
            continue;
        rows.append({s.name + QStringLiteral(" changed on the device (answered late), then another profile applied"),
                     views, {
            {.what = "the device's own profile opened, " + s.name + " changed, its answer late; at once back to "
                     "the profiles, a stored profile applied",
             .act = [o, s](Journey &j) {
                 o.openOwn(j, s);
                 j.idle();
                 j.fail(*s.writeKind, 1, EmulatedDevice::RequestFault::Late, s.lateMs);
                 s.change(j);
                 o.applyStored(j);
             }, .holdsEach = appliedEach, .faultsMet = {*s.writeKind}},
        }});
        const QList<std::pair<QString, std::function<void(Journey &)>>> atOnce{
            {QStringLiteral("another profile applied"), o.applyStoredAtOnce},
            {QStringLiteral("a new profile created"), o.createAtOnce},
        };
        for (const auto &[what, then] : atOnce) {
            if (!then)
                continue;
            // The device then holds what was applied or created; only the
            // filed profile is compared.
            rows.append({s.name + QStringLiteral(" changed on the device (answered late), at once ") + what,
                         {views.first()}, {
                {.what = "the device's own profile opened, " + s.name + " changed, its answer late; back and at "
                         "once " + what,
                 .act = [o, s, then](Journey &j) {
                     o.openOwn(j, s);
                     j.idle();
                     j.fail(*s.writeKind, 1, EmulatedDevice::RequestFault::Late, s.lateMs);
                     s.change(j);
                     then(j);
                 }, .holds = s.changed, .faultsMet = {*s.writeKind}},
            }});
        }
    }
    return rows;
}

// From a device's function page (or its profile page): the profile page
// (`Page`) shown, once the program is idle.
template <class Page> Page *journeyProfilesAgain(Journey &j)
{
    if (!j.pageAs<Page>())
        j.back();
    j.idle();
    return j.pageAs<Page>();
}

// --- Keyboards (the configuration block of KeyboardMappingInfo) ---------

// From a keyboard's function page: its profile page (`Page`) again, the
// stored profile `name` applied from its list.
template <class Page> void applyJourneyListedProfile(Page *profiles, const QString &name)
{
    ASSERT_NE(profiles, nullptr);
    for (int row = 0; row < profiles->listRows.size(); ++row)
        if (GlobalTool::utf16BigEndianString(profiles->listRows.at(row).profileName).remove(QChar(0)) == name)
            return profiles->applyListRow(row);
    ADD_FAILURE() << "no stored profile " << name.toStdString() << " listed";
}
template <class Page> void applyJourneyStoredProfile(Journey &j, const QString &name)
{
    applyJourneyListedProfile(journeyProfilesAgain<Page>(j), name);
}

// From a keyboard's function page: back, and before anything was answered
// the stored profile `name` applied, or a new profile `created` made, on
// its profile page (`Page`).
template <class Page> void applyJourneyStoredProfileAtOnce(Journey &j, const QString &name)
{
    if (!j.pageAs<Page>())
        j.back();
    applyJourneyListedProfile(j.pageAs<Page>(), name);
}
template <class Page> void createJourneyProfileAtOnce(Journey &j, const QString &created)
{
    if (!j.pageAs<Page>())
        j.back();
    auto *profiles = j.pageAs<Page>();
    ASSERT_NE(profiles, nullptr);
    profiles->createProfile(created);
}

// The device's profile named `name` as the keyboard family's store holds it.
inline std::function<std::optional<KeyboardMappingInfo>()> filedKeyboardProfile(KeyboardProfileStore &(*store)(),
                                                                                 const QString &name)
{
    return [store, name]() -> std::optional<KeyboardMappingInfo> {
        for (const KeyboardMappingInfo &p : store().loadConfigs())
            if (GlobalTool::utf16BigEndianString(p.profileName) == name)
                return p;
        return std::nullopt;
    };
}

// What a keyboard's pages change, on a keyboard holding the single effect
// (3) at full brightness in white: key A given B on the key tab (`keyA`:
// the entry of A in the block), another effect, the single effect's
// brightness (the slider's middle) and, where it takes colours, its colour
// (the blue swatch) on the light tab.
struct KeyboardFiledSettings {
    std::function<void(Journey &, const QString &entry)> assignA;
    qsizetype keyA;
    KeyboardEffectsOf effects;
    std::function<std::optional<KeyboardMappingInfo>()> filed;
    bool colours = true;
    int another = 6;
    // The requests that write a key's assignment and an effect's record
    // (none: no rows of them answered late).
    std::optional<quint32> keyWrite = {};
    std::optional<quint32> lightWrite = {};
};

inline QList<FiledProfileSetting> keyboardFiledSettings(const KeyboardFiledSettings &k)
{
    const auto of = [k](std::function<QString(const KeyboardMappingInfo &)> part) {
        return [k, part](Journey &) -> JourneyValue {
            const std::optional<KeyboardMappingInfo> p = k.filed();
            if (!p)
                return std::nullopt;
            return part(*p);
        };
    };
    QList<FiledProfileSetting> out{
        {.name = QStringLiteral("key A"),
         .tab = int(FunctionType::key),
         .change = [k](Journey &j) { k.assignA(j, QStringLiteral("B")); },
         .changed = QStringLiteral("B"),
         .filed = of([k](const KeyboardMappingInfo &p) { return keyEntryName(p.toBytes(), k.keyA, QStringLiteral("A")).value_or(QString()); }),
         .writeKind = k.keyWrite},
        {.name = QStringLiteral("light effect"),
         .tab = int(FunctionType::light),
         .change = [k](Journey &j) { chooseJourneyEffect(j, k.effects(j), k.another); },
         .changed = QString::number(k.another),
         .filed = of([](const KeyboardMappingInfo &p) { return QString::number(p.currentColorTheme); }),
         .writeKind = k.lightWrite},
        {.name = QStringLiteral("single effect brightness"),
         .tab = int(FunctionType::light),
         .change = [k](Journey &j) { halfBrightJourney(j, k.effects(j)); },
         .changed = QStringLiteral("126"),
         .filed = of([](const KeyboardMappingInfo &p) { return QString::number(p.singleTheme.brightness); })},
    };
    if (k.colours)
        out.append({.name = QStringLiteral("single effect colour"),
                    .tab = int(FunctionType::light),
                    .change = [k](Journey &j) { swatchJourney(j, k.effects(j), 2); },
                    .changed = QStringLiteral("#0000ff"),
                    .filed = of([](const KeyboardMappingInfo &p) { return journeyColourText(p.singleTheme.color); })});
    return out;
}
