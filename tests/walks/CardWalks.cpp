// Every family's card on a real display: its first page opened with the
// mouse, Tab through it, Back with the mouse; then in the other language
// and the other window size, again, leaving with the keyboard.

#include "Walk.h"

#include "app/MainWindow.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "kit/BaseButton.h"
#include "kit/BaseVC.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QAbstractButton>
#include <QApplication>
#include <X11/keysym.h>

namespace {

// The page's own way back: its back button (the one shown last lies on
// top), else a button titled "all devices" or "Cancel".
QWidget *backButtonOf(BaseVC *page)
{
    QWidget *found = nullptr;
    for (KBackTextImgButton *b : page->findChildren<KBackTextImgButton *>())
        if (b->isVisible() && !b->visibleRegion().isEmpty())
            found = b;
    if (found)
        return found;
    for (const char *key : {"返回", "所有设备", "取消"}) {
        const QString shown = L(QString::fromUtf8(key));
        for (QWidget *w : page->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->visibleRegion().isEmpty())
                continue;
            QString text = w->accessibleName();
            if (auto *b = qobject_cast<BaseButton *>(w))
                text = b->textField->text();
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                text = b->text();
            if (text.trimmed() == shown)
                return w;
        }
    }
    return nullptr;
}

// The card's first button: Configure where the card shows it.
QWidget *firstCardButton(RootConfigView *card)
{
    for (QWidget *b : {static_cast<QWidget *>(card->configBtn), static_cast<QWidget *>(card->configBtn1),
                       static_cast<QWidget *>(card->setBtn), static_cast<QWidget *>(card->upgradeBtn)})
        if (b && b->isVisible())
            return b;
    return nullptr;
}

struct Card {
    const char *emulator;
    // What the card's Configure asks for first (a string key), when it
    // opens no page: the walk checks that it says so and stays on the
    // cards, then opens the firmware page instead.
    const char *configureAsks = nullptr;
};

// Opens the card's first page with a click, checks Tab on it, leaves it
// with a click on Back.
void openTabAndLeave(Walk &w, const Card &c, DeviceType kind, const QString &round, bool backWithKeys)
{
    SCOPED_TRACE(round.toStdString());
    Journey &j = w.journey();
    RootVC *home = j.shell().home();
    ASSERT_TRUE(j.shell().showOnCarousel(kind)) << "no card";
    w.idle();
    QWidget *button = firstCardButton(home->configView);
    ASSERT_NE(button, nullptr) << "the card shows no button";
    if (c.configureAsks) {
        ASSERT_EQ(button, home->configView->configBtn) << "the card shows no Configure";
        j.takeMessages();
        const QImage before = w.screen();
        ASSERT_TRUE(w.click(button));
        // Said in a toast drawn over the cards, for its whole time.
        EXPECT_TRUE(w.expectToastDrawn(before, L(QString::fromUtf8(c.configureAsks)),
                                       QStringLiteral("what Configure needs first")));
        w.idle();
        EXPECT_EQ(w.page(), home) << "Configure opened a page";
        EXPECT_TRUE(j.takeMessages().contains(L(QString::fromUtf8(c.configureAsks))))
            << "Configure did not say what it needs first";
        button = home->configView->upgradeBtn;
        ASSERT_TRUE(button && button->isVisible()) << "the card shows no firmware button";
    }
    const QImage cards = w.screen();
    ASSERT_TRUE(w.click(button));
    w.idle();
    ASSERT_TRUE(w.waitFor([&] { return w.page() != home; })) << "the card's button opened no page";
    BaseVC *page = w.page();
    // Drawn in the cards' place.
    EXPECT_TRUE(w.expectWidgetDrawn(cards, page, QColor(),
                                    QStringLiteral("the page %1").arg(QLatin1String(page->metaObject()->className()))));
    for (const QString &p : tabThrough(w, 8))
        ADD_FAILURE() << p.toStdString();
    QWidget *back = backButtonOf(page);
    ASSERT_NE(back, nullptr) << "the page " << page->metaObject()->className() << " shows no back button";
    if (backWithKeys) {
        // The keyboard alone: Tab to Back, Space presses it.
        ASSERT_TRUE(tabTo(w, back, 60, page)) << "Tab never reached Back";
        ASSERT_TRUE(w.key(XK_space));
    } else {
        ASSERT_TRUE(w.click(back));
    }
    w.idle();
    EXPECT_TRUE(w.waitFor([&] { return w.page() == home; })) << "Back did not return to the cards";
}

