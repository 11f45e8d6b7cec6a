/*
 * Drives the Lunden profile page against an emulated controller and checks the three places a
 * change can land: the controller's block, the stored profile list and the rows on screen. The
 * traits struct gives the shared typed suites this controller's page, record, store and faults,
 * and the fixture built on it adds shortcuts for finding and running menu entries. A case usually
 * stores its profiles, opens the page so that it reads the slots, acts through a menu, lets the
 * work settle and compares names or bytes. The platform, the profile store and the language are
 * process-wide state, so a case sets them before opening the page.
 */
#include "support/ControllerProfilePageCases.h"

#include "ProfileTestHelpers.h"

#include "models/lunden/LundenConfigVC.h"
#include "models/lunden/LundenKeyCatalogue.h"
#include "models/lunden/LundenFunctionVC.h"
#include "models/lunden/emulator/EmulatedLunden.h"

#include "kit/PageFactory.h"
#include "kit/PlaceholderPage.h"
#include "device/CustomConfigRecord.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "kit/PopTableView.h"
#include "models/lunden/LundenCacheManager.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>

namespace {

using Action = LundenConfigVC::MenuAction;


// The block the controller holds after the page wrote `rows` over the block
// it read (the values the slots share are kept).
QByteArray blockOf(const QList<GamepadSlotConfig> &rows, const QByteArray &read)
{
    // The rows carry profiles only, so the values that belong to the block as a whole come from
    // the earlier read; crcValue is copied as read, not computed from the new rows. `read` has to
    // parse as a record, because the result is dereferenced unchecked.
    CustomConfigRecord r = CustomConfigRecord::fromSlots(rows);
    const auto before = CustomConfigRecord::fromBytes(read);
    r.crcValue = before->crcValue;
    r.gamepadMode = before->gamepadMode;
    r.curSlot = before->curSlot;
    return r.toBytes();
}

struct LundenProfileTraits {
    using Emulator = EmulatedLunden;
    using Page = LundenConfigVC;
    using Record = GamepadSlotConfig;
    static constexpr const char *emulator = "lunden";
    static constexpr DeviceType kind = DeviceType::Lunden;
    static constexpr const char *storePrefix = "LundenCacheManager_";
    static constexpr int blockSize = CustomConfigRecord::size;
    // Deletes are not asked about; the platform is set before the read.
    static constexpr bool confirmsDeletes = false;
    static constexpr int shownSlots = 3;
    // An error answer to a read closes the page.
    static constexpr bool refusedReadCloses = true;
    // Each row pairs an emulator name with its device type and the class name of its page: one row
    // of the same model as the page under test and one of another model with a page of its own.
    static QList<SecondController> seconds()
    {
        return {{"lunden", DeviceType::Lunden, "LundenConfigVC"},
                {"plinket", DeviceType::S_Plinket, "PlinketXboxConfigVC"}};
    }
    static constexpr bool setsPlatformAfterRead = false;
    static constexpr bool newProfileTagsKeyMap = false;
    // Has to match the platform that keep() and stored() use, or profiles stored by a case would
    // go to a list the page does not show.
    static void prepare() { GamepadManager::shared().currentPlatform = GamepadMode::switchMode; }
    static void restore() {}
    // The names in the emulator's default block, in slot order.
    static QStringList heldNames() { return {"FPS", "Racing", "Fighting"}; }
    // stickStart lets two profiles share a name and still be told apart by their stick range.
    static GamepadSlotConfig profile(const QString &name, quint8 stickStart = 17)
    {
        return testProfile(name, stickStart);
    }
    static void keep(const GamepadSlotConfig &p)
    {
        LundenCacheManager::shared().addOrUpdateConfig(p, GamepadMode::switchMode);
    }
    static QList<GamepadSlotConfig> stored() { return LundenCacheManager::shared().configs(GamepadMode::switchMode); }
    static QByteArray blockOf(const QList<GamepadSlotConfig> &rows, const QByteArray &read)
    {
        // The leading :: is needed: without it the name finds this member itself, and the call
        // would recurse without end.
        return ::blockOf(rows, read);
    }
    static QList<ReadFault<EmulatedLunden>> readFaults()
    {
        // The faults follow the order of the read: platform (0x14), slot data (0x0D), then the
        // block. The last value is true for the rows where the controller answers with a refusal
        // and false for those where an answer stays out.
        return {
            {"set-platform unanswered", [](EmulatedLunden &l) { l.silentCommands = {0x14}; }, false},
            {"slot-data unanswered", [](EmulatedLunden &l) { l.silentCommands = {0x0D}; }, false},
            {"block unanswered", [](EmulatedLunden &l) { l.setAnswerLimit(3); }, false},
            {"slot-data refused", [](EmulatedLunden &l) { l.errorProfileCommands = {0x0D}; }, true},
            {"a block piece refused", [](EmulatedLunden &l) { l.setErrorAnswer(2); }, true},
        };
    }
    // Undoes each setting that readFaults() can make, with -1 switching the two counters off. A
    // fault added there that uses another setting needs its reset here, or it leaks into what runs
    // next.
    static void clearFaults(EmulatedLunden &l)
    {
        l.silentCommands.clear();
        l.errorProfileCommands.clear();
        l.setAnswerLimit(-1);
        l.setErrorAnswer(-1);
    }
};

// The profile page over the real hub with one emulated Lunden, shown, its
// slots read once.
class LundenProfilePageTest : public ControllerProfilePageFixture<LundenProfileTraits>
{
protected:
    // These are the rows the page shows, not what the controller holds; a check of the controller
    // itself has to go through lunden->block().
    QList<GamepadSlotConfig> slotRows() const { return page->currentTbView->datas; }
    QStringList slotNames() const { return profileNames(page->currentTbView->datas); }
    QStringList listNames() const { return profileNames(page->configTbView->datas); }
    // Asks the store directly and for the Switch platform only. It can differ from listNames()
    // while a write runs, since a profile being loaded has left the list on screen but not yet the
    // store.
    QStringList storedNames() const
    {
        return profileNames(LundenCacheManager::shared().configs(GamepadMode::switchMode));
    }

