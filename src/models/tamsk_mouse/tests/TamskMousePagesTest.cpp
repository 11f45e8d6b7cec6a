// The Tamsk mouse's profile page and function page opened from the home
// page's carousel over the strict emulated mouse: what each action leaves
// in the mouse's block and in the stored profiles, and what a refused,
// silent or vanished mouse leaves on screen.

#include "app/ShellHarness.h"
#include "support/DrawnMessage.h"

#include "models/tamsk_mouse/STamskMouseConfigVC.h"
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "models/tamsk_mouse/STamskMousePageRules.h"

#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "kit/LineViews.h"
#include "kit/PopTableView.h"
#include "kit/SelectTableView.h"
#include "kit/SwitchRows.h"
#include "keyboard/KeyboardPacket.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

namespace {

using Page = STamskMouseConfigVC;
using Field = STamskMouseStruct::Field;

// The name field takes 32 bytes at two bytes per UTF-16 unit, so a name has room for 16 units.
// "Work" starts the field as 0057 006F 0072 006B.
QByteArray tamskMouseNameBytes(const QString &name) { return GlobalTool::utf16BigEndianBytes(name, 32); }

// Apart from the name the profile is the default one, so two profiles built from the same name are
// equal byte for byte. Tests rely on this when they compare the mouse's whole block with an
// expected one.
STamskMouseStruct tamskMouseNamed(const QString &name)
{
    STamskMouseStruct p = STamskMouseStruct::defaultConfig();
    p.profileName = tamskMouseNameBytes(name);
    return p;
}

// Gives the names in stored order. Tests that check where a newly filed profile lands compare the
// list as it comes; those that don't care sort it first.
QStringList tamskMouseStoredNames()
{
    QStringList names;
    for (const STamskMouseStruct &p : STamskMouseCacheManager::shared().loadConfigs())
        names.append(Page::nameOf(p));
    return names;
}

// One write the mouse received: its offset and its data.
struct TamskMouseWrite {
    // Counted from the start of the mouse's config block, as the report's header gives it.
    quint32 offset;
    QByteArray data;
};

// Each test starts from the same state: an empty stored list, a launched shell on virtual time,
// and a plugged-in mouse holding a default profile named "Home". Nothing here waits on the real
// clock; h->settle(ms) runs the virtual one, so an answer or time-out happens only when a test
// settles long enough for it.
class TamskMousePages : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The base class goes first, since the harness below is built on its scheduler.
        VirtualTimeTest::SetUp();
        ModelRegistry::registerPages();
        // The stored list is reached through a shared manager that outlives a single test, so
        // profiles left by an earlier test are cleared before the shell starts.
        STamskMouseCacheManager::shared().save({});
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->window()->resize(1100, 720);
        h->settle();
        mouse = qobject_cast<EmulatedSNorrowKeyboard *>(h->makeDevice(QStringLiteral("tamsk-mouse")));
        ASSERT_NE(mouse, nullptr);
        // The block is filled before the mouse is plugged in, so that whatever is read from it on
        // arrival is already "Home".
        mouse->setConfigBlock(tamskMouseNamed(QStringLiteral("Home")).toBytes());
        // The mouse's ids are added to the list the backend already has, not put in its place, and
        // before plug() so that the match exists when the mouse arrives.
        auto list = h->backend.matchingList();
        list.append({mouse->info().vendorId, mouse->info().productId});
        h->backend.setMatchingList(list);
        h->plug(mouse);
        h->settle(2000);
    }
    void TearDown() override
    {
        // The harness was built on the scheduler, so it has to go before the base class is torn
        // down. The raw mouse pointer is not to be used after this.
        h.reset();
        VirtualTimeTest::TearDown();
    }

    // Reaches the page as a user does, through the carousel and the configure button, and runs the
    // clock 3000 ms so that the opening read has ended. Returns null when the mouse is not on the
    // carousel or something other than the profile page came up, so callers assert on it before
    // use.
    Page *openProfilePage()
    {
        if (!h->showOnCarousel(DeviceType::S_TamskMouse)) {
            ADD_FAILURE() << "not on the carousel";
            return nullptr;
        }
        h->settle(1000);
        // Cleared right before the click, so the recorded reports begin with the first one the
        // page's opening causes.
        mouse->clearRecorded();
        QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
        h->settle(3000);
        return qobject_cast<Page *>(h->home()->currentChildViewController.data());
    }
    // The mouse holds "Home", the list keeps "Office"; the profile page shown.
    Page *openHomeBesideOffice()
    {
        // Both sides are set again on each call, so a loop over cases can start from the same
        // state although the case before it changed the mouse and the list.
        mouse->setConfigBlock(tamskMouseNamed(QStringLiteral("Home")).toBytes());
        STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
        return openProfilePage();
    }
    // The page closed at once; the clock run until what it left is over.
    void dismissThenSettle(Page *page)
    {
        // A QPointer turns null when its object is deleted. That is how the test tells that the
        // page is really gone after 100 ms, while a slower answer of the mouse is still to come.
        QPointer<Page> gone(page);
        page->dismiss();
        h->settle(100);
        EXPECT_TRUE(gone.isNull());
        // Long enough for a write still out to be answered or given up, so that callers see the
        // end state.
        h->settle(10000);
    }
    // Opens the editor on the mouse's own profile when `current` is true, otherwise on stored row
    // `row`, which is unused in the first case. It calls the table's handler directly instead of
    // clicking a cell. The record of reports is emptied first, so a test can assert that opening
    // or editing sent nothing.
    STamskMouseFunctionVC *openFunctionPage(Page *page, bool current, int row = 0)
    {
        mouse->clearRecorded();
        if (current)
            page->handleCurrentTableClick(true, 0, {}, 0);
        else
            page->handleListTableClick(true, row, {}, 0);
        h->settle(2000);
        return qobject_cast<STamskMouseFunctionVC *>(page->currentChildViewController.data());
    }
    // Picks the write commands (0x01) out of the recorded reports. A report has two bytes in
    // front, then the eight header bytes, then the data from byte 10 on; the header's length cuts
    // off whatever follows the data.
    QList<TamskMouseWrite> writes() const
    {
        QList<TamskMouseWrite> out;
        for (const QByteArray &r : mouse->outputReports()) {
            // sliced() requires the range to lie inside the report, so this needs reports of at
            // least ten bytes. Reports whose eight bytes don't parse as a header are passed over.
            const auto header = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
            if (header && header->cmd == 0x01)
                out.append({header->offset, r.mid(10, header->len)});
        }
        return out;
    }
    // The writes joined into the ranges they covered: (offset, bytes).
    QList<TamskMouseWrite> writtenRanges() const
    {
        // A write is joined to the one before it when it starts exactly where that one ended. A
        // whole block sent as 54 bytes at 0, 54 at 54 and 32 at 108 becomes one range (0, 140
        // bytes). Only neighbours in sending order join: 30 bytes at 38 followed by one at 37 stay
        // two ranges. Two separate writes that happen to touch, such as 68 to 69 and then 70,
        // would also count as one.
        QList<TamskMouseWrite> out;
        for (const TamskMouseWrite &w : writes()) {
            if (!out.isEmpty() && out.last().offset + out.last().data.size() == w.offset)
                out.last().data.append(w.data);
            else
                out.append(w);
        }
        return out;
    }
    // Counts reports, not operations: reading the whole block once takes three reports of command
    // 0x02, which is why tests look for at least 3.
    int commandsSent(quint8 cmd) const
    {
        int n = 0;
        for (const QByteArray &r : mouse->outputReports()) {
            const auto header = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
            if (header && header->cmd == cmd)
                ++n;
        }
        return n;
    }
    // What the mouse itself holds now, as against currentTamskMouseStruct(), the program's working
    // record. The result of parsing is dereferenced at once, so the block must be one that parses.
    STamskMouseStruct held() const { return *STamskMouseStruct::fromBytes(mouse->configBlock()); }

    std::unique_ptr<ShellHarness> h;
    EmulatedSNorrowKeyboard *mouse = nullptr;
};

} // namespace

