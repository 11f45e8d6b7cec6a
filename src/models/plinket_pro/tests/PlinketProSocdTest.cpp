#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "models/plinket_pro/PlinketProSocdView.h"

#include "device/GlobalTool.h"
#include "kit/Hud.h"
#include "kit/SOCDCell.h"
#include "platform/Localizer.h"

#include <QSignalSpy>
#include <QTest>

class PlinketProSocdTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        view = std::make_unique<PlinketProSOCDView>(config.get());
        view->resize(1000, 400);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        PlinketProHubTest::TearDown();
    }
    JoyTriggerSpecialFeatureStruct &record() { return PlinketProConfigData::shared().currentPlinketProConfig.specialFeature; }
    int markedRows() const
    {
        int n = 0;
        for (SOCDCell *c : view->cells)
            n += c->isSelected() ? 1 : 0;
        return n;
    }

    std::unique_ptr<PlinketProSOCDView> view;
};

TEST_F(PlinketProSocdTest, TheHighestSocdBitOfTheSlotIsTheRowInForce)
{
    const struct {
        quint32 feature;
        int row;
    } cases[] = {{0, 0},       {0x100, 0},          {0x10000 | 0x1, 1},      {0x20000, 2},
                 {0x40000 | 0x10, 3}, {0x10000 | 0x40000, 3}, {0x20000 | 0x40000, 3}, {0x10000 | 0x20000, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.feature);
        record().feature = c.feature;
        view->tabShown();
        EXPECT_EQ(view->selectRow, c.row);
        EXPECT_TRUE(view->cells[c.row]->isSelected());
        EXPECT_EQ(markedRows(), 1);
    }
    EXPECT_EQ(view->cells[0]->title(), L(QStringLiteral("默认")));
    EXPECT_EQ(view->cells[3]->title(), L(QStringLiteral("后覆盖")));
}

// A click writes the slot's record (flag, word with the row's SOCD bit and
// the other bits kept) with its CRC at the slot's offset, then the block
// flag and the save.
TEST_F(PlinketProSocdTest, AClickedRowIsWrittenAtTheSlotsOffsetFlaggedAndSaved)
{
    const struct {
        ConfigSlotState slot;
        quint32 before;
        int row;
        quint32 offset;
        const char *payload;
        quint32 after;
    } cases[] = {
        {ConfigSlotState::configSlot2, 0, 2, 144, "11092020 00000200", 0x20000},
        {ConfigSlotState::configSlot1, 0x40000, 0, 136, "11092020 00000000", 0},
        {ConfigSlotState::configSlot1, 0x40101, 1, 136, "11092020 01010100", 0x10101},
        {ConfigSlotState::configSlot2, 0x20000, 2, 144, "11092020 00000200", 0x20000}, // the row in force again
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        fresh();
        view = std::make_unique<PlinketProSOCDView>(config.get());
        view->resize(1000, 400);
        view->show();
        GamepadManager::shared().currentSlot = c.slot;
        record().feature = c.before;
        view->tabShown();
        QSignalSpy ended(view.get(), &PlinketProSOCDView::writeEnded);
        QTest::mouseClick(view->cells[c.row], Qt::LeftButton);
        EXPECT_EQ(view->selectRow, c.row);
        EXPECT_EQ(record().feature, c.after);
        scheduler.runUntilIdle();
        ASSERT_EQ(ended.size(), 1);
        EXPECT_EQ(ended.at(0).at(0).toString(), QString());

        const QByteArray payload = hexBytes(c.payload);
        const auto reports = proReports();
        ASSERT_EQ(reports.size(), 3);
        EXPECT_EQ(reports[0].mid(0, 2), hexBytes("8104"));
        EXPECT_EQ(headerOf(reports[0]),
                  (GamepadHeader{1, 0, 8, GlobalTool::crc16Modbus(payload), 2664, c.offset}));
        EXPECT_EQ(reports[0].mid(18, 8), payload);
        EXPECT_EQ(headerOf(reports[1]), (GamepadHeader{1, 0, 4, 0, 2664, 0}));
        EXPECT_EQ(reports[1].mid(18, 4), hexBytes("11092020"));
        EXPECT_EQ(headerOf(reports[2]).cmd, 6);
        EXPECT_EQ(pro->saves(), 1);
        EXPECT_EQ(pro->savedBlock().mid(int(c.offset), 8), payload);
    }
}

TEST_F(PlinketProSocdTest, AFailedWriteIsShownAndTheSlotKeepsItsMode)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    record() = {0x20200911, 0x10000 | 0x4};
    view->tabShown();
    pro->setSilent(true);
    QTest::mouseClick(view->cells[3], Qt::LeftButton);
    EXPECT_EQ(view->selectRow, 3);
    scheduler.runUntilIdle();
    EXPECT_EQ(record().feature, 0x10004u);
    EXPECT_EQ(view->selectRow, 1);
    EXPECT_TRUE(view->cells[1]->isSelected());
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(pro->saves(), 0);
}

TEST_F(PlinketProSocdTest, ASlotTheBlockDoesNotHoldSendsNothing)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot3;
    QTest::mouseClick(view->cells[2], Qt::LeftButton);
    scheduler.runUntilIdle();
    EXPECT_TRUE(proReports().isEmpty());
    EXPECT_EQ(record().feature, 0u);
    EXPECT_EQ(view->selectRow, 0);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), L(QStringLiteral("配置槽位无效")));
}

// The kit's cell: the pictures of its pair by the mark, the panel colour,
// Space presses it.
TEST(SOCDCellLook, ShowsItsPairByTheMarkAndTakesSpace)
{
    SOCDCell cell;
    cell.resize(1000, 70);
    cell.show();
    const std::array<SOCDCell::ImagePair, 4> pairs{{{"a", "A"}, {"b", "B"}, {"c", "C"}, {"d", "D"}}};
    cell.configure(QStringLiteral("Row"), pairs, false);
    EXPECT_EQ(cell.shownImages(), (std::array<QString, 4>{"a", "b", "c", "d"}));
    EXPECT_EQ(cell.panelColor(), QColor(0x232323));
    cell.configure(QStringLiteral("Row"), pairs, true);
    EXPECT_EQ(cell.shownImages(), (std::array<QString, 4>{"A", "B", "C", "D"}));
    EXPECT_EQ(cell.panelColor(), QColor(0x296785));
    EXPECT_EQ(cell.accessibleName(), QStringLiteral("Row"));
    EXPECT_EQ(cell.bgView->geometry(), QRect(106, 6, 1000 - 212, 58));
    QSignalSpy clicked(&cell, &SOCDCell::clicked);
    QTest::keyClick(&cell, Qt::Key_Space);
    EXPECT_EQ(clicked.size(), 1);
}