    // Picks a menu entry by what it does.
    static int entryIndex(const QList<LundenConfigVC::MenuEntry> &menu, Action action, int slot = -1)
    {
        // Both action and slot must match. Entries that aim at no slot, such as Copy or Delete,
        // carry slot -1 and are found with the default; Move and Load need the zero-based target
        // slot.
        for (int i = 0; i < menu.size(); ++i)
            if (menu[i].action == action && menu[i].slot == slot)
                return i;
        return -1;
    }
    void slotMenu(int row, Action action, int slot = -1)
    {
        // The menu has to be shown first: the index is looked up in the shown menu, and the
        // handler is given no row, so it works on the one shown last. A failed assertion here
        // leaves only this helper, and the calling test goes on with the failure recorded.
        page->showCurrentMenu(row);
        const int i = entryIndex(page->shownMenu(), action, slot);
        ASSERT_GE(i, 0);
        page->handleCurrentMenu(i);
    }
    void listMenu(int row, Action action, int slot = -1)
    {
        page->showListMenu(row);
        const int i = entryIndex(page->shownMenu(), action, slot);
        ASSERT_GE(i, 0);
        // Unlike the slot menu's handler, this one is given the row again; it must be the row the
        // menu was shown for.
        page->handleListMenu(row, i);
    }
    // A reference to the fixture's pointer, not a copy of it, so it follows when the base class
    // assigns another device.
    EmulatedLunden *&lunden = device;
};

TEST_F(LundenProfilePageTest, TheReadAsksForThePlatformThenTheSlotsThenTheBlock)
{
    struct Case {
        GamepadMode platform;
        bool asksPlatform;
    };
    // The first two platforms are sent to the controller before the read; dinputMode is not, so
    // there the read begins without 0x14.
    for (const Case c : {Case{GamepadMode::switchMode, true}, Case{GamepadMode::xinputMode, true},
                         Case{GamepadMode::dinputMode, false}}) {
        SCOPED_TRACE(rawValue(c.platform));
        GamepadManager::shared().currentPlatform = c.platform;
        lunden->clearRecorded();
        // Compared as a difference below, so the check holds whatever earlier rounds have added to
        // the counter.
        const int slotRequests = lunden->slotDataRequests();
        open();
        const QList<quint16> seen = commands();
        ASSERT_FALSE(seen.isEmpty());
        EXPECT_EQ(seen.contains(0x14), c.asksPlatform);
        if (c.asksPlatform) {
            EXPECT_EQ(lunden->configPlatform(), int(rawValue(c.platform)));
            // indexOf() gives the first sending of each command, so a resend would not disturb
            // this check of the order.
            EXPECT_LT(seen.indexOf(0x14), seen.indexOf(0x0D));
        }
        EXPECT_LT(seen.indexOf(0x0D), seen.indexOf(0x02));
        EXPECT_EQ(lunden->slotDataRequests(), slotRequests + 1);
        EXPECT_EQ(slotNames(), (QStringList{"FPS", "Racing", "Fighting"}));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_TRUE(toasts.isEmpty());
        // Drops this round's page so that the next platform is read by a new one.
        page.reset();
    }
}

// The set-platform step refused at both its sendings, each refusal late
// (past the wait that resends it): the read ends on the first refusal and
// the page closes; opened again at once, the resend's refusal, coming
// later, is the first read's: the new read's step waits for it, goes out
// then and the slots are read, nothing told.
TEST_F(LundenProfilePageTest, AResendsLateRefusalEndsNothingOfTheNextRead)
{
    lunden->failSendings(0x14, 2, EmulatedDevice::RequestFault::Refuse, 2500, 2500);
    // The page is put up by hand here because the clock has to stop at a chosen moment, with one
    // refusal in and the other still on its way.
    page = std::make_unique<LundenConfigVC>();
    page->resize(1100, 720);
    setOverlayHost(page.get());
    page->show();
    // 2600 is just past the first refusal's delay of 2500. The resend went out later than the
    // first sending, so its own refusal is still to come when the page closes.
    scheduler.advance(2600);
    QApplication::processEvents();
    ASSERT_EQ(commands().count(0x14), 2) << "written and resent";
    ASSERT_EQ(toasts.size(), 1) << "the read ended on the first refusal";
    // Opened again at once; the controller is slow to answer the new step.
    page.reset();
    toasts.clear();
    // While 0x14 is silenced the new step gets no answer of its own, so a refusal arriving in this
    // span can only belong to the earlier read.
    lunden->silentCommands = {0x14};
    page = std::make_unique<LundenConfigVC>();
    page->resize(1100, 720);
    setOverlayHost(page.get());
    page->show();
    scheduler.advance(2000);
    lunden->silentCommands.clear();
    settle();
    EXPECT_TRUE(toasts.isEmpty()) << toasts.join(' ').toStdString();
    EXPECT_EQ(slotNames(), LundenProfileTraits::heldNames());
}

TEST_F(LundenProfilePageTest, SlotsWithoutTheTagShowAsEmptyAndTheListIsThePlatformsOwn)
{
    auto record = CustomConfigRecord::fromBytes(EmulatedLunden::defaultBlock());
    // The slot's other bytes stay as they were, so the flag alone decides that the row shows as
    // empty.
    record->flag[1] = 0;
    lunden->setBlock(record->toBytes());
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Mine"), GamepadMode::switchMode);
    // Stored under another platform, so it must not turn up in the list of the Switch.
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Other"), GamepadMode::xinputMode);
    open();
    EXPECT_EQ(slotNames(), (QStringList{"FPS", emptyProfileWord(), "Fighting"}));
    EXPECT_EQ(listNames(), QStringList{"Mine"});
    // The slots come first, an empty one under the placeholder word, and the stored profiles
    // follow.
    EXPECT_EQ(page->allConfigNames(), (QStringList{"FPS", emptyProfileWord(), "Fighting", "Mine"}));
}

// A load keeps the chosen profile in the list until the controller has
// acknowledged the save; a failed write reads the slots again.
TEST_F(LundenProfilePageTest, AFailedWriteKeepsTheListAndReadsTheSlotsAgain)
{
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Stored", 40), GamepadMode::switchMode);
    open();
    const QByteArray before = lunden->block();
    // Rounds up to whole pieces of 45 bytes: 90 bytes give (90 + 44) / 45 = 2 pieces, 91 bytes
    // give 3.
    const int pieces = (CustomConfigRecord::size + 44) / 45;
    struct Case {
        const char *what;
        int errorAt; // the refused request, counted from the write's first piece
    };
    // The first case fails with part of the block already sent, the second after all of its
    // pieces, at the save. The block must be unchanged in both, so pieces that arrived count for
    // nothing until the save is accepted.
    for (const Case c : {Case{"a piece refused", 10}, Case{"the save refused", pieces + 1}}) {
        SCOPED_TRACE(c.what);
        // Restarts the count so that errorAt is measured from this write and not from the read in
        // open() or from the round before.
        lunden->resetAnswerCount();
        lunden->setErrorAnswer(c.errorAt);
        toasts.clear();
        int reads = 0;
        QMetaObject::Connection readBack = QObject::connect(page.get(), &LundenConfigVC::slotsRead, &context,
                                                            [&reads] { ++reads; });
        listMenu(0, Action::Load, 1);
        settle();
        // The lambda holds a reference to this round's `reads`, so the connection must be gone
        // before that variable is.
        QObject::disconnect(readBack);
        lunden->setErrorAnswer(-1);
        EXPECT_EQ(lunden->block(), before);
        // "Racing" held the target slot and was put into the store before the write, so the
        // refusal loses neither profile.
        EXPECT_EQ(storedNames(), (QStringList{"Stored", "Racing"}));
        EXPECT_EQ(reads, 1);
        EXPECT_EQ(slotNames(), (QStringList{"FPS", "Racing", "Fighting"}));
        ASSERT_FALSE(toasts.isEmpty());
        EXPECT_TRUE(toasts.first().startsWith(L("写入配置失败")));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(dismissed, 0);
        // The backup of the slot stays; clear it for the next case.
        LundenCacheManager::shared().removeConfig(testProfile("Racing"), GamepadMode::switchMode);
        // The store was changed behind the page's back. Without the refresh the list would still
        // show "Racing".
        page->refreshStoredList();
    }
    // Answered, the same load goes through.
    listMenu(0, Action::Load, 1);
    settle();
    EXPECT_EQ(slotNames(), (QStringList{"FPS", "Stored", "Fighting"}));
    EXPECT_EQ(storedNames(), QStringList{"Racing"});
}

// Every slot change's write and the ways a read fails are the shared cases'
// rows.
INSTANTIATE_TYPED_TEST_SUITE_P(Lunden, ControllerSlotRowsPageCases, LundenProfileTraits);
// Repeating the prefix is fine because each line instantiates a different suite; a second set of
// traits for the same suite would need another prefix.
INSTANTIATE_TYPED_TEST_SUITE_P(Lunden, ControllerHeldSlotsCases, LundenProfileTraits);
INSTANTIATE_TYPED_TEST_SUITE_P(Lunden, ControllerProfilePageCases, LundenProfileTraits);

TEST_F(LundenProfilePageTest, CopiesAreNamedOnceAndNeverPastTheNameField)
{
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("ABCDEFGHIJKLMN"), GamepadMode::switchMode);
    open();
    const QString copyName = QStringLiteral("FPS") + L("副本");
    slotMenu(0, Action::Copy);
    EXPECT_EQ(storedNames(), (QStringList{"ABCDEFGHIJKLMN", copyName}));
    EXPECT_TRUE(toasts.isEmpty());
    // The second copy would get the name the first one already took, so it is refused with a
    // message instead of being numbered or replacing the first.
    slotMenu(0, Action::Copy);
    EXPECT_EQ(toasts, QStringList{L("已经存在")});
    EXPECT_EQ(storedNames().size(), 2);

