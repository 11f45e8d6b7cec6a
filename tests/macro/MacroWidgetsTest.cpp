#include "macro/CountTableView.h"
#include "macro/CustomTextView.h"
#include "macro/MacroCollectionCell.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroTableView.h"
#include "platform/Settings.h"

#include "kit/ConfigTableView.h"
#include "kit/ColorUtils.h"
#include "kit/Hud.h"
#include "kit/KImageView.h"
#include "kit/StoreNotice.h"
#include "platform/Scheduler.h"

#include <gtest/gtest.h>
#include <QClipboard>
#include <QEnterEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

// Pastes `text` over what the field shows, as one edit of the user.
void typeInto(QLineEdit *field, const QString &text)
{
    field->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(field, Qt::Key_Backspace);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    field->paste();
}

} // namespace

TEST(MacroNumberField, EditsAreClampedAtBothEnds)
{
    struct Case { ViewType type; const char *typed; const char *shown; };
    const Case cases[] = {
        {ViewType::gap, "70000", "60000"},
        {ViewType::forLoop, "150", "99"},
        {ViewType::gap, "12ab", "12"},
        {ViewType::gap, "007", "7"},
        {ViewType::gap, "", "0"},
        {ViewType::gap, "a", "0"},
        {ViewType::gap, "-5", "0"},
        {ViewType::forLoop, "99", "99"},
    };
    for (const auto &c : cases) {
        CustomTextView field;
        field.type = c.type;
        QStringList reported;
        field.changeHandler = [&](const QString &v) { reported << v; };
        typeInto(field.textField, QString::fromUtf8(c.typed));
        EXPECT_EQ(field.valueText(), c.shown) << c.typed;
        ASSERT_FALSE(reported.isEmpty()) << c.typed;
        EXPECT_EQ(reported.last(), c.shown) << c.typed;
    }
}

