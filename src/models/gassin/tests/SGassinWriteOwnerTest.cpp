#include "SGassinProfileFixture.h"
#include "models/gassin/SGassinFunctionVC.h"

#include "gamepad/ControllerWriteSession.h"
#include "gamepad/views/FunctionTabPage.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/ProgressHudView.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"

#include <QApplication>

// The S_Gassin's function page does not hold the writes it starts: the
// controller's write session does. A write left behind by Back runs to its
// end and the save the page sends on leaving follows it; a write the
// controller never answers is told on the page shown, once.
namespace {

using F = FunctionType;
using Kind = EmulatedDevice::RequestFault;

constexpr quint16 kWriteRequest = 0x01;
constexpr quint16 kSaveRequest = 0x06;

class SGassinWriteOwnerTest : public SGassinProfileFixture
{
protected:
    void TearDown() override
    {
        page.reset();
        SGassinProfileFixture::TearDown();
    }

    FunctionTabPage *open(F tab)
    {
        KSaveKeyData::shared().isNeedSync = true;
        page = std::make_unique<SGassinFunctionVC>();
        page->currentRow = 0;
        page->setConfigModel(profile("Edited"));
        page->dismissHandler = [] {};
        page->resize(1100, 720);
        page->show();
        QApplication::processEvents();
        page->selectTab(tab);
        wait(1200); // the user looks at the tab first
        gassin->clearRecorded();
        gassin->clearRequests();
        toasts.clear();
        return page->tabPage(tab);
    }

    void wait(qint64 ms)
    {
        const qint64 end = scheduler.now() + ms;
        while (scheduler.now() < end) {
            scheduler.advance(std::min<qint64>(20, end - scheduler.now()));
            QApplication::processEvents();
        }
    }

    static void setLeftMotor(VibrationTabPage *v, int level)
    {
        v->leftSliderView->sliderValue = level;
        v->leftSliderView->refreshSlider();
        v->leftSliderView->handlerSliderValue(level);
    }

    static SGassinSlotModel &record() { return SGassinConfigData::shared().currentSGassinConfig; }

    std::unique_ptr<SGassinFunctionVC> page;
};

TEST_F(SGassinWriteOwnerTest, ASilentWriteIsToldOnceOnThePageShownAndTheSliderGoesBack)
{
    auto *v = qobject_cast<VibrationTabPage *>(open(F::lundenVibration));
    ASSERT_NE(v, nullptr);
    const int shown = v->leftSliderView->sliderValue;
    const QByteArray held = record().rumble.toBytes();
    // Where each toast stands when it shows: on screen, over the page.
    QList<bool> onScreen;
    QObject watch;
    QObject::connect(Hud::shared(), &Hud::toastShown, &watch, [&] {
        bool seen = false;
        for (ProgressHudView *t : page->window()->findChildren<ProgressHudView *>())
            seen = seen
                || (t->isVisible() && t->mode() == ProgressHudView::Mode::Text
                    && t->mapTo(page->window(), QPoint(0, 0)) == QPoint(0, 0) && t->size() == page->window()->size());
        onScreen.append(seen);
    });
    gassin->setSilent(true);
    setLeftMotor(v, shown == 2 ? 3 : 2);
    wait(30000);
    EXPECT_FALSE(ControllerWriteSession::shared().isBusy());
    EXPECT_EQ(v->leftSliderView->sliderValue, shown);
    EXPECT_EQ(record().rumble.toBytes(), held);
    ASSERT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(onScreen, QList<bool>{true}) << "the toast stands over the whole page shown";
}

// Back while the controller's answer is late: the field write reaches its
// end and the save of leaving follows it, so the controller keeps the
// change.
struct LeftChange {
    const char *name;
    F tab;
    std::function<void(FunctionTabPage *)> change;
    quint32 offset; // in slot 0
    std::function<QByteArray()> stored;
};

TEST_F(SGassinWriteOwnerTest, BackWhileTheAnswerIsLateStillSavesTheChangeAfterIt)
{
    const LeftChange cases[] = {
        {"vibration", F::lundenVibration,
         [](FunctionTabPage *p) { setLeftMotor(qobject_cast<VibrationTabPage *>(p), 1); }, 116,
         [] { return record().rumble.toBytes(); }},
        {"stick range still waiting", F::lundenJoy,
         [](FunctionTabPage *p) {
             qobject_cast<StickTabPage *>(p)->leftSliderView->kSlider->setSelection({0.4, 0.9});
         },
         152, [] { return record().joystick.toBytes(); }},
    };
    for (const LeftChange &c : cases) {
        SCOPED_TRACE(c.name);
        FunctionTabPage *tab = open(c.tab);
        ASSERT_NE(tab, nullptr);
        const QByteArray before = c.stored();
        gassin->failRequests(kWriteRequest, 1, Kind::Late, 300);
        c.change(tab);
        QApplication::processEvents();
        page->back();
        page.reset();
        wait(3000);
        EXPECT_NE(c.stored(), before);
        EXPECT_EQ(gassin->block().mid(c.offset, before.size()), c.stored()) << "the controller holds the change";
        QList<quint16> order;
        for (const auto &r : gassin->requests())
            if (r.cmd == kWriteRequest || r.cmd == kSaveRequest)
                order.append(r.cmd);
        EXPECT_EQ(order, (QList<quint16>{kWriteRequest, kSaveRequest})) << "the save follows the field";
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
        gassin->clearFaults();
    }
}

} // namespace
