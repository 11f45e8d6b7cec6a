// The QuessaMouse key widgets: key buttons and chip cells by their flags,
// the modifier chips' mask, the mapping key's states and value box, and
// the leader line's points.

#include "models/quessa_mouse/views/QuessaMouseKeyViews.h"
#include "models/quessa_mouse/views/QuessaMouseMappingKeyView.h"

#include "models/quessa_mouse/QuessaMouseDataManager.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/KImageView.h"
#include "kit/KSymbolView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Drives the mouse-mapping widgets directly and compares the colours, sizes, visibility and
// callbacks they report with fixed expectations. Most widgets here are set up in two steps: a test
// writes public state fields and then calls the matching refresh method, which turns those fields
// into what can be seen. The leader line differs, as its points and colour are read straight after
// the fields change. Mapping keys need a shown parent page, because their value box and arrows are
// checked for real visibility and for positions in page coordinates.
struct Flags {
    bool assigned, comboSelected, comboDisabled;
};

TEST(QuessaKeyWidgets, KeyButtonAndChipLooksByFlags)
{
    // Rows three and four differ only in comboDisabled, so they show that disabling leaves the
    // colours alone and only dims to 0.35 and blocks input. Rows two and three show that combo
    // selection overrides the assigned look.
    struct Case {
        Flags f;
        const char *buttonBg;
        qreal buttonBorder;
        const char *chipBg;
        const char *chipBorder;
        const char *tint;
        qreal opacity;
    } cases[] = {
        {{false, false, false}, "#292929", 0, "#292929", "#333333", "#bdbdbd", 1},
        {{true, false, false}, "#2e2e2e", 1, "#2e2e2e", "#363636", "#e6e6e6", 1},
        {{true, true, false}, "#16262b", 1.5, "#16262b", "#2fa8c8", "#e6e6e6", 1},
        {{true, true, true}, "#16262b", 1.5, "#16262b", "#2fa8c8", "#e6e6e6", 0.35},
        {{false, false, true}, "#292929", 0, "#292929", "#333333", "#bdbdbd", 0.35},
    };
    for (const Case &c : cases) {
        // The colour alone would not identify a row, since two pairs of rows share one; adding the
        // opacity makes each trace distinct.
        SCOPED_TRACE(c.buttonBg + std::to_string(c.opacity));
        QuessaMouseKeyButton b(QStringLiteral("A"), 0x04);
        QuessaMouseKeyChipCell cell(QStringLiteral("A"), 0x04, QStringLiteral("keyboard"));
        // Both widgets derive from the same flags type, and the casts give the braced list one
        // element type, which the loop needs to deduce it.
        for (QuessaMouseKeyFlags *k : {static_cast<QuessaMouseKeyFlags *>(&b), static_cast<QuessaMouseKeyFlags *>(&cell)}) {
            k->isAssigned = c.f.assigned;
            k->isComboSelected = c.f.comboSelected;
            k->isComboDisabled = c.f.comboDisabled;
        }
        b.refreshAppearance();
        cell.refreshAppearance();
        // QColor::name() gives lowercase #rrggbb without alpha, so the expected strings must be
        // lowercase too and a change in transparency would go unnoticed here.
        EXPECT_EQ(b.background().name(), QString::fromLatin1(c.buttonBg));
        EXPECT_EQ(b.borderWidth(), c.buttonBorder);
        EXPECT_EQ(b.opacity(), c.opacity);
        EXPECT_EQ(b.isEnabled(), !c.f.comboDisabled);
        EXPECT_EQ(cell.chipBackground().name(), QString::fromLatin1(c.chipBg));
        EXPECT_EQ(cell.chipBorder().name(), QString::fromLatin1(c.chipBorder));
        EXPECT_EQ(cell.iconTint().name(), QString::fromLatin1(c.tint));
        EXPECT_EQ(cell.opacity(), c.opacity);
        EXPECT_EQ(cell.isEnabled(), !c.f.comboDisabled);
    }
    // A disabled key takes no click.
    QuessaMouseKeyButton b(QStringLiteral("B"), 0x05);
    b.resize(60, 30);
    int clicks = 0;
    QObject::connect(&b, &QAbstractButton::clicked, [&] { ++clicks; });
    // This first click, made while the key is enabled, proves that the signal arrives; without it
    // a final count that ignores the second click would mean little.
    QTest::mouseClick(&b, Qt::LeftButton);
    b.isComboDisabled = true;
    b.refreshAppearance();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    // A missing icon shows the middle button's picture.
    QuessaMouseKeyChipCell missing(QStringLiteral("X"), 1, QStringLiteral("no-such-picture"));
    EXPECT_EQ(missing.iconName(), QStringLiteral("MouseButtonID_middle"));
    QuessaMouseKeyChipCell none(QStringLiteral("X"), 1);
    EXPECT_EQ(none.iconName(), QStringLiteral("MouseButtonID_middle"));
    // The fallback name is only useful if it resolves to an image, so the lookup itself is checked
    // as well.
    EXPECT_FALSE(kitImagePath(QStringLiteral("MouseButtonID_middle")).isEmpty());
}