TEST(MacroNumberField, OwnerValuesAreNotReportedAndDisabledFieldsAreGrey)
{
    CustomTextView field(true);
    int calls = 0;
    field.changeHandler = [&](const QString &) { ++calls; };
    field.setValueText("123");
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(field.valueText(), "123");
    EXPECT_GE(field.leadingLabel->minimumWidth(), 100);
    field.setFieldEnabled(false);
    EXPECT_TRUE(field.textField->isReadOnly());
    EXPECT_EQ(field.leadingLabel->palette().color(QPalette::WindowText), QColor(Qt::gray));
    field.setFieldEnabled(true);
    EXPECT_FALSE(field.textField->isReadOnly());
    EXPECT_EQ(field.trailingLabel->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST(RepeatCountList, RowsClicksAndHover)
{
    CountTableView list;
    list.resize(216, 120);
    std::vector<int> clicked;
    list.clickHandle = [&](int row) { clicked.push_back(row); };
    list.reloadData();
    EXPECT_TRUE(list.rows().isEmpty());

    list.datas = CountTableView::loopModeRows();
    list.reloadData();
    ASSERT_EQ(list.rows().size(), 3);
    EXPECT_EQ(list.rows().at(1)->configBtn->textField->text(), "  Repeat");
    QTest::mouseClick(list.rows().at(1), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(list.rows().at(2)->configBtn, Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_EQ(clicked, (std::vector<int>{1, 2}));
    EXPECT_EQ(macroExecuteFromRow(clicked.front()), MacroExecuteEnum::repeatNub);

    CountTableViewCell *row = list.rows().at(0);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(row, &enter);
    EXPECT_EQ(row->backgroundColor(), CountTableViewCell::hoverColor());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(row, &leave);
    EXPECT_EQ(row->backgroundColor(), colorFromHexString("#333333"));
    // Reloading replaces the rows, it does not add to them.
    list.reloadData();
    EXPECT_EQ(list.findChildren<CountTableViewCell *>().size(), 3);
}

TEST(MacroStepCell, ControllerKeyNamesByPlatform)
{
    struct Case { const char *name; GamepadMode platform; const char *shown; };
    const Case cases[] = {
        {"JoyRDown", GamepadMode::dinputMode, "RDown"},
        {"L2", GamepadMode::switchMode, "ZL"},
        {"R2", GamepadMode::switchMode, "ZR"},
        {"L2", GamepadMode::xinputMode, "L2"},
        {"Start", GamepadMode::xinputMode, "Menu"},
        {"Select", GamepadMode::xinputMode, "View"},
        {"R1", GamepadMode::xinputMode, "RB"},
        {"LeftUp", GamepadMode::switchMode, "LeftUp"},
    };
    for (const auto &c : cases) {
        MacroCollectionCell cell;
        cell.configureGamepadStep({PavlinKeyStatusEnum::KeyUp, 0, 0, c.name}, c.platform);
        EXPECT_EQ(cell.model.name, c.shown) << c.name;
        // The step's picture where one is bundled, else its name on the tile.
        const QString picture = QString::fromUtf8(c.shown) + "_Up_Normal";
        EXPECT_EQ(cell.imgView->imageName(), kitImagePath(picture).isEmpty() ? QString() : picture) << c.name;
        EXPECT_EQ(cell.lb->text(), QString::fromUtf8(c.shown)) << c.name;
        EXPECT_FALSE(cell.backgroundColor().has_value()) << c.name;
    }
    MacroCollectionCell press;
    press.configureGamepadStep({PavlinKeyStatusEnum::KeyDown, 0, 0, "A"}, GamepadMode::switchMode);
    EXPECT_EQ(press.imgView->imageName(), kitImagePath("A_Down_Normal").isEmpty() ? QString() : QString("A_Down_Normal"));
    EXPECT_EQ(press.lb->text(), "A");
}

TEST(MacroStepCell, DelayTilesAndKeyTiles)
{
    MacroCollectionCell cell;
    cell.resize(60, 40);
    cell.configureKeyStep(PavlinMacroKeyModel::delay("120"));
    EXPECT_EQ(cell.upLb->text(), "120");
    EXPECT_EQ(cell.downLb->text(), "ms");
    EXPECT_FALSE(cell.upLb->isHidden());
    EXPECT_TRUE(cell.lb->isHidden());
    QStringList edits;
    cell.changeHandler = [&](const QString &t) { edits << t; };
    typeInto(cell.upLb, "60000");
    EXPECT_EQ(edits.last(), "50000");
    EXPECT_EQ(cell.upLb->text(), "50000");
    typeInto(cell.upLb, "xy");
    EXPECT_EQ(edits.last(), "0");

    const QColor blue = colorFromHexString("#296785");
    cell.configureKeyStep({PavlinKeyStatusEnum::KeyDown, 4, 0, "A"});
    EXPECT_EQ(cell.backgroundColor(), blue);
    EXPECT_EQ(cell.lb->text(), "A");
    cell.configureKeyStep({PavlinKeyStatusEnum::KeyUp, 4, 0, "A"});
    EXPECT_FALSE(cell.backgroundColor().has_value());
    EXPECT_EQ(cell.borderColor(), blue);
    EXPECT_EQ(cell.borderWidth(), 2);
}

class MacroListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto s = Settings::open();
        s->clear();
        s->sync();
        for (const char *n : {"One", "Two", "Three"}) {
            MacroDataModel m;
            m.name = n;
            MacroDataManager::shared().addMacro(m, MacroDeviceType::PavlinKb);
        }
        MacroDataModel mouse;
        mouse.name = QStringLiteral("Mouse\u0000\u0000");
        MacroDataManager::shared().addMacro(mouse, MacroDeviceType::Mouse);
        host.resize(400, 400);
        list = new MacroTableView(&host);
        list->setGeometry(0, 50, 222, 300);
    }
    QWidget host;
    MacroTableView *list;
};

TEST_F(MacroListTest, BoundMacroComesFirstAndIsHighlighted)
{
    list->isMacroBound = [](const MacroDataModel &m) { return m.name == "Three"; };
    list->reloadRows();
    ASSERT_EQ(list->nameCells().size(), 3);
    EXPECT_EQ(list->nameCells().at(0)->text(), "  Three");
    EXPECT_TRUE(list->nameCells().at(0)->isHighlight());
    EXPECT_FALSE(list->nameCells().at(1)->isHighlight());
    QStringList stored;
    for (const auto &m : MacroDataManager::shared().macros(MacroDeviceType::PavlinKb))
        stored << m.name;
    EXPECT_EQ(stored, (QStringList{"One", "Two", "Three"}));
}

TEST_F(MacroListTest, ReloadWithAnotherTypeAndNulsRemoved)
{
    list->reloadMacros(MacroDeviceType::Mouse);
    EXPECT_EQ(list->type, MacroDeviceType::PavlinKb);
    ASSERT_EQ(list->nameCells().size(), 1);
    EXPECT_EQ(list->nameCells().at(0)->text(), "  Mouse");
    list->reloadRows();
    EXPECT_EQ(list->findChildren<LeftTableViewCell *>().size(), 1);
}

TEST_F(MacroListTest, ClicksReportRowPointAndOffset)
{
    list->reloadRows();
    std::vector<std::tuple<bool, int, QPointF, float>> got;
    list->clickHandle = [&](bool left, int row, QPointF p, float off) { got.emplace_back(left, row, p, off); };
    QTest::mouseClick(list->nameCells().at(1), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mousePress(list->moreCells().at(2), Qt::LeftButton, {}, QPoint(5, 6));
    QTest::mouseRelease(list->moreCells().at(2), Qt::LeftButton, {}, QPoint(5, 6));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], std::make_tuple(true, 1, QPointF(0, 0), 0.0f));
    EXPECT_FALSE(std::get<0>(got[1]));
    EXPECT_EQ(std::get<1>(got[1]), 2);
    const QPoint expected = host.mapFromGlobal(list->moreCells().at(2)->mapToGlobal(QPoint(5, 6)));
    EXPECT_EQ(std::get<2>(got[1]), QPointF(expected));
    EXPECT_EQ(std::get<3>(got[1]), float(list->verticalScrollBar()->value()));
}

TEST_F(MacroListTest, UnreadableStoredListIsToldToTheUser)
{
    {
        auto s = Settings::open();
        s->setValue("macroKey_1", QByteArray("not json"));
        s->sync();
    }
    VirtualScheduler scheduler;
    Scheduler::setInstance(&scheduler);
    StoreNotice::resetForTesting();
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    list->reloadMacros(MacroDeviceType::Mouse);
    EXPECT_TRUE(list->nameCells().isEmpty());
    scheduler.advance(StoreNotice::settleMs);
    Scheduler::setInstance(nullptr);
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts.at(0).at(0).toString().startsWith(
        "Some stored data could not be read and was kept aside (entry → copy): macroKey_1 → macroKey_1.unreadable"))
        << toasts.at(0).at(0).toString().toStdString();
}
