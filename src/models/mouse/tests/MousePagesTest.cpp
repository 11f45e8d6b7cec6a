// The mouse pages: the widgets' rules as tables, each panel in both modes
// against the emulated mouse through the real hub (expected packets as
// tables), and the profile list's create and apply on virtual time.

#include "MouseHub.h"

#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseConfigVC.h"
#include "models/mouse/MouseDataManager.h"
#include "models/mouse/MouseFunctionTopView.h"
#include "models/mouse/MouseFunctionVC.h"
#include "models/mouse/MousePageRules.h"
#include "models/mouse/MousePanels.h"
#include "models/mouse/MouseSliders.h"
#include "models/mouse/MouseButtonRules.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseKeyLayout.h"
#include "kit/KLayerView.h"
#include "models/mouse/MouseMacroCreateView.h"
#include "models/mouse/MouseMacroTransfer.h"

#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/LineViews.h"
#include "kit/PopTableView.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroTableView.h"

#include "device/GlobalTool.h"
#include "device/KData.h"
#include "platform/Localizer.h"

#include "kit/FunctionBtnView.h"
#include "kit/KSelectButtons.h"
#include "kit/SwitchRows.h"
#include "models/mouse/Debouncer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPushButton>
#include <QSettings>
#include <QTest>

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
        MacroDataManager::shared().clearAll(MacroDeviceType::Mouse);
        KData::shared().keyCode = 0;
    }
    void TearDown() override
    {
        QSettings().remove(MouseDataManager::userDefaultsKey());
        MacroDataManager::shared().clearAll(MacroDeviceType::Mouse);
        KSaveKeyData::shared().isNeedSync = true;
        Localizer::instance()->setLanguage(QStringLiteral("en"));
        MouseHubTest::TearDown();
    }
    // Packets sent since the last call, as hex.
    // The name writes and reads, and the reset of a new profile, as the
    // emulated mouse's request faults name them.
    static constexpr quint32 kNameWrite = EmulatedMouse::requestOf(0x06, 0x1C, true);
    static constexpr quint32 kNameRead = EmulatedMouse::requestOf(0x06, 0x1C, false);
    static constexpr quint32 kNewProfileReset = EmulatedMouse::requestOf(0x01, 0x33, true);
    // The name the emulated mouse holds.
    QString mouseName() const
    {
        QString s;
        for (quint16 u : device->name) {
            if (!u)
                break;
            s += QChar(u);
        }
        return s;
    }
    // The mouse's own profile named "Home" on the mouse, in the store and
    // in the edited record.
    void holdHome()
    {
        currentMouseSlotConfig().configName = QStringLiteral("Home");
        KData::shared().configName = QStringLiteral("Home");
        manager->writeDeviceName(QStringLiteral("Home"), {});
        scheduler.runUntilIdle();
    }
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
    // Puts macros on the mouse's buttons, as the writer does.
    void putMacros(const QList<std::pair<QString, int>> &named)
    {
        MouseMacroWriter writer(manager.get());
        for (const auto &[name, position] : named) {
            MacroDataModel m;
            m.name = name;
            m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x04, 0, {}}, PavlinMacroKeyModel::delay("20"),
                             {PavlinKeyStatusEnum::KeyUp, 0x04, 0, {}}};
            writer.writeMacro(m, position);
        }
        scheduler.runUntilIdle();
        newPackets(4);
    }
    static MacroDataModel storedNamed(const QString &name)
    {
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse))
            if (m.name == name)
                return m;
        return {};
    }
    static QStringList storedNames()
    {
        QStringList out;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse))
            out << m.name;
        return out;
    }
    static int count(const QStringList &packets, const QString &prefix)
    {
        int n = 0;
        for (const QString &p : packets)
            n += p.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // The macro tab on the wired mouse, loaded once `named` were put on its
    // buttons.
    std::unique_ptr<MouseMacroPanel> macroPanelOver(const QList<std::pair<QString, int>> &named)
    {
        plug(false);
        putMacros(named);
        auto panel = std::make_unique<MouseMacroPanel>(manager.get());
        panel->resize(1000, 500);
        panel->load();
        scheduler.runUntilIdle();
        newPackets(4);
        return panel;
    }
    static inline const QString tableRead = QStringLiteral("01 06 14 01");
    static inline const QString headerWrite = QStringLiteral("01 06 0F 04 01");
    // The packets sent since the last call whose hex starts with `prefix`.
    int countNew(const QString &prefix, int n = 5) { return count(newPackets(n), prefix); }
    // The topmost dialog of type T over `host` that is still up.
    template <typename T>
    static T *shownDialog(QWidget *host)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<T *> all = host->findChildren<T *>();
        for (auto it = all.rbegin(); it != all.rend(); ++it)
            if (!(*it)->isHidden())
                return *it;
        return nullptr;
    }
    qsizetype m_seen = 0;
};

// The toasts shown while it lives.
class ToastLog
{
public:
    ToastLog()
    {
        m_connection = QObject::connect(Hud::shared(), &Hud::toastShown, [this](const QString &m) { shown << m; });
    }
    ~ToastLog() { QObject::disconnect(m_connection); }
    ToastLog(const ToastLog &) = delete;
    ToastLog &operator=(const ToastLog &) = delete;
    QStringList shown;

private:
    QMetaObject::Connection m_connection;
};

TEST(MouseButtonRulesTest, LabelsAndMarksOfATable)
{
    using K = MouseFunctionKeyModel;
    const QList<K> factory{{false, 0, 1}, {false, 1, 2}, {false, 2, 3}, {false, 3, 5},
                           {false, 4, 4}, {false, 9, 255}, {false, 10, 255}};
    struct Case {
        const char *what;
        QList<K> table;
        QStringList labels;
        QList<int> marked;
        int macros;
    };
    QList<K> oneMacro = factory;
    oneMacro[3] = {true, 3, 0};
    QList<K> twoMacros = factory;
    twoMacros[4] = {true, 4, 0};
    twoMacros[6] = {true, 10, 9};
    QList<K> withExtra = factory;
    withExtra << K{true, 12, 0} << K{false, 11, 151};
    QList<K> disabled = factory;
    disabled[1] = {false, 1, 255};
    const QStringList names{L("主键"), L("次键"), L("中键"), L("前进"), L("后退"), L("禁用"), L("禁用")};
    auto with = [&](int at, const QString &label) {
        QStringList l = names;
        l[at] = label;
        return l;
    };
    const Case cases[] = {
        {"factory functions", factory, names, {}, 0},
        {"a macro on index 3", oneMacro, with(3, "M1"), {4}, 1},
        {"two macros in table order", twoMacros, [&] { QStringList l = with(4, "M1"); l[6] = "M2"; return l; }(), {3, 6}, 2},
        {"indexes above 10 have no button", withExtra, names, {}, 0},
        {"a disabled secondary button", disabled, with(1, L("禁用")), {1}, 0},
    };
    for (const Case &c : cases) {
        const MouseKeyLabels l = mouseKeyLabels(c.table);
        EXPECT_EQ(l.labels, c.labels) << c.what;
        EXPECT_EQ(l.marked, c.marked) << c.what;
        EXPECT_EQ(l.macros.size(), c.macros) << c.what;
    }
}

TEST(MouseButtonRulesTest, AMacroReadBackAsTheStoreKeepsIt)
{
    const struct { quint16 repeat; MacroExecuteEnum mode; } cases[] = {
        {0, MacroExecuteEnum::single},   {1, MacroExecuteEnum::repeatNub},     {2, MacroExecuteEnum::multi},
        {65534, MacroExecuteEnum::multi}, {65535, MacroExecuteEnum::repeatNub},
    };
    for (const auto &c : cases) {
        MacroData read;
        read.name = QStringLiteral("R");
        read.header.repeatCount = c.repeat;
        read.header.period = 40;
        const MacroDataModel m = mouseMacroFromRead(read, 5);
        EXPECT_EQ(m.doCountType, c.mode) << c.repeat;
        EXPECT_EQ(m.countForloop, QString::number(c.repeat));
        EXPECT_EQ(m.timeGap, "40");
        EXPECT_EQ(m.macroKeyCode, QList<quint8>{5});
        EXPECT_FALSE(m.isOpen);
    }
}

TEST(MouseButtonRulesTest, LettersAndDigitsTradeXAndS)
{
    QStringList titles;
    QList<qint64> raws;
    for (const MouseKeyConfig &k : mouseKeyFunctionsOf(MouseKeyType::lettersAndDigits)) {
        titles << k.displayInfo().second;
        raws << k.rawValue();
    }
    const QStringList expected = QStringLiteral("A B C D E F G H I J K L N M O P Q R S T U V W X Y Z 1 2 3 4 5 6 7 8 9 0")
                                     .split(QLatin1Char(' '));
    EXPECT_EQ(titles, expected);
    EXPECT_EQ(raws[titles.indexOf("S")], 151);
    EXPECT_EQ(raws[titles.indexOf("X")], 146);
    EXPECT_TRUE(mouseKeyFunctionsOf(1024).isEmpty());
    EXPECT_EQ(mouseKeyCategoryTitle(512), L("灯光快捷键"));
    EXPECT_EQ(mouseKeyCategoryTitle(4096), QString());
}

// The sensitivity tab's waits: a card action's step, then the save and the
// device write (two periods of one debouncer).
constexpr int kStepMs = MouseSensitiveView::stepDelayMs;
constexpr int kSaveMs = Debouncer::delayMs;

// Types `text` into a field and presses Enter, as the user does.
void enterInto(KInputButton *field, const QString &text)
{
    field->inputField->clear();
    QTest::keyClicks(field->inputField, text);
    QTest::keyClick(field->inputField, Qt::Key_Return);
}

TEST_F(MousePagesTest, SensitivityCardSelectsAtOnceAndWritesBothAxesASecondLater)
{
    plug(false);
    MouseSensitiveView panel(manager.get());
    panel.load();
    scheduler.runUntilIdle();
    EXPECT_EQ(newPackets(5), (QStringList{"01 06 12 01 00", "01 06 28 01 00", "01 06 28 01 01"}));
    ASSERT_EQ(panel.records().size(), 2);
    EXPECT_EQ(panel.levelViews[5]->xyBtn->text(), "6400");
    panel.selectCard(4);
    scheduler.advance(kStepMs);
    EXPECT_EQ(newPackets(8), QStringList{"01 06 12 04 06 04 00 00"}) << "the level goes out at once";
    scheduler.advance(2 * kSaveMs - 1);
    EXPECT_TRUE(newPackets(8).isEmpty());
    scheduler.advance(1);
    EXPECT_EQ(newPackets(18), (QStringList{"01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 80 0C 00 19",
                                           "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 80 0C 00 19"}));
    EXPECT_EQ(device->dpiCurrent, 4);
    // Two changes within the wait send the axes once, with both.
    panel.setCardEnabled(1, false);
    scheduler.advance(kStepMs);
    panel.levelViews[4]->xyBtn->setText(QStringLiteral("1234"));
    panel.commitXYValue(panel.levelViews[4]);
    scheduler.advance(3 * kSaveMs);
    EXPECT_EQ(newPackets(5).size(), 2);
    EXPECT_EQ(device->axisMasks[0], 0x3D);
    EXPECT_EQ(device->axisMasks[1], 0x3D);
    EXPECT_EQ(device->axisDpis[1][4], 1200);
    (void)panel.grab();
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty()) << "drawing sends nothing";
    // A load while a change is on its way keeps the change (the tab shown
    // again within the wait), and the write still brings it to the mouse.
    panel.levelViews[4]->xyBtn->setText(QStringLiteral("2000"));
    panel.commitXYValue(panel.levelViews[4]);
    panel.load();
    scheduler.runUntilIdle();
    EXPECT_EQ(panel.levelViews[4]->xyBtn->text(), "2000");
    EXPECT_EQ(device->axisDpis[0][4], 2000);
    EXPECT_EQ(device->axisDpis[1][4], 2000);
    // Once written, a load reads the mouse again and replaces both records.
    device->axisDpis[1][4] = 2400;
    panel.load();
    scheduler.runUntilIdle();
    ASSERT_EQ(panel.records().size(), 2);
    EXPECT_EQ(panel.records()[1].dpis[4], 2400);
    EXPECT_FALSE(panel.levelViews[4]->yBtn->isHidden()) << "X 2000, Y 2400: shown apart";
    expectNoRefusals();
}

// A change still waiting for its debounce when the tab goes (the page
// left) or is hidden (another tab) is written then, not dropped; on the
// mouse it is written once.
TEST_F(MousePagesTest, ASensitivityChangeWaitingGoesOutWhenTheTabIsLeft)
{
    const struct {
        const char *how;
        bool destroy;
    } cases[] = {{"page left", true}, {"tab hidden", false}};
    plug(false);
    int dpi = 1500;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.how);
        auto panel = std::make_unique<MouseSensitiveView>(manager.get());
        panel->resize(1000, 500);
        panel->show();
        scheduler.runUntilIdle();
        newPackets(5);
        dpi += 100;
        panel->levelViews[3]->xyBtn->setText(QString::number(dpi));
        panel->commitXYValue(panel->levelViews[3]);
        scheduler.advance(kStepMs);
        EXPECT_NE(device->axisDpis[0][3], dpi) << "still waiting";
        if (c.destroy)
            panel.reset();
        else
            panel->hide();
        scheduler.runUntilIdle();
        EXPECT_EQ(device->axisDpis[0][3], dpi);
        EXPECT_EQ(device->axisDpis[1][3], dpi);
        QStringList axisWrites;
        for (const QString &p : newPackets(18))
            if (p.startsWith(QStringLiteral("01 06 28 04")))
                axisWrites << p;
        EXPECT_EQ(axisWrites.size(), 2) << axisWrites.join(", ").toStdString();
    }
    // In a stored profile: the change lands in the edited profile.
    KSaveKeyData::shared().isNeedSync = false;
    {
        MouseSensitiveView panel(manager.get());
        panel.load();
        panel.levelViews[2]->xyBtn->setText(QStringLiteral("2200"));
        panel.commitXYValue(panel.levelViews[2]);
    }
    scheduler.runUntilIdle();
    ASSERT_EQ(currentMouseSlotConfig().xyAxisDPIConfig.size(), 2);
    ASSERT_GT(currentMouseSlotConfig().xyAxisDPIConfig[0].dpiValues.size(), 2);
    EXPECT_EQ(currentMouseSlotConfig().xyAxisDPIConfig[0].dpiValues[2], 2200);
    expectNoRefusals();
}

// A first click into another level's field takes the typing there: the
// level becomes the current one and Enter writes what was typed.
TEST_F(MousePagesTest, AFirstClickIntoAnotherLevelsFieldTakesTheTyping)
{
    plug(false);
    MouseSensitiveView panel(manager.get());
    panel.resize(980, 460);
    panel.show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.load();
    scheduler.runUntilIdle();
    panel.selectCard(0);
    scheduler.advance(kStepMs + 2 * kSaveMs);
    newPackets(4);
    KMouseLevelView *card = panel.levelViews[3];
    QTest::mouseClick(card->xyBtn->inputField, Qt::LeftButton, {}, QPoint(10, 10));
    scheduler.advance(kStepMs);
    EXPECT_TRUE(card->xyBtn->inputField->hasFocus());
    card->xyBtn->inputField->selectAll();
    QTest::keyClicks(card->xyBtn->inputField, QStringLiteral("3200"));
    scheduler.advance(kStepMs);
    EXPECT_EQ(card->xyBtn->text(), QStringLiteral("3200"));
    QTest::keyClick(card->xyBtn->inputField, Qt::Key_Return);
    scheduler.advance(kStepMs + 3 * kSaveMs);
    EXPECT_EQ(panel.currentLevelNum, 3);
    EXPECT_EQ(card->xyBtn->text(), QStringLiteral("3200"));
    EXPECT_EQ(device->axisDpis[0][3], 3200);
    EXPECT_EQ(device->axisDpis[1][3], 3200);
    expectNoRefusals();
}

