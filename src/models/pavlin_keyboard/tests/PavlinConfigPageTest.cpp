// The Pavlin profile page against the emulated keyboard through the real
// hub and the profile store.

#include "PavlinProfilePageFixture.h"

#include "app/ModelRegistry.h"
#include "device/DeviceLine.h"
#include "device/KDeviceManager.h"
#include "kit/KCustomAlertView.h"
#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"
#include "kit/PopTableView.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "models/pavlin_keyboard/PavlinConfigVC.h"
#include "models/pavlin_keyboard/PavlinFunctionVC.h"
#include "platform/Localizer.h"

#include <memory>

namespace {

class PavlinConfigPageTest : public PavlinPageTest
{
protected:
    void TearDown() override
    {
        page.reset();
        PavlinPageTest::TearDown();
    }
    // The keyboard holds `onKeyboard`; the page is opened and has read it.
    void open(const KeyboardMappingInfo &onKeyboard)
    {
        keyboard->setConfigBlock(onKeyboard.toBytes());
        page = std::make_unique<PavlinConfigVC>();
        page->resize(1100, 720);
        page->show();
        settle(1000);
        ASSERT_FALSE(page->isReading());
        keyboard->clearRecorded();
    }
    KeyboardMappingInfo onKeyboard() const { return *KeyboardMappingInfo::fromBytes(keyboard->configBlock()); }
    // Indexes of the packets with command `cmd`, in sending order.
    QList<int> positionsOf(quint8 cmd) const
    {
        QList<int> out;
        const QList<QByteArray> all = packets();
        for (int i = 0; i < all.size(); ++i)
            if (quint8(all.at(i).at(0)) == cmd)
                out.append(i);
        return out;
    }
    void answerDeleteQuestion(bool confirm)
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        confirm ? alert->confirmAction() : alert->cancelAction();
        settle();
    }

    std::unique_ptr<PavlinConfigVC> page;
};

// The keyboard's profile, or the placeholder when its block carries no
// valid profile, over the stored profiles in store order.
TEST_F(PavlinConfigPageTest, ShowsTheKeyboardsProfileOverTheStoredOnes)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B")), profile(QStringLiteral("C"))});
    const struct {
        const char *name;
        KeyboardMappingInfo onKeyboard;
        QString shown;
    } cases[] = {
        {"valid profile", profile(QStringLiteral("Work")), QStringLiteral("Work")},
        {"no valid flag", profile(QStringLiteral("Work"), 0), emptyProfileWord()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.onKeyboard);
        ASSERT_EQ(page->currentRows.size(), 1);
        EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), c.shown);
        EXPECT_EQ(page->currentTbView->datas, QList<QByteArray>{page->currentRows.first().profileName});
        EXPECT_EQ(page->configTbView->datas.size(), 2);
        EXPECT_EQ(PavlinConfigVC::nameOf(page->listRows.at(1)), QStringLiteral("C"));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    }
}

// A read that fails (error reply, silence) hides the overlay, says so and
// leaves the rows alone.
TEST_F(PavlinConfigPageTest, AFailedReadSaysSoAndKeepsTheRows)
{
    open(profile(QStringLiteral("Work")));
    for (const bool silent : {false, true}) {
        SCOPED_TRACE(silent);
        toasts.clear();
        silent ? keyboard->ignoreCommand(0x02) : keyboard->failCommand(0x02);
        page->readCurrentConfig();
        settle(20000);
        EXPECT_FALSE(page->isReading());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_TRUE(toasts.first().startsWith(L(PavlinConfigVC::readFailedText())));
        EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("Work"));
        keyboard->ignoreCommand(0x02, false);
        keyboard->failCommand(0x02, false);
    }
}

