// The journey harness against a page of its own: a level chooser written to
// an emulated controller through the real hub. Walked over the sound page,
// every row passes; over the page with the faults every page can have (it
// shows and stores the value the device refused, or takes a refusal
// silently back), the harness names the row, the step and the view.

#include "support/Journey.h"
#include "support/OutlivingJourneys.h"

#include "app/HidHubPort.h"
#include "app/RootVC.h"
#include "device/GamepadHeader.h"
#include "emulator/DeviceEmulators.h"
#include "gamepad/views/ControllerInputPoll.h"
#include "kit/BaseVC.h"
#include "kit/Hud.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QComboBox>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest-spi.h>

namespace {

constexpr quint16 kSetLevel = 0x14;
constexpr quint16 kGetLevel = 0x15;
const QString kStoredLevel = QStringLiteral("JourneyProbe/level");

// A controller that keeps one level: 0x14 sets it (the offset field), 0x15
// answers it in the offset field.
class ProbeController : public EmulatedHomeController
{
public:
    ProbeController() : EmulatedHomeController(DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")))
    {
        version = 104;
    }
    int level = 0;

protected:
    void handleOutputReport(const QByteArray &r) override
    {
        // The Orlet's requests: 05 <header>.
        std::optional<GamepadHeader> h;
        if (r.size() >= 17 && quint8(r[0]) == 0x05)
            if (const auto read = GamepadHeader::fromBytes(QByteArrayView(r).sliced(1, 16)))
                h = *read;
        if (h && h->cmd == kSetLevel)
            level = int(h->offset);
        if (h && h->cmd == kGetLevel) {
            reply((QByteArray("\x02\x00", 2) + GamepadHeader::commandBytes(4, kGetLevel, 0, 0, quint32(level)))
                      .leftJustified(64, '\0'));
            return;
        }
        EmulatedHomeController::handleOutputReport(r);
    }
};

// How the probe page goes wrong, when it does.
enum class ProbeFault {
    None,
    ShowsRefusedValue, // keeps and stores the chosen value whatever the device answered
    SilentRevert,      // goes back to the device's value without a word
};
ProbeFault g_fault = ProbeFault::None;
HidHubPort *g_hub = nullptr;
// When set, the page asks the controller for its live input this often
// while it is shown, as the function pages do.
int g_pollMs = 0;

class ProbePage : public BaseVC
{
public:
    explicit ProbePage(QWidget *parent = nullptr) : BaseVC(parent)
    {
        setObjectName(QStringLiteral("ProbePage"));
        auto *layout = new QVBoxLayout(this);
        level = new QComboBox(this);
        level->setObjectName(QStringLiteral("level"));
        level->addItems({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        title = new QPushButton(this);
        title->setObjectName(QStringLiteral("title"));
        back = new QPushButton(this);
        layout->addWidget(title);
        layout->addWidget(level);
        layout->addWidget(back);
        connect(back, &QPushButton::clicked, this, [this] { dismiss(); });
        connect(level, &QComboBox::currentIndexChanged, this, [this](int chosen) {
            if (!m_loading)
                write(chosen);
        });
        refreshUI();
        read();
        if (g_pollMs > 0)
            (new ControllerInputPoll(this, g_pollMs))->start();
    }
    void refreshUI() override
    {
        title->setText(L(QStringLiteral("设置")));
        back->setText(L(QStringLiteral("返回")));
    }
    QComboBox *level;
    QPushButton *title;
    QPushButton *back;

private:
    void show(int value)
    {
        m_loading = true;
        level->setCurrentIndex(value);
        m_loading = false;
    }
    void read()
    {
        g_hub->sendControllerHeader({.cmd = kGetLevel}, [self = QPointer<ProbePage>(this)](auto outcome, const QByteArray &a) {
            if (!self || outcome != DeviceHubPort::Outcome::Answered)
                return;
            self->m_device = int(GamepadHeader::fromBytes(QByteArrayView(a).sliced(2, 16))->offset);
            self->show(self->m_device);
        });
    }
    void write(int chosen)
    {
        if (g_fault == ProbeFault::ShowsRefusedValue)
            Settings::open()->setValue(kStoredLevel, chosen);
        g_hub->sendControllerHeader({.cmd = kSetLevel, .offset = quint32(chosen)},
                                    [self = QPointer<ProbePage>(this), chosen](auto outcome, const QByteArray &) {
            if (!self)
                return;
            if (outcome == DeviceHubPort::Outcome::Answered) {
                self->m_device = chosen;
                Settings::open()->setValue(kStoredLevel, chosen);
                return;
            }
            if (g_fault == ProbeFault::ShowsRefusedValue)
                return;
            if (g_fault == ProbeFault::None)
                Hud::shared()->showToast(L(QStringLiteral("写入配置失败")), self);
            self->show(self->m_device);
        });
    }
    int m_device = 0;
    bool m_loading = false;
};

const JourneyStart openProbe = [](Journey &j) {
    DeviceEmulators::add(QStringLiteral("journey-probe"), QStringLiteral("a controller keeping one level"),
                         [] { return std::make_unique<ProbeController>(); });
    PageFactory::registerPage(QStringLiteral("ProbePage"), [] { return new ProbePage; });
    g_hub = &j.shell().hub;
    Settings::open()->setValue(kStoredLevel, 0);
    j.plug(QStringLiteral("journey-probe"));
    j.shell().home()->presentChildPage(QStringLiteral("ProbePage"));
};

const JourneyView levelView{
    .name = QStringLiteral("level"),
    .page = [](Journey &j) -> JourneyValue {
        if (auto *c = j.findAs<QComboBox>(QStringLiteral("level")))
            return c->currentText();
        return std::nullopt;
    },
    .device = [](Journey &j) -> JourneyValue { return QString::number(static_cast<ProbeController *>(j.device())->level); },
    .stored = [](Journey &) -> JourneyValue { return Settings::open()->value(kStoredLevel).toString(); },
};

// A text of the page: it follows the language, the level stays.
const JourneyView titleView{
    .name = QStringLiteral("title"),
    .page = [](Journey &j) -> JourneyValue {
        if (auto *t = j.findAs<QPushButton>(QStringLiteral("title")))
            return t->text();
        return std::nullopt;
    },
};

void choose(Journey &j, const char *value) { j.choose(QStringLiteral("level"), QString::fromLatin1(value)); }
void refuseNext(Journey &j, int n) { j.fail(kSetLevel, n, EmulatedDevice::RequestFault::Refuse); }

const QList<JourneyRow> probeRows = {
    {QStringLiteral("a change holds"), {levelView, titleView}, {
        {.what = "choose 2", .act = [](Journey &j) { choose(j, "2"); }, .holdsEach = {"2", "Settings"}},
        {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage("zh-Hans"); },
         .holdsEach = {"2", "设置"}},
    }},
    {QStringLiteral("unplugged before the answer"), {levelView}, {
        {.what = "choose 2, the controller leaves as it arrives",
         .act = [](Journey &j) { j.fail(kSetLevel, 1, EmulatedDevice::RequestFault::Unplug); choose(j, "2"); },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},

    }},
    {QStringLiteral("two quick changes, both refused"), {levelView}, {
        {.what = "choose 1 then 3, both refused",
         .act = [](Journey &j) { refuseNext(j, 2); choose(j, "1"); choose(j, "3"); },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
    }},
    {QStringLiteral("refused, then accepted"), {levelView}, {
        {.what = "choose 1, refused", .act = [](Journey &j) { refuseNext(j, 1); choose(j, "1"); },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
        {.what = "choose 3", .act = [](Journey &j) { choose(j, "3"); }, .holds = "3"},
    }},
    {QStringLiteral("no answer"), {levelView}, {
        // The controller object sends an unanswered request again: every
        // copy goes unanswered.
        {.what = "choose 2, unanswered",
         .act = [](Journey &j) { j.fail(kSetLevel, 10, EmulatedDevice::RequestFault::Silent); choose(j, "2"); },
         .outcome = JourneyOutcome::ToldFailure, .holds = "0"},
    }},
    {QStringLiteral("late answer"), {levelView}, {
        {.what = "choose 2, answered late",
         .act = [](Journey &j) { j.fail(kSetLevel, 1, EmulatedDevice::RequestFault::Late, 1500); choose(j, "2"); },
         .holds = "2"},
    }},
};

const JourneyRow &probeRow(const char *name)
{
    for (const JourneyRow &row : probeRows)
        if (row.name == QLatin1String(name))
            return row;
    return probeRows.first();
}

struct ProbeFaultScope {
    explicit ProbeFaultScope(ProbeFault f) { g_fault = f; }
    ~ProbeFaultScope() { g_fault = ProbeFault::None; }
};

struct ProbePollScope {
    explicit ProbePollScope(int ms) { g_pollMs = ms; }
    ~ProbePollScope() { g_pollMs = 0; }
};

} // namespace

TEST(JourneyHarness, TheSoundPagePassesEveryRow)
{
    expectJourneys(openProbe, probeRows);
}

// A page that shows and stores the value the device refused: each refused
// row fails, naming its first step and the view.
TEST(JourneyHarness, APageShowingARefusedValueIsCaught)
{
    ProbeFaultScope fault(ProbeFault::ShowsRefusedValue);
    const QStringList found = walkJourney(openProbe, probeRow("refused, then accepted"));
    const QStringList views = found.filter("view \"level\"");
    ASSERT_EQ(views.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(views[0].startsWith("row \"refused, then accepted\", step 1 \"choose 1, refused\", view \"level\""))
        << views[0].toStdString();
    EXPECT_TRUE(views[0].contains("the page and the device disagree")) << views[0].toStdString();
    EXPECT_TRUE(views[0].contains("the store and the device disagree")) << views[0].toStdString();
    EXPECT_TRUE(views[0].contains("page \"1\", device \"0\", stored \"1\"")) << views[0].toStdString();
    EXPECT_FALSE(walkJourney(openProbe, probeRow("two quick changes, both refused")).isEmpty());
}

// A page that takes a refusal back without telling the user.
TEST(JourneyHarness, ARefusalTheUserIsNotToldOfIsCaught)
{
    ProbeFaultScope fault(ProbeFault::SilentRevert);
    const QStringList found = walkJourney(openProbe, probeRow("refused, then accepted"));
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith("row \"refused, then accepted\", step 1 \"choose 1, refused\": the page did not say it failed"))
        << found[0].toStdString();
}

// A page that says the write failed although the controller took it.
TEST(JourneyHarness, AFailureToldOverATakenChangeIsCaught)
{
    const JourneyRow row{QStringLiteral("taken, told failed"), {levelView}, {
        {.what = "choose 2, then told it failed",
         .act = [](Journey &j) { choose(j, "2"); Hud::shared()->showToast(L(QStringLiteral("写入配置失败")), j.page()); },
         .holds = "2"},
    }};
    const QStringList found = walkJourney(openProbe, row);
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].endsWith("the page said it failed (Failed to write the configuration)")) << found[0].toStdString();
}

// A failure told where nothing shows it (a toast over a panel of the page
// that is hidden): it counts as told, and the step fails as not drawn.
TEST(JourneyHarness, AMessageToldButNotDrawnIsCaught)
{
    const JourneyRow row{QStringLiteral("told out of sight"), {levelView}, {
        {.what = "choose 2, told it failed over a hidden panel",
         .act = [](Journey &j) {
             choose(j, "2");
             auto *panel = new QWidget(j.page());
             panel->setGeometry(0, 0, 300, 200);
             panel->hide();
             Hud::shared()->showToast(QStringLiteral("Out of sight"), panel);
         },
         .holds = "2"},
    }};
    const QStringList found = walkJourney(openProbe, row);
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].startsWith("row \"told out of sight\", step 1 \"choose 2, told it failed over a hidden panel\": "
                                    "told but not drawn: the toast \"Out of sight\""))
        << found[0].toStdString();
}