    // A 14-unit name with the suffix no longer fits 16 units.
    toasts.clear();
    // 14 units leave room for 2 more, so the case works only while the translated suffix is longer
    // than that. The assertion guards this, as the suffix depends on the language.
    ASSERT_GT((QStringLiteral("ABCDEFGHIJKLMN") + L("副本")).size(), LundenConfigVC::maxNameUnits);
    listMenu(0, Action::Copy);
    EXPECT_EQ(toasts, QStringList{L("文件名过长")});
    EXPECT_EQ(storedNames().size(), 2);
    // Copies never touch the controller.
    EXPECT_EQ(lunden->saveCount(), 0);
}

TEST_F(LundenProfilePageTest, CreateRenameAndDeleteStayOnTheComputer)
{
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("First"), GamepadMode::switchMode);
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Second"), GamepadMode::switchMode);
    open();
    // Drops the requests made by the opening read, so that the empty list at the end covers the
    // create, rename and delete steps alone.
    lunden->clearRequests();

    // Creating is a shared case (ANewProfileIsStoredOnTheComputerOnly).
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Fresh"), GamepadMode::switchMode);
    page->refreshStoredList();

    // Renaming moves the profile to the end of the list; the dialog hid the
    // page's content and shows it again.
    listMenu(0, Action::Rename);
    // The dialog is open exactly while the page is its parent; closing it sets the parent back to
    // null.
    ASSERT_EQ(page->newConfigView->parent(), page.get());
    EXPECT_TRUE(page->currentTbView->isHidden());
    EXPECT_EQ(page->newConfigView->inputTf->text(), "First");
    page->newConfigView->inputTf->setText(QStringLiteral("Renamed"));
    page->newConfigView->finish();
    settle();
    EXPECT_FALSE(page->currentTbView->isHidden());
    EXPECT_TRUE(page->noDataView->isHidden());
    EXPECT_EQ(storedNames(), (QStringList{"Second", "Fresh", "Renamed"}));

    // Row 1 is "Fresh" by now: the list was First, Second, Fresh, and the rename took "First" from
    // the front to the end.
    listMenu(1, Action::Delete);
    EXPECT_EQ(storedNames(), (QStringList{"Second", "Renamed"}));
    EXPECT_TRUE(lunden->requests().isEmpty());
}

