// The QuessaMouse's journeys: its idle-sleep time on the settings tab of
// the main page, opened from the carousel, on the cable and through the
// dongle, walked through the page's own widgets and checked after each step
// against the emulated mouse.

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"
#include "support/DrawnMessage.h"
#include "support/TestSupport.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseMappingVC.h"
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"
#include "models/quessa_mouse/views/QuessaMouseConfirmDialog.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroDialogs.h"
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"
#include "models/quessa_mouse/views/QuessaMouseMacroEditorView.h"
#include "models/quessa_mouse/views/QuessaMouseMacroPage.h"
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"
#include "models/quessa_mouse/views/QuessaMousePerformanceView.h"
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"
#include "models/quessa_mouse/views/QuessaMouseSettingsView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kSetSleep = 0x0007;
constexpr quint32 kWriteDPITable = 0x0101;

// The sleep choices as their string-table keys, whatever the language.
QString quessaSleepKey(int index)
{
    const auto &options = QuessaMouseSettingsView::sleepOptions();
    return index >= 0 && index < options.size() ? QString::fromUtf8(options.at(index).first) : QString();
}

void quessaOpenSettings(Journey &j, DeviceType kind)
{
    ASSERT_TRUE(j.openCard(kind, Journey::CardButton::Configure));
    j.click(QStringLiteral("设置"));
}

void quessaChooseSleep(Journey &j, const char *option)
{
    j.click(QStringLiteral("闲置休眠时间"));
    j.click(QString::fromUtf8(option));
}

void quessaLeave(Journey &j) { j.click(QStringLiteral("所有设备")); }

const JourneyView quessaSleepView{
    .name = QStringLiteral("idle sleep"),
    .page = [](Journey &j) -> JourneyValue {
        auto *dropdown = j.findAs<QuessaMouseDropdownButton>(QStringLiteral("sleepDropdown"));
        if (!dropdown)
            return std::nullopt;
        return quessaSleepKey(dropdown->selectedIndex);
    },
    .device = [](Journey &j) -> JourneyValue {
        auto *mouse = j.deviceAs<EmulatedQuessaMouse>();
        if (!mouse || mouse->profiles.isEmpty())
            return std::nullopt;
        return quessaSleepKey(QuessaMouseSettingsView::sleepOptionIndex(mouse->profiles[mouse->activeProfile].sleep));
    },
};

QList<JourneyRow> quessaSleepRows(DeviceType kind)
{
    const auto reopen = [kind](Journey &j) { quessaOpenSettings(j, kind); };
    return {
        {QStringLiteral("change, leave, reopen"), {quessaSleepView}, {
            {.what = "choose 10 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "10 分钟"); }, .holds = "10 分钟"},
            {.what = "leave", .act = quessaLeave, .holds = "10 分钟"},
            {.what = "reopen", .act = reopen, .holds = "10 分钟"},
        }},
        {QStringLiteral("two quick changes both refused"), {quessaSleepView}, {
            {.what = "choose 10, then 20 minutes, both refused",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 2, Fault::Refuse);
                 quessaChooseSleep(j, "10 分钟");
                 quessaChooseSleep(j, "20 分钟");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "5 分钟"},
        }},
        {QStringLiteral("refused, then accepted"), {quessaSleepView}, {
            {.what = "choose 10 minutes, refused",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 1, Fault::Refuse);
                 quessaChooseSleep(j, "10 分钟");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "5 分钟"},
            {.what = "choose 20 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "20 分钟"); }, .holds = "20 分钟"},
        }},
        {QStringLiteral("unplugged mid-write"), {quessaSleepView}, {
            {.what = "choose 10 minutes, the mouse leaves",
             .act = [](Journey &j) {
                 j.fail(kSetSleep, 1, Fault::Unplug);
                 quessaChooseSleep(j, "10 分钟");
             },
             .holds = "5 分钟"},
            {.what = "plugged back, reopened",
             .act = [reopen](Journey &j) {
                 j.replug();
                 j.idle();
                 reopen(j);
             },
             .holds = "5 分钟"},
        }},
        {QStringLiteral("language switch"), {quessaSleepView}, {
            {.what = "choose 30 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "30 分钟"); }, .holds = "30 分钟"},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holds = "30 分钟"},
            {.what = "choose 1 minute in Chinese", .act = [](Journey &j) { quessaChooseSleep(j, "1 分钟"); },
             .holds = "1 分钟"},
            {.what = "back to English", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); },
             .holds = "1 分钟"},
        }},
    };
}

// --- The DPI table on the mapping page's sensitivity tab ----------------------------------

void quessaOpenSensitivity(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
    j.click(QStringLiteral("按键映射"));
    j.click(QStringLiteral("灵敏度"));
}

// Types `dpi` into the first stage's X field and presses Enter.
void quessaTypeFirstStage(Journey &j, const char *dpi)
{
    const QList<QuessaMouseDPIStageCardView *> cards = j.all<QuessaMouseDPIStageCardView>();
    ASSERT_FALSE(cards.isEmpty()) << "no stage cards";
    QuessaMouseField *field = cards.first()->xField;
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromLatin1(dpi));
    QTest::keyClick(field, Qt::Key_Return);
}

const JourneyView quessaFirstStageView{
    .name = QStringLiteral("stage 1 DPI"),
    .page = [](Journey &j) -> JourneyValue {
        const QList<QuessaMouseDPIStageCardView *> cards = j.all<QuessaMouseDPIStageCardView>();
        // No number where the mouse was not read to hold one.
        if (cards.isEmpty() || cards.first()->xField->text().isEmpty())
            return std::nullopt;
        return cards.first()->xField->text();
    },
    .device = [](Journey &j) -> JourneyValue {
        auto *mouse = j.deviceAs<EmulatedQuessaMouse>();
        if (!mouse || mouse->profiles.isEmpty())
            return std::nullopt;
        const QByteArray t = mouse->profiles[mouse->activeProfile].dpiTable;
        return QString::number(quint8(t.at(0)) << 8 | quint8(t.at(1)));
    },
};

