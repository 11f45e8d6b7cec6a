/*
 * Turns macro data into the texts, colours and layout of a slot row, and turns mouse and key input
 * on the rows into callbacks set by their owner. A slot row is filled through configure(), which
 * stores the full name, sets both labels and lays them out; later resizes elide again from that
 * stored name. An add row keeps enabled, hover, press and drag flags; its handlers change them and
 * then call applyStyle(), which derives the look from them. The drag ghost takes its icon and
 * title from the add row's static functions, so the two agree. An unset callback is skipped.
 */
#include "models/quessa_mouse/views/QuessaMouseMacroRows.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"
#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/KSymbolView.h"
#include "platform/Localizer.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

// --- Slot row ------------------------------------------------------------------------------------

QuessaMouseMacroSlotView::QuessaMouseMacroSlotView(int slot, QWidget *parent) : QWidget(parent), m_slot(slot)
{
    m_background = QColor(QStringLiteral("#202020"));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    nameLabel = makeQuessaMouseLabel(QString(), 14, QStringLiteral("#D1D1D1"), QFont::Normal, this);
    // QLabel guesses the format by default, so a macro named "<b>x</b>" would be drawn as markup
    // instead of as typed.
    nameLabel->setTextFormat(Qt::PlainText);
    tagLabel = makeQuessaMouseLabel(QString(), 12, QStringLiteral("#898989"), QFont::Normal, this);
    tagLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// The state comes first, then the count when there is one. A macro with 5 actions and a bound
// button gives "已设置 · 5", the same one unbound "未绑定 · 5", and a slot that does not exist and has
// no actions just "未录制".
QString QuessaMouseMacroSlotView::tagText(const QuessaMouseMacro &macro)
{
    // An empty action list may just mean that the actions are not loaded, so the stored count
    // stands in for it.
    const int n = macro.actions.isEmpty() ? macro.actionCount : int(macro.actions.size());
    QString state;
    if (!macro.exists && n == 0)
        state = QStringLiteral("未录制");
    else
        state = macro.boundButtons.isEmpty() ? QStringLiteral("未绑定") : QStringLiteral("已设置");
    QString text = L(state);
    if (n >= 1)
        text += QStringLiteral(" · %1").arg(n);
    return text;
}

QString QuessaMouseMacroSlotView::tooltipText(const QuessaMouseMacro &macro)
{
    QStringList lines;
    if (!macro.name.isEmpty())
        lines << macro.name;
    if (!macro.boundButtons.isEmpty()) {
        QStringList names;
        // Walks the bindable buttons rather than boundButtons, so the names come in that fixed
        // order and a button outside that list is not named.
        for (const auto &side : QuessaMouseMacroDataManager::bindableSideButtons())
            if (macro.boundButtons.contains(side.button))
                names << L(quessaMouseButtonName(quint8(side.button)));
        lines << L(QStringLiteral("已绑定：")) + names.join(L(QStringLiteral("、")));
    }
    return lines.join(QLatin1Char('\n'));
}

void QuessaMouseMacroSlotView::configure(const QuessaMouseMacro &macro)
{
    const QString name = macro.name.isEmpty() ? L(QStringLiteral("默认名称")) : macro.name;
    m_name = QStringLiteral("M%1 - %2").arg(m_slot).arg(name);
    nameLabel->setText(m_name);
    tagLabel->setText(tagText(macro));
    // The same test as the "已设置" state in tagText(); change both together, or the green no longer
    // matches the words.
    const bool set = !(!macro.exists && macro.actions.isEmpty() && macro.actionCount == 0) && !macro.boundButtons.isEmpty();
    m_tagColor = set ? QStringLiteral("#4EC9B0") : QStringLiteral("#898989");
    setQuessaMouseLabelColor(tagLabel, m_tagColor);
    setToolTip(tooltipText(macro));
    setAccessibleName(m_name + QStringLiteral(", ") + tagLabel->text());
    // A new tag may have another width, which moves the name's limit, and no real resize follows a
    // change of text. The handler ignores its event, so null is fine here.
    resizeEvent(nullptr);
}

// The tag takes the width it needs at the right and the name gets the rest, with 16 points at both
// edges and 12 between them. In a row 300 wide with a tag of 60, the tag starts at 224 and the
// name runs from 16 to 212. A row too narrow leaves the name a width of 0.
void QuessaMouseMacroSlotView::resizeEvent(QResizeEvent *)
{
    const int tagWidth = tagLabel->sizeHint().width();
    tagLabel->setGeometry(width() - 16 - tagWidth, 0, tagWidth, height());
    nameLabel->setGeometry(16, 0, std::max(0, width() - 16 - tagWidth - 12 - 16), height());
    // Elides from m_name, not from the label's text, which may already be cut; otherwise a row
    // made wider could not show the full name again.
    if (nameLabel->width() > 0)
        nameLabel->setText(nameLabel->fontMetrics().elidedText(m_name, Qt::ElideRight, nameLabel->width()));
}

void QuessaMouseMacroSlotView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(hasFocus() ? QPen(QColor(QStringLiteral("#3799B1")), 1) : Qt::NoPen);
    p.setBrush(m_background);
    // The half point inset puts the 1 point focus outline on pixel centres and keeps it inside the
    // widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void QuessaMouseMacroSlotView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    event->accept();
    if (onClick)
        onClick();
}

