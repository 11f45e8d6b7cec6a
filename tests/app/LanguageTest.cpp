/*
 * Checks how the interface language is chosen, stored and shown, along with the settings page and
 * the string tables behind it. A choice passes through LanguageManager, which keeps it under a
 * settings key and sets the Localizer's language; visible widgets then take their new texts, which
 * the switch test reads back. Settings, LanguageManager and Localizer are shared by the whole
 * process, so tests that change the language hold a LanguageRestore to undo it. The page tests run
 * on a virtual clock and must let pending work run before they look at widgets or pixels. The last
 * tests read the compiled-in string tables directly and load them beside a running warm-up.
 */
#include "ShellHarness.h"

#include "app/LanguageManager.h"
#include <QPushButton>
#include "app/MainWindow.h"
#include "app/PavlinSettingVC.h"
#include "app/QtTranslations.h"
#include "app/StartupWarmup.h"
#include "kit/PlaceholderPage.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "app/SettingTableView.h"
#include "kit/KSelectButtons.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QLibraryInfo>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

void clearLanguageSettings()
{
    // Settles a first launch still pending from firstLaunchCheck() before the keys are removed.
    // Storing it writes HasLaunchedBefore, so doing it after the removals would leave that flag
    // behind for the next case.
    LanguageManager::shared().storeFirstLaunch();
    auto s = Settings::open();
    s->remove(LanguageManager::kLanguageInfo);
    s->remove(LanguageManager::kHasLaunchedBefore);
    s->remove(UserSettings::boolKey);
    s->sync();
}

// Puts the shared language state back when a test ends, also when an ASSERT returns early. Declare
// it first in a test: locals are destroyed in reverse order, so windows and harnesses declared
// later are gone before the language changes under them.
struct LanguageRestore {
    ~LanguageRestore()
    {
        LanguageManager::shared().setPreferredLanguagesForTesting(std::nullopt);
        clearLanguageSettings();
        Localizer::instance()->setLanguage("en");
    }
};

} // namespace

// Stored "Chinese" or "English" wins over the system; anything else falls back to the first
// preferred system language. For example, {"de-DE", "zh-Hans"} gives English although Chinese
// comes second, and a stored "Default" on a zh-Hans system gives Chinese.
TEST(LanguageManagerTable, ResolvesStoredChoiceAndSystemLanguage)
{
    LanguageRestore restore;
    struct Case {
        const char *name;
        QStringList system;
        QVariant stored; // invalid: absent
        LanguageType expected;
    };
    const Case cases[] = {
        {"traditional Chinese system", {"zh-Hant-TW"}, {}, LanguageType::Chinese},
        {"German system", {"de-DE", "zh-Hans"}, {}, LanguageType::English},
        {"no preferred language", {}, {}, LanguageType::English},
        {"stored Chinese", {"en-US"}, QString("Chinese"), LanguageType::Chinese},
        {"stored English", {"zh-Hans"}, QString("English"), LanguageType::English},
        {"stored Default text", {"zh-Hans"}, QString("Default"), LanguageType::Chinese},
        {"stored other text", {"en"}, QString("Klingon"), LanguageType::English},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from empty settings; otherwise the "Chinese" stored by one row would
        // still decide the next.
        clearLanguageSettings();
        LanguageManager::shared().setPreferredLanguagesForTesting(c.system);
        // A default-constructed QVariant is invalid, so those rows leave the key absent instead of
        // storing an empty value.
        if (c.stored.isValid())
            Settings::open()->setValue(LanguageManager::kLanguageInfo, c.stored);
        EXPECT_EQ(LanguageManager::shared().currentLanguage(), c.expected);
    }
}