// The X and Y values of a level as the user edits them, each edit with the
// two axis writes it leads to (X first, then Y).
TEST_F(MousePagesTest, SensitivitySeparateAxesReachTheMouse)
{
    plug(false);
    MouseSensitiveView panel(manager.get());
    panel.resize(980, 460);
    panel.load();
    scheduler.runUntilIdle();
    panel.selectCard(4);
    scheduler.advance(kStepMs + 2 * kSaveMs);
    newPackets(4);
    KMouseLevelView *card = panel.levelViews[4];
    const struct {
        const char *what;
        std::function<void()> act;
        QStringList packets;
    } cases[] = {
        {"switched to X and Y: the level and both values as shown",
         [&] { panel.setCardSeparate(4, true); },
         {"01 06 12 04 06 04 00 00 00 00 00 00 00 00 00 00 00 00",
          "01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 80 0C 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 80 0C 00 19"}},
        {"Enter in X", [&] { enterInto(card->xBtn, QStringLiteral("1000")); },
         {"01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 E8 03 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 80 0C 00 19"}},
        {"Enter in Y, rounded down to 50", [&] { enterInto(card->yBtn, QStringLiteral("2525")); },
         {"01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 E8 03 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 C4 09 00 19"}},
        {"the Y slider to its end", [&] { QTest::keyClick(panel.kSlider2, Qt::Key_End); },
         {"01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 E8 03 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 90 65 00 19"}},
        {"the X slider to its start", [&] { QTest::keyClick(panel.kSlider1, Qt::Key_Home); },
         {"01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 32 00 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 90 65 00 19"}},
        {"back to one value: X for both", [&] { panel.setCardSeparate(4, false); },
         {"01 06 12 04 06 04 00 00 00 00 00 00 00 00 00 00 00 00",
          "01 06 28 04 00 3F 20 03 B0 04 40 06 60 09 32 00 00 19",
          "01 06 28 04 01 3F 20 03 B0 04 40 06 60 09 32 00 00 19"}},
        {"another level switched off: its bit in both masks", [&] { panel.setCardEnabled(0, false); },
         {"01 06 28 04 00 3E 20 03 B0 04 40 06 60 09 32 00 00 19",
          "01 06 28 04 01 3E 20 03 B0 04 40 06 60 09 32 00 00 19"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        scheduler.advance(kStepMs + 2 * kSaveMs);
        EXPECT_EQ(newPackets(18), c.packets);
    }
    EXPECT_EQ(device->axisDpis[0][4], 50);
    EXPECT_EQ(device->axisDpis[1][4], 50);
    EXPECT_EQ(device->axisMasks[0], 0x3E);
    expectNoRefusals();
}

// Switching the current level to separate values shows its X and Y fields,
// the caption and the two sliders at its values; back, the one slider.
TEST_F(MousePagesTest, SensitivitySeparateLevelShowsTwoSlidersAndTheCaption)
{
    KSaveKeyData::shared().isNeedSync = false;
    MouseSlotConfig &c = currentMouseSlotConfig();
    c.xyAxisDPIConfig[1].dpiValues[3] = 1200; // level 4: X 800, Y 1200
    c.xyAxisDPIConfig[0].dpiValues[3] = 800;
    c.mouseReportRateLevel = 1;
    MouseSensitiveView panel(manager.get());
    panel.resize(980, 460);
    panel.show(); // loads
    scheduler.advance(kStepMs);
    KMouseLevelView *two = panel.levelViews[1];
    KMouseLevelView *four = panel.levelViews[3];
    EXPECT_EQ(panel.titleDetailLb->text(), QStringLiteral("Level 2")); // "等级2" in Chinese
    EXPECT_FALSE(panel.slidersSeparate());
    EXPECT_FALSE(panel.kDPISlider->isHidden());
    EXPECT_NEAR(panel.kDPISlider->doubleValue(), 1200.0 / 4000 * 2 / 3, 1e-4);
    // A level whose axes differ shows them apart, its switch on.
    EXPECT_TRUE(four->useXYView->rightSwitch->isOn());
    EXPECT_FALSE(four->xBtn->isHidden());
    EXPECT_TRUE(four->xyBtn->isHidden());
    EXPECT_EQ(four->xBtn->text(), "800");
    EXPECT_EQ(four->yBtn->text(), "1200");
    EXPECT_TRUE(two->xBtn->isHidden());

    panel.selectCard(3);
    scheduler.advance(kStepMs);
    EXPECT_EQ(panel.titleDetailLb->text(), L("等级%1").arg(4));
    EXPECT_TRUE(panel.slidersSeparate());
    EXPECT_TRUE(panel.kDPISlider->isHidden());
    EXPECT_EQ(panel.kSlider2->y() - panel.kSlider1->y(), 70) << "Y 100 below the caption, X 30";
    scheduler.advance(kStepMs);
    EXPECT_NEAR(panel.kSlider1->doubleValue(), 800.0 / 4000 * 2 / 3, 1e-4);
    EXPECT_NEAR(panel.kSlider2->doubleValue(), 0.2, 1e-4);
    EXPECT_EQ(panel.kSlider1->showLabel, "X");

    // The switch of level 2, pressed by the user once it listens.
    scheduler.advance(XYSwitchView::kQuietMs);
    panel.selectCard(1);
    scheduler.advance(kStepMs);
    two->useXYView->rightSwitch->toggleSwitch();
    QCoreApplication::sendPostedEvents();
    scheduler.advance(kStepMs);
    EXPECT_TRUE(panel.slidersSeparate());
    EXPECT_FALSE(two->yBtn->isHidden());
    EXPECT_EQ(two->yBtn->text(), "1200");
    EXPECT_EQ(panel.titleDetailLb->text(), L("等级%1").arg(2));

    // Back to one value: in profile mode only the fields change; Y stays
    // stored, and the next load shows the level apart again.
    panel.selectCard(3);
    scheduler.advance(kStepMs);
    panel.setCardSeparate(3, false);
    scheduler.advance(kStepMs);
    EXPECT_FALSE(panel.slidersSeparate());
    EXPECT_FALSE(panel.kDPISlider->isHidden());
    EXPECT_TRUE(four->xBtn->isHidden());
    scheduler.advance(2 * kSaveMs);
    EXPECT_EQ(c.xyAxisDPIConfig[1].dpiValues[3], 1200);
    panel.load();
    EXPECT_TRUE(four->useXYView->rightSwitch->isOn());
    EXPECT_TRUE(panel.slidersSeparate());
}

// Profile mode: X and Y edits, slider moves and the switch go to the
// profile being edited, 0.5 s after the last, and nothing is sent.
TEST_F(MousePagesTest, SensitivityInProfileModeEditsTheProfileOnly)
{
    plug(false);
    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig().xyAxisDPIConfig.removeLast(); // one axis only: completed from the default
    MouseSensitiveView panel(manager.get());
    panel.load();
    panel.selectCard(2);
    scheduler.advance(kStepMs);
    panel.dpiSliderChanged(26000);
    for (int i = 0; i < MouseSensitiveView::cardCount; ++i) {
        panel.setCardEnabled(i, false); // not the current level's
        scheduler.advance(kStepMs);
    }
    // The last level on, were its box to report.
    panel.levelActionRequested(panel.levelViews[2], false, false, false);
    EXPECT_EQ(panel.lastError(), MouseSensitiveView::keepOneText()) << "the last level on stays on";
    EXPECT_TRUE(panel.levelViews[2]->enableBtn->isSelect());
    panel.setCardSeparate(2, true);
    scheduler.advance(kStepMs);
    enterInto(panel.levelViews[2]->xBtn, QStringLiteral("1234"));
    enterInto(panel.levelViews[2]->yBtn, QStringLiteral("30"));
    const MouseSlotConfig &c = currentMouseSlotConfig();
    scheduler.advance(kSaveMs - 1);
    EXPECT_EQ(c.xyAxisDPIConfig.value(0).dpiValues.value(2), 26000) << "stored 0.5 s after the last Enter";
    scheduler.advance(1);
    EXPECT_EQ(c.mouseReportRateLevel, 2);
    ASSERT_EQ(c.xyAxisDPIConfig.size(), 2) << "replaced, never appended to";
    EXPECT_EQ(c.xyAxisDPIConfig[0].dpiValues[2], 1200);
    EXPECT_EQ(c.xyAxisDPIConfig[1].dpiValues[2], 50);
    EXPECT_EQ(c.xyAxisDPIConfig[1].axis, 1);
    EXPECT_EQ(c.xyAxisDPIConfig[0].enableMask, 0x04);
    EXPECT_EQ(c.xyAxisDPIConfig[1].enableMask, 0x04);
    QTest::keyClick(panel.kSlider2, Qt::Key_End);
    EXPECT_EQ(panel.levelViews[2]->yBtn->text(), "26000");
    EXPECT_EQ(c.xyAxisDPIConfig[1].dpiValues[2], 26000) << "a slider move is stored at once";
    EXPECT_TRUE(panel.levelViews[2]->enableBtn->isSelect());
    scheduler.advance(2000);
    EXPECT_TRUE(newPackets(4).isEmpty());
    EXPECT_DOUBLE_EQ(panel.kSlider2->doubleValue(), 1.0);
    // A DPI above the scale sits at the slider's end.
    currentMouseSlotConfig().xyAxisDPIConfig[0].dpiValues[2] = 30000;
    currentMouseSlotConfig().xyAxisDPIConfig[1].dpiValues[2] = 30000;
    panel.load();
    scheduler.advance(kStepMs);
    EXPECT_DOUBLE_EQ(panel.kDPISlider->doubleValue(), 1.0);
}

// The cards as the user works them: the box picks the level, the on/off box
// switches it (not the selected one's), Enter stores into its own card.
TEST_F(MousePagesTest, SensitivityCardsAsTheUserWorksThem)
{
    plug(false);
    KSaveKeyData::shared().isNeedSync = false;
    MouseSensitiveView panel(manager.get());
    panel.resize(980, 460);
    panel.load();
    const MouseSlotConfig &c = currentMouseSlotConfig();
    QTest::mouseClick(panel.levelViews[3]->bgView, Qt::LeftButton, {}, QPoint(120, 140));
    scheduler.advance(kStepMs);
    EXPECT_EQ(panel.selected(), 3);
    EXPECT_EQ(c.mouseReportRateLevel, 3);
    for (int i = 0; i < MouseSensitiveView::cardCount; ++i)
        EXPECT_EQ(panel.levelViews[i]->isSelect, i == 3) << i;

    QTest::mouseClick(panel.levelViews[3]->enableBtn, Qt::LeftButton);
    EXPECT_TRUE(panel.levelViews[3]->enableBtn->isSelect()) << "the selected level stays on";
    QTest::mouseClick(panel.levelViews[1]->enableBtn, Qt::LeftButton);
    scheduler.advance(kStepMs + kSaveMs);
    EXPECT_EQ(c.xyAxisDPIConfig[0].enableMask, 0x3D);
    EXPECT_FALSE(panel.levelViews[1]->xyBtn->isEnabled());
    EXPECT_FALSE(panel.levelViews[1]->useXYView->rightSwitch->isEnabled());
    QTest::mouseClick(panel.levelViews[1]->bgView, Qt::LeftButton, {}, QPoint(120, 140));
    scheduler.advance(kStepMs);
    EXPECT_EQ(panel.selected(), 3) << "a level switched off is not picked";

    enterInto(panel.levelViews[4]->xyBtn, QStringLiteral("1234"));
    scheduler.advance(kSaveMs);
    EXPECT_EQ(c.xyAxisDPIConfig[0].dpiValues[4], 1200);
    EXPECT_EQ(c.xyAxisDPIConfig[1].dpiValues[4], 1200);
    EXPECT_EQ(c.xyAxisDPIConfig[0].dpiValues[3], 2400) << "the selected level keeps its value";
    EXPECT_EQ(panel.selected(), 3);

    // Typed without Enter: leaving the field, or a press elsewhere, shows
    // the stored value again.
    panel.QWidget::show();
    panel.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&panel));
    panel.levelViews[2]->xyBtn->inputField->setFocus();
    QTest::keyClicks(panel.levelViews[2]->xyBtn->inputField, QStringLiteral("7"));
    EXPECT_EQ(panel.levelViews[2]->xyBtn->text(), "16007");
    panel.levelViews[0]->xyBtn->inputField->setFocus();
    EXPECT_EQ(panel.levelViews[2]->xyBtn->text(), "1600");
    QTest::keyClicks(panel.levelViews[0]->xyBtn->inputField, QStringLiteral("5"));
    EXPECT_EQ(panel.levelViews[0]->xyBtn->text(), "8005");
    QTest::mouseClick(panel.titleLb, Qt::LeftButton);
    EXPECT_EQ(panel.levelViews[0]->xyBtn->text(), "800");
    EXPECT_FALSE(panel.levelViews[0]->xyBtn->inputField->hasFocus());
    EXPECT_EQ(c.xyAxisDPIConfig[0].dpiValues[2], 1600);

    QTest::keyClick(panel.levelViews[5], Qt::Key_Space);
    scheduler.advance(kStepMs);
    EXPECT_EQ(panel.selected(), 5);
    scheduler.advance(2000);
    EXPECT_TRUE(newPackets(4).isEmpty());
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
    // Pressing the cells as the user does: the row keeps the pressed one
    // alone selected, also when it was selected already.
    for (int press : {2, 2, 5}) {
        QTest::mouseClick(panel.rateCells[press], Qt::LeftButton);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(panel.rateCells[i]->isSelec, i == press) << press << i;
        EXPECT_EQ(c.dpiConfig.currentIndex, press);
    }
    QTest::keyClick(panel.lift1, Qt::Key_Space);
    EXPECT_EQ(c.mouseLODDistance, 1);
    EXPECT_TRUE(panel.lift1->isSelec);
    EXPECT_FALSE(panel.lift2->isSelec);
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty());
    expectNoRefusals();
}