TEST_F(TamskMousePages, EachShowReadsTheBlockAndListsTheStoredProfiles)
{
    // Stored before the page opens, since the page takes the list when it is shown.
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->objectName(), QStringLiteral("STamskMouseConfigVC"));
    // Key reports off, then 54, 54 and 32 bytes.
    ASSERT_GE(mouse->outputReports().size(), 4);
    EXPECT_EQ(mouse->outputReports().first().left(4), QByteArray::fromHex("81440800"));
    // Gathers offset and length of each read command, in sending order, so that the comparison
    // below also fixes the order of the chunks.
    QList<QPair<quint32, int>> reads;
    for (const QByteArray &r : mouse->outputReports()) {
        const auto header = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
        if (header && header->cmd == 0x02)
            reads.append({header->offset, header->len});
    }
    // The three reads cover the 140-byte block without gap or overlap: 0 + 54 = 54, 54 + 54 = 108,
    // 108 + 32 = 140.
    EXPECT_EQ(reads, (QList<QPair<quint32, int>>{{0, 54}, {54, 54}, {108, 32}}));
    ASSERT_EQ(page->currentRows.size(), 1);
    EXPECT_EQ(Page::nameOf(page->currentRows[0]), QStringLiteral("Home"));
    EXPECT_EQ(page->currentTbView->datas.size(), 1);
    ASSERT_EQ(page->listRows.size(), 1);
    EXPECT_EQ(Page::nameOf(page->listRows[0]), QStringLiteral("Office"));
    // The read fills the working record as well as the page's row; the function page edits that
    // record later.
    EXPECT_EQ(Page::nameOf(currentTamskMouseStruct()), QStringLiteral("Home"));
    EXPECT_FALSE(page->isBusy());

    // A mouse without a name shows the placeholder row, which opens nothing.
    page->dismiss();
    h->settle();
    // The default profile has no name, which is what makes the page treat the mouse as empty.
    mouse->setConfigBlock(STamskMouseStruct::defaultConfig().toBytes());
    page = openProfilePage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->currentRows.size(), 1);
    EXPECT_EQ(Page::nameOf(page->currentRows[0]), emptyProfileWord());
    const auto names = page->currentTbView->findChildren<LeftTableViewCell *>();
    const auto mores = page->currentTbView->findChildren<RightTableViewCell *>();
    ASSERT_EQ(names.size(), 1);
    ASSERT_EQ(mores.size(), 1);
    EXPECT_TRUE(names[0]->isEmptyRow());
    EXPECT_FALSE(mores[0]->canClick);
    // Both cells are pressed, the name and the "more" one. On a placeholder neither may open the
    // function page or the menu.
    QTest::mouseClick(names[0]->configBtn, Qt::LeftButton);
    QTest::mouseClick(mores[0], Qt::LeftButton);
    h->settle();
    EXPECT_TRUE(page->currentChildViewController.isNull());
    EXPECT_TRUE(page->popTb->isHidden());
    page->dismiss();
    h->settle();
}

// A profile write belongs to the mouse: the profile page left while the
// write is out, the write runs to its end and the stored list changes with
// the mouse (the profile leaving it kept, the applied or new one in its
// place), so nothing stored is lost.
TEST_F(TamskMousePages, AProfileWriteEndsAfterThePageWent)
{
    // `onMouse` is the name the mouse must hold in the end, with "" standing for the blank
    // profile. `stored` is what the list must keep. Applying "Office" takes it off the list and
    // files "Home"; creating or removing files "Home" beside "Office".
    const struct {
        const char *action;
        std::function<void(Page *)> act;
        const char *onMouse;
        QStringList stored;
    } cases[] = {
        {"apply a stored profile", [](Page *p) { p->applyListRow(0); }, "Office", {"Home"}},
        {"create a profile", [](Page *p) { p->createProfile(QStringLiteral("Desk")); }, "Desk", {"Office", "Home"}},
        {"remove the mouse's profile", [](Page *p) { p->removeCurrent(); }, "", {"Office", "Home"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Page *page = openHomeBesideOffice();
        ASSERT_NE(page, nullptr);
        // The mouse answers late: the page goes while the write is out.
        mouse->failRequests(EmulatedDevice::anyKind, 20, EmulatedDevice::RequestFault::Late, 300);
        // The action only starts the write. The answers are 300 ms late, and dismissThenSettle()
        // checks after 100 ms that the page is deleted, so the rest of the write has to run
        // without it.
        c.act(page);
        dismissThenSettle(page);
        mouse->clearFaults();
        // For the removal case the expected name is taken from the blank profile itself, so it is
        // not spelled out twice.
        EXPECT_EQ(Page::nameOf(held()), QString::fromLatin1(c.onMouse).isEmpty() ? Page::nameOf(Page::blankProfile())
                                                                                 : QString::fromLatin1(c.onMouse));
        QStringList names = tamskMouseStoredNames();
        QStringList expected = c.stored;
        // Both lists are sorted because this test asks which profiles are kept, not in what order.
        names.sort();
        expected.sort();
        EXPECT_EQ(names, expected);
    }
}

// A profile write refused after the page went: told once on the page
// shown; the mouse and the stored list keep what they held.
TEST_F(TamskMousePages, AProfileWriteRefusedAfterThePageWentIsToldOnce)
{
    // Renaming is a case here too: the mouse's profile carries its own name, so a new name is a
    // write that can be refused like the others.
    const struct {
        const char *action;
        std::function<void(Page *)> act;
    } cases[] = {
        {"apply a stored profile", [](Page *p) { p->applyListRow(0); }},
        {"create a profile", [](Page *p) { p->createProfile(QStringLiteral("Desk")); }},
        {"remove the mouse's profile", [](Page *p) { p->removeCurrent(); }},
        {"rename the mouse's profile", [](Page *p) { p->renameCurrent(QStringLiteral("Desk")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        Page *page = openHomeBesideOffice();
        ASSERT_NE(page, nullptr);
        // One refusal is enough to end the action, since a write that loses a chunk is not
        // completed. It arrives after 300 ms, when the page has already been gone for about 200.
        mouse->failRequests(0x01, 1, EmulatedDevice::RequestFault::Refuse, 300);
        QStringList told;
        // Lives for one round of the loop and takes its connection with it, so a toast in a later
        // case can't reach this round's `told`.
        QObject watch;
        QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&](const QString &t) { told.append(t); });
        c.act(page);
        dismissThenSettle(page);
        // Comparing with a one-element list checks the text and the count together: a second toast
        // would fail it as well.
        EXPECT_EQ(told, QStringList{L(Page::writeFailedText())});
        // Zero left means the refusal was really used up by a write. Without this the test could
        // pass with no write sent at all.
        EXPECT_EQ(mouse->requestFaultsLeft(0x01), 0);
        EXPECT_EQ(Page::nameOf(held()), QStringLiteral("Home"));
        EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Office")});
    }
}

TEST_F(TamskMousePages, CreatingFilesTheMousesProfileAndWritesTheNewOneWhole)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    // Drops the reports of the page's opening, so that the ranges below come from the creation
    // alone.
    mouse->clearRecorded();
    page->createProfile(QStringLiteral("Work"));
    h->settle(3000);
    // "Home" was in the mouse and would be overwritten by the new profile, so it is filed in the
    // stored list.
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Home")});
    const QByteArray expected = tamskMouseNamed(QStringLiteral("Work")).toBytes();
    EXPECT_EQ(mouse->configBlock(), expected);
    // The name starts at byte 4 of the block, high byte first: W, o, r, k are 0057, 006F, 0072,
    // 006B.
    EXPECT_EQ(mouse->configBlock().mid(4, 8), QByteArray::fromHex("0057006F0072006B"));
    const auto ranges = writtenRanges();
    // One joined range starting at 0 with the full block shows that the new profile replaces the
    // old one whole, with no field of "Home" left behind.
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].offset, 0u);
    EXPECT_EQ(ranges[0].data, expected);
    EXPECT_EQ(Page::nameOf(page->currentRows[0]), QStringLiteral("Work"));

    // Over the placeholder nothing is stored.
    page->clearKeyboard();
    h->settle(3000);
    page->createProfile(QStringLiteral("Play"));
    h->settle(3000);
    // Still just "Home". "Work" was cleared out of the mouse without being filed, and the blank
    // that "Play" replaced is no profile worth keeping.
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(Page::nameOf(held()), QStringLiteral("Play"));
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, MenuActionsMoveProfilesBetweenMouseAndComputer)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);

    // Copy twice: the second is already stored.
    page->copyCurrentRow();
    // No clock is run between the copies and the check: copying changes the stored list at once
    // and needs no answer from the mouse.
    page->copyCurrentRow();
    const QString copy = QStringLiteral("Home") + L(QStringLiteral("副本"));
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{copy});
    // A copy name past 16 units cannot be written to the mouse.
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("ABCDEFGHIJKLMNOP"))});
    // The list was saved behind the page's back. Without a reload the page's rows, which the row
    // numbers below refer to, would still be the old ones.
    page->reloadList();
    page->copyListRow(0);
    // The name already fills the 16 units, so with the copy suffix it would not fit the mouse's
    // 32-byte field. No copy is made, and the list is as before.
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("ABCDEFGHIJKLMNOP")});
    STamskMouseCacheManager::shared().save({});
    page->reloadList();

    // Remove: the profile stays on the computer, the mouse gets the blank.
    page->removeCurrent();
    h->settle(3000);
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Home")});
    // The whole block is compared, not just the name, so no setting of the removed profile may
    // stay in the mouse.
    EXPECT_EQ(held().toBytes(), Page::blankProfile().toBytes());
    EXPECT_EQ(Page::nameOf(page->currentRows[0]), emptyProfileWord());

    // Enable over the placeholder: only the chosen moves in.
    page->applyListRow(0);
    h->settle(3000);
    // The applied profile leaves the list because it now lives in the mouse, and the placeholder
    // it replaced is not filed. The list ends up empty.
    EXPECT_TRUE(tamskMouseStoredNames().isEmpty());
    EXPECT_EQ(Page::nameOf(held()), QStringLiteral("Home"));

    // Enable over a named profile: the two change places.
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    page->reloadList();
    // "Home" is in the mouse and "Office" is row 0. Applying the row sends "Office" to the mouse
    // and files "Home" in its place, so each profile exists once.
    page->applyListRow(0);
    h->settle(3000);
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Home")});
    EXPECT_EQ(Page::nameOf(held()), QStringLiteral("Office"));

    // Renaming the mouse's profile writes it; a stored one only the cache.
    mouse->clearRecorded();
    page->renameCurrent(QStringLiteral("Desk"));
    h->settle(3000);
    EXPECT_EQ(Page::nameOf(held()), QStringLiteral("Desk"));
    mouse->clearRecorded();
    page->renameListRow(0, QStringLiteral("House"));
    h->settle();
    // A stored profile is not in the mouse, so its new name must not cause a single report.
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("House")});

    // Delete, confirmed: the blank in the mouse, nothing kept.
    page->handleCurrentMenu(3);
    h->settle();
    page->clearKeyboard();
    h->settle(3000);
    // "Desk" was in the mouse and is gone. This is the difference from removeCurrent(), which
    // files the profile before the mouse gets the blank.
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("House")});
    EXPECT_EQ(held().toBytes(), Page::blankProfile().toBytes());
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, ProfilesSurviveARestart)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    // Creating "Work" files "Home", which gives the second launch something to find.
    page->createProfile(QStringLiteral("Work"));
    h->settle(3000);
    page->dismiss();
    h->settle();
    // The old shell must be destroyed before the new one is built. With the assignment below
    // alone, make_unique would construct the second harness while the first still existed.
    h.reset();
    h = std::make_unique<ShellHarness>(scheduler);
    ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
    h->window()->resize(1100, 720);
    h->settle();
    // SetUp's emptying of the list is not repeated here, and the mouse is not plugged into the new
    // shell, so "Home" can only come from what was stored before.
    EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Home")});
}

