// The SNorrow keyboard's profile page against the emulated keyboard: what
// it shows, the profile moves and their blocks on the keyboard and in the
// store, the rename and copy rules, failures and silence in each wait, the
// menu's placement and the way to the function page and back.

#include "SNorrowKBPagesFixture.h"

#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBConfigVC.h"

#include "kit/ConfigTableView.h"
#include "kit/KCustomAlertView.h"
#include "kit/PopTableView.h"
#include "platform/Localizer.h"

#include <QPointer>

#include <functional>

namespace {

class SNorrowProfilePage : public SNorrowPagesTest
{
protected:
    // Plugs the keyboard holding `held` and opens the page from the card.
    SNorrowKBConfigVC *open(const KeyboardMappingInfo &held)
    {
        keyboard->setConfigBlock(held.toBytes());
        plug();
        SNorrowKBConfigVC *page = openFromCard<SNorrowKBConfigVC>(&RootConfigView::configBtn1);
        if (page)
            h->settle(2000);
        return page;
    }
    static QStringList namesOf(const QList<KeyboardMappingInfo> &rows)
    {
        QStringList names;
        for (const KeyboardMappingInfo &p : rows)
            names.append(nameOf(p));
        return names;
    }
    KeyboardMappingInfo onKeyboard() const
    {
        return KeyboardMappingInfo::fromBytes(keyboard->configBlock()).value_or(KeyboardMappingInfo{});
    }
    void confirmAlert(QWidget *page, bool confirm)
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_NE(alert, nullptr);
        confirm ? alert->confirmAction() : alert->cancelAction();
        h->settle(100);
    }
};

TEST_F(SNorrowProfilePage, TheCardOpensThePageWhichShowsTheKeyboardsProfileAndCleansTheStore)
{
    struct Case {
        const char *name;
        quint32 flag;
        QString current;
    };
    const Case cases[] = {
        {"valid profile", KeyboardMappingInfo::storedFlag, QStringLiteral("Gaming")},
        {"no valid flag", 0, L(QStringLiteral("空"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardProfileStore::sNorrow().saveConfigs(
            {profile(QStringLiteral("Null")), profile(QStringLiteral("Office")), profile(QStringLiteral("空"))});
        SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming"), c.flag));
        ASSERT_NE(page, nullptr);
        EXPECT_FALSE(page->isBusy());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(namesOf(page->currentRows), QStringList{c.current});
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});
        EXPECT_EQ(namesOf(page->listRows), QStringList{QStringLiteral("Office")});
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// A new profile: the default record with the default key map by position
// and the valid flag, written whole, then the custom-colour erase.
TEST_F(SNorrowProfilePage, CreateWritesTheNewProfileThenTheErase)
{
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    keyboard->clearRecorded();
    page->createProfile(QStringLiteral("New"));
    h->settle(2000);

    const QByteArray block = keyboard->configBlock();
    ASSERT_EQ(block.size(), 1532);
    EXPECT_EQ(block, SNorrowKBConfigVC::newProfile(QStringLiteral("New")).toBytes());
    const KeyboardMappingInfo held = onKeyboard();
    EXPECT_EQ(held.flag, 0x20200902u);
    EXPECT_EQ(nameOf(held), QStringLiteral("New"));
    // Key A (matrix index 12) and Z (37) carry their usages; the three
    // entries after the 117 matrix positions are empty.
    EXPECT_EQ(held.keyboardMappings[12].keyCode, 0x04u);
    EXPECT_EQ(held.keyboardMappings[37].keyCode, 0x1Du);
    for (int i = 117; i < 120; ++i)
        EXPECT_EQ(held.keyboardMappings[i].keyCode, 0u) << i;
    // The lighting of a new profile, theme by theme.
    EXPECT_EQ(block.mid(1488).toHex(' '),
              QByteArray("ff 01 ff a5 00 ff 03 ff 03 00 ff 03 01 ff a5 00 ff 03 01 ff a5 00 ff 03 01 00 00 00 ff a5 00 "
                         "ff 03 64 01 00 00 00 ff a5 00 00 00 00"));

    const auto sent = packets();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(keyboard->outputReports().last().mid(2, 8), QByteArray::fromHex("0D00010000000000"));
    EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("New")});
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Gaming")});
    EXPECT_EQ(KData::shared().configName, QStringLiteral("New"));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());

    // The stored profiles survive a restart of the program.
    KeyboardProfileStore reopened(SNorrowKBConfigManager::shared().userDefaultsKey());
    ASSERT_EQ(reopened.loadConfigs().size(), 1);
    EXPECT_EQ(nameOf(reopened.loadConfigs().first()), QStringLiteral("Gaming"));
}

