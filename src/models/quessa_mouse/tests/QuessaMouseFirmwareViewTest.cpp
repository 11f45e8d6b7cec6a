// The QuessaMouse firmware panel: rows newest first with their tags, the
// accordion, and the update button's rule.

#include "models/quessa_mouse/views/QuessaMouseFirmwareUpdateDialog.h"
#include "models/quessa_mouse/views/QuessaMouseFirmwareView.h"

#include "kit/KImageView.h"

#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Tag = QuessaMouseFirmwareTexts::Tag;

// The type influences the row's tag, but not alone: in the first test two releases of type 7 get
// different tags, the newest recommended and the older one optional.
FirmwareListModel release(const char *version, qint64 type)
{
    FirmwareListModel e;
    e.fileName = QStringLiteral("QuessaMouseBoot");
    e.fileVersion = QString::fromLatin1(version);
    e.update_type = type;
    e.createdAt = QStringLiteral("2024-05-20 10:31:00");
    e.readme = QStringLiteral("• 一\n二");
    return e;
}

// The panel under test with its update callback wired to a list, so a test can see which version
// was handed over, and whether any was.
class QuessaFirmwareViewTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        view.resize(420, 500);
        view.onUpdate = [this](const FirmwareListModel &e) { handed.append(e.fileVersion.value_or(QString())); };
        view.show();
    }
    QuessaMouseFirmwareView view;
    QStringList handed;
};

TEST_F(QuessaFirmwareViewTest, RowsTagsAndTheAccordion)
{
    // isVisibleTo asks whether the label would show if the panel did, so the answer does not
    // depend on the state of the window. Until a list arrives there is only the loading text and
    // nothing to update to.
    EXPECT_TRUE(view.loadingLabel->isVisibleTo(&view));
    EXPECT_FALSE(view.isUpdateEnabled());
    view.setFirmwareList({release("1.10", 7), release("1.05", 7), release("1.00", 2)}, std::nullopt);
    EXPECT_FALSE(view.loadingLabel->isVisibleTo(&view));
    const auto rows = view.rows();
    ASSERT_EQ(rows.size(), 3);
    const Tag tags[] = {Tag::recommended, Tag::optional, Tag::optional};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows[i]->tag(), tags[i]);
        // Only the newest row starts open and carries the dot; the others have their body hidden.
        EXPECT_EQ(rows[i]->isExpanded(), i == 0);
        EXPECT_EQ(rows[i]->newDot->isVisibleTo(rows[i]), i == 0);
        EXPECT_EQ(rows[i]->bodyLabel->isVisibleTo(rows[i]), i == 0);
    }
    EXPECT_EQ(rows[0]->titleLabel->text(), QStringLiteral("QuessaMouse V1.10"));
    EXPECT_EQ(rows[1]->height(), QuessaMouseFirmwareRowView::collapsedHeight);
    // An open row is as high as its text plus a fixed 90, so the height follows the release notes.
    // The next check rules out a body measured as empty.
    EXPECT_EQ(rows[0]->height(), rows[0]->bodyHeight + 90);
    EXPECT_GT(rows[0]->bodyHeight, 0);

    // A press on a closed row opens it and closes the open one; a press on
    // the open row closes all.
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(rows[0]->isExpanded());
    EXPECT_TRUE(rows[2]->isExpanded());
    QTest::mouseClick(rows[2], Qt::LeftButton, {}, QPoint(10, 10));
    for (auto *r : rows)
        EXPECT_FALSE(r->isExpanded());

    // The installed version is marked "current", the newest still has the dot.
    view.setFirmwareList({release("1.23", 4), release("1.0a", 1)}, 1.23);
    // rows() is asked again because a new list brings its own rows; the pointers fetched above
    // belong to the old one.
    ASSERT_EQ(view.rows().size(), 2);
    EXPECT_EQ(view.rows()[0]->tag(), Tag::current);
    EXPECT_TRUE(view.rows()[0]->newDot->isVisibleTo(view.rows()[0]));
    EXPECT_EQ(view.rows()[1]->tag(), Tag::recommended);
    // "1.0a" is not a plain number, yet it must be shown unchanged.
    EXPECT_EQ(view.rows()[1]->titleLabel->text(), QStringLiteral("QuessaMouse V1.0a"));
}

TEST_F(QuessaFirmwareViewTest, TheButtonHandsOverTheNewestOnlyOverUsbWithAList)
{
    struct Case {
        bool usb;
        bool list;
        bool enabled;
    } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}};
    // `handed` is emptied for each case, as one panel serves all three and keeps its callback.
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.usb << c.list);
        handed.clear();
        view.setFirmwareList(c.list ? QList<FirmwareListModel>{release("1.20", 1), release("1.10", 2)}
                                    : QList<FirmwareListModel>{},
                             std::nullopt);
        view.setUSBConnected(c.usb);
        if (c.list)
            QTest::mouseClick(view.rows()[1], Qt::LeftButton, {}, QPoint(10, 10)); // another row open
        EXPECT_EQ(view.updateButton->isEnabled(), c.enabled);
        // click() does nothing on a disabled button, so the two disabled cases must leave the list
        // empty.
        view.updateButton->click();
        EXPECT_EQ(handed, c.enabled ? QStringList{QStringLiteral("1.20")} : QStringList{});
    }
}

