#pragma once

// Pages that show what a device holds write nothing to it unasked: each
// page opened, the language switched there and back, each of its tabs
// shown and the first again, the page left and opened again, the device
// counting the requests that change what it holds (writes, erases,
// settings; not reads or the key-report switch:
// EmulatedDevice::stateChangingRequests()), from the moment it was
// plugged. After every step the count is 0 and nothing failed was told.
//
// A family lists its pages, each with how it is opened from wherever the
// last step left the program (the home page, or the page itself) and its
// tabs; the rows are walked by expectJourneys:
//
//     expectJourneys(start, quietPageRows({
//         {.name = "profiles", .open = openProfiles},
//         {.name = "function page", .open = openFunction,
//          .tabs = {{"keys", showKeys}, {"lights", showLights}}},
//     }));

#include "support/Journey.h"

#include "device/DeviceType.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedDevice.h"

#include <utility>

struct QuietPage {
    QString name;
    // Opens the page (a step that cannot fails the test).
    std::function<void(Journey &)> open;
    // Each shows one tab of the page; the first is the one it opens on.
    QList<std::pair<QString, std::function<void(Journey &)>>> tabs = {};
    // Leaves the page (home unless given).
    std::function<void(Journey &)> leave = {};
};

inline JourneyView quietDeviceView()
{
    return {
        .name = QStringLiteral("requests that change the device"),
        .page = {},
        .device = [](Journey &j) -> JourneyValue {
            EmulatedDevice *d = j.device();
            if (!d)
                return std::nullopt;
            return QString::number(d->stateChangingRequests());
        },
    };
}

inline QList<JourneyRow> quietPageRows(const QList<QuietPage> &pages)
{
    const QString none = QStringLiteral("0");
    QList<JourneyRow> rows;
    for (const QuietPage &page : pages) {
        const auto leave = page.leave ? page.leave : [](Journey &j) { EXPECT_TRUE(j.backHome()); };
        QList<JourneyStep> steps;
        const auto step = [&](const QString &what, std::function<void(Journey &)> act) {
            steps.append({.what = what, .act = std::move(act), .holds = none});
        };
        const auto everyTab = [&](const QString &when) {
            for (const auto &[name, show] : page.tabs)
                step(QStringLiteral("the %1 tab shown%2").arg(name, when), show);
            if (page.tabs.size() > 1)
                step(QStringLiteral("the %1 tab again%2").arg(page.tabs.first().first, when), page.tabs.first().second);
        };
        step(QStringLiteral("opened"), page.open);
        step(QStringLiteral("switched to Chinese"), [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); });
        everyTab(QStringLiteral(" in Chinese"));
        step(QStringLiteral("switched back to English"), [](Journey &j) { j.switchLanguage(QStringLiteral("en")); });
        everyTab(QString());
        step(QStringLiteral("left"), leave);
        step(QStringLiteral("opened again"), page.open);
        everyTab(QStringLiteral(" after reopening"));
        rows.append({.name = page.name + QStringLiteral(": shown, relabelled, its tabs, reopened"),
                     .views = {quietDeviceView()},
                     .steps = steps});
    }
    return rows;
}

// A device whose home card offers only its firmware page: the emulator
// plugged alone (hidden devices shown) and the card of `kind` it gets.
struct QuietFirmwareCard {
    const char *emulator;
    DeviceType kind;
    // A device the monitor's matching list leaves out, added to it first.
    bool unmatched = false;
};

// Each card's firmware page shown, relabelled, reopened: nothing the device
// holds is written until the user starts an update.
inline void expectQuietFirmwareCards(const QList<QuietFirmwareCard> &cards)
{
    for (const QuietFirmwareCard &c : cards) {
        SCOPED_TRACE(c.emulator);
        expectJourneys(
            [c](Journey &j) {
                j.shell().showHiddenDevices();
                if (c.unmatched) {
                    const auto made = DeviceEmulators::make(QString::fromLatin1(c.emulator));
                    ASSERT_NE(made, nullptr);
                    auto list = j.shell().backend.matchingList();
                    list.append({made->info().vendorId, made->info().productId});
                    j.shell().backend.setMatchingList(list);
                }
                ASSERT_NE(j.plug(QString::fromLatin1(c.emulator)), nullptr);
            },
            quietPageRows({{.name = QStringLiteral("firmware"), .open = [c](Journey &j) {
                                ASSERT_TRUE(j.openCard(c.kind, Journey::CardButton::Firmware));
                                j.idle();
                            }}}));
    }
}