TEST_F(TamskMousePages, RefusedOrFailedWritesChangeNothingAndReadAgain)
{
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    const QByteArray before = mouse->configBlock();
    // The cases share one page and one mouse with no reset between them. That works because each
    // is expected to change nothing; a case that did would also upset those after it.
    struct Case {
        const char *name;
        std::function<void()> action;
    };
    const Case cases[] = {
        {"create", [&] { page->createProfile(QStringLiteral("Work")); }},
        {"enable", [&] { page->applyListRow(0); }},
        {"remove", [&] { page->removeCurrent(); }},
        {"rename", [&] { page->renameCurrent(QStringLiteral("Desk")); }},
        {"clear", [&] { page->clearKeyboard(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Unlike failRequests(), which spends a given number of faults, this refuses writes until
        // it is switched off below.
        mouse->failCommand(0x01);
        int ended = 0;
        // Starts true, so that EXPECT_FALSE below passes only if the signal came and reported a
        // failed write.
        bool ok = true;
        auto connection = QObject::connect(page, &Page::writeEnded, [&](bool written) {
            ++ended;
            ok = written;
        });
        QStringList told;
        auto toasts = QObject::connect(Hud::shared(), &Hud::toastShown, [&](const QString &m) { told << m; });
        // Leaves just the traffic of this action, so the reads counted below are ones made after
        // the refusal.
        mouse->clearRecorded();
        c.action();
        h->settle(10000);
        mouse->failCommand(0x01, false);
        h->settle(3000);
        // Both lambdas refer to locals of this round while the page and the Hud live on, so the
        // connections are cut before those locals go.
        QObject::disconnect(connection);
        QObject::disconnect(toasts);
        EXPECT_EQ(told.size(), 1) << "the failure is told once: " << told.join(", ").toStdString();
        // Exactly one end per action: a second signal after the read that follows the failure
        // would show here.
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(ok);
        EXPECT_FALSE(page->isBusy());
        EXPECT_EQ(mouse->configBlock(), before);
        EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Office")});
        // The row shows the mouse's profile again and not the one the action tried to put there.
        EXPECT_EQ(Page::nameOf(page->currentRows[0]), QStringLiteral("Home"));
        EXPECT_GE(commandsSent(0x02), 3); // read again
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    }
    page->dismiss();
    h->settle();
}

// The page's opening read refused: no control that writes over what the
// mouse holds writes anything; each reads the mouse again first, and with
// that read refused too the failure is told, the mouse and the list stay
// as they were. Once a read succeeds the control works.
TEST_F(TamskMousePages, NothingIsWrittenOverAProfileThatWasNotRead)
{
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    // Set before the page opens, so its very first read is refused and the page has no knowledge
    // of what the mouse holds.
    mouse->failCommand(0x02);
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    h->settle(3000);
    const QByteArray before = mouse->configBlock();
    struct Case {
        const char *name;
        std::function<void()> action;
    };
    // Opening the mouse's own profile is among the cases although it writes nothing itself: an
    // editor opened on a record that was not read could later write wrong values over the mouse's.
    const Case cases[] = {
        {"create", [&] { page->createProfile(QStringLiteral("Work")); }},
        {"enable", [&] { page->applyListRow(0); }},
        {"remove", [&] { page->removeCurrent(); }},
        {"rename", [&] { page->renameCurrent(QStringLiteral("Desk")); }},
        {"clear", [&] { page->clearKeyboard(); }},
        {"open the mouse's own profile", [&] { page->handleCurrentTableClick(true, 0, {}, 0); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList told;
        auto toasts = QObject::connect(Hud::shared(), &Hud::toastShown, [&](const QString &m) { told << m; });
        mouse->clearRecorded();
        c.action();
        h->settle(10000);
        QObject::disconnect(toasts);
        EXPECT_TRUE(writes().isEmpty()) << "written over a profile that was not read";
        EXPECT_EQ(mouse->configBlock(), before);
        EXPECT_EQ(tamskMouseStoredNames(), QStringList{QStringLiteral("Office")});
        // For the last case this is the main check: the function page must not come up.
        EXPECT_EQ(page->currentChildViewController.data(), nullptr);
        EXPECT_LE(told.size(), 1) << told.join(", ").toStdString();
        EXPECT_FALSE(page->isBusy());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    }
    // The mouse answers again: the same control reads first, then writes.
    mouse->failCommand(0x02, false);
    // From here reads succeed. The page still has not seen "Home", so the creation has to fetch it
    // before it can file it.
    mouse->clearRecorded();
    page->createProfile(QStringLiteral("Work"));
    h->settle(10000);
    // value(0) gives a default profile when there is no row, so a missing row fails the comparison
    // instead of stopping the run.
    EXPECT_EQ(Page::nameOf(page->currentRows.value(0)), QStringLiteral("Work"));
    // "Home" in the list proves that the read came before the write, since the page could have
    // learned of it in no other way. It is appended after "Office".
    EXPECT_EQ(tamskMouseStoredNames(), (QStringList{QStringLiteral("Office"), QStringLiteral("Home")}));
    const auto held = STamskMouseStruct::fromBytes(mouse->configBlock());
    ASSERT_TRUE(held);
    EXPECT_EQ(Page::nameOf(*held), QStringLiteral("Work"));
    page->dismiss();
    h->settle();
}

// A profile write whose last chunk is answered only after its time-out: the
// mouse may hold it, so the block is read back; it holds the new profile,
// so the write counts as taken: the profile it replaced is filed, the page
// shows the new one, nothing is told.
TEST_F(TamskMousePages, AProfileWriteAnsweredAfterItsTimeOutIsTaken)
{
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    // Makes the hook below fire once. A later write to the same offset, if there were one, would
    // be answered normally.
    bool armed = true;
    // Looks at each report as it goes out. The chunks at 0 and 54 pass untouched; the one at 108,
    // the last of the 140 bytes, gets its answer held back by 3500 ms.
    mouse->onOutput = [&](const QByteArray &r) {
        const auto header = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
        if (armed && header && header->cmd == 0x01 && header->offset == 108) {
            armed = false;
            mouse->failRequests(0x01, 1, EmulatedDevice::RequestFault::Late, 3500);
        }
    };
    QStringList told;
    auto toasts = QObject::connect(Hud::shared(), &Hud::toastShown, [&](const QString &m) { told << m; });
    page->createProfile(QStringLiteral("Work"));
    h->settle(10000);
    QObject::disconnect(toasts);
    // The hook refers to `armed` on this test's stack, so it is removed before the test ends.
    mouse->onOutput = nullptr;
    // Shows that the last chunk was sent and the late answer armed; otherwise the checks below
    // would describe an ordinary write.
    EXPECT_FALSE(armed);
    EXPECT_TRUE(told.isEmpty()) << told.join(", ").toStdString();
    const auto held = STamskMouseStruct::fromBytes(mouse->configBlock());
    ASSERT_TRUE(held);
    EXPECT_EQ(Page::nameOf(*held), QStringLiteral("Work"));
    EXPECT_EQ(Page::nameOf(page->currentRows.value(0)), QStringLiteral("Work"));
    // The replaced profile is filed just as after a write that was answered in time.
    EXPECT_EQ(tamskMouseStoredNames(), (QStringList{QStringLiteral("Office"), QStringLiteral("Home")}));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, SilenceOrRemovalWhileReadingLeavesNothingStuck)
{
    struct Case {
        const char *name;
        bool remove;
    };
    for (const Case c : {Case{"silent", false}, Case{"removed", true}}) {
        SCOPED_TRACE(c.name);
        // The read gets no answer at all, not a refusal, so the page can learn of its end only
        // through a time-out or the mouse's removal.
        mouse->ignoreCommand(0x02);
        if (!h->showOnCarousel(DeviceType::S_TamskMouse))
            return ADD_FAILURE();
        // The steps of openProfilePage() are repeated here because it runs the clock for 3000 ms
        // after the click, while this test has to catch the page with its read still out.
        h->settle(1000);
        QTest::mouseClick(h->home()->configView->configBtn, Qt::LeftButton);
        h->settle(100);
        // Removal may delete the page while the test holds it, so it is kept in a QPointer and
        // tested before each later use.
        QPointer<Page> page = qobject_cast<Page *>(h->home()->currentChildViewController.data());
        ASSERT_NE(page, nullptr);
        int failed = 0;
        QObject::connect(page, &Page::readFailed, [&] { ++failed; });
        if (c.remove) {
            h->settle(200);
            // The mouse goes 300 ms after the click, in the middle of the unanswered read.
            h->unplug(mouse);
        }
        h->settle(20000);
        // The page heard the end of its read, or went with the mouse.
        EXPECT_TRUE(failed == 1 || !page);
        // Busy state and loading sign are checked apart: the Hud is shared, so its loading sign
        // could outlast a page that has been deleted.
        EXPECT_FALSE(page && page->isBusy());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        if (page)
            page->dismiss();
        h->settle();
        mouse->ignoreCommand(0x02, false);
        if (c.remove) {
            h->plug(mouse);
            h->settle(2000);
        }
    }
}

TEST_F(TamskMousePages, StoredMenuSitsBesideItsRowOrEndsWithTheList)
{
    QList<STamskMouseStruct> many;
    // Eight rows, P0 to P7, so the rows the cases name exist.
    for (int i = 0; i < 8; ++i)
        many.append(tamskMouseNamed(QStringLiteral("P%1").arg(i)));
    STamskMouseCacheManager::shared().save(many);
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    const QRect list = page->configTbView->geometry();
    // `point` is the press, `offset` how far the list is scrolled, and `top` where the menu must
    // start. For row 3 the expected 104 agrees with 3 x 52 - 52. Presses at the page's top or 200
    // above its bottom keep the menu beside the row; those 102 and 50 above the bottom make the
    // 120-high menu end with the list.
    const struct {
        QPointF point;
        int row;
        float offset;
        int top;
    } cases[] = {
        {QPointF(0, 0), 3, 52, list.top() + 104},
        {QPointF(10, page->height() - 200), 3, 52, list.top() + 104},
        {QPointF(10, page->height() - 50), 3, 52, list.bottom() + 1 - 120},
        {QPointF(10, page->height() - 102), 1, 0, list.bottom() + 1 - 120},
    };
    for (const auto &c : cases) {
        page->showListMenu(c.row, c.point, c.offset);
        // QRect::right() and bottom() name the last pixel inside, hence the + 1 before the gap of
        // 5 here and in the expected tops above.
        EXPECT_EQ(page->popTb->geometry(), QRect(list.right() + 1 + 5, c.top, 120, 120)) << c.point.y();
    }
    page->showCurrentMenu();
    const QRect current = page->currentTbView->geometry();
    EXPECT_EQ(page->popTb->geometry(), QRect(current.right() + 1 + 5, current.top(), 120, 120));
    // A press elsewhere closes it.
    EXPECT_FALSE(page->popTb->isHidden());
    // The lower left corner of the page lies outside the menu, which opens to the right of its
    // table.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(5, page->height() - 5));
    EXPECT_TRUE(page->popTb->isHidden());
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, FunctionPageTabsAndTheLanguageChange)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    // Tells the panels that changes go to the mouse. For a stored profile the flag is false and
    // edits stay in the record.
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(f->titleLb->text(), L(QStringLiteral("当前配置")) + QLatin1Char(':'));
    EXPECT_EQ(f->titleDetailLb->text(), QStringLiteral("Home"));
    // The working record and the page's model must start out equal, since the panels write through
    // the one and the page shows the other.
    EXPECT_EQ(currentTamskMouseStruct().toBytes(), f->configModel().toBytes());
    ASSERT_EQ(f->topView->btnArr.size(), 3);
    for (int i = 0; i < 3; ++i) {
        // Tabs are 98 wide at steps of 114, which leaves 16 between them.
        EXPECT_EQ(f->topView->btnArr[i]->geometry(), QRect(i * 114, 0, 98, 86));
        EXPECT_EQ(f->topView->btnArr[i]->isSelec(), i == 0);
    }
    EXPECT_EQ(f->topView->btnArr[0]->name(), L(QStringLiteral("映射")));
    auto *key = qobject_cast<STamskKeyView *>(f->shownPanel());
    ASSERT_NE(key, nullptr);
    // The panel keeps its state between tabs.
    QTest::mouseClick(key->mouseKeyArrs[1], Qt::LeftButton);
    f->topView->btnArr[1]->click();
    EXPECT_NE(qobject_cast<STamskSensetiveView *>(f->shownPanel()), nullptr);
    f->topView->btnArr[0]->click();
    // The same pointer as before, so the panel was kept and not rebuilt. The marked button is the
    // state that a rebuilt panel would have lost.
    EXPECT_EQ(f->shownPanel(), key);
    EXPECT_EQ(key->currentKeyIndex, 1);
    f->topView->btnArr[0]->click();
    // A click on the tab already shown must not rebuild its panel either.
    EXPECT_EQ(f->shownPanel(), key);
    // Ten repaints leave three tabs.
    for (int i = 0; i < 10; ++i)
        f->repaint();
    // Counts the child widgets themselves, so tabs added during a paint would be found even if
    // btnArr still held three.
    EXPECT_EQ(f->topView->findChildren<FunctionBtnView *>().size(), 3);

    f->topView->btnArr[2]->click();
    // The shown tab's panel is made again in the new language (the old one
    // deleted: its address may be the new one's).
    QPointer<STamskMousePanel> property = f->shownPanel();
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    h->settle();
    EXPECT_EQ(f->topView->placedWidth, 300);
    EXPECT_EQ(f->topView->btnArr.size(), 3);
    // The tabs are relabelled for the new language, yet the third must stay selected and not fall
    // back to the first.
    EXPECT_TRUE(f->topView->btnArr[2]->isSelec());
    EXPECT_FALSE(f->topView->btnArr[0]->isSelec());
    EXPECT_TRUE(property.isNull());
    EXPECT_NE(qobject_cast<STamskPropertyView *>(f->shownPanel()), nullptr);
    // The localizer is shared by the process, so the language is set to English again for whatever
    // runs next.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    h->settle();

    // Back: the mouse's own profile is read again.
    mouse->clearRecorded();
    f->backBtn->click();
    h->settle(3000);
    EXPECT_TRUE(page->currentChildViewController.isNull());
    // Three read commands make one pass over the block.
    EXPECT_GE(commandsSent(0x02), 3);
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, KeyPanelLaysOutTheButtonsByHand)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    auto *key = qobject_cast<STamskKeyView *>(f->shownPanel());
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(mouse->outputReports().isEmpty()); // making the panel sends nothing
    ASSERT_EQ(key->mouseKeyArrs.size(), 3);
    const QRect image = key->keyImg->geometry();
    // `left` says whether left-hand mode is on. In that mode the primary button must stand right
    // of the picture and the secondary must not; with it off the two change sides. The middle
    // button stays on the left in both, and the heights don't change.
    const auto check = [&](bool left) {
        SCOPED_TRACE(left);
        auto *primary = key->mouseKeyArrs[0];
        auto *secondary = key->mouseKeyArrs[1];
        auto *middle = key->mouseKeyArrs[2];
        EXPECT_EQ(primary->y(), 67);
        EXPECT_EQ(secondary->y(), 67);
        EXPECT_EQ(middle->y(), 106);
        EXPECT_EQ(primary->x() > image.right(), left);
        EXPECT_EQ(secondary->x() > image.right(), !left);
        EXPECT_LT(middle->x(), image.left());
        EXPECT_FALSE(primary->isInteractionEnabled);
        EXPECT_TRUE(secondary->isInteractionEnabled);
        EXPECT_EQ(primary->title(), L(QStringLiteral("主键")));
        // The width follows from the title, which differs in length between languages and
        // assignments, so it is compared with the rule and not with a fixed number.
        for (auto *k : key->mouseKeyArrs)
            EXPECT_EQ(k->width(), mouseKeyWidthFor(k->title()));
        // The lines are drawn across the panel. Being transparent to the mouse, they let a click
        // reach what lies below them.
        for (auto *l : key->mouseLineArrs)
            EXPECT_TRUE(l->testAttribute(Qt::WA_TransparentForMouseEvents));
    };
    check(false);
    // The primary button takes no click; a secondary click marks its line.
    QTest::mouseClick(key->mouseKeyArrs[0], Qt::LeftButton);
    // 10 is no index into the three buttons: it is the value before any of them is picked, and the
    // click on the primary leaves it so.
    EXPECT_EQ(key->currentKeyIndex, 10);
    QTest::mouseClick(key->mouseKeyArrs[1], Qt::LeftButton);
    EXPECT_EQ(key->currentKeyIndex, 1);
    EXPECT_TRUE(key->mouseLineArrs[1]->isHighlighted);
    EXPECT_FALSE(key->mouseLineArrs[0]->isHighlighted);
    // Live: the switch writes the one byte at 73, the record follows once written.
    mouse->clearRecorded();
    key->leftModeView->rightSwitch->setOn(true);
    key->setHandMode(true);
    h->settle(3000);
    const auto ranges = writtenRanges();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges[0].offset, 73u);
    // A single byte goes out, not the whole block, so a change of hand can't disturb other
    // settings in the mouse.
    EXPECT_EQ(ranges[0].data, QByteArray(1, '\x01'));
    EXPECT_EQ(mouse->configBlock().at(73), '\x01');
    // The same layout check, now mirrored, with the panel having rearranged itself without being
    // rebuilt.
    check(true);
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, KeyPanelSavesAnAssignment)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    auto *key = qobject_cast<STamskKeyView *>(f->shownPanel());
    ASSERT_NE(key, nullptr);
    // Index 2, the middle button. It stays the edited one for the rest of the test.
    QTest::mouseClick(key->mouseKeyArrs[2], Qt::LeftButton);
    EXPECT_TRUE(key->sureBtn->isHidden());
    key->showCategoryList();
    ASSERT_FALSE(key->selectTb->isHidden());
    EXPECT_EQ(key->selectTb->datas.size(), 10);
    // "快捷键" picks "播放/暂停"; Save shows while the choice differs.
    key->chooseListRow(8);
    EXPECT_TRUE(key->selectTb->isHidden());
    // The choice is only pending here: it is kept in the shared KSaveKeyData, and nothing reaches
    // the mouse until Save.
    EXPECT_EQ(KSaveKeyData::shared().keyEndValue.second, L(QStringLiteral("播放/暂停")));
    EXPECT_FALSE(key->sureBtn->isHidden());
    mouse->clearRecorded();
    key->saveAssignment();
    h->settle(3000);
    const auto ranges = writtenRanges();
    ASSERT_EQ(ranges.size(), 1);
    // The assignments are written as one table and not as a single entry: 60 bytes from 80 reach
    // 140, the end of the block. That is more than one 54-byte chunk, so joined ranges are
    // compared and not single writes.
    EXPECT_EQ(ranges[0].offset, 80u);
    EXPECT_EQ(ranges[0].data.size(), 60);
    EXPECT_EQ(held().keyboardMappings[2].mappingType, quint32(KeyboardMappingType::mappingMKey));
    EXPECT_EQ(key->mouseKeyArrs[2]->title(), L(QStringLiteral("播放/暂停")));
    EXPECT_TRUE(key->sureBtn->isHidden());
    // "禁用" hides the function list and shows Save.
    key->showCategoryList();
    key->chooseListRow(9);
    // Disabling has no function to pick, so the second button goes and the choice is complete with
    // one click.
    EXPECT_TRUE(key->secondBtn->isHidden());
    EXPECT_FALSE(key->sureBtn->isHidden());
    // Asked directly although its button is hidden, the function list must still not open.
    key->showFunctionList();
    EXPECT_TRUE(key->selectTb->isHidden());
    // A refused write puts the previous entry back.
    mouse->failCommand(0x01);
    key->saveAssignment();
    h->settle(10000);
    mouse->failCommand(0x01, false);
    // The entry put back is the play/pause one the mouse took earlier, not the factory one and not
    // the refused "禁用".
    EXPECT_EQ(currentTamskMouseStruct().keyboardMappings[2].mappingType, quint32(KeyboardMappingType::mappingMKey));
    EXPECT_EQ(key->mouseKeyArrs[2]->title(), L(QStringLiteral("播放/暂停")));
    EXPECT_FALSE(key->lastError().isEmpty());
    // Esc closes the list, and so does a press outside it and the editor.
    key->showCategoryList();
    ASSERT_FALSE(key->selectTb->isHidden());
    // The key goes to the category button, where the focus would be, so Esc has to close the list
    // without the list having the focus.
    QTest::keyClick(key->firstBtn, Qt::Key_Escape);
    EXPECT_TRUE(key->selectTb->isHidden());
    key->showCategoryList();
    ASSERT_FALSE(key->selectTb->isHidden());
    // Five pixels in from the lower right corner, clear of both the list and the editor.
    QTest::mouseClick(key, Qt::LeftButton, {}, QPoint(key->width() - 5, key->height() - 5));
    EXPECT_TRUE(key->selectTb->isHidden());
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, SensitivityWritesTheListThenTheIndex)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    ASSERT_EQ(dpi->levelViews.size(), 6);
    for (int i = 0; i < 6; ++i) {
        // Six columns, 150 wide at steps of 166, leave 16 between them.
        EXPECT_EQ(dpi->levelViews[i]->geometry(), QRect(i * 166, 50, 150, 170));
        EXPECT_EQ(dpi->levelViews[i]->triangle->color, KMouseLevelView::levelColor(i));
    }
    EXPECT_EQ(KMouseLevelView::levelColor(0), QColor(255, 255, 0));
    EXPECT_EQ(KMouseLevelView::levelColor(5), QColor(139, 0, 255));
    EXPECT_FALSE(dpi->levelViews[0]->enableBtn->isEnable); // the current level's box is inert
    mouse->clearRecorded();
    // Picks level 2 as the current one. The same call with both flags false is used further down
    // to switch a level off.
    dpi->levelClicked(true, true, 2);
    h->settle(3000);
    auto ranges = writtenRanges();
    // The list goes first: 30 bytes from 38, which is 5 for each of the 6 levels. Then the index
    // at 37. Since 38 + 30 is 68 and not 37, the two are not joined, and their order can be
    // checked.
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].offset, 38u);
    EXPECT_EQ(ranges[0].data.size(), 30);
    EXPECT_EQ(ranges[1].offset, 37u);
    EXPECT_EQ(ranges[1].data, QByteArray(1, '\x02'));
    EXPECT_EQ(held().dpiIndex, 2);
    EXPECT_EQ(currentTamskMouseStruct().dpiIndex, 2);

    // Enter stores into the edited row, at a step of 50.
    mouse->clearRecorded();
    dpi->levelViews[2]->xyBtn->setText(QStringLiteral("1234"));
    dpi->enterPressed(dpi->levelViews[2]);
    h->settle(3000);
    // The entered value is cut down to a multiple of 50: 1234 holds 24 whole steps, so 1200 is
    // stored, where rounding to the nearest would give 1250. The y value follows x.
    EXPECT_EQ(held().dpiConfig[2].xValue, 1200);
    EXPECT_EQ(held().dpiConfig[2].yValue, 1200);
    // The slider is not linear over its whole length: its first two thirds cover the values up to
    // 4000, so 1200 stands at 1200 / 4000 x 2 / 3 = 0.2. The last third runs from 4000 to 12000.
    EXPECT_NEAR(dpi->kDPISlider->doubleValue(), 1200.0 / 4000 * 2 / 3, 1e-9);
    // Values moved while a write runs: the last one is written.
    mouse->clearRecorded();
    // The three positions stand for 4000, 8000 and 12000. No clock is run between them, so the
    // later ones arrive while the first write is still out.
    dpi->kDPISlider->moveTo(2.0 / 3);
    dpi->kDPISlider->moveTo(5.0 / 6);
    dpi->kDPISlider->moveTo(1.0);
    h->settle(3000);
    EXPECT_EQ(held().dpiConfig[2].xValue, 12000);
    // At most the first and the last value go out; the one in between is overtaken while waiting.
    EXPECT_LE(writtenRanges().size(), 2);

    // Switching off all but one: the last is refused.
    for (int i = 0; i < 6; ++i)
        if (i != 2)
            dpi->levelClicked(false, false, i);
    // Time for the writes of the five switched-off levels to finish, so that the report check
    // below sees only the last request.
    h->settle(5000);
    mouse->clearRecorded();
    dpi->levelClicked(false, false, 2);
    h->settle();
    // The refusal is the panel's own: the mouse is not asked. One level must stay enabled for the
    // mouse to have a DPI to use.
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[2].enable, 1);
    EXPECT_TRUE(dpi->levelViews[2]->enableBtn->isSelect());
    page->dismiss();
    h->settle();
}

