/*
 * Checks the dialog that asks for a name: what may be typed, what confirming refuses, and what the
 * caller is told. Text typed by the user runs through a filter with a weight limit, while text set
 * by the caller stays as it is until finish() checks it. A refusal shows a toast and leaves the
 * dialog's resultHandle uncalled; an accepted name or a cancel calls it. The fixture keeps that
 * outcome in optionals and runs toasts on virtual time.
 */
#include "kit/CreateNewConfigView.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"
#include "support/TestSupport.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

// One UTF-16 unit that weighs 2 in a name, where a Latin letter or a digit weighs 1.
const QString kIdeo = QStringLiteral("配");

class NamingDialogTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        dialog = std::make_unique<CreateNewConfigView>();
        dialog->resize(800, 600);
        dialog->show();
        dialog->resultHandle = [this](const QString &name, CreateConfigType type) {
            result = name;
            resultType = type;
        };
    }
    void TearDown() override
    {
        dialog.reset();
        // Toasts can outlive the dialog. They have to run out while the scheduler still works, and
        // the widgets they leave for deferred deletion are destroyed before the base class tears
        // down.
        scheduler.runUntilIdle(); // toasts leave
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VirtualTimeTest::TearDown();
    }

    std::unique_ptr<CreateNewConfigView> dialog;
    // Empty until the handler runs, which tells "not called" apart from the empty name that a
    // cancel reports.
    std::optional<QString> result;
    std::optional<CreateConfigType> resultType;
};

} // namespace

TEST(NamingFilter, KeepsLettersDigitsAndIdeographsWithinTheWeight)
{
    struct Case { QString in; QString out; };
    // With a limit of 16, fifteen letters and an ideograph would weigh 17, so the ideograph is
    // dropped whole. Seven ideographs weigh 14 and leave room for "ab" but not for "c".
    const Case cases[] = {
        {QStringLiteral("a b_c-1.2!"), QStringLiteral("abc12")},
        {QString(16, QLatin1Char('a')), QString(16, QLatin1Char('a'))},
        {QString(17, QLatin1Char('a')), QString(16, QLatin1Char('a'))},
        {kIdeo.repeated(8), kIdeo.repeated(8)},
        {kIdeo.repeated(9), kIdeo.repeated(8)},
        {QString(15, QLatin1Char('a')) + kIdeo, QString(15, QLatin1Char('a'))},
        {kIdeo.repeated(7) + QStringLiteral("ab"), kIdeo.repeated(7) + QStringLiteral("ab")},
        {kIdeo.repeated(7) + QStringLiteral("abc"), kIdeo.repeated(7) + QStringLiteral("ab")},
        // Kana, Hangul, full-width digits, emoji, ideographic space.
        {QStringLiteral("aカ한１😀\u3000b"), QStringLiteral("ab")},
        {QString(), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CreateNewConfigView::filteredName(c.in, 16), c.out) << c.in.toStdString();
    EXPECT_EQ(CreateNewConfigView::nameWeight(kIdeo.repeated(7) + QStringLiteral("ab")), 16);
}

TEST_F(NamingDialogTest, TypingIsFilteredButCallerTextIsNot)
{
    QTest::keyClicks(dialog->inputTf, QStringLiteral("My Config_17 extra"));
    EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("MyConfig17extra"));
    // The space and the underscore were dropped, leaving 15 characters. The x is the sixteenth, so
    // y and z no longer fit.
    QTest::keyClicks(dialog->inputTf, QStringLiteral("xyz"));
    EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("MyConfig17extrax")) << "16 is the limit";

    dialog->setType(CreateConfigType::Rename);
    dialog->inputTf->setText(QStringLiteral("old name!"));
    EXPECT_EQ(dialog->inputTf->text(), QStringLiteral("old name!"));
}