void QuessaMouseMacroSlotView::keyPressEvent(QKeyEvent *event)
{
    // Returning without the base call leaves the event accepted; keys not handled here go to the
    // base class, which lets them pass on to the parent.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (onClick)
            onClick();
        return;
    }
    if (event->key() == Qt::Key_Delete && onDelete) {
        onDelete();
        return;
    }
    QWidget::keyPressEvent(event);
}

// The entry is offered whatever the slot holds; what a delete means for an empty slot is left to
// onDelete.
void QuessaMouseMacroSlotView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *remove = menu.addAction(L(QStringLiteral("删除宏")));
    QPointer<QuessaMouseMacroSlotView> self(this);
    connect(remove, &QAction::triggered, this, [self] {
        if (self && self->onDelete)
            self->onDelete();
    });
    // Runs a nested event loop until the menu closes, so onDelete is called from inside this call
    // and other events are handled while the menu is open.
    menu.exec(event->globalPos());
}

void QuessaMouseMacroSlotView::enterEvent(QEnterEvent *)
{
    m_background = QColor(QStringLiteral("#262626"));
    update();
}

void QuessaMouseMacroSlotView::leaveEvent(QEvent *)
{
    m_background = QColor(QStringLiteral("#202020"));
    update();
}

// --- Type row ------------------------------------------------------------------------------------

QString QuessaMouseMacroTypeRowView::symbolName(Kind kind)
{
    switch (kind) {
    case Kind::keyboard: return QStringLiteral("quessa_macro_keyboard");
    case Kind::mouse: return QStringLiteral("quessa_macro_mouse");
    case Kind::delay: return QStringLiteral("quessa_macro_timer");
    }
    return {};
}

// Returns the untranslated key; callers pass it through L() when they show it.
QString QuessaMouseMacroTypeRowView::titleKey(Kind kind)
{
    switch (kind) {
    case Kind::keyboard: return QStringLiteral("添加键盘");
    case Kind::mouse: return QStringLiteral("添加鼠标");
    case Kind::delay: return QStringLiteral("添加延时");
    }
    return {};
}

// The three child views must exist before retitle() and applyStyle(), which use them without a
// check.
QuessaMouseMacroTypeRowView::QuessaMouseMacroTypeRowView(Kind k, QWidget *parent) : QWidget(parent), kind(k)
{
    setFocusPolicy(Qt::StrongFocus);
    iconView = new KSymbolView(symbolName(kind), QColor(QStringLiteral("#9C9C9C")), this);
    titleLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#D4D4D4"), QFont::Normal, this);
    handleView = new KSymbolView(QStringLiteral("quessa_macro_handle"), QColor(QStringLiteral("#CACACA")), this);
    setMinimumHeight(44);
    retitle();
    applyStyle();
}

void QuessaMouseMacroTypeRowView::retitle()
{
    titleLabel->setText(L(titleKey(kind)));
    setToolTip(L(QStringLiteral("按住拖拽到右侧，松手即可添加")));
    setAccessibleName(titleLabel->text());
    placeParts();
}

void QuessaMouseMacroTypeRowView::resizeEvent(QResizeEvent *event)
{
    placeParts();
    QWidget::resizeEvent(event);
}

// The title ends 8 points before the handle: at a width of 200 it runs from 38 to 168 and the
// handle starts at 176.
void QuessaMouseMacroTypeRowView::placeParts()
{
    iconView->setGeometry(14, (height() - 14) / 2, 14, 14);
    titleLabel->setGeometry(38, 0, std::max(0, width() - 38 - 8 - 24), height());
    handleView->setGeometry(width() - 12 - 12, (height() - 12) / 2, 12, 12);
}

// Dropping the press flag also abandons a drag under way: later moves and the release return
// early, so onDragEnded is not called for it. The owner must remove whatever it put up in
// onDragBegan itself. Hover comes back with the next enter event.
void QuessaMouseMacroTypeRowView::setEnabledForAdd(bool enabled)
{
    isEnabledForAdd = enabled;
    isHovering = false;
    isPressed = false;
    isDragging = false;
    applyStyle();
}

