// The Wendle adapter's saves as a user meets them: the save page over the
// emulated adapter, walked through its own widgets and checked after each
// step against the adapter's built-in save and the local save files.

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"

#include "models/wendle_ble_adapter/SWendleFileManagerVC.h"
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"
#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "app/RootVC.h"
#include "platform/Localizer.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr quint16 kEraseSave = 4;
constexpr quint16 kWriteSave = 2;

QByteArray wendleJourneySave(int seed)
{
    QByteArray b(EmulatedWendle::saveSize, '\0');
    for (qsizetype i = 0; i < b.size(); ++i)
        b[i] = char((i * 13 + seed) & 0xFF);
    return b;
}

// The save page as the adapter's boot card opens it (the application
// card asks for new firmware first).
void wendleOpenPage(Journey &j)
{
    RootVC *home = j.shell().home();
    home->presentChildPage(QStringLiteral("SWendleFileManagerVC"), [home](BaseVC *page) {
        page->dismissHandler = [home] { home->closeChildPage(); };
    });
    j.idle();
}

void wendleConfirm(Journey &j) { j.click(QStringLiteral("确定")); }

// Back to the home page; a page the adapter's removal already closed is
// left as it is.
void wendleLeave(Journey &j)
{
    if (j.pageAs<SWendleFileManagerVC>())
        j.click(QStringLiteral("主页"));
}

// Backs the built-in save up under `name` through the naming dialog.
void wendleBackUp(Journey &j, const QString &name)
{
    j.click(QStringLiteral("备份"));
    QList<QLineEdit *> fields = j.all<QLineEdit>();
    ASSERT_FALSE(fields.isEmpty()) << "no naming dialog";
    QLineEdit *field = fields.last();
    field->setFocus();
    QTest::keyClicks(field, name);
    QTest::keyClick(field, Qt::Key_Return);
}

void wendleInitialise(Journey &j)
{
    j.click(QStringLiteral("初始化接收器"));
    wendleConfirm(j);
}

const JourneyView builtinSaveView{
    .name = QStringLiteral("built-in save"),
    .page = [](Journey &j) -> JourneyValue {
        auto *page = j.pageAs<SWendleFileManagerVC>();
        if (!page)
            return std::nullopt;
        const QString shown = page->builtinItemLabel->text();
        if (shown == L(QStringLiteral("空")))
            return QStringLiteral("空");
        if (shown == L(QStringLiteral("默认存档")))
            return QStringLiteral("默认存档");
        return shown;
    },
    .device = [](Journey &j) -> JourneyValue {
        auto *adapter = j.deviceAs<EmulatedWendle>();
        if (!adapter)
            return std::nullopt;
        return adapter->save() == SWendleLocalFileManager::shared().loadBlankTemplate() ? QStringLiteral("空")
                                                                                         : QStringLiteral("默认存档");
    },
};

const JourneyView localSavesView{
    .name = QStringLiteral("local saves"),
    .page = [](Journey &j) -> JourneyValue {
        auto *page = j.pageAs<SWendleFileManagerVC>();
        if (!page)
            return std::nullopt;
        QStringList names;
        for (int i = 0; i < page->localTableView->count(); ++i)
            names << page->localTableView->item(i)->text();
        return names.join(QLatin1Char(','));
    },
    .device = {},
    .stored = [](Journey &) -> JourneyValue {
        QStringList names;
        if (const auto list = SWendleLocalFileManager::shared().loadProfiles())
            for (const auto &entry : *list)
                names << entry.first;
        return names.join(QLatin1Char(','));
    },
};

// Which local save the adapter holds now, by name ("other" for none).
const JourneyView adapterHoldsView{
    .name = QStringLiteral("save in the adapter"),
    .page = {},
    .device = [](Journey &j) -> JourneyValue {
        auto *adapter = j.deviceAs<EmulatedWendle>();
        if (!adapter)
            return std::nullopt;
        if (const auto list = SWendleLocalFileManager::shared().loadProfiles())
            for (const auto &entry : *list)
                if (entry.second.data == adapter->save())
                    return entry.first;
        return QStringLiteral("other");
    },
};

// Whether the adapter still holds the save it was plugged with.
const JourneyView keptSaveView{
    .name = QStringLiteral("the adapter's own save"),
    .page = {},
    .device = [](Journey &j) -> JourneyValue {
        auto *adapter = j.deviceAs<EmulatedWendle>();
        if (!adapter)
            return std::nullopt;
        return adapter->save() == wendleJourneySave(5) ? QStringLiteral("kept") : QStringLiteral("changed");
    },
};

