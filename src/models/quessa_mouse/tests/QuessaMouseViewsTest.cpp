// The QuessaMouse firmware views: what an entry shows (tag, version, name,
// date, notes) and the update dialog's bar, countdown and failure, on
// virtual time.

#include "models/quessa_mouse/views/QuessaMouseFirmwareTexts.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using namespace QuessaMouseFirmwareTexts;

// Sample entry shared by the tests below. Its name holds "Boot" and its notes differ by language,
// so a check can tell a text that was changed or chosen from one passed straight through. A
// nullopt version leaves fileVersion unset.
FirmwareListModel entry(std::optional<QString> version, qint64 updateType = 0)
{
    FirmwareListModel e;
    e.fileVersion = std::move(version);
    e.update_type = updateType;
    e.fileName = QStringLiteral("QuessaBoot Mouse");
    e.createdAt = QStringLiteral("2024-05-20 10:31:00");
    e.readme = QStringLiteral("• 修复\n提升");
    e.readmeEn = QStringLiteral("• Fixes");
    return e;
}

// Covers the text helpers one by one: the tag, then version, name, date and notes, with the
// missing and malformed inputs next to the plain ones.
TEST(QuessaFirmwareTexts, TagsVersionsAndNames)
{
    // update_type 7, 7, 2 with no version match: 推荐, 可选, 可选.
    EXPECT_EQ(tagOf(entry(QStringLiteral("1.10"), 7), std::nullopt, true), Tag::recommended);
    // The type is 7 as in the check above, but the last argument is false, and that alone turns
    // recommended into optional. Type 2 gives optional under either value.
    EXPECT_EQ(tagOf(entry(QStringLiteral("1.05"), 7), std::nullopt, false), Tag::optional);
    EXPECT_EQ(tagOf(entry(QStringLiteral("1.00"), 2), std::nullopt, false), Tag::optional);
    // A version close enough to the current one wins over the update type: 1.23 against 1.2305 is
    // off by 0.0005 and counts as current, against 1.232 it is off by 0.002 and type 4 gives
    // urgent. "1.0a" and " 1.0" do not count as the number 1.0, and a missing version does not
    // match 0.0, so these fall back to their type.
    struct Case {
        std::optional<QString> version;
        qint64 type;
        std::optional<double> current;
        Tag tag;
    } cases[] = {
        {QStringLiteral("1.23"), 4, 1.23, Tag::current},
        {QStringLiteral("1.23"), 4, 1.2305, Tag::current},
        {QStringLiteral("1.23"), 4, 1.232, Tag::urgent},
        {QStringLiteral("1.0a"), 1, 1.0, Tag::recommended},
        {QStringLiteral(" 1.0"), 3, 1.0, Tag::normal},
        {std::nullopt, 2, 0.0, Tag::optional},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tagOf(entry(c.version, c.type), c.current, true), c.tag) << c.version.value_or(QString()).toStdString();
    EXPECT_EQ(tagOfUpdateType(0), Tag::recommended);
    EXPECT_EQ(tagOfUpdateType(4), Tag::urgent);
    EXPECT_EQ(tagKey(Tag::current), QStringLiteral("当前"));

    // A plain number gets two decimals, a version that is no number is kept as written behind the
    // V, and a missing one reads as zero.
    EXPECT_EQ(versionText(QStringLiteral("1.5")), QStringLiteral("V1.50"));
    EXPECT_EQ(versionText(QStringLiteral("1.0a")), QStringLiteral("V1.0a"));
    EXPECT_EQ(versionText(std::nullopt), QStringLiteral("V0.00"));
    EXPECT_EQ(displayName(entry(std::nullopt)), QStringLiteral("Quessa Mouse"));
    // The "Boot" of the sample name is dropped with regard to case: "QuessaBoot Mouse" becomes
    // "Quessa Mouse", while "Quessaboot" stays whole.
    FirmwareListModel lower = entry(std::nullopt);
    lower.fileName = QStringLiteral("Quessaboot");
    EXPECT_EQ(displayName(lower), QStringLiteral("Quessaboot"));
    lower.fileName.reset();
    EXPECT_EQ(displayName(lower), QString());
    EXPECT_TRUE(releaseDateText(entry(std::nullopt)).endsWith(QStringLiteral("2024-05-20")));
    // A date of blanks gives an empty text, without the label that stands before a real date.
    lower.createdAt = QStringLiteral("   ");
    EXPECT_EQ(releaseDateText(lower), QString());
    EXPECT_EQ(releaseNotes(entry(std::nullopt), true), QStringLiteral("• Fixes"));
    EXPECT_EQ(releaseNotes(entry(std::nullopt), false), QStringLiteral("• 修复\n提升"));
    // With no Chinese notes the English ones are shown, even though English was not asked for.
    lower.readme.reset();
    lower.readmeEn = QStringLiteral("only English");
    EXPECT_EQ(releaseNotes(lower, false), QStringLiteral("only English"));
    // Lines with a bullet and lines without one get different greys, and the notes' own angle
    // brackets are escaped so that they show as text.
    const QString html = releaseNotesHtml(QStringLiteral("• a<b>\nc"));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#999999\">• a&lt;b&gt;")));
    EXPECT_TRUE(html.contains(QStringLiteral("color:#B0B0B0\">c")));
}

