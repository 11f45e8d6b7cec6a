// The PlinketXbox profile page over the real hub and an emulated Plinket:
// what it reads, what every change writes, what it refuses, and how the
// function page's edits come back.

#include "support/ControllerProfilePageCases.h"

#include "models/plinket/PlinketDataManager.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/plinket/PlinketXboxFunctionVC.h"

#include "device/CustomConfigRecord.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QApplication>

namespace {

using Action = ControllerSlotsPage::MenuAction;
// Stored profiles are kept per mode, so seeding and looking up must name the same one; a profile
// put under switchMode does not appear in the lists read with this one.
constexpr GamepadMode kMode = GamepadMode::xinputMode; // the emulator's block

// The stick's start value is a fingerprint. Two profiles may share a name, and a test then tells
// them apart by this number, such as 60 for the stored "Arcade" against the value the controller's
// own carries.
GamepadSlotConfig stored(const QString &name, quint8 stickStart = 17)
{
    GamepadSlotConfig p = GamepadSlotConfig::defaultConfig(kMode);
    // Without the tag a slot counts as empty, and the page shows the placeholder in place of the
    // name.
    p.flag = recordTag;
    p.fileName = ConfigFileName::fromText(name);
    p.joystick.range[0].startValue = stickStart;
    return p;
}

QStringList namesOf(const QList<GamepadSlotConfig> &list)
{
    QStringList out;
    for (const GamepadSlotConfig &p : list)
        out << p.fileName.text();
    return out;
}

// The fixture and both typed suites below are instantiated with this struct. The values describe
// behaviour that the page's own tests also check, so a change to the page may need a change in
// both places.
struct PlinketXboxProfileTraits {
    using Emulator = EmulatedPlinket;
    using Page = PlinketXboxConfigVC;
    using Record = GamepadSlotConfig;
    // Delete acts as soon as it is chosen from the menu; the tests below find the profile gone
    // with no dialog answered in between.
    static constexpr bool confirmsDeletes = false;
    // One slot shown.
    static constexpr int shownSlots = 1;
    // After a read that fails the page stays open with the rows it had.
    static constexpr bool refusedReadCloses = false;
    static QList<SecondController> seconds()
    {
        return {{"plinket", DeviceType::S_Plinket, "PlinketXboxConfigVC"},
                {"lunden", DeviceType::Lunden, "LundenConfigVC"}};
    }
    // The name in slot 1 of the emulator's default block, which is what a first read shows.
    static QStringList heldNames() { return {"Arcade"}; }
    // The leading :: is needed: the struct's own stored(), which takes no arguments, hides the
    // free function of the same name.
    static GamepadSlotConfig profile(const QString &name, quint8 stickStart = 17) { return ::stored(name, stickStart); }
    static void keep(const GamepadSlotConfig &p) { PlinketCacheManager::shared().addOrUpdateConfig(p, kMode); }
    static QList<GamepadSlotConfig> stored() { return PlinketCacheManager::shared().configs(kMode); }
    static constexpr const char *emulator = "plinket";
    static constexpr DeviceType kind = DeviceType::S_Plinket;
    static constexpr const char *storePrefix = "PlinketCacheManager_";
    static void prepare()
    {
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState(0);
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
    }
    // These objects are shared by the whole process, so what one test leaves in them would reach
    // the next. plinketConfig is among them because returning from the function page writes edits
    // into it.
    static void restore()
    {
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        KSaveKeyData::shared().isNeedSync = true;
        KSaveGamepadData::shared().plinketConfig = CustomConfigRecord::defaultRecord();
    }
};

// The app sits on the X-input platform, slot 0, the Plinket's data manager
// attached; the controller's traffic so far is forgotten.
class PlinketXboxConfigTest : public ControllerProfilePageFixture<PlinketXboxProfileTraits>
{
protected:
    void SetUp() override
    {
        ControllerProfilePageFixture::SetUp();
        ASSERT_TRUE(plinket);
        // Called for its effect alone; the tests that need the manager fetch it again with
        // of(hub).
        PlinketDataManager::of(hub);
        // Cleared last, so that requests sent by the set-up steps above do not count in a test's
        // expectations.
        plinket->clearRecorded();
        plinket->clearRequests();
    }

