/*
 * Feeds synthetic drags, clicks, models and progress values to the update page's widgets and
 * checks the state, texts and signals that result. The widgets are driven without being shown, so
 * events are sent straight to them, and queued work runs only where a test calls processEvents or
 * draws with grab. Localizer, UpdateProgressCenter and the cell's keyboardEditionProvider are
 * shared by the whole process. Tests that depend on a language or an edition therefore set it
 * first, and those that change it leave English or a null provider behind.
 */
#include "support/TestSupport.h"

#include "update/UpdateProgressCenter.h"
#include "update/views/DropZoneView.h"
#include "update/views/UpdateLeftTableView.h"
#include "update/views/UpdateLogView.h"
#include "update/views/UpdateTableViewCell.h"

#include "kit/KTextButtons.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>

namespace {

// googletest builds a new fixture for each test, so files and the hover flag do not carry over
// from one test to the next.
class DropZoneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The three .dat names differ in case to show that the type match ignores it; fw.dat.txt
        // shows that only the last suffix counts.
        for (const char *name : {"fw.dat", "FW2.DAT", "fw3.Dat", "fw.dat.txt", "fw.bin"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        // A folder whose name passes the type check, so only a test for a regular file can turn it
        // away.
        QDir(dir.path()).mkdir(QStringLiteral("folder.dat"));
    }
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }

    // Drags `paths` over the zone and drops them; true when the drop was taken.
    bool drop(DropZoneView &zone, const QStringList &paths)
    {
        // The events keep only a pointer to this data. It can live on the stack because sendEvent
        // delivers both events before the function returns.
        QMimeData data;
        QList<QUrl> urls;
        for (const QString &p : paths)
            urls << QUrl::fromLocalFile(p);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &enter);
        // Read between the two events, because the hover state is gone again once the drop has
        // been handled.
        hoveredOnEnter = zone.isHoveringFile();
        // Sent even when the enter was refused, so the zone's handling of the drop itself is
        // tested too.
        QDropEvent dropEvent(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&zone, &dropEvent);
        return dropEvent.isAccepted();
    }

    QTemporaryDir dir;
    bool hoveredOnEnter = false;
};

TEST_F(DropZoneTest, AcceptsOnlyRegularFilesOfItsTypes)
{
    struct Case {
        QStringList types;
        const char *file;
        bool accepted;
    };
    // A type may come without its dot and in capitals, as "DAT" does. An empty type list lets
    // every suffix through, but the path must still be an existing regular file.
    const Case cases[] = {
        {{".dat"}, "fw.dat", true},
        {{".dat"}, "FW2.DAT", true},
        {{".dat"}, "fw3.Dat", true},
        {{"DAT"}, "fw.dat", true},
        {{".dat"}, "fw.dat.txt", false},
        {{".dat"}, "fw.bin", false},
        {{".dat"}, "folder.dat", false},  // a folder is never firmware
        {{".dat"}, "missing.dat", false}, // nor is a path that does not exist
        {{}, "fw.bin", true},
        {{}, "folder.dat", false},
        {{}, "missing.bin", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        DropZoneView zone(c.types, QStringLiteral("点击或拖拽"), std::nullopt);
        QSignalSpy received(&zone, &DropZoneView::didReceiveFile);
        EXPECT_EQ(drop(zone, {path(c.file)}), c.accepted);
        EXPECT_EQ(hoveredOnEnter, c.accepted);
        EXPECT_FALSE(zone.isHoveringFile());
        EXPECT_EQ(received.size(), c.accepted ? 1 : 0);
        // An accepted drop replaces the prompt with the bare file name, not the path; a refused
        // one leaves the prompt standing.
        EXPECT_EQ(zone.textTextField->text(), c.accepted ? QString::fromLatin1(c.file) : QStringLiteral("点击或拖拽"));
        EXPECT_EQ(zone.fileTypeTextField->text(), c.types.value(0));
    }
}

TEST_F(DropZoneTest, TakesTheFirstFileAndReportsEveryDrop)
{
    DropZoneView zone({QStringLiteral(".dat")}, QStringLiteral("点击或拖拽"), std::nullopt);
    QSignalSpy received(&zone, &DropZoneView::didReceiveFile);
    // Only the first path decides: fw.bin in front refuses the drop although fw.dat follows it,
    // and the next line has the reverse order accepted.
    EXPECT_FALSE(drop(zone, {path("fw.bin"), path("fw.dat")}));
    EXPECT_TRUE(drop(zone, {path("fw.dat"), path("fw.bin")}));
    EXPECT_TRUE(drop(zone, {path("fw.dat")}));
    // Three drops, one refused, make two signals: dropping the same file a second time is reported
    // again. The ASSERT also guards the at(1) below.
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received.at(1).at(0).toString(), path("fw.dat"));
    EXPECT_EQ(zone.file(), path("fw.dat"));

    // Clearing the file empties the text; the prompt does not come back.
    zone.setFile(std::nullopt);
    EXPECT_EQ(zone.textTextField->text(), QString());
    EXPECT_FALSE(zone.file().has_value());

    QSignalSpy left(&zone, &DropZoneView::mouseDown);
    QSignalSpy right(&zone, &DropZoneView::rightMouseDown);
    zone.resize(300, 200);
    QTest::mouseClick(&zone, Qt::LeftButton);
    QTest::mouseClick(&zone, Qt::RightButton);
    EXPECT_EQ(left.size(), 1);
    EXPECT_EQ(right.size(), 1);
}

