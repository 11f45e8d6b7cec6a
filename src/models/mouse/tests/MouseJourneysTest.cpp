// The mouse's lift-off distance as a user works it, wired and behind its
// receiver, through the running shell: after each step the distance shown
// and the one the emulated mouse holds agree.

#include "support/DrawnMessage.h"
#include "support/Journey.h"
#include "support/OutlivingJourneys.h"
#include "support/QuietPageJourneys.h"

#include "models/mouse/MouseConfigVC.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseMacroTransfer.h"
#include "models/mouse/MousePanels.h"
#include "models/mouse/MouseSliders.h"
#include "models/mouse/MouseUpdateVC.h"
#include "models/mouse/emulator/EmulatedMouse.h"

#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "support/TestSupport.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/KTextButtons.h"

#include <QTest>

namespace {

using Fault = EmulatedDevice::RequestFault;
constexpr quint32 kLiftOffWrite = EmulatedMouse::requestOf(0x06, 0x26, true);

EmulatedMouse *mouseOf(Journey &j) { return j.deviceAs<EmulatedMouse>(); }

MousePropertyPanel *shownProperties(Journey &j)
{
    auto *f = j.pageAs<MouseFunctionVC>();
    return f ? qobject_cast<MousePropertyPanel *>(f->panel(MouseFunctionVC::propertyTab)) : nullptr;
}

// Runs the clock in small steps until `shown` holds, at most as long as
// the journey idles: a step waits for what it opened, not for every answer
// still out (a late one of another mouse's).
void shownSoon(Journey &j, const std::function<bool()> &shown)
{
    const qint64 until = j.scheduler().now() + j.idleLimitMs;
    while (!shown() && j.scheduler().now() < until)
        j.shell().settle(10);
}

// The mouse's own profile opened on its function page, properties tab;
// with `awaitReads`, once the page's reads are in (otherwise as soon as
// the tab shows, as a user who does not wait).
MousePropertyPanel *openProperties(Journey &j, bool awaitReads = true)
{
    auto *profiles = j.pageAs<MouseConfigVC>();
    if (!profiles) {
        if (!j.openCard(DeviceType::Mouse, Journey::CardButton::Configure))
            return nullptr;
        j.idle();
        profiles = j.pageAs<MouseConfigVC>();
    }
    if (!profiles)
        return nullptr;
    profiles->openFunctionPage(-1);
    if (awaitReads)
        j.idle();
    else
        shownSoon(j, [&j] { return j.pageAs<MouseFunctionVC>() != nullptr; });
    auto *f = j.pageAs<MouseFunctionVC>();
    if (!f)
        return nullptr;
    f->selectTab(MouseFunctionVC::propertyTab);
    if (awaitReads)
        j.idle();
    else
        shownSoon(j, [&j] {
            MousePropertyPanel *p = shownProperties(j);
            return p && p->isVisible();
        });
    return shownProperties(j);
}

JourneyStart startWith(const QString &emulator)
{
    return [emulator](Journey &j) {
        ASSERT_NE(j.plug(emulator), nullptr);
        ASSERT_NE(openProperties(j), nullptr);
    };
}

// The properties tab, the window minimised and restored: the page keeps its
// tab (and looks as it did).
TEST(MouseJourneys, TabKeptAcrossMinimise)
{
    const JourneyView tab{
        .name = QStringLiteral("the tab shown"),
        .page = [](Journey &j) -> JourneyValue {
            auto *f = j.pageAs<MouseFunctionVC>();
            return f ? JourneyValue(QString::number(f->shownTab())) : std::nullopt;
        },
    };
    const QString properties = QString::number(MouseFunctionVC::propertyTab);
    expectJourneys(startWith(QStringLiteral("mouse")),
                   {acrossMinimiseRow(QStringLiteral("the tab across minimise"), {tab},
                                      {{.what = "the properties tab shown", .act = [](Journey &) {}, .holds = properties}})});
}

const JourneyView liftOff{
    .name = QStringLiteral("lift-off distance"),
    .page = [](Journey &j) -> JourneyValue {
        MousePropertyPanel *p = shownProperties(j);
        if (!p || !p->isVisible())
            return std::nullopt;
        if (p->lift1->isSelec == p->lift2->isSelec)
            return QStringLiteral("neither or both");
        return p->lift2->isSelec ? QStringLiteral("2") : QStringLiteral("1");
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedMouse *m = mouseOf(j);
        if (!m || !m->isPlugged())
            return std::nullopt;
        return QString::number(m->lod);
    },
};

void pick(Journey &j, int distance)
{
    MousePropertyPanel *p = shownProperties(j);
    ASSERT_NE(p, nullptr);
    p->pickLiftOff(distance);
}

// The mouse refuses the next `count` lift-off writes (it answers nothing
// to what it refuses, and keeps its distance).
void refuse(Journey &j, int count) { j.fail(kLiftOffWrite, count, Fault::Refuse); }

const QList<JourneyRow> liftOffRows = {
    {"change, leave, reopen",
     {liftOff},
     {
         {.what = "pick 2", .act = [](Journey &j) { pick(j, 2); }, .holds = "2"},
         {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }},
         {.what = "open the properties again",
          .act = [](Journey &j) { ASSERT_NE(openProperties(j), nullptr); },
          .holds = "2"},
     }},
    {"two quick changes, both refused",
     {liftOff},
     {
         {.what = "pick 2 then 1 then 2, refused",
          .act =
              [](Journey &j) {
                  refuse(j, 3);
                  pick(j, 2);
                  pick(j, 1);
                  pick(j, 2);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1"},
     }},
    {"refused, then taken",
     {liftOff},
     {
         {.what = "pick 2, refused",
          .act =
              [](Journey &j) {
                  refuse(j, 1);
                  pick(j, 2);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1"},
         {.what = "pick 2 again, taken",
          .act =
              [](Journey &j) {
                  pick(j, 2);
              },
          .holds = "2"},
     }},
    {"unplugged before the answer",
     {liftOff},
     {
         {.what = "pick 2, the mouse leaves before it answers",
          .act =
              [](Journey &j) {
                  j.fail(kLiftOffWrite, 1, Fault::Silent);
                  pick(j, 2);
                  j.scheduler().advance(1);
                  j.unplug();
              },
          .outcome = JourneyOutcome::Settled},
         {.what = "plugged again, the properties opened",
          .act =
              [](Journey &j) {
                  j.replug();
                  j.idle();
                  ASSERT_NE(openProperties(j), nullptr);
              },
          .holds = "1"},
     }},
    {"refused after the page was left",
     {liftOff},
     {
         {.what = "pick 2, refused; back at once",
          .act =
              [](Journey &j) {
                  refuse(j, 1);
                  pick(j, 2);
                  j.back();
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1"},
         {.what = "the properties opened again",
          .act = [](Journey &j) { ASSERT_NE(openProperties(j), nullptr); },
          .holds = "1"},
     }},
    {"language switch on the page",
     {liftOff},
     {
         {.what = "pick 2", .act = [](Journey &j) { pick(j, 2); }, .holds = "2"},
         {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
          .holds = "2"},
         {.what = "switch back", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("en")); }, .holds = "2"},
     }},
};

// A stored profile "Office" (lift-off 1), the profile list shown.
JourneyStart startWithStored(const QString &emulator)
{
    return [emulator](Journey &j) {
        MouseSlotConfig office = MouseSlotConfig::makeDefault();
        office.configName = QStringLiteral("Office");
        MouseDataManager::shared().save({office});
        ASSERT_NE(j.plug(emulator), nullptr);
        ASSERT_TRUE(j.openCard(DeviceType::Mouse, Journey::CardButton::Configure));
        j.idle();
        ASSERT_NE(j.pageAs<MouseConfigVC>(), nullptr);
    };
}

std::optional<MouseSlotConfig> storedOffice()
{
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        if (c.configName == QStringLiteral("Office"))
            return c;
    return std::nullopt;
}

// The profile list, from the card when it is not shown.
MouseConfigVC *openProfiles(Journey &j)
{
    if (!j.pageAs<MouseConfigVC>() && j.openCard(DeviceType::Mouse, Journey::CardButton::Configure))
        j.idle();
    return j.pageAs<MouseConfigVC>();
}

// A profile of the list (-1: the mouse's own) opened on its properties tab.
void openPropertiesOf(Journey &j, int row)
{
    MouseConfigVC *profiles = openProfiles(j);
    ASSERT_NE(profiles, nullptr);
    profiles->openFunctionPage(row);
    j.idle();
    auto *f = j.pageAs<MouseFunctionVC>();
    ASSERT_NE(f, nullptr);
    f->selectTab(MouseFunctionVC::propertyTab);
    j.idle();
}

// Office as its page shows it while it is not the mouse's.
const JourneyView officeLiftOff{
    .name = QStringLiteral("lift-off distance of Office shown"),
    .page = [](Journey &j) -> JourneyValue {
        MousePropertyPanel *p = shownProperties(j);
        if (!p || !p->isVisible() || KSaveKeyData::shared().isNeedSync)
            return std::nullopt;
        return p->lift2->isSelec ? QStringLiteral("2") : QStringLiteral("1");
    },
};

// The store takes the page's changes when the page is left.
const JourneyView storedOfficeLiftOff{
    .name = QStringLiteral("lift-off distance of Office stored"),
    .page = {},
    .device = {},
    .stored = []([[maybe_unused]] Journey &j) -> JourneyValue {
        if (const auto c = storedOffice())
            return QString::number(c->mouseLODDistance);
        return std::nullopt;
    },
};

// The mouse's distance, and the page's where the page talks to the mouse
// (a stored profile's page does not).
const JourneyView mouseLiftOff{
    .name = QStringLiteral("lift-off distance the mouse holds"),
    .page = [](Journey &j) -> JourneyValue {
        MousePropertyPanel *p = shownProperties(j);
        if (!p || !p->isVisible() || !KSaveKeyData::shared().isNeedSync)
            return std::nullopt;
        return p->lift2->isSelec ? QStringLiteral("2") : QStringLiteral("1");
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedMouse *m = mouseOf(j);
        if (!m || !m->isPlugged() || !m->mouseOnline())
            return std::nullopt;
        return QString::number(m->lod);
    },
};

constexpr quint32 kNewProfileReset = EmulatedMouse::requestOf(0x01, 0x33, true);

const QList<JourneyRow> storedRows = {
    {"stored profile applied, refused after the list was left",
     {storedOfficeLiftOff, mouseLiftOff},
     {
         {.what = "Office edited to lift-off 2 off the mouse",
          .act =
              [](Journey &j) {
                  openPropertiesOf(j, 0);
                  pick(j, 2);
                  j.back();
              },
          .holdsEach = {"2", "1"}},
         {.what = "Office applied, the mouse refuses its reset; home at once",
          .act =
              [](Journey &j) {
                  j.fail(kNewProfileReset, 1, Fault::Refuse);
                  openProfiles(j)->applyStored(0);
                  ASSERT_TRUE(j.backHome());
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holdsEach = {"2", "1"}},
         {.what = "the mouse's profile opened again",
          .act = [](Journey &j) { openPropertiesOf(j, -1); },
          .holdsEach = {"2", "1"}},
     }},

    {"stored profile edited off the mouse, then applied",
     {officeLiftOff, storedOfficeLiftOff, mouseLiftOff},
     {
         {.what = "Office opened from the list, lift-off 2",
          .act =
              [](Journey &j) {
                  openPropertiesOf(j, 0);
                  pick(j, 2);
              },
          .holdsEach = {"2", "1", "1"}},
         {.what = "back to the list", .act = [](Journey &j) { j.back(); }, .holdsEach = {std::nullopt, "2", "1"}},
         {.what = "Office applied",
          .act = [](Journey &j) { openProfiles(j)->applyStored(0); },
          .holdsEach = {std::nullopt, "2", "2"}},
         {.what = "the mouse's profile opened",
          .act = [](Journey &j) { openPropertiesOf(j, -1); },
          .holdsEach = {std::nullopt, "2", "2"}},
         {.what = "back to the list, the mouse's profile opened again",
          .act =
              [](Journey &j) {
                  j.back();
                  j.idle();
                  openPropertiesOf(j, -1);
              },
          .holdsEach = {std::nullopt, "2", "2"}},
     }},
};

// --- Writes that outlive the page ----------------------------------------------

constexpr quint32 kRateWrite = EmulatedMouse::requestOf(0x06, 0x0D, true);

// The report rate: the cell the page marks, the index the mouse holds.
const JourneyView reportRate{
    .name = QStringLiteral("report rate"),
    .page = [](Journey &j) -> JourneyValue {
        MousePropertyPanel *p = shownProperties(j);
        if (!p || !p->isVisible())
            return std::nullopt;
        QStringList marked;
        for (int i = 0; i < p->rateCells.size(); ++i)
            if (p->rateCells[i]->isSelec)
                marked << QString::number(i);
        return marked.size() == 1 ? marked.first() : QStringLiteral("marked: ") + marked.join(u',');
    },
    .device = [](Journey &j) -> JourneyValue {
        EmulatedMouse *m = mouseOf(j);
        if (!m || !m->isPlugged())
            return std::nullopt;
        return QString::number(m->rateCurrent);
    },
};

// Lift-off 2, then the third report rate; the properties reopened from the
// card's profile page.
const OutlivingJourney outlivingProperties{
    .name = QStringLiteral("lift-off and report rate"),
    .kind = DeviceType::Mouse,
    .first = {.view = liftOff, .start = "1", .changed = "2", .change = [](Journey &j) { pick(j, 2); },
              .writeKind = kLiftOffWrite, .readKind = EmulatedMouse::requestOf(0x06, 0x26, false)},
    .second = OutlivingSetting{.view = reportRate,
                               .start = "0",
                               .changed = "2",
                               .change =
                                   [](Journey &j) {
                                       MousePropertyPanel *p = shownProperties(j);
                                       ASSERT_NE(p, nullptr);
                                       j.click(static_cast<QWidget *>(p->rateCells.at(2)));
                                   },
                               .writeKind = kRateWrite,
                               .readKind = EmulatedMouse::requestOf(0x06, 0x0D, false)},
    .reopen = [](Journey &j) { ASSERT_NE(openProperties(j), nullptr); },
    // The buttons tab, then the properties again: they are read as shown.
    .readAgain =
        [](Journey &j, const std::function<void()> &beforeRead) {
            auto *f = j.pageAs<MouseFunctionVC>();
            ASSERT_NE(f, nullptr);
            f->selectTab(MouseFunctionVC::buttonsTab);
            j.idle();
            beforeRead();
            f->selectTab(MouseFunctionVC::propertyTab);
        },
};

// From the home page, the properties of the mouse whose card has `link`
// (a wired mouse and one behind its receiver both have a mouse card); of
// the mice behind receivers, the `nth`.
// From the home page, the profiles of that mouse (its card's Configure).
bool openMouseCardOver(Journey &j, ConnectionType link, int nth = 0)
{
    RootVC *home = j.shell().home();
    if (!home)
        return false;
    for (int i = 0; i < home->devices.size(); ++i) {
        const HomeEntry &e = home->devices[i];
        if (e.device != DeviceType::Mouse || e.connectionType != link || nth-- > 0)
            continue;
        home->currentIndex = i;
        home->syncConnectedDeviceKind();
        home->reloadDevices();
        // As a turn of the carousel (Journey::openCard).
        j.shell().settle(j.turnSettleMs);
        RootConfigView *card = home->configView.data();
        if (!card || card->model.connectionType != link)
            return false;
        j.click(static_cast<QWidget *>(card->configBtn));
        shownSoon(j, [&j] { return j.pageAs<MouseConfigVC>() != nullptr; });
        return true;
    }
    return false;
}

MousePropertyPanel *openPropertiesOver(Journey &j, ConnectionType link, int nth = 0)
{
    return openMouseCardOver(j, link, nth) ? openProperties(j) : nullptr;
}

// Home by the pages' back buttons, each pressed as soon as its page shows.
void homeByBackButtons(Journey &j)
{
    for (int depth = 0; depth < 6; ++depth) {
        BaseVC *p = j.page();
        if (!p || p == j.shell().home())
            return;
        QWidget *back = nullptr;
        if (auto *f = qobject_cast<MouseFunctionVC *>(p))
            back = f->backBtn;
        else if (auto *profiles = qobject_cast<MouseConfigVC *>(p))
            back = profiles->backBtn;
        ASSERT_NE(back, nullptr) << "no back button on " << p->metaObject()->className();
        j.click(back);
    }
    ADD_FAILURE() << "still not on the home page after six pages back";
}

// Lift-off 2 on the wired mouse, its answer late, and meanwhile the same
// mouse behind its receiver given lift-off 2 through its own card: each
// write ends on its own mouse, nothing else is told. The way there fits
// inside the mouse's 1 s wait only when the wired mouse's profile page,
// reading its name behind the write still out, lets its back button be
// pressed at once.
TEST(MouseJourneys, PropertiesBesideTheMouseBehindAReceiver)
{
    OutlivingJourney o = outlivingProperties;
    o.second.reset();
    o.reopen = [](Journey &j) { ASSERT_NE(openPropertiesOver(j, ConnectionType::usb), nullptr); };
    o.reopensFromHome = true;
    o.home = homeByBackButtons;
    // Inside the mouse's 1 s wait for an answer.
    o.besideLateMs = 900;
    o.besides = {{
        .emulator = QStringLiteral("mouse-receiver"),
        .kind = DeviceType::Mouse,
        .reopen = [](Journey &j) { ASSERT_NE(openProperties(j, false), nullptr); },
        .arrived = [](Journey &, EmulatedDevice *d) {
            auto *m = qobject_cast<EmulatedMouse *>(d);
            ASSERT_NE(m, nullptr);
            m->setMouseOnline(true);
        },
        .open = [](Journey &j) { ASSERT_TRUE(openMouseCardOver(j, ConnectionType::wireless)); },
        .held = [](EmulatedDevice *d) -> JourneyValue {
            auto *m = qobject_cast<EmulatedMouse *>(d);
            if (!m || !m->isPlugged())
                return std::nullopt;
            return QString::number(m->lod);
        },
        .start = QStringLiteral("1"),
        .changed = QStringLiteral("2"),
    }};
    expectJourneys(startWith(QStringLiteral("mouse")), besideRows(o));
}

// A wired mouse's page is open when the mouse behind a receiver comes
// online: each mouse's card then writes to that mouse alone.
class MouseTwoMice : public VirtualTimeTest
{
};

TEST_F(MouseTwoMice, AWiredMouseAndOneBehindItsReceiverEachTakeTheirOwnWrites)
{
    Journey j(scheduler);
    auto *wired = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse")));
    ASSERT_NE(wired, nullptr);
    ASSERT_NE(openPropertiesOver(j, ConnectionType::usb), nullptr);
    auto *receiver = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse-receiver")));
    ASSERT_NE(receiver, nullptr);
    receiver->setMouseOnline(true);
    j.idle();
    ASSERT_TRUE(j.backHome());
    j.idle();
    const QList<DeviceType> cards = j.shell().carousel();
    EXPECT_EQ(cards.count(DeviceType::Mouse), 2) << "the receiver's mouse has a card beside the wired one";
    ASSERT_EQ(wired->lod, 1);
    ASSERT_EQ(receiver->lod, 1);

    ASSERT_NE(openPropertiesOver(j, ConnectionType::wireless), nullptr);
    pick(j, 2);
    j.idle();
    EXPECT_EQ(receiver->lod, 2) << "the write reached the receiver's mouse";
    EXPECT_EQ(wired->lod, 1) << "the wired mouse was left alone";
    EXPECT_TRUE(receiver->refusals().isEmpty()) << receiver->refusals().join(", ").toStdString();

    ASSERT_TRUE(j.backHome());
    j.idle();
    ASSERT_NE(openPropertiesOver(j, ConnectionType::usb), nullptr);
    EXPECT_TRUE(shownProperties(j)->lift1->isSelec) << "the wired mouse's page shows its own distance";
    pick(j, 2);
    j.idle();
    EXPECT_EQ(wired->lod, 2);
    EXPECT_TRUE(wired->refusals().isEmpty()) << wired->refusals().join(", ").toStdString();

    // The receiver's mouse going offline takes its own card only.
    ASSERT_TRUE(j.backHome());
    receiver->setMouseOnline(false);
    j.idle();
    EXPECT_EQ(j.shell().carousel().count(DeviceType::Mouse), 1);
    EXPECT_TRUE(wired->refusals().isEmpty()) << "the receiver's own requests went to the wired mouse: "
                                             << wired->refusals().join(", ").toStdString();
    ASSERT_NE(openPropertiesOver(j, ConnectionType::usb), nullptr);
    EXPECT_TRUE(shownProperties(j)->lift2->isSelec);

    // Online again, then the wired mouse plugged in anew: the receiver's
    // mouse is still asked as it takes it.
    ASSERT_TRUE(j.backHome());
    receiver->setMouseOnline(true);
    j.idle();
    j.unplug(0);
    j.idle();
    j.replug(0);
    j.idle();
    receiver->clearRefusals();
    ASSERT_NE(openPropertiesOver(j, ConnectionType::wireless), nullptr);
    EXPECT_TRUE(shownProperties(j)->lift2->isSelec);
    EXPECT_TRUE(receiver->refusals().isEmpty()) << receiver->refusals().join(", ").toStdString();
}

// A macro of more steps than a receiver's packet carries, written to each
// mouse's button 3.
MacroDataModel longMouseMacro(const QString &name)
{
    MacroDataModel m;
    m.name = name;
    for (quint8 key : {0x04, 0x05, 0x06})
        m.pavlinDatas << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyDown, key, 0, {}}
                      << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyUp, key, 0, {}};
    return m;
}

// The receiver's mouse comes first, then a wired mouse is plugged in: each
// mouse's macro goes out framed for its own link (2 steps a packet through
// the receiver, 10 on the cable), whichever came last.
TEST_F(MouseTwoMice, EachMousesMacroIsFramedForItsOwnLink)
{
    Journey j(scheduler);
    auto *receiver = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse-receiver")));
    ASSERT_NE(receiver, nullptr);
    receiver->setMouseOnline(true);
    j.idle();
    auto *wired = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse")));
    ASSERT_NE(wired, nullptr);
    j.idle();
    ASSERT_TRUE(j.backHome());
    j.idle();
    struct Case {
        const char *mouse;
        ConnectionType link;
        EmulatedMouse *device;
        EmulatedMouse *other;
    };
    for (const Case &c : {Case{"behind its receiver", ConnectionType::wireless, receiver, wired},
                          Case{"on its cable", ConnectionType::usb, wired, receiver}}) {
        SCOPED_TRACE(c.mouse);
        ASSERT_NE(openPropertiesOver(j, c.link), nullptr);
        const MacroDataModel macro = longMouseMacro(c.link == ConnectionType::usb ? QStringLiteral("W") : QStringLiteral("R"));
        const EmulatedMouse::Macro otherHeld = c.other->macros[3];
        std::optional<bool> held;
        MouseMacroWriter::of(&MouseManager::shared()).writeHeld(macro, {3}, 0, [&held](bool h, const QString &) {
            held = h;
        });
        j.idle();
        EXPECT_EQ(held, std::optional<bool>(true));
        EXPECT_TRUE(c.device->macroKeys[3]);
        EXPECT_EQ(c.device->macros[3].maxUnits, 6);
        EXPECT_TRUE(c.device->refusals().isEmpty()) << c.device->refusals().join(", ").toStdString();
        EXPECT_EQ(c.other->macros[3], otherHeld) << "the other mouse was left alone";
        ASSERT_TRUE(j.backHome());
        j.idle();
    }
}

// Two receivers, each with its mouse: each mouse has its card, takes its
// own writes on its own receiver, and goes offline alone.
TEST_F(MouseTwoMice, TwoReceiversEachCarryTheirOwnMouse)
{
    Journey j(scheduler);
    auto *first = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse-receiver")));
    auto *second = qobject_cast<EmulatedMouse *>(j.plug(QStringLiteral("mouse-receiver")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->setMouseOnline(true);
    second->setMouseOnline(true);
    j.idle();
    ASSERT_TRUE(j.backHome());
    j.idle();
    ASSERT_EQ(j.shell().carousel().count(DeviceType::Mouse), 2) << "each receiver's mouse has its card";
    second->lod = 2;
    // Which card is whose: the card shows the distance its mouse holds.
    ASSERT_NE(openPropertiesOver(j, ConnectionType::wireless, 0), nullptr);
    const bool firstCardIsFirst = shownProperties(j)->lift1->isSelec;
    EmulatedMouse *ofCard[2] = {firstCardIsFirst ? first : second, firstCardIsFirst ? second : first};
    ASSERT_TRUE(j.backHome());
    j.idle();
    for (int card = 0; card < 2; ++card) {
        SCOPED_TRACE(card);
        EmulatedMouse *mine = ofCard[card];
        EmulatedMouse *other = ofCard[1 - card];
        const quint8 otherLod = other->lod;
        ASSERT_NE(openPropertiesOver(j, ConnectionType::wireless, card), nullptr);
        EXPECT_TRUE((mine->lod == 1 ? shownProperties(j)->lift1 : shownProperties(j)->lift2)->isSelec)
            << "the card shows its own mouse's distance";
        const quint8 wanted = mine->lod == 1 ? 2 : 1;
        pick(j, wanted);
        j.idle();
        EXPECT_EQ(mine->lod, wanted) << "the write reached this card's mouse";
        EXPECT_EQ(other->lod, otherLod) << "the other receiver's mouse was left alone";
        EXPECT_TRUE(mine->refusals().isEmpty()) << mine->refusals().join(", ").toStdString();
        ASSERT_TRUE(j.backHome());
        j.idle();
    }
    // One receiver's mouse going offline takes its own card only.
    first->setMouseOnline(false);
    j.idle();
    EXPECT_EQ(j.shell().carousel().count(DeviceType::Mouse), 1);
    second->lod = 1;
    ASSERT_NE(openPropertiesOver(j, ConnectionType::wireless, 0), nullptr);
    pick(j, 2);
    j.idle();
    EXPECT_EQ(second->lod, 2) << "the mouse still online takes its writes";
    EXPECT_TRUE(second->refusals().isEmpty()) << second->refusals().join(", ").toStdString();
}

// The firmware page asks the mouse's version and edition as it shows; left
// before the mouse answers either, the failed reads are told once, on the
// page shown then.
class MouseFirmwarePage : public VirtualTimeTest
{
};

TEST_F(MouseFirmwarePage, VersionReadsFailingAfterThePageWentAreToldOnce)
{
    Journey j(scheduler);
    ASSERT_NE(j.plug(QStringLiteral("mouse")), nullptr);
    // The card asks both as the carousel turns to it, then the page.
    j.fail(EmulatedMouse::requestOf(0x04, 0x04, false), 2, Fault::Silent);
    j.fail(EmulatedMouse::requestOf(0x06, 0x25, false), 2, Fault::Silent);
    ASSERT_TRUE(j.openCard(DeviceType::Mouse, Journey::CardButton::Firmware));
    j.idle(100);
    auto *page = j.pageAs<MouseUpdateVC>();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(j.takeMessages().isEmpty()) << "nothing has failed yet";
    j.click(page->backBtn);
    j.idle();
    EXPECT_EQ(j.pageAs<MouseUpdateVC>(), nullptr) << "the page went";
    EXPECT_EQ(j.device()->requestFaultsLeft(EmulatedMouse::requestOf(0x06, 0x25, false)), 0) << "both reads went out";
    EXPECT_EQ(j.takeMessages(), QStringList{L(MouseManager::noAnswerText())});
}

TEST(MouseJourneys, PropertiesOutliveThePage)
{
    expectJourneys(startWith(QStringLiteral("mouse")), outlivingRows(outlivingProperties));
}

TEST(MouseJourneys, APropertyChangedWhileItsReadIsOutStays)
{
    expectJourneys(startWith(QStringLiteral("mouse")), readThenEditRows(outlivingProperties));
}

TEST(MouseJourneys, StoredProfileWired) { expectJourneys(startWithStored(QStringLiteral("mouse")), storedRows); }
TEST(MouseJourneys, StoredProfileThroughTheReceiver)
{
    expectJourneys(startWithStored(QStringLiteral("mouse-receiver")), storedRows);
}

TEST(MouseJourneys, LiftOffWired) { expectJourneys(startWith(QStringLiteral("mouse")), liftOffRows); }
TEST(MouseJourneys, LiftOffThroughTheReceiver)
{
    expectJourneys(startWith(QStringLiteral("mouse-receiver")), liftOffRows);
}

// --- A write answered after its time-out ---------------------------------------

// A tab of the mouse's own profile's function page, its reads in.
MousePanel *mouseLateTab(Journey &j, MouseFunctionVC::Tab tab)
{
    if (!j.pageAs<MouseFunctionVC>()) {
        MouseConfigVC *profiles = openProfiles(j);
        if (!profiles)
            return nullptr;
        profiles->openFunctionPage(-1);
        j.idle();
    }
    auto *f = j.pageAs<MouseFunctionVC>();
    if (!f)
        return nullptr;
    f->selectTab(tab);
    j.idle();
    return f->panel(tab);
}

MousePanel *mouseLateShown(Journey &j, MouseFunctionVC::Tab tab)
{
    auto *f = j.pageAs<MouseFunctionVC>();
    MousePanel *p = f ? f->panel(tab) : nullptr;
    return p && p->isVisible() ? p : nullptr;
}

// One setting the user writes on the mouse, as the page, the mouse and the
// profile the list files for it (the pages edit the mouse's own) hold it.
struct MouseLateCase {
    const char *name;
    MouseFunctionVC::Tab tab;
    JourneyView view;
    QString start;
    QString changed;
    std::function<void(MousePanel *)> change;
    quint32 writeKind;
    quint32 readKind;
    int writes = 1;
};

MousePropertyPanel *mouseLateProperties(Journey &j)
{
    return qobject_cast<MousePropertyPanel *>(mouseLateShown(j, MouseFunctionVC::propertyTab));
}

// A row of the properties tab: its marked choice (nothing while none is,
// or while the row says its value is unknown).
JourneyView mouseLatePropertyView(const char *name, int row, std::function<JourneyValue(MousePropertyPanel *)> shown,
                                  std::function<int(const EmulatedMouse &)> held,
                                  std::function<int(const MouseSlotConfig &)> filed)
{
    return {
        .name = QString::fromUtf8(name),
        .page = [row, shown](Journey &j) -> JourneyValue {
            MousePropertyPanel *p = mouseLateProperties(j);
            if (!p || p->showsUnknown(row))
                return std::nullopt;
            return shown(p);
        },
        .device = [held](Journey &j) -> JourneyValue {
            EmulatedMouse *m = mouseOf(j);
            if (!m || !m->isPlugged())
                return std::nullopt;
            return QString::number(held(*m));
        },
        .stored = [row, filed](Journey &j) -> JourneyValue {
            // Unknown on the page, the program holds no value for it.
            MousePropertyPanel *p = mouseLateProperties(j);
            if (!KSaveKeyData::shared().isNeedSync || (p && p->showsUnknown(row)))
                return std::nullopt;
            return QString::number(filed(currentMouseSlotConfig()));
        },
    };
}

JourneyValue mouseLatePicked(const QList<MouseNumView *> &cells)
{
    for (int i = 0; i < cells.size(); ++i)
        if (cells[i]->isVisible() && cells[i]->isSelec)
            return QString::number(cells[i]->ttag);
    return std::nullopt;
}

QList<MouseLateCase> mouseLateCases()
{
    const auto props = [](MousePanel *p) { return static_cast<MousePropertyPanel *>(p); };
    return {
        {"report rate", MouseFunctionVC::propertyTab,
         mouseLatePropertyView("report rate", 0, [](MousePropertyPanel *p) { return mouseLatePicked(p->rateCells); },
                               [](const EmulatedMouse &m) { return m.rateCurrent; },
                               [](const MouseSlotConfig &c) { return c.dpiConfig.currentIndex; }),
         QStringLiteral("0"), QStringLiteral("3"), [props](MousePanel *p) { props(p)->pickRate(3); },
         EmulatedMouse::requestOf(0x06, 0x0D, true), EmulatedMouse::requestOf(0x06, 0x0D, false)},
        {"lift-off distance", MouseFunctionVC::propertyTab,
         mouseLatePropertyView("lift-off distance", 1,
                               [](MousePropertyPanel *p) { return mouseLatePicked({p->lift1, p->lift2}); },
                               [](const EmulatedMouse &m) { return m.lod; },
                               [](const MouseSlotConfig &c) { return int(c.mouseLODDistance); }),
         QStringLiteral("1"), QStringLiteral("2"), [props](MousePanel *p) { props(p)->pickLiftOff(2); },
         kLiftOffWrite, EmulatedMouse::requestOf(0x06, 0x26, false)},
        {"wheel direction", MouseFunctionVC::propertyTab,
         mouseLatePropertyView("wheel direction", 2,
                               [](MousePropertyPanel *p) { return mouseLatePicked({p->standardBtn, p->naturalBtn}); },
                               [](const EmulatedMouse &m) { return m.wheelDirection; },
                               [](const MouseSlotConfig &c) { return int(c.mouseWheelDirection); }),
         QStringLiteral("0"), QStringLiteral("1"), [props](MousePanel *p) { props(p)->pickDirection(1); },
         EmulatedMouse::requestOf(0x06, 0x23, true), EmulatedMouse::requestOf(0x06, 0x23, false)},
        {"wheel speed", MouseFunctionVC::propertyTab,
         mouseLatePropertyView("wheel speed", 3,
                               [](MousePropertyPanel *p) -> JourneyValue {
                                   return QString::number(int(p->speedRow->slider->step()));
                               },
                               [](const EmulatedMouse &m) { return m.wheelSpeed; },
                               [](const MouseSlotConfig &c) { return int(c.mouseSpeed); }),
         QStringLiteral("3"), QStringLiteral("7"), [props](MousePanel *p) { props(p)->pickSpeed(7); },
         EmulatedMouse::requestOf(0x06, 0x24, true), EmulatedMouse::requestOf(0x06, 0x24, false)},
        {"left-hand mode", MouseFunctionVC::buttonsTab,
         {.name = QStringLiteral("left-hand mode"),
          .page = [](Journey &j) -> JourneyValue {
              auto *p = qobject_cast<MouseButtonPanel *>(mouseLateShown(j, MouseFunctionVC::buttonsTab));
              if (!p)
                  return std::nullopt;
              return p->handBtn->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
          },
          .device = [](Journey &j) -> JourneyValue {
              EmulatedMouse *m = mouseOf(j);
              return m && m->isPlugged() ? JourneyValue(QString::number(m->handMode)) : std::nullopt;
          },
          .stored = [](Journey &) -> JourneyValue {
              if (!KSaveKeyData::shared().isNeedSync)
                  return std::nullopt;
              return currentMouseSlotConfig().handMode == HandMode::leftHand ? QStringLiteral("1") : QStringLiteral("0");
          }},
         QStringLiteral("0"), QStringLiteral("1"),
         [](MousePanel *p) { static_cast<MouseButtonPanel *>(p)->setLeftHanded(true); },
         EmulatedMouse::requestOf(0x06, 0x27, true), EmulatedMouse::requestOf(0x06, 0x27, false)},
        {"DPI level", MouseFunctionVC::sensitivityTab,
         {.name = QStringLiteral("DPI level"),
          .page = [](Journey &j) -> JourneyValue {
              auto *p = qobject_cast<MouseSensitiveView *>(mouseLateShown(j, MouseFunctionVC::sensitivityTab));
              return p ? JourneyValue(QString::number(p->selected())) : std::nullopt;
          },
          .device = [](Journey &j) -> JourneyValue {
              EmulatedMouse *m = mouseOf(j);
              return m && m->isPlugged() ? JourneyValue(QString::number(m->dpiCurrent)) : std::nullopt;
          }},
         QStringLiteral("0"), QStringLiteral("3"), [](MousePanel *p) { static_cast<MouseSensitiveView *>(p)->selectCard(3); },
         EmulatedMouse::requestOf(0x06, 0x12, true), EmulatedMouse::requestOf(0x06, 0x12, false)},
        {"level 3 DPI", MouseFunctionVC::sensitivityTab,
         {.name = QStringLiteral("level 3 DPI"),
          .page = [](Journey &j) -> JourneyValue {
              auto *p = qobject_cast<MouseSensitiveView *>(mouseLateShown(j, MouseFunctionVC::sensitivityTab));
              if (!p || p->levelViews.size() < 3)
                  return std::nullopt;
              return p->levelViews[2]->xyBtn->text();
          },
          .device = [](Journey &j) -> JourneyValue {
              EmulatedMouse *m = mouseOf(j);
              return m && m->isPlugged() ? JourneyValue(QString::number(m->axisDpis[0][2])) : std::nullopt;
          }},
         QStringLiteral("1600"), QStringLiteral("2500"),
         [](MousePanel *p) {
             auto *dpi = static_cast<MouseSensitiveView *>(p);
             dpi->levelViews[2]->xyBtn->setText(QStringLiteral("2500"));
             dpi->commitXYValue(dpi->levelViews[2]);
         },
         EmulatedMouse::requestOf(0x06, 0x28, true), EmulatedMouse::requestOf(0x06, 0x28, false), 2},
    };
}

// Each setting the user writes on the mouse, wired and behind its
// receiver (the other one beside), its answer 1.5 s late (past the 1 s
// wait): the mouse took it, so the page shows it, the profile the list
// files takes it, nothing is told; left and reopened, the same. Its
// read-back unanswered too: told, the row says it does not know, the
// reopened page reads it. Never answered and not taken: the page shows
// what the mouse kept. The mouse beside is written nothing.
TEST(MouseJourneys, AWriteAnsweredAfterItsTimeOutShowsWhatTheMouseHolds)
{
    const JourneyView besideWritten{
        .name = QStringLiteral("writes the mouse beside received"),
        .device = [](Journey &j) -> JourneyValue {
            EmulatedDevice *d = j.device(1);
            return d ? JourneyValue(QString::number(d->stateChangingRequests())) : std::nullopt;
        },
    };
    for (const QString &emulator : {QStringLiteral("mouse"), QStringLiteral("mouse-receiver")}) {
        const bool wired = emulator == QStringLiteral("mouse");
        for (const MouseLateCase &c : mouseLateCases()) {
            SCOPED_TRACE(emulator.toStdString() + ": " + c.name);
            const auto change = [c](Journey &j) {
                MousePanel *p = mouseLateTab(j, c.tab);
                ASSERT_NE(p, nullptr);
                c.change(p);
            };
            const auto reopen = [c](Journey &j) {
                j.back();
                j.idle();
                ASSERT_NE(mouseLateTab(j, c.tab), nullptr);
            };
            const JourneyValue none = QStringLiteral("0");
            const QList<JourneyRow> rows = {
                {QStringLiteral("answered after its time-out"), {c.view, besideWritten}, {
                    {.what = "change, answered late",
                     .act = [c, change](Journey &j) {
                         j.fail(c.writeKind, c.writes, Fault::Late, 1500);
                         change(j);
                     },
                     .holdsEach = {c.changed, none}, .faultsMet = {c.writeKind}},
                    {.what = "left and reopened", .act = reopen, .holdsEach = {c.changed, none}},
                }},
                {QStringLiteral("answered after its time-out, the read after it unanswered"), {c.view, besideWritten}, {
                    {.what = "change, answered late, read back unanswered",
                     .act = [c, change](Journey &j) {
                         j.fail(c.writeKind, c.writes, Fault::Late, 1500);
                         j.fail(c.readKind, 1, Fault::Silent);
                         change(j);
                         j.idle();
                         if (c.tab == MouseFunctionVC::propertyTab)
                             EXPECT_EQ(c.view.page(j), std::nullopt) << "the page shows a value it does not know";
                     },
                     .outcome = JourneyOutcome::ToldFailure, .holdsEach = {c.changed, none}, .toldOnce = true,
                     .faultsMet = {c.writeKind, c.readKind}},
                    {.what = "left and reopened", .act = reopen, .holdsEach = {c.changed, none}},
                }},
                {QStringLiteral("never answered, not taken"), {c.view, besideWritten}, {
                    {.what = "change, refused",
                     .act = [c, change](Journey &j) {
                         j.fail(c.writeKind, c.writes, Fault::Refuse);
                         change(j);
                     },
                     .outcome = JourneyOutcome::ToldFailure, .holdsEach = {c.start, none}, .toldOnce = true,
                     .faultsMet = {c.writeKind}},
                    {.what = "left and reopened", .act = reopen, .holdsEach = {c.start, none}},
                }},
            };
            expectJourneys([emulator, wired, c](Journey &j) {
                currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
                ASSERT_NE(j.plug(emulator), nullptr);
                auto *beside = qobject_cast<EmulatedMouse *>(
                    j.plug(wired ? QStringLiteral("mouse-receiver") : QStringLiteral("mouse")));
                ASSERT_NE(beside, nullptr);
                if (beside->isReceiver())
                    beside->setMouseOnline(true);
                j.idle();
                if (auto *m = mouseOf(j); m && m->isReceiver())
                    m->setMouseOnline(true);
                j.idle();
                ASSERT_TRUE(openMouseCardOver(j, wired ? ConnectionType::usb : ConnectionType::wireless));
                j.idle();
                ASSERT_NE(mouseLateTab(j, c.tab), nullptr);
                beside->clearRecorded();
            }, rows);
        }
    }
}

// The mouse's own profile "Home" changed on the mouse, back, then the
// stored "Office" applied (or a new profile created): what the list files for
// Home is what the mouse held, each change made to it included.
class MouseFiledProfile : public VirtualTimeTest
{
protected:
    // "Office" stored (lift-off 1), the mouse's own profile named "Home",
    // the profile list shown.
    EmulatedMouse *plugHome(Journey &j, const std::function<void(EmulatedMouse &)> &beforeShown = {},
                            const QString &emulator = QStringLiteral("mouse"))
    {
        MouseSlotConfig office = MouseSlotConfig::makeDefault();
        office.configName = QStringLiteral("Office");
        MouseDataManager::shared().save({office});
        currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
        auto *mouse = qobject_cast<EmulatedMouse *>(j.plug(emulator));
        if (!mouse)
            return nullptr;
        const QString home = QStringLiteral("Home");
        mouse->name.fill(0);
        for (int i = 0; i < home.size(); ++i)
            mouse->name[std::size_t(i)] = home.at(i).unicode();
        if (beforeShown)
            beforeShown(*mouse);
        return openProfiles(j) ? mouse : nullptr;
    }
    // `use` on a page that did not read the mouse's profile: nothing is
    // written or filed, the page shows what it showed and says why.
    static void expectNothingWrittenUnread(Journey &j, EmulatedMouse &mouse, MouseConfigVC *profiles,
                                           const std::function<void(MouseConfigVC *)> &use)
    {
        const QList<MouseSlotConfig> storedBefore = MouseDataManager::shared().loadConfigs();
        const QString shownBefore = profiles->shownCurrentName();
        mouse.clearRecorded();
        use(profiles);
        j.idle();
        EXPECT_EQ(mouse.stateChangingRequests(), 0) << "written over a profile the page did not read";
        EXPECT_EQ(MouseDataManager::shared().loadConfigs(), storedBefore) << "the store changed";
        EXPECT_EQ(profiles->shownCurrentName(), shownBefore) << "the page shows what it showed";
        EXPECT_EQ(j.takeMessages(), QStringList{L(MouseConfigVC::unreadText())}) << "the page says why";
    }
    // "Read again" used by the keyboard.
    static void readAgainByKey(Journey &j, MouseConfigVC *profiles)
    {
        QWidget *again = profiles->readAgainButton();
        ASSERT_NE(again, nullptr);
        again->setFocus(Qt::TabFocusReason);
        QTest::keyClick(again, Qt::Key_Space);
        j.idle();
    }
    static std::optional<MouseSlotConfig> filedHome()
    {
        for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
            if (c.configName == QStringLiteral("Home"))
                return c;
        return std::nullopt;
    }
};

TEST_F(MouseFiledProfile, ApplyingAStoredProfileFilesWhatTheMouseHeld)
{
    struct Case {
        const char *name;
        std::function<void(Journey &)> change; // on the mouse's own profile's function page
        std::function<bool(const EmulatedMouse &)> mouseHolds;
        std::function<bool(const MouseSlotConfig &)> filedHolds;
        quint32 write;
    };
    const auto properties = [](Journey &j) -> MousePropertyPanel * {
        j.pageAs<MouseFunctionVC>()->selectTab(MouseFunctionVC::propertyTab);
        j.idle();
        return shownProperties(j);
    };
    const auto buttons = [](Journey &j) -> MouseButtonPanel * {
        auto *f = j.pageAs<MouseFunctionVC>();
        f->selectTab(MouseFunctionVC::buttonsTab);
        j.idle();
        return qobject_cast<MouseButtonPanel *>(f->panel(MouseFunctionVC::buttonsTab));
    };
    // Button 2 of the page, as the mouse's table names it.
    const quint8 second = EmulatedMouse::hardwareIndexes[2];
    const QList<Case> cases = {
        {"lift-off 2", [&](Journey &j) { properties(j)->pickLiftOff(2); },
         [](const EmulatedMouse &m) { return m.lod == 2; },
         [](const MouseSlotConfig &home) { return home.mouseLODDistance == 2; }, kLiftOffWrite},
        {"report rate 2", [&](Journey &j) { properties(j)->pickRate(2); },
         [](const EmulatedMouse &m) { return m.rateCurrent == 2; },
         [](const MouseSlotConfig &home) { return home.dpiConfig.currentIndex == 2; },
         EmulatedMouse::requestOf(0x06, 0x0D, true)},
        {"natural scrolling", [&](Journey &j) { properties(j)->pickDirection(1); },
         [](const EmulatedMouse &m) { return m.wheelDirection == 1; },
         [](const MouseSlotConfig &home) { return home.mouseWheelDirection == 1; },
         EmulatedMouse::requestOf(0x06, 0x23, true)},
        {"wheel speed 7", [&](Journey &j) { properties(j)->pickSpeed(7); },
         [](const EmulatedMouse &m) { return m.wheelSpeed == 7; },
         [](const MouseSlotConfig &home) { return home.mouseSpeed == 7; },
         EmulatedMouse::requestOf(0x06, 0x24, true)},
        {"left-handed", [&](Journey &j) { buttons(j)->setLeftHanded(true); },
         [](const EmulatedMouse &m) { return m.handMode == 1; },
         [](const MouseSlotConfig &home) { return home.handMode == HandMode::leftHand; },
         EmulatedMouse::requestOf(0x06, 0x27, true)},
        {"button 2 clicks left", [&](Journey &j) { buttons(j)->assign(2, 1); },
         [](const EmulatedMouse &m) { return m.functions[2] == 1; },
         [second](const MouseSlotConfig &home) {
             for (const MouseFunctionKeyModel &k : home.functionKey)
                 if (k.hardwareIndex == second)
                     return !k.isMacro && k.functionIndex == 1;
             return false;
         },
         EmulatedMouse::requestOf(0x06, 0x10, true)},
    };
    // The change answered on time; answered only after its time-out (the
    // mouse took it); or still out when the list is back and Office is
    // applied at once: filing waits for it.
    enum class Answer { onTime, afterItsTimeOut, outWhenApplied };
    const QList<std::pair<Answer, const char *>> answers = {{Answer::onTime, "on time"},
                                                            {Answer::afterItsTimeOut, "after its time-out"},
                                                            {Answer::outWhenApplied, "out when Office is applied"}};
    for (const bool create : {false, true})
    for (const auto &[answer, how] : answers)
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", answered " + how + (create ? ", a profile created" : ", Office applied"));
        Journey j(scheduler);
        EmulatedMouse *mouse = plugHome(j);
        ASSERT_NE(mouse, nullptr);
        openProfiles(j)->openFunctionPage(-1);
        j.idle();
        ASSERT_NE(j.pageAs<MouseFunctionVC>(), nullptr);
        if (answer != Answer::onTime)
            j.fail(c.write, 1, Fault::Late, answer == Answer::outWhenApplied ? 600 : 1500);
        c.change(j);
        if (answer != Answer::outWhenApplied) {
            j.idle();
            ASSERT_TRUE(c.mouseHolds(*mouse)) << "the mouse took the change";
        }
        j.back();
        if (answer != Answer::outWhenApplied)
            j.idle();
        MouseConfigVC *profiles = j.pageAs<MouseConfigVC>();
        ASSERT_NE(profiles, nullptr);
        if (create)
            ASSERT_TRUE(profiles->startProfile(QStringLiteral("Fresh")));
        else
            profiles->applyStored(0);
        j.idle();
        EXPECT_EQ(profiles->currentName(), create ? QStringLiteral("Fresh") : QStringLiteral("Office"));
        const std::optional<MouseSlotConfig> filed = filedHome();
        ASSERT_TRUE(filed) << "Home went into the list";
        EXPECT_TRUE(c.filedHolds(*filed)) << "Home is filed as the mouse held it";
        EXPECT_TRUE(j.takeMessages().isEmpty());
    }
}

// A stored profile edited off the mouse leaves the mouse's own profile as
// the mouse holds it.
TEST_F(MouseFiledProfile, EditingAStoredProfileLeavesTheMousesOwnAsItWas)
{
    Journey j(scheduler);
    EmulatedMouse *mouse = plugHome(j);
    ASSERT_NE(mouse, nullptr);
    openPropertiesOf(j, 0);
    pick(j, 2);
    j.back();
    j.idle();
    ASSERT_EQ(storedOffice()->mouseLODDistance, 2) << "Office took the edit";
    ASSERT_EQ(mouse->lod, 1) << "the mouse did not";
    MouseConfigVC *profiles = j.pageAs<MouseConfigVC>();
    ASSERT_NE(profiles, nullptr);
    profiles->applyStored(0);
    j.idle();
    EXPECT_EQ(mouse->lod, 2) << "Office applied";
    const std::optional<MouseSlotConfig> filed = filedHome();
    ASSERT_TRUE(filed);
    EXPECT_EQ(filed->mouseLODDistance, 1) << "Home is filed as the mouse held it, not as Office was edited";
}

// "Home" on the mouse (lift-off 2, wheel speed 7, natural scrolling, as
// its function page read them), "Office" applied: the reset takes Home,
// then a write of Office is refused (the first after the reset, a middle
// one, the last). Home is written back whole, the list and the page show
// it as before, one failure is told.
TEST_F(MouseFiledProfile, AnApplyThatFailsAfterTheResetPutsTheProfileBack)
{
    struct Case {
        const char *where;
        quint32 kind;
        int takenBefore;
    };
    const QList<Case> cases = {
        {"the name, the first write after the reset", EmulatedMouse::requestOf(0x06, 0x1C, true), 0},
        {"the wheel speed, a middle write", EmulatedMouse::requestOf(0x06, 0x24, true), 0},
        {"the second axis, the last write", EmulatedMouse::requestOf(0x06, 0x28, true), 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.where);
        Journey j(scheduler);
        EmulatedMouse *mouse = plugHome(j);
        ASSERT_NE(mouse, nullptr);
        mouse->lod = 2;
        mouse->wheelSpeed = 7;
        mouse->wheelDirection = 1;
        // Office's wheel speed is neither Home's nor the reset's.
        MouseSlotConfig office = MouseSlotConfig::makeDefault();
        office.configName = QStringLiteral("Office");
        office.mouseSpeed = 9;
        ASSERT_TRUE(MouseDataManager::shared().save({office}));
        openPropertiesOf(j, -1);
        j.back();
        j.idle();
        MouseConfigVC *profiles = j.pageAs<MouseConfigVC>();
        ASSERT_NE(profiles, nullptr);
        ASSERT_EQ(profiles->currentName(), QStringLiteral("Home"));
        j.takeMessages();
        if (c.takenBefore > 0)
            j.fail(c.kind, c.takenBefore, Fault::Late, 0);
        j.thenFail(c.kind, 1, Fault::Refuse);
        profiles->applyStored(0);
        j.idle();
        EXPECT_EQ(mouse->requestFaultsLeft(c.kind), 0) << "the refusal was not met";
        EXPECT_EQ(mouse->lod, 2);
        EXPECT_EQ(mouse->wheelSpeed, 7);
        EXPECT_EQ(mouse->wheelDirection, 1);
        QString name;
        for (quint16 u : mouse->name) {
            if (!u)
                break;
            name += QChar(u);
        }
        EXPECT_EQ(name, QStringLiteral("Home")) << "the mouse holds Home again";
        EXPECT_EQ(profiles->currentName(), QStringLiteral("Home"));
        QStringList listed;
        for (const MouseSlotConfig &m : profiles->stored())
            listed << m.configName;
        EXPECT_EQ(listed, QStringList{QStringLiteral("Office")});
        EXPECT_EQ(j.takeMessages().size(), 1);
    }
}

// The profile list read "Home" from the mouse; back from the function page,
// its read of the mouse's profile refused: the page does not know what the
// mouse holds. Each control that writes over the mouse's profile or files
// it then writes nothing and files nothing, the list shows what it showed,
// and the page says why; "Read again" (by the keyboard) reads the profile
// and the control works.
TEST_F(MouseFiledProfile, NothingIsWrittenOverAProfileThePageDidNotRead)
{
    constexpr quint32 kNameRead = EmulatedMouse::requestOf(0x06, 0x1C, false);
    struct Case {
        const char *control;
        std::function<void(MouseConfigVC *)> use;
        // Once read again: what the control did.
        std::function<bool(MouseConfigVC *, const EmulatedMouse &)> worked;
    };
    const auto filedHomeThere = [] { return filedHome().has_value(); };
    const QList<Case> cases = {
        {"Office applied", [](MouseConfigVC *p) { p->handleListMenu(0, 0); },
         [filedHomeThere](MouseConfigVC *p, const EmulatedMouse &) {
             return p->currentName() == QStringLiteral("Office") && filedHomeThere();
         }},
        {"a new profile created", [](MouseConfigVC *p) { p->startProfile(QStringLiteral("Fresh")); },
         [filedHomeThere](MouseConfigVC *p, const EmulatedMouse &m) {
             return p->currentName() == QStringLiteral("Fresh") && m.resets > 0 && filedHomeThere();
         }},
        {"the mouse's profile renamed", [](MouseConfigVC *p) { p->renameCurrent(QStringLiteral("Desk")); },
         [](MouseConfigVC *p, const EmulatedMouse &) { return p->currentName() == QStringLiteral("Desk"); }},
        {"the mouse's profile removed (filed, the mouse's cleared)", [](MouseConfigVC *p) { p->handleCurrentMenu(2); },
         [filedHomeThere](MouseConfigVC *p, const EmulatedMouse &) {
             return p->currentName().isEmpty() && filedHomeThere();
         }},
        {"the mouse's profile copied", [](MouseConfigVC *p) { p->handleCurrentMenu(1); },
         [](MouseConfigVC *p, const EmulatedMouse &) { return p->stored().size() == 2; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        Journey j(scheduler);
        EmulatedMouse *mouse = plugHome(j);
        ASSERT_NE(mouse, nullptr);
        MouseConfigVC *profiles = j.pageAs<MouseConfigVC>();
        ASSERT_NE(profiles, nullptr);
        ASSERT_EQ(profiles->currentName(), QStringLiteral("Home"));
        j.takeMessages();
        j.fail(kNameRead, 1, Fault::Refuse);
        profiles->reload();
        j.idle();
        EXPECT_FALSE(profiles->profileRead());
        EXPECT_EQ(j.takeMessages(), QStringList{L(MouseConfigVC::unreadText())}) << "the failed read is told";
        ASSERT_TRUE(profiles->unreadNotice() && profiles->unreadNotice()->isVisible()) << "the page says so";
        // Drawn where the page shows the mouse's profile, with its button.
        for (QLabel *notice : profiles->unreadNotice()->findChildren<QLabel *>())
            EXPECT_EQ(shownMessageNotDrawn(notice), QString()) << "the notice";
        EXPECT_TRUE(profiles->window()->rect().contains(
            QRect(profiles->readAgainButton()->mapTo(profiles->window(), QPoint(0, 0)), profiles->readAgainButton()->size())))
            << "Read again lies outside the window";
        ASSERT_EQ(profiles->shownCurrentName(), QStringLiteral("Home"));
        expectNothingWrittenUnread(j, *mouse, profiles, c.use);
        // Read again, by the keyboard: the profile is read, the control works.
        readAgainByKey(j, profiles);
        EXPECT_TRUE(profiles->profileRead());
        EXPECT_FALSE(profiles->unreadNotice()->isVisible());
        c.use(profiles);
        j.idle();
        EXPECT_TRUE(c.worked(profiles, *mouse));
        j.takeMessages();
    }
}

// "Home" on the mouse (wired, or behind its receiver) holds settings of its
// own, the function page never opened. Office applied, a new profile created or Home removed files Home
// as the mouse holds it, read when the list was shown; with a read of it
// refused then, nothing is written or filed, the page says so, and "Read
// again" then lets the control work.
TEST_F(MouseFiledProfile, FilingBeforeTheFunctionPageWasOpenedFilesWhatTheMouseHolds)
{
    struct Control {
        const char *name;
        std::function<void(MouseConfigVC *)> use;
        QString nameAfter;
    };
    const QList<Control> controls = {
        {"Office applied", [](MouseConfigVC *p) { p->applyStored(0); }, QStringLiteral("Office")},
        {"a new profile created", [](MouseConfigVC *p) { p->startProfile(QStringLiteral("Fresh")); },
         QStringLiteral("Fresh")},
        {"Home removed", [](MouseConfigVC *p) { p->handleCurrentMenu(2); }, QString()},
    };
    struct Read {
        const char *name;
        std::optional<quint32> refused;
    };
    const QList<Read> reads = {
        {"every read answered", std::nullopt},
        {"the name's read refused", EmulatedMouse::requestOf(0x06, 0x1C, false)},
        {"the button table's read refused", EmulatedMouse::requestOf(0x06, 0x14, false)},
        {"the report rate's read refused", EmulatedMouse::requestOf(0x06, 0x0D, false)},
        {"the wheel speed's read refused (the last)", EmulatedMouse::requestOf(0x06, 0x24, false)},
    };
    const quint8 second = EmulatedMouse::hardwareIndexes[2];
    const auto holdsHome = [second](const MouseSlotConfig &home) {
        bool button = false;
        for (const MouseFunctionKeyModel &k : home.functionKey)
            if (k.hardwareIndex == second)
                button = !k.isMacro && k.functionIndex == 1;
        bool axis = false;
        for (const XYAxisDPIConfig &a : home.xyAxisDPIConfig)
            if (a.axis == 1)
                axis = !a.dpiValues.isEmpty() && a.dpiValues.first() == 1000;
        EXPECT_TRUE(button) << "button 2";
        EXPECT_TRUE(axis) << "the second axis's levels";
        EXPECT_EQ(home.handMode, HandMode::leftHand);
        EXPECT_EQ(home.mouseReportRateLevel, 3) << "the DPI level";
        EXPECT_EQ(home.dpiConfig.currentIndex, 2) << "the report rate";
        EXPECT_EQ(home.mouseLODDistance, 2);
        EXPECT_EQ(home.mouseWheelDirection, 1);
        EXPECT_EQ(home.mouseSpeed, 7);
    };
    for (const char *emulator : {"mouse", "mouse-receiver"})
    for (const Control &c : controls)
    for (const Read &r : reads) {
        SCOPED_TRACE(std::string(emulator) + ": " + c.name + ", " + r.name);
        Journey j(scheduler);
        EmulatedMouse *mouse = plugHome(j, [&](EmulatedMouse &m) {
            m.lod = 2;
            m.wheelSpeed = 7;
            m.wheelDirection = 1;
            m.handMode = 1;
            m.rateCurrent = 2;
            m.dpiCurrent = 3;
            m.functions[2] = 1;
            m.axisDpis[1][0] = 1000;
            if (r.refused)
                j.fail(*r.refused, 1, Fault::Refuse);
        }, QString::fromLatin1(emulator));
        ASSERT_NE(mouse, nullptr);
        MouseConfigVC *profiles = j.pageAs<MouseConfigVC>();
        ASSERT_NE(profiles, nullptr);
        if (r.refused) {
            EXPECT_EQ(mouse->requestFaultsLeft(*r.refused), 0) << "the refusal was not met";
            EXPECT_EQ(j.takeMessages(), QStringList{L(MouseConfigVC::unreadText())}) << "the failed read is told";
            EXPECT_FALSE(profiles->profileRead());
            ASSERT_TRUE(profiles->unreadNotice() && profiles->unreadNotice()->isVisible()) << "the page says so";
            expectNothingWrittenUnread(j, *mouse, profiles, c.use);
            // Read again, by the keyboard; then the control works.
            readAgainByKey(j, profiles);
            ASSERT_TRUE(profiles->profileRead());
        }
        ASSERT_EQ(profiles->currentName(), QStringLiteral("Home"));
        c.use(profiles);
        j.idle();
        EXPECT_EQ(profiles->currentName(), c.nameAfter);
        const std::optional<MouseSlotConfig> filed = filedHome();
        ASSERT_TRUE(filed) << "Home went into the list";
        holdsHome(*filed);
        EXPECT_TRUE(j.takeMessages().isEmpty());
    }
}

// Every page of the mouse shown, relabelled, its tabs, reopened: nothing is
// written to the mouse.
TEST(MouseJourneys, ShowingThePagesWritesNothing)
{
    const auto tab = [](int t) {
        return [t](Journey &j) {
            auto *f = j.pageAs<MouseFunctionVC>();
            ASSERT_NE(f, nullptr);
            f->selectTab(t);
            j.idle();
        };
    };
    const JourneyStart start = [](Journey &j) { ASSERT_NE(j.plug(QStringLiteral("mouse")), nullptr); };
    expectJourneys(start, quietPageRows({
        {.name = QStringLiteral("profiles"), .open = [](Journey &j) { ASSERT_NE(openProfiles(j), nullptr); }},
        {.name = QStringLiteral("the mouse's profile"),
         .open = [](Journey &j) { openPropertiesOf(j, -1); },
         .tabs = {{QStringLiteral("properties"), tab(MouseFunctionVC::propertyTab)},
                  {QStringLiteral("buttons"), tab(MouseFunctionVC::buttonsTab)},
                  {QStringLiteral("sensitivity"), tab(MouseFunctionVC::sensitivityTab)},
                  {QStringLiteral("macros"), tab(MouseFunctionVC::macroTab)}}},
        {.name = QStringLiteral("firmware"),
         .open = [](Journey &j) {
             ASSERT_TRUE(j.openCard(DeviceType::Mouse, Journey::CardButton::Firmware));
             j.idle();
         }},
    }));
}

} // namespace
