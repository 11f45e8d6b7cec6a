/*
 * Draws the setting rows and the modal option list that they lead to. A click or key on the value
 * box runs its handler, which the setting row passes on as onSelectRequest. In the list, an option
 * row reports itself to handleItemClick(), which closes the overlay and then calls onSelected with
 * the row's index. setupUI() has to run before the overlay is shown, because showEvent() puts the
 * focus on one of the rows it builds. The focusable widgets repaint on focus changes, so that
 * their focus mark appears and goes.
 */
#include "kit/SettingRowViews.h"

#include "kit/ColorUtils.h"
#include "platform/Localizer.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QColor hex(const char *text) { return colorFromHexString(QString::fromLatin1(text)); }

const QColor kFocus = hex("#80D5FF");

QLabel *makeRowLabel(const QString &text, int pixelSize, const QColor &colour, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(Kit::systemFont(pixelSize));
    Kit::setTextColor(label, colour);
    label->setStyleSheet(QStringLiteral("background: transparent;"));
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    // The label lets the mouse through, so a press on the text lands on the row or box behind it,
    // where clicks are handled.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// The focus mark of the focusable rows and boxes.
void paintFocus(QWidget *w, double radius)
{
    // Callers run this after the base class has painted, so the mark lies on top of the
    // background.
    if (!w->hasFocus())
        return;
    QPainter p(w);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kFocus, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(w->rect()).adjusted(1, 1, -1, -1), radius, radius);
}

bool isPress(const QKeyEvent *event)
{
    // Key repeats do not count, so holding the key down activates the widget once.
    return !event->isAutoRepeat()
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

} // namespace

// --- SymbolView --------------------------------------------------------------------

SymbolView::SymbolView(Symbol symbol, const QColor &tint, QWidget *parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_tint(tint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(12, 12);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(m_tint, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The inset leaves room for the round caps of the 1.8 wide pen. In the fixed 12 x 12 size a 9
    // x 9 area remains, and the chevron runs from (1.5, 4.2) through (6, 8.25) to (10.5, 4.2).
    const QRectF r = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    QPainterPath path;
    if (m_symbol == Symbol::chevronDown) {
        path.moveTo(r.left(), r.top() + r.height() * 0.3);
        path.lineTo(r.center().x(), r.top() + r.height() * 0.75);
        path.lineTo(r.right(), r.top() + r.height() * 0.3);
    } else {
        path.moveTo(r.left(), r.top() + r.height() * 0.55);
        path.lineTo(r.left() + r.width() * 0.38, r.bottom() - r.height() * 0.1);
        path.lineTo(r.right(), r.top() + r.height() * 0.15);
    }
    p.drawPath(path);
}

// --- ValueDisplayButton --------------------------------------------------------------

ValueDisplayButton::ValueDisplayButton(QWidget *parent)
    : KLayerView(parent)
    , label(makeRowLabel(QString(), 14, hex("#FFFFFF"), this))
    , iconView(new SymbolView(SymbolView::Symbol::chevronDown, hex("#FFFFFF"), this))
{
    setBackgroundColor(hex("#3A3A3A"));
    setCornerRadius(4);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    layoutContent();
}

void ValueDisplayButton::setValueText(const QString &text)
{
    QPointer<ValueDisplayButton> self(this);
    // The call returns before the label changes, so valueText() gives the old text until the event
    // loop has run the queued call. Calls queued from one thread are applied in order, and the
    // last text stays.
    QMetaObject::invokeMethod(this, [self, text] {
        if (!self)
            return;
        self->label->setText(text);
        self->setAccessibleDescription(text);
        self->updateGeometry();
        // New text need not change the size of the box, and without a resizeEvent the label would
        // keep its old width.
        self->layoutContent();
    }, Qt::QueuedConnection);
}

QSize ValueDisplayButton::sizeHint() const
{
    // The 44 is the left margin 12, a gap of 8, the chevron 12 and the right margin 12.
    // layoutContent() relies on the same sum.
    return {label->sizeHint().width() + 44, 36};
}

void ValueDisplayButton::layoutContent()
{
    const int textWidth = label->sizeHint().width();
    // Long text is cut short of the chevron: in a box 100 wide the label gets at most 56 and ends
    // at 68, while the chevron starts at 76. Below a width of 44 the label shrinks to nothing.
    const int labelWidth = qMax(0, qMin(textWidth, width() - 44));
    label->setGeometry(12, 0, labelWidth, height());
    iconView->move(width() - 12 - iconView->width(), (height() - iconView->height()) / 2);
}

void ValueDisplayButton::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    layoutContent();
}

// Accepting the press makes Qt send the matching release here too, and that release is what
// triggers the click.
void ValueDisplayButton::mousePressEvent(QMouseEvent *event) { event->accept(); }

void ValueDisplayButton::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    // Dragging off the box before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && clickHandler)
        clickHandler();
}