TEST(UpdateTableViewCell, RowText)
{
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    struct Case {
        std::optional<QString> createdAt, fileName, fileVersion;
        qint64 beta;
        int edition;
        quint8 kind;
        QString text;
    };
    // Text that is no number, such as "1.2a", counts as version 0, and versions get two decimals,
    // so "1.1" reads V1.10. A missing date and name still leave their separators, hence three
    // spaces before V0.00. Only a beta above 0 is named. Editions 9 and 8 replace the file name
    // here, while 5 and -1 keep it.
    const Case cases[] = {
        {std::nullopt, std::nullopt, std::nullopt, 0, -1, 2, QStringLiteral("   V0.00")},
        {QStringLiteral("2024-05-01"), QStringLiteral("Pad"), QStringLiteral("1.2a"), 0, -1, 2, QStringLiteral("2024-05-01  Pad V0.00")},
        {QStringLiteral("d"), QStringLiteral("Pad"), QStringLiteral("3"), -1, -1, 2, QStringLiteral("d  Pad V3.00")},
        {QStringLiteral("d"), QStringLiteral("Pad"), QStringLiteral("1.1"), 2, -1, 2, QStringLiteral("d  Pad V1.10 beta 2")},
        {QStringLiteral("d"), QStringLiteral("Pad"), QStringLiteral("1"), 0, 9, 2, QStringLiteral("d  Pavlin Tarvo Mechanical Keyboard V1.00")},
        {QStringLiteral("d"), QStringLiteral("Pad"), QStringLiteral("1"), 0, 8, 3, QStringLiteral("d  Pavlin Tarvo Mechanical Keyboard Adapter V1.00")},
        {QStringLiteral("d"), QStringLiteral("Pad"), QStringLiteral("1"), 0, 5, 2, QStringLiteral("d  Pad V1.00")},
    };
    for (const Case &c : cases) {
        // The provider is static and serves every cell, so the lambda takes its own copy of the
        // edition.
        UpdateTableViewCell::keyboardEditionProvider = [e = c.edition] { return e; };
        FirmwareListModel m;
        m.createdAt = c.createdAt;
        m.fileName = c.fileName;
        m.fileVersion = c.fileVersion;
        m.beta = c.beta;
        EXPECT_EQ(UpdateTableViewCell::rowText(m, c.kind), c.text);
    }
    // The checks above are EXPECTs, which do not leave the test early, so this reset is reached
    // after a mismatch too.
    UpdateTableViewCell::keyboardEditionProvider = nullptr;
}

TEST(UpdateTableViewCell, ShowsServerTextsPlainAndReportsItsButtons)
{
    FirmwareListModel m;
    m.fileName = QStringLiteral("<img src=x><b>Pad</b>");
    m.isSelect = true;
    UpdateTableViewCell cell;
    cell.resize(500, 52);
    cell.setModel(m, 2);
    // With QLabel's default format, text like this would be detected as rich text and rendered as
    // markup.
    EXPECT_EQ(cell.leftLabel1->textFormat(), Qt::PlainText);
    EXPECT_TRUE(cell.leftLabel1->text().contains(QStringLiteral("<b>Pad</b>")));

    int selects = 0, logs = 0;
    cell.clickHandle = [&] { ++selects; };
    cell.clickLogHandle = [&] { ++logs; };
    QApplication::processEvents();
    EXPECT_TRUE(cell.rightBtn1->status());
    QTest::mouseClick(cell.rightBtn1, Qt::LeftButton);
    EXPECT_EQ(selects, 1);
    EXPECT_FALSE(cell.rightBtn1->status()); // flipped first; the page then reloads
    QTest::mouseClick(cell.rightButton2, Qt::LeftButton);
    EXPECT_EQ(logs, 1);
}