// Each control of the properties tab, refused by the mouse: the control
// shows again what the mouse holds, the mouse keeps it, the failure is told.
TEST_F(MousePagesTest, PropertyControlsRefusedShowWhatTheMouseHolds)
{
    plug(false);
    device->rateCurrent = 1;
    device->lod = 1;
    device->wheelDirection = 0;
    device->wheelSpeed = 3;
    MousePropertyPanel panel(manager.get());
    panel.load();
    scheduler.runUntilIdle();
    struct Case {
        const char *control;
        std::function<void()> act;
        std::function<bool()> showsHeld;
        std::function<bool()> mouseKept;
    };
    auto rateShown = [&panel](int index) {
        for (int i = 0; i < panel.rateCells.size(); ++i)
            if (panel.rateCells[i]->isSelec != (i == index))
                return false;
        return true;
    };
    const QList<Case> cases{
        {"polling rate", [&] { QTest::mouseClick(panel.rateCells[3], Qt::LeftButton); },
         [&] { return rateShown(1); }, [&] { return device->rateCurrent == 1; }},
        {"lift-off", [&] { QTest::mouseClick(panel.lift2, Qt::LeftButton); },
         [&] { return panel.lift1->isSelec && !panel.lift2->isSelec; }, [&] { return device->lod == 1; }},
        {"wheel direction", [&] { QTest::mouseClick(panel.naturalBtn, Qt::LeftButton); },
         [&] { return panel.standardBtn->isSelec && !panel.naturalBtn->isSelec; },
         [&] { return device->wheelDirection == 0; }},
        {"wheel speed", [&] { panel.pickSpeed(9); }, [&] { return panel.speedRow->slider->step() == 3; },
         [&] { return device->wheelSpeed == 3; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QStringList told;
        auto watch = QObject::connect(&panel, &MousePanel::failed, &panel, [&told](const QString &m) { told << m; });
        device->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse);
        c.act();
        scheduler.runUntilIdle();
        QObject::disconnect(watch);
        EXPECT_TRUE(c.showsHeld());
        EXPECT_TRUE(c.mouseKept());
        EXPECT_EQ(told.size(), 1) << told.join(", ").toStdString();
        device->clearFaults();
        device->clearRefusals();
    }
}

// The controls of the sensitivity, button and macro tabs, refused by the
// mouse: the control shows again what the mouse holds, the mouse keeps it,
// and the failure is told.
TEST_F(MousePagesTest, TabControlsRefusedShowWhatTheMouseHolds)
{
    plug(false);
    // The button at position 4 runs another function than its own.
    device->functions[4] = 151;
    MouseSensitiveView dpi(manager.get());
    MouseButtonPanel buttons(manager.get());
    MouseMacroPanel macros(manager.get());
    for (MousePanel *p : std::initializer_list<MousePanel *>{&dpi, &buttons, &macros}) {
        p->resize(1000, 500);
        p->load();
    }
    scheduler.runUntilIdle();
    const auto dpisBefore = device->axisDpis;
    const auto masksBefore = device->axisMasks;
    const auto functionsBefore = device->functions;
    // The mouse refuses the control's writes (it answers nothing to them);
    // what it is asked to read it answers.
    constexpr quint32 kLevelWrite = EmulatedMouse::requestOf(0x06, 0x12, true);
    constexpr quint32 kAxisWrite = EmulatedMouse::requestOf(0x06, 0x28, true);
    constexpr quint32 kKeyWrite = EmulatedMouse::requestOf(0x06, 0x10, true);
    constexpr quint32 kHandWrite = EmulatedMouse::requestOf(0x06, 0x27, true);
    struct Case {
        const char *control;
        int refusals;
        std::function<void()> act;
        std::function<bool()> showsHeld;
        quint32 kind;
    };
    const QList<Case> cases{
        {"DPI level selected", 1, [&] { dpi.selectCard(4); }, [&] { return dpi.selected() == device->dpiCurrent; },
         kLevelWrite},
        {"DPI value entered", 2,
         [&] {
             dpi.levelViews[2]->xyBtn->setText(QStringLiteral("2500"));
             dpi.commitXYValue(dpi.levelViews[2]);
         },
         [&] { return dpi.levelViews[2]->xyBtn->text() == QString::number(device->axisDpis[0][2]); }, kAxisWrite},
        {"DPI level switched off", 2, [&] { dpi.setCardEnabled(3, false); },
         [&] { return dpi.levelViews[3]->enableBtn->isSelect(); }, kAxisWrite},
        {"DPI slider", 2, [&] { dpi.dpiSliderChanged(5000); },
         [&] {
             const int level = device->dpiCurrent;
             return dpi.levelViews[level]->xyBtn->text() == QString::number(device->axisDpis[0][level]);
         },
         kAxisWrite},
        {"button assignment", 1, [&] { buttons.assign(3, 151); },
         [&] { return buttons.key(3)->title() != MouseKeyConfig::fromRaw(151)->displayInfo().second; }, kKeyWrite},
        {"button given its own function back", 1, [&] { buttons.restoreDefault(4); },
         [&] { return buttons.key(4)->title() == MouseKeyConfig::fromRaw(151)->displayInfo().second; }, kKeyWrite},
        {"left-hand mode (buttons)", 1, [&] { buttons.setLeftHanded(true); },
         [&] { return !buttons.handBtn->isChecked(); }, kHandWrite},
        {"left-hand mode (macros)", 1, [&] { macros.handBtn->click(); }, [&] { return !macros.handBtn->isChecked(); },
         kHandWrite},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        QStringList told;
        QList<QMetaObject::Connection> watches;
        for (MousePanel *p : std::initializer_list<MousePanel *>{&dpi, &buttons, &macros})
            watches << QObject::connect(p, &MousePanel::failed, p, [&told](const QString &m) { told << m; });
        device->failRequests(c.kind, c.refusals, EmulatedDevice::RequestFault::Refuse);
        c.act();
        scheduler.runUntilIdle();
        for (const auto &w : watches)
            QObject::disconnect(w);
        EXPECT_TRUE(c.showsHeld());
        EXPECT_EQ(device->axisDpis, dpisBefore);
        EXPECT_EQ(device->axisMasks, masksBefore);
        EXPECT_EQ(device->functions, functionsBefore);
        EXPECT_EQ(device->handMode, 0);
        EXPECT_EQ(told.size(), 1) << "the failure is told once: " << told.join(", ").toStdString();
        device->clearFaults();
        device->clearRefusals();
    }
}

// The macro tab loaded with the mouse's button table refused: which macro
// each button runs is not known, so none is put back if a write fails.
// Giving the picked button a macro then writes nothing and the tab says
// why; "Read again" reads the table and the macro is written.
TEST_F(MousePagesTest, TheMacroTabWritesNothingToButtonsItDidNotRead)
{
    constexpr quint32 kTableRead = EmulatedMouse::requestOf(0x06, 0x14, false);
    plug(false);
    MacroDataModel m;
    m.name = QStringLiteral("P");
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x05, 0, {}}, {PavlinKeyStatusEnum::KeyUp, 0x05, 0, {}}};
    MacroDataManager::shared().addMacro(m, MacroDeviceType::Mouse);
    MouseMacroPanel panel(manager.get());
    panel.resize(1000, 500);
    device->failRequests(kTableRead, 1, EmulatedDevice::RequestFault::Refuse);
    panel.load();
    scheduler.runUntilIdle();
    ASSERT_FALSE(panel.valuesRead());
    device->clearRecorded();
    panel.pickKey(4);
    panel.enableOrRemove(0);
    scheduler.runUntilIdle();
    EXPECT_EQ(device->stateChangingRequests(), 0) << "a macro written to a button the tab did not read";
    EXPECT_FALSE(device->macroKeys[4]);
    EXPECT_EQ(panel.lastError(), MousePanel::unreadText());
    panel.readAgainButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(panel.readAgainButton(), Qt::Key_Space);
    scheduler.runUntilIdle();
    ASSERT_TRUE(panel.valuesRead());
    panel.pickKey(4);
    panel.enableOrRemove(0);
    scheduler.runUntilIdle();
    EXPECT_TRUE(device->macroKeys[4]) << "the button runs the macro once the table was read";
    device->clearRefusals();
}

// The sensitivity tab read once, then loaded again with an axis read
// refused: the levels shown are not known to be the mouse's. Each change
// of them (a value entered, the slider, a level switched off, one made
// separate) then writes nothing, the cards show what they showed and the
// tab says why; "Read again" (by the keyboard) reads them and the change
// is written.
TEST_F(MousePagesTest, TheSensitivityTabWritesNoLevelsItDidNotRead)
{
    constexpr quint32 kAxisRead = EmulatedMouse::requestOf(0x06, 0x28, false);
    plug(false);
    struct Case {
        const char *change;
        std::function<void(MouseSensitiveView &)> act;
        std::function<bool(const EmulatedMouse &)> written;
    };
    const QList<Case> cases = {
        {"a value entered",
         [](MouseSensitiveView &v) {
             v.levelViews[2]->xyBtn->setText(QStringLiteral("2500"));
             v.commitXYValue(v.levelViews[2]);
         },
         [](const EmulatedMouse &m) { return m.axisDpis[0][2] == 2500; }},
        {"the slider", [](MouseSensitiveView &v) { v.dpiSliderChanged(5000); },
         [](const EmulatedMouse &m) { return m.axisDpis[0][m.dpiCurrent] == 5000; }},
        {"a level switched off", [](MouseSensitiveView &v) { v.setCardEnabled(3, false); },
         [](const EmulatedMouse &m) { return (m.axisMasks[0] & 0x08) == 0; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.change);
        device->axisDpis = {{{800, 1200, 1600, 2400, 3200, 6400}, {800, 1200, 1600, 2400, 3200, 6400}}};
        device->axisMasks = {0x3F, 0x3F};
        device->dpiCurrent = 0;
        MouseSensitiveView view(manager.get());
        view.resize(1000, 500);
        view.load();
        scheduler.runUntilIdle();
        ASSERT_TRUE(view.valuesRead());
        // Read again, one axis refused.
        device->failRequests(kAxisRead, 1, EmulatedDevice::RequestFault::Refuse);
        view.load();
        scheduler.runUntilIdle();
        ASSERT_FALSE(view.valuesRead());
        ASSERT_TRUE(view.readAgainButton()->isVisibleTo(&view)) << "Read again is offered";
        QStringList shown;
        for (KMouseLevelView *card : view.levelViews)
            shown << card->xyBtn->text() + (card->enableBtn->isSelect() ? "+" : "-");
        device->clearRecorded();
        QStringList told;
        auto watch = QObject::connect(&view, &MousePanel::failed, &view, [&told](const QString &m) { told << m; });
        c.act(view);
        scheduler.runUntilIdle();
        EXPECT_EQ(device->stateChangingRequests(), 0) << "levels not read were written";
        QStringList now;
        for (KMouseLevelView *card : view.levelViews)
            now << card->xyBtn->text() + (card->enableBtn->isSelect() ? "+" : "-");
        EXPECT_EQ(now, shown) << "the cards show what they showed";
        EXPECT_EQ(view.lastError(), MousePanel::unreadText()) << told.join(", ").toStdString();
        QObject::disconnect(watch);
        // Read again by the keyboard: read, the change goes out.
        view.readAgainButton()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(view.readAgainButton(), Qt::Key_Space);
        scheduler.runUntilIdle();
        ASSERT_TRUE(view.valuesRead());
        c.act(view);
        scheduler.runUntilIdle();
        EXPECT_TRUE(c.written(*device)) << "the change once the levels were read";
        device->clearRefusals();
    }
}

// A write refused after its panel went (Back at once): the mouse keeps its
// value, the failure is told once over the page shown, and the panel made
// again shows what the mouse holds.
TEST_F(MousePagesTest, AWriteRefusedAfterItsPanelWentIsToldOnce)
{
    plug(false);
    device->functions[4] = 151;
    struct Case {
        const char *control;
        int refusals;
        std::function<MousePanel *()> make;
        std::function<void(MousePanel *)> act;
        std::function<bool(MousePanel *)> showsHeld;
        quint32 kind;
    };
    const auto properties = [this] { return new MousePropertyPanel(manager.get()); };
    const auto buttonsPanel = [this] { return new MouseButtonPanel(manager.get()); };
    const auto props = [](MousePanel *p) { return static_cast<MousePropertyPanel *>(p); };
    const auto buttons = [](MousePanel *p) { return static_cast<MouseButtonPanel *>(p); };
    const auto sensitivity = [](MousePanel *p) { return static_cast<MouseSensitiveView *>(p); };
    const QList<Case> cases{
        {"polling rate", 1, properties,
         [&](MousePanel *p) { QTest::mouseClick(props(p)->rateCells[3], Qt::LeftButton); },
         [&](MousePanel *p) { return props(p)->rateCells[device->rateCurrent]->isSelec; },
         EmulatedMouse::requestOf(0x06, 0x0D, true)},
        {"lift-off", 1, properties,
         [&](MousePanel *p) { props(p)->pickLiftOff(2); },
         [&](MousePanel *p) { return props(p)->lift1->isSelec && device->lod == 1; },
         EmulatedMouse::requestOf(0x06, 0x26, true)},
        {"button assignment", 1, buttonsPanel,
         [&](MousePanel *p) { buttons(p)->assign(3, 151); },
         [&](MousePanel *p) {
             return buttons(p)->key(3)->title()
                 != MouseKeyConfig::fromRaw(151)->displayInfo().second;
         },
         EmulatedMouse::requestOf(0x06, 0x10, true)},
        {"left-hand mode", 1, buttonsPanel,
         [&](MousePanel *p) { buttons(p)->setLeftHanded(true); },
         [&](MousePanel *p) { return !buttons(p)->handBtn->isChecked(); },
         EmulatedMouse::requestOf(0x06, 0x27, true)},
        {"DPI value entered", 2, [this] { return new MouseSensitiveView(manager.get()); },
         [&](MousePanel *p) {
             auto *dpi = sensitivity(p);
             dpi->levelViews[2]->xyBtn->setText(QStringLiteral("2500"));
             dpi->commitXYValue(dpi->levelViews[2]);
         },
         [&](MousePanel *p) {
             auto *dpi = sensitivity(p);
             return dpi->levelViews[2]->xyBtn->text() == QString::number(device->axisDpis[0][2]);
         },
         EmulatedMouse::requestOf(0x06, 0x28, true)},
    };
    const auto lodBefore = device->lod;
    const auto rateBefore = device->rateCurrent;
    const auto functionsBefore = device->functions;
    const auto dpisBefore = device->axisDpis;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        std::unique_ptr<MousePanel> panel(c.make());
        panel->resize(1000, 500);
        panel->load();
        scheduler.runUntilIdle();
        ToastLog told;
        device->failRequests(c.kind, c.refusals, EmulatedDevice::RequestFault::Refuse);
        c.act(panel.get());
        panel.reset();
        scheduler.runUntilIdle();
        // Read back, the mouse holds what it held.
        EXPECT_EQ(told.shown, QStringList{L(MouseManager::notTakenText())});
        EXPECT_EQ(device->lod, lodBefore);
        EXPECT_EQ(device->rateCurrent, rateBefore);
        EXPECT_EQ(device->functions, functionsBefore);
        EXPECT_EQ(device->axisDpis, dpisBefore);
        EXPECT_EQ(device->handMode, 0);
        panel.reset(c.make());
        panel->resize(1000, 500);
        panel->load();
        scheduler.runUntilIdle();
        EXPECT_TRUE(c.showsHeld(panel.get()));
        device->clearFaults();
        device->clearRefusals();
    }
}