// Creating a profile files the keyboard's real profile (not the
// placeholder), shows the new one at once, writes it as the whole block,
// then erases the light area (0D 00 01 00 00 00 00 00) and writes a zero
// theme of 276 colour bytes, 273 on the K_Xbox edition.
TEST_F(PavlinConfigPageTest, CreateWritesTheBlockThenAZeroTheme)
{
    const struct {
        const char *name;
        KeyboardMappingInfo before;
        PavlinType edition;
        int colourBytes;
        QStringList stored;
    } cases[] = {
        {"over a real profile", profile(QStringLiteral("A")), PavlinType::K_UK, 276, {QStringLiteral("A")}},
        {"over the placeholder", profile(QStringLiteral("A"), 0), PavlinType::K_Xbox, 273, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyBoardType::shared().type = c.edition;
        KeyboardMappingInfo before = c.before;
        before.volumeLv = 4;
        open(before);
        keyboard->setColourBlock(QByteArray(286, '\x55'));
        page->createProfile(QStringLiteral("New"));
        EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("New"));
        EXPECT_TRUE(headersOf(0x01).isEmpty()) << "written only 0.1 s later";
        EXPECT_EQ(storedNames(), c.stored);
        settle(1000);

        KeyboardMappingInfo want = profile(QStringLiteral("New"));
        want.volumeLv = 4;
        EXPECT_EQ(keyboard->configBlock(), want.toBytes());
        const QList<int> erase = positionsOf(0x0D);
        ASSERT_EQ(erase.size(), 1);
        EXPECT_EQ(packets().at(erase.first()), hexBytes("0D 00 01 00 00 00 00 00"));
        EXPECT_GT(erase.first(), positionsOf(0x01).last());
        EXPECT_EQ(keyboard->colourBlock().left(10 + c.colourBytes),
                  hexBytes("64 01 00 05 64 00 00 00 00") + QByteArray(c.colourBytes, '\0') + hexBytes("01"));
        EXPECT_EQ(KData::shared().configName, QStringLiteral("New"));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        page.reset();
    }
}

// The page's key-report switches, as it reads the keyboard and as it writes
// a new profile, go to the page's keyboard in a turn of that keyboard's
// line, ahead of the read or write they go with: asked while another
// family's turn is out on the keyboard, nothing goes until that turn ends,
// though the card shown turns to a SNorrow beside meanwhile; then the
// switch goes to the Pavlin, then its read or write. The SNorrow is sent
// nothing.
TEST_F(PavlinConfigPageTest, ItsKeyReportSwitchesGoToItsKeyboardInTurnAheadOfTheirRequests)
{
    ModelRegistry::find(DeviceType::PavlinKeyBoard)->attachToHub(hub);
    const struct {
        const char *name;
        std::function<void(PavlinConfigVC &)> ask;
        quint8 request;
    } rows[] = {
        {"as it reads", [](PavlinConfigVC &p) { p.readCurrentConfig(); }, 0x02},
        {"as it writes a new profile", [](PavlinConfigVC &p) { p.createProfile(QStringLiteral("New")); }, 0x01},
    };
    HidDeviceInfo info = record(0x203A);
    info.systemHandle = QStringLiteral("emulated-beside");
    auto *beside = plug(std::make_unique<EmulatedSNorrowKeyboard>(info));
    const std::shared_ptr<PavlinKBDevice> pavlin = hub.connectedPavlinKBDevice;
    const std::shared_ptr<PavlinKBDevice> sNorrow =
        hub.entryObjectAs<PavlinKBDevice>(KDeviceManager::shared().devices.last().connectedPavlinDevice.data());
    ASSERT_TRUE(sNorrow);
    const DeviceType kindBefore = KDeviceManager::shared().connectedDevice;
    const std::shared_ptr<DeviceLine> line = hub.line(pavlin->deviceId());
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        hub.connectedPavlinKBDevice = pavlin;
        KDeviceManager::shared().connectedDevice = DeviceType::PavlinKeyBoard;
        open(profile(QStringLiteral("A")));
        beside->clearRecorded();
        const DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [](DeviceLine::Turn) {});
        row.ask(*page);
        settle(300);
        // The card shown turns to the SNorrow while they wait.
        KDeviceManager::shared().connectedDevice = DeviceType::S_NorrowKeyBoard;
        hub.connectedPavlinKBDevice = sNorrow;
        settle(2000);
        EXPECT_TRUE(packets().isEmpty()) << "written while another family's turn was out";
        line->end(other);
        settle(3000);
        const QList<int> switches = positionsOf(0x08);
        const QList<int> requests = positionsOf(row.request);
        ASSERT_FALSE(switches.isEmpty());
        ASSERT_FALSE(requests.isEmpty());
        EXPECT_EQ(packets().at(switches.first()).at(1), '\0') << "not the off switch";
        EXPECT_LT(switches.first(), requests.first());
        EXPECT_TRUE(beside->outputReports().isEmpty())
            << "the keyboard beside was sent " << beside->outputReports().size() << " reports, the first "
            << (beside->outputReports().isEmpty() ? "" : beside->outputReports().first().toHex().left(40).constData());
        EXPECT_TRUE(line->isFree());
        page.reset();
    }
    hub.connectedPavlinKBDevice = pavlin;
    KDeviceManager::shared().connectedDevice = kindBefore;
    unplug(beside);
}

