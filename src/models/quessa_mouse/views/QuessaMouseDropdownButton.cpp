/*
 * Builds a page header, a dropdown-like button in several styles and a clickable settings row, all
 * placed by hand without Qt layouts. The button shows one entry of its title list but opens no
 * menu itself: a press or an activation key only calls back to the owner, which can then set the
 * choice through select(). In the stepper style, arrows and the Up and Down keys move the choice
 * directly and report through a separate callback. Geometry is recomputed on each resize, and also
 * when a new title changes the width of the value pill.
 */
#include "models/quessa_mouse/views/QuessaMouseDropdownButton.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "kit/ColorUtils.h"
#include "kit/KSymbolView.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

QuessaMousePageHeaderView::QuessaMousePageHeaderView(const QString &title, const QString &iconName,
                                                     const QString &subtitle, qreal titleSize, QWidget *parent)
    : QWidget(parent)
{
    iconView = new KSymbolView(iconName, colorFromHexString(QStringLiteral("#CCCCCC")), this);
    iconView->setGeometry(inset, 0, 16, 16);
    titleLabel = makeQuessaMouseLabel(title, titleSize, QStringLiteral("#CCCCCC"), QFont::Medium, this);
    // Its centre 2 below the icon's.
    titleLabel->setGeometry(inset + 16 + 8, 8 + 2 - 10, 200, 20);
    subtitleLabel = makeQuessaMouseLabel(subtitle, 12, QStringLiteral("#898989"), QFont::Normal, this);
    // The subtitle starts at 22, below the minimum height of 20, which covers the title row alone.
    // A header that shows it needs more height.
    subtitleLabel->move(inset, 16 + 6);
    subtitleLabel->hide();
    setMinimumHeight(20);
}

// Swaps the widget at the right end; null just removes it. The old one is returned hidden and
// without a parent, so the caller must keep or delete it. Null comes back if there was none, or if
// the same widget is passed again, in which case nothing changes.
QWidget *QuessaMousePageHeaderView::setAccessory(QWidget *accessory)
{
    if (m_accessory == accessory)
        return nullptr;
    QWidget *previous = m_accessory;
    if (previous) {
        previous->hide();
        previous->setParent(nullptr);
    }
    m_accessory = accessory;
    if (m_accessory) {
        m_accessory->setParent(this);
        // setParent() hides a widget, so it has to be shown again.
        m_accessory->show();
    }
    placeAccessory();
    return previous;
}

void QuessaMousePageHeaderView::placeAccessory()
{
    const int titleRight = m_accessory ? width() - inset - m_accessory->width() - 8 : width() - inset;
    // The title gives way to the accessory, keeping 8 between them, and shrinks to zero width
    // rather than going negative in a narrow header.
    titleLabel->resize(std::max(0, titleRight - titleLabel->x()), 20);
    if (!m_accessory)
        return;
    const QSize s = m_accessory->size().isEmpty() ? m_accessory->sizeHint() : m_accessory->size();
    // The title's 20-high rectangle reports its centre as 9, since QRect rounds 9.5 down; the 1
    // makes up for that. A 16-high accessory lands at y = 2, with its centre at 10.
    m_accessory->setGeometry(width() - inset - s.width(), titleLabel->geometry().center().y() - s.height() / 2 + 1,
                             s.width(), s.height());
}

void QuessaMousePageHeaderView::resizeEvent(QResizeEvent *event)
{
    placeAccessory();
    QWidget::resizeEvent(event);
}