TEST(QuessaMouseJourneys, DPITableOnTheSensitivityTab)
{
    const QList<JourneyRow> rows = {
        {QStringLiteral("change, leave, reopen"), {quessaFirstStageView}, {
            {.what = "type 1000", .act = [](Journey &j) { quessaTypeFirstStage(j, "1000"); }, .holds = "1000"},
            {.what = "back to the main page", .act = [](Journey &j) { j.click(QStringLiteral("板载配置")); },
             .holds = "1000"},
            {.what = "reopen the sensitivity tab",
             .act = [](Journey &j) {
                 j.click(QStringLiteral("按键映射"));
                 j.click(QStringLiteral("灵敏度"));
             },
             .holds = "1000"},
        }},
        {QStringLiteral("two quick changes both refused"), {quessaFirstStageView}, {
            {.what = "type 1000, then 1500, both refused",
             .act = [](Journey &j) {
                 j.fail(kWriteDPITable, 2, Fault::Refuse);
                 quessaTypeFirstStage(j, "1000");
                 quessaTypeFirstStage(j, "1500");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "800"},
        }},
        {QStringLiteral("refused, then accepted"), {quessaFirstStageView}, {
            {.what = "type 1000, refused",
             .act = [](Journey &j) {
                 j.fail(kWriteDPITable, 1, Fault::Refuse);
                 quessaTypeFirstStage(j, "1000");
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "800"},
            {.what = "type 1500", .act = [](Journey &j) { quessaTypeFirstStage(j, "1500"); }, .holds = "1500"},
        }},
    };
    expectJourneys([](Journey &j) {
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse"));
        quessaOpenSensitivity(j);
    }, rows);
}

// The idle sleep chosen (10 minutes) as a write that outlives the page.
OutlivingJourney quessaSleepJourney()
{
    return {
        .name = QStringLiteral("idle sleep"),
        .kind = DeviceType::S_QuessaMouse,
        .first = {.view = quessaSleepView,
                  .start = QStringLiteral("5 分钟"),
                  .changed = QStringLiteral("10 分钟"),
                  .change = [](Journey &j) { quessaChooseSleep(j, "10 分钟"); },
                  .writeKind = kSetSleep},
        // The card opens the main page: the settings tab again.
        .reopen = [](Journey &j) { j.click(QStringLiteral("设置")); },
        .leave = quessaLeave,
        .home =
            [](Journey &j) {
                if (j.page() != j.shell().home())
                    quessaLeave(j);
            },
    };
}

TEST(QuessaMouseJourneys, IdleSleepOutlivesThePage)
{
    expectJourneys(
        [](Journey &j) {
            j.shell().showHiddenDevices();
            j.plug(QStringLiteral("quessa-mouse"));
            quessaOpenSettings(j, DeviceType::S_QuessaMouse);
        },
        outlivingRows(quessaSleepJourney()));
}

// The idle sleep to 10 minutes, its answer late, and meanwhile a second
// QuessaMouse's through its own card (no other family answers as the
// QuessaMouse does; its dongle's card opens no page yet): each write ends
// on its own mouse, nothing else is told.
TEST(QuessaMouseJourneys, IdleSleepBesideASecondMouse)
{
    OutlivingJourney o = quessaSleepJourney();
    // Inside the mouse's 1.2 s wait for an answer: the way to the second
    // mouse's settings tab (home, its card, its main page, the tab, the
    // choice) runs the clock 1.1 s.
    o.besideLateMs = 1150;
    o.besides = {emulatedBeside<EmulatedQuessaMouse>(
        QStringLiteral("quessa-mouse"), DeviceType::S_QuessaMouse, Journey::CardButton::Configure,
        [](Journey &j) { j.click(QStringLiteral("设置")); }, kSetSleep, {}, {},
        [](EmulatedQuessaMouse &m) -> JourneyValue {
            if (m.profiles.isEmpty())
                return std::nullopt;
            return quessaSleepKey(QuessaMouseSettingsView::sleepOptionIndex(m.profiles[m.activeProfile].sleep));
        },
        QStringLiteral("5 分钟"), QStringLiteral("10 分钟"))};
    // Each mouse has its own engine and store: with the first's write never
    // answered (three sendings, 3.6 s), the second's page reads and takes
    // its choice meanwhile. (That the first's sendings stay with it is
    // walked in the engine's two-mice table.)
    expectJourneys(
        [](Journey &j) {
            j.shell().showHiddenDevices();
            j.plug(QStringLiteral("quessa-mouse"));
            quessaOpenSettings(j, DeviceType::S_QuessaMouse);
        },
        besideRows(o));
}

// The second mouse's idle sleep as it holds it.
JourneyValue quessaSecondMouseSleep(Journey &j)
{
    auto *m = dynamic_cast<EmulatedQuessaMouse *>(j.device(1));
    if (!m || m->profiles.isEmpty())
        return std::nullopt;
    return quessaSleepKey(QuessaMouseSettingsView::sleepOptionIndex(m->profiles[m->activeProfile].sleep));
}

// A second mouse plugged while the first's settings tab is shown: the tab
// still reads and writes the first alone.
TEST(QuessaMouseJourneys, APageKeepsToItsMouseWhenASecondIsPlugged)
{
    const JourneyView secondHolds{.name = QStringLiteral("the second mouse's idle sleep"),
                                  .device = quessaSecondMouseSleep};
    expectJourneys(
        [](Journey &j) {
            j.shell().showHiddenDevices();
            j.plug(QStringLiteral("quessa-mouse"));
            quessaOpenSettings(j, DeviceType::S_QuessaMouse);
        },
        {{QStringLiteral("a second mouse plugged, then the first's idle sleep changed"), {quessaSleepView, secondHolds}, {
            {.what = "a second mouse plugged", .act = [](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("quessa-mouse")), nullptr); },
             .holdsEach = {"5 分钟", "5 分钟"}},
            {.what = "choose 10 minutes", .act = [](Journey &j) { quessaChooseSleep(j, "10 分钟"); },
             .holdsEach = {"10 分钟", "5 分钟"}},
        }}});
}