// A new profile maps the keys by the Lunden's own default table: face keys
// swapped on every platform but the Switch.
TEST_F(LundenProfilePageTest, ANewProfileMapsTheKeysByTheLundensOwnTable)
{
    using K = KeyMap;
    const struct {
        GamepadMode platform;
        K atA, atB, atX, atY, atStar;
    } cases[] = {
        {GamepadMode::switchMode, K::K_A, K::K_B, K::K_X, K::K_Y, K::K_ScreenShot},
        {GamepadMode::xinputMode, K::K_B, K::K_A, K::K_Y, K::K_X, K::K_Turbo},
        {GamepadMode::dinputMode, K::K_B, K::K_A, K::K_Y, K::K_X, K::K_Turbo},
        {GamepadMode::macMode, K::K_B, K::K_A, K::K_Y, K::K_X, K::K_Turbo},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(rawValue(c.platform));
        GamepadManager::shared().currentPlatform = c.platform;
        open();
        page->showCreateDialog();
        page->newConfigView->inputTf->setText(QStringLiteral("Fresh"));
        page->newConfigView->finish();
        settle();
        const QList<GamepadSlotConfig> stored = LundenCacheManager::shared().configs(c.platform);
        ASSERT_FALSE(stored.isEmpty());
        // A new profile is appended, so the last entry of this platform's list is the one just
        // created.
        const auto &keys = stored.last().mapKey.key;
        EXPECT_EQ(keys[0], quint32(rawValue(c.atA)));
        EXPECT_EQ(keys[1], quint32(rawValue(c.atB)));
        EXPECT_EQ(keys[2], quint32(rawValue(c.atX)));
        EXPECT_EQ(keys[3], quint32(rawValue(c.atY)));
        EXPECT_EQ(keys[12], quint32(rawValue(c.atStar)));
        // Covers the whole table, while the five literal checks above keep the test from merely
        // comparing the default table with itself.
        EXPECT_EQ(keys, LundenKeyCatalogue::defaultKeys(c.platform));
        page.reset();
    }
}