QuessaMouseDropdownButton::QuessaMouseDropdownButton(Style style, QWidget *parent) : QWidget(parent), m_style(style)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    const bool stepper = style == Style::withStepper;
    m_background = stepper ? QStringLiteral("#111111") : QStringLiteral("#1F1F1F");
    m_border = stepper ? QStringLiteral("#2A2A2A") : QStringLiteral("#333333");
    m_radius = stepper ? 8 : 6;

    // Every part exists in every style; only the style's own are shown.
    valuePill = new QuessaMousePanelView(QStringLiteral("#262626"), {}, 6, this);
    valuePill->setAttribute(Qt::WA_TransparentForMouseEvents);
    valuePill->setVisible(style == Style::withValuePill);
    stepperBlock = new QuessaMousePanelView(QStringLiteral("#262626"), {}, 6, this);
    stepperBlock->setAttribute(Qt::WA_TransparentForMouseEvents);
    stepperBlock->setVisible(stepper);
    stepperDivider = new QuessaMousePanelView(QStringLiteral("#333333"), {}, 0, this);
    stepperDivider->setAttribute(Qt::WA_TransparentForMouseEvents);
    stepperDivider->hide();
    titleLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, this);
    upButton = makeQuessaMouseSymbolButton(QStringLiteral("chevron.up"), QStringLiteral("#CCCCCC"), 10, this);
    downButton = makeQuessaMouseSymbolButton(QStringLiteral("chevron.down"), QStringLiteral("#CCCCCC"), 10, this);
    upButton->setVisible(stepper);
    downButton->setVisible(stepper);
    // The arrows are wired in the stepper style alone; elsewhere they exist but stay hidden.
    if (stepper) {
        connect(upButton, &QPushButton::clicked, this, [this] { stepUp(); });
        connect(downButton, &QPushButton::clicked, this, [this] { stepDown(); });
    }
    chevronBox = new QuessaMousePanelView(QStringLiteral("#262626"), {}, 6, this);
    chevronBox->setAttribute(Qt::WA_TransparentForMouseEvents);
    chevronView = new KSymbolView(QStringLiteral("chevron.down"), colorFromHexString(QStringLiteral("#BDBDBD")), chevronBox);
    chevronBox->setVisible(style == Style::withChevron);
    const QSize size = preferredSize();
    resize(size);
    // Called directly because Qt holds back the resize event of a widget that is not yet shown,
    // and the parts need their places now.
    setupConstraints(style == Style::withValuePill, size.height());
    const auto name = [this] {
        upButton->setAccessibleName(L(QStringLiteral("增加")));
        downButton->setAccessibleName(L(QStringLiteral("减少")));
    };
    name();
    // The names are set once above and again at each language change. Passing this as context ends
    // the connection when the button is destroyed.
    connect(Localizer::instance(), &Localizer::languageChanged, this, name);
}

QSize QuessaMouseDropdownButton::preferredSize() const
{
    return m_style == Style::withStepper ? QSize(100, 30) : QSize(130, 32);
}

// Places the parts of every style, hidden ones included. At 130 x 32 the divider falls at 109, the
// title runs from 10 to 103 and the chevron box starts at 104. At 100 x 30 the arrows start at 80,
// each 15 high.
void QuessaMouseDropdownButton::setupConstraints(bool showsValue, int h)
{
    const int w = width();
    const int dividerX = w - 20 - 1;
    titleLabel->setGeometry(10, 0, std::max(0, dividerX - 6 - 10), h);
    if (showsValue) {
        const int textW = std::min(titleLabel->sizeHint().width(), titleLabel->width());
        // The pill hugs the text, not the label: 6 more on either side and 3 above and below. Text
        // wider than the label is capped at the label's width.
        valuePill->setGeometry(10 - 6, (h - titleLabel->sizeHint().height()) / 2 - 3, textW + 12,
                               titleLabel->sizeHint().height() + 6);
    }
    stepperDivider->setGeometry(dividerX, (h - 14) / 2, 1, 14);
    stepperBlock->setGeometry(w - 2 - 20, 2, 20, h - 4);
    upButton->setGeometry(w - 20, 0, 20, h / 2);
    downButton->setGeometry(w - 20, h - h / 2, 20, h / 2);
    chevronBox->setGeometry(w - 4 - 22, 4, 22, h - 8);
    chevronView->setGeometry((22 - 10) / 2, (h - 8 - 10) / 2, 10, 10);
}

