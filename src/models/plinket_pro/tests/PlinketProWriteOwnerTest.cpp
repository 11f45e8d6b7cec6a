#include "PlinketProHubFixture.h"
#include "models/plinket_pro/PlinketProLightDownView.h"
#include "models/plinket_pro/PlinketProLightView.h"
#include "models/plinket_pro/PlinketProModel.h"

#include "kit/Hud.h"
#include "kit/LightRows.h"

#include <QApplication>

// The PlinketPro lighting tab does not hold its writes: the tab going while
// a change waits for its pause, or while the record's pieces are on their
// way, leaves the controller with the whole record, saved; refused then,
// the store, the controller and the tab opened next agree again.
namespace plinket_pro_write_owner {

class PlinketProWriteOwnerTest : public PlinketProHubTest
{
public:
    void SetUp() override
    {
        PlinketProHubTest::SetUp();
        rgb() = PlinketProSingleModel::defaultModel().rgbConfig;
        rgb().lightmode = 2;
    }
    void TearDown() override
    {
        page.reset();
        PlinketProHubTest::TearDown();
    }
    static AW20144S_RGB_Config &rgb() { return PlinketProConfigData::shared().currentPlinketProConfig.rgbConfig; }
    void open()
    {
        page = std::make_unique<PlinketProLightView>(config.get());
        page->resize(1100, 600);
        page->show();
        scheduler.runUntilIdle();
        pro->clearRecorded();
    }
    std::unique_ptr<PlinketProLightView> page;
};

TEST_F(PlinketProWriteOwnerTest, TheLightingChangeOutlivesItsTab)
{
    const struct {
        const char *name;
        qint64 leaveAfterMs; // after the brightness moved; the pause is 0.3 s
    } cases[] = {{"left while the change waits for its pause", 100}, {"left while the record goes out", 310}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        page->downView()->chooseKey = {PlinketProKeyType::Key_P5};
        page->brightnessDidChange(0.4);
        scheduler.advance(c.leaveAfterMs);
        QApplication::processEvents();
        page.reset();
        scheduler.runUntilIdle();
        QApplication::processEvents();
        scheduler.runUntilIdle();
        const qsizetype at = *PlinketProModel::offset(PlinketProModel::Field::rgbConfig, 0) + 5 + 2 * 13;
        EXPECT_EQ(pro->savedBlock().at(at), 40) << "the controller saved the whole record";
        rgb() = PlinketProSingleModel::defaultModel().rgbConfig;
        rgb().lightmode = 2;
    }
}

TEST_F(PlinketProWriteOwnerTest, ARefusalAfterItsTabWentPutsBackWhatTheControllerHolds)
{
    QStringList toasts;
    QObject listener;
    QObject::connect(Hud::shared(), &Hud::toastShown, &listener, [&toasts](const QString &m) { toasts << m; });
    const struct {
        const char *name;
        qint64 leaveAfterMs; // after the brightness moved; the pause is 0.3 s
    } cases[] = {{"left while the change waits for its pause", 100}, {"left while the record goes out", 310}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        const AW20144S_RGB_Config before = rgb();
        const QByteArray saved = pro->savedBlock();
        toasts.clear();
        // The first piece refused, late: the tab is gone by then.
        pro->failRequests(1, 1, EmulatedDevice::RequestFault::Refuse, 400);
        page->brightnessDidChange(0.4);
        scheduler.advance(c.leaveAfterMs);
        QApplication::processEvents();
        page.reset();
        scheduler.runUntilIdle();
        QApplication::processEvents();
        scheduler.runUntilIdle();
        EXPECT_EQ(pro->savedBlock(), saved) << "the controller kept its record";
        EXPECT_TRUE(rgb() == before) << "the store keeps the refused record";
        EXPECT_EQ(toasts.size(), 1) << toasts.join(u'|').toStdString();
        // Opened again, the tab shows what the controller holds.
        open();
        EXPECT_EQ(page->brightnessRow()->rightLb->text(), QStringLiteral("%1%").arg(before.modelightbrightness[0]))
            << "the reopened tab shows the refused brightness";
        page.reset();
        scheduler.runUntilIdle();
        rgb() = PlinketProSingleModel::defaultModel().rgbConfig;
        rgb().lightmode = 2;
    }
}

} // namespace plinket_pro_write_owner