TEST_F(LundenProfilePageTest, TheSlotMenuOffersTheOtherSlotsAndClosesOnOutsideClicks)
{
    open();
    // Slot 1 is not offered as a target for itself, so the first entries aim at slots 0 and 2.
    const auto entries = LundenConfigVC::slotMenu(CustomConfigRecord::slotCount, 1);
    ASSERT_EQ(entries.size(), 6);
    EXPECT_EQ(entries[0].slot, 0);
    EXPECT_EQ(entries[1].slot, 2);
    // Slots count from 0 in the code but from 1 for the user: slot 0 is titled 1, and slot 2 uses
    // the image numbered 3.
    EXPECT_EQ(entries[0].title, L("移动到配置") + "1");
    EXPECT_EQ(entries[1].image, "PlatFormSetting3_Enter");
    EXPECT_EQ(LundenConfigVC::storedMenu(CustomConfigRecord::slotCount).size(), 6);

    page->showCurrentMenu(1);
    ASSERT_TRUE(page->popTb->isVisible());
    const QPoint inside = page->popTb->mapToGlobal(QPoint(5, 5));
    QMouseEvent in(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(inside), Qt::LeftButton, Qt::LeftButton,
                   Qt::NoModifier);
    // sendEvent() delivers straight to the widget named, at once and without looking up what lies
    // under the point, so the receiver has to be chosen to match the position.
    QApplication::sendEvent(page->popTb, &in);
    EXPECT_TRUE(page->popTb->isVisible());
    const QPoint outside = page->mapToGlobal(QPoint(2, 700));
    QMouseEvent out(QEvent::MouseButtonPress, QPointF(2, 700), QPointF(outside), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(page.get(), &out);
    EXPECT_FALSE(page->popTb->isVisible());
}

TEST_F(LundenProfilePageTest, TheFunctionPageEditsAStoredProfileOrReadsTheSlotsAgain)
{
    // Comes before the click, because the click is what creates the child page.
    LundenFunctionVC::registerPage();
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Stored", 40), GamepadMode::switchMode);
    open();
    page->listRowClicked(true, 0);
    settle();
    auto *child = qobject_cast<LundenFunctionVC *>(page->currentChildViewController.data());
    ASSERT_NE(child, nullptr);
    // Tells the two ways in apart: false for a stored profile, which is edited on the computer,
    // and true for a slot on the controller.
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(KSaveGamepadData::shared().currentGamepadConfig, testProfile("Stored", 40));
    // Stands in for an edit on the child page. Once the child is dismissed, the profile page takes
    // the shared configuration back into the stored entry, turning its 40 into 60.
    KSaveGamepadData::shared().currentGamepadConfig.joystick.range[0].startValue = 60;
    child->dismiss();
    settle();
    EXPECT_EQ(page->currentChildViewController, nullptr);
    EXPECT_EQ(LundenCacheManager::shared().configs(GamepadMode::switchMode).first().joystick.range[0].startValue,
              60);

    // A slot: the controller is read again when the page closes.
    const int slotRequests = lunden->slotDataRequests();
    page->currentRowClicked(true, 2);
    settle();
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    // Row 2 is the third slot, as rows count from 0 and the enum's names from 1.
    EXPECT_EQ(GamepadManager::shared().currentSlot, ConfigSlotState::configSlot3);
    ASSERT_NE(page->currentChildViewController, nullptr);
    page->currentChildViewController->dismiss();
    settle();
    EXPECT_EQ(lunden->slotDataRequests(), slotRequests + 1);
}

} // namespace

