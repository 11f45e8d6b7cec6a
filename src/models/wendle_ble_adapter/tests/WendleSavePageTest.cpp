// The Wendle adapter's save page against the emulated adapter through the
// real hub, on virtual time.

#include "WendleTestHub.h"
#include "support/TestSupport.h"

#include "models/wendle_ble_adapter/SWendleDataManager.h"
#include "models/wendle_ble_adapter/SWendleFileManagerVC.h"
#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"
#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "device/GamepadDevice.h"
#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "gamepad/views/FunctionTopView.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KTextButtons.h"
#include "kit/ProgressHudView.h"
#include "kit/OverlayHost.h"
#include "support/DrawnMessage.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {

// Drives a real save page against an emulated adapter, with hub, device objects and time all run
// by one virtual scheduler, so long time-outs pass without waiting. A test loads a save into the
// adapter, calls open(), starts an action on the page, answers its question through confirm() and
// lets the traffic end with settle(). The outcome is then read from the adapter's memory, the
// page's labels and buttons, the files on disk and the messages gathered in toasts. The Hud, the
// local store and the device manager are shared objects that outlast a test, so what a test leaves
// in them has to be undone.
class WendleSavePageTest : public VirtualTimeTest
{
public:
    // The saves directory is emptied first because the page lists what is on disk, and a file left
    // by another test would change the row counts. The page's constructor takes no hub, so the hub
    // is made the shared one before a page is opened. The toast listener is connected last and
    // records what is told from there on.
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        QDir(SWendleLocalFileManager::shared().directory()).removeRecursively();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        hub.setShared();
        backend->start();
        adapter = plugWendle(*backend, hub, scheduler);
        QObject::connect(Hud::shared(), &Hud::toastShown, [this](const QString &t) { toasts.append(t); });
    }
    // The toast lambda holds this fixture's address while the Hud lives on, so it is disconnected
    // first; the null receiver drops every listener of that signal. The page goes while the hub is
    // still there, and the hub, which was handed bare pointers to the backend and the scheduler,
    // goes before them.
    void TearDown() override
    {
        QObject::disconnect(Hud::shared(), &Hud::toastShown, nullptr, nullptr);
        page.reset();
        Hud::shared()->hideText();
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        TestHub::clearShared();
        hub.reset();
        adapter.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }
    // The name question is answered at once with nextName instead of a dialog, so a test sets
    // nextName before it starts a backup or a copy. Settling lets the page finish asking the
    // adapter about its save; labels and dimming are settled on return.
    void open()
    {
        page = std::make_unique<SWendleFileManagerVC>();
        page->resize(1024, 640);
        page->askName = [this](QWidget *, const QString &, const QStringList &, std::function<void(const QString &)> done) {
            done(nextName);
        };
        settle();
    }
    // Twenty virtual seconds, long enough for a whole save transfer or for an unanswered one to be
    // given up.
    void settle()
    {
        for (int i = 0; i < 20; ++i)
            scheduler.advance(1000);
    }
    // Answers the question on show and lets what it starts run to its end. A failed ASSERT leaves
    // this helper but not the test that called it. Not for tests that need to act while the
    // transfer is still out, since it settles before returning.
    void confirm()
    {
        auto *alert = page->findChild<KCustomAlertView *>();
        ASSERT_TRUE(alert);
        alert->confirmAction();
        settle();
    }
    // The text HUD may not exist yet, so a null one counts as not shown.
    bool textShown() const { return Hud::shared()->textHud() && Hud::shared()->textHud()->isShowing(); }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<EmulatedWendle> adapter;
    std::unique_ptr<SWendleFileManagerVC> page;
    QString nextName;
    QStringList toasts;
};