TEST(QuessaKeyWidgets, ModifierChipsReportTheirMask)
{
    QuessaMouseComboKeyView v;
    v.resize(200, 50);
    QList<int> reported;
    v.onModifiersChanged = [&](quint8 m) { reported.append(m); };
    // An assertion that stops the test, because the lines below index the list up to 3.
    ASSERT_EQ(v.chipButtons.size(), 4);
    EXPECT_EQ(v.chipButtons[0]->text(), QStringLiteral("Alt"));
    EXPECT_EQ(v.chipButtons[3]->text(), QStringLiteral("Win"));
    // Ctrl, Alt, Ctrl again; then Shift and Win on top of Alt.
    for (int tag : {2, 0, 2, 1, 3, 2})
        QTest::mouseClick(v.chipButtons[tag], Qt::LeftButton);
    // Each click toggles one bit and reports the whole mask, not the change. Tag order is not bit
    // order: tag 2 is 0x01, tag 1 is 0x02, tag 0 is 0x04 and tag 3 is 0x08. So 0x01, then 0x01 +
    // 0x04 = 0x05, then 0x04 once tag 2 is off again, and finally 0x0F with all four on.
    EXPECT_EQ(reported, (QList<int>{0x01, 0x05, 0x04, 0x06, 0x0E, 0x0F}));
    for (int tag = 0; tag < 4; ++tag)
        EXPECT_TRUE(v.isChipOn(tag));
    // Chips left to right, 3 apart, from 5.
    EXPECT_EQ(v.chipButtons[0]->x(), 5);
    // QRect::right() is x + width - 1, so the + 1 gives the true edge before the gap of 3 is
    // added.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(v.chipButtons[i]->x(), v.chipButtons[i - 1]->geometry().right() + 1 + 3);
    // Setting the mask from code takes a refreshChips() call before the chips are read; 0x02
    // leaves only tag 1 on.
    v.modifierMask = 0x02;
    v.refreshChips();
    EXPECT_FALSE(v.isChipOn(0));
    EXPECT_TRUE(v.isChipOn(1));

    // The main key's chip: at least 20, else text + 12.
    v.setMainKey(std::nullopt, true);
    EXPECT_EQ(v.keyChipWidth(), 20);
    // The view is never shown, so isVisible() would be false either way; isVisibleTo() asks
    // whether the row would appear if its parent did.
    EXPECT_TRUE(v.resultRow->isVisibleTo(&v));
    EXPECT_EQ(v.keyLabel->text(), QString());
    const QString word = QStringLiteral("PageDown");
    v.setMainKey(word, false);
    // Measured with the widget's own font because text widths vary by platform. The advance is
    // rounded up before the padding: 57.3 would give 58 + 12 = 70.
    const int w = int(std::ceil(QFontMetricsF(QuessaMouseComboKeyView::chipFont()).horizontalAdvance(word)));
    EXPECT_EQ(v.keyChipWidth(), std::max(w + 12, 20));
    EXPECT_FALSE(v.resultRow->isVisibleTo(&v));
    EXPECT_EQ(v.mainKeyLabel, word);
}

class QuessaMappingKeyTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        page.resize(500, 300);
        // isVisible() is true only when the ancestors are shown too, so the page must be up before
        // the value box is checked.
        page.show();
    }
    // The page owns the returned key and deletes it with its other children, unless a test deletes
    // the key first. The 44 by 44 square at (200, 100) leaves room on both sides for the value
    // box.
    QuessaMouseMappingKeyView *key(bool locked, bool onLeft)
    {
        auto *k = new QuessaMouseMappingKeyView(MouseButtonID::middle, QStringLiteral("MouseButtonID_middle"), locked,
                                                onLeft, &page);
        k->setGeometry(200, 100, 44, 44);
        k->show();
        return k;
    }
    QWidget page;
};

TEST_F(QuessaMappingKeyTest, StatesAndTheValueBox)
{
    QuessaMouseMappingKeyView *k = key(false, false);
    // A new key starts at #292929, which is not the #2a2a2a that applyStateStyle() gives a key
    // neither selected nor modified.
    EXPECT_EQ(k->background().name(), QStringLiteral("#292929"));
    struct State {
        bool selected, modified;
        const char *bg;
        // Selection wins over modification: the first two rows expect the same look whatever the
        // modified flag says.
        qreal width;
    } states[] = {{true, true, "#0e2a33", 2}, {true, false, "#0e2a33", 2}, {false, true, "#16262b", 1},
                  {false, false, "#2a2a2a", 1}};
    for (const State &s : states) {
        k->isSelected = s.selected;
        k->isModified = s.modified;
        k->applyStateStyle();
        EXPECT_EQ(k->background().name(), QString::fromLatin1(s.bg));
        EXPECT_EQ(k->borderWidth(), s.width);
    }

    // A text value: the text's width + 16 (at least 31), the right arrow.
    k->mappedValue = QStringLiteral("Ctrl+C");
    k->updateMappedDisplay();
    const int textWidth = int(std::ceil(QFontMetricsF(k->mappedLabel->font()).horizontalAdvance(k->mappedValue)));
    EXPECT_EQ(k->mappedWidth(), std::max(textWidth + 16, 31));
    EXPECT_TRUE(k->valueBox->isVisible());
    EXPECT_TRUE(k->mappedLabel->isVisibleTo(k->valueBox));
    EXPECT_TRUE(k->rightArrow->isVisible());
    EXPECT_FALSE(k->leftArrow->isVisible());
    // The key's right edge is 200 + 44 = 244, so the box starts at 262; integer division puts its
    // top at 100 + 6 = 106. These are page coordinates, so the box is not a child of the key.
    EXPECT_EQ(k->valueBox->geometry(), QRect(244 + 18, 100 + (44 - 31) / 2, k->mappedWidth(), 31));
    EXPECT_EQ(k->rightArrow->x(), 244 + 4);
    // A short text is still 31 wide.
    k->mappedValue = QStringLiteral("A");
    k->updateMappedDisplay();
    EXPECT_EQ(k->mappedWidth(), 31);
    // An icon wins: 31 wide, the text hidden.
    k->mappedValue = QStringLiteral("Ctrl+Shift+Alt+Delete");
    k->mappedIcon = QPixmap(24, 24);
    k->updateMappedDisplay();
    EXPECT_EQ(k->mappedWidth(), 31);
    EXPECT_FALSE(k->mappedLabel->isVisibleTo(k->valueBox));
    EXPECT_TRUE(k->iconInValue->isVisibleTo(k->valueBox));
    // Cleared: hidden, the width kept.
    k->mappedValue.clear();
    k->mappedIcon = QPixmap();
    k->updateMappedDisplay();
    EXPECT_FALSE(k->valueBox->isVisible());
    EXPECT_FALSE(k->rightArrow->isVisible());
    EXPECT_EQ(k->mappedWidth(), 31);

    // On the left side the box sits left of the key; it follows the key.
    QuessaMouseMappingKeyView *left = key(false, true);
    left->mappedValue = QStringLiteral("DPI+");
    left->updateMappedDisplay();
    EXPECT_EQ(left->valueBox->geometry().right() + 1, 200 - 18);
    EXPECT_TRUE(left->leftArrow->isVisible());
    EXPECT_FALSE(left->rightArrow->isVisible());
    // No updateMappedDisplay() follows, so the key must reposition its box by itself when it
    // moves: the edge goes from 182 to 282.
    left->move(300, 200);
    EXPECT_EQ(left->valueBox->geometry().right() + 1, 300 - 18);
    EXPECT_EQ(left->valueBox->y(), 200 + (44 - 31) / 2);
    // The box and arrows go with their key.
    QPointer<QWidget> box(left->valueBox);
    delete left;
    EXPECT_TRUE(box.isNull());
}

