/*
 * Draws a macro's actions as chips wrapped over rows and turns clicks, keys and points into
 * indexes for its owner. reload() rebuilds chips, capture chip and dashes; layoutItems() then
 * places them from the frames flowFrames() computes. Two kinds of index run side by side: an
 * action index counts actions alone, an item position counts the capture chip too, and
 * m_actionIndex maps the second to the first. Selection is kept here by action index, while a
 * delete is only passed on. The caret and drop positions are item positions and need m_frames to
 * match m_items.
 */
#include "models/quessa_mouse/views/QuessaMouseMacroFlowView.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/KSymbolView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariantAnimation>

#include <cmath>

namespace {

QString quessaFlowSymbol(QuessaMouseMacroActionType type)
{
    switch (type) {
    case QuessaMouseMacroActionType::keyboard: return QStringLiteral("quessa_macro_keyboard");
    case QuessaMouseMacroActionType::mouse: return QStringLiteral("quessa_macro_mouse");
    case QuessaMouseMacroActionType::delay: return QStringLiteral("quessa_macro_timer");
    }
    return {};
}

// The half-pixel inset puts the 1 px pen on pixel centres, so the border stays sharp under
// antialiasing and is not cut at the widget's edge.
void quessaFlowRoundedBox(QPainter &p, const QRectF &r, qreal radius, const QColor &fill, const QColor &border)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

// "%@ %@" as "%1 %2".
QString quessaFlowFormat(QString format)
{
    // Each pass numbers the first "%@" still left, counting from 1, so "键盘 %@ %@" becomes "键盘 %1
    // %2" and can be filled by QString::arg. Text without "%@" comes back unchanged.
    for (int n = 1; format.contains(QStringLiteral("%@")); ++n)
        format.replace(format.indexOf(QStringLiteral("%@")), 2, QStringLiteral("%") + QString::number(n));
    return format;
}

} // namespace

// --- Delete badge --------------------------------------------------------------------------------

QuessaMouseMacroDeleteBadgeView::QuessaMouseMacroDeleteBadgeView(QWidget *parent) : QWidget(parent)
{
    setFixedSize(15, 15);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(L(QStringLiteral("删除")));
}

void QuessaMouseMacroDeleteBadgeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(QStringLiteral("#F0605C")));
    p.drawEllipse(r);
    QPen pen(Qt::white, 1.6);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const qreal w = width(), h = height();
    p.drawLine(QPointF(4.5, 4.5), QPointF(w - 4.5, h - 4.5));
    p.drawLine(QPointF(w - 4.5, 4.5), QPointF(4.5, h - 4.5));
}

void QuessaMouseMacroDeleteBadgeView::mousePressEvent(QMouseEvent *event)
{
    // Accepting the press ends it at the badge. If it went on to the chip below, the same click
    // would also toggle the selection.
    event->accept();
    if (onTap)
        onTap();
}

// --- Action chip ---------------------------------------------------------------------------------