// Quick changes of a level (the later two merged into one write), all
// refused: the panel and the working record go back to what the mouse
// holds, not to a value an earlier, unconfirmed change had set; a
// selection refused likewise. Then a change the mouse takes is shown and
// held.
TEST_F(TamskMousePages, RefusedSensitivityChangesShowWhatTheMouseHolds)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    // Taken from the mouse before anything is changed, as the values to which the record and the
    // panel must return.
    const quint16 held1 = held().dpiConfig[1].xValue;
    const int heldIndex = held().dpiIndex;
    mouse->failCommand(0x01);
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2000"));
    dpi->enterPressed(dpi->levelViews[1]);
    // One millisecond lets the write of 2000 go out by itself. 3000 and 4000 then come while it is
    // out, and are the ones that merge.
    h->settle(1);
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("3000"));
    dpi->enterPressed(dpi->levelViews[1]);
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("4000"));
    dpi->enterPressed(dpi->levelViews[1]);
    dpi->levelClicked(true, true, 3);
    h->settle(20000);
    mouse->failCommand(0x01, false);
    EXPECT_EQ(held().dpiConfig[1].xValue, held1);
    // Going back one step at a time would leave 2000 or 3000 here, values that were shown for a
    // while but that the mouse did not take.
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[1].xValue, held1);
    EXPECT_EQ(dpi->levelViews[1]->xyBtn->text(), QString::number(held1));
    EXPECT_EQ(currentTamskMouseStruct().dpiIndex, heldIndex);
    EXPECT_EQ(dpi->currentLevelNum, heldIndex);
    EXPECT_FALSE(dpi->lastError().isEmpty());

    // The earlier refusals must not block later changes. 2500 is a multiple of 50, so it is stored
    // as typed.
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2500"));
    dpi->enterPressed(dpi->levelViews[1]);
    h->settle(3000);
    EXPECT_EQ(held().dpiConfig[1].xValue, 2500);
    EXPECT_EQ(dpi->levelViews[1]->xyBtn->text(), QStringLiteral("2500"));
    page->dismiss();
    h->settle();
}