TEST(LanguageManagerTable, FirstLaunchDropsAnOldChoiceOnce)
{
    LanguageRestore restore;
    clearLanguageSettings();
    LanguageManager &lm = LanguageManager::shared();
    lm.setPreferredLanguagesForTesting(QStringList{"zh-Hans"});
    // A choice without the HasLaunchedBefore flag stands for one left from earlier: the launch
    // still counts as the first.
    Settings::open()->setValue(LanguageManager::kLanguageInfo, "English");
    lm.firstLaunchCheck();
    // The launch follows the system at once; the settings are written
    // once the window is shown.
    EXPECT_EQ(lm.currentLanguage(), LanguageType::Chinese);
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), "English");
    // The second half of the first launch: only now is the old choice removed and the flag
    // written.
    lm.storeFirstLaunch();
    EXPECT_FALSE(Settings::open()->contains(LanguageManager::kLanguageInfo));
    EXPECT_TRUE(Settings::open()->value(LanguageManager::kHasLaunchedBefore).toBool());
    EXPECT_EQ(lm.currentLanguage(), LanguageType::Chinese);
    // Later launches keep the choice.
    lm.setLanguage(LanguageType::English);
    // HasLaunchedBefore is now stored, so this check is not a first launch and leaves the new
    // choice alone.
    lm.firstLaunchCheck();
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), "English");
}

// A choice made between firstLaunchCheck() and storeFirstLaunch() is new, not left over, so
// storing must write the flag without dropping it. The system is Chinese and the choice English,
// so losing the choice would show in currentLanguage().
TEST(LanguageManagerTable, AChoiceMadeBeforeTheFirstLaunchIsStoredStays)
{
    LanguageRestore restore;
    clearLanguageSettings();
    LanguageManager &lm = LanguageManager::shared();
    lm.setPreferredLanguagesForTesting(QStringList{"zh-Hans"});
    lm.firstLaunchCheck();
    lm.setLanguage(LanguageType::English);
    lm.storeFirstLaunch();
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), "English");
    EXPECT_TRUE(Settings::open()->value(LanguageManager::kHasLaunchedBefore).toBool());
    EXPECT_EQ(lm.currentLanguage(), LanguageType::English);
}

TEST(LanguageManagerTable, UndecodableStoredValuesAreKeptAsideAndTheLanguageStays)
{
    LanguageRestore restore;
    clearLanguageSettings();
    const QString file = Settings::open()->fileName();
    // Anything still held in memory goes to disk first, because the lines below are appended to
    // the file behind QSettings' back.
    Settings::open()->sync();
    // Values this program cannot read, written by something else.
    {
        // The folder may not exist yet if no setting was ever written, and QFile does not create
        // it.
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::Append | QIODevice::Text)) << file.toStdString();
        // Written as raw text because setValue() would encode the values properly. The leading
        // line break ends a possibly unfinished last line, and [General] is where QSettings' INI
        // format keeps keys without a group. "banana" is no boolean, the @Variant data is cut
        // short, and LanguageInfo is a valid neighbour that must not be reported.
        f.write("\n[General]\nHasLaunchedBefore=banana\nLanguageInfo=English\nWindowState=@Variant(\\0\\xff\\xff)\n");
    }
    const QStringList found = Settings::keepUnreadableAside();
    EXPECT_TRUE(found.contains(QStringLiteral("HasLaunchedBefore")));
    EXPECT_TRUE(found.contains(QStringLiteral("WindowState")));
    EXPECT_FALSE(found.contains(QStringLiteral("LanguageInfo")));
    auto s = Settings::open();
    // The original text is kept under the key's name plus ".unreadable", so nothing the other
    // writer stored is lost.
    EXPECT_EQ(s->value(QStringLiteral("HasLaunchedBefore.unreadable")).toString(), QStringLiteral("banana"));
    EXPECT_TRUE(s->value(QStringLiteral("WindowState.unreadable")).toString().startsWith(QStringLiteral("@Variant")));

    // A second start keeps the first copy and finds nothing new to add.
    Settings::keepUnreadableAside();
    EXPECT_EQ(Settings::open()->value(QStringLiteral("HasLaunchedBefore.unreadable")).toString(), QStringLiteral("banana"));

    // The unreadable launch flag does not count as a first launch.
    LanguageManager::shared().firstLaunchCheck();
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), QStringLiteral("English"));
    // clearLanguageSettings() does not know these keys, so they are removed here to keep them from
    // later tests.
    for (const QString &key : {QStringLiteral("HasLaunchedBefore.unreadable"), QStringLiteral("WindowState"),
                               QStringLiteral("WindowState.unreadable")})
        Settings::open()->remove(key);
}