// The first mouse's idle sleep changed and never answered; while its write
// is out, the second mouse's settings tab shows what the second holds (1
// minute), neither the first's change still out (10 minutes) nor what the
// first held. Once the first has timed out that is told once, and the
// second's tab still shows its own.
TEST(QuessaMouseJourneys, ASecondMousesTabShowsItsOwnWhileTheFirstsWriteIsOut)
{
    const JourneyView secondSleep{.name = QStringLiteral("the second mouse's idle sleep"),
                                  .page = quessaSleepView.page,
                                  .device = quessaSecondMouseSleep};
    const auto secondsTabMeanwhile = [](Journey &j) {
        // Its three sendings (the first and two resends) unanswered.
        j.fail(kSetSleep, 3, Fault::Silent);
        quessaChooseSleep(j, "10 分钟");
        awaitNextFaultMet(j, kSetSleep);
        const qint64 out = j.scheduler().now();
        // Across the pages without running the clock out.
        const qint64 limit = std::exchange(j.idleLimitMs, 200);
        const qint64 turn = std::exchange(j.turnSettleMs, 50);
        quessaLeave(j);
        EXPECT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure, 1));
        j.idle();
        j.click(QStringLiteral("设置"));
        j.idle();
        EXPECT_LT(j.scheduler().now() - out, QuessaMouseDataManager::requestTimeoutMs)
            << "the second's tab was reached only once the first's write had been resent";
        EXPECT_EQ(quessaSleepView.page(j), JourneyValue(QStringLiteral("1 分钟")))
            << "what the second's tab shows while the first's write is out";
        j.idleLimitMs = limit;
        j.turnSettleMs = turn;
    };
    expectJourneys(
        [](Journey &j) {
            j.shell().showHiddenDevices();
            j.plug(QStringLiteral("quessa-mouse"));
            auto *second = dynamic_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
            ASSERT_TRUE(second && !second->profiles.isEmpty());
            second->profiles[second->activeProfile].sleep = 60;
            j.idle();
            quessaOpenSettings(j, DeviceType::S_QuessaMouse);
        },
        {{QStringLiteral("the first's write never answered, the second's tab opened meanwhile"), {secondSleep}, {
            {.what = "the first changed, never answered; the second's settings tab opened",
             .act = secondsTabMeanwhile, .outcome = JourneyOutcome::ToldFailure, .holds = "1 分钟",
             .toldOnce = true, .faultsMet = {kSetSleep}},
        }}});
}

// Two mice alike (no serial number, one path) each read on its settings
// tab, then both unplugged and plugged back one after the other, each
// one's idle-sleep read never answered: its tab keeps what its store held,
// which is never the other mouse's value (nothing read yet, where the two
// cannot be told apart), and the failed read is told.
TEST(QuessaMouseJourneys, AMouseBackShowsItsOwnNeverTheOthers)
{
    constexpr quint32 kReadSleep = 0x0087;
    const JourneyView shownSleep{.name = QStringLiteral("the idle sleep shown"), .page = quessaSleepView.page};
    // Mouse `index` plugged back, its sleep reads unanswered, and its
    // settings tab opened from card `nth`.
    const auto backAndOpened = [](int index, int nth, const char *others) {
        return [index, nth, others](Journey &j) {
            j.fail(kReadSleep, 1, Fault::Silent, 0, index);
            j.replug(index);
            j.idle();
            ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure, nth));
            j.click(QStringLiteral("设置"));
            j.idle();
            EXPECT_EQ(j.device(index)->requestFaultsLeft(kReadSleep), 0) << "its idle sleep was not read";
            EXPECT_NE(quessaSleepView.page(j), JourneyValue(QString::fromUtf8(others)))
                << "the tab of a mouse back shows the other's last value";
        };
    };
    expectJourneys(
        [](Journey &j) {
            j.shell().showHiddenDevices();
            auto *first = dynamic_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
            auto *second = dynamic_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
            ASSERT_TRUE(first && second && !first->profiles.isEmpty() && !second->profiles.isEmpty());
            first->profiles[first->activeProfile].sleep = 1200;
            second->profiles[second->activeProfile].sleep = 60;
            for (int nth : {0, 1}) {
                ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure, nth));
                j.click(QStringLiteral("设置"));
                j.idle();
                quessaLeave(j);
            }
            j.unplug(0);
            j.unplug(1);
            j.idle();
        },
        {{QStringLiteral("the second back first, then the first"), {shownSleep}, {
            {.what = "the second plugged back, its tab opened", .act = backAndOpened(1, 0, "20 分钟"),
             .outcome = JourneyOutcome::Settled},
            {.what = "left", .act = quessaLeave, .outcome = JourneyOutcome::Settled},
            {.what = "the first plugged back, its tab opened", .act = backAndOpened(0, 1, "1 分钟"),
             .outcome = JourneyOutcome::Settled},
        }},
        {QStringLiteral("the first back first, then the second"), {shownSleep}, {
            {.what = "the first plugged back, its tab opened", .act = backAndOpened(0, 0, "1 分钟"),
             .outcome = JourneyOutcome::Settled},
            {.what = "left", .act = quessaLeave, .outcome = JourneyOutcome::Settled},
            {.what = "the second plugged back, its tab opened", .act = backAndOpened(1, 1, "20 分钟"),
             .outcome = JourneyOutcome::Settled},
        }}});
}

// A write refused after the user moved on is told once, on the page shown
// then, wherever that is.
TEST(QuessaMouseJourneys, ARefusalTheUserMovedAwayFromIsToldOnce)
{
    const auto refusedLate = [](std::function<void(Journey &)> then) {
        return [then](Journey &j) {
            // The mouse answers busy for a while before it refuses: the
            // refusal comes after the user's next steps.
            j.fail(kSetSleep, 1, Fault::Refuse);
            j.click(QStringLiteral("闲置休眠时间"));
            j.deviceAs<EmulatedQuessaMouse>()->busyReads = 8;
            j.click(QStringLiteral("10 分钟"));
            if (then)
                then(j);
        };
    };
    const auto row = [&](const char *name, std::function<void(Journey &)> then) {
        return JourneyRow{QString::fromUtf8(name), {quessaSleepView}, {
            {.what = QStringLiteral("choose 10 minutes, refused late; ") + QString::fromUtf8(name),
             .act = refusedLate(std::move(then)), .outcome = JourneyOutcome::ToldFailure, .holds = "5 分钟",
             .toldOnce = true, .faultsMet = {kSetSleep}},
        }};
    };
    const QList<JourneyRow> rows = {
        row("the page stays", {}),
        row("the mapping page opened", [](Journey &j) {
            j.click(QStringLiteral("配置"));
            j.click(QStringLiteral("按键映射"));
        }),
        row("another tab", [](Journey &j) { j.click(QStringLiteral("测试")); }),
        row("home", quessaLeave),
        row("another device's page", [](Journey &j) {
            quessaLeave(j);
            ASSERT_TRUE(j.openCard(DeviceType::S_Orlet, Journey::CardButton::Configure));
        }),
    };
    expectJourneys([](Journey &j) {
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse"));
        j.plug(QStringLiteral("orlet"));
        quessaOpenSettings(j, DeviceType::S_QuessaMouse);
    }, rows);
}