// A change asked for while a read of the block holds the mouse waits for
// that read and then goes out: it is never refused for the read being out.
// The rows show the change all along, the mouse holds it, nothing is told.
// Each action on the rows, in turn.
TEST_F(TamskMousePages, SensitivityChangeAskedWhileAReadIsOutWaitsItsTurn)
{
    // The actions get the panel as an argument, because it is opened after the table of cases is
    // built.
    struct Case {
        const char *name;
        std::function<void(STamskSensetiveView *)> act;
    };
    const QList<Case> cases{
        {"select a level", [](STamskSensetiveView *dpi) { dpi->levelClicked(true, true, 2); }},
        {"switch a level off", [](STamskSensetiveView *dpi) { dpi->levelClicked(false, false, 4); }},
        {"Enter in a field",
         [](STamskSensetiveView *dpi) {
             dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2500"));
             dpi->enterPressed(dpi->levelViews[1]);
         }},
        {"Enter in the current level's field",
         [](STamskSensetiveView *dpi) {
             // The row is looked up when the case runs: after the first case the current level is
             // 2, not the one the page opened with.
             dpi->levelViews[dpi->currentLevelNum]->xyBtn->setText(QStringLiteral("3000"));
             dpi->enterPressed(dpi->levelViews[dpi->currentLevelNum]);
         }},
        {"the slider", [](STamskSensetiveView *dpi) { dpi->kDPISlider->moveTo(1.0); }},
    };
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A read of the block holds the mouse while the change is asked.
        bool readEnded = false;
        bool writesBeforeReadEnded = false;
        // Starts a read of the block without waiting for it. The callback runs when the read ends
        // and notes whether a write had slipped out before that. It refers to locals of this
        // round, so the round must run the clock past the read's end.
        STamskMouseInOutManager::of()->readConfig([&](const auto &) {
            readEnded = true;
            writesBeforeReadEnded = !writes().isEmpty();
        });
        mouse->clearRecorded();
        QString told;
        auto watch = QObject::connect(dpi, &STamskMousePanel::failed, dpi, [&told](const QString &m) { told = m; });
        // No clock has run since the read was started, so the change is asked for while the read
        // still holds the mouse.
        c.act(dpi);
        h->settle(3000);
        QObject::disconnect(watch);
        EXPECT_TRUE(readEnded);
        EXPECT_FALSE(writesBeforeReadEnded) << "the write went out while the read held the mouse";
        // Together with the check above this pins the order: no write up to the read's end, and at
        // least one after it. A change silently dropped would fail here.
        EXPECT_FALSE(writes().isEmpty());
        EXPECT_TRUE(told.isEmpty()) << told.toStdString();
        const STamskMouseStruct now = held();
        // Compares the whole list of levels, so a read that ends after the change was asked for
        // may not put old values back into the record.
        EXPECT_EQ(currentTamskMouseStruct().fieldBytes(Field::dpiConfig), now.fieldBytes(Field::dpiConfig));
        EXPECT_EQ(currentTamskMouseStruct().dpiIndex, now.dpiIndex);
        EXPECT_EQ(dpi->currentLevelNum, now.dpiIndex);
        ASSERT_EQ(dpi->levelViews.size(), 6);
        // The rows must agree with the mouse for the levels the case did not touch as well.
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(dpi->levelViews[i]->xyBtn->text(), QString::number(now.dpiConfig[std::size_t(i)].xValue));
    }
    page->dismiss();
    h->settle();
}