// A change that does not hold, though all three views agree on the old
// value: the step's `holds` catches it.
TEST(JourneyHarness, AChangeThatDoesNotHoldIsCaught)
{
    const JourneyRow row{QStringLiteral("unnoticed refusal"), {levelView}, {
        {.what = "choose 2, refused without the page knowing",
         .act = [](Journey &j) { j.fail(kSetLevel, 1, EmulatedDevice::RequestFault::Refuse); choose(j, "2"); },
         .holds = "2"},
    }};
    const QStringList found = walkJourney(openProbe, row).filter("view \"level\"");
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].contains("view \"level\": the page does not hold \"2\"")) << found[0].toStdString();
}

// A page that polls its controller is never without work; the harness still
// waits for what a step sent (a late answer, a time-out) and then moves on
// without running out its limit at every step.
TEST(JourneyHarness, APageThatPollsSettlesOnceItsAnswersAreIn)
{
    ProbePollScope poll(15);
    expectJourneys(openProbe, probeRows);

    qint64 startedAt = 0;
    qint64 took = 0;
    const JourneyRow row{QStringLiteral("two changes"), {levelView}, {
        {.what = "choose 2", .act = [&startedAt](Journey &j) { startedAt = j.scheduler().now(); choose(j, "2"); },
         .holds = "2"},
        {.what = "choose 3", .act = [&](Journey &j) { took = j.scheduler().now() - startedAt; choose(j, "3"); },
         .holds = "3"},
    }};
    const QStringList found = walkJourney(openProbe, row);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
    EXPECT_LT(took, 2000) << "virtual milliseconds from one step to the next";

    // A refused value shown over a polling page is caught all the same.
    ProbeFaultScope fault(ProbeFault::ShowsRefusedValue);
    EXPECT_FALSE(walkJourney(openProbe, probeRow("refused, then accepted")).filter("view \"level\"").isEmpty());
}

