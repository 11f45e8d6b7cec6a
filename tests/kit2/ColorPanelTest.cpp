/*
 * Drives the colour panel and its text rows with simulated key presses and checks that the views
 * agree on one colour. The first tests use a bare LightTextView and its changeHandler; the later
 * ones go through a shared fixture that records what the panel hands to handlerColorComplete. A
 * typed text is cleaned by its row, becomes a colour, and from there reaches the wheel, the centre
 * dot, the other rows and the recorded reports. Time comes from a virtual scheduler, so the
 * delayed reset of the edit flag can be stepped to the millisecond.
 */
#include "kit/ColorModel.h"
#include "kit/ColorPicker.h"
#include "kit/ColorUtils.h"
#include "kit/KCustomColorPickerView.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"
#include "support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

TEST(LightTextViewCleaning, RgbAndHexRows)
{
    struct Case { LightViewType type; QString typed; QString shown; };
    // An RGB row cuts values above 255 down to it, even a number too long for an int, and shows
    // "0" for an empty field. A minus sign passes, so "-5" stays as typed. A HEX row drops
    // characters that are not hex digits, stops at six, keeps the letter case and may be empty.
    const Case cases[] = {
        {LightViewType::RGB, QStringLiteral("300"), QStringLiteral("255")},
        {LightViewType::RGB, QString(), QStringLiteral("0")},
        {LightViewType::RGB, QStringLiteral("12a"), QStringLiteral("12")},
        {LightViewType::RGB, QStringLiteral("12ab"), QStringLiteral("12")},
        {LightViewType::RGB, QStringLiteral("-5"), QStringLiteral("-5")},
        {LightViewType::RGB, QStringLiteral("99999999999999999999"), QStringLiteral("255")},
        {LightViewType::HEX, QStringLiteral("80D5FF1"), QStringLiteral("80D5FF")},
        {LightViewType::HEX, QStringLiteral("80D5FG"), QStringLiteral("80D5F")},
        {LightViewType::HEX, QStringLiteral("80d5ff"), QStringLiteral("80d5ff")},
        {LightViewType::HEX, QString(), QString()},
    };
    for (const Case &c : cases) {
        LightTextView row;
        row.setType(c.type);
        std::vector<QString> reports;
        row.changeHandler = [&](const QString &t) { reports.push_back(t); };
        // Leaves the field empty whatever setType put there, so the paste below is the whole
        // content.
        row.rightLb->setText(QStringLiteral("x")); // set by code: not reported
        row.rightLb->clear();
        // Pasted in one go, as a user may.
        QGuiApplication::clipboard()->setText(c.typed);
        QTest::keyClick(row.rightLb, Qt::Key_V, Qt::ControlModifier);
        // Pasting an empty text changes nothing and so reports nothing. Typing "1" and removing it
        // gives a real edit, which ends as "0" in an RGB row and as an empty text in a HEX row.
        if (c.typed.isEmpty()) {
            // Deleting everything is a change too.
            QTest::keyClicks(row.rightLb, QStringLiteral("1"));
            QTest::keyClick(row.rightLb, Qt::Key_Backspace);
        }
        EXPECT_EQ(row.rightLb->text(), c.shown) << c.typed.toStdString();
        ASSERT_FALSE(reports.empty());
        // The last report has to carry the cleaned text that the field shows, not the raw paste.
        EXPECT_EQ(reports.back(), c.shown);
    }
}

TEST(LightTextViewCleaning, TypedKeyByKey)
{
    LightTextView row;
    std::vector<QString> reports;
    row.changeHandler = [&](const QString &t) { reports.push_back(t); };
    row.setType(LightViewType::HEX);
    // Six keys give six reports: the G is filtered out again, so the sixth report repeats "80D5F".
    QTest::keyClicks(row.rightLb, QStringLiteral("80D5FG"));
    EXPECT_EQ(row.rightLb->text(), QStringLiteral("80D5F"));
    // Every intermediate text is reported.
    EXPECT_EQ(reports, (std::vector<QString>{"8", "80", "80D", "80D5", "80D5F", "80D5F"}));
    // The F fills the sixth and last digit; the 1 would be a seventh and is dropped.
    QTest::keyClicks(row.rightLb, QStringLiteral("F1"));
    EXPECT_EQ(row.rightLb->text(), QStringLiteral("80D5FF"));
}

TEST(LightTextViewLayout, UnderlineSpansTheField)
{
    for (auto [type, width] : {std::pair{LightViewType::RGB, 30}, std::pair{LightViewType::HEX, 60}}) {
        LightTextView row;
        row.resize(100, 20);
        row.setType(type);
        // The line ends 16 pixels before the row's right edge and takes the bottom pixel row. In a
        // row of 100 by 20 it starts at x = 54 for RGB and at x = 24 for HEX, with y = 19.
        EXPECT_EQ(row.line->geometry(), QRect(100 - 16 - width, 19, width, 1));
        EXPECT_EQ(row.rightLb->width(), width);
    }
}

namespace {

class ColorPanelTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        panel = std::make_unique<KCustomColorPickerView>();
        panel->show();
        // Set after the panel is built and shown, so whatever happens during that stage is not in
        // the list.
        panel->handlerColorComplete = [this](const QColor &c, float b) { reports.push_back({c, b}); };
    }
    void TearDown() override
    {
        // The panel goes before the base class ends virtual time, the reverse of the order in
        // SetUp.
        panel.reset();
        VirtualTimeTest::TearDown();
    }
    QStringList rgbTexts() const
    {
        return {panel->Rlb->rightLb->text(), panel->Glb->rightLb->text(), panel->Blb->rightLb->text()};
    }
    QString hexText() const { return panel->hexView->rightLb->text(); }
    // Clearing by code is not reported by the row, but each key after it is. One call therefore
    // makes several reports, and the tests look at the last one.
    void typeInto(LightTextView *row, const QString &text)
    {
        row->rightLb->clear();
        QTest::keyClicks(row->rightLb, text);
    }

    struct Report { QColor color; float brightness; };
    std::unique_ptr<KCustomColorPickerView> panel;
    std::vector<Report> reports;
};

} // namespace