TEST_F(SNorrowProfilePage, EnableSwapsTheKeyboardsProfileWithTheChosenOne)
{
    KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office"))});
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    page->handleListMenu(0, 0);
    h->settle(2000);
    EXPECT_EQ(nameOf(onKeyboard()), QStringLiteral("Office"));
    EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("Office")});
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Gaming")});
    EXPECT_EQ(namesOf(page->listRows), QStringList{QStringLiteral("Gaming")});
    EXPECT_EQ(keyboard->outputReports().last().mid(2, 8), QByteArray::fromHex("0D00010000000000"));
}

// A profile applied, made or removed, the page gone before the keyboard's
// answer: the keyboard's profile is filed (and the applied one taken out of
// the list) and its colour area erased after the write all the same.
TEST_F(SNorrowProfilePage, ASwitchEndedAfterThePageWentIsFiled)
{
    struct Case {
        const char *name;
        std::function<void(SNorrowKBConfigVC *)> act;
        QStringList stored;
        QString held; // the keyboard's profile afterwards (the blank one: none)
    };
    const QList<Case> cases = {
        {"enable", [](SNorrowKBConfigVC *p) { p->applyListRow(0); }, {QStringLiteral("Gaming")},
         QStringLiteral("Office")},
        {"create", [](SNorrowKBConfigVC *p) { p->createProfile(QStringLiteral("New")); },
         {QStringLiteral("Office"), QStringLiteral("Gaming")}, QStringLiteral("New")},
        {"remove", [](SNorrowKBConfigVC *p) { p->removeCurrent(); },
         {QStringLiteral("Office"), QStringLiteral("Gaming")}, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office"))});
        QPointer<SNorrowKBConfigVC> page = open(profile(QStringLiteral("Gaming")));
        ASSERT_NE(page, nullptr);
        keyboard->clearRecorded();
        c.act(page);
        delete page.data();
        h->settle(2000);
        EXPECT_EQ(storedNames(), c.stored);
        if (c.held.isEmpty())
            continue; // the blank profile: nothing erased after it
        EXPECT_EQ(nameOf(onKeyboard()), c.held);
        EXPECT_EQ(keyboard->outputReports().last().mid(2, 8), QByteArray::fromHex("0D00010000000000"))
            << "the colour area erased after the write";
    }
}

// Every profile write the keyboard refuses, never answers, or loses the
// keyboard during keeps the previous current row, the store and the
// profile name exactly as they were, says what happened, and takes the
// overlay down. Nothing moves into or out of the store before the keyboard
// acknowledged.
TEST_F(SNorrowProfilePage, ARefusedSilentOrInterruptedWriteChangesNothing)
{
    enum class Fault { ErrorReply, Silence, Removal };
    enum class Action { Create, Enable, Remove, Delete, Rename };
    const struct {
        Fault fault;
        const char *name;
    } faults[] = {{Fault::ErrorReply, "error reply"}, {Fault::Silence, "silence"}, {Fault::Removal, "removal"}};
    const struct {
        Action action;
        const char *name;
        quint8 cmd;
        QString failed;
    } actions[] = {
        {Action::Create, "create", 0x01, SNorrowKBConfigVC::writeFailedText()},
        {Action::Enable, "enable", 0x01, SNorrowKBConfigVC::writeFailedText()},
        {Action::Remove, "remove", 0x01, SNorrowKBConfigVC::writeFailedText()},
        {Action::Delete, "delete", 0x01, SNorrowKBConfigVC::writeFailedText()},
        {Action::Rename, "rename", 0xA4, SNorrowKBConfigVC::nameWriteFailedText()},
    };
    for (const auto &f : faults) {
        for (const auto &a : actions) {
            SCOPED_TRACE(testing::Message() << a.name << ", " << f.name);
            KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office"))});
            QPointer<SNorrowKBConfigVC> page = open(profile(QStringLiteral("Gaming")));
            ASSERT_NE(page, nullptr);
            const QByteArray held = keyboard->configBlock();
            KData::shared().configName = QStringLiteral("Gaming");
            toasts.clear();
            keyboard->clearRecorded();
            f.fault == Fault::ErrorReply ? keyboard->failCommand(a.cmd) : keyboard->ignoreCommand(a.cmd);
            QList<bool> ends;
            QObject::connect(page, &SNorrowKBConfigVC::writeEnded, page, [&](bool ok) { ends.append(ok); });
            switch (a.action) {
            case Action::Create: page->createProfile(QStringLiteral("New")); break;
            case Action::Enable: page->handleListMenu(0, 0); break;
            case Action::Remove: page->handleCurrentMenu(2); break;
            case Action::Delete:
                page->handleCurrentMenu(3);
                confirmAlert(page, true);
                break;
            case Action::Rename: page->renameCurrent(QStringLiteral("Renamed")); break;
            }
            h->settle(100);
            // The keyboard got the write and the page waits under the overlay.
            EXPECT_FALSE(packetsOf(a.cmd).isEmpty());
            if (f.fault == Fault::Removal) {
                EXPECT_TRUE(page->isBusy());
                h->unplug(keyboard);
            }
            h->settle(12000);

            EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});
            EXPECT_EQ(KData::shared().configName, QStringLiteral("Gaming"));
            EXPECT_FALSE(Hud::shared()->isLoadingVisible());
            EXPECT_TRUE(packetsOf(0x0D).isEmpty());
            if (f.fault != Fault::Removal)
                EXPECT_EQ(keyboard->configBlock(), held);
            // Removing the keyboard closes its pages; the store and the name
            // are what must hold then.
            if (page) {
                EXPECT_EQ(ends, QList<bool>{false});
                EXPECT_FALSE(page->isBusy());
                EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("Gaming")});
                EXPECT_EQ(namesOf(page->listRows), QStringList{QStringLiteral("Office")});
                EXPECT_EQ(toasts, QStringList{L(f.fault == Fault::Removal ? SNorrowKBConfigVC::keyboardGoneText()
                                                                        : a.failed)});
                page->dismiss();
                h->settle();
            }
            keyboard->failCommand(a.cmd, false);
            keyboard->ignoreCommand(a.cmd, false);
            if (f.fault != Fault::Removal)
                h->unplug(keyboard);
            h->settle();
            keyboard->clearRecorded();
        }
    }
}

