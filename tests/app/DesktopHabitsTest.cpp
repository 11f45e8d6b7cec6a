/*
 * Exercises the home page as a desktop user meets it: focus and arrow keys, Esc, the permission
 * message, a minimised window and a small window. The fixture launches the application anew for
 * each test on a virtual clock, and the tests plug emulated devices or emit backend signals.
 * settle() lets the resulting work finish before widget state is read, so a check placed before it
 * sees the old state.
 */
#include "ShellHarness.h"

#include "app/MainWindow.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/BaseVC.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageButtons.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTest>

class DesktopHabits : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // The base goes first because the harness is built on its scheduler. A failed ASSERT here
        // makes GoogleTest skip the test body, though TearDown() still runs.
        VirtualTimeTest::SetUp();
        h = std::make_unique<ShellHarness>(scheduler);
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->settle();
    }
    void TearDown() override
    {
        // Reverse order of SetUp(): the harness must be gone before the base takes down the
        // scheduler it runs on.
        h.reset();
        VirtualTimeTest::TearDown();
    }
    RootVC *home() const { return h->home(); }
    std::unique_ptr<ShellHarness> h;
};

TEST_F(DesktopHabits, HomePageWorksFromTheKeyboard)
{
    // The device plugged last comes first in the carousel: after lunden and then sgassin, index 0
    // is the S_Gassin, which the page class checked at the end depends on. Settling between the
    // two plugs keeps that order fixed.
    h->plug(h->makeDevice("lunden"));
    h->settle();
    h->plug(h->makeDevice("sgassin"));
    h->settle();
    h->window()->show();
    // Qt reports a focus widget only in an active window; without this, focusWidget() could be
    // null and the key clicks below would have no target.
    h->window()->activateWindow();
    ASSERT_EQ(h->carousel().size(), 2);
    ASSERT_NE(home()->configView, nullptr);

    // Tab reaches the card's buttons in order, each with a focus mark and a
    // name.
    RootConfigView *card = home()->configView;
    card->configBtn->setFocus(Qt::TabFocusReason);
    h->settle(10);
    EXPECT_TRUE(card->configBtn->hasFocus());
    EXPECT_FALSE(card->configBtn->accessibleName().isEmpty());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), card->configBtn);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), card->configBtn);

    // Right and Left step the carousel.
    EXPECT_EQ(home()->currentIndex, 0);
    // Right is sent to a button inside the card and Left to the page itself, so the carousel must
    // react from both places. Later steps read configView again instead of relying on the old card
    // pointer.
    QTest::keyClick(card->configBtn, Qt::Key_Right);
    h->settle();
    EXPECT_EQ(home()->currentIndex, 1);
    QTest::keyClick(home(), Qt::Key_Left);
    h->settle();
    EXPECT_EQ(home()->currentIndex, 0);
    EXPECT_FALSE(home()->rightBtn->accessibleName().isEmpty());

    // Space on the firmware button opens its page.
    QTest::keyClick(home()->configView->upgradeBtn, Qt::Key_Space);
    h->settle();
    BaseVC *page = home()->currentChildViewController.data();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(h->carousel().at(home()->currentIndex), DeviceType::S_Gassin);
    EXPECT_STREQ(page->metaObject()->className(), "SGassinUpdateVC");
}

TEST_F(DesktopHabits, EscCancelsAnAlertAndClosesTheSettingsWindow)
{
    // Empty means the handler has not run, which is different from an answer of false. There is no
    // settle() after Esc, so the alert must answer within the key event itself.
    std::optional<bool> answer;
    auto *alert = new KCustomAlertView(QStringLiteral("Delete?"), QStringLiteral("OK"), QStringLiteral("Cancel"));
    alert->clickHandle = [&answer](bool confirmed) { answer = confirmed; };
    alert->showIn(home());
    QTest::keyClick(alert, Qt::Key_Tab); // stays in the alert
    QTest::keyClick(alert, Qt::Key_Escape);
    ASSERT_TRUE(answer.has_value());
    EXPECT_FALSE(*answer);

    h->delegate->openSettingsWindow();
    h->settle();
    auto *dialog = qobject_cast<QDialog *>(h->delegate->settingWindowController());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), h->window()) << "a dialog over the main window";
    // Closing may delete the dialog or only hide it. The QPointer turns null on deletion, so
    // either outcome can be checked without touching a dead object.
    QPointer<QWidget> settings = dialog;
    QTest::keyClick(dialog, Qt::Key_Escape);
    h->settle();
    EXPECT_TRUE(settings.isNull() || !settings->isVisible());
}

