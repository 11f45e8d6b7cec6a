#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/ConfigTableView.h"

#include <QApplication>
#include <QWidget>

#include <gtest/gtest.h>

// The profile lists of the controller profile pages: a row that holds no
// profile offers nothing, so Tab passes its cells by and a press does
// nothing; a row with a profile is reached with Tab and opens its menu.
namespace {

GamepadSlotConfig slotNamed(const QString &name)
{
    GamepadSlotConfig s;
    s.fileName = ConfigFileName::fromText(name);
    return s;
}

TEST(LundenProfileRowsTest, AnEmptyRowsCellsAreNoTabStops)
{
    const struct {
        const char *name;
        bool isCurrent;
    } lists[] = {{"the controller's slots", true}, {"the stored profiles", false}};
    for (const auto &l : lists) {
        SCOPED_TRACE(l.name);
        QWidget host;
        host.resize(420, 300);
        auto *list = new GamepadConfigTableView(&host);
        list->setGeometry(10, 20, 400, 200);
        int clicks = 0;
        list->clickHandle = [&clicks](int, int, QPointF, float) { ++clicks; };
        list->isCurrent = l.isCurrent;
        list->datas = {slotNamed(QStringLiteral("Race")), slotNamed(emptyProfileWord())};
        host.show();
        QApplication::processEvents();
        ASSERT_EQ(list->rowCount(), 2);

        EXPECT_NE(list->moreCell(0)->focusPolicy(), Qt::NoFocus) << "a profile's more cell is a Tab stop";
        EXPECT_TRUE(list->moreCell(0)->canClick);
        EXPECT_EQ(list->moreCell(1)->focusPolicy(), Qt::NoFocus) << "an empty row's more cell is none";
        EXPECT_EQ(list->nameCell(1)->focusPolicy(), Qt::NoFocus);
        list->moreCell(1)->clickHandle();
        EXPECT_EQ(clicks, 0);
        list->moreCell(0)->clickHandle();
        EXPECT_EQ(clicks, 1);
    }
}

} // namespace