void QuessaMouseDropdownButton::resizeEvent(QResizeEvent *event)
{
    setupConstraints(m_style == Style::withValuePill, height());
    QWidget::resizeEvent(event);
}

// Shows the entry at index, clamped to the list: with three titles, 7 selects the last and -1 the
// first. With no titles nothing changes and nobody is called. With notify set it calls onTapped,
// the same callback a press uses, after the new choice is in place.
void QuessaMouseDropdownButton::select(int index, bool notify)
{
    if (titles.isEmpty())
        return;
    selectedIndex = std::clamp(index, 0, int(titles.size()) - 1);
    titleLabel->setText(titles[selectedIndex]);
    setAccessibleName(titles[selectedIndex]);
    if (m_style == Style::withValuePill)
        setupConstraints(true, height());
    if (notify && onTapped)
        onTapped(this);
}

void QuessaMouseDropdownButton::step(int delta)
{
    if (titles.isEmpty())
        return;
    const int target = std::clamp(selectedIndex + delta, 0, int(titles.size()) - 1);
    // At either end of the list the step is dropped, so onStep hears only of real changes.
    if (target == selectedIndex)
        return;
    // Selected without notifying, since onTapped would look like a press on the dropdown. onStep
    // receives the direction, not the index; selectedIndex is already updated by then.
    select(target, false);
    if (onStep)
        onStep(delta);
}

void QuessaMouseDropdownButton::stepUp() { step(+1); }

void QuessaMouseDropdownButton::stepDown() { step(-1); }

void QuessaMouseDropdownButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(hasFocus() ? colorFromHexString(QStringLiteral("#2FA8C8")) : colorFromHexString(m_border), 1));
    p.setBrush(colorFromHexString(m_background));
    // The half-pixel inset keeps the 1-wide border wholly inside the widget; on the edge itself,
    // half of it would be cut off.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
}

void QuessaMouseDropdownButton::mousePressEvent(QMouseEvent *event)
{
    // Presses on visible arrows went to them; everything else is the
    // dropdown's.
    event->accept();
    // The mouse button is not checked, so a right press counts like a left one.
    if (onTapped)
        onTapped(this);
}

void QuessaMouseDropdownButton::keyPressEvent(QKeyEvent *event)
{
    if (isQuessaMouseActivationKey(event->key())) {
        if (onTapped)
            onTapped(this);
        return;
    }
    // In the other styles Up and Down fall through to the base class, which ignores them so that a
    // parent can use them.
    if (m_style == Style::withStepper && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        event->key() == Qt::Key_Up ? stepUp() : stepDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

QuessaMouseSettingRowView::QuessaMouseSettingRowView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    titleLabel = makeQuessaMouseLabel(QString(), 13, QStringLiteral("#CCCCCC"), QFont::Normal, this);
}

void QuessaMouseSettingRowView::resizeEvent(QResizeEvent *event)
{
    const int h = titleLabel->sizeHint().height();
    titleLabel->setGeometry(24, (height() - h) / 2, std::max(0, width() - 24 - 12), h);
    // The accessible name is copied from the label as it reads at this resize.
    setAccessibleName(titleLabel->text());
    QWidget::resizeEvent(event);
}

void QuessaMouseSettingRowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), colorFromHexString(QStringLiteral("#1B1B1B")));
    if (hasFocus()) {
        p.setPen(QPen(colorFromHexString(QStringLiteral("#2FA8C8")), 1));
        // A 1-wide drawRect() covers one pixel more than the rectangle's size, so without the -1
        // the right and bottom edges would fall outside the row.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void QuessaMouseSettingRowView::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (onClick)
        onClick();
}

void QuessaMouseSettingRowView::keyPressEvent(QKeyEvent *event)
{
    // Activation keys do the same as a press and are used up here even when no callback is set;
    // other keys go on to the base class.
    if (isQuessaMouseActivationKey(event->key())) {
        if (onClick)
            onClick();
        return;
    }
    QWidget::keyPressEvent(event);
}