TEST_F(DesktopHabits, PermissionMessageStandsInForThePromptUntilADeviceOpens)
{
    emit h->backend.devicePermissionDenied(QStringLiteral("Kestrune Gassin"), QStringLiteral("/dev/hidraw3"));
    h->settle();
    QLabel *msg = home()->permissionLb;
    // isVisibleTo(home()) asks about the label relative to the page, so the result does not depend
    // on the window being on screen.
    EXPECT_TRUE(msg->isVisibleTo(home()));
    EXPECT_FALSE(home()->tipLb->isVisibleTo(home()));
    EXPECT_TRUE(msg->text().contains("70-tallowin.rules"));
    EXPECT_TRUE(msg->text().contains("sudo udevadm control --reload && sudo udevadm trigger"));
    EXPECT_TRUE(msg->text().contains("/dev/hidraw3"));
    EXPECT_TRUE(msg->textInteractionFlags() & Qt::TextSelectableByMouse);
    // In the string tables: Chinese too.
    Localizer::instance()->setLanguage("zh-Hans");
    // The signal is not emitted again: the label already showing has to change its text with the
    // language.
    h->settle();
    EXPECT_TRUE(msg->text().contains("没有权限"));
    // The Localizer is shared by the whole process, so English is restored for the tests that
    // follow.
    Localizer::instance()->setLanguage("en");
    h->settle();

    h->plug(h->makeDevice("sgassin"));
    h->settle();
    EXPECT_FALSE(msg->isVisibleTo(home()));
    // devices.back() is the sgassin made just above, the harness's newest device.
    h->unplug(h->devices.back().get());
    h->settle();
    EXPECT_TRUE(home()->tipLb->isVisibleTo(home())) << "the connect prompt is back";
}

TEST_F(DesktopHabits, SecondStartBringsAMinimisedWindowForward)
{
    MainWindow *w = h->window();
    w->show();
    w->showMinimized();
    h->settle(10);
    // Without this precondition the checks after bringToFront() would pass on a window that was
    // never minimised.
    ASSERT_TRUE(w->isMinimized());
    w->bringToFront();
    h->settle(10);
    EXPECT_FALSE(w->isMinimized());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(DesktopHabits, WorksAt1024x640)
{
    h->plug(h->makeDevice("lunden"));
    h->settle();
    MainWindow *w = h->window();
    // Qt holds resize() to the minimum size, so a larger minimum would leave the geometry checks
    // below measuring a bigger window than 1024x640.
    EXPECT_LE(w->minimumSize().width(), 1024);
    EXPECT_LE(w->minimumSize().height(), 640);
    w->resize(1024, 640);
    w->show();
    h->settle();
    RootConfigView *card = home()->configView;
    ASSERT_NE(card, nullptr);
    // Nothing is cut off: the card and its buttons lie inside the page.
    const QRect page = home()->rect();
    // mapTo() turns the card's own origin into page coordinates, which keeps the comparison right
    // even if the card is nested in other widgets.
    EXPECT_TRUE(page.contains(QRect(card->mapTo(home(), QPoint(0, 0)), card->size())));
    EXPECT_TRUE(page.contains(QRect(home()->titleLb->mapTo(home(), QPoint(0, 0)), home()->titleLb->size())));
    // The device picture ends above the card.
    EXPECT_LE(home()->keyImg->geometry().bottom(), card->mapTo(home(), QPoint(0, 0)).y())
        << home()->keyImg->geometry().bottom() << " " << card->mapTo(home(), QPoint(0, 0)).y();
    // Saved for viewing by eye; no check compares the picture.
    w->grab().save(QDir(testOutputDir()).filePath("home-1024x640.png"));
}
