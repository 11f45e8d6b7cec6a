// The mouse pages: the widgets' rules as tables, each panel in both modes
// against the emulated mouse through the real hub (expected packets as
// tables), and the profile list's create and apply on virtual time.

#include "MouseHub.h"

#include "models/mouse/MouseConfigVC.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MousePanels.h"
#include "models/mouse/MouseSliders.h"
#include "models/mouse/MouseKeyViews.h"

#include "device/KData.h"
#include "platform/Localizer.h"

#include "kit/FunctionBtnView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>

namespace {

using namespace MousePageRules;

TEST(MousePageRulesTest, DpiSliderPositions)
{
    const struct { int dpi; double position; } toPosition[] = {
        {0, 0.0}, {1200, 0.2}, {4000, 2.0 / 3}, {15000, 5.0 / 6}, {26000, 1.0}, {30000, 1.0}, {65535, 1.0}};
    for (const auto &c : toPosition)
        EXPECT_NEAR(dpiToPosition(c.dpi), c.position, 1e-4) << c.dpi;
    const struct { double position; int dpi; } toDpi[] = {
        {0.0, 50}, {0.1, 600}, {0.105, 650}, {0.7, 6200}, {5.0 / 6, 15000}, {1.0, 26000}, {1.5, 26000}};
    for (const auto &c : toDpi)
        EXPECT_EQ(positionToDpi(c.position), c.dpi) << c.position;
}

TEST(MousePageRulesTest, DpiEntrySpeedAndLabels)
{
    const struct { const char *text; int dpi; } entries[] = {
        {"1234", 1200}, {"30", 50}, {"", 50}, {"abc", 50}, {"30000", 26000}, {"26000", 26000}, {"-5", 50}};
    for (const auto &c : entries)
        EXPECT_EQ(enteredDpi(QString::fromLatin1(c.text)), c.dpi) << c.text;
    const struct { double x; int speed; } speeds[] = {{34, 3}, {35, 4}, {-20, 0}, {200, 14}, {0, 0}, {140, 14}};
    for (const auto &c : speeds)
        EXPECT_EQ(wheelSpeedAt(c.x, 140), c.speed) << c.x;
    EXPECT_EQ(labelWidth(40), 60);
    EXPECT_EQ(labelWidth(140), 150);
}

TEST(MousePageRulesTest, MacrosBoundToTheKeyComeFirst)
{
    const QList<MacroEntry> macros{{"X", {0}}, {"Y", {3}}, {"Z", {}}, {"W", {3, 5}}};
    QStringList order;
    for (const MacroEntry &m : sortedForKey(macros, 3))
        order << m.name;
    EXPECT_EQ(order, (QStringList{"Y", "W", "X", "Z"}));
}

class MousePagesTest : public MouseHubTest
{
protected:
    void SetUp() override
    {
        MouseHubTest::SetUp();
        QSettings().remove(MouseDataManager::userDefaultsKey());
        KSaveKeyData::shared().isNeedSync = true;
        currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
    }
    void TearDown() override
    {
        QSettings().remove(MouseDataManager::userDefaultsKey());
        KSaveKeyData::shared().isNeedSync = true;
        MouseHubTest::TearDown();
    }
    // Packets sent since the last call, as hex.
    QStringList newPackets(int n)
    {
        QStringList out;
        const QList<QByteArray> all = sent(n);
        for (qsizetype i = m_seen; i < all.size(); ++i)
            out << QString::fromLatin1(all[i].toHex(' ').toUpper());
        m_seen = all.size();
        return out;
    }
    void expectNoRefusals()
    {
        EXPECT_TRUE(device->refusals().isEmpty()) << device->refusals().join(", ").toStdString();
    }
    qsizetype m_seen = 0;
};

TEST_F(MousePagesTest, SensitivityCardSelectsAtOnceAndWritesBothAxesASecondLater)
{
    plug(false);
    MouseSensitivityPanel panel(manager.get());
    panel.selectCard(4);
    scheduler.runDue();
    EXPECT_EQ(newPackets(8), QStringList{"01 06 12 04 06 04 00 00"});
    scheduler.advance(MouseSensitivityPanel::axisWriteDelayMs - 1);
    EXPECT_TRUE(newPackets(8).isEmpty());
    scheduler.advance(1);
    scheduler.runDue();
    const QStringList axes = newPackets(18);
    ASSERT_EQ(axes.size(), 2);
    EXPECT_EQ(axes[0], "01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 80 0C 00 19");
    EXPECT_TRUE(axes[1].startsWith("01 06 28 04 01 3F"));
    EXPECT_EQ(device->dpiCurrent, 4);
    EXPECT_EQ(device->dpis[4], 3200);
    // A second change within the second sends the axes once, with both.
    panel.setCardEnabled(1, false);
    panel.setSelectedDpi(1234);
    scheduler.advance(MouseSensitivityPanel::axisWriteDelayMs);
    scheduler.runDue();
    EXPECT_EQ(newPackets(5).size(), 2);
    EXPECT_EQ(device->axisMasks[0], 0x3D);
    EXPECT_EQ(device->axisDpis[1][4], 1234);
    expectNoRefusals();
}

TEST_F(MousePagesTest, SensitivityInProfileModeEditsTheProfileOnly)
{
    plug(false);
    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig().xyAxisDPIConfig.removeLast(); // one axis only: completed from the default
    MouseSensitivityPanel panel(manager.get());
    panel.load();
    panel.selectCard(2);
    panel.setSelectedDpi(30000);
    for (int i = 0; i < MouseSensitivityPanel::cardCount; ++i)
        panel.setCardEnabled(i, false);
    EXPECT_EQ(panel.lastError(), MouseSensitivityPanel::keepOneText()) << "the last level on stays on";
    scheduler.advance(2000);
    EXPECT_TRUE(newPackets(4).isEmpty());
    const MouseSlotConfig &c = currentMouseSlotConfig();
    EXPECT_EQ(c.mouseReportRateLevel, 2);
    ASSERT_EQ(c.xyAxisDPIConfig.size(), 2) << "replaced, never appended to";
    EXPECT_EQ(c.xyAxisDPIConfig[0].dpiValues[2], 26000);
    EXPECT_EQ(c.xyAxisDPIConfig[1].axis, 1);
    EXPECT_EQ(c.xyAxisDPIConfig[0].enableMask, 0x20);
    EXPECT_TRUE(panel.enables[5]->isChecked());
    EXPECT_DOUBLE_EQ(panel.slider->doubleValue(), 1.0) << "a DPI at the top sits at the slider's end";
}

TEST_F(MousePagesTest, PropertyPanelInBothModes)
{
    plug(false);
    MousePropertyPanel panel(manager.get());
    panel.load();
    scheduler.runUntilIdle();
    newPackets(4);
    EXPECT_EQ(panel.rateCells[3]->text(), "1000");
    const struct { std::function<void()> act; const char *packet; } cases[] = {
        {[&] { panel.pickLiftOff(2); }, "01 06 26 04 02"},
        {[&] { panel.pickSpeed(7); }, "01 06 24 04 07"},
        {[&] { panel.pickDirection(1); }, "01 06 23 04 01"},
        {[&] { panel.pickSpeedAt(35); }, "01 06 24 04 04"},
    };
    for (const auto &c : cases) {
        c.act();
        scheduler.runUntilIdle();
        EXPECT_EQ(newPackets(5), QStringList{QString::fromLatin1(c.packet)});
    }
    EXPECT_EQ(device->lod, 2);
    EXPECT_EQ(device->wheelSpeed, 4);
    // A repaint sends nothing.
    panel.repaint();
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty());

    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig().dpiConfig = {6, 0, {125, 250, 500, 1000, 4000, 8000}};
    panel.load();
    EXPECT_EQ(panel.rateCells[4]->text(), "4000");
    panel.pickRate(4);
    panel.pickLiftOff(2);
    panel.pickSpeed(7);
    panel.pickDirection(1);
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty());
    const MouseSlotConfig &c = currentMouseSlotConfig();
    EXPECT_EQ(c.dpiConfig.currentIndex, 4);
    EXPECT_EQ(c.mouseLODDistance, 2);
    EXPECT_EQ(c.mouseSpeed, 7);
    EXPECT_EQ(c.mouseWheelDirection, 1);
    expectNoRefusals();
}