TEST(LanguageManagerTable, SetLanguageStoresAndSwitches)
{
    LanguageRestore restore;
    clearLanguageSettings();
    LanguageManager &lm = LanguageManager::shared();
    // A Chinese system makes both later steps visible: English must override it, and Default must
    // return to it, with "zh-CN" mapped to the "zh-Hans" tables.
    lm.setPreferredLanguagesForTesting(QStringList{"zh-CN"});
    lm.setLanguage(LanguageType::English);
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), "English");
    EXPECT_EQ(Localizer::instance()->language(), "en");
    lm.setLanguage(LanguageType::Chinese);
    EXPECT_EQ(Settings::open()->value(LanguageManager::kLanguageInfo).toString(), "Chinese");
    EXPECT_EQ(Localizer::instance()->language(), "zh-Hans");
    lm.setLanguage(LanguageType::Default); // removed, never stored as "Default"
    EXPECT_FALSE(Settings::open()->contains(LanguageManager::kLanguageInfo));
    EXPECT_EQ(Localizer::instance()->language(), "zh-Hans");
    EXPECT_EQ(languageTypeFromRaw("Default"), LanguageType::Default);
    // Matching is case-sensitive, and unknown text gives no value at all rather than
    // LanguageType::Default.
    EXPECT_EQ(languageTypeFromRaw("english"), std::nullopt);
}

TEST(LanguageManagerTable, BetaSwitchReadsFalseUntilSet)
{
    LanguageRestore restore;
    clearLanguageSettings();
    EXPECT_FALSE(UserSettings::isOpenGetTestFirmware());
    UserSettings::setOpenGetTestFirmware(true);
    // Read by its literal key, so a renamed key, which would lose users' stored setting, fails
    // here.
    EXPECT_TRUE(Settings::open()->value("isOpenGetTestFirmware").toBool());
}

class LanguageSwitch : public VirtualTimeTest {};