// A create whose block the keyboard refuses ends the overlay, says so and
// reads the keyboard again: the page shows what the keyboard holds.
TEST_F(PavlinConfigPageTest, AFailedCreateReadsTheKeyboardAgain)
{
    open(profile(QStringLiteral("A")));
    keyboard->failCommand(0x01);
    page->createProfile(QStringLiteral("New"));
    settle(2000);
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    EXPECT_TRUE(toasts.first().startsWith(L(PavlinConfigVC::writeFailedText())));
    EXPECT_TRUE(positionsOf(0x0D).isEmpty()) << "no light reset after a failed write";
    EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("A"));
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("A")}) << "the filed profile is kept";
}

// Renaming the keyboard's profile sends its name as the block's name field
// (32 bytes UTF-16 big-endian) with 0xA4; the store is not touched.
TEST_F(PavlinConfigPageTest, RenameWritesTheNameFieldAsUtf16BigEndian)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("Work"))});
    open(profile(QStringLiteral("Work")));
    int ended = 0;
    QObject::connect(page.get(), &PavlinConfigVC::writeEnded, [&](bool ok) { ended += ok ? 1 : 100; });
    page->renameCurrent(QStringLiteral("游戏"));
    settle(100);
    const QByteArray field = GlobalTool::utf16BigEndianBytes(QStringLiteral("游戏"), 32);
    ASSERT_EQ(headersOf(0xA4).size(), 1);
    EXPECT_EQ(packets().first(), hexBytes("A4 00 20 00 04 00 00 00") + field);
    EXPECT_EQ(keyboard->profileName(), field);
    EXPECT_EQ(onKeyboard().profileName, field);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("游戏"));
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Work")});

    // Refused: said, and the keyboard's profile read again.
    keyboard->failCommand(0xA4);
    keyboard->clearRecorded();
    page->renameCurrent(QStringLiteral("Other"));
    settle(1000);
    EXPECT_EQ(ended, 101);
    EXPECT_FALSE(headersOf(0x02).isEmpty());
    EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("游戏"));
}

