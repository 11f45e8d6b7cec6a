#include "support/TestSupport.h"

#include "app/MainWindow.h"

#include <QTest>

// The product is named once: in the window's title, which the window
// manager draws, and in the title strip only where no title bar is drawn.
TEST(MainWindow, NamesTheProductOnceWithOrWithoutASystemTitleBar)
{
    for (const bool frameless : {false, true}) {
        MainWindow window;
        if (frameless)
            window.setWindowFlag(Qt::FramelessWindowHint);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.windowTitle(), "Kestrune Tallowin V2") << frameless;
        EXPECT_EQ(window.hasSystemTitleBar(), !frameless);
        EXPECT_EQ(window.titleBar()->isVisible(), frameless);
        EXPECT_EQ(window.titleView()->titleLabel->text(), "Kestrune Tallowin V2");
    }
}