QuessaMouseMacroActionChipView::QuessaMouseMacroActionChipView(const QuessaMouseMacroAction &action, QWidget *parent)
    : QWidget(parent)
{
    const QString name = L(action.name);
    QFont font = this->font();
    font.setPixelSize(13);
    // Measured with the 13 px size the label below also uses, and rounded up so that a fractional
    // advance does not clip the last letter.
    const int tw = int(std::ceil(QFontMetricsF(font).horizontalAdvance(name)));
    showsArrow = action.type != QuessaMouseMacroActionType::delay;
    // 46 is the 34 px before the name plus 12 px after it; 22 is the 6 px gap and 16 px arrow. A
    // name 20 px wide gives 88 with an arrow (name from 34, arrow from 60 to 76, then 12) and 66
    // for a delay.
    chipSize = QSize(tw + 46 + (showsArrow ? 22 : 0), 36);
    resize(chipSize);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::ArrowCursor);

    iconView = new KSymbolView(quessaFlowSymbol(action.type), QColor(QStringLiteral("#E1E1E1")), this);
    iconView->setGeometry(12, 11, 14, 14);
    nameLabel = makeQuessaMouseLabel(name, 13, QStringLiteral("#E1E1E1"), QFont::Normal, this);
    nameLabel->setGeometry(34, 0, tw + 2, 36);
    const bool release = isQuessaMouseMacroRelease(action);
    if (showsArrow) {
        arrowView = new KSymbolView(release ? QStringLiteral("quessa_macro_arrow_up") : QStringLiteral("quessa_macro_arrow_down"),
                                    QColor(release ? QStringLiteral("#FFC75F") : QStringLiteral("#45BD7A")), this);
        arrowView->setGeometry(34 + tw + 6, 10, 16, 16);
        arrowView->setObjectName(release ? QStringLiteral("arrowUp") : QStringLiteral("arrowDown"));
    }
    deleteBadge = new QuessaMouseMacroDeleteBadgeView(this);
    // Centres the 15 px badge 6 px in from the chip's top right corner; 7 is the offset of its
    // middle pixel.
    deleteBadge->move(chipSize.width() - 6 - 7, 6 - 7);
    deleteBadge->hide();
    QPointer<QuessaMouseMacroActionChipView> self(this);
    // The callback is looked up at the time of the click, so onDelete may be set after the chip is
    // built, as reload() does.
    deleteBadge->onTap = [self] {
        if (self && self->onDelete)
            self->onDelete();
    };
    const QString state = L(release ? QStringLiteral("抬起") : QStringLiteral("按下"));
    switch (action.type) {
    case QuessaMouseMacroActionType::keyboard:
        // The two-argument arg() fills both places in one pass, so a "%2" inside a key name is not
        // taken for a placeholder.
        setToolTip(quessaFlowFormat(L(QStringLiteral("键盘 %@ %@"))).arg(name, state));
        break;
    case QuessaMouseMacroActionType::mouse:
        setToolTip(quessaFlowFormat(L(QStringLiteral("鼠标 %@ %@"))).arg(name, state));
        break;
    case QuessaMouseMacroActionType::delay:
        setToolTip(L(QStringLiteral("延时 %d ms")).replace(QStringLiteral("%d"), QString::number(action.param)));
        break;
    }
    setAccessibleName(toolTip());
    // Comes last because it uses deleteBadge, and it sets the colours the first paint needs.
    applyStyle();
}

// Must be called after isSelected or isHovering changes, since painting uses only the colours
// stored here. Selection wins over hovering, so moving the pointer across a selected chip leaves
// its look as it is. The badge is shown for a selected chip only, which keeps an unselected one
// from being deleted by a click.
void QuessaMouseMacroActionChipView::applyStyle()
{
    if (isSelected) {
        m_border = QColor(QStringLiteral("#3799B1"));
        m_background = QColor(QStringLiteral("#002A35"));
    } else if (isHovering) {
        m_border = QColor(QStringLiteral("#5A5A5A"));
        m_background = QColor(QStringLiteral("#1A1A1A"));
    } else {
        m_border = QColor(QStringLiteral("#383838"));
        m_background = QColor(QStringLiteral("#111111"));
    }
    deleteBadge->setVisible(isSelected);
    deleteBadge->raise();
    update();
}

void QuessaMouseMacroActionChipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    quessaFlowRoundedBox(p, QRectF(0, 0, chipSize.width(), chipSize.height()), 8, m_background, m_border);
    if (hasFocus()) {
        p.setPen(QPen(QColor(QStringLiteral("#3799B1")), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(2.5, 2.5, chipSize.width() - 5, chipSize.height() - 5), 6, 6);
    }
}

void QuessaMouseMacroActionChipView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onSelect)
        onSelect();
}

void QuessaMouseMacroActionChipView::keyPressEvent(QKeyEvent *event)
{
    // Space and Enter do what a click does and are used up here even when no onSelect is set.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onSelect)
            onSelect();
        return;
    }
    // Deleting by key needs the chip to be selected as well as focused. Otherwise the key falls
    // through to QWidget, which ignores it and so lets the parent have it.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && isSelected && onDelete) {
        onDelete();
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseMacroActionChipView::enterEvent(QEnterEvent *)
{
    isHovering = true;
    applyStyle();
}