// A level's DPI the mouse neither answers nor lets be read back: the
// failure is told, and the panel says (drawn over its top) that what the
// mouse holds is not known, until "Read again" reads it: then the panel
// shows what the mouse holds and the notice goes.
TEST_F(TamskMousePages, AWriteNeitherAnsweredNorReadBackIsShownAsUnknownUntilARead)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    h->settle(500);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    // The value shown before the change. It hides the fixture's held() within this test.
    const int held = dpi->levelViews[1]->xyBtn->text().toInt();
    // A picture of the panel without the notice, against which the check below decides whether the
    // message was really painted.
    const QImage before = windowShot(dpi);
    // With writes alone unanswered, the block could be read back and the question settled.
    // Ignoring reads as well is what leaves the mouse's value unknown.
    mouse->ignoreCommand(0x01);
    mouse->ignoreCommand(0x02);
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2500"));
    dpi->enterPressed(dpi->levelViews[1]);
    h->settle(10000);
    EXPECT_EQ(dpi->lastError(), STamskMousePanel::noAnswerText());
    QWidget *notice = dpi->unknownNotice();
    ASSERT_NE(notice, nullptr);
    auto *label = notice->findChild<QLabel *>();
    ASSERT_NE(label, nullptr);
    // The helper returns what is wrong with the drawing, so an empty string means the message can
    // be seen.
    EXPECT_EQ(messageNotDrawn(label, before), QString());
    EXPECT_TRUE(dpi->rect().contains(notice->geometry()));
    // The mouse answers again; Read again.
    mouse->ignoreCommand(0x01, false);
    mouse->ignoreCommand(0x02, false);
    QTest::mouseClick(dpi->readAgainButton(), Qt::LeftButton, {}, dpi->readAgainButton()->rect().center());
    h->settle(5000);
    EXPECT_FALSE(notice->isVisible());
    // The number from before and not 2500: the mouse ignored the write, and the new read says so.
    EXPECT_EQ(dpi->levelViews[1]->xyBtn->text(), QString::number(held));
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[1].xValue, held);
    // The writer keeps track of whether the mouse's content is known, and a successful read makes
    // it known again.
    EXPECT_TRUE(STamskMouseFieldWriter::ofMouse().heldKnown());
    page->dismiss();
    h->settle();
}