// The order of the tests is the priority of the states. isPressed stays set during a drag and
// isHovering may be set as well, so dragging has to be tested before both.
void QuessaMouseMacroTypeRowView::applyStyle()
{
    const char *bg, *title, *icon, *handle;
    if (!isEnabledForAdd) {
        bg = "#242424"; title = "#6B6B6B"; icon = "#686868"; handle = "#656565";
    } else if (isDragging) {
        bg = "#1B1B1B"; title = "#D4D4D4"; icon = "#9C9C9C"; handle = "#CACACA";
    } else if (isPressed) {
        bg = "#333333"; title = "#EAEAEA"; icon = "#BDBDBD"; handle = "#DADADA";
    } else if (isHovering) {
        bg = "#303030"; title = "#E6E6E6"; icon = "#B0B0B0"; handle = "#D6D6D6";
    } else {
        bg = "#292929"; title = "#D4D4D4"; icon = "#9C9C9C"; handle = "#CACACA";
    }
    m_background = QColor(QString::fromLatin1(bg));
    setQuessaMouseLabelColor(titleLabel, QString::fromLatin1(title));
    // Dimmed while adding is off: the title says it is disabled too.
    titleLabel->setEnabled(isEnabledForAdd);
    iconView->setTintColor(QColor(QString::fromLatin1(icon)));
    handleView->setTintColor(QColor(QString::fromLatin1(handle)));
    setCursor(!isEnabledForAdd ? Qt::ArrowCursor : isDragging ? Qt::ClosedHandCursor : Qt::OpenHandCursor);
    retitle();
    update();
}

void QuessaMouseMacroTypeRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(isDragging ? 0.55 : 1.0);
    p.setPen(hasFocus() ? QPen(QColor(QStringLiteral("#3799B1")), 1) : Qt::NoPen);
    p.setBrush(m_background);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void QuessaMouseMacroTypeRowView::mousePressEvent(QMouseEvent *event)
{
    // Accepted before the test, so a press on a disabled row or with another button does not
    // travel on to the parent.
    event->accept();
    if (!isEnabledForAdd || event->button() != Qt::LeftButton)
        return;
    isPressed = true;
    isDragging = false;
    // Kept in window coordinates, the same as the points given to the drag callbacks, so the owner
    // can compare them with views outside this row.
    pressPoint = mapTo(window(), event->position().toPoint());
    applyStyle();
}

void QuessaMouseMacroTypeRowView::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabledForAdd || !isPressed)
        return;
    const QPoint p = mapTo(window(), event->position().toPoint());
    if (!isDragging) {
        const QPoint d = p - pressPoint;
        // A move of (2, 2) is about 2.8 and still counts as a click; (3, 0) starts a drag. Once
        // started, a drag stays one even if the pointer returns to where it was pressed.
        if (std::hypot(d.x(), d.y()) < 3)
            return;
        isDragging = true;
        applyStyle();
        if (onDragBegan)
            onDragBegan(kind, p);
    }
    // The move that starts a drag reaches this line too, so onDragBegan is followed at once by
    // onDragMoved with the same point.
    if (onDragMoved)
        onDragMoved(kind, p);
}

void QuessaMouseMacroTypeRowView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabledForAdd || !isPressed)
        return;
    // The flag is copied and the row put back to rest before any callback, so the owner's code
    // finds the row in its idle state.
    const bool dragged = isDragging;
    isPressed = false;
    isDragging = false;
    applyStyle();
    if (!dragged) {
        if (onClick)
            onClick(kind);
    } else if (onDragEnded) {
        onDragEnded(kind, mapTo(window(), event->position().toPoint()));
    }
}

void QuessaMouseMacroTypeRowView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (isEnabledForAdd && onClick)
            onClick(kind);
        // A disabled row swallows these keys as well, rather than passing them to the parent.
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseMacroTypeRowView::enterEvent(QEnterEvent *)
{
    // A disabled row does not take the hover flag, so none is left over when it is enabled.
    if (isEnabledForAdd)
        isHovering = true;
    applyStyle();
}

void QuessaMouseMacroTypeRowView::leaveEvent(QEvent *)
{
    isHovering = false;
    applyStyle();
}

// --- Drag ghost ----------------------------------------------------------------------------------

QuessaMouseMacroDragGhostView::QuessaMouseMacroDragGhostView(QuessaMouseMacroTypeRowView::Kind k, int width,
                                                             QWidget *parent)
    : QWidget(parent), kind(k)
{
    setGeometry(0, 0, width, 36);
    // The ghost lies under the pointer during a drag; mouse events have to pass through it to what
    // is below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *icon = new KSymbolView(QuessaMouseMacroTypeRowView::symbolName(kind), QColor(QStringLiteral("#D1D1D1")), this);
    icon->setGeometry(12, 11, 14, 14);
    auto *label = makeQuessaMouseLabel(L(QuessaMouseMacroTypeRowView::titleKey(kind)), 13, QStringLiteral("#D1D1D1"),
                                       QFont::Normal, this);
    // Starts at 34 and is 40 narrower than the ghost, which leaves 6 points free at the right.
    label->setGeometry(34, 0, width - 40, 36);
}

void QuessaMouseMacroDragGhostView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill(QStringLiteral("#1A1A1A"));
    fill.setAlphaF(0.97);
    p.setPen(QPen(QColor(QStringLiteral("#5A5A5A")), 1));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}
