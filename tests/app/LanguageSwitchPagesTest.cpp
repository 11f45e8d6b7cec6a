// The language chosen in Settings reaches what is on screen at once: the
// home card of every family, each family's first page and its function
// page, with the tab shown still marked.

#include "ShellHarness.h"
#include "TextFit.h"

#include "app/LanguageManager.h"
#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/PavlinSettingVC.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "keyboard/views/KeyboardProfilePage.h"
#include "kit/BaseVC.h"
#include "kit/FunctionBtnView.h"
#include "kit/KTextButtons.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/lunden/LundenConfigVC.h"
#include "kit/ConfigTableView.h"
#include "models/plinket/PlinketXboxConfigVC.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/trevel/STrevelLightKeyLayout.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <functional>

namespace {

// English texts of the string tables whose Chinese text differs.
const QSet<QString> &translatedEnglish()
{
    static const QSet<QString> texts = [] {
        const auto read = [](const QString &language) {
            QHash<QString, QString> out;
            const QDir dir(QStringLiteral(":/strings"));
            for (const QString &name : dir.entryList({QStringLiteral("*.") + language + QStringLiteral(".json")}, QDir::Files)) {
                QFile f(dir.filePath(name));
                if (!f.open(QIODevice::ReadOnly))
                    continue;
                const QJsonObject table = QJsonDocument::fromJson(f.readAll()).object();
                for (auto it = table.begin(); it != table.end(); ++it)
                    out.insert(it.key(), it.value().toString());
            }
            return out;
        };
        const QHash<QString, QString> en = read(QStringLiteral("en")), zh = read(QStringLiteral("zh-Hans"));
        QSet<QString> out;
        for (auto it = en.begin(); it != en.end(); ++it)
            if (zh.value(it.key()) != it.value() && !it.value().trimmed().isEmpty())
                out.insert(it.value());
        return out;
    }();
    return texts;
}

struct ShownText {
    QPointer<QWidget> widget;
    QString text;
};

QString textOf(QWidget *w)
{
    if (auto *l = qobject_cast<QLabel *>(w))
        return l->text();
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return b->text();
    return {};
}

// The labels and buttons on show in `root` whose text is one the tables
// translate.
QList<ShownText> translatableTexts(QWidget *root)
{
    QList<ShownText> out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        const QRect onRoot(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!root->rect().intersects(onRoot))
            continue;
        const QString t = textOf(w);
        // "Switch" names the console in both languages (and elsewhere a
        // light's switch, which is translated); the directions name the
        // controller's buttons in both (and a mouse's keys, translated).
        static const QSet<QString> sameInBoth{QStringLiteral("Switch"), QStringLiteral("Up"), QStringLiteral("Down"),
                                              QStringLiteral("Left"), QStringLiteral("Right")};
        // A keycap's legend on a keyboard's light picture reads as printed
        // on the keyboard, in either language.
        static const QSet<QString> legends = [] {
            QSet<QString> out;
            for (const STrevelLightKeyEntry &k : STrevelLightKeys::layout())
                out.insert(k.text());
            return out;
        }();
        if (translatedEnglish().contains(t.trimmed()) && !sameInBoth.contains(t.trimmed())
            && !legends.contains(t.trimmed()))
            out << ShownText{w, t};
    }
    return out;
}

// Those of `before` still on show with the same (English) text.
QStringList stillEnglish(const QList<ShownText> &before, QWidget *root)
{
    QStringList out;
    for (const ShownText &s : before)
        if (s.widget && s.widget->isVisibleTo(root) && textOf(s.widget) == s.text)
            out << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(s.widget->metaObject()->className()), s.text);
    return out;
}

// What the user set on show in `root`, outside the tab bar: each value
// widget's class and value and each number shown, in reading order. The
// tab shown and its values read the same in either language.
QStringList shownValues(QWidget *root)
{
    const auto isValue = [](const QString &t) {
        static const QRegularExpression number(QStringLiteral("^[-+]?\\s*[0-9][0-9 .,:%/x×-]*[A-Za-z%]{0,3}$"));
        return number.match(t.trimmed()).hasMatch();
    };
    QList<QPair<QPoint, QString>> found;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || qobject_cast<FunctionBtnView *>(w))
            continue;
        bool inBar = false;
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
            inBar = inBar || qobject_cast<FunctionBtnView *>(p);
        if (inBar)
            continue;
        QString value;
        if (qobject_cast<QScrollBar *>(w))
            continue; // where the page is scrolled, not what was set
        if (auto *s = qobject_cast<QAbstractSlider *>(w))
            value = QString::number(s->value());
        else if (auto *b = qobject_cast<QAbstractSpinBox *>(w))
            value = b->text();
        else if (auto *e = qobject_cast<QLineEdit *>(w); e && !qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            value = e->text();
        else if (auto *c = qobject_cast<QComboBox *>(w))
            value = QString::number(c->currentIndex());
        else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable())
            value = b->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        else if (const QString t = textOf(w); !t.isEmpty() && isValue(t))
            value = t.trimmed();
        else
            continue;
        found.append({w->mapTo(root, QPoint(0, 0)), QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('=') + value});
    }
    std::sort(found.begin(), found.end(), [](const auto &a, const auto &b) {
        return std::pair(a.first.y(), a.first.x()) < std::pair(b.first.y(), b.first.x());
    });
    QStringList out;
    for (const auto &f : found)
        out << f.second;
    return out;
}

} // namespace