// Nothing is put into the adapter, so it holds its initial blank save. With that there is nothing
// to erase or to back up, and insert is dimmed for its own reason: no local save is selected.
TEST_F(WendleSavePageTest, ABlankSaveShowsEmptyAndDimsInitialiseAndBackUp)
{
    open();
    EXPECT_EQ(page->builtinItemLabel->text(), L(QStringLiteral("空")));
    EXPECT_TRUE(page->initBtn->property("dimmed").toBool());
    EXPECT_TRUE(page->backupBtn->property("dimmed").toBool());
    EXPECT_TRUE(page->insertBtn->property("dimmed").toBool());
}

// The page sits under the adapter's tab bar: one tab, "存档", selected,
// centred at the top and 100 wide; clicking it keeps the page as it is.
TEST_F(WendleSavePageTest, ThePageIsTheOneTabOfTheAdaptersTabBar)
{
    open();
    page->show();
    ASSERT_TRUE(page->topView);
    ASSERT_EQ(page->topView->btnArr.size(), 1);
    FunctionBtnView *tab = page->topView->btnArr.first();
    EXPECT_EQ(page->topView->selected(), FunctionType::FileManager);
    EXPECT_TRUE(tab->isSelec());
    EXPECT_EQ(tab->name(), L(QStringLiteral("存档")));
    EXPECT_EQ(page->topView->width(), SWendleFileManagerVC::tabWidth);
    EXPECT_EQ(page->topView->y(), page->backBtn->y());
    // Whole-pixel centres can differ by rounding when a width is odd, hence the tolerance of 2.
    EXPECT_NEAR(page->topView->geometry().center().x(), page->width() / 2, 2);
    EXPECT_FALSE(page->topView->selecHandle);
    // Kept from before the click, so a click that cleared or reloaded the page into another state
    // would show as a different text.
    const QString shown = page->builtinItemLabel->text();
    tab->click();
    settle();
    EXPECT_TRUE(tab->isSelec());
    EXPECT_EQ(page->builtinItemLabel->text(), shown);
}

TEST_F(WendleSavePageTest, BackUpThenInsertCarryTheSaveByteForByte)
{
    QRandomGenerator gen(5);
    // A full save of 32768 bytes with values from 0 to 255, so a path that treated the data as
    // text or stopped at a zero byte would alter it. The fixed seed gives the same bytes in every
    // run.
    QByteArray content(32768, '\0');
    for (auto &b : content)
        b = char(gen.bounded(256));
    adapter->setSave(content);
    open();
    EXPECT_EQ(page->builtinItemLabel->text(), L(QStringLiteral("默认存档")));
    EXPECT_FALSE(page->backupBtn->property("dimmed").toBool());
    nextName = QStringLiteral("Mine");
    page->startBackup();
    settle();
    ASSERT_EQ(page->localFiles.size(), 1);
    EXPECT_EQ(page->localFiles[0].second.data, content);
    EXPECT_TRUE(toasts.contains(QStringLiteral("保存成功")));
    EXPECT_FALSE(textShown());

    // Initialise, then put the backup back.
    page->startInitialise();
    confirm();
    EXPECT_TRUE(toasts.contains(QStringLiteral("存档初始化成功")));
    // The adapter is blank at this point, so the content found in it after the insert can only
    // have come from the local backup.
    EXPECT_EQ(page->builtinItemLabel->text(), L(QStringLiteral("空")));
    // Selecting a row is what makes insert available; the button was dimmed while no row was
    // chosen.
    page->localTableView->setCurrentRow(0);
    EXPECT_FALSE(page->insertBtn->property("dimmed").toBool());
    page->startInsert();
    confirm();
    EXPECT_EQ(adapter->save(), content);
    EXPECT_EQ(page->builtinItemLabel->text(), L(QStringLiteral("默认存档")));
}