// A level's DPI and then a selection, asked in quick succession: each
// write runs to its own end, and the refusal of one puts back only its own
// value, never the other's.
TEST_F(TamskMousePages, TwoSensitivityChangesEndEachOnItsOwn)
{
    // The writes go out as: the level's DPI, the list again with the
    // selection's level, the selection; `refused` names which the mouse
    // refuses (from 1).
    const struct {
        const char *how;
        bool levelsRefused;
        QList<int> refused;
    } cases[] = {{"the levels refused, the selection taken", true, {1, 2}},
                 {"the selection refused, the levels taken", false, {3}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        // The previous case left either the level or the index changed in the mouse, so each case
        // begins with a fresh "Home".
        mouse->setConfigBlock(tamskMouseNamed(QStringLiteral("Home")).toBytes());
        Page *page = openProfilePage();
        ASSERT_NE(page, nullptr);
        STamskMouseFunctionVC *f = openFunctionPage(page, true);
        ASSERT_NE(f, nullptr);
        f->selectFunction(FunctionType::mouseInsensitive);
        auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
        ASSERT_NE(dpi, nullptr);
        const STamskMouseStruct before = held();
        // Makes sure the values asked for below differ from those held. If they were equal, a
        // value put back could not be told from one that was taken.
        ASSERT_NE(before.dpiIndex, 3);
        ASSERT_NE(before.dpiConfig[1].xValue, 2500);
        QStringList told;
        QObject::connect(dpi, &STamskMousePanel::failed, dpi, [&told](const QString &m) { told << m; });
        mouse->clearRecorded();
        // Numbers the write reports from 1. The count matches the writes because each fits one
        // report: 30, 30 and 1 bytes.
        int written = 0;
        const QList<int> refused = c.refused;
        // Decides for each write as it goes out whether the mouse refuses it, by arming a single
        // refusal at that moment. With {1, 2} both lists are refused and the index is taken; with
        // {3} it is the other way round.
        mouse->onOutput = [this, &written, refused](const QByteArray &r) {
            const auto header = PavlinHeader::fromBytes(QByteArrayView(r).sliced(2, 8));
            if (header && header->cmd == 0x01 && refused.contains(++written))
                mouse->failRequests(0x01, 1, EmulatedDevice::RequestFault::Refuse);
        };
        dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2500"));
        dpi->enterPressed(dpi->levelViews[1]);
        // Asked for right after the level's value, with no clock run between, so both changes are
        // under way together.
        dpi->levelClicked(true, true, 3);
        h->settle(20000);
        mouse->onOutput = nullptr;
        mouse->clearFaults();
        // Checked first because the numbering in `refused` means something only if exactly these
        // three writes went out.
        EXPECT_EQ(written, 3);
        // In the first case level 1 keeps its old value while the index moves to 3; in the second,
        // level 1 is 2500 and the index stays. Mouse, record and panel must agree on both.
        const quint16 level1 = c.levelsRefused ? before.dpiConfig[1].xValue : 2500;
        const int index = c.levelsRefused ? 3 : before.dpiIndex;
        EXPECT_EQ(held().dpiConfig[1].xValue, level1);
        EXPECT_EQ(held().dpiIndex, index);
        EXPECT_EQ(currentTamskMouseStruct().dpiConfig[1].xValue, level1);
        EXPECT_EQ(currentTamskMouseStruct().dpiIndex, index);
        EXPECT_EQ(dpi->levelViews[1]->xyBtn->text(), QString::number(level1));
        EXPECT_EQ(dpi->currentLevelNum, index);
        EXPECT_EQ(told.size(), int(c.refused.size())) << told.join(", ").toStdString();
        page->dismiss();
        h->settle();
    }
}

// Every control of the function page, refused by the mouse: the mouse
// keeps its block, the control shows again what the mouse holds, and the
// failure is told once.
TEST_F(TamskMousePages, EveryControlRefusedShowsWhatTheMouseHolds)
{
    STamskMouseStruct stored = tamskMouseNamed(QStringLiteral("Home"));
    // The values are chosen so that each action below asks for something else: 500 against the
    // third rate cell, direction 0 against 1, speed 3 against 9, level 1 against 3. A control that
    // went back can thus be told from one that was refused.
    stored.pollrate = 500;
    stored.wheelDirection = 0;
    stored.wheelSpeed = 3;
    stored.dpiIndex = 1;
    mouse->setConfigBlock(stored.toBytes());
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    // Brings the wanted tab to the front and returns its panel. The getters below run this on each
    // use, so a case may ask for its panel without caring which tab the previous case left open.
    auto panel = [f](FunctionType type) {
        f->selectFunction(type);
        return f->shownPanel();
    };
    auto keys = [&] { return qobject_cast<STamskKeyView *>(panel(FunctionType::mouseKey)); };
    auto dpi = [&] { return qobject_cast<STamskSensetiveView *>(panel(FunctionType::mouseInsensitive)); };
    auto prop = [&] { return qobject_cast<STamskPropertyView *>(panel(FunctionType::mouseProperty)); };
    struct Case {
        const char *control;
        std::function<void()> act;
        // Asked after the refusal; true when the control shows the mouse's value. For cells that
        // exclude each other both are checked, the held one marked and the refused one not.
        std::function<bool()> showsHeld;
    };
    const QList<Case> cases{
        {"polling rate", [&] { prop()->selectMouseView[2]->click(); },
         [&] { return prop()->selectMouseView[1]->isSelec && !prop()->selectMouseView[2]->isSelec; }},
        {"wheel direction", [&] { prop()->selectRollView[1]->click(); },
         [&] { return prop()->selectRollView[0]->isSelec && !prop()->selectRollView[1]->isSelec; }},
        {"wheel speed", [&] { prop()->speedView->onValueChanged(9); },
         [&] { return prop()->speedView->slider->step() == 3; }},
        {"left-hand mode", [&] { keys()->setHandMode(true); },
         [&] { return !keys()->leftModeView->rightSwitch->isOn(); }},
        {"button assignment",
         [&] {
             STamskKeyView *k = keys();
             // Picks the middle button first, as the assignment goes to the marked one.
             QTest::mouseClick(k->mouseKeyArrs[2], Qt::LeftButton);
             k->showCategoryList();
             k->chooseListRow(8);
             k->saveAssignment();
         },
         [&] { return keys()->mouseKeyArrs[2]->title() != L(QStringLiteral("播放/暂停")); }},
        {"DPI level selected", [&] { dpi()->levelClicked(true, true, 3); }, [&] { return dpi()->currentLevelNum == 1; }},
        {"DPI level switched off", [&] { dpi()->levelClicked(false, false, 4); },
         [&] { return dpi()->levelViews[4]->enableBtn->isSelect(); }},
        {"DPI value entered",
         [&] {
             dpi()->levelViews[2]->xyBtn->setText(QStringLiteral("2500"));
             dpi()->enterPressed(dpi()->levelViews[2]);
         },
         [&] { return dpi()->levelViews[2]->xyBtn->text() == QString::number(stored.dpiConfig[2].xValue); }},
        {"DPI slider", [&] { dpi()->kDPISlider->moveTo(1.0); },
         [&] { return dpi()->levelViews[1]->xyBtn->text() == QString::number(stored.dpiConfig[1].xValue); }},
    };
    // Taken once for the whole loop, since no case may change the block.
    const QByteArray before = mouse->configBlock();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QStringList told;
        // Kept so the watches can be cut after each round: the panels live through the loop, while
        // `told` belongs to one round.
        QList<QMetaObject::Connection> watches;
        for (STamskMousePanel *p : f->findChildren<STamskMousePanel *>())
            watches << QObject::connect(p, &STamskMousePanel::failed, p, [&told](const QString &m) { told << m; });
        mouse->failCommand(0x01);
        c.act();
        h->settle(20000);
        mouse->failCommand(0x01, false);
        for (const auto &w : watches)
            QObject::disconnect(w);
        EXPECT_EQ(mouse->configBlock(), before);
        // Calls the getters again, which brings up the control's tab, so the check looks at what a
        // user would see there.
        EXPECT_TRUE(c.showsHeld());
        EXPECT_EQ(told.size(), 1) << "the failure is told once: " << told.join(", ").toStdString();
    }
    page->dismiss();
    h->settle();
}

// A level change out when the page is left, then refused: the working
// record goes back to what the mouse holds without the page, and the page
// opened next shows the mouse's value.
TEST_F(TamskMousePages, RefusalAfterThePageWentPutsTheRecordBack)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    const quint16 held1 = held().dpiConfig[1].xValue;
    // The mouse takes no write: the change ends with its time-out, after
    // the page has gone.
    mouse->ignoreCommand(0x01);
    dpi->levelViews[1]->xyBtn->setText(QStringLiteral("2500"));
    dpi->enterPressed(dpi->levelViews[1]);
    // The panel must really be deleted for the test to mean anything: the record then has to be
    // put right by something that outlives it.
    QPointer<STamskSensetiveView> gone(dpi);
    // Closes the function page only. The profile page stays, and the editor is opened again from
    // it below.
    f->dismiss();
    h->settle(20000);
    EXPECT_TRUE(gone.isNull());
    mouse->ignoreCommand(0x01, false);
    EXPECT_EQ(held().dpiConfig[1].xValue, held1);
    // The record had taken 2500 when the value was entered. If it stayed, the next page would show
    // a DPI the mouse does not have.
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[1].xValue, held1);
    f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    EXPECT_EQ(dpi->levelViews[1]->xyBtn->text(), QString::number(held1));
    page->dismiss();
    h->settle();
}

TEST_F(TamskMousePages, PropertyPanelWritesItsFieldsAndKeepsItsCells)
{
    STamskMouseStruct stored = tamskMouseNamed(QStringLiteral("Home"));
    // A rate without a cell of its own: the three cells stand for 250, 500 and 1000, so the panel
    // has to choose one to mark.
    stored.pollrate = 125;
    mouse->setConfigBlock(stored.toBytes());
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseProperty);
    auto *prop = qobject_cast<STamskPropertyView *>(f->shownPanel());
    ASSERT_NE(prop, nullptr);
    EXPECT_TRUE(prop->selectMouseView[0]->isSelec); // 125 shows the 250 cell
    mouse->clearRecorded();
    // The three changes are made with no clock run between them. The rate goes out at once; wheel
    // direction and speed come while it is out and leave together.
    prop->selectMouseView[1]->click();
    prop->selectRollView[1]->click();
    prop->speedView->onValueChanged(7.9);
    h->settle(5000);
    const auto ranges = writtenRanges();
    // The rate's two bytes at 70 and then the wheel's two at 68. 70 + 2 is 72, so the ranges stay
    // apart although the fields are neighbours.
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].offset, 70u);
    // Low byte first: F4 01 is 0x01F4, which is 500.
    EXPECT_EQ(ranges[0].data, QByteArray::fromHex("F401"));
    EXPECT_EQ(ranges[1].offset, 68u);
    // Direction 1 and speed 7 in one write. The slider's 7.9 is cut to 7, not rounded to 8.
    EXPECT_EQ(ranges[1].data, QByteArray::fromHex("0107"));
    EXPECT_EQ(currentTamskMouseStruct().pollrate, 500);
    EXPECT_EQ(currentTamskMouseStruct().wheelSpeed, 7);
    EXPECT_TRUE(prop->selectMouseView[1]->isSelec);
    for (int i = 0; i < 10; ++i)
        prop->repaint();
    // Three rate cells and two wheel cells, counted as child widgets after ten repaints, so cells
    // added by a paint would show.
    EXPECT_EQ(prop->hzBgView->findChildren<MouseNumView *>().size(), 3);
    EXPECT_EQ(prop->rollBgView->findChildren<MouseNumView *>().size(), 2);
    // A refused write shows a message and the record's value again.
    mouse->failCommand(0x01);
    prop->selectMouseView[2]->click();
    h->settle(10000);
    mouse->failCommand(0x01, false);
    // Back to 500, the rate the mouse took in this session, and not the 125 it started with.
    EXPECT_EQ(currentTamskMouseStruct().pollrate, 500);
    EXPECT_TRUE(prop->selectMouseView[1]->isSelec);
    EXPECT_FALSE(prop->lastError().isEmpty());
    page->dismiss();
    h->settle();
}