TEST(QuessaMouseJourneys, IdleSleepOnTheCable)
{
    expectJourneys([](Journey &j) {
        // The QuessaMouse group is matched only where hidden devices are shown.
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse"));
        quessaOpenSettings(j, DeviceType::S_QuessaMouse);
    }, quessaSleepRows(DeviceType::S_QuessaMouse));
}

TEST(QuessaMouseJourneys, IdleSleepThroughTheDongle)
{
    QList<JourneyRow> rows = quessaSleepRows(DeviceType::S_QuessaMouse);
    for (JourneyRow &row : rows)
        row.disabled = QStringLiteral("the dongle's card opens no configuration page yet (its Configure button is "
                                      "being added with the dongle card)");
    expectJourneys([](Journey &j) {
        j.shell().showHiddenDevices();
        j.plug(QStringLiteral("quessa-mouse-dongle"));
        quessaOpenSettings(j, DeviceType::S_QuessaMouseDongle);
    }, rows);
}

// --- A write answered after its time-out ---------------------------------------------------

// One setting the user writes: where it is shown, as the three views see
// it, its value before and after the change, and its write and read.
struct QuessaUnansweredCase {
    const char *name;
    JourneyView view;
    std::function<void(Journey &)> open;
    QString start;
    QString changed;
    std::function<void(Journey &)> change;
    quint32 writeKind;
    quint32 readKind;
    // The page says when it does not know what the mouse holds.
    bool showsUnknown;
};

void quessaOpenPerformance(Journey &j)
{
    ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
    j.click(QStringLiteral("按键映射"));
    j.click(QStringLiteral("性能"));
}

QuessaMousePerformanceView *quessaShownPerformance(Journey &j)
{
    auto *page = j.pageAs<QuessaMouseMappingVC>();
    return page && page->performanceView->isVisible() ? page->performanceView : nullptr;
}

// A radio group of the performance tab as it is shown: its marked row
// (nothing while no row is marked, the value unknown).
JourneyView quessaPerformanceView(const char *name, QuessaMouseRadioGroup *QuessaMousePerformanceView::*group,
                                  std::function<int(const EmulatedQuessaMouse::Profile &)> held)
{
    return {
        .name = QString::fromUtf8(name),
        .page = [group](Journey &j) -> JourneyValue {
            QuessaMousePerformanceView *v = quessaShownPerformance(j);
            if (!v || (v->*group)->selectedIndex < 0)
                return std::nullopt;
            return QString::number((v->*group)->selectedIndex);
        },
        .device = [held](Journey &j) -> JourneyValue {
            auto *mouse = j.deviceAs<EmulatedQuessaMouse>();
            if (!mouse || mouse->profiles.isEmpty())
                return std::nullopt;
            return QString::number(held(mouse->profiles[mouse->activeProfile]));
        },
    };
}

std::function<void(Journey &)> quessaPickPerformance(QuessaMouseRadioGroup *QuessaMousePerformanceView::*group, int row)
{
    return [group, row](Journey &j) {
        QuessaMousePerformanceView *v = quessaShownPerformance(j);
        ASSERT_NE(v, nullptr);
        ASSERT_LT(row, (v->*group)->rows.size());
        j.click((v->*group)->rows.at(row));
    };
}

// The sleep dropdown says "unknown" where the mouse was not read to hold a
// value: the view then holds none.
const JourneyView quessaShownSleepView{
    .name = quessaSleepView.name,
    .page = [](Journey &j) -> JourneyValue {
        auto *dropdown = j.findAs<QuessaMouseDropdownButton>(QStringLiteral("sleepDropdown"));
        if (dropdown && dropdown->titleLabel->text() == L(QStringLiteral("未知")))
            return std::nullopt;
        return quessaSleepView.page(j);
    },
    .device = quessaSleepView.device,
};

QList<QuessaUnansweredCase> quessaUnansweredCases()
{
    using Profile = EmulatedQuessaMouse::Profile;
    using PV = QuessaMousePerformanceView;
    const auto performance = [](Journey &j) { quessaOpenPerformance(j); };
    return {
        {"idle sleep", quessaShownSleepView, [](Journey &j) { quessaOpenSettings(j, DeviceType::S_QuessaMouse); },
         QStringLiteral("5 分钟"), QStringLiteral("10 分钟"), [](Journey &j) { quessaChooseSleep(j, "10 分钟"); },
         kSetSleep, 0x0087, true},
        {"polling rate",
         quessaPerformanceView("polling rate", &PV::pollingGroup,
                               [](const Profile &p) { return QuessaCodec::pollingRateOptionIndex(p.polling).value_or(-1); }),
         performance, QStringLiteral("2"), QStringLiteral("3"), quessaPickPerformance(&PV::pollingGroup, 3), 0x0100,
         0x0180, true},
        {"scroll direction",
         quessaPerformanceView("scroll direction", &PV::scrollGroup,
                               [](const Profile &p) { return p.scrollDirection != 0 ? 1 : 0; }),
         performance, QStringLiteral("1"), QStringLiteral("0"), quessaPickPerformance(&PV::scrollGroup, 0), 0x0022,
         0x00A2, true},
        {"lift-off distance",
         quessaPerformanceView("lift-off distance", &PV::lodGroup, [](const Profile &p) { return p.lod >= 2 ? 1 : 0; }),
         performance, QStringLiteral("0"), QStringLiteral("1"), quessaPickPerformance(&PV::lodGroup, 1), 0x0108,
         0x0188, true},
        {"stage 1 DPI", quessaFirstStageView, [](Journey &j) { quessaOpenSensitivity(j); }, QStringLiteral("800"),
         QStringLiteral("1000"), [](Journey &j) { quessaTypeFirstStage(j, "1000"); }, kWriteDPITable, 0x0181, false},
    };
}