// A device that leaves while the carousel turns to its card takes the card
// along: the step fails with a message, and the walk goes on without
// touching what is gone.
TEST(JourneyHarness, ADeviceLeavingAsItsCardIsOpenedFailsTheStep)
{
    bool opened = true;
    const JourneyRow row{QStringLiteral("the card opened as the device leaves"), {levelView}, {
        {.what = "back home, the controller leaves at its next request, its card opened",
         .act =
             [&opened](Journey &j) {
                 j.back();
                 j.idle();
                 const QList<DeviceType> shown = j.shell().carousel();
                 ASSERT_FALSE(shown.isEmpty());
                 j.fail(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Unplug);
                 opened = j.openCard(shown.first(), Journey::CardButton::Firmware);
             },
         .outcome = JourneyOutcome::Settled},
    }};
    QStringList found;
    EXPECT_NONFATAL_FAILURE(found = walkJourney(openProbe, row), "did it leave?");
    EXPECT_FALSE(opened);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

// The same through the shell harness's own way to the firmware page.
TEST(JourneyHarness, ADeviceLeavingAsItsFirmwarePageIsOpenedOpensNothing)
{
    QWidget *opened = reinterpret_cast<QWidget *>(1);
    const JourneyRow row{QStringLiteral("the firmware page opened as the device leaves"), {levelView}, {
        {.what = "back home, the controller leaves at its next request, its firmware page opened",
         .act =
             [&opened](Journey &j) {
                 j.back();
                 j.idle();
                 const QList<DeviceType> shown = j.shell().carousel();
                 ASSERT_FALSE(shown.isEmpty());
                 j.fail(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Unplug);
                 opened = j.shell().openFirmwarePage(shown.first());
             },
         .outcome = JourneyOutcome::Settled},
    }};
    const QStringList found = walkJourney(openProbe, row);
    EXPECT_EQ(opened, nullptr);
    EXPECT_TRUE(found.isEmpty()) << found.join('\n').toStdString();
}

namespace {

// The probe page as a page the user can leave, and a start on it.
void presentProbe(Journey &j)
{
    RootVC *home = j.shell().home();
    home->presentChildPage(QStringLiteral("ProbePage"), [home](BaseVC *page) {
        page->dismissHandler = [home] { home->closeChildPage(); };
    });
}

void startOnProbePage(Journey &j)
{
    openProbe(j);
    j.shell().home()->closeChildPage();
    j.idle();
    presentProbe(j);
}

} // namespace

// The rows of a write that outlives its page, over the probe page, whose
// write dies with it: the controller takes the late write, the store never
// hears of it.
TEST(JourneyHarness, AWriteDroppedWithItsPageIsCaught)
{
    const QList<JourneyRow> rows = outlivingRows({
        .name = QStringLiteral("level"),
        .kind = DeviceType::S_Orlet,
        .first = {.view = levelView, .start = "0", .changed = "2", .change = [](Journey &j) { choose(j, "2"); },
                  .writeKind = kSetLevel},
        .reopen = presentProbe,
        .reopensFromHome = true,
        .without = {OutlivingRow::CarouselTurned, OutlivingRow::LanguageSwitched, OutlivingRow::UnpluggedReplugged},
    });
    ASSERT_EQ(rows.size(), 1);
    const QStringList found = walkJourney(startOnProbePage, rows.first());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found[0].startsWith("row \"level: left while the answer is late\", step 1")) << found[0].toStdString();
    EXPECT_TRUE(found[0].contains("the store and the device disagree")) << found[0].toStdString();
}