TEST_F(WendleSavePageTest, AnUnansweredWriteTakesTheProgressTextDownWithAMessage)
{
    open();
    // Shown, its messages over it: what is told is looked at as drawn.
    page->show();
    setOverlayHost(page.get());
    QApplication::processEvents();
    // The picture without any message, which the later drawings are compared with. messageNotDrawn
    // gives an empty string when the message is really visible.
    const QImage before = windowShot(page.get());
    // Silenced after the page has opened, so its opening check was answered and the silence meets
    // the initialise alone.
    adapter->setSilent(true);
    page->startInitialise();
    auto *alert = page->findChild<KCustomAlertView *>();
    ASSERT_TRUE(alert);
    EXPECT_EQ(messageNotDrawn(alert, before).toStdString(), "") << "the question";
    alert->confirmAction();
    // A tenth of a second is well inside the wait for an answer, so the progress text has to be
    // up; the settle below then runs past the give-up.
    scheduler.advance(100);
    EXPECT_TRUE(textShown());
    EXPECT_EQ(messageNotDrawn(Hud::shared()->textHud(), before).toStdString(), "") << "the progress text";
    settle();
    // The host was set to this page's bare pointer, so it is cleared before the page is destroyed.
    setOverlayHost(nullptr);
    EXPECT_FALSE(textShown());
    EXPECT_TRUE(toasts.contains(L(QStringLiteral("存档写入失败"))));
    EXPECT_FALSE(toasts.contains(QStringLiteral("存档初始化成功")));
}

// A save written or backed up is the adapter's: the page gone while it is
// out, it runs to its end (the adapter holds the save put in, the backup
// is kept on the computer), the progress text goes and the end is told.
TEST_F(WendleSavePageTest, ATransferOutlivesThePage)
{
    QRandomGenerator gen(9);
    QByteArray content(32768, '\0');
    for (auto &b : content)
        b = char(gen.bounded(256));
    struct Case {
        const char *name;
        bool backup;
    };
    for (const Case &c : {Case{"a backup read", true}, Case{"a save put in", false}}) {
        SCOPED_TRACE(c.name);
        // Both cases run in one fixture, so files and toasts of the first are removed before the
        // second; otherwise the exact comparison of toasts below would see two messages.
        QDir(SWendleLocalFileManager::shared().directory()).removeRecursively();
        toasts.clear();
        const QDateTime now = QDateTime::currentDateTimeUtc();
        if (c.backup) {
            adapter->setSave(content);
        } else {
            // The adapter starts from zeros and the content lies in a local file, so finding the
            // content in the adapter shows that the insert went through.
            adapter->setSave(QByteArray(32768, '\0'));
            ASSERT_TRUE(SWendleLocalFileManager::shared().saveProfile(ProfileModel{content, QStringLiteral("A"), now, now},
                                                                      QStringLiteral("A")));
        }
        // Opened before the late answer is set up, since the page's own opening requests would
        // otherwise use it up.
        open();
        // The adapter answers the transfer's first request late: the page
        // goes while it is out.
        adapter->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Late, 500);
        if (c.backup) {
            nextName = QStringLiteral("Mine");
            page->startBackup();
        } else {
            ASSERT_EQ(page->localFiles.size(), 1);
            page->localTableView->setCurrentRow(0);
            page->startInsert();
            auto *alert = page->findChild<KCustomAlertView *>();
            ASSERT_TRUE(alert);
            // Called directly rather than through confirm(), which would settle and let the
            // transfer end while the page is still there.
            alert->confirmAction();
        }
        // The answer comes after 500 ms; at 100 ms the transfer is still out when the page is
        // destroyed.
        scheduler.advance(100);
        ASSERT_TRUE(textShown());
        page.reset();
        settle();
        EXPECT_FALSE(textShown());
        // Compared as a whole list: the end is told exactly once and no failure is told beside it.
        EXPECT_EQ(toasts, QStringList{QStringLiteral("保存成功")});
        if (c.backup) {
            const auto kept = SWendleLocalFileManager::shared().loadProfiles();
            ASSERT_TRUE(kept.has_value());
            ASSERT_EQ(kept->size(), 1);
            EXPECT_EQ(kept->first().first, QStringLiteral("Mine"));
            EXPECT_EQ(kept->first().second.data, content);
        } else {
            EXPECT_EQ(adapter->save(), content);
        }
    }
}