// Each setting the user writes, its write carried out but answered only
// after the engine gave up on it (every sending 1.5 s late): the mouse
// took it, so the page shows it and says nothing failed; the page left and
// reopened shows it still. Its read-back unanswered too: told, and the
// page says it does not know until the reopened page reads it. Never
// answered and not carried out: the page shows what the mouse kept. Every
// sending refused late (after the engine gave up on the write, or each
// after its own sending's wait), the next setting of the performance tab
// changed at once: the page shows what the mouse kept (told once), the
// refusals end nothing of the next one's write, and a mouse beside
// receives nothing.
TEST(QuessaMouseJourneys, AWriteAnsweredAfterItsTimeOutShowsWhatTheMouseHolds)
{
    const QList<QuessaUnansweredCase> cases = quessaUnansweredCases();
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const QuessaUnansweredCase &c = cases.at(i);
        SCOPED_TRACE(c.name);
        const auto reopen = [c](Journey &j) {
            quessaLeave(j);
            c.open(j);
        };
        const auto late = [c](Journey &j) {
            // The first sending and both resends.
            j.fail(c.writeKind, 3, Fault::Late, 1500);
            c.change(j);
        };
        QList<JourneyRow> rows = {
            {QStringLiteral("answered after its time-out"), {c.view}, {
                {.what = "change, answered late", .act = late, .holds = c.changed, .faultsMet = {c.writeKind}},
                {.what = "left and reopened", .act = reopen, .holds = c.changed},
            }},
            {QStringLiteral("answered after its time-out, the read after it unanswered"), {c.view}, {
                {.what = "change, answered late, read back unanswered",
                 .act = [c, late](Journey &j) {
                     j.fail(c.readKind, 3, Fault::Silent);
                     late(j);
                     j.idle();
                     if (c.showsUnknown)
                         EXPECT_EQ(c.view.page(j), std::nullopt) << "the page shows a value it does not know";
                 },
                 .outcome = JourneyOutcome::ToldFailure, .holds = c.changed, .toldOnce = true,
                 .faultsMet = {c.writeKind, c.readKind}},
                {.what = "left and reopened", .act = reopen, .holds = c.changed},
            }},
            {QStringLiteral("never answered, not carried out"), {c.view}, {
                {.what = "change, never taken",
                 .act = [c](Journey &j) {
                     j.fail(c.writeKind, 3, Fault::Silent);
                     c.change(j);
                 },
                 .outcome = JourneyOutcome::ToldFailure, .holds = c.start, .toldOnce = true,
                 .faultsMet = {c.writeKind}},
                {.what = "left and reopened", .act = reopen, .holds = c.start},
            }},
        };
        // The next setting on the same tab (the performance tab's rows).
        const auto sameTab = [&cases](qsizetype k) {
            return cases.at(k).writeKind != kSetSleep && cases.at(k).writeKind != kWriteDPITable;
        };
        if (sameTab(i)) {
            qsizetype k = (i + 1) % cases.size();
            while (!sameTab(k))
                k = (k + 1) % cases.size();
            const QuessaUnansweredCase &n = cases.at(k);
            const auto besideUnwritten = [](Journey &j) {
                EmulatedDevice *beside = j.device(1);
                ASSERT_NE(beside, nullptr) << "no mouse beside";
                EXPECT_EQ(beside->stateChangingRequests(), 0) << "the mouse beside was written";
            };
            struct Lateness {
                QString what;
                std::function<void(Journey &)> refuse;
                bool allMet; // every sending goes out before the write ends
            };
            // (The engine sends a request three times, each waiting 1.2 s.)
            const quint32 kind = c.writeKind;
            const QList<Lateness> latenesses{
                {QStringLiteral("after its time-out"),
                 [kind](Journey &j) { refuseEverySendingLate(j, kind, 3, 4000); }, true},
                {QStringLiteral("each after its own sending's wait"),
                 [kind](Journey &j) { refuseEachSendingLate(j, kind, 3, 1500); }, false},
            };
            for (const Lateness &refused : latenesses)
                rows.append({QStringLiteral("every sending refused ") + refused.what + QStringLiteral(", ")
                                 + QString::fromUtf8(n.name) + QStringLiteral(" changed at once"),
                             {c.view, n.view}, {
                    {.what = "a mouse plugged beside, the page opened again",
                     .act = [c](Journey &j) {
                         quessaLeave(j);
                         ASSERT_NE(j.plug(QStringLiteral("mouse")), nullptr);
                         j.device(1)->clearRecorded();
                         c.open(j);
                     },
                     .holdsEach = {c.start, n.start}},
                    {.what = "change, every sending refused late; the next changed at once",
                     .act = [c, n, refused, besideUnwritten](Journey &j) {
                         refused.refuse(j);
                         c.change(j);
                         n.change(j);
                         j.idle();
                         besideUnwritten(j);
                     },
                     .outcome = JourneyOutcome::ToldFailure, .holdsEach = {c.start, n.changed}, .toldOnce = true,
                     .faultsMet = refused.allMet ? QList<quint32>{c.writeKind} : QList<quint32>{}},
                    {.what = "left and reopened",
                     .act = [reopen, besideUnwritten](Journey &j) {
                         reopen(j);
                         besideUnwritten(j);
                     },
                     .holdsEach = {c.start, n.changed}},
                }});
        }
        expectJourneys([c](Journey &j) {
            j.shell().showHiddenDevices();
            j.plug(QStringLiteral("quessa-mouse"));
            c.open(j);
        }, rows);
    }
}

// --- Nothing written from what was never read ---------------------------------------------

