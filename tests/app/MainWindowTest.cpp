#include "support/TestSupport.h"

#include "app/MainWindow.h"

#include <QTest>

TEST(MainWindow, StartsAsAnEmptyWindowTitledTallowin)
{
    MainWindow window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle(), "Tallowin");
    EXPECT_TRUE(window.isVisible());
}