// Silence in the waits of a read (the key-report switch, a block read, the
// accessory block read before the function page) ends the read with the
// overlay down and the rows as they were.
TEST_F(SNorrowProfilePage, SilenceInEachReadWaitEndsIt)
{
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    for (const quint8 cmd : {quint8(0x08), quint8(0x02)}) {
        SCOPED_TRACE(int(cmd));
        keyboard->ignoreCommand(cmd);
        QStringList failures;
        QObject::connect(page, &SNorrowKBConfigVC::readFailed, page, [&](const QString &r) { failures.append(r); });
        page->readKeyboardConfig();
        h->settle(12000);
        EXPECT_EQ(failures.size(), 1);
        EXPECT_FALSE(page->isBusy());
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
        EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("Gaming")});
        QObject::disconnect(page, &SNorrowKBConfigVC::readFailed, page, nullptr);
        keyboard->ignoreCommand(cmd, false);
    }
    // (The profile read again first: the function page edits what the
    // keyboard holds.)
    page->readKeyboardConfig();
    h->settle(2000);
    keyboard->ignoreCommand(0x11);
    toasts.clear();
    page->handleCurrentTableClick(true, 0, {}, 0);
    h->settle(12000);
    EXPECT_EQ(page->currentChildViewController, nullptr);
    EXPECT_TRUE(toasts.contains(L(SNorrowKBConfigVC::accessoryReadFailedText())));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

