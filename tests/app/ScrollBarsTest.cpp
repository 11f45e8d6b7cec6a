#include "ShellPages.h"

#include "support/KitScrollBarChecks.h"

#include "kit/FunctionBtnView.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"

#include <QPushButton>
#include <QTest>

// Every page the user opens from a card, every tab of it, and every tab of
// the function pages behind the profile rows: each scroll bar it holds is
// the kit's, and one on screen is drawn so.
class ScrollBars : public ShellPages
{
protected:
    // The page shown, then each of its tabs (a function page's tab bar, the
    // QuessaMouse's tab row) chosen as the user chooses it.
    void checkPageAndTabs(const QString &name)
    {
        BaseVC *page = shownPage();
        if (!page || page == home())
            return;
        check(page, name);
        if (auto *quessa = qobject_cast<QuessaMouseMainVC *>(page)) {
            for (int tab = 0; tab < int(quessa->tabButtons.size()); ++tab) {
                QTest::mouseClick(quessa->tabButtons.at(tab), Qt::LeftButton);
                h->settle(1500);
                check(page, name + QStringLiteral(" tab ") + QString::number(tab));
            }
            return;
        }
        QList<FunctionBtnView *> tabs;
        for (FunctionBtnView *tab : page->findChildren<FunctionBtnView *>())
            if (tab->isVisible())
                tabs << tab;
        for (int i = 0; i < int(tabs.size()); ++i) {
            const QPointer<FunctionBtnView> tab = tabs.at(i);
            if (!tab || shownPage() != page)
                break;
            QTest::mouseClick(tab, Qt::LeftButton);
            h->settle(1500);
            check(page, name + QStringLiteral(" tab ") + QString::number(i));
        }
    }
    void check(QWidget *page, const QString &name)
    {
        ++checked;
        const QStringList wrong = barsNotTheKits(page);
        EXPECT_TRUE(wrong.isEmpty()) << name.toStdString() << ":\n" << wrong.join(QLatin1Char('\n')).toStdString();
    }
    int checked = 0;
};

TEST_P(ScrollBars, EveryPageScrollsWithTheKitsBars)
{
    forEveryCardButton([&](EmulatedDevice *, const QString &name, DeviceType kind, auto button) {
        if (fromCard(kind, button))
            checkPageAndTabs(name);
        closeAll();
    });
    for (const FunctionPageCase &c : functionPageCases()) {
        SCOPED_TRACE(c.emulator);
        EmulatedDevice *d = plugFor(c);
        ASSERT_NE(d, nullptr);
        if (openFunctionPage(c))
            checkPageAndTabs(QString::fromLatin1(c.emulator) + QStringLiteral("-function"));
        closeAndUnplug(d);
    }
    EXPECT_GT(checked, 0);
}

INSTANTIATE_TEST_SUITE_P(English, ScrollBars, ::testing::Values("en"));