TEST_F(MousePagesTest, ButtonPanelWritesDefaultsAndHand)
{
    plug(false);
    MouseButtonPanel panel(manager.get());
    panel.load();
    scheduler.runUntilIdle();
    newPackets(4);
    ASSERT_TRUE(panel.key(0));
    EXPECT_FALSE(panel.key(0)->isInteractionEnabled) << "the primary button is inert";
    panel.assign(3, 151);
    panel.restoreDefault(3);
    scheduler.runUntilIdle();
    EXPECT_EQ(newPackets(10), (QStringList{"01 06 10 04 00 03 97 00 00 00", "01 06 10 04 00 03 05 00 00 00"}));
    EXPECT_EQ(device->functions[3], 5u);
    panel.setLeftHanded(true);
    scheduler.runUntilIdle();
    const QStringList hand = newPackets(5);
    ASSERT_FALSE(hand.isEmpty());
    EXPECT_EQ(hand[0], "01 06 27 04 01");
    EXPECT_GT(hand.size(), 1) << "the table is read again";
    EXPECT_EQ(device->handMode, 1);

    KSaveKeyData::shared().isNeedSync = false;
    panel.load();
    panel.assign(5, 151);
    panel.setLeftHanded(true);
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty());
    bool found = false;
    for (const MouseFunctionKeyModel &k : currentMouseSlotConfig().functionKey)
        if (k.hardwareIndex == 9)
            found = k.functionIndex == 151;
    EXPECT_TRUE(found);
    EXPECT_EQ(currentMouseSlotConfig().handMode, HandMode::leftHand);
    expectNoRefusals();
}

