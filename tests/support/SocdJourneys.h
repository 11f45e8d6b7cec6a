#pragma once

// The journeys of a controller's SOCD tab: the mode chosen, the page left
// and the tab reopened; two quick changes both refused; one refused then
// one accepted; a change while the previous write is still out; the
// controller unplugged as the write arrives; a language
// switch. A family gives how the tab is reopened, the write its controller
// refuses and what the controller holds.

#include "support/ControllerTabJourneys.h"
#include "support/OutlivingJourneys.h"

#include "kit/SOCDCell.h"

struct SocdJourney {
    // The row in force on the controller, as its index on the tab.
    std::function<JourneyValue(Journey &)> device;
    // From the page the back button leads to, the SOCD tab shown again.
    std::function<void(Journey &)> reopen;
    quint32 writeKind = 1;
    // The device plugged beside for the carousel turn (a second controller
    // shows whether the write stays with its own).
    QString other = QStringLiteral("orlet");
    // How late the controller answers the write in those rows.
    int lateMs = 600;
};

// The cell the tab marks, and the row the controller holds.
inline JourneyView socdModeView(const SocdJourney &s)
{
    return {
        .name = QStringLiteral("SOCD mode"),
        .page = [](Journey &j) -> JourneyValue {
            const QList<SOCDCell *> cells = j.all<SOCDCell>();
            for (int i = 0; i < cells.size(); ++i)
                if (cells[i]->isSelected())
                    return QString::number(i);
            return std::nullopt;
        },
        .device = s.device,
    };
}

// Rows by their title keys: 0 "默认", 1 "向上优先", then "后覆盖" and "前覆盖".
inline QList<JourneyRow> socdJourneyRows(const SocdJourney &s)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView mode = socdModeView(s);
    const auto choose = [](const char *title) { return [title](Journey &j) { j.click(QString::fromUtf8(title)); }; };
    const auto faulted = [s](Fault fault, QList<const char *> titles) {
        return [s, fault, titles](Journey &j) {
            j.fail(s.writeKind, int(titles.size()), fault);
            for (const char *t : titles)
                j.click(QString::fromUtf8(t));
        };
    };
    return {
        {QStringLiteral("SOCD: change, leave, reopen"), {mode}, {
            {.what = "choose up wins", .act = choose("向上优先"), .holds = "1"},
            {.what = "back", .act = [](Journey &j) { j.back(); }, .holds = "1"},
            {.what = "the SOCD tab opened again", .act = s.reopen, .holds = "1"},
        }},
        {QStringLiteral("SOCD: two quick changes, both refused"), {mode}, {
            {.what = "choose two modes, both writes refused", .act = faulted(Fault::Refuse, {"前覆盖", "后覆盖"}),
             .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
        }},
        {QStringLiteral("SOCD: refused, then accepted"), {mode}, {
            {.what = "choose up wins, refused", .act = faulted(Fault::Refuse, {"向上优先"}),
             .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
            {.what = "choose up wins again", .act = choose("向上优先"), .holds = "1"},
        }},
        {QStringLiteral("SOCD: a change while the previous write is still out"), {mode}, {
            {.what = "choose up wins, answered late, then at once the default",
             .act = [s, choose](Journey &j) {
                 j.fail(s.writeKind, 1, Fault::Late, 400);
                 choose("向上优先")(j);
                 choose("默认")(j);
             },
             .holds = "0"},
            {.what = "back, the SOCD tab opened again", .act = [s](Journey &j) { j.back(); j.idle(); s.reopen(j); },
             .holds = "0"},
        }},
        {QStringLiteral("SOCD: unplugged before the answer"), {mode}, {
            {.what = "choose up wins, the controller leaves as the write arrives",
             .act = faulted(Fault::Unplug, {"向上优先"}), .outcome = JourneyOutcome::Settled, .holds = "0"},
        }},
        {QStringLiteral("SOCD: language switch"), {mode, markedTabView()}, {
            {.what = "choose up wins", .act = choose("向上优先"), .holdsEach = {"1", "SOCD"}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {"1", "SOCD"}},
            {.what = "choose the default, in Chinese", .act = choose("默认"), .holdsEach = {"0", "SOCD"}},
        }},
    };
}

// The SOCD mode chosen as a write that outlives its tab
// (OutlivingJourneys.h): up wins over the default.
inline QList<JourneyRow> socdOutlivingRows(const SocdJourney &s, DeviceType kind,
                                           QHash<OutlivingRow, QString> disabled = {})
{
    return outlivingRows({
        .name = QStringLiteral("SOCD"),
        .kind = kind,
        .first = {.view = socdModeView(s),
                  .start = QStringLiteral("0"),
                  .changed = QStringLiteral("1"),
                  .change = [](Journey &j) { j.click(QStringLiteral("向上优先")); },
                  .writeKind = s.writeKind},
        .reopen = s.reopen,
        .other = s.other,
        .lateMs = s.lateMs,
        .disabled = std::move(disabled),
    });
}