void ValueDisplayButton::keyPressEvent(QKeyEvent *event)
{
    if (!isPress(event)) {
        KLayerView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (clickHandler)
        clickHandler();
}

void ValueDisplayButton::focusInEvent(QFocusEvent *event)
{
    KLayerView::focusInEvent(event);
    update();
}

void ValueDisplayButton::focusOutEvent(QFocusEvent *event)
{
    KLayerView::focusOutEvent(event);
    update();
}

void ValueDisplayButton::paintEvent(QPaintEvent *event)
{
    KLayerView::paintEvent(event);
    paintFocus(this, 4);
}

// --- SelectRowView -----------------------------------------------------------------------

SelectRowView::SelectRowView(const QString &title, QWidget *parent)
    : KLayerView(parent)
    , titleLb(makeRowLabel(title, 16, hex("#BBBBBB"), this))
    , valueButton(new ValueDisplayButton(this))
{
    valueButton->setAccessibleName(title);
    QPointer<SelectRowView> self(this);
    // onSelectRequest is read at click time, so the page may set it after building the row.
    valueButton->clickHandler = [self] {
        if (self && self->onSelectRequest)
            self->onSelectRequest();
    };
}

void SelectRowView::layoutContent()
{
    const int h = height();
    // With text 80 wide the box is 124; in a row 400 wide it starts at 244, and the title gets 244
    // - 32 - 16 = 196. Text 20 wide would need 64, so the minimum of 100 applies.
    const int buttonWidth = qMax(100, valueButton->sizeHint().width());
    valueButton->setGeometry(width() - 32 - buttonWidth, (h - 36) / 2, buttonWidth, 36);
    titleLb->setGeometry(32, 0, qMax(0, valueButton->x() - 32 - 16), h);
}

void SelectRowView::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    layoutContent();
}

// --- OptionRowView -------------------------------------------------------------------------

OptionRowView::OptionRowView(int index, QWidget *parent)
    : KLayerView(parent)
    , index(index)
{
    setBackgroundColor(hex("#3A3A3A"));
    setCornerRadius(6);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void OptionRowView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // An option counts on the press, unlike the value box, which waits for the release.
    if (event->button() == Qt::LeftButton && clicked)
        clicked(this);
}

void OptionRowView::keyPressEvent(QKeyEvent *event)
{
    if (!isPress(event)) {
        KLayerView::keyPressEvent(event);
        return;
    }
    event->accept();
    if (clicked)
        clicked(this);
}

void OptionRowView::focusInEvent(QFocusEvent *event)
{
    KLayerView::focusInEvent(event);
    update();
}

void OptionRowView::focusOutEvent(QFocusEvent *event)
{
    KLayerView::focusOutEvent(event);
    update();
}

void OptionRowView::paintEvent(QPaintEvent *event)
{
    KLayerView::paintEvent(event);
    paintFocus(this, 6);
}

// --- SelectionOverlay ------------------------------------------------------------------------

SelectionOverlay::SelectionOverlay(const QRect &frame, const QStringList &items, int selectedIndex, QWidget *parent)
    : QWidget(parent)
    , containerView(new KLayerView(this))
    , items(items)
    , selectedIndex(selectedIndex)
{
    setGeometry(frame);
    setFocusPolicy(Qt::StrongFocus);
    // This has to be read before an option row takes the focus in showEvent(); close() gives the
    // focus back to this widget.
    m_returnFocus = QApplication::focusWidget();
    // Mouse events that the overlay does not use stop here instead of reaching the page behind.
    setAttribute(Qt::WA_NoMousePropagation);
}

