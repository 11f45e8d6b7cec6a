#pragma once

// The settings page of a keyboard of the SNorrow line (the SNorrow, the
// Tamsk) as filed profiles see it: the volume step, the power-off time and
// the lighting-off time, chosen on the settings page while the keyboard
// holds its own profile, live in that profile (bytes 1481, 38 and 39); the
// profiles page then applies a stored profile and files the keyboard's own
// first. The keyboard then
// holds the stored profile's settings, or keeps its own where the family
// keeps them over a profile switch.

#include "support/FiledProfileJourneys.h"

#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

struct KeyboardSettingsFiled {
    DeviceType kind;
    // The stored profile applied, as it is stored.
    KeyboardMappingInfo office;
    std::function<std::optional<KeyboardMappingInfo>()> filed;
    // The keyboard keeps its settings whatever profile it is given (the
    // Tamsk): applied, the stored profile takes them from the keyboard.
    bool settingsStay = false;
};

inline QList<FiledProfileSetting> keyboardSettingsFiledSettings(const KeyboardSettingsFiled &k)
{
    struct Byte {
        QString name;
        int at;
        quint32 command;
        std::function<void(SNorrowKBSettingVC &)> choose;
        QString chosen;
    };
    const QList<Byte> bytes{
        {QStringLiteral("volume step"), 1481, 0x22, [](SNorrowKBSettingVC &p) { p.selectVolume(3); }, QStringLiteral("4")},
        {QStringLiteral("power-off time"), 38, 0x20, [](SNorrowKBSettingVC &p) { p.selectAutoOff(4); },
         QStringLiteral("25")},
        // (Of the times not past the power-off time, 15: 5, 10, 15.)
        {QStringLiteral("lighting-off time"), 39, 0x21, [](SNorrowKBSettingVC &p) { p.selectLight(1); },
         QStringLiteral("10")},
    };
    const QByteArray office = k.office.toBytes();
    QList<FiledProfileSetting> out;
    for (const Byte &b : bytes) {
        const int at = b.at;
        out.append({
            .name = b.name,
            .change = [b](Journey &j) {
                auto *page = j.pageAs<SNorrowKBSettingVC>();
                ASSERT_NE(page, nullptr) << "the settings page is not shown";
                b.choose(*page);
            },
            .changed = b.chosen,
            .filed = [k, at](Journey &) -> JourneyValue {
                const std::optional<KeyboardMappingInfo> p = k.filed();
                if (!p)
                    return std::nullopt;
                return QString::number(quint8(p->toBytes().at(at)));
            },
            .held = [at](Journey &j) -> JourneyValue {
                auto *keyboard = j.deviceAs<EmulatedSNorrowKeyboard>();
                if (!keyboard || !keyboard->isPlugged())
                    return std::nullopt;
                return QString::number(quint8(keyboard->configBlock().at(at)));
            },
            .applied = k.settingsStay ? b.chosen : QString::number(quint8(office.at(at))),
            .writeKind = b.command,
        });
    }
    return out;
}

// The rows: each setting chosen on the settings page (reached from home),
// then home, the profiles page (`Profiles`, from the card's second button)
// and the stored profile applied.
template <class Profiles> QList<JourneyRow> keyboardSettingsFiledRows(const KeyboardSettingsFiled &k)
{
    const DeviceType kind = k.kind;
    const QString office = GlobalTool::utf16BigEndianString(k.office.profileName).remove(QChar(0));
    const FiledProfileJourney filing{
        .openOwn = [kind](Journey &j, const FiledProfileSetting &) {
            ASSERT_TRUE(j.backHome());
            ASSERT_TRUE(j.openCard(kind, Journey::CardButton::Settings));
            j.idle();
            ASSERT_NE(j.pageAs<SNorrowKBSettingVC>(), nullptr);
        },
        .applyStored = [kind, office](Journey &j) {
            ASSERT_TRUE(j.backHome());
            ASSERT_TRUE(j.openCard(kind, Journey::CardButton::Extra));
            j.idle();
            applyJourneyStoredProfile<Profiles>(j, office);
        },
    };
    return filedProfileRows(filing, keyboardSettingsFiledSettings(k));
}

// Key A given B on the keyboard's own profile, its answer late, Back to the
// profiles at once (their read waits for the key's write) and the stored
// profile applied (or a new one created) before the answer: it goes once
// the read is in, and the keyboard's profile is filed with A doing B.
struct FiledWhileOut {
    // From home: the key tab of the keyboard's own profile.
    std::function<bool(Journey &)> openKeys;
    std::function<void(Journey &, const QString &entry)> assignA;
    qsizetype keyA;
    KeyboardProfileStore &(*store)();
    QString own = QStringLiteral("Home");
    QString stored = QStringLiteral("Office");
};

template <class Profiles> QList<JourneyRow> filedWhileKeySaveOutRows(const FiledWhileOut &f)
{
    const auto filed = filedKeyboardProfile(f.store, f.own);
    const qsizetype keyA = f.keyA;
    const QList<JourneyView> views{
        {.name = QStringLiteral("key A as filed"),
         .stored = [filed, keyA](Journey &) -> JourneyValue {
             const std::optional<KeyboardMappingInfo> p = filed();
             if (!p)
                 return std::nullopt;
             return keyEntryName(p->toBytes(), keyA, QStringLiteral("A"));
         }},
        {.name = QStringLiteral("the keyboard's profile"),
         .device = [](Journey &j) -> JourneyValue {
             auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
             const auto held = k ? KeyboardMappingInfo::fromBytes(k->configBlock()) : decltype(KeyboardMappingInfo::fromBytes({})){};
             if (!held)
                 return std::nullopt;
             return GlobalTool::utf16BigEndianString(held->profileName).remove(QChar(0));
         }},
    };
    QList<JourneyRow> rows;
    for (const bool create : {false, true}) {
        const QString what = create ? QStringLiteral("a profile created") : QStringLiteral("a stored profile applied");
        const QString held = create ? QStringLiteral("Work") : f.stored;
        rows.append({QStringLiteral("key A answered late, ") + what + QStringLiteral(" before the answer"), views, {
            {.what = "the keys opened", .act = [f](Journey &j) { ASSERT_TRUE(f.openKeys(j)); },
             .holdsEach = {std::nullopt, f.own}},
            {.what = "A given B, its answer late; at once Back and " + what,
             .act = [f, create](Journey &j) {
                 j.fail(0x01, 1, EmulatedDevice::RequestFault::Late, 600);
                 f.assignA(j, QStringLiteral("B"));
                 j.back();
                 QApplication::processEvents();
                 auto *profiles = j.pageAs<Profiles>();
                 ASSERT_NE(profiles, nullptr);
                 ASSERT_TRUE(profiles->isBusy()) << "the profiles' read did not wait for the key's write";
                 if (create)
                     return profiles->createProfile(QStringLiteral("Work"));
                 for (int row = 0; row < profiles->listRows.size(); ++row)
                     if (GlobalTool::utf16BigEndianString(profiles->listRows.at(row).profileName).remove(QChar(0)) ==
                         f.stored)
                         return profiles->applyListRow(row);
                 ADD_FAILURE() << "no stored profile " << f.stored.toStdString() << " listed";
             },
             .holdsEach = {QStringLiteral("B"), held},
             .faultsMet = {0x01}},
        }});
    }
    return rows;
}
