#include "models/lunden/tests/LundenTabFixture.h"

#include "gamepad/views/VibrationTabPage.h"
#include "kit/AnimatedImageView.h"
#include "kit/Hud.h"
#include "kit/SliderRows.h"

#include <QTest>

namespace {

using M = GamepadMode;

class LundenVibrationTabTest : public LundenTabTest
{
protected:
    VibrationTabPage *openVibration() { return open<VibrationTabPage>(FunctionType::lundenVibration); }
    // The vibration tests the controller saw (command 8), as sent.
    QList<QByteArray> tests() const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : sent())
            if (r.startsWith(hex("08 00 E8 03")))
                out.append(r.left(16));
        return out;
    }
    static void setLevel(CustomLevelSliderAndTextView *row, int level)
    {
        row->sliderValue = level;
        row->refreshSlider();
        row->handlerSliderValue(level);
    }
};

TEST_F(LundenVibrationTabTest, LevelsAreWrittenAtOnceThenSaved)
{
    VibrationTabPage *page = openVibration();
    ASSERT_NE(page, nullptr);
    page->rightSliderView->sliderValue = 5;
    setLevel(page->leftSliderView, 3);
    wait(400);
    const QList<QByteArray> out = sent();
    ASSERT_EQ(out.size(), 2);
    const QByteArray packet =
        hex("01 00 00 00 0C 00 00 00 2C 09 00 00 74 00 00 00 11 09 20 20 9A 99 19 3F 00 00 80 3F");
    EXPECT_EQ(out[0].left(packet.size()), packet);
    EXPECT_TRUE(isSave(out[1]));
    EXPECT_FLOAT_EQ(record().rumble.zoomOut[0], 0.6f);

    // By keyboard: the right level steps down, and goes out at slot 3.
    GamepadManager::shared().currentSlot = ConfigSlotState(2);
    lunden->clearRequests();
    QTest::keyClick(page->rightSliderView->slider, Qt::Key_Left);
    wait(400);
    const auto w = writes();
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].offset, 116u + 24u);
    EXPECT_EQ(page->rightSliderView->sliderValue, 4);
    EXPECT_FLOAT_EQ(record().rumble.zoomOut[1], 0.8f);
}

TEST_F(LundenVibrationTabTest, StoredStrengthsShowAsLevels)
{
    record().rumble.zoomOut = {0.45f, 0.5f};
    VibrationTabPage *page = openVibration();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->leftSliderView->sliderValue, 2);
    EXPECT_EQ(page->rightSliderView->sliderValue, 3);
    wait(1000);
    EXPECT_TRUE(writes().isEmpty());
}

TEST_F(LundenVibrationTabTest, WithoutSyncLevelsStayInTheSlotButTestsStillPlay)
{
    KSaveKeyData::shared().isNeedSync = false;
    VibrationTabPage *page = openVibration();
    ASSERT_NE(page, nullptr);
    setLevel(page->leftSliderView, 2);
    wait(400);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_FLOAT_EQ(record().rumble.zoomOut[0], 0.4f);
    wait(300);
    keyReport(0, 128, 128, 128, 128, 255, 0);
    EXPECT_EQ(tests().size(), 1);
}

// Holding L2 tests the left motor at its level and runs its highlight;
// letting go stops the test with one zero test.
TEST_F(LundenVibrationTabTest, TriggersPlayTestsFromTheKeyReports)
{
    const QByteArray l2AtLevel3 = hex("08 00 E8 03 5B 00 00 00 06 00 00 00 00 00 00 00");
    const QByteArray zero = hex("08 00 E8 03 00 00 00 00 06 00 00 00 00 00 00 00");
    record().rumble.zoomOut = {0.6f, 0.0f};
    VibrationTabPage *page = openVibration();
    ASSERT_NE(page, nullptr);
    wait(300);

    keyReport(0, 128, 128, 128, 128, 255, 0);
    ASSERT_EQ(tests(), QList<QByteArray>{l2AtLevel3});
    EXPECT_TRUE(page->leftHighlight->isAnimating());
    EXPECT_FALSE(page->rightHighlight->isAnimating());
    wait(250);
    keyReport(0);
    ASSERT_EQ(tests(), (QList<QByteArray>{l2AtLevel3, zero}));
    EXPECT_FALSE(page->leftHighlight->isAnimating());
    wait(250);
    keyReport(0);
    EXPECT_EQ(tests().size(), 2); // one zero test only

    // Steady travel below full plays once; analog values count at most
    // every 0.2 s.
    lunden->clearRecorded();
    keyReport(0, 128, 128, 128, 128, 120, 0);
    keyReport(0, 128, 128, 128, 128, 140, 0);
    EXPECT_EQ(tests().size(), 1);
    wait(250);
    keyReport(0, 128, 128, 128, 128, 140, 0);
    EXPECT_EQ(tests().size(), 2);
    wait(250);
    keyReport(0, 128, 128, 128, 128, 140, 0);
    EXPECT_EQ(tests().size(), 2);

    // The digital press plays at once; R2 with the right motor at 0 plays
    // nothing.
    lunden->clearRecorded();
    keyReport(quint32(KeyMap::K_L2), 128, 128, 128, 128, 120, 0);
    ASSERT_FALSE(tests().isEmpty());
    EXPECT_EQ(tests().first(), l2AtLevel3);
    wait(250);
    keyReport(0);
    wait(250);
    lunden->clearRecorded();
    keyReport(quint32(KeyMap::K_R2), 128, 128, 128, 128, 0, 255);
    EXPECT_TRUE(tests().isEmpty());
    EXPECT_FALSE(page->rightHighlight->isAnimating());

    // A hidden tab plays nothing.
    keyReport(0);
    page->tabHidden();
    page->hide();
    lunden->clearRecorded();
    wait(300);
    keyReport(quint32(KeyMap::K_L2), 128, 128, 128, 128, 255, 0);
    EXPECT_TRUE(tests().isEmpty());
    EXPECT_FALSE(page->leftHighlight->isAnimating());
}

} // namespace

namespace {

// A write the controller does not answer is shown, and the tab and the
// slot go back to the level the controller holds.
TEST_F(LundenVibrationTabTest, AnUnansweredWriteIsShown)
{
    VibrationTabPage *page = openVibration();
    ASSERT_NE(page, nullptr);
    QStringList toasts;
    QObject listener; // goes with `toasts`
    QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&toasts](const QString &m) { toasts.append(m); });
    lunden->setAnswerLimit(0);
    lunden->resetAnswerCount();
    ASSERT_EQ(page->leftSliderView->sliderValue, 5);
    QTest::keyClick(page->leftSliderView->slider, Qt::Key_Left);
    wait(20000);
    EXPECT_EQ(toasts.size(), 1);
    EXPECT_FLOAT_EQ(record().rumble.zoomOut[0], 1.0f);
    EXPECT_EQ(page->leftSliderView->sliderValue, 5);
    EXPECT_TRUE(sent().isEmpty() || !isSave(sent().last()));
}

} // namespace