// A page left while its reads are out: the mouse not answering them is
// told once over the page shown then, however many of them fail.
TEST_F(MousePagesTest, AReadFailingAfterItsPanelWentIsToldOnce)
{
    plug(false);
    struct Case {
        const char *panel;
        std::function<MousePanel *()> make;
    };
    const QList<Case> cases{
        {"properties", [this] { return new MousePropertyPanel(manager.get()); }},
        {"buttons", [this] { return new MouseButtonPanel(manager.get()); }},
        {"macros", [this] { return new MouseMacroPanel(manager.get()); }},
        {"sensitivity", [this] { return new MouseSensitiveView(manager.get()); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.panel);
        std::unique_ptr<MousePanel> panel(c.make());
        panel->resize(1000, 500);
        ToastLog told;
        device->failRequests(EmulatedDevice::anyKind, 50, EmulatedDevice::RequestFault::Silent);
        panel->load();
        ASSERT_GT(manager->pendingRequests(), 0);
        panel.reset(); // Back at once
        scheduler.runUntilIdle();
        EXPECT_EQ(told.shown, QStringList{L(MouseManager::noAnswerText())});
        device->clearFaults();
    }
}

TEST_F(MousePagesTest, TheModeIsReadAtEachAction)
{
    // Panels loaded from the mouse, then the flag cleared: their next
    // actions edit the profile and send nothing.
    plug(false);
    MouseSensitiveView dpi(manager.get());
    MousePropertyPanel property(manager.get());
    MouseButtonPanel buttons(manager.get());
    for (MousePanel *p : std::initializer_list<MousePanel *>{&dpi, &property, &buttons})
        p->load();
    scheduler.runUntilIdle();
    newPackets(4);
    KSaveKeyData::shared().isNeedSync = false;
    dpi.selectCard(3);
    property.pickSpeed(6);
    buttons.assign(4, 151);
    buttons.setLeftHanded(true);
    scheduler.advance(2000);
    EXPECT_TRUE(newPackets(4).isEmpty());
    const MouseSlotConfig &c = currentMouseSlotConfig();
    EXPECT_EQ(c.mouseReportRateLevel, 3);
    EXPECT_EQ(c.mouseSpeed, 6);
    EXPECT_EQ(c.handMode, HandMode::leftHand);
    ASSERT_GT(c.functionKey.size(), 4);
    EXPECT_EQ(c.functionKey[4], (MouseFunctionKeyModel{false, 4, 151}));
    expectNoRefusals();
}

// Every button label of the button and macro tabs shows its whole text,
// in both languages, the mouse's own functions and every function of the
// catalogue alike.
TEST_F(MousePagesTest, ButtonLabelsShowTheirWholeText)
{
    plug(false);
    for (const char *language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        MouseButtonPanel panel(manager.get());
        panel.resize(1024, 520);
        panel.show();
        panel.load();
        scheduler.runUntilIdle();
        QCoreApplication::processEvents();
        // The tab's sizes in windows of 1024 x 640, 1280 x 800 and 1920 x 1080
        // (the function page takes 24 on either side).
        for (const QSize size : {QSize(976, 440), QSize(1232, 600), QSize(1872, 880)}) {
            panel.resize(size);
            QCoreApplication::processEvents();
            for (int p = 0; p < 7; ++p) {
                MouseBtnView *k = panel.key(p);
                ASSERT_NE(k, nullptr);
                const QString text = k->title();
                const int needed = k->textField->fontMetrics().horizontalAdvance(text);
                EXPECT_LE(needed, k->textField->width()) << p << " " << text.toStdString();
                // Inside what the tab shows.
                const QRect shown(k->mapTo(&panel, QPoint(0, 0)), k->size());
                EXPECT_TRUE(panel.rect().contains(shown))
                    << size.width() << " key " << p << " " << text.toStdString() << " at " << shown.x() << ","
                    << shown.y() << " " << shown.width() << "x" << shown.height();
            }
        }
        // Every label the catalogue can give a key fits the width it gets.
        for (const QString &label : {L(QStringLiteral("次键")), L(QStringLiteral("左键")), L(QStringLiteral("中键")),
                                     L(QStringLiteral("前进")), L(QStringLiteral("后退")),
                                     L(QStringLiteral("切换应用程序")), L(QStringLiteral("辅助功能快捷面板")),
                                     L(QStringLiteral("截图和录屏"))}) {
            MouseBtnView key;
            key.updateWidth(mouseKeyWidthFor(label));
            key.applyTitle(label);
            EXPECT_LE(key.textField->fontMetrics().horizontalAdvance(label), key.width()) << label.toStdString();
        }
    }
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

TEST_F(MousePagesTest, ButtonPickersAssignAndMark)
{
    plug(false);
    MouseButtonPanel panel(manager.get());
    panel.resize(1000, 500);
    panel.load();
    scheduler.runUntilIdle();
    newPackets(4);
    EXPECT_FALSE(panel.isMarked(3));
    panel.pickKey(0);
    EXPECT_EQ(panel.currentKeyIndex(), 10) << "the primary button cannot be picked here";
    EXPECT_FALSE(panel.categoryPicker->isVisibleTo(&panel));
    {
        // A picker worked with no button picked only says so.
        ToastLog toasts;
        panel.pickCategory(MouseKeyType::lettersAndDigits);
        panel.pickFunction(151);
        EXPECT_EQ(toasts.shown, QStringList(2, L(QStringLiteral("请先选择按键"))));
        EXPECT_NE(toasts.shown.value(0), QStringLiteral("请先选择按键")) << "in the English table";
        EXPECT_FALSE(panel.sureBtn->isVisibleTo(&panel));
        EXPECT_EQ(panel.pendingFunction(), 0u);
        scheduler.runUntilIdle();
        EXPECT_TRUE(newPackets(4).isEmpty());
    }
    panel.pickKey(3);
    EXPECT_EQ(panel.currentKeyIndex(), 3);
    EXPECT_TRUE(panel.categoryPicker->isVisibleTo(&panel));
    EXPECT_EQ(panel.categoryPicker->currentText(), L("鼠标功能")) << "the label's own category";
    EXPECT_EQ(panel.functionPicker->currentText(), L("前进"));
    EXPECT_FALSE(panel.sureBtn->isVisibleTo(&panel));
    const struct { const char *title; quint32 raw; const char *packet; } picks[] = {
        {"S", 151, "01 06 10 04 00 03 97 00 00 00"},
        {"X", 146, "01 06 10 04 00 03 92 00 00 00"},
    };
    for (const auto &c : picks) {
        panel.pickCategory(MouseKeyType::lettersAndDigits);
        EXPECT_TRUE(panel.sureBtn->isVisibleTo(&panel));
        const int row = panel.functionPicker->findText(QString::fromLatin1(c.title));
        ASSERT_GE(row, 0);
        panel.pickFunction(panel.functionPicker->itemData(row).toUInt());
        EXPECT_EQ(panel.pendingFunction(), c.raw);
        panel.save();
        scheduler.runUntilIdle();
        EXPECT_EQ(newPackets(10), QStringList{QString::fromLatin1(c.packet)});
        EXPECT_EQ(panel.key(3)->title(), QString::fromLatin1(c.title));
        EXPECT_TRUE(panel.isMarked(3)) << "a customised button is marked";
        EXPECT_TRUE(panel.key(3)->isSelec);
    }
    // Disabled: 255, marked; default: the factory function, unmarked.
    panel.pickCategory(1024);
    EXPECT_FALSE(panel.functionPicker->isVisibleTo(&panel));
    panel.save();
    panel.pickCategory(MouseKeyType::defaultKeys);
    panel.save();
    scheduler.runUntilIdle();
    EXPECT_EQ(newPackets(10), (QStringList{"01 06 10 04 00 03 FF 00 00 00", "01 06 10 04 00 03 05 00 00 00"}));
    EXPECT_FALSE(panel.isMarked(3));
    // The marks stay however often the keys are redrawn.
    device->functions[1] = 255;
    device->functions[2] = 1;
    device->functions[4] = 5;
    device->functions[5] = 3;
    panel.load();
    scheduler.runUntilIdle();
    for (int p : {1, 2, 4, 5})
        EXPECT_TRUE(panel.isMarked(p)) << p;
    panel.pickKey(6);
    panel.cancelSelection();
    for (int p : {1, 2, 4, 5})
        EXPECT_TRUE(panel.key(p)->isSelec) << p;
    EXPECT_EQ(panel.currentKeyIndex(), 10);
    newPackets(4);
    (void)panel.grab();
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty()) << "drawing sends nothing";
    expectNoRefusals();
}

TEST_F(MousePagesTest, MacrosAreReadOneAtATimeAndMergedIntoTheStore)
{
    plug(false);
    putMacros({{"宏一", 3}, {"宏二", 5}});
    MacroDataModel known;
    known.name = QStringLiteral("宏二");
    MacroDataManager::shared().addMacro(known, MacroDeviceType::Mouse);
    MouseMacroPanel panel(manager.get());
    panel.resize(1000, 500);
    panel.load();
    scheduler.runDue();
    scheduler.advance(50);
    const QString header = QStringLiteral("01 06 0F 01 01");
    EXPECT_EQ(count(newPackets(5), header), 1) << "one macro at a time";
    scheduler.advance(MouseMacroPanel::readGapMs);
    EXPECT_EQ(count(newPackets(5), header), 1) << "the next 0.1 s after";
    scheduler.runUntilIdle();
    EXPECT_FALSE(panel.isReading());
    EXPECT_EQ(panel.labels(), (QStringList{"M1", "M2"}));
    EXPECT_TRUE(panel.isMarked(3));
    EXPECT_TRUE(panel.isMarked(5));
    EXPECT_EQ(storedNames(), (QStringList{"宏二", "宏一"})) << "a stored name gains the button, nothing twice";
    EXPECT_EQ(storedNamed("宏一").macroKeyCode, QList<quint8>{3});
    EXPECT_EQ(storedNamed("宏一").pavlinDatas.size(), 3);
    EXPECT_EQ(storedNamed("宏二").macroKeyCode, QList<quint8>{5});
    for (int p = 0; p < 3; ++p)
        EXPECT_FALSE(panel.key(p)->isInteractionEnabled) << "only the side buttons take macros: " << p;
    // Picking a side button puts its macros first.
    panel.pickKey(5);
    EXPECT_EQ(KData::shared().keyCode, 5);
    EXPECT_EQ(panel.rows().value(0).name, "宏二");
    panel.showRowMenu(0);
    EXPECT_EQ(panel.popTb->datas.value(0).first, L("移除"));
    panel.showRowMenu(1);
    EXPECT_EQ(panel.popTb->datas.value(0).first, L("启用"));
    EXPECT_EQ(panel.popTb->y(), panel.macroTb->mapTo(panel.content, QPoint(0, 0)).y() + 51);
    panel.showRowMenu(1, 20);
    EXPECT_EQ(panel.popTb->y(), panel.macroTb->mapTo(panel.content, QPoint(0, 0)).y() + 51 - 20) << "less the offset";
    scheduler.runUntilIdle();
    newPackets(4);
    (void)panel.grab();
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty()) << "drawing sends nothing";
    expectNoRefusals();
}

TEST_F(MousePagesTest, MacroRowActions)
{
    const auto shown = macroPanelOver({{"宏一", 3}, {"宏二", 5}});
    MouseMacroPanel &panel = *shown;

    // Enable with no button picked: it says so and nothing is sent.
    {
        ToastLog toasts;
        panel.chooseMenuItem(0, 0);
        EXPECT_EQ(toasts.shown, QStringList{L(QStringLiteral("请选择按键"))});
    }
    scheduler.runUntilIdle();
    EXPECT_TRUE(newPackets(4).isEmpty());

    // Remove from position 5: its factory function 255, the macro to the end.
    panel.pickKey(5);
    ASSERT_EQ(panel.rows().value(0).name, "宏二");
    panel.enableOrRemove(0);
    scheduler.runDue();
    EXPECT_EQ(newPackets(10).value(0), "01 06 10 04 00 09 FF 00 00 00");
    EXPECT_EQ(storedNames().last(), "宏二");
    scheduler.runUntilIdle();
    EXPECT_EQ(panel.labels(), QStringList{"M1"}) << "read again after the change";
    EXPECT_EQ(device->functions[5], 255u);

    // Enable writes the macro for the picked button.
    const int row = int(panel.rows().indexOf(storedNamed("宏二")));
    ASSERT_GE(row, 0);
    panel.enableOrRemove(row);
    scheduler.runUntilIdle();
    EXPECT_TRUE(device->macroKeys[5]);
    EXPECT_EQ(storedNamed("宏二").macroKeyCode, QList<quint8>{5});

    // Copy: "副本" added once; a second copy exists already.
    const int before = int(storedNames().size());
    panel.copyRow(0);
    panel.copyRow(0);
    EXPECT_EQ(storedNames().size(), before + 1);
    const QString copyName = panel.rows().value(0).name + L("副本");
    EXPECT_TRUE(storedNames().contains(copyName));
    EXPECT_TRUE(storedNamed(copyName).macroKeyCode.isEmpty());
    MacroDataModel longName;
    longName.name = QStringLiteral("ABCDEFGHIJKLMNO");
    MacroDataManager::shared().addMacro(longName, MacroDeviceType::Mouse);
    panel.copyRow(int(panel.rows().indexOf(longName)));
    EXPECT_FALSE(storedNames().contains(longName.name + L("副本"))) << "too long";

    // Rename a macro bound to two buttons: written twice, 0.8 s apart.
    MacroDataModel two = storedNamed("宏一");
    two.macroKeyCode = {3, 6};
    MacroDataManager::shared().updateMacro(two, MacroDeviceType::Mouse);
    panel.macroTb->reloadMacros(MacroDeviceType::Mouse);
    newPackets(4);
    panel.renameRow(int(panel.rows().indexOf(two)), QStringLiteral("宏三"));
    scheduler.advance(MouseMacroPanel::renameGapMs - 1);
    EXPECT_EQ(count(newPackets(5), headerWrite), 1);
    scheduler.advance(1);
    EXPECT_EQ(count(newPackets(5), headerWrite), 1);
    scheduler.runUntilIdle();
    EXPECT_TRUE(device->macroKeys[6]);
    EXPECT_FALSE(storedNames().contains("宏一"));
    EXPECT_TRUE(storedNames().contains("宏三"));

    // Delete with no button picked: gone from the store, nothing sent.
    panel.cancelPick();
    newPackets(4);
    panel.deleteRow(int(panel.rows().indexOf(storedNamed(copyName))));
    scheduler.runDue();
    EXPECT_TRUE(newPackets(4).isEmpty());
    EXPECT_FALSE(storedNames().contains(copyName));

    // A rewrite for a row past the list sends nothing.
    panel.selectRow = 99;
    panel.rewriteEdited();
    scheduler.runUntilIdle();
    EXPECT_EQ(count(newPackets(5), headerWrite), 0);
    expectNoRefusals();
}

// Each action of the macro rows that writes to the mouse, refused by it:
// the buttons and the list show again what the mouse holds, the mouse
// keeps it, and the failure is told once.
TEST_F(MousePagesTest, MacroRowActionsRefusedShowWhatTheMouseHolds)
{
    const auto made = macroPanelOver({{"宏一", 3}, {"宏二", 5}});
    MouseMacroPanel &panel = *made;
    const auto rowOf = [&panel](const char *name) {
        const QList<MacroDataModel> rows = panel.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name == QString::fromUtf8(name))
                return i;
        return -1;
    };
    const auto shown = [&] {
        QStringList parts;
        for (int p = 0; p < 7; ++p)
            if (MouseBtnView *k = panel.key(p))
                parts << k->title();
        parts << panel.labels().join(QLatin1Char(','));
        for (const MacroDataModel &m : panel.rows()) {
            QStringList keys;
            for (quint8 k : m.macroKeyCode)
                keys << QString::number(k);
            parts << m.name + QLatin1Char('@') + keys.join(QLatin1Char(','))
                         + (MouseMacroPanel::isBoundToPicked(m) ? QStringLiteral(" picked") : QString());
        }
        return parts.join(QLatin1Char(' ')).toStdString();
    };
    const auto held = [&] {
        QByteArray s;
        for (int i = 0; i < 7; ++i)
            s += QByteArray::number(device->functions[i]) + (device->macroKeys[i] ? "m " : " ");
        for (const EmulatedMouse::Macro &m : device->macros)
            s += m.name.toHex() + ':' + m.units.toHex() + ' ';
        return s;
    };
    struct Case {
        const char *action;
        int pick;
        std::function<void()> act;
    };
    const QList<Case> cases{
        {"a macro bound to a button", 4, [&] { panel.enableOrRemove(rowOf("宏一")); }},
        {"a macro taken off its button", 5, [&] { panel.enableOrRemove(rowOf("宏二")); }},
        {"a bound macro renamed", 3, [&] { panel.renameRow(rowOf("宏一"), QStringLiteral("宏九")); }},
        {"a bound macro deleted", 5, [&] { panel.deleteRow(rowOf("宏二")); }},
        {"an edited macro saved to the mouse", 3,
         [&] {
             MacroDataModel edited = storedNamed(QStringLiteral("宏一"));
             edited.pavlinDatas << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyDown, 0x05, 0, {}}
                                << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyUp, 0x05, 0, {}};
             MacroDataManager::shared().updateMacro(edited, MacroDeviceType::Mouse);
             panel.selectRow = rowOf("宏一");
             panel.rewriteEdited();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        panel.pickKey(c.pick);
        scheduler.runUntilIdle();
        const std::string before = shown();
        const QByteArray mouseHeld = held();
        // The panel tells a failure in a toast over its window.
        ToastLog told;
        device->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse);
        c.act();
        scheduler.runUntilIdle();
        panel.pickKey(c.pick);
        scheduler.runUntilIdle();
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(held(), mouseHeld);
        EXPECT_EQ(told.shown.size(), 1) << told.shown.join(", ").toStdString();
        device->clearFaults();
        device->clearRefusals();
        newPackets(4);
    }
}