// Remove files the keyboard's profile and writes the blank one; delete asks
// first and writes the blank one only. Both in 0x01 chunks with sum 0.
TEST_F(SNorrowProfilePage, RemoveAndDeleteWriteTheBlankProfile)
{
    struct Case {
        const char *name;
        int item;
        QStringList stored;
    };
    const Case cases[] = {{"remove", 2, {QStringLiteral("Gaming")}}, {"delete", 3, {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeyboardProfileStore::sNorrow().saveConfigs({});
        SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
        ASSERT_NE(page, nullptr);
        keyboard->clearRecorded();
        page->handleCurrentMenu(c.item);
        h->settle(100);
        if (c.item == 3) {
            EXPECT_TRUE(packets().isEmpty());
            confirmAlert(page, true);
        }
        h->settle(2000);
        EXPECT_EQ(keyboard->configBlock(), SNorrowKBConfigVC::blankProfile().toBytes());
        const auto writes = packetsOf(0x01);
        ASSERT_EQ(writes.size(), (1532 + 53) / 54);
        for (const auto &w : writes)
            EXPECT_EQ(w.sum, 0);
        EXPECT_TRUE(packetsOf(0x08).isEmpty());
        EXPECT_TRUE(packetsOf(0x0D).isEmpty());
        EXPECT_EQ(namesOf(page->currentRows), QStringList{L(QStringLiteral("空"))});
        EXPECT_EQ(storedNames(), c.stored);
        EXPECT_TRUE(KData::shared().configName.isEmpty());
        page->dismiss();
        h->settle();
        h->unplug(keyboard);
        h->settle();
    }
}

// Rename of the keyboard's profile writes the 32-byte UTF-16 big-endian
// name field at offset 4 (0xA4), the row takes the name once written, and
// the store is left alone.
TEST_F(SNorrowProfilePage, RenameWritesTheNameFieldOnly)
{
    KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office"))});
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    keyboard->clearRecorded();
    page->renameCurrent(QStringLiteral("游戏A"));
    h->settle(1000);
    const auto renames = packetsOf(0xA4);
    ASSERT_EQ(renames.size(), 1);
    EXPECT_EQ(renames.first().offset, 4u);
    EXPECT_EQ(renames.first().len, 32);
    EXPECT_EQ(renames.first().data, QByteArray::fromHex("6E38620F0041").leftJustified(32, '\0'));
    EXPECT_EQ(nameOf(onKeyboard()), QStringLiteral("游戏A"));
    EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("游戏A")});
    EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});

    EXPECT_EQ(KData::shared().configName, QStringLiteral("游戏A"));
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
}

TEST_F(SNorrowProfilePage, CopyAppendsTheCopyWordAndRefusesDuplicatesAndLongNames)
{
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    const QString copy = QStringLiteral("Gaming") + L(QStringLiteral("副本"));
    struct Case {
        const char *name;
        KeyboardMappingInfo source;
        QStringList stored;
        QString toast;
    };
    const Case cases[] = {
        {"first copy", page->currentRows.first(), {copy}, {}},
        {"second copy", page->currentRows.first(), {copy}, L(QStringLiteral("已经存在"))},
        {"name over 32 bytes", profile(QStringLiteral("ABCDEFGHIJKLMNOP")), {copy}, L(QStringLiteral("文件名过长"))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        toasts.clear();
        page->copyProfile(c.source);
        h->settle(100);
        EXPECT_EQ(storedNames(), c.stored);
        EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList{} : QStringList{c.toast});
    }
}

// The list menu sits next to its row, moved up by the scroll offset, unless
// the click was at most 102 points above the page's bottom: then its bottom
// is on the list's bottom.
TEST_F(SNorrowProfilePage, TheListMenuIsPlacedByTheClicksHeight)
{
    KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("A")), profile(QStringLiteral("B")),
                                                 profile(QStringLiteral("C"))});
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);
    const QRect list = page->configTbView->geometry();
    const int x = list.right() + 1 + 5;
    const int h0 = page->height();
    struct Case {
        const char *name;
        int row;
        QPointF click;
        float offset;
        int top;
    };
    const Case cases[] = {
        {"no click point", 2, QPointF(), 0, list.top() + 2 * 52},
        {"high click", 1, QPointF(10, h0 - 300), 0, list.top() + 52},
        {"high click, scrolled", 2, QPointF(10, h0 - 103), 30, list.top() + 2 * 52 - 30},
        {"low click", 2, QPointF(10, h0 - 102), 30, list.bottom() + 1 - 120},
        {"lowest click", 0, QPointF(10, h0 - 1), 0, list.bottom() + 1 - 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        page->showListMenu(c.row, c.click, c.offset);
        EXPECT_EQ(page->popTb->geometry(), QRect(x, c.top, 120, 120));
        EXPECT_TRUE(page->popTb->isVisible());
        page->popTb->hide();
    }
    page->showCurrentMenu();
    const QRect current = page->currentTbView->geometry();
    EXPECT_EQ(page->popTb->geometry(), QRect(current.right() + 1 + 5, current.top(), 120, 120));
}