TEST_F(MousePagesTest, MacroLabelsFollowTheTable)
{
    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig().functionKey = {{true, 3, 0}, {false, 4, 4}, {true, 12, 1}, {true, 9, 2}};
    MouseMacroPanel panel(nullptr);
    panel.load();
    EXPECT_EQ(panel.labels(), (QStringList{"M1", "M2"})) << "index 12 has no button";
}

TEST_F(MousePagesTest, MacroBindingsStayWithoutAMouse)
{
    plug(false);
    device->macroKeys[3] = true;
    device->functions[3] = 0;
    MouseMacroPanel panel(manager.get());
    panel.load();
    scheduler.runUntilIdle();
    const QStringList before = panel.labels();
    EXPECT_EQ(before, QStringList{"M1"});
    backend->unplug(device.get());
    scheduler.runUntilIdle();
    panel.load();
    scheduler.runUntilIdle();
    EXPECT_EQ(panel.labels(), before) << "kept until a button table comes";
    EXPECT_FALSE(panel.lastError().isEmpty()) << "the failed read is shown";
}

TEST_F(MousePagesTest, FunctionPageShowsTheButtonTabOnEachAppearance)
{
    plug(false);
    MouseFunctionVC page(manager.get());
    page.resize(1024, 640);
    page.show();
    EXPECT_EQ(page.shownTab(), MouseFunctionVC::buttonsTab);
    page.selectTab(MouseFunctionVC::propertyTab);
    page.hide();
    page.show();
    EXPECT_EQ(page.shownTab(), MouseFunctionVC::buttonsTab);
    EXPECT_EQ(page.tabs[0]->name(), L(QStringLiteral("映射")));
    EXPECT_EQ(page.tabs[1]->pos().x() - page.tabs[0]->pos().x(), MouseFunctionVC::tabWidth + MouseFunctionVC::tabSpacing);
    EXPECT_EQ(page.tabs[0]->size(), QSize(98, 86));
    scheduler.runUntilIdle();
    expectNoRefusals();
}

TEST_F(MousePagesTest, CreateResetsThenNamesASecondLater)
{
    plug(false);
    MouseConfigVC page(manager.get());
    EXPECT_FALSE(page.createProfile(QStringLiteral("ABCDEFGHIJKLMNOP")));
    EXPECT_EQ(page.message(), MouseConfigVC::nameTooLongText());
    MouseSlotConfig taken = MouseSlotConfig::makeDefault();
    taken.configName = QStringLiteral("Home");
    ASSERT_TRUE(MouseDataManager::shared().save({taken}));
    EXPECT_FALSE(page.createProfile(QStringLiteral("Home")));
    EXPECT_EQ(page.message(), MouseConfigVC::nameTakenText());
    EXPECT_TRUE(newPackets(4).isEmpty());
    ASSERT_TRUE(page.createProfile(QStringLiteral("Work")));
    scheduler.runDue();
    EXPECT_EQ(newPackets(4), QStringList{"01 01 33 04"});
    scheduler.advance(MouseConfigVC::nameDelayMs - 1);
    EXPECT_TRUE(newPackets(4).isEmpty());
    scheduler.advance(1);
    scheduler.runUntilIdle();
    const QStringList named = newPackets(4);
    ASSERT_FALSE(named.isEmpty());
    EXPECT_EQ(named[0], "01 06 1C 04");
    EXPECT_EQ(page.currentName(), "Work");
    page.reload();
    scheduler.runUntilIdle();
    EXPECT_EQ(page.currentName(), "Work") << "the name read back, without its padding";
    device->name = {};
    page.reload();
    scheduler.runUntilIdle();
    EXPECT_EQ(page.currentRow->text(), L(QStringLiteral("空")));
    EXPECT_EQ(device->resets, 1);
    expectNoRefusals();
}