// The dialog is a child of host, which deletes it if a test leaves it standing. The QPointer turns
// null once the dialog is deleted, which is how the tests see that it is gone.
class QuessaUpdateDialogTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        host.resize(1024, 640);
        dialog = new QuessaMouseFirmwareUpdateDialog(entry(QStringLiteral("1.5"), 4), QStringLiteral("V1.2.3"), &host);
        dialog->onDismiss = [this] { ++dismissed; };
        // The dialog was made before its host was shown, so it appears together with it.
        host.show();
        QApplication::processEvents();
    }
    // Fires the timers due on the virtual clock first, then lets Qt handle the events they posted.
    void advance(int ms)
    {
        scheduler.advance(ms);
        QApplication::processEvents();
    }
    // Can be asked after the dialog was deleted, since the null check comes first. The parent
    // check tells a dialog taken off its host from one still attached to it.
    bool onPage() const { return dialog && dialog->parentWidget() == &host && dialog->isVisible(); }

    QWidget host;
    QPointer<QuessaMouseFirmwareUpdateDialog> dialog;
    int dismissed = 0;
};

TEST_F(QuessaUpdateDialogTest, LooksTextsAndBar)
{
    EXPECT_EQ(dialog->geometry(), host.rect());
    EXPECT_EQ(dialog->card->width(), 580);
    EXPECT_EQ(dialog->trackView->width(), 532);
    EXPECT_EQ(dialog->trackView->height(), 6);
    EXPECT_EQ(dialog->titleLabel->text(), L(QStringLiteral("更新至")) + QStringLiteral(" Quessa Mouse V1.50"));
    EXPECT_EQ(dialog->currentVersionLabel->text(), L(QStringLiteral("当前版本：")) + QStringLiteral("Quessa Mouse V1.2.3"));
    EXPECT_EQ(dialog->tagPill->text(), L(QStringLiteral("紧急")));
    EXPECT_TRUE(dialog->warningLabel->isVisible());
    EXPECT_FALSE(dialog->statusLabel->isVisible());
    // The track is 532 wide, so half of it is 266. Ratios outside 0 to 1 are clamped: 1.7 fills
    // the track and -1 empties it.
    struct Case {
        double ratio;
        int width;
    } cases[] = {{0, 0}, {0.5, 266}, {1, 532}, {1.7, 532}, {-1, 0}};
    for (const Case &c : cases) {
        dialog->setFillRatio(c.ratio);
        EXPECT_EQ(dialog->trackView->fillWidth(), c.width) << c.ratio;
    }
    // The dialog follows its page's size.
    host.resize(1200, 700);
    QApplication::processEvents();
    EXPECT_EQ(dialog->geometry(), host.rect());
}