// A macro write refused part way (its header taken, a later packet
// refused) leaves the button running a macro without its name or steps:
// the button gets back what it ran, and every other button of a rename
// keeps the old name too; told once. When even that is refused, the page
// shows what the mouse holds.
TEST_F(MousePagesTest, AMacroRefusedPartWayPutsBackWhatTheButtonsRan)
{
    const auto made = macroPanelOver({{"宏一", 3}, {"宏一", 6}, {"宏二", 5}});
    MouseMacroPanel &panel = *made;
    const auto rowOf = [&panel](const char *name) {
        const QList<MacroDataModel> rows = panel.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name == QString::fromUtf8(name))
                return i;
        return -1;
    };
    const auto held = [&] {
        QByteArray s;
        for (int i = 0; i < 7; ++i)
            s += QByteArray::number(device->functions[i]) + (device->macroKeys[i] ? "m " : " ");
        for (int i = 0; i < 7; ++i)
            if (device->macroKeys[i])
                s += device->macros[i].name.toHex() + ':' + device->macros[i].units.toHex() + ' ';
        return s;
    };
    // The page's button table against the mouse's: which buttons run a macro.
    const auto shownMacroKeys = [&] {
        QList<bool> out;
        for (const quint8 hw : EmulatedMouse::hardwareIndexes)
            for (const MouseFunctionKeyModel &e : panel.table())
                if (e.hardwareIndex == hw)
                    out << e.isMacro;
        return out;
    };
    const auto mouseMacroKeys = [&] { return QList<bool>(device->macroKeys.begin(), device->macroKeys.end()); };
    const quint32 macroWrite = EmulatedMouse::requestOf(6, 0x0F, true);
    const quint32 keyWrite = EmulatedMouse::requestOf(6, 0x10, true);
    struct Case {
        const char *action;
        int pick;
        // Macro packets carried out before the refused one.
        int passed;
        bool putBackRefused;
        std::function<void()> act;
        QStringList stored; // the store's macros at the end, as name@buttons
    };
    const QList<Case> cases{
        {"bound over a function, its name refused", 4, 1, false, [&] { panel.enableOrRemove(rowOf("宏二")); },
         {"宏一@3,6", "宏二@5"}},
        {"bound over another macro, its name refused", 5, 1, false, [&] { panel.enableOrRemove(rowOf("宏一")); },
         {"宏一@3,6", "宏二@5"}},
        // Button 3 takes the new name, button 6 refuses it part way.
        {"renamed on two buttons, the second refused", 3, 7, false,
         [&] { panel.renameRow(rowOf("宏一"), QStringLiteral("宏三")); }, {"宏一@3,6", "宏二@5"}},
        {"bound over a function, its name refused, put back refused", 4, 1, true,
         [&] { panel.enableOrRemove(rowOf("宏二")); }, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        panel.pickKey(c.pick);
        scheduler.runUntilIdle();
        const QByteArray mouseHeld = held();
        ToastLog told;
        device->failRequests(macroWrite, c.passed, EmulatedDevice::RequestFault::Late);
        device->thenFailRequests(macroWrite, 1, EmulatedDevice::RequestFault::Refuse);
        if (c.putBackRefused)
            device->failRequests(keyWrite, 1, EmulatedDevice::RequestFault::Refuse);
        c.act();
        scheduler.runUntilIdle();
        EXPECT_EQ(told.shown, QStringList{L(MouseMacroPanel::macroNotWrittenText())});
        if (!c.putBackRefused)
            EXPECT_EQ(held(), mouseHeld) << "the buttons run what they ran before";
        EXPECT_EQ(shownMacroKeys(), mouseMacroKeys()) << "the page shows what the mouse holds";
        QStringList stored;
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::Mouse)) {
            QStringList keys;
            for (quint8 k : m.macroKeyCode)
                keys << QString::number(k);
            keys.sort();
            if (!keys.isEmpty())
                stored << m.name + QLatin1Char('@') + keys.join(QLatin1Char(','));
        }
        stored.sort();
        if (!c.stored.isEmpty())
            EXPECT_EQ(stored, c.stored);
        device->clearFaults();
        device->clearRefusals();
        // Back to the three macros for the next row.
        if (c.putBackRefused)
            break;
        newPackets(4);
    }
}

// Back while a macro write is out: the write belongs to the mouse and runs
// to its end, every button it was asked for included; the reopened panel
// shows what the mouse holds, and a refusal is told once over the page
// shown.
TEST_F(MousePagesTest, AMacroWriteRunsToItsEndWhenThePanelGoes)
{
    struct Case {
        const char *action;
        bool refused;
        int pick;
        QString name;          // the macro the buttons run at the end
        QList<quint8> buttons; // ... on these (a refused row: not on `pick`)
        std::function<void(MouseMacroPanel &)> act;
        QList<quint8> bound{}; // the store's buttons for `name` when reopened, if not `buttons`
    };
    const auto rowOf = [](MouseMacroPanel &p, const QString &name) {
        const QList<MacroDataModel> rows = p.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name == name)
                return i;
        return -1;
    };
    // 宏一 bound to buttons 3 and 6 in the store, as for a macro the mouse
    // runs on both.
    const auto onTwoButtons = [](MouseMacroPanel &p) {
        MacroDataModel two = storedNamed(QStringLiteral("宏一"));
        two.macroKeyCode = {3, 6};
        MacroDataManager::shared().updateMacro(two, MacroDeviceType::Mouse);
        p.macroTb->reloadMacros(MacroDeviceType::Mouse);
    };
    const auto bind = [&](MouseMacroPanel &p) { p.enableOrRemove(rowOf(p, QStringLiteral("宏一"))); };
    const auto rename = [&](MouseMacroPanel &p) {
        onTwoButtons(p);
        p.renameRow(rowOf(p, QStringLiteral("宏一")), QStringLiteral("宏三"));
    };
    const auto saveEdited = [&](MouseMacroPanel &p) {
        onTwoButtons(p);
        MacroDataModel edited = storedNamed(QStringLiteral("宏一"));
        edited.pavlinDatas << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyDown, 0x05, 0, {}}
                           << PavlinMacroKeyModel{PavlinKeyStatusEnum::KeyUp, 0x05, 0, {}};
        MacroDataManager::shared().updateMacro(edited, MacroDeviceType::Mouse);
        p.selectRow = rowOf(p, QStringLiteral("宏一"));
        p.rewriteEdited();
    };
    const QList<Case> cases{
        {"a macro bound to a button", false, 4, QStringLiteral("宏一"), {3, 4}, bind},
        {"a macro bound to a button, refused", true, 4, QStringLiteral("宏一"), {3}, bind},
        {"a macro renamed on two buttons", false, 3, QStringLiteral("宏三"), {3, 6}, rename},
        {"an edited macro saved to two buttons", false, 3, QStringLiteral("宏一"), {3, 6}, saveEdited},
        // Button 3 runs the old 宏一 again.
        {"an edited macro saved to two buttons, refused", true, 3, QStringLiteral("宏一"), {6}, saveEdited, {3, 6}},
    };
    plug(false);
    const auto factoryFunctions = device->functions;
    const auto open = [this] {
        auto panel = std::make_unique<MouseMacroPanel>(manager.get());
        panel->resize(1000, 500);
        panel->load();
        scheduler.runUntilIdle();
        return panel;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        MacroDataManager::shared().clearAll(MacroDeviceType::Mouse);
        device->functions = factoryFunctions;
        device->macroKeys = {};
        device->macros = {};
        putMacros({{"宏一", 3}, {"宏二", 5}});
        auto panel = open();
        panel->pickKey(c.pick);
        scheduler.runUntilIdle();
        const auto pickedBefore = std::tuple(device->macroKeys[c.pick], device->functions[c.pick],
                                             device->macroKeys[c.pick] ? device->macros[c.pick] : EmulatedMouse::Macro{});
        const MacroDataModel wanted = [&] {
            c.act(*panel);
            return storedNamed(c.name);
        }();
        ToastLog told;
        if (c.refused)
            device->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse);
        panel.reset(); // Back at once
        scheduler.runUntilIdle();
        device->clearFaults();
        EXPECT_EQ(told.shown, c.refused ? QStringList{L(MouseMacroPanel::macroNotWrittenText())} : QStringList{});
        const qsizetype units = PavlinMacroKeyModel::keyUnits(wanted.pavlinDatas).size();
        for (quint8 b : c.buttons) {
            SCOPED_TRACE(int(b));
            EXPECT_TRUE(device->macroKeys[b]);
            EXPECT_EQ(GlobalTool::stringFromUTF16BEBytes(device->macros[b].name), c.name);
            EXPECT_EQ(device->macros[b].maxUnits, units);
        }
        // The refused write went part way (its header went out before the
        // refusal): the button runs what it ran before.
        if (c.refused)
            EXPECT_EQ(std::tuple(device->macroKeys[c.pick], device->functions[c.pick],
                                 device->macroKeys[c.pick] ? device->macros[c.pick] : EmulatedMouse::Macro{}),
                      pickedBefore)
                << "the refused button is put back";
        // Reopened, the panel reads what the mouse holds.
        panel = open();
        EXPECT_EQ(storedNamed(c.name).macroKeyCode, c.bound.isEmpty() ? c.buttons : c.bound);
        device->clearRefusals();
        newPackets(4);
    }
}

TEST_F(MousePagesTest, MacroTabInProfileModeEditsTheProfileOnly)
{
    plug(false);
    KSaveKeyData::shared().isNeedSync = false;
    MacroDataModel m;
    m.name = QStringLiteral("P");
    MacroDataManager::shared().addMacro(m, MacroDeviceType::Mouse);
    MouseMacroPanel panel(manager.get());
    panel.resize(1000, 500);
    panel.load();
    scheduler.runUntilIdle();
    newPackets(4);
    panel.pickKey(4);
    panel.enableOrRemove(0);
    scheduler.runUntilIdle();
    EXPECT_EQ(panel.labels(), QStringList{"M1"});
    bool macroOn4 = false;
    for (const MouseFunctionKeyModel &k : currentMouseSlotConfig().functionKey)
        macroOn4 = macroOn4 || (k.hardwareIndex == 4 && k.isMacro && k.macroName == "P");
    EXPECT_TRUE(macroOn4) << "the profile's entry names its macro";
    // The macro store's bindings are the mouse's: the profile leaves them.
    EXPECT_TRUE(storedNamed("P").macroKeyCode.isEmpty());
    panel.enableOrRemove(0);
    scheduler.runUntilIdle();
    EXPECT_TRUE(panel.labels().isEmpty()) << "removed: the factory function again";
    QStringList sentNow = newPackets(4);
    sentNow.removeAll("01 06 27 01"); // the hand mode is read at every load
    EXPECT_TRUE(sentNow.isEmpty()) << sentNow.join(", ").toStdString();
    expectNoRefusals();
}

// A macro put on a button of a stored profile (edited with no mouse on the
// page) reaches the mouse when the profile is applied; with the macro gone
// from the list the apply refuses before sending anything, never writing
// the button as "none".
TEST_F(MousePagesTest, AStoredProfilesMacroButtonIsWrittenWhenApplied)
{
    plug(false);
    MouseSlotConfig game = MouseSlotConfig::makeDefault();
    game.configName = QStringLiteral("Game");
    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig() = game;
    MacroDataModel m;
    m.name = QStringLiteral("P");
    m.countForloop = QStringLiteral("2");
    m.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x05, 0, {}}, PavlinMacroKeyModel::delay("15"),
                     {PavlinKeyStatusEnum::KeyUp, 0x05, 0, {}}};
    MacroDataManager::shared().addMacro(m, MacroDeviceType::Mouse);
    {
        MouseMacroPanel panel(manager.get());
        panel.resize(1000, 500);
        panel.load();
        scheduler.runUntilIdle();
        panel.pickKey(4);
        panel.enableOrRemove(0);
        scheduler.runUntilIdle();
    }
    KSaveKeyData::shared().isNeedSync = true;
    ASSERT_TRUE(MouseDataManager::shared().save({currentMouseSlotConfig()}));
    const auto functionsBefore = device->functions;

    MouseConfigVC page(manager.get());
    page.reload();
    QList<bool> ended;
    QObject::connect(&page, &MouseConfigVC::applyEnded, [&](bool ok) { ended << ok; });
    page.applyStored(0);
    scheduler.runUntilIdle();
    EXPECT_EQ(ended, QList<bool>{true});
    expectNoRefusals();
    EXPECT_TRUE(device->macroKeys[4]) << "the button runs the macro";
    EXPECT_EQ(device->macros[4].name.left(2), QByteArray("\0P", 2));
    EXPECT_EQ(device->macros[4].repeatCount, 2);
    EXPECT_EQ(device->functions[4], functionsBefore[4]) << "no function written in the macro's place";

    // The macro has left the list: refused with a message, nothing sent.
    MacroDataManager::shared().clearAll(MacroDeviceType::Mouse);
    ASSERT_TRUE(MouseDataManager::shared().save({currentMouseSlotConfig()}));
    page.reload();
    scheduler.runUntilIdle();
    newPackets(4);
    page.applyStored(0);
    scheduler.runUntilIdle();
    EXPECT_EQ(ended, (QList<bool>{true, false}));
    EXPECT_EQ(page.message(), MouseConfigVC::macroMissingText());
    EXPECT_TRUE(newPackets(4).isEmpty());
    EXPECT_EQ(page.stored().size(), 1);
}

// Macro A runs on button 4 of the mouse; the stored profile "Game" runs P
// on button 4. Applying "Game" writes P there, not A, and the mouse's own
// binding of A is left to the mouse. A macro renamed is followed by the
// profile; one deleted makes the apply refuse with a message, sending
// nothing. A profile stored before its entries named their macros still
// applies the macro bound to the button.
TEST_F(MousePagesTest, AStoredProfileAppliesItsOwnMacro)
{
    plug(false);
    putMacros({{QStringLiteral("A"), 4}});
    MacroDataModel a;
    a.name = QStringLiteral("A");
    a.macroKeyCode = {4};
    MacroDataManager::shared().addMacro(a, MacroDeviceType::Mouse);
    MacroDataModel p;
    p.name = QStringLiteral("P");
    p.countForloop = QStringLiteral("3");
    p.pavlinDatas = {{PavlinKeyStatusEnum::KeyDown, 0x06, 0, {}}, PavlinMacroKeyModel::delay("15"),
                     {PavlinKeyStatusEnum::KeyUp, 0x06, 0, {}}};
    MacroDataManager::shared().addMacro(p, MacroDeviceType::Mouse);

    MouseSlotConfig game = MouseSlotConfig::makeDefault();
    game.configName = QStringLiteral("Game");
    KSaveKeyData::shared().isNeedSync = false;
    currentMouseSlotConfig() = game;
    {
        MouseMacroPanel panel(manager.get());
        panel.resize(1000, 500);
        panel.load();
        scheduler.runUntilIdle();
        panel.pickKey(4);
        const QList<MacroDataModel> rows = panel.rows();
        const auto at = std::find_if(rows.begin(), rows.end(), [](const MacroDataModel &m) { return m.name == "P"; });
        ASSERT_NE(at, rows.end());
        panel.enableOrRemove(int(at - rows.begin()));
        scheduler.runUntilIdle();
        EXPECT_EQ(panel.rows().first().name, "P") << "the profile's macro comes first";
    }
    EXPECT_EQ(storedNamed("A").macroKeyCode, QList<quint8>{4}) << "the mouse's binding stays";
    EXPECT_TRUE(storedNamed("P").macroKeyCode.isEmpty());
    KSaveKeyData::shared().isNeedSync = true;
    const MouseSlotConfig gameStored = currentMouseSlotConfig();
    ASSERT_TRUE(MouseDataManager::shared().save({gameStored}));
    // The macro the stored "Game" names on button 4 ("" for none).
    auto gameMacro = [] {
        for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
            if (c.configName == "Game")
                for (const MouseFunctionKeyModel &k : c.functionKey)
                    if (k.hardwareIndex == 4 && k.isMacro)
                        return k.macroName;
        return QString();
    };
    EXPECT_EQ(gameMacro(), "P") << "stored and read back, the entry names its macro";

    MouseConfigVC page(manager.get());
    page.reload();
    scheduler.runUntilIdle();
    QList<bool> ended;
    QObject::connect(&page, &MouseConfigVC::applyEnded, [&](bool ok) { ended << ok; });
    // Applies the stored "Game"; the packets before the apply are dropped.
    auto applyGame = [&] {
        page.reload();
        scheduler.runUntilIdle();
        newPackets(4);
        for (int i = 0; i < page.stored().size(); ++i)
            if (page.stored()[i].configName == "Game")
                return page.applyStored(i), scheduler.runUntilIdle(), true;
        return false;
    };
    ASSERT_TRUE(applyGame());
    EXPECT_EQ(ended, QList<bool>{true});
    EXPECT_TRUE(device->macroKeys[4]);
    EXPECT_EQ(device->macros[4].name.left(2), QByteArray("\0P", 2)) << "button 4 runs P, not A";
    EXPECT_EQ(device->macros[4].repeatCount, 3);
    expectNoRefusals();

    // Renamed on the macro tab: the stored profile follows.
    ASSERT_TRUE(MouseDataManager::shared().save({gameStored}));
    {
        KSaveKeyData::shared().isNeedSync = false;
        MouseMacroPanel panel(manager.get());
        panel.load();
        scheduler.runUntilIdle();
        const QList<MacroDataModel> rows = panel.rows();
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].name == "P")
                panel.renameRow(i, QStringLiteral("Q"));
        KSaveKeyData::shared().isNeedSync = true;
    }
    EXPECT_EQ(gameMacro(), "Q");
    const QList<MouseSlotConfig> renamed = MouseDataManager::shared().loadConfigs();
    device->macros[4] = {};
    ASSERT_TRUE(applyGame());
    EXPECT_EQ(ended, (QList<bool>{true, true}));
    EXPECT_EQ(device->macros[4].name.left(2), QByteArray("\0Q", 2));

    // Deleted: refused with a message, nothing sent.
    MacroDataManager::shared().removeMacro(storedNamed("Q"), MacroDeviceType::Mouse);
    ASSERT_TRUE(MouseDataManager::shared().save(renamed));
    ASSERT_TRUE(applyGame());
    EXPECT_EQ(ended, (QList<bool>{true, true, false}));
    EXPECT_EQ(page.message(), MouseConfigVC::macroMissingText());
    QStringList sentNow = newPackets(4);
    EXPECT_TRUE(sentNow.isEmpty()) << sentNow.join(", ").toStdString();

    // A profile stored before its entries named their macros.
    MouseSlotConfig old = MouseSlotConfig::makeDefault();
    old.configName = QStringLiteral("Game");
    for (MouseFunctionKeyModel &k : old.functionKey)
        if (k.hardwareIndex == 4)
            k = {true, 4, 0, {}};
    ASSERT_TRUE(MouseDataManager::shared().save({old}));
    device->macros[4] = {};
    ASSERT_TRUE(applyGame());
    EXPECT_EQ(ended, (QList<bool>{true, true, false, true}));
    EXPECT_EQ(device->macros[4].name.left(2), QByteArray("\0A", 2));
}