void walkCard(VirtualScheduler &scheduler, const Card &c)
{
    Walk w(scheduler, QSize(1024, 640));
    Journey &j = w.journey();
    j.shell().showHiddenDevices();
    ASSERT_NE(j.plug(QString::fromLatin1(c.emulator)), nullptr);
    const QList<DeviceType> kinds = j.shell().carousel();
    ASSERT_FALSE(kinds.isEmpty()) << "no card";
    const DeviceType kind = kinds.first();
    openTabAndLeave(w, c, kind, QStringLiteral("English, 1024 x 640"), false);
    // The settings window's language list, with the pointer; back in the
    // main window, it must take the keyboard again.
    ASSERT_TRUE(w.switchLanguage(QStringLiteral("zh-Hans")));
    MainWindow *window = j.shell().window();
    window->resize(1920, 1080);
    ASSERT_TRUE(w.waitFor([&] { return window->size() == QSize(1920, 1080) && window->isActiveWindow(); }))
        << "the main window did not come back to the front at 1920 x 1080";
    w.idle();
    openTabAndLeave(w, c, kind, QStringLiteral("简体中文, 1920 x 1080"), true);
}

class ControllersCards : public VirtualTimeTest, public ::testing::WithParamInterface<Card>
{
};
class KeyboardsCards : public VirtualTimeTest, public ::testing::WithParamInterface<Card>
{
};
class MiceCards : public VirtualTimeTest, public ::testing::WithParamInterface<Card>
{
};

TEST_P(ControllersCards, OpenTabBackInBothLanguagesAndSizes) { walkCard(scheduler, GetParam()); }
TEST_P(KeyboardsCards, OpenTabBackInBothLanguagesAndSizes) { walkCard(scheduler, GetParam()); }
TEST_P(MiceCards, OpenTabBackInBothLanguagesAndSizes) { walkCard(scheduler, GetParam()); }

std::string cardName(const ::testing::TestParamInfo<Card> &info)
{
    std::string n = info.param.emulator;
    for (char &ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

INSTANTIATE_TEST_SUITE_P(Families, ControllersCards,
                         ::testing::Values(Card{"lunden"}, Card{"lunden-receiver"}, Card{"sgassin"}, Card{"plinket"},
                                           Card{"plinketpro"}, Card{"corvat"}, Card{"brindle"}, Card{"orlet"},
                                           Card{"ilvane"}, Card{"ilvaneplus"}, Card{"yorren"}, Card{"harnel-blue"},
                                           Card{"quessapro"}, Card{"obrin-kit"}, Card{"tobren2"}, Card{"sowden"}),
                         cardName);
// The Wendle adapter's Configure opens no page: it asks for a firmware
// update first, in a toast, and the walk goes on with its firmware page.
INSTANTIATE_TEST_SUITE_P(Families, KeyboardsCards,
                         ::testing::Values(Card{"pavlin-keyboard"}, Card{"tamsk-keyboard"}, Card{"trevel-keyboard"},
                                           Card{"norrow-keyboard"}, Card{"quorl-single"},
                                           Card{"tamsk-adapter"}, Card{"wendle", "请将固件更新到最新版本"}),
                         cardName);
INSTANTIATE_TEST_SUITE_P(Families, MiceCards,
                         ::testing::Values(Card{"mouse"}, Card{"quessa-mouse"}, Card{"quessa-mouse-dongle"},
                                           Card{"tamsk-mouse"}, Card{"fenlow"}),
                         cardName);

} // namespace