void QuessaMouseMacroActionChipView::leaveEvent(QEvent *)
{
    isHovering = false;
    applyStyle();
}

// --- Capture chip --------------------------------------------------------------------------------

QuessaMouseMacroCaptureChipView::QuessaMouseMacroCaptureChipView(QWidget *parent) : QWidget(parent)
{
    resize(chipSize);
    // Presses on the capture chip go through to the flow behind it, which clears the selection as
    // it does for a press on empty ground.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *icon = new KSymbolView(QStringLiteral("quessa_macro_keyboard"), QColor(QStringLiteral("#E1E1E1")), this);
    icon->setGeometry(12, 11, 14, 14);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("hintBox"));
    box->setGeometry(34, 7, chipSize.width() - 34 - 6, 22);
    // Bound to the object name so that the box's background and rounding are not inherited by the
    // label inside it.
    box->setStyleSheet(QStringLiteral("#hintBox { background: #262626; border-radius: 6px; }"));
    hintLabel = makeQuessaMouseLabel(L(QStringLiteral("请按键盘")), 12, QStringLiteral("#9C9C9C"), QFont::Normal, box);
    hintLabel->setAlignment(Qt::AlignCenter);
    hintLabel->setGeometry(box->rect());
    m_border = QColor(QStringLiteral("#9A9A9A"));
    m_pulse = new QVariantAnimation(this);
    m_pulse->setStartValue(QColor(QStringLiteral("#9A9A9A")));
    m_pulse->setEndValue(QColor(QStringLiteral("#4A4A4A")));
    m_pulse->setDuration(900);
    m_pulse->setLoopCount(-1);
    // This curve ends at the value it starts from, so the endless loop has no jump in colour
    // between rounds.
    m_pulse->setEasingCurve(QEasingCurve::CosineCurve);
    connect(m_pulse, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_border = v.value<QColor>();
        update();
    });
    m_pulse->start();
}

void QuessaMouseMacroCaptureChipView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    quessaFlowRoundedBox(p, QRectF(rect()), 8, QColor(QStringLiteral("#111111")), m_border);
}

// --- The flow ------------------------------------------------------------------------------------

QuessaMouseMacroDocView::QuessaMouseMacroDocView(QWidget *parent) : QWidget(parent)
{
    m_caret = new QWidget(this);
    m_caret->setObjectName(QStringLiteral("macroCaret"));
    m_caret->setStyleSheet(QStringLiteral("#macroCaret { background: #3799B1; border-radius: 1px; }"));
    m_caret->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_caret->hide();
    setMinimumHeight(1);
}

// Rebuilds the whole flow. With three actions and a capture index of 1 the items are action 0,
// capture chip, action 1, action 2, and m_actionIndex holds 0, none, 1, 2. caretIndex is left as
// it was, so a caret that is set is placed again among the new items.
void QuessaMouseMacroDocView::reload(const QList<QuessaMouseMacroAction> &actions, std::optional<int> captureIndex)
{
    qDeleteAll(m_items);
    qDeleteAll(m_dashes);
    m_items.clear();
    m_sizes.clear();
    m_actionIndex.clear();
    m_dashes.clear();
    m_frames.clear();
    selectedActionIndex.reset();
    const int count = int(actions.size());
    std::optional<int> capture;
    // A capture index past the end is pulled back to count and an empty list gives 0. In both
    // cases the chip is added after the loop, as the loop only places it before an action.
    if (captureIndex)
        capture = std::clamp(*captureIndex, 0, count);
    const auto append = [this](QWidget *w, std::optional<int> index, QSize size) {
        m_items << w;
        m_sizes << size;
        m_actionIndex << index;
        w->show();
    };
    QPointer<QuessaMouseMacroDocView> self(this);
    for (int i = 0; i < count; ++i) {
        if (capture == i)
            append(new QuessaMouseMacroCaptureChipView(this), std::nullopt, QuessaMouseMacroCaptureChipView::chipSize);
        auto *chip = new QuessaMouseMacroActionChipView(actions.at(i), this);
        // The lambdas carry the action index i and not the item position, which is one higher for
        // chips after the capture chip.
        chip->onDelete = [self, i] {
            if (self && self->onDelete)
                self->onDelete(i);
        };
        chip->onSelect = [self, i] {
            if (self)
                self->toggleSelection(i);
        };
        append(chip, i, chip->chipSize);
    }
    if (capture == count)
        append(new QuessaMouseMacroCaptureChipView(this), std::nullopt, QuessaMouseMacroCaptureChipView::chipSize);
    // One dash follows each item but the last, so dash k belongs to the gap after item k;
    // layoutItems() relies on this pairing.
    for (qsizetype k = 1; k < m_items.size(); ++k) {
        auto *dash = new QWidget(this);
        dash->setObjectName(QStringLiteral("macroDash"));
        dash->setStyleSheet(QStringLiteral("#macroDash { background: #5A5A5A; }"));
        dash->setAttribute(Qt::WA_TransparentForMouseEvents);
        dash->lower();
        dash->show();
        m_dashes << dash;
    }
    // New children are stacked above older ones, so the caret has to be lifted over the chips just
    // made.
    m_caret->raise();
    layoutNow();
}

