#pragma once

// A setting of a keyboard of the SNorrow line (the SNorrow, the Tamsk)
// whose write is not answered in time: the keyboard may have taken it, so
// the page reads the keyboard again and shows what it holds; only when
// that read fails too is the user told the keyboard did not answer, and the
// row then shows no value until a read succeeds ("Read again"). After each
// step, and with the page left and opened again, the row and the keyboard
// agree. A write whose every sending is refused only after the program gave
// up on it is settled by that read too, and its refusals end nothing of the
// next setting's write, chosen at once.

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"
#include "support/UnreadPageJourneys.h"

#include "models/snorrow/SNorrowKBSettingVC.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "kit/KTextButtons.h"
#include "kit/SettingRowViews.h"
#include "kit/UnreadNotice.h"
#include "platform/Localizer.h"

#include <QTest>

struct SettingTimeoutFamily {
    DeviceType kind;
    // The keyboard's answers wait this long at most, over this many sendings
    // of a packet (the family writes an unanswered one again).
    int timeoutMs = SNorrowKBDataManager::answerTimeoutMs;
    int sends = 1;
    // A keyboard plugged beside (its emulator; none: the rows of a write
    // refused late at every sending are not made, for a family that sends
    // each packet once).
    QString beside = {};
    // How long one sending waits before the packet is written again.
    int resendMs = KeyboardConfigLink::trevelResendIntervalMs;
};

struct TimedOutSetting {
    QString name;
    SelectRowView *SNorrowKBSettingVC::*row;
    quint32 command;
    int byte;    // where the keyboard's profile holds it
    int option;  // the option chosen in the row's list
    int start;   // the value the keyboard holds at the start
    int chosen;  // the value of the option
    bool minutes = true;
};

inline QList<TimedOutSetting> timedOutSettings()
{
    return {
        {QStringLiteral("volume step"), &SNorrowKBSettingVC::keyboardRow, 0x22, 1481, 3, 2, 4, false},
        {QStringLiteral("power-off time"), &SNorrowKBSettingVC::autoShutdownRow, 0x20, 38, 5, 20, 30},
        {QStringLiteral("lighting-off time"), &SNorrowKBSettingVC::lightsRow, 0x21, 39, 1, 5, 10},
    };
}

// A value of `s` as its row shows it.
inline QString timedOutSettingText(const TimedOutSetting &s, int value)
{
    return s.minutes ? SNorrowKBSettingVC::minutesText(value) : SNorrowKBSettingVC::volumeText(value);
}

// `s` as the keyboard's profile holds it.
inline JourneyValue timedOutSettingHeld(Journey &j, const TimedOutSetting &s)
{
    auto *k = j.deviceAs<EmulatedSNorrowKeyboard>();
    if (!k || !k->isPlugged())
        return std::nullopt;
    return timedOutSettingText(s, quint8(k->configBlock().at(s.byte)));
}