// Initialises with a write packet after the erase unanswered (each of its
// three sendings), or answered only after the program gave it up.
JourneyStep initialiseUnanswered(const char *what, EmulatedDevice::RequestFault fault, QList<JourneyValue> holds)
{
    return {.what = QString::fromUtf8(what),
            .act = [fault](Journey &j) {
                j.fail(kWriteSave, 3, fault, 7000);
                wendleInitialise(j);
                j.shell().settle(20000);
            },
            .outcome = JourneyOutcome::ToldFailure,
            .holdsEach = std::move(holds)};
}

// Back home, then the page again: it reads the adapter afresh.
JourneyStep wendleLeftAndReopened(QList<JourneyValue> holds)
{
    return {.what = QStringLiteral("leave, reopen"),
            .act = [](Journey &j) {
                wendleLeave(j);
                wendleOpenPage(j);
            },
            .holdsEach = std::move(holds)};
}

// Initialises with the next `refusals` requests of `command` refused
// (0: none left over from an earlier step).
JourneyStep initialiseRefusing(const char *what, quint16 command, int refusals, const char *holds)
{
    return {.what = QString::fromUtf8(what),
            .act = [command, refusals](Journey &j) {
                j.deviceAs<EmulatedWendle>()->refuseNext(command, refusals);
                wendleInitialise(j);
            },
            .outcome = refusals > 0 ? JourneyOutcome::ToldFailure : JourneyOutcome::Agree,
            .holds = QString::fromUtf8(holds)};
}

const QList<JourneyRow> wendleRows = {
    {QStringLiteral("back up, leave, reopen"), {localSavesView, builtinSaveView}, {
        {.what = "back up as Mine", .act = [](Journey &j) { wendleBackUp(j, QStringLiteral("Mine")); },
         .holdsEach = {"Mine", "默认存档"}},
        {.what = "leave", .act = wendleLeave, .holdsEach = {"Mine", "默认存档"}},
        {.what = "reopen", .act = wendleOpenPage, .holdsEach = {"Mine", "默认存档"}},
    }},
    {QStringLiteral("two initialisations both refused"), {builtinSaveView}, {
        initialiseRefusing("initialise, the erase refused", kEraseSave, 10, "默认存档"),
        initialiseRefusing("initialise again, refused again", kEraseSave, 10, "默认存档"),
    }},
    {QStringLiteral("refused, then accepted"), {builtinSaveView}, {
        initialiseRefusing("initialise, a packet refused", kWriteSave, 10, "默认存档"),
        initialiseRefusing("initialise", kWriteSave, 0, "空"),
    }},
    // The erase took the save: a write that then goes unanswered puts it
    // back, and the page reads the adapter again to show what it holds.
    {QStringLiteral("a packet after the erase never answered"), {builtinSaveView, keptSaveView}, {
        initialiseUnanswered("initialise, a packet unanswered", EmulatedDevice::RequestFault::Silent,
                             {"默认存档", "kept"}),
        wendleLeftAndReopened({"默认存档", "kept"}),
    }},
    // Answered only after the program gave it up (and the adapter busy with
    // those answers while the save goes back): the outcome is not known,
    // so the page reads the adapter and shows what it holds.
    {QStringLiteral("a packet answered after its time-out"), {builtinSaveView}, {
        initialiseUnanswered("initialise, a packet answered late", EmulatedDevice::RequestFault::Late, {"默认存档"}),
        wendleLeftAndReopened({"默认存档"}),
    }},
    // The packet's late answers (its own, and the refusals of its resends
    // onto bytes written) come while the erase that puts the save back is
    // out, lost at its first sending: they are owed, and end nothing of it.
    {QStringLiteral("a packet answered after its time-out, the erase after it lost once"),
     {builtinSaveView, keptSaveView}, {
        {.what = "initialise, the first packet answered late, the erase putting the save back lost once",
         .act = [](Journey &j) {
             j.fail(kEraseSave, 1, EmulatedDevice::RequestFault::Late, 0);
             j.thenFail(kEraseSave, 1, EmulatedDevice::RequestFault::Silent);
             j.fail(kWriteSave, 1, EmulatedDevice::RequestFault::Late, 6000);
             wendleInitialise(j);
             j.shell().settle(20000);
         },
         .outcome = JourneyOutcome::ToldFailure,
         .holdsEach = {"默认存档", "kept"}},
        wendleLeftAndReopened({"默认存档", "kept"}),
    }},
    {QStringLiteral("unplugged mid-write"), {builtinSaveView}, {
        {.what = "initialise, the adapter leaves",
         .act = [](Journey &j) {
             j.fail(kWriteSave, 1, EmulatedDevice::RequestFault::Unplug);
             wendleInitialise(j);
         },
         .outcome = JourneyOutcome::ToldFailure},
        {.what = "plugged back, reopened",
         .act = [](Journey &j) {
             wendleLeave(j);
             j.replug();
             j.idle();
             wendleOpenPage(j);
         },
         .holds = "默认存档"},
        {.what = "initialise", .act = wendleInitialise, .holds = "空"},
    }},
    {QStringLiteral("language switch"), {builtinSaveView, localSavesView}, {
        {.what = "back up as Mine", .act = [](Journey &j) { wendleBackUp(j, QStringLiteral("Mine")); },
         .holdsEach = {"默认存档", "Mine"}},
        {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
         .holdsEach = {"默认存档", "Mine"}},
        {.what = "initialise in Chinese", .act = wendleInitialise, .holdsEach = {"空", "Mine"}},
        {.what = "back to English", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); },
         .holdsEach = {"空", "Mine"}},
    }},
    {QStringLiteral("a local save edited offline, then loaded"), {adapterHoldsView, localSavesView}, {
        {.what = "a save written beside the program, the page reopened",
         .act = [](Journey &j) {
             wendleLeave(j);
             const QDateTime t = QDateTime::currentDateTimeUtc();
             ASSERT_TRUE(SWendleLocalFileManager::shared().saveProfile(
                 ProfileModel{wendleJourneySave(77), QStringLiteral("Edited"), t, t}, QStringLiteral("Edited")));
             wendleOpenPage(j);
         },
         .holdsEach = {"other", "Edited"}},
        {.what = "load it into the adapter",
         .act = [](Journey &j) {
             j.choose(QStringLiteral("local saves"), QStringLiteral("Edited"));
             j.click(QStringLiteral("载入"));
             wendleConfirm(j);
         },
         .holdsEach = {"Edited", "Edited"}},
    }},
};

