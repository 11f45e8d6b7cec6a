// The mouse's lift-off distance as a user works it, wired and behind its
// receiver, through the running shell: after each step the distance shown
// and the one the emulated mouse holds agree.

#include "support/Journey.h"

#include "models/mouse/MouseConfigVC.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MousePanels.h"
#include "models/mouse/emulator/EmulatedMouse.h"

namespace {

EmulatedMouse *mouseOf(Journey &j) { return j.deviceAs<EmulatedMouse>(); }

MousePropertyPanel *shownProperties(Journey &j)
{
    auto *f = j.pageAs<MouseFunctionVC>();
    return f ? qobject_cast<MousePropertyPanel *>(f->panel(MouseFunctionVC::propertyTab)) : nullptr;
}

// The mouse's own profile opened on its function page, properties tab.
MousePropertyPanel *openProperties(Journey &j)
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
    j.idle();
    auto *f = j.pageAs<MouseFunctionVC>();
    if (!f)
        return nullptr;
    f->selectTab(MouseFunctionVC::propertyTab);
    j.idle();
    return shownProperties(j);
}

JourneyStart startWith(const QString &emulator)
{
    return [emulator](Journey &j) {
        ASSERT_NE(j.plug(emulator), nullptr);
        ASSERT_NE(openProperties(j), nullptr);
    };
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

// The writes to the mouse fail (it never sees them) until told otherwise.
void refuse(Journey &j, bool on) { mouseOf(j)->setWritesFail(on); }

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
                  refuse(j, true);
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
                  refuse(j, true);
                  pick(j, 2);
              },
          .outcome = JourneyOutcome::ToldFailure,
          .holds = "1"},
         {.what = "pick 2 again, taken",
          .act =
              [](Journey &j) {
                  refuse(j, false);
                  pick(j, 2);
              },
          .holds = "2"},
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

TEST(MouseJourneys, LiftOffWired) { expectJourneys(startWith(QStringLiteral("mouse")), liftOffRows); }
TEST(MouseJourneys, LiftOffThroughTheReceiver)
{
    expectJourneys(startWith(QStringLiteral("mouse-receiver")), liftOffRows);
}

} // namespace