// One switch relabels the menus, the title strip, the home page, the card,
// an open placeholder page and the settings page at once.
TEST_F(LanguageSwitch, RelabelsEveryVisibleWidget)
{
    LanguageRestore restore;
    clearLanguageSettings();
    LanguageManager::shared().setPreferredLanguagesForTesting(QStringList{"en-US"});
    ShellHarness h(scheduler);
    // Plugged in before the launch so that the home page has a device card; its configView is
    // needed below.
    h.plug(h.makeDevice("norrow-keyboard"));
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    h.settle();
    MainWindow *w = h.window();
    RootVC *home = h.home();
    ASSERT_NE(home->configView, nullptr);
    // The unknown name is answered with a PlaceholderPage, which gives the switch an open child
    // page to relabel.
    home->presentChildPage("UnbuiltPageVC"); // a page nobody registered
    h.delegate->openSettingsWindow();
    h.settle();
    auto *placeholder = qobject_cast<PlaceholderPage *>(home->currentChildViewController.data());
    ASSERT_NE(placeholder, nullptr);
    auto *settings = h.delegate->settingWindowController()->findChild<PavlinSettingVC *>();
    ASSERT_NE(settings, nullptr);

    EXPECT_EQ(w->setting->text(), "Settings…");
    EXPECT_EQ(w->setting->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(w->subHelp->text(), "About Kestrune Tallowin V2");
    EXPECT_EQ(home->configView->setBtn->textField->text(), "Settings");
    EXPECT_EQ(placeholder->backBtn->text(), "Back");

    // Choose "简体中文" in the settings page's language list.
    settings->openLanguageList();
    // Row 0 of the list is Chinese and row 1 is English.
    settings->chooseLanguage(0);
    h.settle();
    EXPECT_EQ(Localizer::instance()->language(), "zh-Hans");
    EXPECT_EQ(Settings::open()->value("LanguageInfo").toString(), "Chinese");
    EXPECT_EQ(w->setting->text(), "设置…");
    EXPECT_EQ(w->quit->text(), "退出");
    EXPECT_EQ(w->helpMenu->title(), "帮助");
    EXPECT_EQ(w->mune->title(), "Kestrune Tallowin V2");
    EXPECT_EQ(w->titleView()->titleLabel->text(), "Kestrune Tallowin V2");
    EXPECT_EQ(w->windowTitle(), "Kestrune Tallowin V2");
    EXPECT_EQ(home->tipLb->text(), "请连接Kestrune设备");
    EXPECT_EQ(placeholder->backBtn->text(), "返回");
    EXPECT_EQ(settings->titleLb->text(), "设置");
    EXPECT_EQ(settings->selectBtn->textField->text(), "简体中文");
    // Surrounding spaces are trimmed, so only the word itself is compared.
    EXPECT_EQ(settings->leftTb->cells().value(0)->configBtn->textField->text().trimmed(), "常规");

    settings->chooseLanguage(1);
    h.settle();
    EXPECT_EQ(settings->selectBtn->textField->text(), "English");
    EXPECT_EQ(w->hide->text(), "Minimize");
    EXPECT_EQ(w->quit->text(), "Quit");
    EXPECT_EQ(settings->updateTitleLb->text(), "Update settings");
    // Exactly one title strip after two switches.
    EXPECT_EQ(w->findChildren<CustomTitleView *>().size(), 1);
}

class SettingsPage : public VirtualTimeTest {};

TEST_F(SettingsPage, BetaSwitchIsStoredAndReported)
{
    LanguageRestore restore;
    clearLanguageSettings();
    PavlinSettingVC page;
    page.show();
    int reported = 0;
    // On adds 1 and off adds 10, so the sum tells the signals apart: one of each gives 11, two ons
    // 2 and two offs 20.
    QObject::connect(&page, &PavlinSettingVC::betaFirmwareChanged, [&reported](bool on) { reported += on ? 1 : 10; });
    EXPECT_FALSE(page.autoUpdate->isSelect());
    QTest::mouseClick(page.autoUpdate, Qt::LeftButton);
    EXPECT_TRUE(page.autoUpdate->isSelect());
    EXPECT_TRUE(UserSettings::isOpenGetTestFirmware());
    QTest::mouseClick(page.autoUpdate, Qt::LeftButton);
    EXPECT_FALSE(UserSettings::isOpenGetTestFirmware());
    EXPECT_EQ(reported, 11);
    // A new page reads the stored state.
    UserSettings::setOpenGetTestFirmware(true);
    // Never shown: the switch must already have its state once the page is constructed.
    PavlinSettingVC again;
    EXPECT_TRUE(again.autoUpdate->isSelect());
}

TEST_F(SettingsPage, TabsSwapThePanes)
{
    PavlinSettingVC page;
    page.show();
    // isVisible() is true only when the parents are shown too, which is why the page is shown
    // before the panes are compared.
    EXPECT_TRUE(page.languageView->isVisible());
    EXPECT_FALSE(page.versionLb->isVisible());
    page.leftTb->cells()[1]->configBtn->clickHandle();
    EXPECT_EQ(page.leftTb->selectNum, 1);
    EXPECT_TRUE(page.versionLb->isVisible());
    EXPECT_TRUE(page.copyRightLb->text().contains(QString::number(QDate::currentDate().year())));
    EXPECT_FALSE(page.languageView->isVisible());
    page.leftTb->cells()[0]->configBtn->clickHandle();
    EXPECT_FALSE(page.versionLb->isVisible());
    EXPECT_TRUE(page.languageView->isVisible());
}

TEST_F(SettingsPage, TabChosenFromCodeMovesTheHighlight)
{
    PavlinSettingVC page;
    page.show();
    // Finds the highlighted rows by the highlight colour in their style sheets. It returns a list,
    // not one index, so a row that keeps its highlight after another gets one fails as {0, 1}.
    auto highlighted = [&page] {
        QList<int> rows;
        const auto cells = page.leftTb->cells();
        for (int i = 0; i < cells.size(); ++i)
            if (cells[i]->configBtn->styleSheet().contains(QStringLiteral("#296785")))
                rows << i;
        return rows;
    };
    EXPECT_EQ(highlighted(), QList<int>{0});
    page.chooseTab(1);
    // Lets work due on the virtual clock run before the pane and the highlight are read.
    scheduler.runDue();
    EXPECT_TRUE(page.versionLb->isVisible());
    EXPECT_EQ(page.leftTb->selectNum, 1);
    EXPECT_EQ(highlighted(), QList<int>{1});
    page.chooseTab(0);
    scheduler.runDue();
    EXPECT_TRUE(page.languageView->isVisible());
    EXPECT_EQ(highlighted(), QList<int>{0});
}

TEST_F(SettingsPage, LanguageListClosesOnAClickOutside)
{
    PavlinSettingVC page;
    page.show();
    page.openLanguageList();
    EXPECT_TRUE(page.selectTb->isVisible());
    QTest::mouseClick(page.titleLb, Qt::LeftButton);
    EXPECT_FALSE(page.selectTb->isVisible());
}

TEST_F(SettingsPage, FeedbackAddressIsEncoded)
{
    // FullyEncoded gives the address as it is handed on, where a space must appear as %20.
    const QString url = PavlinSettingVC::feedbackUrl().toString(QUrl::FullyEncoded);
    EXPECT_TRUE(url.startsWith("mailto:"));
    EXPECT_TRUE(url.contains("subject="));
    EXPECT_FALSE(url.contains(' '));
}

TEST_F(SettingsPage, SettingsWindowIsSingleAndFixedSize)
{
    ShellHarness h(scheduler);
    ASSERT_EQ(h.launch(), AppDelegate::LaunchResult::Launched);
    h.delegate->openSettingsWindow();
    // A QPointer turns null when its widget is deleted, which lets the test see below that closing
    // really destroys the window.
    QPointer<QWidget> first = h.delegate->settingWindowController();
    ASSERT_NE(first, nullptr);
    h.delegate->openSettingsWindow();
    EXPECT_EQ(h.delegate->settingWindowController(), first.data());
    EXPECT_EQ(first->size(), QSize(500, 400));
    EXPECT_EQ(first->minimumSize(), first->maximumSize());
    first->close();
    // deleteLater() takes effect only when its event is delivered. No event loop runs here, so the
    // deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    // Opening again after the close must build a new window, not reuse a pointer to the deleted
    // one.
    h.delegate->openSettingsWindow();
    EXPECT_NE(h.delegate->settingWindowController(), nullptr);
}

// The open language list stands out from the pane: its frame and its own
// background are drawn around the rows.
TEST_F(SettingsPage, TheLanguageListHasAFrameAndItsOwnBackground)
{
    PavlinSettingVC page;
    page.show();
    page.openLanguageList();
    scheduler.runDue();
    const QImage list = page.selectTb->grab().toImage();
    const QColor pane = page.grab().toImage().pixelColor(5, 395);
    // Middle of the topmost pixel row, so it falls on the frame's upper edge, away from the
    // corners.
    const QColor frame = list.pixelColor(list.width() / 2, 0);
    EXPECT_NE(frame, pane) << frame.name().toStdString();
    // Being merely different could mean one shade. Lightness runs from 0 to 255, so with a pane at
    // 40 the frame must be above 100.
    EXPECT_GT(frame.lightness(), pane.lightness() + 60) << frame.name().toStdString();
}

// The About pane's web link: its underline lies below the letters, not
// through them.
TEST_F(SettingsPage, TheLinkUnderlineClearsItsText)
{
    PavlinSettingVC page;
    page.show();
    page.chooseTab(1);
    scheduler.runDue();
    ASSERT_TRUE(page.webBtn->isVisible());
    const QFontMetrics fm(page.webBtn->textField->font());
    const QRect text = page.webBtn->textField->geometry();
    // The text is centred vertically in its label, so its lower edge is half the label's height
    // plus half the font's. With top 0, label height 30 and font height 20 that is 25, and the
    // line may start at 25 or lower.
    const int textBottom = text.top() + (text.height() + fm.height()) / 2;
    const QRect line = page.webBtn->lineView->geometry();
    EXPECT_GE(line.top(), textBottom) << "line at " << line.top() << ", text to " << textBottom;
    // A line reaching past the button's height would be clipped and not seen.
    EXPECT_LT(line.bottom(), page.webBtn->height());
}

// The product name keeps its space in both languages.
TEST(ProductName, KeepsItsSpaceInEveryLanguage)
{
    LanguageRestore restore;
    for (const QString &language : Localizer::languages()) {
        Localizer::instance()->setLanguage(language);
        EXPECT_EQ(L(MainWindow::productName()), QStringLiteral("Kestrune Tallowin V2")) << language.toStdString();
    }
}

// Qt's own texts (the standard dialog buttons) follow the program's
// language, and back.
TEST(QtTexts, StandardButtonsFollowTheLanguage)
{
    LanguageRestore restore;
    // Comes before the language changes, so that Qt's own translations follow both of them.
    QtTranslations::followLanguage();
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"))
        << "Qt's Chinese translations (package qt6-translations-l10n) not found in "
        << QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString();
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // Without a matching translation translate() returns its source text, so "Cancel" shows that
    // the Chinese one no longer applies.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// All tables of a language are merged into one, so a key given two texts by
// two areas shows whichever table happens to load last. Each key has one text.
TEST(StringTables, EveryKeyHasOneTextInEachLanguage)
{
    for (const QString &language : Localizer::languages()) {
        // Starts empty for each language, since the same key naturally has different texts in
        // different languages.
        QHash<QString, std::pair<QString, QString>> seen; // key → (table, text)
        const QDir dir(QStringLiteral(":/strings"));
        const QStringList files = dir.entryList({QStringLiteral("*.") + language + QStringLiteral(".json")}, QDir::Files, QDir::Name);
        // With no files the loop below would check nothing and the test would pass.
        ASSERT_FALSE(files.isEmpty()) << language.toStdString();
        for (const QString &name : files) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
            for (auto it = table.begin(); it != table.end(); ++it) {
                const QString text = it.value().toString();
                const auto earlier = seen.constFind(it.key());
                // A key may appear in several tables as long as the text is the same. Later ones
                // are compared with the first, whose table name is kept for the message.
                if (earlier != seen.constEnd())
                    EXPECT_EQ(earlier->second, text) << it.key().toStdString() << " in " << earlier->first.toStdString()
                                                     << " and " << name.toStdString();
                else
                    seen.insert(it.key(), {name, text});
            }
        }
    }
}

// The start reads the English tables on a thread of its own while the GUI
// thread may already ask for them: both get the one table kept, and it is
// the one the pages show.
TEST(StartupWarmupTest, TablesReadBesideTheStartAreSharedAndShown)
{
    QHash<QString, QString> askedMeanwhile;
    {
        StartupWarmup warmup;
        // Asked for while the warm-up may still be reading, so either thread can be the one that
        // gets there first.
        askedMeanwhile = Localizer::englishTables();
        warmup.finish();
    }
    const QHash<QString, QString> later = Localizer::englishTables();
    // Stricter than comparing contents: isSharedWith() holds only when both hashes are copies of
    // the same data, so two equal tables read separately would fail.
    EXPECT_TRUE(askedMeanwhile.isSharedWith(later));
    ASSERT_TRUE(later.contains(QStringLiteral("设置")));
    EXPECT_EQ(Localizer::instance()->englishText(QStringLiteral("设置")), QStringLiteral("Settings"));
}