// A copy is named with "副本"; a name the store holds, or one longer than
// the keyboard's 16-unit field, is refused with a message.
TEST_F(PavlinConfigPageTest, CopiesAreRefusedWhenTakenOrTooLong)
{
    open(profile(QStringLiteral("Work")));
    const QString copy = PavlinConfigVC::copyName(profile(QStringLiteral("Work")));
    const QString longName(16 - L(QStringLiteral("副本")).size() + 1, QLatin1Char('L'));
    const struct {
        const char *name;
        QString source;
        QStringList storedAfter;
        QString toast;
    } cases[] = {
        {"first copy", QStringLiteral("Work"), {copy}, QString()},
        {"second copy", QStringLiteral("Work"), {copy}, L(QStringLiteral("已经存在"))},
        {"too long", longName, {copy}, L(QStringLiteral("文件名过长"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        page->copyProfile(profile(c.source));
        EXPECT_EQ(storedNames(), c.storedAfter);
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
    }
    EXPECT_TRUE(packets().isEmpty());
}

// Remove files the keyboard's profile into the list, delete (once
// confirmed) does not; both write the blank profile, with the keyboard's
// volume level, and show the placeholder.
TEST_F(PavlinConfigPageTest, RemoveAndDeleteLeaveABlankProfile)
{
    const struct {
        const char *name;
        int menu;
        QStringList stored;
    } cases[] = {{"remove", 2, {QStringLiteral("Work")}}, {"delete", 3, {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardProfileStore::pavlin().saveConfigs({});
        KeyboardMappingInfo work = profile(QStringLiteral("Work"));
        work.volumeLv = 5;
        open(work);
        page->handleCurrentMenu(c.menu);
        if (c.menu == 3) {
            settle();
            EXPECT_TRUE(packets().isEmpty()) << "nothing before the answer";
            answerDeleteQuestion(true);
        }
        settle(1000);
        KeyboardMappingInfo blank = PavlinConfigVC::blankProfile();
        blank.volumeLv = 5;
        EXPECT_EQ(keyboard->configBlock(), blank.toBytes());
        EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), emptyProfileWord());
        EXPECT_EQ(storedNames(), c.stored);
        EXPECT_TRUE(KData::shared().configName.isEmpty());
        page.reset();
    }

    // A cancelled delete changes nothing.
    open(profile(QStringLiteral("Work")));
    page->handleCurrentMenu(3);
    answerDeleteQuestion(false);
    settle(1000);
    EXPECT_TRUE(packets().isEmpty());
    EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("Work"));
}

// Applying a stored profile files the keyboard's and writes the chosen one;
// the chosen one leaves the list only once the keyboard has acknowledged
// the whole block. A failed apply keeps it listed and reads the keyboard
// again.
TEST_F(PavlinConfigPageTest, ApplyMovesTheProfileOnlyOnceAcknowledged)
{
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused);
        KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B"))});
        KeyboardMappingInfo a = profile(QStringLiteral("A"));
        a.volumeLv = 3;
        open(a);
        keyboard->failCommand(0x01, refused);
        page->handleListMenu(0, 0);
        EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("B"));
        EXPECT_TRUE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
        settle(2000);
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        if (!refused) {
            KeyboardMappingInfo b = profile(QStringLiteral("B"));
            b.volumeLv = 3;
            EXPECT_EQ(keyboard->configBlock(), b.toBytes());
            EXPECT_EQ(storedNames(), QStringList{QStringLiteral("A")});
        } else {
            EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("A")}));
            EXPECT_FALSE(headersOf(0x02).isEmpty());
            EXPECT_EQ(PavlinConfigVC::nameOf(page->currentRows.first()), QStringLiteral("A"));
            EXPECT_EQ(page->listRows.size(), 2);
        }
        keyboard->failCommand(0x01, false);
        page.reset();
    }
}

// A write refused after its page went is still the keyboard's: it ends,
// its failure is told once over the page shown, and the keyboard keeps
// what it held.
TEST_F(PavlinConfigPageTest, AWriteRefusedAfterThePageWentIsToldOnce)
{
    const struct {
        const char *name;
        quint8 cmd;
        std::function<void(PavlinConfigVC &)> act;
    } cases[] = {
        {"remove", 0x01, [](PavlinConfigVC &p) { p.handleCurrentMenu(2); }},
        {"rename", 0xA4, [](PavlinConfigVC &p) { p.renameCurrent(QStringLiteral("Other")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(profile(QStringLiteral("Work")));
        const QByteArray held = keyboard->configBlock();
        keyboard->failRequests(c.cmd, 1, EmulatedDevice::RequestFault::Refuse, 500);
        c.act(*page);
        page.reset();
        toasts.clear();
        settle(2000);
        ASSERT_EQ(toasts.size(), 1);
        EXPECT_TRUE(toasts.first().startsWith(L(PavlinConfigVC::writeFailedText())));
        EXPECT_EQ(keyboard->configBlock(), held);
    }
}

// Applying over the placeholder files nothing into the list.
TEST_F(PavlinConfigPageTest, ApplyOverThePlaceholderFilesNothing)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B"))});
    open(profile(QStringLiteral("A"), 0));
    page->handleListMenu(0, 0);
    settle(2000);
    EXPECT_TRUE(storedNames().isEmpty());
    EXPECT_EQ(nameOf(onKeyboard()), QStringLiteral("B"));
}

// Stored list: a rename moves the profile to the end under its new name, a
// confirmed delete removes it; stored profiles named exactly "Null" or
// "空" are dropped when the page loads.
TEST_F(PavlinConfigPageTest, ListRenameDeleteAndLoadTimeCleanUp)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("Null")), profile(QStringLiteral("B")),
                                                profile(QStringLiteral("空")), profile(QStringLiteral("C")),
                                                profile(QStringLiteral("D"))});
    open(profile(QStringLiteral("A")));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}));
    page->renameListRow(0, QStringLiteral("E"));
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
    page->handleListMenu(3, 1);
    answerDeleteQuestion(true);
    EXPECT_EQ(storedNames(), (QStringList{QStringLiteral("C"), QStringLiteral("E")}));
    EXPECT_TRUE(packets().isEmpty());
}