TEST_F(ColorPanelTest, HexEntryMovesWheelDotAndRgbRows)
{
    typeInto(panel->hexView, QStringLiteral("FF0000"));
    EXPECT_EQ(rgbTexts(), (QStringList{"255", "0", "0"}));
    EXPECT_EQ(hexText(), QStringLiteral("FF0000"));
    EXPECT_EQ(hexString(*panel->centerDotView->backgroundColor()), QStringLiteral("#FF0000"));
    EXPECT_EQ(hexString(panel->colorPicker->hsvColor().toColor()), QStringLiteral("#FF0000"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(hexString(reports.back().color), QStringLiteral("#FF0000"));
    EXPECT_FLOAT_EQ(reports.back().brightness, 1.0f);
}

TEST_F(ColorPanelTest, PartialHexGivesTheGreyAndKeepsTheTypedText)
{
    typeInto(panel->hexView, QStringLiteral("FF0"));
    EXPECT_EQ(hexText(), QStringLiteral("FF0"));
    // Three digits are no complete colour, so the panel falls back to systemGrey(). The expected
    // value is read from that function; its three channels are equal, so the first two hex digits
    // serve for all the RGB rows.
    const QString grey = hexDigits(systemGrey());
    EXPECT_EQ(hexDigits(reports.back().color), grey);
    const int level = grey.left(2).toInt(nullptr, 16);
    EXPECT_EQ(rgbTexts(), (QStringList{QString::number(level), QString::number(level), QString::number(level)}));
}

TEST_F(ColorPanelTest, RgbEntryRewritesHexAndKeepsTheTypedRow)
{
    // Starting from black makes the hex text depend on the typed rows alone: 300 is cut to 255,
    // giving FF, and 128 gives 80.
    panel->showColor(QColor(0, 0, 0));
    typeInto(panel->Rlb, QStringLiteral("300"));
    EXPECT_EQ(panel->Rlb->rightLb->text(), QStringLiteral("255"));
    EXPECT_EQ(hexText(), QStringLiteral("FF0000"));
    typeInto(panel->Glb, QStringLiteral("128"));
    EXPECT_EQ(hexText(), QStringLiteral("FF8000"));
    EXPECT_EQ(panel->Glb->rightLb->text(), QStringLiteral("128"));
    EXPECT_EQ(hexDigits(reports.back().color), QStringLiteral("FF8000"));
}

TEST_F(ColorPanelTest, EditFlagsResetHalfASecondAfterEachEdit)
{
    panel->showColor(QColor(0, 0, 0));
    typeInto(panel->Rlb, QStringLiteral("1")); // edit at t = 0
    scheduler.advance(400);
    typeInto(panel->Rlb, QStringLiteral("2")); // edit at t = 400
    scheduler.advance(100);                    // t = 500: the first reset runs
    EXPECT_FALSE(panel->isEdittingRGB);
    // Raised by hand to give the second reset, due at 400 + 500 = 900, something to lower. It
    // shows that each edit has its own reset and that a later edit does not postpone an earlier
    // one.
    panel->isEdittingRGB = true;
    scheduler.advance(400);                    // t = 900: the second reset runs
    EXPECT_FALSE(panel->isEdittingRGB);

    // Once the flag is down the wheel's reports rewrite the rows again.
    panel->showColor(QColor(10, 20, 30));
    EXPECT_EQ(rgbTexts(), (QStringList{"10", "20", "30"}));
    EXPECT_EQ(hexText(), QStringLiteral("0A141E"));
}

TEST_F(ColorPanelTest, BrightnessSliderScalesTheColourAndIsReported)
{
    panel->showColor(QColor(255, 0, 0));
    reports.clear();
    panel->brightSlider->setDoubleValue(50);
    panel->brightnessChanged(50); // what the slider's value closure runs
    ASSERT_FALSE(reports.empty());
    // Half of 255 is 127.5 and is cut, not rounded up: 127, or 7F in hex.
    EXPECT_EQ(hexString(reports.back().color), QStringLiteral("#7F0000"));
    EXPECT_FLOAT_EQ(reports.back().brightness, 0.5f);
    EXPECT_EQ(rgbTexts(), (QStringList{"127", "0", "0"}));

    // A colour typed afterwards keeps the slider's brightness in the report.
    typeInto(panel->hexView, QStringLiteral("00FF00"));
    EXPECT_FLOAT_EQ(reports.back().brightness, 0.5f);
}

TEST_F(ColorPanelTest, OwnerShownColourIsReportedAndFillsTheRows)
{
    panel->showColor(colorFromHexString(QStringLiteral("#80D5FF")));
    // Filling four text rows by code must not start further rounds of reports, so one shown colour
    // gives exactly one.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(hexText(), QStringLiteral("80D5FF"));
    EXPECT_EQ(rgbTexts(), (QStringList{"128", "213", "255"}));
    EXPECT_EQ(panel->Rlb->leftLb->text(), QStringLiteral("R"));
    EXPECT_EQ(panel->hexView->leftLb->text(), QStringLiteral("#"));
}