inline QList<JourneyRow> settingTimeoutRows(const SettingTimeoutFamily &f)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    const QList<TimedOutSetting> settings = timedOutSettings();
    for (qsizetype i = 0; i < settings.size(); ++i) {
        const TimedOutSetting &s = settings.at(i);
        const auto text = [s](int value) { return timedOutSettingText(s, value); };
        const JourneyView view{
            .name = s.name,
            .page = [s](Journey &j) -> JourneyValue {
                auto *p = j.pageAs<SNorrowKBSettingVC>();
                if (!p)
                    return std::nullopt;
                const QString shown = (p->*s.row)->valueButton->valueText();
                // A value not known is none.
                return shown == L(SNorrowKBSettingVC::unknownText()) ? std::nullopt : JourneyValue(shown);
            },
            .device = [s](Journey &j) { return timedOutSettingHeld(j, s); },
        };
        const auto chooseOf = [](const TimedOutSetting &s) {
            return [s](Journey &j) {
                auto *p = j.pageAs<SNorrowKBSettingVC>();
                ASSERT_NE(p, nullptr);
                QTest::keyClick((p->*s.row)->valueButton, Qt::Key_Space);
                SelectionOverlay *list = p->optionList();
                ASSERT_NE(list, nullptr);
                ASSERT_GT(list->rows().size(), s.option);
                j.click(list->rows().at(s.option));
            };
        };
        const auto choose = chooseOf(s);
        const auto reopen = [f](Journey &j) {
            ASSERT_TRUE(j.backHome());
            ASSERT_TRUE(j.openCard(f.kind, Journey::CardButton::Settings));
        };
        const auto readAgain = [](Journey &j) {
            auto *p = j.pageAs<SNorrowKBSettingVC>();
            ASSERT_NE(p, nullptr);
            ASSERT_TRUE(p->unreadNotice()->isVisible());
            j.click(p->unreadNotice()->readAgainButton());
        };
        const int late = f.timeoutMs + 1000;
        const int sends = f.sends;
        rows.append({s.name + QStringLiteral(": answered after its time-out"), {view}, {
            {.what = "chosen, answered late: the page reads the keyboard",
             .act = [s, choose, late, sends](Journey &j) {
                 // Its first sending answered late, those written again
                 // never.
                 j.fail(s.command, 1, Fault::Late, late);
                 j.thenFail(s.command, sends - 1, Fault::Silent);
                 choose(j);
             }, .holds = text(s.chosen), .faultsMet = {s.command}},
            {.what = "home, the settings opened again", .act = reopen, .holds = text(s.chosen)},
        }});
        rows.append({s.name + QStringLiteral(": never answered"), {view}, {
            {.what = "chosen, never answered: the keyboard kept its value",
             .act = [s, choose, sends](Journey &j) {
                 j.fail(s.command, sends, Fault::Silent);
                 choose(j);
             }, .outcome = JourneyOutcome::ToldFailure, .holds = text(s.start), .toldOnce = true,
             .faultsMet = {s.command}},
            {.what = "home, the settings opened again", .act = reopen, .holds = text(s.start)},
        }});
        rows.append({s.name + QStringLiteral(": answered late, the read after it refused"), {view}, {
            {.what = "chosen, answered late, the read refused: the value is not known",
             .act = [s, choose, late, sends](Journey &j) {
                 j.fail(s.command, 1, Fault::Late, late);
                 j.thenFail(s.command, sends - 1, Fault::Silent);
                 j.fail(0x02, 1, Fault::Refuse);
                 choose(j);
             }, .outcome = JourneyOutcome::ToldFailure, .holds = text(s.chosen), .toldOnce = true,
             .faultsMet = {s.command, 0x02}},
            {.what = "\"Read again\" pressed", .act = readAgain, .holds = text(s.chosen)},
            {.what = "home, the settings opened again", .act = reopen, .holds = text(s.chosen)},
        }});
        if (f.beside.isEmpty())
            continue;
        // Every sending refused late (each refusal after the keyboard's
        // wait for the write ended, or each after its own sending's wait,
        // the next sending out), the next setting chosen at once: the first
        // ends as the keyboard holds it (it kept it: told once), the late
        // refusals end nothing of the second's write, and the keyboard
        // beside receives nothing.
        const TimedOutSetting &next = settings.at((i + 1) % settings.size());
        const JourneyView nextView{
            .name = next.name,
            .page = [next](Journey &j) -> JourneyValue {
                auto *p = j.pageAs<SNorrowKBSettingVC>();
                if (!p)
                    return std::nullopt;
                const QString shown = (p->*next.row)->valueButton->valueText();
                return shown == L(SNorrowKBSettingVC::unknownText()) ? std::nullopt : JourneyValue(shown);
            },
            .device = [next](Journey &j) { return timedOutSettingHeld(j, next); },
        };
        const auto besideUnwritten = [](Journey &j) {
            EmulatedDevice *beside = j.device(1);
            ASSERT_NE(beside, nullptr) << "no keyboard beside";
            EXPECT_EQ(beside->stateChangingRequests(), 0) << "the keyboard beside was written";
        };
        const auto chooseNext = chooseOf(next);
        struct Lateness {
            QString what;
            std::function<void(Journey &)> refuse;
            bool allMet; // every sending goes out before the write ends
        };
        const int command = s.command;
        const int each = f.resendMs + f.resendMs / 4;
        const QList<Lateness> latenesses{
            {QStringLiteral("after its time-out"),
             [command, sends, late](Journey &j) { refuseEverySendingLate(j, command, sends, late); }, true},
            {QStringLiteral("each after its own sending's wait"),
             [command, sends, each](Journey &j) { refuseEachSendingLate(j, command, sends, each); }, false},
        };
        for (const Lateness &refused : latenesses)
            rows.append({s.name + QStringLiteral(": every sending refused ") + refused.what + QStringLiteral(", ")
                             + next.name + QStringLiteral(" chosen at once"),
                         {view, nextView}, {
                {.what = "a keyboard plugged beside, the settings opened again",
                 .act = [f, reopen](Journey &j) {
                     ASSERT_TRUE(j.backHome());
                     ASSERT_NE(j.plug(f.beside), nullptr);
                     j.device(1)->clearRecorded();
                     reopen(j);
                 }, .holdsEach = {text(s.start), timedOutSettingText(next, next.start)}},
                {.what = "chosen, every sending refused late; the next chosen at once",
                 .act = [refused, choose, chooseNext, besideUnwritten](Journey &j) {
                     refused.refuse(j);
                     choose(j);
                     chooseNext(j);
                     j.idle();
                     besideUnwritten(j);
                 }, .outcome = JourneyOutcome::ToldFailure,
                 .holdsEach = {text(s.start), timedOutSettingText(next, next.chosen)}, .toldOnce = true,
                 .faultsMet = refused.allMet ? QList<quint32>{s.command} : QList<quint32>{}},
                {.what = "home, the settings opened again",
                 .act = [reopen, besideUnwritten](Journey &j) {
                     reopen(j);
                     besideUnwritten(j);
                 }, .holdsEach = {text(s.start), timedOutSettingText(next, next.chosen)}},
            }});
    }
    return rows;
}