// Pure calculation with no widget touched. Margins are 8, chips 36 high, rows 46 apart, and 28
// between chips holds the dash with 8 on either side. Widths 100, 100, 100 in a view 300 wide give
// x 8 and 136 on the first row; the third would reach 364, past the limit of 292, so it goes to
// (8, 54) and the height is 98.
QList<QRect> QuessaMouseMacroDocView::flowFrames(const QList<int> &widths, int width, int *height)
{
    QList<QRect> frames;
    const int available = std::max(width - 16, 1);
    int x = 8, y = 8;
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int wi = widths.at(i);
        // Room for the dash is demanded after every item but the last, because a dash is drawn at
        // a row's end too.
        const int trailing = i + 1 == widths.size() ? 0 : 28;
        // The x > 8 test keeps an item wider than the view on the row it starts, instead of
        // leaving an empty row above it.
        if (x > 8 && x + wi + trailing > available + 8) {
            y += 46;
            x = 8;
        }
        frames << QRect(x, y, wi, 36);
        x += wi;
        if (i + 1 < widths.size())
            x += 28;
    }
    if (height)
        *height = widths.isEmpty() ? 16 : y + 36 + 8;
    return frames;
}

void QuessaMouseMacroDocView::layoutItems()
{
    QList<int> widths;
    for (const QSize &s : m_sizes)
        widths << s.width();
    int h = 16;
    m_frames = flowFrames(widths, width(), &h);
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        m_items.at(i)->setGeometry(m_frames.at(i));
        // QRect::right() is one less than the true edge, hence the + 1 before the 8 px gap.
        if (i < m_dashes.size())
            m_dashes.at(i)->setGeometry(m_frames.at(i).right() + 1 + 8, m_frames.at(i).top() + 17, 12, 1);
    }
    if (caretIndex) {
        m_caret->setGeometry(caretFrame(*caretIndex));
        m_caret->show();
        m_caret->raise();
    } else {
        m_caret->hide();
    }
    // Acting only on a real change, with the new height stored first, stops a loop: the new
    // minimum height can make the parent resize this view, which runs layoutItems() again.
    if (h != m_contentHeight) {
        m_contentHeight = h;
        setMinimumHeight(h);
        updateGeometry();
    }
}

void QuessaMouseMacroDocView::layoutNow() { layoutItems(); }

void QuessaMouseMacroDocView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutItems();
}