namespace {

TEST_F(LundenProfilePageTest, EmptySlotsFollowTheLanguage)
{
    auto record = CustomConfigRecord::fromBytes(EmulatedLunden::defaultBlock());
    record->flag[0] = 0;
    lunden->setBlock(record->toBytes());
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    open();
    ASSERT_EQ(slotNames().first(), L("空"));
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    settle();
    EXPECT_EQ(slotNames().first(), QStringLiteral("空"));
    // The row's name has just changed with the language, and it must still be recognised as empty,
    // or the placeholder would be treated as a real profile.
    EXPECT_TRUE(LundenConfigVC::isEmptyRow(slotRows().first()));
    // Still empty: nothing of it is copied or kept.
    slotMenu(1, Action::Move, 0);
    settle();
    EXPECT_TRUE(storedNames().isEmpty());
    // The Localizer is shared by the whole process, so the language must not stay at Chinese for
    // the tests that follow.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

// The save command of the profile pages goes to the connected controller as
// its pending request, and nowhere without one.
TEST_F(LundenProfilePageTest, TheSaveCommandGoesOnlyToAConnectedController)
{
    lunden->clearRequests();
    ProfilePage::sendGamepadSaveDataCommand(ProfilePage::SaveLine::AfterSending);
    settle();
    EXPECT_EQ(lunden->saveCount(), 1);
    ASSERT_EQ(lunden->requests().size(), 1);
    EXPECT_EQ(lunden->requests().first().cmd, 6);
    EXPECT_EQ(lunden->requests().first().len, 0);

    // Keeps a hold on the device while the hub's own pointer is cleared, so that it can be put
    // back afterwards. The save count staying at 1 shows that nothing was sent in between.
    const auto device = hub->connectedGamepadDevice;
    hub->connectedGamepadDevice.reset();
    ProfilePage::sendGamepadSaveDataCommand(ProfilePage::SaveLine::AllData);
    settle();
    EXPECT_EQ(lunden->saveCount(), 1);
    hub->connectedGamepadDevice = device;
    EXPECT_EQ(ProfilePage::saveLineText(ProfilePage::SaveLine::AllData), "写完所有配置数据");
    EXPECT_EQ(ProfilePage::saveLineText(ProfilePage::SaveLine::BeforeSending), "配置写完了");
}

TEST(ProfilePageHelpers, HidingTheContentShowsAgainOnlyWhatItHid)
{
    QWidget page;
    auto *shown = new QWidget(&page);
    auto *hidden = new QWidget(&page);
    // An explicit hide() survives the parent's show(), whereas the other child becomes visible
    // along with the page.
    hidden->hide();
    page.show();
    ProfilePage::setSubviewsHidden(&page, true);
    EXPECT_TRUE(shown->isHidden());
    // Added while the content is hidden. A child added to a visible parent needs its own show(),
    // and since the hiding step never touched this one, the restoring step must leave it alone.
    auto *later = new QWidget(&page);
    later->show();
    ProfilePage::setSubviewsHidden(&page, false);
    EXPECT_FALSE(shown->isHidden());
    EXPECT_TRUE(hidden->isHidden());
    EXPECT_FALSE(later->isHidden());

    QLabel *caption = ProfilePage::makeSectionLabel(QStringLiteral("配置列表"), &page);
    EXPECT_EQ(caption->text(), L("配置列表"));
    EXPECT_EQ(caption->font().pixelSize(), 20);
    EXPECT_EQ(ProfilePage::makeTitleLabel(&page)->font().pixelSize(), 30);
}

} // namespace

namespace {

// A stored profile loaded into a slot holding one of the same name: the two
// trade places, and a refused write leaves both where they were.
TEST_F(LundenProfilePageTest, LoadingOverASlotOfTheSameNameTradesPlaces)
{
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("FPS", 40), GamepadMode::switchMode);
    open();
    const quint8 onDevice = slotRows().first().joystick.range[0].startValue;
    // The values have to differ, since the names are equal and the stick range is the only thing
    // here that shows which profile is where.
    ASSERT_NE(onDevice, 40);