TEST_F(MousePagesTest, ApplyWritesInOrderAndUnlistsOnlyWhenAnswered)
{
    MouseSlotConfig stored = MouseSlotConfig::makeDefault();
    stored.configName = QStringLiteral("Game");
    stored.mouseSpeed = 9;
    stored.mouseLODDistance = 2;
    MouseSlotConfig bad = stored;
    bad.configName = QStringLiteral("Bad");
    bad.mouseLODDistance = 3;
    ASSERT_TRUE(MouseDataManager::shared().save({stored, bad}));

    MouseConfigVC page(manager.get());
    page.reload();
    QList<bool> ended;
    QObject::connect(&page, &MouseConfigVC::applyEnded, [&](bool ok) { ended << ok; });
    // Without a mouse: a message, the profile stays listed.
    page.applyStored(0);
    EXPECT_EQ(page.message(), MouseManager::noMouseText());
    EXPECT_EQ(page.list->count(), 2);

    plug(false);
    page.applyStored(1);
    EXPECT_EQ(page.message(), MouseConfigVC::invalidProfileText());
    EXPECT_TRUE(newPackets(4).isEmpty());
    EXPECT_EQ(ended, (QList<bool>{false, false}));

    // A row whose profile has gone from the store is not acted on.
    MouseConfigVC other(manager.get());
    other.reload();
    ASSERT_TRUE(MouseDataManager::shared().save({bad, stored}));
    ASSERT_TRUE(MouseDataManager::shared().remove(bad));
    other.applyStored(1);
    scheduler.runUntilIdle();
    EXPECT_FALSE(newPackets(4).contains("01 01 31 04"));
    ASSERT_TRUE(MouseDataManager::shared().save({stored, bad}));
    ended.clear();

    page.applyStored(0);
    scheduler.runDue();
    EXPECT_EQ(newPackets(4), QStringList{"01 01 31 04"});
    scheduler.advance(MouseConfigVC::nameDelayMs);
    scheduler.runUntilIdle();
    QStringList heads = newPackets(4);
    heads.removeDuplicates();
    EXPECT_EQ(heads, (QStringList{"01 06 1C 04", "01 06 10 04", "01 06 27 04", "01 06 0D 04", "01 06 24 04",
                                  "01 06 26 04", "01 06 23 04", "01 06 28 04", "01 06 1C 01"}));
    EXPECT_EQ(ended, (QList<bool>{true}));
    EXPECT_EQ(device->wheelSpeed, 9);
    EXPECT_EQ(device->lod, 2);
    ASSERT_EQ(page.stored().size(), 1);
    EXPECT_EQ(page.stored()[0].configName, "Bad");
    expectNoRefusals();
}

TEST_F(MousePagesTest, ApplyLeftUnansweredKeepsTheProfile)
{
    MouseSlotConfig stored = MouseSlotConfig::makeDefault();
    stored.configName = QStringLiteral("Game");
    ASSERT_TRUE(MouseDataManager::shared().save({stored}));
    plug(true);
    MouseConfigVC page(manager.get());
    page.reload();
    scheduler.runUntilIdle();
    device->setMouseOnline(false, false);
    bool ok = true;
    QObject::connect(&page, &MouseConfigVC::applyEnded, [&](bool r) { ok = r; });
    page.applyStored(0);
    scheduler.runUntilIdle();
    EXPECT_FALSE(ok);
    EXPECT_EQ(page.message(), MouseManager::noAnswerText());
    EXPECT_EQ(MouseDataManager::shared().loadConfigs().size(), 1);
}

TEST_F(MousePagesTest, ProfileModeReturnStoresTheEditedCopy)
{
    MouseSlotConfig stored = MouseSlotConfig::makeDefault();
    stored.configName = QStringLiteral("Game");
    ASSERT_TRUE(MouseDataManager::shared().save({stored}));
    MouseConfigVC page(manager.get());
    page.resize(1024, 640);
    page.reload();
    page.openFunctionPage(0);
    scheduler.runUntilIdle();
    ASSERT_NE(page.currentChildViewController.data(), nullptr);
    EXPECT_FALSE(KSaveKeyData::shared().isNeedSync);
    currentMouseSlotConfig().mouseSpeed = 11;
    page.currentChildViewController->dismiss();
    scheduler.runUntilIdle();
    EXPECT_TRUE(KSaveKeyData::shared().isNeedSync);
    EXPECT_EQ(MouseDataManager::shared().loadConfigs().value(0).mouseSpeed, 11);
}

} // namespace