TEST_F(NamingDialogTest, TypeSetsTitleAndClearsOnlyForNewNames)
{
    struct Case { CreateConfigType type; const char *titleKey; bool clears; };
    const Case cases[] = {
        {CreateConfigType::New, "配置文件命名", true},
        {CreateConfigType::Rename, "配置文件命名", false},
        {CreateConfigType::Macro, "宏", true},
        {CreateConfigType::reNameMacro, "宏", false},
    };
    for (const Case &c : cases) {
        // Put back before each setType, so that a cleared field can be told from one that was
        // empty already.
        dialog->inputTf->setText(QStringLiteral("Keep"));
        dialog->setType(c.type);
        EXPECT_EQ(dialog->titleLb->text(), L(QString::fromUtf8(c.titleKey)));
        EXPECT_EQ(dialog->inputTf->text().isEmpty(), c.clears) << int(c.type);
    }
}

TEST_F(NamingDialogTest, ConfirmRefusesEmptyAndDuplicateNamesWithToasts)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    dialog->names = {QStringLiteral("Alpha"), QStringLiteral("Beta")};

    struct Case { QString text; std::optional<QString> toastKey; };
    const Case cases[] = {
        {QString(), QStringLiteral("名称不能为空")},
        {QStringLiteral("Alpha"), QStringLiteral("名称不能重复")},
        {QStringLiteral("alpha"), std::nullopt}, // case differs: no duplicate
    };
    for (const Case &c : cases) {
        result.reset();
        toasts.clear();
        dialog->inputTf->setText(c.text);
        dialog->finish();
        if (c.toastKey) {
            ASSERT_EQ(toasts.count(), 1) << c.text.toStdString();
            EXPECT_EQ(toasts.at(0).at(0).toString(), L(*c.toastKey));
            EXPECT_FALSE(result.has_value());
            EXPECT_EQ(dialog->inputTf->text(), c.text) << "the typed text stays";
        } else {
            EXPECT_EQ(toasts.count(), 0);
            EXPECT_EQ(result, c.text);
        }
    }
}

TEST_F(NamingDialogTest, NoNameLongerThanTheDeviceFieldLeaves)
{
    QSignalSpy toasts(Hud::shared(), &Hud::toastShown);
    dialog->setType(CreateConfigType::Rename);
    dialog->inputTf->setText(QString(20, QLatin1Char('n')));
    // The refusal also trims the field: 20 letters become 16, ready for another try.
    dialog->finish();
    EXPECT_FALSE(result.has_value());
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.at(0).at(0).toString(), L(QStringLiteral("仅支持使用数字、字母、中文")));
    EXPECT_EQ(dialog->inputTf->text(), QString(16, QLatin1Char('n')));

    // Even when a page raises the weight limit, 16 UTF-16 units is the most.
    dialog->maxCharacters = 40;
    // A weight of 17 is within the raised limit of 40, so what refuses this name is its length.
    // The first finish() shortens it to 16 and the second one accepts it.
    dialog->inputTf->setText(QString(17, QLatin1Char('m')));
    dialog->finish();
    EXPECT_FALSE(result.has_value());
    dialog->finish();
    EXPECT_EQ(result, QString(16, QLatin1Char('m')));
    // Sixteen units of two bytes each fill 32 bytes.
    EXPECT_LE(result->size() * 2, 32);
}

TEST_F(NamingDialogTest, ReturnConfirmsEscapeDoesNotCancelAndCancelReportsEmpty)
{
    dialog->setType(CreateConfigType::Macro);
    QTest::keyClicks(dialog->inputTf, QStringLiteral("Combo1"));
    QTest::keyClick(dialog->inputTf, Qt::Key_Escape);
    EXPECT_FALSE(result.has_value());
    QTest::keyClick(dialog->inputTf, Qt::Key_Return);
    EXPECT_EQ(result, QStringLiteral("Combo1"));
    EXPECT_EQ(resultType, CreateConfigType::Macro);

    result.reset();
    QTest::mouseClick(dialog->cancleBtn, Qt::LeftButton);
    // Cancel does call the handler, with an empty name. An optional without a value would not
    // compare equal to QString().
    EXPECT_EQ(result, QString());
    EXPECT_TRUE(dialog->inputTf->text() == QStringLiteral("Combo1"));

    result.reset();
    QTest::mouseClick(dialog->sureBtn, Qt::LeftButton);
    EXPECT_EQ(result, QStringLiteral("Combo1"));
}