TEST_F(QuessaMappingKeyTest, LockedKeysIgnoreClicksButReportHover)
{
    struct Case {
        bool locked;
        // An unlocked key counts two clicks, one from the mouse and one from the space bar.
        int clicks;
    } cases[] = {{false, 2}, {true, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locked);
        QuessaMouseMappingKeyView *k = key(c.locked, false);
        int clicks = 0;
        QList<bool> hover;
        k->clickHandler = [&] { ++clicks; };
        k->onHoverChanged = [&](bool in) { hover.append(in); };
        QTest::mouseClick(k, Qt::LeftButton);
        QTest::keyClick(k, Qt::Key_Space);
        EXPECT_EQ(clicks, c.clicks);
        // Hover events are sent by hand, so the result does not depend on where the real cursor
        // is. (5, 5) in the key is (205, 105) on the page.
        QEnterEvent enter(QPointF(5, 5), QPointF(205, 105), QPointF(205, 105));
        QApplication::sendEvent(k, &enter);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(k, &leave);
        EXPECT_EQ(hover, (QList<bool>{true, false}));
        EXPECT_EQ(k->opacity(), c.locked ? 0.45 : 1.0);
        EXPECT_EQ(k->lockBadge != nullptr, c.locked);
        if (c.locked)
            EXPECT_EQ(k->lockBadge->geometry(), QRect(5, 5, 9, 11));
        // The handlers capture this iteration's locals by reference, so the key must not outlive
        // them.
        delete k;
    }
}

TEST(QuessaLeaderLine, PointsDotsAndClicksThrough)
{
    QuessaMouseLineView line;
    line.kstart = {10, 10};
    line.kcenter = {60, 10};
    line.kend = {90, 40};
    EXPECT_EQ(line.pathPoints(), (QList<QPointF>{{10, 10}, {60, 10}, {90, 40}}));
    EXPECT_EQ(line.dotCentres(), (QList<QPointF>{{10, 10}, {90, 40}}));
    // Neither end has a positive x, and both count as no end: the path stops at kcenter and the
    // second dot moves there.
    for (QPointF end : {QPointF(0, 0), QPointF(-3, 50)}) {
        line.kend = end;
        EXPECT_EQ(line.pathPoints(), (QList<QPointF>{{10, 10}, {60, 10}}));
        EXPECT_EQ(line.dotCentres(), (QList<QPointF>{{10, 10}, {60, 10}}));
    }
    EXPECT_EQ(line.lineColor().name(), QStringLiteral("#4a4a4a"));
    line.isHighlighted = true;
    EXPECT_EQ(line.lineColor().name(), QStringLiteral("#0a9bc1"));
    EXPECT_TRUE(line.testAttribute(Qt::WA_TransparentForMouseEvents));
    // A press on the line lands on what lies behind it.
    QWidget page;
    page.resize(200, 100);
    auto *behind = new QPushButton(&page);
    behind->setGeometry(0, 0, 200, 100);
    // Created after the button, so it is stacked on top and covers it completely.
    auto *over = new QuessaMouseLineView(&page);
    over->setGeometry(0, 0, 200, 100);
    page.show();
    int clicks = 0;
    QObject::connect(behind, &QPushButton::clicked, [&] { ++clicks; });
    // The click goes to the native window, so Qt picks the widget under the point and honours the
    // transparency attribute. Clicking a widget directly would skip that choice. The window handle
    // exists only once the page has been shown.
    QTest::mouseClick(page.window()->windowHandle(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_EQ(clicks, 1);
}

} // namespace