// The current row opens the UK page except on the K_Xbox and K_Blue
// editions; a list row opens it only on K_UK. Closing the page reads the
// keyboard again (its own profile) or saves the edited stored profile.
TEST_F(PavlinConfigPageTest, EditionRoutingAndClosingTheFunctionPage)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B"))});
    const struct {
        PavlinType edition;
        bool currentRow;
        bool uk;
    } cases[] = {
        {PavlinType::K_Xbox, true, false}, {PavlinType::K_Blue, true, false}, {PavlinType::K_UK, true, true},
        {PavlinType::K_Germany, true, true}, {PavlinType::K_UK, false, true}, {PavlinType::K_Xbox, false, false},
        {PavlinType::K_Germany, false, false},
    };
    open(profile(QStringLiteral("A")));
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.edition) << (c.currentRow ? " current" : " list"));
        KeyBoardType::shared().type = c.edition;
        if (c.currentRow)
            page->handleCurrentTableClick(true, 0, {}, 0);
        else
            page->handleListTableClick(true, 0, {}, 0);
        settle();
        auto *function = qobject_cast<PavlinFunctionVC *>(page->currentChildViewController.data());
        ASSERT_NE(function, nullptr);
        EXPECT_EQ(function->isUK(), c.uk);
        EXPECT_EQ(KSaveKeyData::shared().isNeedSync, c.currentRow);
        EXPECT_EQ(PavlinConfigVC::nameOf(function->configModel()), c.currentRow ? QStringLiteral("A") : QStringLiteral("B"));

        // An edit of the profile on the function page, then back.
        KSaveKeyData::shared().currentPavlinKbConfig.fnLock = 1;
        keyboard->clearRecorded();
        function->back();
        settle(1000);
        EXPECT_EQ(page->currentChildViewController, nullptr);
        EXPECT_EQ(headersOf(0x02).isEmpty(), !c.currentRow);
        EXPECT_EQ(KeyboardProfileStore::pavlin().loadConfigs().first().fnLock, c.currentRow ? 0 : 1);
        KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B"))});
        page->reloadList();
    }
}

// The list menu sits next to its row, or on the list's bottom when the
// click was within 102 points of the page's bottom edge.
TEST_F(PavlinConfigPageTest, ListMenuFollowsItsRowOrSitsOnTheListsBottom)
{
    KeyboardProfileStore::pavlin().saveConfigs({profile(QStringLiteral("B")), profile(QStringLiteral("C"))});
    open(profile(QStringLiteral("A")));
    const QRect list = page->configTbView->geometry();
    page->showListMenu(1, QPointF(600, 300), 10);
    EXPECT_EQ(page->popTb->geometry(), QRect(list.right() + 6, list.top() + 52 - 10, 120, 120));
    page->showListMenu(1, QPointF(600, page->height() - 50), 0);
    EXPECT_EQ(page->popTb->geometry().bottom(), list.bottom());
    EXPECT_TRUE(page->popTb->isVisible());
    page->handleListMenu(2, 1);
    EXPECT_FALSE(page->popTb->isVisible());
}

} // namespace