// Rows that could not fail: a late answer set for a kind of request the
// page never sends (the write is answered at once, before the page goes),
// and an unplug of a device that is not there. Each says so.
TEST(JourneyHarness, AFaultNeverMetOrAnUnplugOfNothingIsCaught)
{
    const QList<JourneyRow> rows = outlivingRows({
        .name = QStringLiteral("level"),
        .kind = DeviceType::S_Orlet,
        .first = {.view = levelView, .start = "0", .changed = "2", .change = [](Journey &j) { choose(j, "2"); },
                  .writeKind = kGetLevel + 0x20},
        .reopen = presentProbe,
        .reopensFromHome = true,
        .without = {OutlivingRow::CarouselTurned, OutlivingRow::LanguageSwitched, OutlivingRow::UnpluggedReplugged},
    });
    ASSERT_FALSE(rows.isEmpty());
    const QStringList found = walkJourney(startOnProbePage, rows.first());
    ASSERT_EQ(found.size(), 1) << found.join('\n').toStdString();
    EXPECT_TRUE(found[0].endsWith("never met the fault set for them")) << found[0].toStdString();

    const JourneyRow unplugNothing{QStringLiteral("unplug of nothing"), {levelView}, {
        {.what = "the second device unplugged", .act = [](Journey &j) { j.unplug(1); },
         .outcome = JourneyOutcome::Settled},
    }};
    EXPECT_NONFATAL_FAILURE(walkJourney(openProbe, unplugNothing), "no device 1 plugged to unplug");
    const JourneyRow replugPlugged{QStringLiteral("plugging back what is plugged"), {levelView}, {
        {.what = "the device plugged back", .act = [](Journey &j) { j.replug(); }, .outcome = JourneyOutcome::Settled},
    }};
    EXPECT_NONFATAL_FAILURE(walkJourney(openProbe, replugPlugged), "no device 0 unplugged to plug back");
}