// The settings page whose read was refused writes nothing: each row's list
// stays shut (the notice says why), nothing is sent; "Read again" reads the
// keyboard and the choice then goes out. From the home page.
inline QList<JourneyRow> unreadSettingRows(const SettingTimeoutFamily &f)
{
    using Fault = EmulatedDevice::RequestFault;
    QList<JourneyRow> rows;
    for (const TimedOutSetting &s : timedOutSettings()) {
        const auto text = [s](int value) { return timedOutSettingText(s, value); };
        const JourneyView onKeyboard{
            .name = s.name + QStringLiteral(" on the keyboard"),
            .device = [s](Journey &j) { return timedOutSettingHeld(j, s); },
        };
        const JourneyView written = unreadDeviceWrites();
        const auto choose = [s](Journey &j, bool opens) {
            auto *p = j.pageAs<SNorrowKBSettingVC>();
            ASSERT_NE(p, nullptr);
            QTest::keyClick((p->*s.row)->valueButton, Qt::Key_Space);
            SelectionOverlay *list = p->optionList();
            if (!opens) {
                EXPECT_EQ(list, nullptr) << "the list opened over a keyboard not read";
                EXPECT_TRUE(p->unreadNotice()->isVisible());
                // As the list's choice would.
                (s.command == 0x22 ? p->selectVolume(s.option)
                 : s.command == 0x20 ? p->selectAutoOff(s.option)
                                     : p->selectLight(s.option));
                return;
            }
            ASSERT_NE(list, nullptr);
            ASSERT_GT(list->rows().size(), s.option);
            j.click(list->rows().at(s.option));
        };
        rows.append({s.name + QStringLiteral(": the settings' read refused"), {onKeyboard, written}, {
            {.what = "the settings opened, their read refused",
             .act = [f](Journey &j) {
                 j.fail(0x02, 1, Fault::Refuse);
                 ASSERT_TRUE(j.openCard(f.kind, Journey::CardButton::Settings));
             }, .holdsEach = {text(s.start), QStringLiteral("0")}, .faultsMet = {0x02}},
            {.what = s.name + " chosen: nothing written", .act = [choose](Journey &j) { choose(j, false); },
             .holdsEach = {text(s.start), QStringLiteral("0")}},
            {.what = "\"Read again\", then " + s.name + " chosen", .act = [choose](Journey &j) {
                 auto *p = j.pageAs<SNorrowKBSettingVC>();
                 ASSERT_NE(p, nullptr);
                 j.click(p->unreadNotice()->readAgainButton());
                 j.idle();
                 choose(j, true);
             }, .holdsEach = {text(s.chosen), std::nullopt}},
        }});
    }
    return rows;
}