// Renaming a long macro through the receiver: the mouse is read again only
// after its last packet went out, and the store ends with the new name on
// the button and the old one gone.
TEST_F(MousePagesTest, ALongMacroRenamedThroughTheReceiverIsReadBackUnderItsNewName)
{
    plug(true);
    MacroDataModel longMacro;
    longMacro.name = QStringLiteral("Long");
    for (int i = 0; i < 255; ++i)
        longMacro.pavlinDatas.append({i % 2 ? PavlinKeyStatusEnum::KeyUp : PavlinKeyStatusEnum::KeyDown, 0x04, 0, {}});
    {
        MouseMacroWriter writer(manager.get());
        writer.writeMacro(longMacro, 3);
        scheduler.runUntilIdle();
    }
    MouseMacroPanel panel(manager.get());
    panel.resize(1000, 500);
    panel.load();
    scheduler.runUntilIdle();
    ASSERT_EQ(storedNamed("Long").macroKeyCode, QList<quint8>{3});
    device->clearRecorded();

    panel.chooseMenuItem(int(panel.rows().indexOf(storedNamed("Long"))), 1);
    CreateNewConfigView *naming = shownDialog<CreateNewConfigView>(&panel);
    ASSERT_TRUE(naming);
    naming->inputTf->setText(QStringLiteral("Renamed"));
    naming->finish();
    scheduler.runUntilIdle();
    expectNoRefusals();
    const auto reports = device->outputReports();
    qsizetype lastWrite = -1, firstRead = -1;
    for (qsizetype i = 0; i < reports.size(); ++i) {
        const bool macroWrite = quint8(reports[i][2]) == 0x0F && quint8(reports[i][3]) == 0x04;
        if (macroWrite)
            lastWrite = i;
        else if (firstRead < 0 && quint8(reports[i][3]) == 0x01)
            firstRead = i;
    }
    ASSERT_GT(lastWrite, 100);
    EXPECT_GT(firstRead, lastWrite) << "a read went out before the last packet of the write";
    EXPECT_EQ(storedNamed("Renamed").macroKeyCode, QList<quint8>{3});
    EXPECT_FALSE(storedNames().contains("Long"));
}

TEST_F(MousePagesTest, ANewMacroIsNamedThenEditedAndAnEditIsWrittenBack)
{
    plug(false);
    putMacros({{"宏一", 3}});
    MouseFunctionVC page(manager.get());
    page.resize(1024, 640);
    page.show();
    page.selectTab(MouseFunctionVC::macroTab);
    scheduler.runUntilIdle();
    newPackets(4);
    page.openMacro(true, 0);
    auto *naming = page.findChild<CreateNewConfigView *>(QStringLiteral("mouseMacroNaming"));
    ASSERT_TRUE(naming);
    EXPECT_TRUE(naming->names.contains("宏一")) << "stored names are refused";
    // Cancelled: the dialog goes, no editor opens.
    naming->cancel();
    scheduler.advance(MouseFunctionVC::editorDelayMs);
    EXPECT_EQ(shownDialog<CreateNewConfigView>(&page), nullptr);
    EXPECT_FALSE(page.macroEditor()->isVisible());
    EXPECT_TRUE(page.topView->isVisible());
    page.openMacro(true, 0);
    naming = shownDialog<CreateNewConfigView>(&page);
    ASSERT_TRUE(naming);
    naming->inputTf->setText(QStringLiteral("宏四"));
    naming->finish();
    EXPECT_FALSE(page.topView->isVisible()) << "only the editor is shown";
    scheduler.advance(MouseFunctionVC::editorDelayMs - 1);
    EXPECT_FALSE(page.macroEditor()->isVisible());
    scheduler.advance(1);
    ASSERT_TRUE(page.macroEditor()->isVisible());
    EXPECT_EQ(page.macroEditor()->mmodel.name, "宏四");
    EXPECT_EQ(page.macroEditor()->mmodel.timeGap, "30");
    EXPECT_EQ(page.macroEditor()->mmodel.countForloop, "1");
    EXPECT_TRUE(page.macroEditor()->mmodel.pavlinDatas.isEmpty());
    page.macroEditor()->close();
    scheduler.runUntilIdle();

    // Editing the bound macro and closing the editor writes it again.
    page.macroPanel()->editRow(0);
    ASSERT_TRUE(page.macroEditor()->isVisible());
    EXPECT_EQ(page.macroEditor()->mmodel.name, "宏一");
    newPackets(4);
    page.macroEditor()->close();
    scheduler.runUntilIdle();
    EXPECT_EQ(count(newPackets(5), QStringLiteral("01 06 0F 04 01")), 1);
    expectNoRefusals();
}

TEST_F(MousePagesTest, TheEditorOpensTheRowTheListShows)
{
    KSaveKeyData::shared().isNeedSync = false;
    const QList<std::pair<const char *, QList<quint8>>> stored{{"X", {0}}, {"Y", {3}}, {"Z", {}}, {"W", {3, 5}}};
    for (const auto &[name, keys] : stored) {
        MacroDataModel m;
        m.name = QString::fromLatin1(name);
        m.macroKeyCode = keys;
        MacroDataManager::shared().addMacro(m, MacroDeviceType::Mouse);
    }
    // The edited profile runs W on button 3: in a profile, its entry
    // decides which macro comes first, not the mouse's bindings.
    for (MouseFunctionKeyModel &k : currentMouseSlotConfig().functionKey)
        if (k.hardwareIndex == 3)
            k = {true, 3, 0, QStringLiteral("W")};
    MouseFunctionVC page(nullptr);
    page.resize(1024, 640);
    page.show();
    page.selectTab(MouseFunctionVC::macroTab);
    page.macroPanel()->pickKey(3);
    QStringList shown;
    for (const MacroDataModel &m : page.macroPanel()->rows())
        shown << m.name;
    EXPECT_EQ(shown, (QStringList{"W", "X", "Y", "Z"}));
    page.macroPanel()->editRow(1);
    ASSERT_TRUE(page.macroEditor()->isVisible());
    EXPECT_EQ(page.macroEditor()->mmodel.name, "X");
    page.macroEditor()->close();
    page.openMacro(false, 4);
    EXPECT_FALSE(page.macroEditor()->isVisible()) << "a row past the list opens nothing";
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
    const QLabel *title = page.findChild<QLabel *>(QStringLiteral("mouseFunctionTitle"));
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->text().startsWith(L(QStringLiteral("当前配置")))) << "the profile edited is named";
    scheduler.runUntilIdle();
    expectNoRefusals();
}

// Each control of the profile page that writes to the mouse, refused by
// it: the page shows again the profile the mouse holds (its name, the
// record the function page opens, the stored list), the mouse keeps it,
// and the failure is told once.
TEST_F(MousePagesTest, ProfileControlsRefusedShowWhatTheMouseHolds)
{
    MouseSlotConfig game = MouseSlotConfig::makeDefault();
    game.configName = QStringLiteral("Game");
    game.mouseSpeed = 9;
    plug(false);
    MouseConfigVC page(manager.get());
    struct Case {
        const char *control;
        std::function<void()> act;
    };
    const QList<Case> cases{
        {"a stored profile applied", [&] { page.applyStored(0); }},
        {"a new profile started", [&] { page.startProfile(QStringLiteral("Work")); }},
        {"the mouse's profile renamed", [&] { page.renameCurrent(QStringLiteral("Desk")); }},
        {"the mouse's profile removed", [&] { page.removeCurrent(); }},
    };
    const auto shown = [&] {
        QStringList stored;
        for (const MouseSlotConfig &c : page.stored())
            stored << c.configName;
        return QStringLiteral("%1 | %2 speed %3 | %4")
            .arg(page.shownCurrentName(), currentMouseSlotConfig().configName)
            .arg(currentMouseSlotConfig().mouseSpeed)
            .arg(stored.join(QLatin1Char(',')))
            .toStdString();
    };
    const auto held = [&] {
        QByteArray s;
        for (quint16 u : device->name)
            s += QByteArray::number(u) + ',';
        s += ' ' + QByteArray::number(device->wheelSpeed) + ' ' + QByteArray::number(device->lod) + ' '
             + QByteArray::number(device->resets);
        for (quint32 f : device->functions)
            s += ' ' + QByteArray::number(f);
        return s;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        // The mouse holds "Home", the store "Game".
        ASSERT_TRUE(MouseDataManager::shared().save({game}));
        currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
        currentMouseSlotConfig().configName = QStringLiteral("Home");
        manager->writeDeviceName(QStringLiteral("Home"), {});
        scheduler.runUntilIdle();
        page.reload();
        scheduler.runUntilIdle();
        ASSERT_EQ(page.currentName(), "Home");
        const std::string before = shown();
        const QByteArray mouseHeld = held();
        ToastLog told;
        device->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse);
        c.act();
        scheduler.runUntilIdle();
        EXPECT_EQ(shown(), before);
        EXPECT_EQ(held(), mouseHeld);
        EXPECT_EQ(told.shown.size(), 1) << told.shown.join(", ").toStdString();
        device->clearFaults();
        device->clearRefusals();
    }
}

// Two changes of the mouse's profile name, the second (a rename) made while
// the first (a rename, or a new profile started) is out: each ends on its
// own. A refusal puts back only its own change; the page (kept or left
// meanwhile), the mouse and the store then agree on the name the mouse
// holds, and a new profile refused takes its filed copy out of the list.
TEST_F(MousePagesTest, TwoQuickNameChangesEachEndOnTheirOwn)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 nameWrite = EmulatedMouse::requestOf(0x06, 0x1C, true);
    constexpr quint32 reset = EmulatedMouse::requestOf(0x01, 0x33, true);
    plug(false);
    const auto mouseName = [&] {
        QString s;
        for (quint16 u : device->name) {
            if (!u)
                break;
            s += QChar(u);
        }
        return s;
    };
    struct Case {
        const char *name;
        bool start; // the first change starts a new profile "Play"; else renames to "Desk"
        bool pageLeft;
        std::function<void()> faults;
        QString holds;
        int speed; // of the record the function page opens
    };
    // A rename is two name packets; a start, the reset and a name packet a
    // second later.
    const auto refuseFirst = [&] { device->failRequests(nameWrite, 1, Fault::Refuse); };
    const auto refuseSecond = [&] {
        device->failRequests(nameWrite, 2, Fault::Late, 0);
        device->thenFailRequests(nameWrite, 1, Fault::Refuse);
    };
    const auto refuseBoth = [&] { device->failRequests(nameWrite, 2, Fault::Refuse); };
    const auto refuseStart = [&] { device->failRequests(reset, 1, Fault::Refuse); };
    const auto refuseRenameAfterStart = [&] { device->failRequests(nameWrite, 1, Fault::Refuse); };
    const int homeSpeed = 7;
    const int freshSpeed = MouseSlotConfig::makeDefault().mouseSpeed;
    // The page kept reads the mouse again after the refusal: the reset
    // mouse's own wheel speed.
    const int resetSpeed = 3;
    const QList<Case> cases{
        {"the first refused", false, false, refuseFirst, QStringLiteral("Work"), homeSpeed},
        {"the first refused, the page left", false, true, refuseFirst, QStringLiteral("Work"), homeSpeed},
        {"the second refused", false, false, refuseSecond, QStringLiteral("Desk"), homeSpeed},
        {"the second refused, the page left", false, true, refuseSecond, QStringLiteral("Desk"), homeSpeed},
        {"both refused", false, false, refuseBoth, QStringLiteral("Home"), homeSpeed},
        {"both refused, the page left", false, true, refuseBoth, QStringLiteral("Home"), homeSpeed},
        {"a start refused", true, false, refuseStart, QStringLiteral("Work"), homeSpeed},
        {"a start refused, the page left", true, true, refuseStart, QStringLiteral("Work"), homeSpeed},
        {"a start taken, the rename refused", true, false, refuseRenameAfterStart, QStringLiteral("Play"), resetSpeed},
        {"a start taken, the rename refused, the page left", true, true, refuseRenameAfterStart,
         QStringLiteral("Play"), freshSpeed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(MouseDataManager::shared().save({}));
        currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
        currentMouseSlotConfig().configName = QStringLiteral("Home");
        currentMouseSlotConfig().mouseSpeed = homeSpeed;
        device->wheelSpeed = quint8(homeSpeed);
        KData::shared().configName = QStringLiteral("Home");
        manager->writeDeviceName(QStringLiteral("Home"), {});
        scheduler.runUntilIdle();
        auto page = std::make_unique<MouseConfigVC>(manager.get());
        page->reload();
        scheduler.runUntilIdle();
        ASSERT_EQ(page->currentName(), "Home");
        ToastLog told;
        c.faults();
        if (c.start)
            ASSERT_TRUE(page->startProfile(QStringLiteral("Play")));
        else
            page->renameCurrent(QStringLiteral("Desk"));
        page->renameCurrent(QStringLiteral("Work"));
        if (c.pageLeft)
            page.reset();
        scheduler.runUntilIdle();
        EXPECT_EQ(mouseName(), c.holds) << "the mouse";
        EXPECT_EQ(KData::shared().configName, c.holds) << "the store";
        EXPECT_EQ(currentMouseSlotConfig().configName, c.holds) << "the record the function page opens";
        EXPECT_EQ(currentMouseSlotConfig().mouseSpeed, c.speed);
        const QList<MouseSlotConfig> stored = MouseDataManager::shared().loadConfigs();
        EXPECT_EQ(stored.size(), c.start && c.holds == QStringLiteral("Play") ? 1 : 0) << "only a profile the mouse left is filed";
        if (page) {
            EXPECT_EQ(page->shownCurrentName(), c.holds) << "the page";
            EXPECT_EQ(page->currentName(), c.holds);
            page->reload();
            scheduler.runUntilIdle();
            EXPECT_EQ(page->shownCurrentName(), c.holds) << "the page read again";
        }
        EXPECT_GE(told.shown.size() + (page && !page->message().isEmpty() ? 1 : 0), 1) << "the refusal was told";
        device->clearFaults();
        device->clearRefusals();
    }
}

// Lift-off 2 answered 3 s late (after its time-out and after its read-back's
// too), then lift-off 1 asked while that answer is still to come, and
// refused: the late answer is the first write's, never taken for the
// second. The second is read back, and the row shows the 2 the mouse holds.
TEST_F(MousePagesTest, ALateAnswerIsNeverTakenForALaterWrite)
{
    using Fault = EmulatedDevice::RequestFault;
    constexpr quint32 kLiftOffWrite = EmulatedMouse::requestOf(0x06, 0x26, true);
    plug(false);
    MousePropertyPanel panel(manager.get());
    panel.resize(1000, 500);
    panel.load();
    scheduler.runUntilIdle();
    ASSERT_EQ(device->lod, 1);
    QStringList told;
    QObject::connect(&panel, &MousePanel::failed, &panel, [&told](const QString &m) { told << m; });
    device->failRequests(kLiftOffWrite, 1, Fault::Late, 3000);
    panel.pickLiftOff(2);
    scheduler.advance(2500);
    EXPECT_TRUE(panel.showsUnknown(1)) << "the write and its read-back both unanswered by now";
    device->failRequests(kLiftOffWrite, 1, Fault::Refuse);
    panel.pickLiftOff(1);
    scheduler.runUntilIdle();
    EXPECT_EQ(device->lod, 2);
    EXPECT_TRUE(panel.lift2->isSelec && !panel.lift1->isSelec) << "the row shows what the mouse holds";
    EXPECT_FALSE(panel.showsUnknown(1));
    EXPECT_EQ(told.value(told.size() - 1), MouseManager::notTakenText()) << told.join(" | ").toStdString();
    EXPECT_EQ(currentMouseSlotConfig().mouseLODDistance, 2);
    device->clearRefusals();
}