// The function page opens after the accessory block read; coming back from
// the keyboard's profile reads the keyboard again, from a stored profile
// it updates that stored profile only.
TEST_F(SNorrowProfilePage, TheFunctionPageOpensAfterTheAccessoryReadAndItsReturnIsHandled)
{
    keyboard->setQuorlBlock(accessory(0x102, 0x89, 1, 1));
    KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office")), profile(QStringLiteral("Travel"))});
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("Gaming")));
    ASSERT_NE(page, nullptr);

    keyboard->clearRecorded();
    page->handleCurrentTableClick(true, 0, {}, 0);
    h->settle(2000);
    ASSERT_FALSE(packetsOf(0x11).isEmpty());
    ASSERT_NE(page->currentChildViewController, nullptr);
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(nameOf(KSaveKeyData::shared().currentPavlinKbConfig), QStringLiteral("Gaming"));
    ASSERT_FALSE(SNorrowKBManager::shared().quorlkeyData.isEmpty());
    EXPECT_EQ(SNorrowKBManager::shared().quorlkeyData.first().uuid, 0x102u);
    // The keyboard's profile was changed on the function page.
    keyboard->setConfigBlock(profile(QStringLiteral("Changed")).toBytes());
    keyboard->clearRecorded();
    page->currentChildViewController->dismiss();
    h->settle(2000);
    EXPECT_EQ(page->currentChildViewController, nullptr);
    EXPECT_FALSE(packetsOf(0x02).isEmpty());
    EXPECT_EQ(namesOf(page->currentRows), QStringList{QStringLiteral("Changed")});

    page->handleListTableClick(true, 1, {}, 0);
    h->settle(2000);
    ASSERT_NE(page->currentChildViewController, nullptr);
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    KeyboardMappingInfo edited = KSaveKeyData::shared().currentPavlinKbConfig;
    edited.fnLock = 1;
    KSaveKeyData::shared().currentPavlinKbConfig = edited;
    keyboard->clearRecorded();
    page->currentChildViewController->dismiss();
    h->settle(2000);
    EXPECT_TRUE(packetsOf(0x02).isEmpty());
    const auto stored = KeyboardProfileStore::sNorrow().loadConfigs();
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored.at(0).fnLock, 0);
    EXPECT_EQ(stored.at(1).fnLock, 1);
    EXPECT_EQ(nameOf(stored.at(1)), QStringLiteral("Travel"));
}

// Clicks on the placeholder row do nothing. With no keyboard the read and
// every write say so, send nothing and leave the rows and the store as
// they were.
TEST_F(SNorrowProfilePage, WithoutAKeyboardNothingIsSentAndThePlaceholderTakesNoClicks)
{
    SNorrowKBConfigVC *page = open(profile(QStringLiteral("X"), 0));
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->currentTbView->leftCell(0), nullptr);
    EXPECT_TRUE(page->currentTbView->leftCell(0)->isEmptyRow());
    page->dismiss();
    h->settle();
    h->unplug(keyboard);
    h->settle();

    KeyboardProfileStore::sNorrow().saveConfigs({profile(QStringLiteral("Office"))});
    SNorrowKBConfigVC alone;
    alone.resize(1024, 640);
    alone.show();
    h->settle(1000);
    keyboard->clearRecorded();
    toasts.clear();
    alone.createProfile(QStringLiteral("Solo"));
    h->settle(1000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());
    EXPECT_EQ(toasts, QStringList{L(SNorrowKBConfigVC::keyboardGoneText())});
    EXPECT_TRUE(alone.currentRows.isEmpty());
    EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    alone.handleCurrentMenu(2);
    h->settle(1000);
    EXPECT_TRUE(keyboard->outputReports().isEmpty());

    // A row shown before the keyboard went: no action on it changes it.
    alone.currentRows = {profile(QStringLiteral("Gaming"))};
    alone.reloadList();
    KData::shared().configName = QStringLiteral("Gaming");
    const std::function<void()> actions[] = {
        [&] { alone.handleListMenu(0, 0); },
        [&] { alone.handleCurrentMenu(2); },
        [&] { alone.clearKeyboard(); },
        [&] { alone.renameCurrent(QStringLiteral("Renamed")); },
    };
    for (std::size_t i = 0; i < std::size(actions); ++i) {
        SCOPED_TRACE(i);
        toasts.clear();
        actions[i]();
        h->settle(1000);
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        EXPECT_EQ(toasts, QStringList{L(SNorrowKBConfigVC::keyboardGoneText())});
        EXPECT_EQ(namesOf(alone.currentRows), QStringList{QStringLiteral("Gaming")});
        EXPECT_EQ(storedNames(), QStringList{QStringLiteral("Office")});
        EXPECT_EQ(KData::shared().configName, QStringLiteral("Gaming"));
        EXPECT_FALSE(Hud::shared()->isLoadingVisible());
    }
}

} // namespace