    // Drives virtual time until nothing is due (answers, resends, time-outs).
    void settle() { scheduler.runUntilIdle(); }
    // Builds the page without showing it, so the delayed read has not been started. Tests that
    // step through the start of the read, or need a page that has read nothing, use this; the
    // others call open(). A page still held is destroyed only after the new one is constructed, so
    // a test that wants no overlap resets it first.
    void make()
    {
        page = std::make_unique<Page>();
        page->resize(1100, 720);
        setOverlayHost(page.get());
    }

    QStringList currentNames() const { return namesOf(page->currentTbView->datas); }
    QStringList listNames() const { return namesOf(page->configTbView->datas); }
    QStringList storedNames() const { return namesOf(PlinketCacheManager::shared().configs(kMode)); }
    // Keeps the order of sending, which the check of the write offsets relies on. In these tests
    // command 2 reads a piece of the block, 1 writes a piece and 6 saves.
    QList<EmulatedConfigController::Request> requestsOf(quint16 cmd) const
    {
        QList<EmulatedConfigController::Request> out;
        for (const auto &r : plinket->requests())
            if (r.cmd == cmd)
                out << r;
        return out;
    }
    // The index of the entry of the open menu that does `action`.
    int entryIndex(Action action) const
    {
        // Read at the moment of the call, so the result fits only the menu that is open now; -1
        // means that menu has no such entry.
        const auto &menu = page->shownMenu();
        for (int i = 0; i < menu.size(); ++i)
            if (menu[i].action == action)
                return i;
        return -1;
    }
    void currentMenu(Action action)
    {
        // The menu has to be shown before its entry is looked up, because entryIndex() searches
        // the menu on show. Looking up first would search the one shown before it.
        page->showCurrentMenu(0);
        page->handleCurrentMenu(entryIndex(action));
    }
    // The row counts within the stored list alone: 0 is the first stored profile, not the
    // controller's own.
    void listMenu(int row, Action action)
    {
        page->showListMenu(row);
        page->handleListMenu(row, entryIndex(action));
    }
    // The block the controller should hold for a current row `row`.
    QByteArray expectedBlock(const GamepadSlotConfig &row) const
    {
        // Slots are indexed from 0 here, so slotConfig(1) and slotConfig(2) are the second and
        // third slots, which the page is expected to fill with defaults whatever the row holds.
        const CustomConfigRecord defaults = CustomConfigRecord::defaultRecord(kMode);
        CustomConfigRecord r =
            CustomConfigRecord::fromSlots({row, *defaults.slotConfig(1), *defaults.slotConfig(2)});
        // The page must carry these three fields over from the block it read, so they come from
        // the emulator's default block and not from fromSlots(). A test that gives the emulator
        // other values for them cannot compare against this helper.
        const auto read = CustomConfigRecord::fromBytes(EmulatedPlinket::defaultBlock());
        r.crcValue = read->crcValue;
        r.gamepadMode = read->gamepadMode;
        r.curSlot = read->curSlot;
        return r.toBytes();
    }