TEST_F(QuessaFirmwareViewTest, TheHeaderShowsTheMouse)
{
    // Its own picture and name before the host names them.
    EXPECT_EQ(view.deviceIcon->imageName(), QStringLiteral("quessaMouse_Home"));
    EXPECT_TRUE(view.deviceIcon->hasImage());
    // The Chinese text is the key for the translation, so the check holds in whichever language
    // the test runs.
    EXPECT_EQ(view.deviceNameLabel->text(), L(QStringLiteral("鼠标")));
    view.setDevice(QStringLiteral("Quessa Mouse"), QStringLiteral("TamskMouse_Home"));
    EXPECT_EQ(view.deviceNameLabel->text(), QStringLiteral("Quessa Mouse"));
    EXPECT_TRUE(view.deviceIcon->hasImage());
}

} // namespace

namespace {

// How another page hosts the panel and the dialog: signals, the dialog over
// the host, and the texts following a language change at run time.
class QuessaFirmwareHostTest : public VirtualTimeTest
{
public:
    // The language belongs to one object shared by the whole program, so it is set back here even
    // if a test stops early. Otherwise later tests would compare their texts in the wrong
    // language.
    void TearDown() override
    {
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }
};

TEST_F(QuessaFirmwareHostTest, APageHostsThePanelAndTheDialogThroughSignals)
{
    QWidget host;
    host.resize(1024, 640);
    auto *panel = new QuessaMouseFirmwareView(&host);
    panel->setGeometry(0, 0, 420, 500);
    host.show();
    QStringList requested;
    QObject::connect(panel, &QuessaMouseFirmwareView::updateRequested,
                     [&](const FirmwareListModel &e) { requested.append(e.fileVersion.value_or(QString())); });
    // With 1.05 installed the second row is tagged current, which the language checks below read
    // from its pill.
    panel->setFirmwareList({release("1.10", 1), release("1.05", 2)}, 1.05);
    QTest::mouseClick(panel->updateButton, Qt::LeftButton);
    EXPECT_EQ(requested, QStringList{QStringLiteral("1.10")});
    panel->setUSBConnected(false);
    QTest::mouseClick(panel->updateButton, Qt::LeftButton);
    // Without USB the button is disabled and the click adds no second request.
    EXPECT_EQ(requested.size(), 1);

    // The texts follow the language, rows included.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(panel->updateButton->text(), QStringLiteral("更新"));
    EXPECT_EQ(panel->rows()[1]->tagPill->text(), QStringLiteral("当前"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // L() is called after the switch and so gives the English text. In Chinese the expected text
    // is the key itself.
    EXPECT_EQ(panel->updateButton->text(), L(QStringLiteral("更新")));
    EXPECT_EQ(panel->rows()[1]->tagPill->text(), L(QStringLiteral("当前")));

    // The dialog over the host; its end is one closed() signal.
    auto *dialog = new QuessaMouseFirmwareUpdateDialog(release("1.10", 1), QStringLiteral("V1.05"), &host);
    dialog->show();
    QList<bool> closed;
    QObject::connect(dialog, &QuessaMouseFirmwareUpdateDialog::closed, [&](bool ok) { closed.append(ok); });
    // The dialog covers the whole host, in the host's own coordinates.
    EXPECT_EQ(dialog->geometry(), host.rect());
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_TRUE(dialog->titleLabel->text().startsWith(QStringLiteral("更新至")));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    EXPECT_TRUE(dialog->titleLabel->text().startsWith(L(QStringLiteral("更新至"))));
    int done = 0;
    // The callback is not run at once but after a delay on the virtual clock, so the test moves
    // time on by 3 s. Exactly one call and one closed(true) must follow.
    dialog->showSuccess([&] { ++done; });
    scheduler.advance(3000);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(closed, QList<bool>{true});
    EXPECT_FALSE(host.isAncestorOf(dialog));

    // A failure: Esc closes it, onDismiss then closed(false).
    auto *failed = new QuessaMouseFirmwareUpdateDialog(release("1.10", 1), QStringLiteral("V1.05"), &host);
    failed->show();
    QStringList order;
    failed->onDismiss = [&] { order << QStringLiteral("dismiss"); };
    QObject::connect(failed, &QuessaMouseFirmwareUpdateDialog::closed, [&](bool ok) { order << QString::number(ok); });
    // The message contains markup on purpose. With the label set to plain text the tags are shown
    // as characters and not interpreted.
    failed->showFailure(QStringLiteral("<b>服务器</b>"));
    EXPECT_EQ(failed->statusLabel->textFormat(), Qt::PlainText);
    // The key is sent to the close button and must still close the dialog.
    QTest::keyClick(failed->closeButton, Qt::Key_Escape);
    // QString::number turns the flag into "0" for false, so one list records both the order of the
    // two calls and the result.
    EXPECT_EQ(order, (QStringList{QStringLiteral("dismiss"), QStringLiteral("0")}));
}

} // namespace