// The mouse's scroll speed 3 and its stage 2 at 2000 DPI (neither the
// program's default); the page's opening read of the scroll setting, or of
// the stage table, refused. The scroll direction chosen on the performance
// tab is written with the speed read first, never with one the page did not
// read; a stage value typed on the sensitivity tab writes no table made
// from one the mouse was not read to hold: the table is read and shown,
// the user is told, and the value typed again is written over it.
TEST(QuessaMouseJourneys, NothingIsWrittenFromAValueThePageDidNotRead)
{
    constexpr quint32 kReadScroll = 0x00A2, kReadTable = 0x0181;
    const JourneyStart start = [](Journey &j) {
        j.shell().showHiddenDevices();
        auto *mouse = qobject_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
        ASSERT_TRUE(mouse && !mouse->profiles.isEmpty());
        mouse->profiles[0].scrollSpeed = 3;
        mouse->profiles[0].dpiTable.replace(4, 4, QByteArray::fromHex("07D007D0"));
    };
    const auto held = [](Journey &j) {
        auto *m = j.deviceAs<EmulatedQuessaMouse>();
        const EmulatedQuessaMouse::Profile &p = m->profiles[m->activeProfile];
        const QByteArray &t = p.dpiTable;
        return QStringLiteral("speed %1, direction %2, stages %3/%4")
            .arg(p.scrollSpeed)
            .arg(p.scrollDirection)
            .arg(quint8(t.at(0)) << 8 | quint8(t.at(1)))
            .arg(quint8(t.at(4)) << 8 | quint8(t.at(5)));
    };
    const JourneyView mouseHolds{.name = QStringLiteral("what the mouse holds"), .device = [held](Journey &j) -> JourneyValue {
        return held(j);
    }};
    const QList<JourneyRow> rows = {
        {QStringLiteral("the scroll read refused, the direction chosen"), {mouseHolds}, {
            {.what = "opened, the scroll read refused",
             .act = [](Journey &j) {
                 j.fail(kReadScroll, 1, Fault::Refuse);
                 quessaOpenPerformance(j);
                 j.idle();
                 QuessaMousePerformanceView *v = quessaShownPerformance(j);
                 ASSERT_NE(v, nullptr);
                 EXPECT_EQ(v->scrollGroup->selectedIndex, -1) << "a direction marked that was not read";
             },
             .outcome = JourneyOutcome::ToldFailure, .holds = "speed 3, direction 1, stages 800/2000",
             .faultsMet = {kReadScroll}},
            {.what = "the other direction chosen", .act = quessaPickPerformance(&QuessaMousePerformanceView::scrollGroup, 0),
             .holds = "speed 3, direction 0, stages 800/2000"},
        }},
        // A rate replaces only itself: chosen on the row that shows no mark,
        // it is written.
        {QStringLiteral("the polling read refused, a rate chosen"), {quessaUnansweredCases()[1].view}, {
            {.what = "opened, the polling read refused",
             .act = [](Journey &j) {
                 j.fail(0x0180, 1, Fault::Refuse);
                 quessaOpenPerformance(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .faultsMet = {0x0180}},
            {.what = "1000 Hz chosen", .act = quessaPickPerformance(&QuessaMousePerformanceView::pollingGroup, 3),
             .holds = "3"},
        }},
        {QStringLiteral("the stage table read refused, a stage typed"), {mouseHolds, quessaFirstStageView}, {
            {.what = "opened, the table read refused",
             .act = [](Journey &j) {
                 j.fail(kReadTable, 1, Fault::Refuse);
                 quessaOpenSensitivity(j);
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {"speed 3, direction 1, stages 800/2000"},
             .faultsMet = {kReadTable}},
            {.what = "stage 1 typed: read first, nothing written",
             .act = [](Journey &j) {
                 j.deviceAs<EmulatedQuessaMouse>()->clearRecorded();
                 quessaTypeFirstStage(j, "1000");
                 j.idle();
                 EXPECT_EQ(j.deviceAs<EmulatedQuessaMouse>()->stateChangingRequests(), 0)
                     << "a table written that the page had not read";
             },
             .outcome = JourneyOutcome::ToldFailure, .holdsEach = {"speed 3, direction 1, stages 800/2000", "800"}},
            {.what = "stage 1 typed again", .act = [](Journey &j) { quessaTypeFirstStage(j, "1000"); },
             .holdsEach = {"speed 3, direction 1, stages 1000/2000", "1000"}},
        }},
    };
    expectJourneys(start, rows);
}

// --- Read again after a failed opening read ---------------------------------------------

// The QuessaMouse plugged, its card shown.
EmulatedQuessaMouse *quessaPlugShown(Journey &j)
{
    j.shell().showHiddenDevices();
    return qobject_cast<EmulatedQuessaMouse *>(j.plug(QStringLiteral("quessa-mouse")));
}

class QuessaMouseReadAgain : public VirtualTimeTest
{
};

// The page's opening read of a setting refused (every time, until the
// mouse answers again): the page says it does not know what the mouse
// holds, drawn above the tab, with "重新读取"; used on the screen (a click
// where the window draws it, or Tab and Space), the read succeeds, the
// notice goes, the tab shows what the mouse holds and its control writes.
TEST_F(QuessaMouseReadAgain, AFailedOpeningReadIsReadAgainOnThePage)
{
    using Profile = EmulatedQuessaMouse::Profile;
    using PV = QuessaMousePerformanceView;
    const auto mainNotice = [](Journey &j) -> QWidget * {
        auto *page = j.pageAs<QuessaMouseMainVC>();
        return page ? page->unreadNotice() : nullptr;
    };
    const auto mappingNotice = [](Journey &j) -> QWidget * {
        auto *page = j.pageAs<QuessaMouseMappingVC>();
        return page ? page->unreadNotice() : nullptr;
    };
    struct Case {
        const char *name;
        std::function<void(Journey &)> open;
        quint32 readKind;
        std::function<QWidget *(Journey &)> notice;
        JourneyView view;
        QString held;
        std::function<void(Journey &)> change;
        QString changed;
        bool byKey;
    };
    const QList<Case> cases = {
        {"the idle sleep on the settings tab", [](Journey &j) { quessaOpenSettings(j, DeviceType::S_QuessaMouse); },
         0x0087, mainNotice, quessaShownSleepView, QStringLiteral("5 分钟"),
         [](Journey &j) { quessaChooseSleep(j, "10 分钟"); }, QStringLiteral("10 分钟"), false},
        {"the scroll direction on the performance tab", quessaOpenPerformance, 0x00A2, mappingNotice,
         quessaPerformanceView("scroll direction", &PV::scrollGroup,
                               [](const Profile &p) { return p.scrollDirection != 0 ? 1 : 0; }),
         QStringLiteral("1"), quessaPickPerformance(&PV::scrollGroup, 0), QStringLiteral("0"), true},
        {"a stage on the sensitivity tab", quessaOpenSensitivity, 0x0181, mappingNotice, quessaFirstStageView,
         QStringLiteral("800"), [](Journey &j) { quessaTypeFirstStage(j, "1000"); }, QStringLiteral("1000"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey j(scheduler);
        EmulatedQuessaMouse *mouse = quessaPlugShown(j);
        ASSERT_NE(mouse, nullptr);
        j.fail(c.readKind, 100, Fault::Refuse);
        c.open(j);
        j.idle();
        EXPECT_FALSE(j.takeMessages().isEmpty()) << "the failed read is told";
        QWidget *notice = c.notice(j);
        ASSERT_TRUE(notice && notice->isVisible()) << "the page does not say it does not know";
        const QRect window = notice->window()->rect();
        EXPECT_TRUE(window.contains(QRect(notice->mapTo(notice->window(), QPoint(0, 0)), notice->size())))
            << "the notice lies outside the window";
        for (QLabel *text : notice->findChildren<QLabel *>())
            EXPECT_EQ(shownMessageNotDrawn(text), QString()) << "the notice";
        // The mouse answers again; "重新读取" used as the user would.
        mouse->clearFaults();
        QWidget *again = c.notice(j)->findChild<QWidget *>(QStringLiteral("mouseReadAgain"));
        ASSERT_NE(again, nullptr);
        if (c.byKey) {
            j.pressOn(QStringLiteral("mouseReadAgain"), Qt::Key_Space);
        } else {
            j.click(again);
        }
        j.idle();
        EXPECT_TRUE(j.takeMessages().isEmpty());
        EXPECT_FALSE(c.notice(j)->isVisible()) << "the notice stays once the read succeeded";
        EXPECT_EQ(c.view.page(j), JourneyValue(c.held)) << "the page shows what the mouse holds";
        mouse->clearRecorded();
        c.change(j);
        j.idle();
        EXPECT_TRUE(j.takeMessages().isEmpty());
        EXPECT_GT(mouse->stateChangingRequests(), 0) << "the control wrote nothing";
        EXPECT_EQ(c.view.page(j), JourneyValue(c.changed)) << "the page";
        EXPECT_EQ(c.view.device(j), JourneyValue(c.changed)) << "the mouse";
    }
}

// The main page's read of the idle sleep refused as it opens: the notice
// stands on every tab, the macro tab too, whose own list reads whole;
// "重新读取" used there reads the mouse's settings as well, and the notice
// goes.
TEST_F(QuessaMouseReadAgain, ReadAgainOnTheMacroTabReadsASettingThePageDoesNotKnow)
{
    Journey j(scheduler);
    EmulatedQuessaMouse *mouse = quessaPlugShown(j);
    ASSERT_NE(mouse, nullptr);
    j.fail(0x0087, 1, Fault::Refuse);
    ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
    j.idle();
    auto *main = j.pageAs<QuessaMouseMainVC>();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->unreadNotice()->isVisible()) << "the page does not say it does not know";
    j.takeMessages();
    j.click(QStringLiteral("宏"));
    j.idle();
    EXPECT_TRUE(j.takeMessages().isEmpty());
    ASSERT_TRUE(main->unreadNotice()->isVisible()) << "the notice went with the setting still unknown";
    j.click(main->readAgainButton());
    j.idle();
    EXPECT_TRUE(j.takeMessages().isEmpty());
    EXPECT_FALSE(main->unreadNotice()->isVisible()) << "the setting was not read again";
    EXPECT_EQ(quessaShownSleepView.device(j), JourneyValue(QStringLiteral("5 分钟")));
}

// --- A macro saved and bound, the page left while the save is out ------------------------

QuessaMouseMacroPage *quessaOpenMacroTab(Journey &j)
{
    if (!j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure))
        return nullptr;
    j.click(QStringLiteral("宏"));
    j.idle();
    auto *main = j.pageAs<QuessaMouseMainVC>();
    return main ? main->findChild<QuessaMouseMacroPage *>() : nullptr;
}

// M3 recorded (A pressed and let go) and bound to side key 2, Done, and the
// page left at once: the save and the binding after it end in the macro
// manager; a failure is told on the page shown then, once.
class QuessaMouseMacroJourney : public VirtualTimeTest
{
};

TEST_F(QuessaMouseMacroJourney, AMacroSavedAsThePageGoesIsBoundOrTold)
{
    using VT = QuessaMouseMacroActionType;
    using VS = QuessaMouseMacroKeyState;
    constexpr quint32 kCreate = 0x0401, kMapping = 0x0300;
    struct Case {
        const char *name;
        bool createRefused;
        bool mappingRefused; // side key 2's mapping
        QStringList told;
    };
    const QList<Case> cases = {
        {"every answer taken", false, false, {}},
        {"the create refused", true, false, {L(QuessaMouseMacroDataManager::saveFailedText())}},
        {"the binding refused", false, true, {L(QuessaMouseMacroDataManager::bindingsFailedText())}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Journey j(scheduler);
        EmulatedQuessaMouse *mouse = quessaPlugShown(j);
        ASSERT_NE(mouse, nullptr);
        QuessaMouseMacroPage *page = quessaOpenMacroTab(j);
        ASSERT_NE(page, nullptr);
        j.click(page->slotViews[2]);
        j.idle();
        ASSERT_FALSE(page->editorView->isHidden());
        QuessaMouseMacro made = page->editorView->macro;
        made.actions = {{VT::keyboard, 4, 0, QStringLiteral("A"), VS::down},
                        {VT::keyboard, 4, 0, QStringLiteral("A"), VS::up}};
        made.boundButtons = {MouseButtonID::back};
        page->editorView->macro = made;
        const quint16 backKey = quint16(mouse->activeProfile << 8 | quint8(MouseButtonID::back));
        const QByteArray before = mouse->mappings.value(backKey);
        if (c.createRefused)
            j.fail(kCreate, 1, Fault::Refuse);
        if (c.mappingRefused)
            j.fail(kMapping, 1, Fault::Refuse);
        // The save's first answers read busy: it is still out as the page goes.
        mouse->busyReads = 3;
        j.click(page->editorView->doneButton);
        ASSERT_TRUE(page->manager()->isBusy()) << "the save is out";
        QPointer<QuessaMouseMacroPage> shown(page);
        quessaLeave(j);
        j.idle(100);
        EXPECT_FALSE(shown) << "the page went with the save out";
        j.idle();
        EXPECT_EQ(j.takeMessages(), c.told);
        if (!c.createRefused)
            EXPECT_TRUE(mouse->macros.contains(3)) << "the macro reached the mouse";
        const bool bound = !c.createRefused && !c.mappingRefused;
        const QByteArray now = mouse->mappings.value(backKey);
        if (bound)
            EXPECT_EQ(now.toHex(), QByteArray("120003")) << "side key 2 runs M3";
        else
            EXPECT_EQ(now.toHex(), before.toHex()) << "side key 2 kept what it ran";
        // Reopened, the page shows what the mouse holds.
        page = quessaOpenMacroTab(j);
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->macros().size(), 3);
        EXPECT_EQ(page->macros()[2].boundButtons.contains(MouseButtonID::back), bound);
        EXPECT_TRUE(j.takeMessages().isEmpty());
    }
}

// The mouse holds M1 (bound to side key 1) and M2; the macro tab's opening
// read of its slot list refused (every time, until the mouse answers
// again): the failure is told once, and one notice is drawn above the tab,
// the main page's, with "重新读取". Meanwhile a delete of M1 and a save of
// M3 bound to side key 2 write nothing to the mouse (each says so). Read
// again used on the screen (a click where the window draws it, or Tab and
// Space): the list is read, the notice goes, the rows show what the mouse
// holds, and the delete works.
TEST_F(QuessaMouseMacroJourney, AnUnreadSlotListIsToldOnceAndReadAgainOnTheMacroTab)
{
    using VT = QuessaMouseMacroActionType;
    using VS = QuessaMouseMacroKeyState;
    constexpr quint32 kCount = 0x0484;
    for (const bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "read again by the keys" : "read again by a click");
        Journey j(scheduler);
        EmulatedQuessaMouse *mouse = quessaPlugShown(j);
        ASSERT_NE(mouse, nullptr);
        mouse->putSampleMacros();
        const auto held = mouse->macros;
        const auto mappings = mouse->mappings;
        ASSERT_TRUE(held.contains(1));
        ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
        j.idle();
        j.takeMessages();
        mouse->clearRecorded();
        j.fail(kCount, 100, Fault::Refuse);
        j.click(QStringLiteral("宏"));
        j.idle();
        auto *main = j.pageAs<QuessaMouseMainVC>();
        ASSERT_NE(main, nullptr);
        auto *page = main->findChild<QuessaMouseMacroPage *>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(j.takeMessages().size(), 1) << "the failed read is told once";
        QList<QWidget *> notices;
        for (QWidget *w : main->window()->findChildren<QWidget *>(QStringLiteral("mouseUnreadNotice")))
            if (w->isVisible())
                notices << w;
        ASSERT_EQ(notices.size(), 1) << "one notice says the page does not know";
        QWidget *notice = notices.first();
        EXPECT_TRUE(main->window()->rect().contains(
            QRect(notice->mapTo(notice->window(), QPoint(0, 0)), notice->size())))
            << "the notice lies outside the window";
        for (QLabel *text : notice->findChildren<QLabel *>())
            EXPECT_EQ(shownMessageNotDrawn(text), QString()) << "the notice";

        // Meanwhile: a delete and a save with a binding write nothing.
        const auto toldOnTheTab = [&](const QString &key) {
            ASSERT_NE(page->toast(), nullptr) << "nothing told";
            EXPECT_EQ(page->toast()->label->text(), L(key));
            EXPECT_EQ(shownMessageNotDrawn(page->toast()->label), QString()) << "the toast";
        };
        page->slotViews[0]->onDelete();
        j.idle(1000);
        toldOnTheTab(QuessaMouseMacroPage::deleteNotReadText());
        EXPECT_EQ(main->window()->findChild<QuessaMouseConfirmDialog *>(), nullptr) << "a question asked";
        j.click(page->slotViews[2]);
        j.idle();
        ASSERT_FALSE(page->editorView->isHidden());
        QuessaMouseMacro made = page->editorView->macro;
        made.actions = {{VT::keyboard, 4, 0, QStringLiteral("A"), VS::down},
                        {VT::keyboard, 4, 0, QStringLiteral("A"), VS::up}};
        made.boundButtons = {MouseButtonID::back};
        page->editorView->macro = made;
        j.click(page->editorView->doneButton);
        j.idle(1000);
        toldOnTheTab(QuessaMouseMacroDataManager::notReadText());
        j.idle();
        EXPECT_TRUE(j.takeMessages().isEmpty());
        EXPECT_EQ(mouse->stateChangingRequests(), 0) << "written while the slot list was unread";
        EXPECT_EQ(mouse->macros.keys(), held.keys());
        EXPECT_EQ(mouse->mappings, mappings);
        page->closeEditor();
        EXPECT_TRUE(notice->isVisible()) << "the notice went while the list is unread";

        // The mouse answers again; "重新读取" used as the user would.
        mouse->clearFaults();
        if (byKey)
            j.pressOn(QStringLiteral("mouseReadAgain"), Qt::Key_Space);
        else
            j.click(notice->findChild<QWidget *>(QStringLiteral("mouseReadAgain")));
        j.idle();
        EXPECT_TRUE(j.takeMessages().isEmpty());
        EXPECT_FALSE(notice->isVisible()) << "the notice stays once the list was read";
        ASSERT_EQ(page->macros().size(), 3);
        EXPECT_TRUE(page->macros()[0].exists) << "M1 as the mouse holds it";
        EXPECT_TRUE(page->macros()[0].boundButtons.contains(MouseButtonID::forward));
        EXPECT_FALSE(page->macros()[2].exists);

        // The delete works now.
        page->slotViews[0]->onDelete();
        auto *question = main->window()->findChild<QuessaMouseConfirmDialog *>();
        ASSERT_NE(question, nullptr) << "no question asked";
        j.click(question->confirmButton);
        j.idle();
        EXPECT_FALSE(mouse->macros.contains(1)) << "M1 not deleted";
        EXPECT_GT(mouse->stateChangingRequests(), 0);
        EXPECT_FALSE(notice->isVisible());
    }
}

// Every page of the mouse shown, relabelled, its tabs, reopened: nothing is
// written to the mouse.
TEST(QuessaMouseJourneys, ShowingThePagesWritesNothing)
{
    const auto click = [](const char *name) {
        return [name](Journey &j) {
            j.click(QString::fromUtf8(name));
            j.idle();
        };
    };
    const JourneyStart start = [](Journey &j) {
        j.shell().showHiddenDevices();
        ASSERT_NE(j.plug(QStringLiteral("quessa-mouse")), nullptr);
    };
    expectJourneys(start, quietPageRows({
        {.name = QStringLiteral("main page"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
             j.idle();
         },
         .tabs = {{QStringLiteral("onboard profile"), click("配置")},
                  {QStringLiteral("firmware"), click("固件")},
                  {QStringLiteral("macros"), click("宏")},
                  {QStringLiteral("button test"), click("测试")},
                  {QStringLiteral("settings"), click("设置")}},
         .leave = quessaLeave},
        {.name = QStringLiteral("button mapping"),
         .open = [](Journey &j) {
             if (!j.pageAs<QuessaMouseMainVC>()) {
                 ASSERT_TRUE(j.openCard(DeviceType::S_QuessaMouse, Journey::CardButton::Configure));
                 j.idle();
             }
             j.click(QStringLiteral("按键映射"));
             j.idle();
         },
         .tabs = {{QStringLiteral("sensitivity"), click("灵敏度")}},
         .leave = [](Journey &j) {
             j.click(QStringLiteral("板载配置"));
             j.idle();
             quessaLeave(j);
         }},
    }));
}

} // namespace