void SelectionOverlay::setupUI()
{
    containerView->setBackgroundColor(hex("#1E1E1E"));
    containerView->setCornerRadius(12);
    containerView->setBorder(1, hex("#333333"));
    auto *stack = new QVBoxLayout(containerView);
    stack->setContentsMargins(16, 16, 16, 16);
    stack->setSpacing(8);
    for (int i = 0; i < items.size(); ++i) {
        OptionRowView *row = makeOptionRow(items.at(i), i == selectedIndex, i);
        row->setFixedSize(280, 40);
        stack->addWidget(row);
    }
    stack->addSpacing(8);
    // The index -1 marks the cancel entry, for which handleItemClick() closes the list without
    // calling onSelected.
    OptionRowView *cancel = makeOptionRow(L(QStringLiteral("取消")), false, -1);
    cancel->setFixedSize(280, 40);
    stack->addWidget(cancel);
    // The panel takes its size from the finished layout before it is centred; its width is 280
    // plus two margins of 16, so 312.
    containerView->adjustSize();
    Kit::centreIn(containerView, this);
    // Tab walks the rows in list order, the cancel entry last.
    for (int i = 1; i < m_rows.size(); ++i)
        setTabOrder(m_rows.at(i - 1), m_rows.at(i));
}

OptionRowView *SelectionOverlay::makeOptionRow(const QString &title, bool selected, int index)
{
    auto *row = new OptionRowView(index, containerView);
    row->setAccessibleName(title);
    row->titleLb = makeRowLabel(title, 14, Qt::white, row);
    // The title spans 16 to 240, which leaves the right end free for the check mark at 252.
    row->titleLb->setGeometry(16, 0, 280 - 16 - 40, 40);
    if (selected) {
        row->checkView = new SymbolView(SymbolView::Symbol::checkmark, Qt::white, row);
        row->checkView->move(280 - 16 - row->checkView->width(), (40 - row->checkView->height()) / 2);
        row->setAccessibleDescription(QStringLiteral("✓"));
    }
    QPointer<SelectionOverlay> self(this);
    row->clicked = [self](OptionRowView *clicked) {
        if (self)
            self->handleItemClick(clicked);
    };
    // Rows are kept in the order they are made. The tab order follows it, and showEvent() counts
    // on the cancel entry being last.
    m_rows.append(row);
    return row;
}

void SelectionOverlay::handleItemClick(QObject *sender)
{
    auto *row = qobject_cast<OptionRowView *>(sender);
    // Once the list is closed, a further click is ignored, so onSelected runs at most once.
    if (!row || m_closed)
        return;
    const int index = row->index;
    const auto chosen = onSelected;
    // The list closes before the choice is reported, so the callback runs with the overlay hidden
    // and the focus already handed back. The index and the callback are copied first and do not
    // depend on the overlay after that.
    close();
    if (index != -1 && chosen)
        chosen(index);
}

void SelectionOverlay::close()
{
    if (m_closed)
        return;
    // Set before hiding and moving the focus, so that a nested call returns at once.
    m_closed = true;
    hide();
    // Focus goes back to where it was when the list opened (the value box).
    if (m_returnFocus)
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    setParent(nullptr);
    // Deletion waits for the event loop, because close() can be running inside a mouse or key
    // handler of one of the overlay's own rows.
    deleteLater();
}

void SelectionOverlay::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, int(0.6 * 255)));
}

void SelectionOverlay::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The backdrop: a click outside the panel dismisses without a choice.
    if (!containerView->geometry().contains(event->position().toPoint()))
        close();
}

void SelectionOverlay::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SelectionOverlay::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus starts on the current option (the first when none is current).
    if (m_rows.isEmpty())
        return;
    // The last row is the cancel entry, so size() - 1 is the number of options. With 3 options, 0
    // to 2 are used as they are, while -1 or 3 falls back to row 0. With no options at all, row 0
    // is the cancel entry.
    const int at = selectedIndex >= 0 && selectedIndex < m_rows.size() - 1 ? selectedIndex : 0;
    m_rows.at(at)->setFocus(Qt::OtherFocusReason);
}