// The mouse's profile "Home" renamed "Desk", a packet of the name answered
// only after its time-out: the name is read back from the mouse and the
// page, the store and the mouse agree on what it holds.
TEST_F(MousePagesTest, ARenameAnsweredAfterItsTimeOutShowsTheNameTheMouseHolds)
{
    using Fault = EmulatedDevice::RequestFault;
    plug(false);
    struct Case {
        const char *name;
        std::function<void()> faults;
        QString holds;
        QString told; // key, "" for none
    };
    const QList<Case> cases{
        {"the second packet answered late", [&] {
             device->failRequests(kNameWrite, 1, Fault::Late, 0);
             device->thenFailRequests(kNameWrite, 1, Fault::Late, 1500);
         },
         QStringLiteral("Desk"), QString()},
        {"the first packet answered late", [&] { device->failRequests(kNameWrite, 1, Fault::Late, 1500); },
         QStringLiteral("Home"), MouseManager::notTakenText()},
        {"the second answered late, the read-back unanswered", [&] {
             device->failRequests(kNameWrite, 1, Fault::Late, 0);
             device->thenFailRequests(kNameWrite, 1, Fault::Late, 1500);
             device->failRequests(kNameRead, 1, Fault::Silent);
         },
         QStringLiteral("Desk"), MouseManager::unknownText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        holdHome();
        MouseConfigVC page(manager.get());
        page.reload();
        scheduler.runUntilIdle();
        ASSERT_EQ(page.currentName(), "Home");
        ToastLog told;
        c.faults();
        page.renameCurrent(QStringLiteral("Desk"));
        scheduler.runUntilIdle();
        EXPECT_EQ(mouseName(), c.holds) << "the mouse";
        EXPECT_EQ(page.currentName(), c.holds) << "the page";
        EXPECT_EQ(page.shownCurrentName(), c.holds) << "the row";
        EXPECT_EQ(KData::shared().configName, c.holds) << "the store";
        EXPECT_EQ(currentMouseSlotConfig().configName, c.holds) << "the edited record";
        EXPECT_EQ(told.shown, c.told.isEmpty() ? QStringList{} : QStringList{L(c.told)});
        device->clearFaults();
        device->clearRefusals();
    }
}

// Each action of the profile list on the mouse's profile "Home" (beside a
// stored "Game"), refused by the mouse (it answers nothing), alone and with
// the reads after it refused too: the rows show what they showed, the
// store keeps its profiles, and one failure is told, the refusal's, not
// replaced by the read's.
TEST_F(MousePagesTest, ARefusedActionLeavesTheRowsAndTellsTheRefusal)
{
    using Fault = EmulatedDevice::RequestFault;
    plug(false);
    struct Case {
        const char *action;
        quint32 refused;
        std::function<void(MouseConfigVC &)> act;
    };
    const QList<Case> cases{
        {"rename", kNameWrite, [](MouseConfigVC &p) { p.renameCurrent(QStringLiteral("Desk")); }},
        {"remove", kNameWrite, [](MouseConfigVC &p) { p.removeCurrent(); }},
        {"create", kNewProfileReset, [](MouseConfigVC &p) { ASSERT_TRUE(p.startProfile(QStringLiteral("Fresh"))); }},
        {"apply", kNewProfileReset, [](MouseConfigVC &p) { p.applyStored(0); }},
    };
    for (const bool readsRefused : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.action) + (readsRefused ? ", the reads refused too" : ""));
            MouseSlotConfig game = MouseSlotConfig::makeDefault();
            game.configName = QStringLiteral("Game");
            ASSERT_TRUE(MouseDataManager::shared().save({game}));
            currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
            holdHome();
            MouseConfigVC page(manager.get());
            page.reload();
            scheduler.runUntilIdle();
            ASSERT_EQ(page.shownCurrentName(), "Home");
            const QList<MouseSlotConfig> stored = MouseDataManager::shared().loadConfigs();
            ToastLog told;
            device->failRequests(c.refused, 1, Fault::Refuse);
            if (readsRefused)
                device->failRequests(kNameRead, 3, Fault::Refuse);
            c.act(page);
            scheduler.runUntilIdle();
            EXPECT_EQ(page.shownCurrentName(), "Home") << "the row shows what it showed";
            QStringList listed;
            for (const MouseSlotConfig &m : page.stored())
                listed << m.configName;
            EXPECT_EQ(listed, QStringList{QStringLiteral("Game")}) << "the list shows what it showed";
            EXPECT_EQ(MouseDataManager::shared().loadConfigs(), stored) << "the store changed";
            ASSERT_EQ(told.shown.size(), 1) << told.shown.join(" | ").toStdString();
            EXPECT_NE(told.shown[0], L(MouseConfigVC::unreadText())) << "the refusal's failure replaced by the read's";
            device->clearFaults();
            device->clearRefusals();
        }
    }
}

// A new profile "Fresh" started over "Home", the mouse's reset answered
// only after its time-out (carried out) or never (not carried out): the
// mouse's name read back tells which, and the page, the list and the mouse
// agree.
TEST_F(MousePagesTest, ACreateWhoseResetIsAnsweredLateGoesOnAsTheMouseHoldsIt)
{
    using Fault = EmulatedDevice::RequestFault;
    plug(false);
    for (const bool carriedOut : {true, false}) {
        SCOPED_TRACE(carriedOut ? "answered late" : "never answered");
        ASSERT_TRUE(MouseDataManager::shared().save({}));
        currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
        holdHome();
        MouseConfigVC page(manager.get());
        page.reload();
        scheduler.runUntilIdle();
        ASSERT_EQ(page.currentName(), "Home");
        const int resets = device->resets;
        ToastLog told;
        device->failRequests(kNewProfileReset, 1, carriedOut ? Fault::Late : Fault::Refuse, 1500);
        ASSERT_TRUE(page.startProfile(QStringLiteral("Fresh")));
        scheduler.runUntilIdle();
        const QString holds = carriedOut ? QStringLiteral("Fresh") : QStringLiteral("Home");
        EXPECT_EQ(device->resets, resets + (carriedOut ? 1 : 0));
        EXPECT_EQ(mouseName(), holds) << "the mouse";
        EXPECT_EQ(page.currentName(), holds) << "the page";
        QStringList listed;
        for (const MouseSlotConfig &m : page.stored())
            listed << m.configName;
        EXPECT_EQ(listed, carriedOut ? QStringList{QStringLiteral("Home")} : QStringList{}) << "Home filed once taken";
        EXPECT_EQ(told.shown, carriedOut ? QStringList{} : QStringList{L(MouseManager::notTakenText())});
        device->clearFaults();
        device->clearRefusals();
    }
}

TEST_F(MousePagesTest, CreateResetsThenNamesASecondLater)
{
    plug(false);
    MouseConfigVC page(manager.get());
    // The page writes only over a profile it read.
    page.reload();
    scheduler.runUntilIdle();
    newPackets(4);
    EXPECT_FALSE(page.startProfile(QStringLiteral("ABCDEFGHIJKLMNOP")));
    EXPECT_EQ(page.message(), MouseConfigVC::nameTooLongText());
    MouseSlotConfig taken = MouseSlotConfig::makeDefault();
    taken.configName = QStringLiteral("Home");
    ASSERT_TRUE(MouseDataManager::shared().save({taken}));
    EXPECT_FALSE(page.startProfile(QStringLiteral("Home")));
    EXPECT_EQ(page.message(), MouseConfigVC::nameTakenText());
    EXPECT_TRUE(newPackets(4).isEmpty());
    ASSERT_TRUE(page.startProfile(QStringLiteral("Work")));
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
    EXPECT_EQ(page.shownCurrentName(), L(QStringLiteral("空")));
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
    EXPECT_EQ(page.stored().size(), 2);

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
    EXPECT_FALSE(newPackets(4).contains("01 01 33 04"));
    ASSERT_TRUE(MouseDataManager::shared().save({stored, bad}));
    ended.clear();
    // The mouse plugged since the page read: it reads the mouse's profile
    // before it writes over it.
    page.reload();
    scheduler.runUntilIdle();
    newPackets(4);

    page.applyStored(0);
    scheduler.runDue();
    EXPECT_EQ(newPackets(4), QStringList{"01 01 33 04"});
    // When each write first goes out (ms after the reset).
    QStringList heads;
    QMap<QString, int> firstAt;
    for (int t = 1; t <= 3000 && !firstAt.contains("01 06 28 04"); ++t) {
        scheduler.advance(1);
        for (const QString &p : newPackets(4)) {
            if (!firstAt.contains(p))
                firstAt[p] = t;
            heads << p;
        }
    }
    scheduler.runUntilIdle();
    heads << newPackets(4);
    EXPECT_EQ(firstAt.value("01 06 1C 04"), MouseConfigVC::nameDelayMs) << "the name a second after the reset";
    EXPECT_EQ(firstAt.value("01 06 28 04") - firstAt.value("01 06 23 04"), MouseConfigVC::axisDelayMs)
        << "the two axes half a second after the last setting";
    EXPECT_EQ(count(heads, QStringLiteral("01 06 10 04")), stored.functionKey.size()) << "one write a button";
    heads.removeDuplicates();
    // Then the mouse's profile is read again: its name and its settings.
    EXPECT_EQ(heads, (QStringList{"01 06 1C 04", "01 06 10 04", "01 06 27 04", "01 06 0D 04", "01 06 24 04",
                                  "01 06 26 04", "01 06 23 04", "01 06 28 04", "01 06 1C 01", "01 06 14 01",
                                  "01 06 27 01", "01 06 12 01", "01 06 28 01", "01 06 0D 01", "01 06 26 01",
                                  "01 06 23 01", "01 06 24 01"}));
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

// An apply belongs to the mouse: the page left while it runs, the apply
// runs to its end and the applied profile leaves the list.
TEST_F(MousePagesTest, AnApplyRunsToItsEndWhenThePageGoes)
{
    MouseSlotConfig stored = MouseSlotConfig::makeDefault();
    stored.configName = QStringLiteral("Game");
    ASSERT_TRUE(MouseDataManager::shared().save({stored}));
    plug(false);
    auto page = std::make_unique<MouseConfigVC>(manager.get());
    page->reload();
    scheduler.runUntilIdle();
    newPackets(4);
    page->applyStored(0);
    scheduler.runDue();
    EXPECT_EQ(newPackets(4), QStringList{"01 01 33 04"});
    page.reset();
    scheduler.runUntilIdle();
    QStringList axes;
    for (const QString &p : newPackets(5))
        if (p.startsWith(QStringLiteral("01 06 28 04")))
            axes << p;
    EXPECT_EQ(axes.size(), 2) << "the apply went on to its last writes";
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        EXPECT_NE(c.configName, QStringLiteral("Game")) << "applied, it left the list";
    expectNoRefusals();
}

// An apply the mouse does not take after its page went: the list and the
// record the pages open are the mouse's again, and the profile page opened
// next shows the profile the mouse holds.
TEST_F(MousePagesTest, AnApplyRefusedAfterThePageWentPutsTheListBack)
{
    MouseSlotConfig game = MouseSlotConfig::makeDefault();
    game.configName = QStringLiteral("Game");
    game.mouseSpeed = 9;
    ASSERT_TRUE(MouseDataManager::shared().save({game}));
    plug(false);
    manager->writeDeviceName(QStringLiteral("Home"), {});
    scheduler.runUntilIdle();
    currentMouseSlotConfig().configName = QStringLiteral("Home");
    auto page = std::make_unique<MouseConfigVC>(manager.get());
    page->reload();
    scheduler.runUntilIdle();
    device->failRequests(EmulatedDevice::anyKind, 1, EmulatedDevice::RequestFault::Refuse);
    ToastLog told;
    page->applyStored(0);
    page.reset();
    scheduler.runUntilIdle();
    EXPECT_EQ(told.shown, QStringList{L(MouseManager::noAnswerText())});
    QStringList stored;
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        stored << c.configName;
    EXPECT_EQ(stored, QStringList{QStringLiteral("Game")});
    EXPECT_EQ(currentMouseSlotConfig().configName, QStringLiteral("Home"));
    EXPECT_EQ(currentMouseSlotConfig().mouseSpeed, device->wheelSpeed) << "the record is the mouse's";
    MouseConfigVC next(manager.get());
    next.reload();
    scheduler.runUntilIdle();
    EXPECT_EQ(next.shownCurrentName(), QStringLiteral("Home"));
}

TEST_F(MousePagesTest, ProfileMenusSitByTheirRowsAndActOnTheMouse)
{
    QList<MouseSlotConfig> list;
    for (const char *name : {"A", "B", "C", "D", "E", "F", "G"}) {
        MouseSlotConfig c = MouseSlotConfig::makeDefault();
        c.configName = QString::fromLatin1(name);
        list << c;
    }
    ASSERT_TRUE(MouseDataManager::shared().save(list));
    plug(false);
    MouseConfigVC page(manager.get());
    page.resize(1024, 640);
    page.show();
    page.reload();
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.shownCurrentName(), L("空")) << "a mouse without a name shows the placeholder";

    // Row 3 with the list scrolled by 40: next to its row for a click 300
    // above the page's bottom, on the list's bottom for one 80 above it.
    page.showListMenu(3, QPointF(10, page.height() - 300), 40);
    EXPECT_EQ(page.popTb->y(), page.configTbView->y() + 116);
    EXPECT_EQ(page.popTb->x(), page.configTbView->geometry().right() + 1 + 5);
    page.showListMenu(3, QPointF(10, page.height() - 80), 40);
    EXPECT_EQ(page.popTb->geometry().bottom(), page.configTbView->geometry().bottom());
    page.showCurrentMenu();
    EXPECT_EQ(page.popTb->datas.value(0).first, L("重命名"));
    EXPECT_EQ(page.popTb->y(), page.currentTbView->y());
    page.popTb->hide();

    // A new profile, then renamed through the menu's dialog: cancelled,
    // nothing is written; a name given, the mouse holds it.
    ASSERT_TRUE(page.startProfile(QStringLiteral("Work")));
    scheduler.runUntilIdle();
    newPackets(4);
    page.handleCurrentMenu(0);
    ASSERT_TRUE(page.newConfigView && page.newConfigView->isVisibleTo(&page));
    EXPECT_EQ(page.newConfigView->inputTf->text(), "Work");
    page.newConfigView->cancel();
    scheduler.runUntilIdle();
    EXPECT_FALSE(page.newConfigView->isVisibleTo(&page));
    EXPECT_EQ(countNew(QStringLiteral("01 06 1C 04"), 4), 0);
    EXPECT_EQ(page.shownCurrentName(), "Work");
    page.handleCurrentMenu(0);
    page.newConfigView->inputTf->setText(QStringLiteral("Desk"));
    page.newConfigView->finish();
    scheduler.runUntilIdle();
    EXPECT_EQ(countNew(QStringLiteral("01 06 1C 04"), 4), 2) << "both halves of the name written";
    EXPECT_EQ(KData::shared().configName, "Desk");
    page.reload();
    scheduler.runUntilIdle();
    EXPECT_EQ(page.currentName(), "Desk") << "read back from the mouse";

    // Copies: "副本" once; a second copy is refused; too long a name too.
    const qsizetype before = MouseDataManager::shared().loadConfigs().size();
    page.copyCurrentRow();
    page.copyCurrentRow();
    QStringList names;
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        names << c.configName;
    EXPECT_EQ(names.size(), before + 1);
    EXPECT_TRUE(names.contains(QStringLiteral("Desk") + L("副本")));
    page.renameListRow(0, QStringLiteral("ABCDEFGHIJKLMNO"));
    int longRow = -1;
    const QList<MouseSlotConfig> now = MouseDataManager::shared().loadConfigs();
    for (int i = 0; i < now.size(); ++i)
        if (now[i].configName == "ABCDEFGHIJKLMNO")
            longRow = i;
    ASSERT_GE(longRow, 0) << "renamed in the list";
    page.copyListRow(longRow);
    EXPECT_EQ(MouseDataManager::shared().loadConfigs().size(), before + 1) << "over 16 units is too long";

    // Remove: the profile goes into the list, the mouse's name becomes "空".
    page.removeCurrent();
    scheduler.runUntilIdle();
    EXPECT_EQ(page.shownCurrentName(), L("空"));
    bool kept = false;
    for (const MouseSlotConfig &c : MouseDataManager::shared().loadConfigs())
        kept = kept || c.configName == "Desk";
    EXPECT_TRUE(kept);
    page.reload();
    scheduler.runUntilIdle();
    EXPECT_EQ(page.shownCurrentName(), L("空"));
    expectNoRefusals();
}