    // A reference to the fixture's pointer, not a copy of it: it is bound when the test object is
    // constructed, before SetUp() runs, and so follows whatever the fixture assigns later.
    EmulatedPlinket *&plinket = device;
};

// The prefix only has to differ between instantiations of the same suite, so both suites can use
// this one.
INSTANTIATE_TYPED_TEST_SUITE_P(PlinketXbox, ControllerProfilePageCases, PlinketXboxProfileTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(PlinketXbox, ControllerHeldSlotsCases, PlinketXboxProfileTraits);

// Runs the page from its first show to the end of the read, once with a configured slot 1 and once
// with an untagged one.
TEST_F(PlinketXboxConfigTest, TheReadStartsHalfASecondAfterShowingAndShowsSlotOneOrEmpty)
{
    struct Case {
        const char *what;
        quint32 flag;
        QString current;
    };
    const Case cases[] = {{"configured slot 1", recordTag, QStringLiteral("Arcade")},
                          {"slot 1 without the tag", 0, emptyProfileWord()}};
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Mine"), kMode);
    // Kept under the other mode, this profile must stay out of the list; it would appear if the
    // list were not limited to the platform read from the block.
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Elsewhere"), GamepadMode::switchMode);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto record = CustomConfigRecord::fromBytes(EmulatedPlinket::defaultBlock());
        record->flag[0] = c.flag;
        plinket->setBlock(record->toBytes());
        // The fixture has already set the expected platform. Setting it to none makes the later
        // check prove that the value came from the block.
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        plinket->clearRequests();
        make();
        page->show();
        // One millisecond short of the delay nothing may have been asked; the settle that follows
        // lets the timer fire and the read run to its end.
        scheduler.advance(Page::readDelayMs - 1);
        EXPECT_TRUE(requestsOf(2).isEmpty());
        settle();
        const auto reads = requestsOf(2);
        // 2348 bytes in pieces of 45 take 53 requests: 52 full ones make 2340, and the last brings
        // the remaining 8.
        ASSERT_EQ(reads.size(), 53);
        EXPECT_EQ(reads.first().totalLen, 2348u);
        // The platform comes from the block; the list is that platform's.
        EXPECT_EQ(GamepadManager::shared().currentPlatform, kMode);
        EXPECT_EQ(currentNames(), QStringList{c.current});
        EXPECT_EQ(listNames(), QStringList{"Mine"});
        EXPECT_EQ(page->allConfigNames(), (QStringList{c.current, "Mine"}));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        // The page goes before the next round changes the block and the platform, so only one page
        // at a time answers to them.
        page.reset();
    }
}

// A read that breaks off part way must change nothing on show: the rows of the earlier read stay,
// the loading cover goes and the failure is signalled once.
TEST_F(PlinketXboxConfigTest, AFailedReadKeepsTheRowsAndUncoversThePage)
{
    open();
    ASSERT_EQ(currentNames(), QStringList{"Arcade"});
    // The read done by open() has already used up answers. Counting afresh puts the failing answer
    // inside the next read, after its first pieces have arrived.
    plinket->resetAnswerCount();
    plinket->setErrorAnswer(3);
    int failures = 0;
    QObject::connect(page.get(), &Page::readFailed, &context, [&failures] { ++failures; });
    page->readConfig();
    settle();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(currentNames(), QStringList{"Arcade"});
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    ASSERT_FALSE(toasts.isEmpty());
    // Only the start of the message is fixed; what follows it is left free.
    EXPECT_TRUE(toasts.last().startsWith(L(QStringLiteral("读取配置失败"))));
}

// Another controller's card brought on show while the block is read: the
// mode read is noted for the controller that was read, not the one on show.
TEST_F(PlinketXboxConfigTest, TheModeReadIsNotedForTheControllerThatWasRead)
{
    open();
    PlinketDataManager *dm = PlinketDataManager::of(hub);
    const qint32 readId = hub->connectedGamepadDevice->deviceId();
    // The first read must have noted the X-input mode, or finding the Switch mode at the end would
    // not show that the second read changed the note.
    ASSERT_EQ(dm->modeOf(readId), kMode);
    EmulatedPlinket other(plinket->info(), EmulatedPlinket::Kind::Controller);
    other.setBlock(EmulatedPlinket::defaultBlock());
    rig->backend->plug(&other);
    settle();
    const std::shared_ptr<GamepadDevice> otherDevice = rig->hub.makeGamepadDevice(other.info());
    // The second emulator is built from the first one's info, so the ids are checked to differ.
    // With equal ids the two final checks would contradict each other.
    ASSERT_NE(otherDevice->deviceId(), readId);

    // The controller read is now in the Switch mode.
    auto record = CustomConfigRecord::fromBytes(EmulatedPlinket::defaultBlock());
    record->gamepadMode = rawValue(GamepadMode::switchMode);
    plinket->setBlock(record->toBytes());
    // With the answers delayed the read stretches over virtual time, and advancing by 20 stops in
    // the middle of it; the assertion on isReading() guards that timing.
    plinket->setLatency(2);
    page->readConfig();
    scheduler.advance(20);
    ASSERT_TRUE(page->isReading());
    // (The hub's list keeps the controller's object while it is plugged.)
    const std::shared_ptr<GamepadDevice> read = hub->connectedGamepadDevice;
    // The switch happens with the read still running, so its end finds another controller on show
    // than the one it began with.
    hub->connectedGamepadDevice = otherDevice;
    settle();

    EXPECT_EQ(dm->modeOf(readId), GamepadMode::switchMode) << "the controller read";
    // No mode at all may be noted for this controller, not even the right one by chance.
    EXPECT_EQ(dm->modeOf(otherDevice->deviceId()), std::nullopt) << "the controller on show was not read";
    // The backend was given a pointer to a local object, so it is unplugged before the test
    // returns, and the settle lets the hub deal with its going.
    rig->backend->unplug(&other);
    settle();
}

// The same message is delivered in three states of the page: reading, idle and hidden. Only the
// first two may lead to a request, and the first only after a wait.
TEST_F(PlinketXboxConfigTest, APlatformSetMessageAsksForTheSlotDataBetweenTransfers)
{
    const QByteArray platformSet = EmulatedConfigController::answerReport(4, 0x14, 0, 0, {});
    // Arriving while the block is read: asked once the read has ended.
    plinket->setLatency(2);
    make();
    page->show();
    scheduler.advance(Page::readDelayMs);
    ASSERT_TRUE(page->isReading());
    plinket->reply(platformSet);
    settle();
    EXPECT_EQ(currentNames(), QStringList{"Arcade"});
    QList<quint16> seen = commands();
    // Counted before the positions are compared, because indexOf() finds only the first 0x0D and
    // would miss a second one.
    ASSERT_EQ(seen.count(0x0D), 1);
    // The request must come after the last piece of the read, not between two pieces.
    EXPECT_GT(seen.indexOf(0x0D), seen.lastIndexOf(0x02));
    // With nothing running: at once. Off screen: not at all.
    plinket->clearRecorded();
    plinket->reply(platformSet);
    settle();
    EXPECT_EQ(commands(), QList<quint16>{0x0D});
    page->hide();
    plinket->clearRecorded();
    plinket->reply(platformSet);
    settle();
    EXPECT_TRUE(commands().isEmpty());
}

// The platform-set message of another controller (a second Plinket's, or a
// platform switch another page asked of it) asks the page's controller for
// nothing; the page's own controller's still asks, once.
TEST_F(PlinketXboxConfigTest, AnotherControllersPlatformSetMessageAsksForNoSlotData)
{
    const QByteArray platformSet = EmulatedConfigController::answerReport(4, 0x14, 0, 0, {});
    make();
    page->show();
    scheduler.advance(Page::readDelayMs);
    settle();
    // The read must be over before the message arrives. During a read a request would merely be
    // put off, and the silence checked below would prove less.
    ASSERT_FALSE(page->isReading());
    EmulatedPlinket other(plinket->info(), EmulatedPlinket::Kind::Controller);
    other.setBlock(EmulatedPlinket::defaultBlock());
    rig->backend->plug(&other);
    settle();
    const std::shared_ptr<GamepadDevice> otherDevice = rig->hub.makeGamepadDevice(other.info());
    ASSERT_NE(otherDevice->deviceId(), hub->connectedGamepadDevice->deviceId());
    // Plugging the second controller in may cause traffic of its own, so the record starts empty
    // here.
    plinket->clearRecorded();
    other.reply(platformSet);
    settle();
    EXPECT_TRUE(commands().isEmpty()) << "the other controller's message asked the page's controller";
    // The same bytes from the page's own controller do lead to a request, which shows that the
    // silence above came from the sender and not from the message.
    plinket->reply(platformSet);
    settle();
    EXPECT_EQ(commands(), QList<quint16>{0x0D});
    rig->backend->unplug(&other);
    settle();
}

// Every change of the current row leaves the controller holding slot 1 from
// the row and default slots 2 and 3, written in 45-byte pieces with their
// CRCs (totalLen 2348), followed by one save.
TEST_F(PlinketXboxConfigTest, EveryChangeOfTheCurrentRowWritesTheBlockThenSaves)
{
    // The different stick values reach the block, so the comparison would catch a write that has
    // the right name but another profile's settings.
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Stored", 40), kMode);
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Second", 50), kMode);
    open();
    const QString empty = emptyProfileWord();
    struct Step {
        const char *what;
        std::function<void()> act;
        QString current;
        QStringList list;
    };
    // The steps form a chain, each starting from the state the one before left. From Arcade with
    // Stored and Second in the list, the rename gives Duel; loading row 0 takes Stored and puts
    // Duel at the end; the removal appends Stored; loading row 1 takes Duel back; the delete
    // leaves the list alone. Reordering or inserting a step changes every later expectation.
    const QList<Step> steps = {
        {"rename", [this] { page->currentConfigIndex = 0;
                       page->handleCurrentRename(QStringLiteral("Duel"), page->currentRows.at(0)); }, "Duel", {"Stored", "Second"}},
        {"load: the two trade places", [this] { listMenu(0, Action::Load); }, "Stored", {"Second", "Duel"}},
        {"remove into the list", [this] { currentMenu(Action::Remove); }, empty, {"Second", "Duel", "Stored"}},
        {"load while empty: the placeholder stays out of the list", [this] { listMenu(1, Action::Load); }, "Duel",
         {"Second", "Stored"}},
        {"delete", [this] { currentMenu(Action::Delete); }, empty, {"Second", "Stored"}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        // The count runs on through all the steps, so each step compares against its own starting
        // value.
        const int saves = plinket->saveCount();
        plinket->clearRequests();
        s.act();
        settle();
        EXPECT_EQ(currentNames(), QStringList{s.current});
        EXPECT_EQ(listNames(), s.list);
        EXPECT_EQ(storedNames(), s.list);
        EXPECT_EQ(plinket->saveCount(), saves + 1);
        EXPECT_EQ(plinket->block(), expectedBlock(page->currentTbView->datas.at(0)));
        const auto requests = plinket->requests();
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(requests.last().cmd, 6);
        int written = 0;
        for (const auto &r : requestsOf(1)) {
            EXPECT_TRUE(r.crcOk);
            EXPECT_EQ(r.crc, GlobalTool::crc16Modbus(r.payload));
            EXPECT_LE(r.len, 45);
            EXPECT_EQ(r.totalLen, 2348u);
            // Each piece must begin where the last one ended, so a gap, an overlap or a swapped
            // order fails here. With full pieces the offsets run 0, 45, 90 and so on up to 2340.
            EXPECT_EQ(r.offset, quint32(written));
            written += r.len;
        }
        // Catches pieces missing at the end, which the offset check cannot notice.
        EXPECT_EQ(written, 2348);
    }
    // Read back, the controller's block shows the placeholder as "空".
    page->readConfig();
    settle();
    EXPECT_EQ(currentNames(), QStringList{empty});
}

// Every change of the current row the controller refuses: the row shows
// again what the controller holds, its block stays, the failure is told
// once and no stored profile is lost.
TEST_F(PlinketXboxConfigTest, EveryRefusedChangeShowsWhatTheControllerHoldsAndTellsIt)
{
    using Control = RefusedControls::ControlOn<Page, int>;
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Stored", 40), kMode);
    open();
    const QStringList kept = storedNames();
    RefusedControls::RigOn<Page, int> rig;
    // The page is read again, not rebuilt, so each control starts from what the controller holds.
    // The pointer handed out stays owned by the fixture.
    rig.open = [this](int) {
        page->readConfig();
        settle();
        return page.get();
    };
    // A fault the last round did not use up is dropped first; then exactly one command 1, a piece
    // of the block's write, is set to be refused.
    rig.refuseNextWrite = [this](int lateMs) {
        plinket->clearFaults();
        plinket->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, lateMs);
    };
    // Tells whether the refusal was really met. A control that sent no write would otherwise look
    // as if it had coped with one.
    rig.refusalMet = [this] { return plinket->requestFaultsLeft(1) == 0; };
    // Virtual time drives the controller's answers, while events posted to Qt's queue need the
    // event loop, so both are run.
    rig.settle = [this] {
        settle();
        QCoreApplication::processEvents();
    };
    rig.deviceState = [this] { return plinket->block(); };
    rig.toasts = &toasts;
    const auto shown = [this](Page *) { return currentNames().join(QLatin1Char(',')); };
    // The load finds its row by name when it acts, since a control before it may have changed the
    // order of the list.
    const QList<Control> controls = {
        {"rename", 0,
         [](Page *p) {
             p->currentConfigIndex = 0;
             p->handleCurrentRename(QStringLiteral("Duel"), p->currentRows.at(0));
         },
         shown},
        {"load: the two trade places", 0, [this](Page *) { listMenu(int(listNames().indexOf("Stored")), Action::Load); },
         shown},
        {"remove into the list", 0, [this](Page *) { currentMenu(Action::Remove); }, shown},
        {"delete", 0, [this](Page *) { currentMenu(Action::Delete); }, shown},
    };
    for (const Control &c : controls) {
        // Controls are checked one at a time so that the stored names can be examined after each,
        // and a loss is reported with the control that caused it.
        RefusedControls::check(QList<Control>{c}, rig);
        // Only loss counts here: a profile added to the store or a changed order passes.
        for (const QString &name : kept)
            EXPECT_TRUE(storedNames().contains(name)) << c.name << ": " << name.toStdString();
    }
}

TEST_F(PlinketXboxConfigTest, AFailedWriteSendsNoSaveKeepsTheListAndReadsAgain)
{
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Stored", 40), kMode);
    open();
    const QByteArray before = plinket->block();
    const int saves = plinket->saveCount();
    plinket->resetAnswerCount();
    // The load's write takes 53 pieces, so this error comes part way through, with earlier pieces
    // already accepted. The block must still read as before and no save may follow.
    plinket->setErrorAnswer(10);
    int reads = 0;
    // Connected after open(), so only the read that follows the failed write is counted.
    QObject::connect(page.get(), &Page::profileRead, &context, [&reads] { ++reads; });
    plinket->clearRequests();
    listMenu(0, Action::Load);
    settle();
    // Only one answer was made to fail. The page's new read ran within the settle above and
    // succeeded, as the single profileRead shows.
    plinket->setErrorAnswer(-1);
    EXPECT_TRUE(requestsOf(6).isEmpty());
    EXPECT_EQ(plinket->saveCount(), saves);
    EXPECT_EQ(plinket->block(), before);
    ASSERT_FALSE(toasts.isEmpty());
    EXPECT_TRUE(toasts.first().startsWith(L(QStringLiteral("写入配置失败"))));
    // Nothing lost: the chosen profile is still stored, and the controller's
    // own is read again.
    EXPECT_TRUE(storedNames().contains("Stored"));
    EXPECT_TRUE(listNames().contains("Stored"));
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(currentNames(), QStringList{"Arcade"});
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// Covers two ways a load could lose a profile: loading before the controller's own is known, and
// loading a profile that shares its name.
TEST_F(PlinketXboxConfigTest, LoadsKeepEveryProfile)
{
    // Before the first read nothing is known of the controller: refused.
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Arcade", 60), kMode);
    make();
    // No read has filled the list yet, so it is filled from the store by hand; the menu needs a
    // row 0 to act on.
    page->refreshStoredList();
    plinket->clearRequests();
    listMenu(0, Action::Load);
    settle();
    EXPECT_TRUE(requestsOf(1).isEmpty());
    EXPECT_EQ(toasts, QStringList{L(QStringLiteral("请等待配置读取完成"))});
    EXPECT_EQ(storedNames(), QStringList{"Arcade"});

    // A stored profile named as the controller's: the controller gets the
    // stored one, the list keeps the controller's.
    open();
    ASSERT_EQ(currentNames(), QStringList{"Arcade"});
    // Taken before the load, which replaces the row it is read from.
    const quint8 controllerStick = page->currentTbView->datas.at(0).joystick.range[0].startValue;
    listMenu(0, Action::Load);
    settle();
    EXPECT_EQ(currentNames(), QStringList{"Arcade"});
    // Both profiles are called Arcade, so only the stick values show that they traded places: 60
    // is now in the controller's row and the controller's former value in the store.
    EXPECT_EQ(page->currentTbView->datas.at(0).joystick.range[0].startValue, 60);
    const auto kept = PlinketCacheManager::shared().configs(kMode);
    // There must be exactly one entry: the swap takes the stored profile's place and adds no
    // second Arcade.
    ASSERT_EQ(namesOf(kept), QStringList{"Arcade"});
    EXPECT_EQ(kept.at(0).joystick.range[0].startValue, controllerStick);
    EXPECT_EQ(plinket->block(), expectedBlock(page->currentTbView->datas.at(0)));
}

TEST_F(PlinketXboxConfigTest, CopiesAreRefusedWhenTooLongOrTaken)
{
    // Names whose copies come to 16 and to 15 UTF-16 units.
    const QString suffix = L(QStringLiteral("副本"));
    // The suffix is localized, so the lengths are worked out from it. A suffix of two units gives
    // 14 letters here and 13 below; the copies come to 16, which is refused, and 15, which is
    // allowed.
    const QString atLimit = QString(16 - suffix.size(), QLatin1Char('A'));
    const QString belowLimit = QString(15 - suffix.size(), QLatin1Char('B'));
    PlinketCacheManager::shared().addOrUpdateConfig(stored(atLimit), kMode);
    PlinketCacheManager::shared().addOrUpdateConfig(stored(belowLimit), kMode);
    open();
    struct Case {
        const char *what;
        std::function<void()> act;
        QString toast; // empty: copied
        QString added;
    };
    // The order matters: the second case is refused because the first has already stored that
    // copy. Copies are appended, so rows 0 and 1 remain the two long names throughout.
    const QList<Case> cases = {
        {"the controller's profile", [this] { currentMenu(Action::Copy); }, {}, "Arcade" + suffix},
        {"the same again", [this] { currentMenu(Action::Copy); }, L(QStringLiteral("已经存在")), {}},
        {"16 characters", [this] { listMenu(0, Action::Copy); }, L(QStringLiteral("文件名过长")), {}},
        {"15 characters", [this] { listMenu(1, Action::Copy); }, {}, belowLimit + suffix},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        toasts.clear();
        const QStringList before = storedNames();
        plinket->clearRequests();
        c.act();
        settle();
        // Copying even the controller's own profile is purely local and uses the row already read.
        EXPECT_TRUE(plinket->requests().isEmpty());
        if (c.toast.isEmpty()) {
            EXPECT_TRUE(toasts.isEmpty());
            EXPECT_EQ(storedNames(), before + QStringList{c.added});
        } else {
            EXPECT_EQ(toasts, QStringList{c.toast});
            EXPECT_EQ(storedNames(), before);
        }
        EXPECT_EQ(listNames(), storedNames());
    }
}

// Drives the handlers directly with the text a dialog would return. An empty text must leave the
// store as it was, both for creating and for renaming.
TEST_F(PlinketXboxConfigTest, StoredProfilesAreCreatedRenamedAndDeletedWithoutTheController)
{
    PlinketCacheManager::shared().addOrUpdateConfig(stored("First"), kMode);
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Second"), kMode);
    open();
    plinket->clearRequests();
    page->handleCreateResult(QStringLiteral("New"), CreateConfigType::New);
    EXPECT_EQ(storedNames(), (QStringList{"First", "Second", "New"}));
    page->handleCreateResult(QString(), CreateConfigType::New); // a cancelled dialog
    EXPECT_EQ(storedNames(), (QStringList{"First", "Second", "New"}));
    // A renamed profile moves to the end: First in row 0 becomes Renamed behind Second and New.
    // The delete of row 1 below therefore hits New.
    page->handleListRename(QStringLiteral("Renamed"), page->storedRows.at(0), 0);
    EXPECT_EQ(storedNames(), (QStringList{"Second", "New", "Renamed"}));
    page->handleListRename(QString(), page->storedRows.at(0), 0);
    EXPECT_EQ(storedNames(), (QStringList{"Second", "New", "Renamed"}));
    listMenu(1, Action::Delete);
    EXPECT_EQ(storedNames(), (QStringList{"Second", "Renamed"}));
    EXPECT_EQ(listNames(), storedNames());
    // Lets anything scheduled run first, so that a delayed request would also be caught.
    settle();
    EXPECT_TRUE(plinket->requests().isEmpty());
}

TEST_F(PlinketXboxConfigTest, ThePlaceholderRowOpensNothing)
{
    auto record = CustomConfigRecord::fromBytes(EmulatedPlinket::defaultBlock());
    record->flag[0] = 0;
    plinket->setBlock(record->toBytes());
    open();
    ASSERT_EQ(currentNames(), QStringList{emptyProfileWord()});
    // With a real profile in the row, this same click opens the function page, as the next test
    // shows; on the placeholder it must do nothing.
    page->currentTbView->clickHandle(1, 0, {}, 0);
    page->currentTbView->clickHandle(0, 0, {}, 0);
    settle();
    EXPECT_EQ(page->currentChildViewController, nullptr);
    EXPECT_FALSE(page->popTb->isVisible());
}

// The function page edits a copy; on return the controller's row or the
// stored profile takes the edits. A stored profile's edits go to the store
// and nothing to the controller.
TEST_F(PlinketXboxConfigTest, FunctionPageEditsComeBackToTheirRow)
{
    PlinketCacheManager::shared().addOrUpdateConfig(stored("Stored", 40), kMode);
    open();
    struct Case {
        const char *what;
        bool current;
    };
    for (const Case c : {Case{"a stored profile", false}, Case{"the controller's profile", true}}) {
        SCOPED_TRACE(c.what);
        // A value the page would not set itself: opening the controller's profile must change it
        // to slot 1, while opening a stored one must leave it at slot 3.
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
        GamepadManager::shared().controlNeedStop = true; // the poll stays silent
        if (c.current)
            page->currentTbView->clickHandle(1, 0, {}, 0);
        else
            page->configTbView->clickHandle(1, 0, {}, 0);
        settle();
        auto *function = qobject_cast<PlinketXboxFunctionVC *>(page->currentChildViewController.data());
        ASSERT_NE(function, nullptr);
        // The flag is on for the controller's profile and off for a stored one, in step with
        // whether the edits concern the controller.
        EXPECT_EQ(KSaveKeyData::shared().isNeedSync, c.current);
        EXPECT_EQ(GamepadManager::shared().currentSlot,
                  c.current ? ConfigSlotState::configSlot1 : ConfigSlotState::configSlot3);
        const QString name = c.current ? QStringLiteral("Arcade") : QStringLiteral("Stored");
        EXPECT_EQ(function->titleDetailLb->text(), name);
        EXPECT_EQ(KSaveGamepadData::shared().currentGamepadConfig.fileName.text(), name);
        // A tab's edit.
        KSaveGamepadData::shared().currentGamepadConfig.joystick.range[0].startValue = 99;
        // Forgets the traffic of opening the page, so that what is checked below comes from the
        // return alone.
        plinket->clearRequests();
        function->back();
        settle();
        EXPECT_EQ(page->currentChildViewController, nullptr);
        // Coming back writes and saves nothing in either case, even for the controller's row; it
        // only copies the edits into the row and into the record or the store.
        EXPECT_TRUE(requestsOf(1).isEmpty());
        EXPECT_TRUE(requestsOf(6).isEmpty());
        if (c.current) {
            EXPECT_EQ(page->currentTbView->datas.at(0).joystick.range[0].startValue, 99);
            // The shared record must follow the row: index 0 is the slot the page shows. Otherwise
            // the two would disagree about the same profile.
            EXPECT_EQ(KSaveGamepadData::shared().plinketConfig.joystick[0].range[0].startValue, 99);
        } else {
            EXPECT_EQ(page->configTbView->datas.at(0).joystick.range[0].startValue, 99);
            EXPECT_EQ(PlinketCacheManager::shared().configs(kMode).at(0).joystick.range[0].startValue, 99);
        }
    }
    // restore() does not touch this flag, so the test clears it itself.
    GamepadManager::shared().controlNeedStop = false;
}

} // namespace
