#include "keyboard/views/KeyboardTabBar.h"

#include "kit/FunctionBtnView.h"
#include "platform/Localizer.h"

#include <QEnterEvent>
#include <QTest>

#include <gtest/gtest.h>

// The three keyboard bars: their tabs in order at 104-point steps, the
// first selected; a click on the selected tab reports it again.
TEST(KeyboardTabBar, TabsPositionsAndRepeatedClicks)
{
    struct Case {
        const char *name;
        FunctionTopView *(*make)(QWidget *);
        QStringList titles;
    };
    const QList<Case> cases = {
        {"Pavlin", KeyboardTabBar::makePavlinTabBar, {"映射", "宏", "音量", "灯光"}},
        {"SNorrow", KeyboardTabBar::makeSNorrowTabBar, {"映射", "宏", "灯光"}},
        {"Wendle", KeyboardTabBar::makeWendleTabBar, {"存档"}},
    };
    for (const Case &c : cases) {
        std::unique_ptr<FunctionTopView> bar(c.make(nullptr));
        ASSERT_EQ(bar->btnArr.size(), c.titles.size()) << c.name;
        for (int i = 0; i < c.titles.size(); ++i) {
            FunctionBtnView *b = bar->btnArr[i];
            EXPECT_EQ(b->name(), L(c.titles[i])) << c.name << i;
            EXPECT_EQ(b->geometry(), QRect(104 * i, 0, 88, 86)) << c.name << i;
            EXPECT_EQ(b->isSelec(), i == 0) << c.name << i;
        }
        QList<FunctionType> chosen;
        bar->selecHandle = [&](FunctionType t) { chosen.append(t); };
        QTest::mousePress(bar->btnArr.first(), Qt::LeftButton);
        QTest::mousePress(bar->btnArr.first(), Qt::LeftButton);
        EXPECT_EQ(chosen, (QList<FunctionType>{bar->tabs().first(), bar->tabs().first()})) << c.name;
    }
}

// A text tab: chosen by a click, which it reports after marking itself;
// its siblings stay as they are; the pointer shows a white underline only
// under an unchosen tab.
TEST(KeyboardTabBar, LightTextTabs)
{
    LightBtnView first, second;
    first.resize(100, 40);
    second.setSelec(true);
    QList<bool> seen;
    first.clickHandle = [&] { seen.append(first.isSelec()); };
    EXPECT_EQ(first.underlineColor(), QColor(Qt::transparent));
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QCoreApplication::sendEvent(&first, &enter);
    EXPECT_EQ(first.underlineColor(), QColor(Qt::white));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&first, &leave);
    EXPECT_EQ(first.underlineColor(), QColor(Qt::transparent));
    QTest::mousePress(&first, Qt::LeftButton);
    EXPECT_EQ(seen, QList<bool>{true});
    EXPECT_TRUE(second.isSelec());
    EXPECT_EQ(first.titleColor(), QColor(0x80, 0xD5, 0xFF));
    QCoreApplication::sendEvent(&first, &enter);
    EXPECT_EQ(first.underlineColor(), QColor(0x80, 0xD5, 0xFF));
}