TEST_F(WendleSavePageTest, ASaveThatDoesNotDecodeIsToldOnceAndLeftOnDisk)
{
    auto &store = SWendleLocalFileManager::shared();
    QDir().mkpath(store.directory());
    const QByteArray broken = "{\"data\": \"not base64!\", \"text\": \"B\"}";
    {
        // Written straight to disk, past the store, and closed by the end of the block so that the
        // bytes are there when the page reads the directory.
        QFile f(QDir(store.directory()).filePath(QStringLiteral("B")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(broken);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(store.saveProfile(ProfileModel{QByteArray(32768, char(0x5A)), QStringLiteral("A"), now, now}, QStringLiteral("A")));
    open();
    ASSERT_EQ(page->localFiles.size(), 1);
    ASSERT_EQ(toasts, QStringList{SWendleFileManagerVC::unreadableText({QStringLiteral("B")})});
    EXPECT_TRUE(toasts.first().contains(QStringLiteral("B")));

    // Its name stays taken: a backup under it asks again rather than
    // replacing the file.
    QStringList offered;
    // Replaces the answer open() installed, keeping the taken names the page passes on. The empty
    // name it gives back saves nothing, so no success toast joins the list counted below.
    page->askName = [&offered](QWidget *, const QString &, const QStringList &names,
                               std::function<void(const QString &)> done) {
        offered = names;
        done(QString());
    };
    page->startBackup();
    settle();
    EXPECT_TRUE(offered.contains(QStringLiteral("B")));

    // Reopened, reloaded: not told again, and the file is as it was.
    page.reset();
    open();
    page->reloadLocalFiles();
    // The second page is a new object, so what has already been told must be remembered outside
    // the page.
    EXPECT_EQ(toasts.size(), 1);
    QFile f(QDir(store.directory()).filePath(QStringLiteral("B")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), broken);

    // In Chinese it is told in Chinese.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(SWendleFileManagerVC::unreadableText({QStringLiteral("B")}), QStringLiteral("这个存档无法读取：B"));
    // The language belongs to the whole process, so it is set back to English here for what runs
    // afterwards.
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_NE(SWendleFileManagerVC::unreadableText({QStringLiteral("B")}), QStringLiteral("这个存档无法读取：B"));
}

TEST_F(WendleSavePageTest, WithoutASelectionTheLocalButtonsDoNothing)
{
    nextName = QStringLiteral("A");
    SWendleLocalFileManager::shared().saveProfile(ProfileModel{QByteArray(32768, 'a'), QStringLiteral("A"),
                                                               QDateTime::currentDateTimeUtc(),
                                                               QDateTime::currentDateTimeUtc()},
                                                  QStringLiteral("A"));
    open();
    ASSERT_EQ(page->localFiles.size(), 1);
    // No row is selected yet, so deleting must not even raise its question.
    page->deleteLocal();
    EXPECT_FALSE(page->findChild<KCustomAlertView *>());
    page->localTableView->setCurrentRow(0);
    nextName = QStringLiteral("B");
    page->copyLocal(page->selectedLocalRow);
    settle();
    ASSERT_EQ(page->localFiles.size(), 2);
    // The row is chosen again after the copy, as the list now has two entries and the deletion
    // acts on the selected one.
    page->localTableView->setCurrentRow(0);
    page->deleteLocal();
    confirm();
    EXPECT_EQ(page->localFiles.size(), 1);
    // With its file gone the selection falls back to -1, so a second delete cannot hit the save
    // that moved into the row.
    EXPECT_EQ(page->selectedLocalRow, -1);
    EXPECT_TRUE(page->deleteBtn->property("dimmed").toBool());
}

} // namespace