// Each field write watches the transfer's owner only while it is out: a
// session of writes, taken and refused, leaves no connection on it.
TEST_F(TamskMousePages, FieldWritesLeaveNoWatchOnTheTransferOwner)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(openFunctionPage(page, true), nullptr);
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    ASSERT_NE(io, nullptr);
    STamskMouseFieldWriter &writer = STamskMouseFieldWriter::ofMouse();
    QList<bool> ended;
    // Writes a polling rate through the writer itself, without a panel: two bytes at 70, low byte
    // first, so 500 goes out as F4 01. The callback notes how each write ended.
    const auto write = [&](quint16 rate) {
        QByteArray bytes;
        bytes.append(char(rate & 0xFF)).append(char(rate >> 8));
        writer.write(bytes, 70, [&](bool ok) { ended << ok; });
    };
    // Two writes to the same field in a row, the second asked for while the first is still out.
    // Each must get its own callback.
    write(500);
    write(1000);
    h->settle(5000);
    mouse->failCommand(0x01);
    write(250);
    h->settle(10000);
    mouse->failCommand(0x01, false);
    write(500);
    h->settle(5000);
    // One result per write and in the order they were asked for. The last one shows that the
    // writer goes on working after the refused 250.
    EXPECT_EQ(ended, (QList<bool>{true, true, false, true}));
    EXPECT_EQ(held().pollrate, 500);
    EXPECT_TRUE(writer.isIdle());
    // disconnect() returns true only if it cut something, so false shows that no connection from
    // the owner's destroyed signal to the writer remained.
    EXPECT_FALSE(QObject::disconnect(io, &QObject::destroyed, &writer, nullptr)) << "a watch was left behind";
    page->dismiss();
    h->settle();
}

// A stored profile is edited in the record only and saved when the function
// page closes; nothing goes to the mouse.
TEST_F(TamskMousePages, StoredProfileEditsPersistAndSendNothing)
{
    STamskMouseStruct office = tamskMouseNamed(QStringLiteral("Office"));
    // Not the lowest rate, so the marked cell checked below shows that the panel took its value
    // from this record.
    office.pollrate = 1000;
    STamskMouseCacheManager::shared().save({office});
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, false, 0);
    ASSERT_NE(f, nullptr);
    // With the flag false, the same panel code changes the record alone.
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    auto *key = qobject_cast<STamskKeyView *>(f->panel(FunctionType::mouseKey));
    key->setHandMode(true);
    QTest::mouseClick(key->mouseKeyArrs[1], Qt::LeftButton);
    key->showCategoryList();
    key->chooseListRow(9); // 禁用
    key->saveAssignment();
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    dpi->levelClicked(true, true, 2); // level 3
    // Halfway through the last third, which runs from 4000 to 12000, so level 3 gets 4000 + 8000 /
    // 2 = 8000.
    dpi->kDPISlider->moveTo(5.0 / 6);
    // Enter in another row's field stores into that row.
    dpi->levelViews[4]->xyBtn->setText(QStringLiteral("30"));
    // 30 is less than one step of 50, so the lowest value, 50, is stored and not 0.
    dpi->enterPressed(dpi->levelViews[4]);
    // Storing into row 4 does not select it: the slider and the title still belong to index 2,
    // shown as "Level 3" because the title counts from 1.
    EXPECT_EQ(dpi->currentLevelNum, 2);
    EXPECT_EQ(dpi->titleDetailLb->text(), QStringLiteral("Level 3"));
    f->selectFunction(FunctionType::mouseProperty);
    auto *prop = qobject_cast<STamskPropertyView *>(f->shownPanel());
    EXPECT_TRUE(prop->selectMouseView[2]->isSelec); // the record's rate
    prop->selectMouseView[0]->click();
    prop->selectRollView[1]->click();
    prop->speedView->onValueChanged(4);
    h->settle(3000);
    // Time has been run on purpose: a write that was merely delayed would have gone out by now.
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    f->backBtn->click();
    h->settle(3000);
    // Closing the editor of a stored profile doesn't read the mouse again either, unlike closing
    // that of its own.
    EXPECT_TRUE(mouse->outputReports().isEmpty());
    const auto list = STamskMouseCacheManager::shared().loadConfigs();
    // The edited profile replaces its old entry; it isn't appended as a second "Office".
    ASSERT_EQ(list.size(), 1);
    const STamskMouseStruct &saved = list[0];
    EXPECT_EQ(Page::nameOf(saved), QStringLiteral("Office"));
    EXPECT_EQ(saved.left_right_swap, 1);
    EXPECT_EQ(saved.keyboardMappings[1].mapping, 0xF3u);
    EXPECT_EQ(saved.dpiIndex, 2);
    EXPECT_EQ(saved.dpiConfig[2].xValue, 8000);
    EXPECT_EQ(saved.dpiConfig[4].xValue, 50);
    EXPECT_EQ(saved.dpiConfig[4].yValue, 50);
    EXPECT_EQ(saved.pollrate, 250);
    EXPECT_EQ(saved.wheelDirection, 1);
    EXPECT_EQ(saved.wheelSpeed, 4);
    page->dismiss();
    h->settle();
}

// A first click into another level's field picks that level and takes
// what is typed; Enter stores it in that level.
TEST_F(TamskMousePages, AFirstClickIntoAnotherLevelsFieldTakesTheTyping)
{
    STamskMouseCacheManager::shared().save({tamskMouseNamed(QStringLiteral("Office"))});
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, false, 0);
    ASSERT_NE(f, nullptr);
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    // Makes level 1 current first, so that the field clicked below belongs to another one.
    dpi->levelClicked(true, true, 1);
    h->window()->activateWindow();
    // A widget has keyboard focus only in an active window, so the focus check below would fail
    // without this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(h->window()));
    QLineEdit *field = dpi->levelViews[3]->xyBtn->inputField;
    // One click has to do two things, select the level and leave the cursor in the field. If
    // selecting rebuilt or refreshed the row, the focus would be lost.
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(8, 8));
    EXPECT_TRUE(field->hasFocus());
    // The typed digits then replace the old number instead of joining it.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("3200"));
    h->settle();
    // The text must still be as typed after time has passed: the change of level may not write the
    // old value back over it. 3200 is a multiple of 50, so Enter stores it unchanged.
    EXPECT_EQ(field->text(), QStringLiteral("3200"));
    QTest::keyClick(field, Qt::Key_Return);
    h->settle();
    EXPECT_EQ(dpi->currentLevelNum, 3);
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[3].xValue, 3200);
    f->backBtn->click();
    h->settle(3000);
    page->dismiss();
    h->settle();
}

// While a panel writes, the mouse goes silent or away: a message, the
// record as it was, and the next write works again.
TEST_F(TamskMousePages, SilenceOrRemovalWhileAPanelWrites)
{
    Page *page = openProfilePage();
    ASSERT_NE(page, nullptr);
    STamskMouseFunctionVC *f = openFunctionPage(page, true);
    ASSERT_NE(f, nullptr);
    // The sensitivity panel: a refused write puts the level's DPI back.
    f->selectFunction(FunctionType::mouseInsensitive);
    auto *dpi = qobject_cast<STamskSensetiveView *>(f->shownPanel());
    ASSERT_NE(dpi, nullptr);
    // The slider acts on the current level, so that level's value is the one to watch.
    const int current = dpi->currentLevelNum;
    const quint16 level = currentTamskMouseStruct().dpiConfig[std::size_t(current)].xValue;
    mouse->failCommand(0x01);
    dpi->kDPISlider->moveTo(1.0);
    h->settle(10000);
    mouse->failCommand(0x01, false);
    EXPECT_EQ(currentTamskMouseStruct().dpiConfig[std::size_t(current)].xValue, level);
    EXPECT_EQ(dpi->levelViews[current]->xyBtn->text(), QString::number(level));
    EXPECT_FALSE(dpi->lastError().isEmpty());

    f->selectFunction(FunctionType::mouseProperty);
    auto *prop = qobject_cast<STamskPropertyView *>(f->shownPanel());
    ASSERT_NE(prop, nullptr);
    const quint16 before = currentTamskMouseStruct().pollrate;
    // Silence instead of a refusal: the write now ends by its time-out, which the long settle
    // below covers.
    mouse->ignoreCommand(0x01);
    prop->selectMouseView[2]->click();
    h->settle(20000);
    mouse->ignoreCommand(0x01, false);
    EXPECT_EQ(currentTamskMouseStruct().pollrate, before);
    EXPECT_FALSE(prop->lastError().isEmpty());
    // An unanswered write must not keep the writer occupied, or the changes after it would wait
    // behind it for good.
    EXPECT_TRUE(STamskMouseFieldWriter::ofMouse().isIdle());
    mouse->clearRecorded();
    prop->selectMouseView[2]->click();
    h->settle(3000);
    // The same click as before, now taken, which shows that neither the panel nor the writer was
    // left stuck.
    EXPECT_EQ(held().pollrate, 1000);

    mouse->ignoreCommand(0x01);
    prop->selectMouseView[0]->click();
    // Enough for the write to go out but not to time out, so the mouse is removed while an answer
    // is still awaited.
    h->settle(200);
    h->unplug(mouse);
    h->settle(5000);
    // The 250 just asked for is dropped, and the record returns to 1000, the last rate the mouse
    // confirmed, although the mouse can no longer be asked.
    EXPECT_EQ(currentTamskMouseStruct().pollrate, 1000);
    EXPECT_TRUE(STamskMouseFieldWriter::ofMouse().isIdle());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}