// The bar jumps from 0.4 to full on success, then the text counts 3, 2, 1 over three virtual
// seconds before the dialog leaves and reports.
TEST_F(QuessaUpdateDialogTest, ASuccessCountsDownThenRemovesItselfAndReportsOnce)
{
    int completions = 0;
    dialog->setFillRatio(0.4);
    dialog->showSuccess([&] {
        ++completions;
        EXPECT_FALSE(onPage()) << "removed before it reports";
    });
    EXPECT_EQ(dialog->trackView->fillWidth(), 532);
    EXPECT_FALSE(dialog->warningLabel->isVisible());
    for (int seconds : {3, 2, 1}) {
        SCOPED_TRACE(seconds);
        ASSERT_TRUE(onPage());
        EXPECT_EQ(dialog->statusLabel->text(), L(QStringLiteral("更新成功！%1 秒后将自动关闭弹窗").arg(seconds)));
        advance(1000);
    }
    EXPECT_FALSE(onPage());
    EXPECT_EQ(completions, 1);
    // onDismiss belongs to closing a failed dialog, so a success does not call it.
    EXPECT_EQ(dismissed, 0);
    advance(5000);
    EXPECT_EQ(completions, 1);
    // processEvents() does not carry out deferred deletes, so the tests send them by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "deleted after it left";
}

// Deleting the dialog while the countdown is pending must also cancel its report: the callback
// refers to a local of the caller, who may be gone by then.
TEST_F(QuessaUpdateDialogTest, ADialogDroppedDuringTheCountdownReportsNothing)
{
    int completions = 0;
    dialog->showSuccess([&] { ++completions; });
    advance(1000);
    delete dialog.data();
    advance(5000);
    EXPECT_EQ(completions, 0);
}

TEST_F(QuessaUpdateDialogTest, AFailureKeepsTheBarAndClosesByButtonOrEsc)
{
    for (bool byKey : {false, true}) {
        SCOPED_TRACE(byKey ? "Esc" : "button");
        // The first round ended with the dialog deleted, so the second builds its own. Its host is
        // already visible, so this child must be shown explicitly.
        if (!dialog) {
            dialog = new QuessaMouseFirmwareUpdateDialog(entry(QStringLiteral("1.5")), QStringLiteral("V1.2.3"), &host);
            dialog->onDismiss = [this] { ++dismissed; };
            dialog->show();
            QApplication::processEvents();
        }
        dismissed = 0;
        dialog->setFillRatio(0.25);
        // Esc while the update runs leaves the dialog in place.
        QTest::keyClick(dialog.data(), Qt::Key_Escape);
        EXPECT_TRUE(onPage());
        dialog->showFailure(QStringLiteral("<b>设备无响应</b>"));
        EXPECT_FALSE(dialog->warningLabel->isVisible());
        EXPECT_TRUE(dialog->statusLabel->isVisible());
        EXPECT_TRUE(dialog->statusLabel->text().startsWith(L(QStringLiteral("更新失败："))));
        EXPECT_TRUE(dialog->statusLabel->text().endsWith(QStringLiteral("<b>设备无响应</b>")));
        // Plain text keeps a message that looks like markup readable as it was sent, tags
        // included.
        EXPECT_EQ(dialog->statusLabel->textFormat(), Qt::PlainText);
        EXPECT_TRUE(dialog->statusLabel->styleSheet().contains(QStringLiteral("#E5534B")));
        // A quarter of 532: the bar stays where the update stopped.
        EXPECT_EQ(dialog->trackView->fillWidth(), 133);
        // A late success changes nothing.
        dialog->showSuccess([] { ADD_FAILURE() << "a failed dialog does not count down"; });
        ASSERT_TRUE(dialog->closeButton->isVisible());
        if (byKey)
            QTest::keyClick(dialog.data(), Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->closeButton, Qt::LeftButton);
        EXPECT_FALSE(onPage());
        EXPECT_EQ(dismissed, 1);
        // Longer than the three seconds of a success countdown, so a timer started by mistake
        // would show up here as a second dismissal.
        advance(4000);
        EXPECT_EQ(dismissed, 1);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
    }
}

} // namespace