// No local saves; the adapter plugged, holding save 5.
void wendlePlugged(Journey &j)
{
    QDir(SWendleLocalFileManager::shared().directory()).removeRecursively();
    j.shell().showHiddenDevices();
    auto *adapter = qobject_cast<EmulatedWendle *>(j.plug(QStringLiteral("wendle")));
    ASSERT_TRUE(adapter);
    adapter->setSave(wendleJourneySave(5));
}

TEST(WendleJourneys, Saves)
{
    expectJourneys([](Journey &j) {
        wendlePlugged(j);
        wendleOpenPage(j);
    }, wendleRows);
}

// The initialisation as a write that outlives its page: the page left while
// the adapter's erase is answered late, the carousel turned, the language
// switched, the adapter unplugged and plugged back.
TEST(WendleJourneys, InitialisationOutlivesThePage)
{
    expectJourneys(
        [](Journey &j) {
            wendlePlugged(j);
            wendleOpenPage(j);
        },
        outlivingRows({
            .name = QStringLiteral("initialisation"),
            .kind = DeviceType::S_WendleBleAdapter,
            .first = {.view = builtinSaveView,
                      .start = QStringLiteral("默认存档"),
                      .changed = QStringLiteral("空"),
                      .change = wendleInitialise,
                      .writeKind = kEraseSave},
            .reopen = wendleOpenPage,
            .reopensFromHome = true,
            .leave = wendleLeave,
            .home = wendleLeave,
            .otherStaysUnwritten = true,
        }));
}

// The adapter's pages shown, relabelled, reopened: nothing the adapter
// holds is written (the page reads the built-in save, and that only).
TEST(WendleJourneys, ShowingThePagesWritesNothing)
{
    expectJourneys(
        wendlePlugged,
        quietPageRows({
            {.name = QStringLiteral("saves"),
             .open =
                 [](Journey &j) {
                     wendleOpenPage(j);
                     ASSERT_NE(j.pageAs<SWendleFileManagerVC>(), nullptr);
                 },
             .leave = wendleLeave},
            {.name = QStringLiteral("firmware"),
             .open =
                 [](Journey &j) {
                     ASSERT_TRUE(j.openCard(DeviceType::S_WendleBleAdapter, Journey::CardButton::Firmware));
                     j.idle();
                 }},
        }));
}

} // namespace
