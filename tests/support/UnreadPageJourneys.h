#pragma once

// A page whose read of its device failed does not know what the device
// holds, and writes nothing that replaces or files it: the page's opening
// read refused, then each control that would write used while the read it
// makes first is refused too: nothing is written (the device counts no
// request that changes what it holds), nothing stored changes, the page
// shows what it showed and says the read failed; then the device answers
// again and the same control works.
//
// A family names its page, how the read fails and each control:
//
//     expectJourneys(start, unreadPageRows({
//         .view = theProfile, .start = "Home", .readKind = 0x02,
//         .reopen = openProfiles,
//     }, {{"apply Game", applyGame, "Game"}, {"create Fresh", createFresh, "Fresh"}}));

#include "support/Journey.h"

#include "emulator/EmulatedDevice.h"

struct UnreadControl {
    QString name;
    std::function<void(Journey &)> use;
    // What the page's view holds once the control worked.
    JourneyValue worked;
};

struct UnreadPage {
    // What the page, the device and the store hold of the device's profile.
    JourneyView view;
    JourneyValue start;
    // The request a read of the page begins with.
    quint32 readKind = 0;
    // From where the start left the user: the page shown again (its
    // opening read goes out).
    std::function<void(Journey &)> reopen;
    // "Read again" pressed, when the page offers it (none: the control
    // reads first).
    std::function<void(Journey &)> readAgain = {};
};

// What the device was sent that changes what it holds (from its plugging).
inline JourneyView unreadDeviceWrites()
{
    return {
        .name = QStringLiteral("requests that change the device"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedDevice *d = j.device();
            return d ? std::optional(QString::number(d->stateChangingRequests())) : std::nullopt;
        },
    };
}

inline QList<JourneyRow> unreadPageRows(const UnreadPage &page, const QList<UnreadControl> &controls)
{
    using Fault = EmulatedDevice::RequestFault;
    const QString none = QStringLiteral("0");
    QList<JourneyRow> rows;
    const auto refusedRead = [page](Journey &j) {
        j.fail(page.readKind, 1, Fault::Refuse);
        page.reopen(j);
    };
    for (const UnreadControl &c : controls) {
        QList<JourneyStep> steps{
            {.what = "the page's read refused",
             .act = refusedRead,
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {page.start, none},
             .faultsMet = {page.readKind}},
            {.what = c.name + QStringLiteral(", the read before it refused too"),
             .act = [page, c](Journey &j) {
                 j.fail(page.readKind, 1, Fault::Refuse);
                 c.use(j);
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {page.start, none},
             .toldOnce = true,
             .faultsMet = {page.readKind}},
            {.what = c.name + QStringLiteral(" again, the keyboard answering"),
             .act = c.use,
             .holdsEach = {c.worked, std::nullopt}},
        };
        rows.append({QStringLiteral("read failed, then ") + c.name, {page.view, unreadDeviceWrites()}, steps});
    }
    if (page.readAgain)
        rows.append({QStringLiteral("read failed, then read again"), {page.view, unreadDeviceWrites()}, {
            {.what = "the page's read refused",
             .act = refusedRead,
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {page.start, none},
             .faultsMet = {page.readKind}},
            {.what = "read again, refused too",
             .act = [page](Journey &j) {
                 j.fail(page.readKind, 1, Fault::Refuse);
                 page.readAgain(j);
             },
             .outcome = JourneyOutcome::ToldFailure,
             .holdsEach = {page.start, none},
             .toldOnce = true,
             .faultsMet = {page.readKind}},
            {.what = "read again, answered", .act = page.readAgain, .holdsEach = {page.start, none}},
        }});
    return rows;
}

// A write of the page's the device refuses (each of `writes`, begun with a
// request of `writeKind`): the refusal is told once, and the page shows
// what the device holds (`held`), read back; with that read-back refused
// too (its first request of `readKind`), the rows from before the write,
// the read's failure not told over the refusal.
inline QList<JourneyRow> refusedWriteRows(const JourneyView &view, const QList<UnreadControl> &writes,
                                          quint32 writeKind, quint32 readKind, const JourneyValue &held)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    for (const UnreadControl &w : writes)
        for (const bool readBackRefused : {false, true})
            rows.append({w.name + (readBackRefused ? QStringLiteral(", refused, its read-back refused too")
                                                   : QStringLiteral(", refused")),
                         {view},
                         {{.what = w.name + QStringLiteral(", refused"),
                           .act = [w, writeKind, readKind, readBackRefused](Journey &j) {
                               j.fail(writeKind, 1, Fault::Refuse);
                               if (readBackRefused)
                                   j.fail(readKind, 1, Fault::Refuse);
                               w.use(j);
                           },
                           .outcome = JourneyOutcome::ToldFailure,
                           .holds = held,
                           .toldOnce = true,
                           .faultsMet = readBackRefused ? QList<quint32>{writeKind, readKind} : QList<quint32>{writeKind}}}});
    return rows;
}