class LanguageSwitchPages : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        Settings::open()->remove(LanguageManager::kLanguageInfo);
        LanguageManager::shared().setPreferredLanguagesForTesting(QStringList{QStringLiteral("en-US")});
        ModelRegistry::registerPages();
        h = std::make_unique<ShellHarness>(scheduler);
        h->showHiddenDevices();
        ASSERT_EQ(h->launch(), AppDelegate::LaunchResult::Launched);
        h->settle();
        h->delegate->openSettingsWindow();
        h->settle();
        settings = h->delegate->settingWindowController()->findChild<PavlinSettingVC *>();
        ASSERT_NE(settings, nullptr);
    }
    void TearDown() override
    {
        h.reset();
        LanguageManager::shared().setPreferredLanguagesForTesting(std::nullopt);
        Settings::open()->remove(LanguageManager::kLanguageInfo);
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        VirtualTimeTest::TearDown();
    }

    // Chooses a language in the Settings page's list, as the user does.
    void choose(int row)
    {
        settings->openLanguageList();
        settings->chooseLanguage(row);
        h->settle();
    }

    // Switches to Chinese and back on what `root` shows (the window, or the
    // page that covers the home page): nothing the tables translate stays
    // English, then nothing stays Chinese.
    void switchAndCheck(const std::string &where, QWidget *root)
    {
        const QList<ShownText> english = translatableTexts(root);
        choose(0);
        ASSERT_EQ(Localizer::instance()->language(), QStringLiteral("zh-Hans"));
        const QStringList stale = stillEnglish(english, root);
        EXPECT_TRUE(stale.isEmpty()) << where << " still in English after the switch:\n"
                                     << stale.join(QLatin1Char('\n')).toStdString();
        choose(1);
        ASSERT_EQ(Localizer::instance()->language(), QStringLiteral("en"));
        const QStringList chinese = chineseTexts(root);
        EXPECT_TRUE(chinese.isEmpty()) << where << " still in Chinese after the switch back:\n"
                                       << chinese.join(QLatin1Char('\n')).toStdString();
    }

    std::unique_ptr<ShellHarness> h;
    PavlinSettingVC *settings = nullptr;
};

namespace {

// Opens the function page of a controller profile page's current profile.
template <class Page> bool openControllerRow(BaseVC *first)
{
    auto *page = qobject_cast<Page *>(first);
    if (page)
        page->currentRowClicked(true, 1);
    return page;
}

bool openKeyboardRow(BaseVC *first)
{
    auto *page = qobject_cast<KeyboardProfilePage *>(first);
    if (page)
        page->handleCurrentTableClick(true, 0, {}, 0);
    return page;
}

} // namespace