// The caret is 44 high, so it stands out 4 px above and below a chip. index is an item position:
// below 1 it goes before the first chip, from the item count on after the last one.
QRect QuessaMouseMacroDocView::caretFrame(int index)
{
    if (m_frames.size() != m_items.size())
        layoutItems();
    const QSize size(2, 44);
    if (m_frames.isEmpty())
        return QRect(QPoint(3, 4), size);
    const auto right = [](const QRect &r) { return r.x() + r.width(); };
    if (index < 1)
        return QRect(QPoint(m_frames.first().x() - 6, m_frames.first().y() - 4), size);
    if (index >= m_frames.size())
        return QRect(QPoint(right(m_frames.last()) + 5, m_frames.last().y() - 4), size);
    const QRect &previous = m_frames.at(index - 1);
    const QRect &next = m_frames.at(index);
    // Within a row the 2 px caret sits in the middle of the 28 px gap, with 13 on either side. At
    // a row break it goes before the next chip instead of at the end of the row above.
    if (std::abs(previous.y() - next.y()) <= 0)
        return QRect(QPoint(right(previous) + 13, previous.y() - 4), size);
    return QRect(QPoint(next.x() - 6, next.y() - 4), size);
}

// Picks the nearest row first, then the place within it, so a point beside or between rows still
// gives a position. The result runs from 0 to the item count and counts the capture chip.
int QuessaMouseMacroDocView::insertionIndex(QPoint point)
{
    if (m_frames.size() != m_items.size())
        layoutItems();
    if (m_frames.isEmpty())
        return 0;
    // Rows: runs of frames with the same top, as item positions.
    QList<std::pair<int, int>> rows; // first, last
    for (int i = 0; i < m_frames.size(); ++i) {
        if (rows.isEmpty() || m_frames.at(i).y() != m_frames.at(rows.last().first).y())
            rows.append({i, i});
        else
            rows.last().second = i;
    }
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int r = 0; r < rows.size(); ++r) {
        const QRect &f = m_frames.at(rows.at(r).first);
        const int top = f.y(), bottom = f.y() + f.height();
        const int d = point.y() >= top && point.y() <= bottom ? 0 : std::min(std::abs(point.y() - top), std::abs(point.y() - bottom));
        // The strict comparison gives a tie to the upper row: with rows at 8 to 44 and 54 to 90, a
        // point at y 49 is 5 from both and lands in the first.
        if (d < bestDistance) {
            bestDistance = d;
            best = r;
        }
    }
    for (int i = rows.at(best).first; i <= rows.at(best).second; ++i) {
        const QRect &f = m_frames.at(i);
        // A point left of a chip's middle inserts before it, otherwise the search moves on to the
        // next chip.
        if (f.x() + f.width() / 2.0 > point.x())
            return i;
    }
    return rows.at(best).second + 1;
}

void QuessaMouseMacroDocView::scrollToItem(int index)
{
    if (m_frames.size() != m_items.size())
        layoutItems();
    if (index < 0 || index >= m_frames.size())
        return;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            const QRect r = m_frames.at(index).adjusted(-8, -8, 8, 8);
            // ensureVisible() takes a point and margins, so the padded frame is passed as its
            // centre and half its size. The nearest enclosing scroll area is used, and without one
            // nothing happens.
            area->ensureVisible(r.center().x(), r.center().y(), r.width() / 2, r.height() / 2);
            return;
        }
    }
}

// Takes an action index. Choosing the selected chip again clears the selection, and a different
// one replaces it, so at most one chip is selected.
void QuessaMouseMacroDocView::toggleSelection(int index)
{
    if (selectedActionIndex == index)
        selectedActionIndex.reset();
    else
        selectedActionIndex = index;
    applySelection();
}

void QuessaMouseMacroDocView::applySelection()
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        // The cast leaves out the capture chip. Its empty action index would otherwise equal an
        // empty selection and count as selected.
        if (auto *chip = qobject_cast<QuessaMouseMacroActionChipView *>(m_items.at(i))) {
            chip->isSelected = m_actionIndex.at(i) == selectedActionIndex;
            chip->applyStyle();
        }
    }
}

// Chips accept their own presses, so what arrives here is a press on empty ground or on a child
// transparent to the mouse: dash, caret or capture chip.
void QuessaMouseMacroDocView::mousePressEvent(QMouseEvent *event)
{
    if (selectedActionIndex) {
        selectedActionIndex.reset();
        applySelection();
    }
    QWidget::mousePressEvent(event);
}