TEST(UpdateLeftTableView, SelectionAndProgressCover)
{
    UpdateLeftTableView list;
    list.resize(200, 400);
    list.datas = {{"a_OutLineNormal", "a_OutLine", "a_OutLineSelection"}, {"b", "b", "b"}, {"", "", ""}};
    list.selectNum = 1;
    list.reloadOnMain();
    QApplication::processEvents();
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_FALSE(list.rows().at(0)->isSelect());
    EXPECT_TRUE(list.rows().at(1)->isSelect());

    struct Step {
        float value;
        double selected;
    };
    // Values are held within 0 to 1: 1.2 gives 1.0, while -1 and NaN give 0. The valid value after
    // each bad one shows that progress carries on afterwards.
    const Step steps[] = {{0.5f, 0.5}, {1.2f, 1.0}, {-1.0f, 0.0}, {0.7f, 0.7}, {std::nanf(""), 0.0}, {0.3f, 0.3}, {0.0f, 0.0}};
    for (const Step &s : steps) {
        UpdateProgressCenter::instance()->post(s.value);
        // No events are processed after post, so the row must have changed by the time it returns.
        // The tolerance is for float to double: 0.7f widens to about 0.69999999.
        EXPECT_NEAR(list.rows().at(1)->progress(), s.selected, 1e-6) << s.value;
        EXPECT_EQ(list.rows().at(0)->progress(), 0.0);
    }

    int clicked = -1;
    list.clickHandle = [&](int row) { clicked = row; };
    QTest::mouseClick(list.rows().at(2), Qt::LeftButton);
    EXPECT_EQ(clicked, 2);
    // The click moves selectNum at once, but the rows keep their old look until the next reload.
    EXPECT_EQ(list.selectNum, 2);
    EXPECT_TRUE(list.rows().at(1)->isSelect()); // shown after the page reloads
    list.reloadOnMain();
    QApplication::processEvents();
    EXPECT_TRUE(list.rows().at(2)->isSelect());

    // With three rows, 7 is out of range; the reload must then mark no row instead of keeping row
    // 2.
    list.selectNum = 7;
    list.reloadOnMain();
    QApplication::processEvents();
    for (auto *row : list.rows())
        EXPECT_FALSE(row->isSelect());
}

TEST(UpdateLogView, ShowsTheNotesOfTheInterfaceLanguageAsPlainText)
{
    struct Case {
        const char *language;
        std::optional<QString> readme, readmeEn, version;
        QString notes, titleEnd;
    };
    // Notes never fall back to the other language: zh-Hans without a readme shows nothing although
    // "Fixes" is there, and English does likewise. A missing version and "x1" both read V0.00.
    const Case cases[] = {
        {"zh-Hans", QStringLiteral("修复"), QStringLiteral("Fixes"), QStringLiteral("2"), QStringLiteral("修复"), QStringLiteral(": V2.00")},
        {"zh-Hans", std::nullopt, QStringLiteral("Fixes"), std::nullopt, QString(), QStringLiteral(": V0.00")},
        {"en", QStringLiteral("修复"), std::nullopt, QStringLiteral("x1"), QString(), QStringLiteral(": V0.00")},
        {"en", QStringLiteral("修复"), QStringLiteral("<a href='x'>Fixes</a>"), QStringLiteral("1.5"),
         QStringLiteral("<a href='x'>Fixes</a>"), QStringLiteral(": V1.50")},
    };
    for (const Case &c : cases) {
        Localizer::instance()->setLanguage(QString::fromLatin1(c.language));
        UpdateLogView view;
        view.resize(800, 600);
        view.model.readme = c.readme;
        view.model.readmeEn = c.readmeEn;
        view.model.fileVersion = c.version;
        view.grab(); // draws, which refreshes the labels
        EXPECT_EQ(view.contentLb->text(), c.notes);
        EXPECT_EQ(view.contentLb->textFormat(), Qt::PlainText);
        EXPECT_TRUE(view.titleLb->text().endsWith(c.titleEnd)) << view.titleLb->text().toStdString();
    }
    Localizer::instance()->setLanguage(QStringLiteral("en"));
}

TEST(UpdateLogView, OnlyTheConfirmButtonCloses)
{
    QWidget page;
    page.resize(800, 600);
    // The page owns the view as its parent and deletes it when the test ends.
    auto *view = new UpdateLogView(&page);
    view->resize(page.size());
    QTest::mouseClick(view->sureBtn, Qt::LeftButton); // no handler: stays
    int closed = 0;
    view->dismissHandler = [&] { ++closed; };
    // A click on the shield around the dialog must not dismiss it, even now that a handler is set.
    QTest::mouseClick(view->shield, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(closed, 0);
    QTest::mouseClick(view->sureBtn, Qt::LeftButton);
    EXPECT_EQ(closed, 1);
}

} // namespace