    lunden->resetAnswerCount();
    lunden->setErrorAnswer(1);
    listMenu(0, Action::Load, 0);
    settle();
    lunden->setErrorAnswer(-1);
    auto stored = LundenCacheManager::shared().configs(GamepadMode::switchMode);
    // One entry, not two: the slot's profile has the same name as the stored one, so the refused
    // load must not leave a second copy or overwrite the stored 40.
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().joystick.range[0].startValue, 40);
    EXPECT_EQ(slotRows().first().joystick.range[0].startValue, onDevice);

    listMenu(0, Action::Load, 0);
    settle();
    stored = LundenCacheManager::shared().configs(GamepadMode::switchMode);
    ASSERT_EQ(stored.size(), 1);
    // After the acknowledged save the stored entry holds the slot's former value and the slot
    // holds 40.
    EXPECT_EQ(stored.first().joystick.range[0].startValue, onDevice);
    EXPECT_EQ(slotRows().first().joystick.range[0].startValue, 40);
    // Reads the controller's own block as well, since the table row alone would only show what the
    // page believes.
    EXPECT_EQ(CustomConfigRecord::fromBytes(lunden->block())->joystick[0].range[0].startValue, 40);
}

} // namespace

namespace {

// Changes made while a write runs are written after it, latest rows only,
// and every load still leaves the list once its save is acknowledged.
TEST_F(LundenProfilePageTest, ChangesDuringAWriteAreWrittenAfterIt)
{
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("One", 40), GamepadMode::switchMode);
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Two", 50), GamepadMode::switchMode);
    LundenCacheManager::shared().addOrUpdateConfig(testProfile("Three", 60), GamepadMode::switchMode);
    open();
    const QByteArray read = lunden->block();
    const int saves = lunden->saveCount();
    // Nothing settles after this call, so the write is still running during the next checks and
    // loads.
    listMenu(0, Action::Load, 0);
    EXPECT_TRUE(page->isWriting());
    // "One" is no longer offered, though it stays stored until its save.
    EXPECT_EQ(listNames(), (QStringList{"Two", "Three", "FPS"}));
    // "FPS" was displaced from slot 0 and is stored at once, before the write has finished.
    EXPECT_EQ(storedNames(), (QStringList{"One", "Two", "Three", "FPS"}));
    // Row 0 each time, because every load takes its profile off the shown list and moves the next
    // one up.
    listMenu(0, Action::Load, 1); // "Two"
    listMenu(0, Action::Load, 2); // "Three"
    settle();
    EXPECT_FALSE(page->isWriting());
    EXPECT_EQ(slotNames(), (QStringList{"One", "Two", "Three"}));
    // Three loads but two saves: the first write carries "One", and the two changes made meanwhile
    // go out together in the second.
    EXPECT_EQ(lunden->saveCount(), saves + 2);
    EXPECT_EQ(lunden->block(), blockOf(slotRows(), read));
    // Each loaded profile has left the store, and the three it displaced remain in the order in
    // which they were displaced.
    EXPECT_EQ(storedNames(), (QStringList{"FPS", "Racing", "Fighting"}));
    EXPECT_EQ(listNames(), storedNames());
}

TEST_F(LundenProfilePageTest, EscapeClosesTheMenuAndCancelsTheDialog)
{
    open();
    page->showCurrentMenu(0);
    ASSERT_TRUE(page->popTb->isVisible());
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(page.get(), &esc);
    EXPECT_FALSE(page->popTb->isVisible());

    page->showCreateDialog();
    ASSERT_EQ(page->newConfigView->parent(), page.get());
    // The menu is already closed, so this second press reaches the dialog. Cancelling detaches the
    // view without deleting it, which is why its parent can still be asked for below.
    QApplication::sendEvent(page.get(), &esc);
    EXPECT_EQ(page->newConfigView->parent(), nullptr);
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_FALSE(page->backBtn->accessibleName().isEmpty());
    // Masked because a focus policy can combine several flags: StrongFocus is 11 and contains
    // TabFocus, which is 1, so a plain comparison would reject it.
    EXPECT_EQ(page->createBtn->focusPolicy() & Qt::TabFocus, Qt::TabFocus);
}

} // namespace