TEST(MouseProfileCheck, StoredProfilesTheMouseCannotTake)
{
    const struct { const char *what; std::function<void(MouseSlotConfig &)> change; bool ok; } cases[] = {
        {"default", [](MouseSlotConfig &) {}, true},
        {"lift-off 2, natural, speed 14, function 255, index 10, DPI 26000",
         [](MouseSlotConfig &c) {
             c.mouseLODDistance = 2;
             c.mouseWheelDirection = 1;
             c.mouseSpeed = 14;
             c.functionKey.last() = {false, 10, 255};
             c.xyAxisDPIConfig[1].dpiValues[5] = 26000;
         },
         true},
        {"lift-off 0", [](MouseSlotConfig &c) { c.mouseLODDistance = 0; }, false},
        {"lift-off 3", [](MouseSlotConfig &c) { c.mouseLODDistance = 3; }, false},
        {"direction 2", [](MouseSlotConfig &c) { c.mouseWheelDirection = 2; }, false},
        {"direction -1", [](MouseSlotConfig &c) { c.mouseWheelDirection = -1; }, false},
        {"speed 15", [](MouseSlotConfig &c) { c.mouseSpeed = 15; }, false},
        {"speed -1", [](MouseSlotConfig &c) { c.mouseSpeed = -1; }, false},
        {"function 256", [](MouseSlotConfig &c) { c.functionKey[2].functionIndex = 256; }, false},
        {"index 11", [](MouseSlotConfig &c) { c.functionKey[2].hardwareIndex = 11; }, false},
        {"DPI 26001", [](MouseSlotConfig &c) { c.xyAxisDPIConfig[0].dpiValues[0] = 26001; }, false},
        {"one axis", [](MouseSlotConfig &c) { c.xyAxisDPIConfig.removeLast(); }, false},
        {"three axes", [](MouseSlotConfig &c) { c.xyAxisDPIConfig << c.xyAxisDPIConfig[0]; }, false},
    };
    for (const auto &c : cases) {
        MouseSlotConfig config = MouseSlotConfig::makeDefault();
        c.change(config);
        const std::optional<QString> problem = MouseConfigVC::profileProblem(config);
        EXPECT_EQ(!problem.has_value(), c.ok) << c.what;
        if (problem)
            EXPECT_EQ(*problem, MouseConfigVC::invalidProfileText()) << c.what;
    }
}

TEST_F(MousePagesTest, AnEmptyProfileListTakesClicksOnceItHasRows)
{
    MouseConfigVC page(manager.get());
    page.resize(1024, 640);
    page.show();
    scheduler.runUntilIdle();
    QCoreApplication::processEvents();
    ASSERT_TRUE(page.configTbView->tableView);
    EXPECT_FALSE(page.configTbView->tableView->isEnabled());
    MouseSlotConfig stored = MouseSlotConfig::makeDefault();
    stored.configName = QStringLiteral("Game");
    ASSERT_TRUE(MouseDataManager::shared().save({stored}));
    page.reload();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.configTbView->tableView->isEnabled());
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

TEST_F(MousePagesTest, MacroRenameAndDeleteAsTheDialogsAreAnswered)
{
    const auto shown = macroPanelOver({{"宏一", 3}, {"宏一", 6}, {"宏二", 5}});
    MouseMacroPanel &panel = *shown;
    auto rowOf = [&](const QString &name) { return int(panel.rows().indexOf(storedNamed(name))); };

    // Rename cancelled: the name stays, the mouse is read again.
    panel.chooseMenuItem(rowOf("宏一"), 1);
    CreateNewConfigView *naming = shownDialog<CreateNewConfigView>(&panel);
    ASSERT_TRUE(naming);
    EXPECT_EQ(naming->inputTf->text(), "宏一");
    EXPECT_TRUE(naming->names.contains("宏二"));
    naming->cancel();
    scheduler.runDue();
    EXPECT_EQ(shownDialog<CreateNewConfigView>(&panel), nullptr);
    const QStringList afterCancel = newPackets(5);
    EXPECT_EQ(count(afterCancel, headerWrite), 0);
    EXPECT_EQ(count(afterCancel, tableRead), 1) << "read again";
    scheduler.runUntilIdle();
    EXPECT_TRUE(storedNames().contains("宏一"));

    // Rename given: a taken name is refused by the dialog, which stays; a
    // new one is written to both buttons 0.8 s apart.
    MacroDataModel one = storedNamed("宏一");
    ASSERT_EQ(one.macroKeyCode, (QList<quint8>{3, 6}));
    one.countForloop = QStringLiteral("2");
    one.timeGap = QStringLiteral("30");
    MacroDataManager::shared().updateMacro(one, MacroDeviceType::Mouse);
    panel.macroTb->reloadMacros(MacroDeviceType::Mouse);
    newPackets(4);
    panel.chooseMenuItem(rowOf("宏一"), 1);
    naming = shownDialog<CreateNewConfigView>(&panel);
    ASSERT_TRUE(naming);
    naming->inputTf->setText(QStringLiteral("宏二"));
    naming->finish();
    EXPECT_EQ(shownDialog<CreateNewConfigView>(&panel), naming) << "a stored name is refused";
    naming->inputTf->setText(QStringLiteral("宏三"));
    naming->finish();
    EXPECT_EQ(shownDialog<CreateNewConfigView>(&panel), nullptr);
    MacroDataModel renamed = one;
    renamed.name = QStringLiteral("宏三");
    auto headerFor = [&](int position) {
        return QString::fromLatin1(
            MacroConfigurationManager::macroPackets(renamed, position, true)->first().left(15).toHex(' ').toUpper());
    };
    auto headersSent = [&] {
        QStringList out;
        for (const QString &p : newPackets(15))
            if (p.startsWith(headerWrite))
                out << p;
        return out;
    };
    scheduler.advance(MouseMacroPanel::renameGapMs - 1);
    EXPECT_EQ(headersSent(), QStringList{headerFor(3)});
    scheduler.advance(1);
    EXPECT_EQ(headersSent(), QStringList{headerFor(6)});
    scheduler.runUntilIdle();
    EXPECT_EQ(storedNamed("宏三").macroKeyCode, (QList<quint8>{3, 6})) << "read back under the new name";
    EXPECT_FALSE(storedNames().contains("宏一"));

    // Delete: cancelled, nothing; confirmed, gone from the store, the
    // picked button it ran gets its factory function and the mouse is read
    // again a second later. The macro itself stays on the mouse.
    panel.pickKey(5);
    newPackets(4);
    panel.chooseMenuItem(rowOf("宏二"), 3);
    KCustomAlertView *alert = shownDialog<KCustomAlertView>(&panel);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->showlabel->text(), L(QStringLiteral("确定删除？")));
    alert->cancelAction();
    scheduler.runUntilIdle();
    EXPECT_TRUE(storedNames().contains("宏二"));
    EXPECT_TRUE(newPackets(4).isEmpty());
    panel.chooseMenuItem(rowOf("宏二"), 3);
    alert = shownDialog<KCustomAlertView>(&panel);
    ASSERT_TRUE(alert);
    alert->confirmAction();
    scheduler.runDue();
    EXPECT_FALSE(storedNames().contains("宏二"));
    EXPECT_EQ(newPackets(10), QStringList{"01 06 10 04 00 09 FF 00 00 00"});
    scheduler.advance(MouseMacroPanel::deleteResyncAfterMs - 1);
    EXPECT_EQ(countNew(tableRead), 0);
    scheduler.advance(1);
    EXPECT_EQ(countNew(tableRead), 1);
    scheduler.runUntilIdle();
    EXPECT_FALSE(storedNames().contains("宏二"));
    EXPECT_FALSE(device->macros[5].units.isEmpty()) << "not erased from the mouse";
    expectNoRefusals();
}

TEST_F(MousePagesTest, AButtonIsPickedAgainHalfASecondIntoTheReread)
{
    const auto shown = macroPanelOver({{"宏一", 3}, {"宏二", 5}});
    MouseMacroPanel &panel = *shown;

    // Removed from button 5: no key is selected until it is picked again.
    panel.pickKey(5);
    ASSERT_EQ(panel.rows().value(0).name, "宏二");
    panel.enableOrRemove(0);
    scheduler.runDue();
    EXPECT_EQ(KData::shared().keyCode, 0);
    newPackets(4);
    scheduler.advance(MouseMacroPanel::resyncAfterMs - 1);
    EXPECT_EQ(countNew(tableRead), 0);
    scheduler.advance(1);
    EXPECT_EQ(countNew(tableRead), 1) << "read again 1.3 s later";
    scheduler.advance(MouseMacroPanel::repickAfterMs - 1);
    EXPECT_EQ(KData::shared().keyCode, 0);
    scheduler.advance(1);
    EXPECT_EQ(KData::shared().keyCode, 5) << "picked again 0.5 s into the read";
    EXPECT_TRUE(panel.key(5)->isCurrentSelec);
    scheduler.runUntilIdle();

    // Enabled on 5 again, then another button picked meanwhile: that pick holds.
    panel.enableOrRemove(int(panel.rows().indexOf(storedNamed("宏二"))));
    scheduler.advance(MouseMacroPanel::resyncAfterMs);
    panel.pickKey(6);
    scheduler.runUntilIdle();
    EXPECT_EQ(KData::shared().keyCode, 6);
    EXPECT_EQ(panel.currentKeyIndex(), 6);
    EXPECT_TRUE(device->macroKeys[5]);
    expectNoRefusals();
}

TEST_F(MousePagesTest, SensitivityEntryAsTyped)
{
    KSaveKeyData::shared().isNeedSync = false;
    MouseSensitiveView panel(manager.get());
    panel.load();
    panel.selectCard(1);
    scheduler.advance(kStepMs);
    QLineEdit *entry = panel.levelViews[1]->xyBtn->inputField;
    const struct { const char *typed; const char *shown; int dpi; double position; } cases[] = {
        {"1234", "1234", 1200, 0.2}, {"30", "30", 50, 50.0 / 6000}, {"", "", 50, 50.0 / 6000},
        {"15000", "15000", 15000, 5.0 / 6}, {"30000", "26000", 26000, 1.0}};
    for (const auto &c : cases) {
        entry->clear();
        QTest::keyClicks(entry, QString::fromLatin1(c.typed));
        EXPECT_EQ(entry->text(), QString::fromLatin1(c.shown)) << c.typed;
        QTest::keyClick(entry, Qt::Key_Return);
        EXPECT_EQ(entry->text(), QString::number(c.dpi)) << c.typed;
        EXPECT_EQ(panel.records()[0].dpis.value(1), c.dpi) << c.typed;
        EXPECT_EQ(panel.records()[1].dpis.value(1), c.dpi) << c.typed;
        EXPECT_NEAR(panel.kDPISlider->doubleValue(), c.position, 1e-4) << c.typed;
        scheduler.advance(kSaveMs);
        EXPECT_EQ(currentMouseSlotConfig().xyAxisDPIConfig.value(1).dpiValues.value(1), c.dpi) << c.typed;
    }
}

TEST_F(MousePagesTest, ALanguageChangeRelabelsTheShownPanelAndKeepsThemAll)
{
    plug(false);
    MouseFunctionVC page(manager.get());
    page.resize(1024, 640);
    page.show();
    page.selectTab(MouseFunctionVC::propertyTab);
    scheduler.runUntilIdle();
    QList<MousePanel *> before;
    for (int t = 0; t < MouseFunctionVC::tabCount; ++t)
        before << page.panel(t);
    auto texts = [](QWidget *w) {
        QStringList out;
        for (const QLabel *l : w->findChildren<QLabel *>())
            out << l->text();
        return out;
    };
    // The rows name their units.
    EXPECT_TRUE(texts(page.panel(MouseFunctionVC::propertyTab)).contains("Lift-off distance (mm)"));
    EXPECT_TRUE(texts(page.panel(MouseFunctionVC::propertyTab)).contains("Polling rate (Hz)"));
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_TRUE(texts(page.panel(MouseFunctionVC::propertyTab)).contains(QStringLiteral("静默高度 (mm)")));
    EXPECT_EQ(page.tabs[0]->name(), QStringLiteral("映射"));
    EXPECT_EQ(page.backBtn->text(), QStringLiteral("返回"));
    page.selectTab(MouseFunctionVC::sensitivityTab);
    EXPECT_TRUE(texts(page.panel(MouseFunctionVC::sensitivityTab)).contains(QStringLiteral("灵敏度")));
    for (int t = 0; t < MouseFunctionVC::tabCount; ++t)
        EXPECT_EQ(page.panel(t), before[t]) << "built once: " << t;
    scheduler.runUntilIdle();
    expectNoRefusals();
}

} // namespace

// The callouts of the button and macro tabs, in both hands, both languages,
// a narrow and a wide window, with the default titles and with the longest
// one the catalogue offers on every assignable button (its pill at the
// widest): no end dot of a line lies on a key's pill, where its title is.
TEST_F(MousePagesTest, NoCalloutDotLiesOnAKey)
{
    plug(false);
    KSaveKeyData::shared().isNeedSync = false;
    quint32 longest = 0;
    for (const MouseKeyConfig &k : MouseKeyConfig::allCases())
        if (k.displayInfo().second.size() > MouseKeyConfig::fromRaw(longest)->displayInfo().second.size()
            && k.displayInfo().first != 0)
            longest = quint32(k.rawValue());
    const auto check = [](MouseKeyPicturePanel &panel, const std::string &where) {
        const auto &m = panel.layoutManager;
        for (KMouseLineView *line : m.mouseLineViews) {
            for (const QPointF &dot : line->dotCentres()) {
                const QRectF disc(line->mapTo(line->parentWidget(), dot.toPoint()) - QPointF(5, 5), QSizeF(10, 10));
                for (MouseBtnView *key : m.mouseKeyViews) {
                    if (key->width() == 0 || !key->isVisible())
                        continue;
                    // The title is drawn within its pill (a longer one is cut there).
                    const QRectF pill(key->geometry());
                    EXPECT_FALSE(disc.intersects(pill))
                        << where << ": a dot at " << disc.center().x() << "," << disc.center().y() << " on \""
                        << key->title().toStdString() << "\" " << pill.x() << "-" << pill.right();
                }
            }
        }
    };
    for (const char *language : {"en", "zh-Hans"}) {
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        for (bool left : {false, true}) {
            for (bool long_ : {false, true}) {
                currentMouseSlotConfig() = MouseSlotConfig::makeDefault();
                MouseButtonPanel buttons(manager.get());
                MouseMacroPanel macros(manager.get());
                for (MouseKeyPicturePanel *panel : {static_cast<MouseKeyPicturePanel *>(&buttons),
                                                    static_cast<MouseKeyPicturePanel *>(&macros)}) {
                    panel->load();
                    scheduler.runUntilIdle();
                }
                buttons.setLeftHanded(left);
                if (long_)
                    for (int p = 1; p < 7; ++p)
                        buttons.assign(p, longest);
                scheduler.runUntilIdle();
                macros.load();
                scheduler.runUntilIdle();
                for (int width : {760, 1000, 1800}) {
                    for (MouseKeyPicturePanel *panel : {static_cast<MouseKeyPicturePanel *>(&buttons),
                                                        static_cast<MouseKeyPicturePanel *>(&macros)}) {
                        panel->resize(width, 560);
                        panel->show();
                        QCoreApplication::processEvents();
                        check(*panel, std::string(language) + (left ? " left" : " right") + (long_ ? " long " : " ")
                                          + panel->metaObject()->className() + " " + std::to_string(width));
                    }
                }
            }
        }
    }
}