// Every family's card, its first page and (where it has one) its function
// page, each switched to Chinese and back with Settings' own language list.
// A page with tabs is switched on each of its tabs, which stays shown and
// marked, its values as they were.
TEST_F(LanguageSwitchPages, TheCardAndThePagesOfEachFamilyChangeAtOnce)
{
    const struct {
        const char *emulator;
        DeviceType kind;
        // Opens the function page from the family's first page (none: the
        // first page is the one with the tabs, or the family has no more).
        std::function<bool(BaseVC *)> openFunction;
        bool cardOnly = false;
        // Tabs (by their English title) that do not relabel themselves
        // yet: a language change shows them in the language they were
        // built in.
        QStringList notRelabelled = {};
        // The text (string key) of the card's button that opens the first
        // page: the Lunden and SGassin cards name the platform the profile
        // list opens for, the Orlet's its stick check (a page without tabs).
        QString configure = QStringLiteral("配置");
    } families[] = {
        {"lunden", DeviceType::Lunden, openControllerRow<LundenConfigVC>, false, {}, QStringLiteral("Switch")},
        {"corvat", DeviceType::Corvat, openControllerRow<CorvatConfigVC>},
        {"sgassin", DeviceType::S_Gassin, openControllerRow<SGassinConfigVC>, false, {}, QStringLiteral("Switch")},
        {"plinket", DeviceType::S_Plinket,
         [](BaseVC *first) {
             auto *page = qobject_cast<PlinketXboxConfigVC *>(first);
             if (page)
                 page->currentTbView->clickHandle(1, 0, {}, 0);
             return page != nullptr;
         }},
        {"plinketpro", DeviceType::S_PlinketPro, {}},
        {"orlet", DeviceType::S_Orlet, {}, false, {}, QStringLiteral("校准")},
        {"norrow-keyboard", DeviceType::S_NorrowKeyBoard, openKeyboardRow},
        {"pavlin-keyboard", DeviceType::PavlinKeyBoard, openKeyboardRow},
        {"trevel-keyboard", DeviceType::S_TrevelKeyboard, openKeyboardRow},
        {"mouse", DeviceType::Mouse, openKeyboardRow},
        {"tamsk-keyboard", DeviceType::S_TamskKB, openKeyboardRow},
        {"tamsk-mouse", DeviceType::S_TamskMouse, openKeyboardRow},
        {"quessa-mouse", DeviceType::S_QuessaMouse,
         [](BaseVC *first) {
             auto *main = qobject_cast<QuessaMouseMainVC *>(first);
             if (main)
                 main->openMappingPage();
             return main != nullptr;
         }},
        // The dongle's card (its "Configure" has no page of its own).
        {"quessa-mouse-dongle", DeviceType::S_QuessaMouseDongle, {}, true},
    };
    for (const auto &f : families) {
        SCOPED_TRACE(f.emulator);
        EmulatedDevice *d = h->makeDevice(QString::fromLatin1(f.emulator));
        ASSERT_NE(d, nullptr);
        h->plug(d);
        h->settle(2000);
        ASSERT_TRUE(h->showOnCarousel(f.kind));
        h->settle();
        switchAndCheck(std::string(f.emulator) + " card", h->window());

        // The card's "Configure" opens the family's first page.
        ASSERT_NE(h->home()->configView, nullptr);
        KTextImgButton *configure = nullptr;
        if (f.cardOnly) {
            h->unplug(d);
            h->settle();
            continue;
        }
        for (KTextImgButton *b : {h->home()->configView->configBtn, h->home()->configView->configBtn1})
            if (b->isVisible() && b->textField->text() == L(f.configure))
                configure = b;
        if (!configure) {
            h->unplug(d);
            h->settle();
            continue;
        }
        QTest::mouseClick(configure, Qt::LeftButton);
        h->settle(2000);
        QPointer<BaseVC> first = qobject_cast<BaseVC *>(h->home()->currentChildViewController.data());
        if (!first) {
            // A card whose "Configure" has no page yet is the card's own
            // fault, tested with the cards.
            ADD_FAILURE() << "\"Configure\" opened no page";
            h->unplug(d);
            h->settle();
            continue;
        }
        QPointer<BaseVC> page = first;
        if (f.openFunction) {
            switchAndCheck(std::string(f.emulator) + " " + first->metaObject()->className(), first);
            ASSERT_TRUE(f.openFunction(first)) << first->metaObject()->className();
            h->settle(2000);
            page = qobject_cast<BaseVC *>(first->currentChildViewController.data());
            ASSERT_NE(page, nullptr) << "no function page over " << first->metaObject()->className();
        }
        // The second tab shown, then the switch.
        const auto shownTabs = [&page] {
            QList<FunctionBtnView *> tabs;
            for (FunctionBtnView *t : page->findChildren<FunctionBtnView *>())
                if (t->isVisibleTo(page))
                    tabs << t;
            std::sort(tabs.begin(), tabs.end(), [&page](FunctionBtnView *a, FunctionBtnView *b) {
                return a->mapTo(page, QPoint()).x() < b->mapTo(page, QPoint()).x();
            });
            return tabs;
        };
        // Each tab after the first shown, then the switch: the tab stays
        // shown and marked, alone, with its title and its values as they
        // were (the first tab is switched on below).
        const int tabCount = int(shownTabs().size());
        for (int tab = 1; tab < tabCount; ++tab) {
            ASSERT_EQ(shownTabs().size(), tabCount) << page->metaObject()->className();
            QTest::mouseClick(shownTabs()[tab], Qt::LeftButton);
            h->settle(2000);
            ASSERT_TRUE(shownTabs()[tab]->isSelec());
            const QString tabTitle = shownTabs()[tab]->name();
            if (f.notRelabelled.contains(tabTitle))
                continue;
            const QStringList values = shownValues(page);
            const std::string where = std::string(f.emulator) + " " + page->metaObject()->className() + " "
                                      + tabTitle.toStdString();
            switchAndCheck(where, page);
            ASSERT_EQ(shownTabs().size(), tabCount) << where;
            QStringList marked;
            for (FunctionBtnView *t : shownTabs())
                if (t->isSelec())
                    marked << t->name();
            EXPECT_EQ(marked.join(QStringLiteral(", ")).toStdString(), tabTitle.toStdString())
                << where << ": tabs marked after the switch";
            EXPECT_EQ(shownValues(page).join(QLatin1Char('\n')).toStdString(), values.join(QLatin1Char('\n')).toStdString())
                << where << ": the tab's values after the switch";
        }
        if (tabCount >= 2) {
            QTest::mouseClick(shownTabs()[0], Qt::LeftButton);
            h->settle(2000);
        }
        switchAndCheck(std::string(f.emulator) + " " + page->metaObject()->className(), page);
        if (page != first && page)
            page->dismiss();
        h->settle(2000);
        if (first)
            first->dismiss();
        h->settle(2000);
        h->unplug(d);
        h->settle();
    }
}
