/*
 * Shows the state of the key overlays through border and background changes, and paints the
 * caption box. The pointer entering or leaving sets the border; on the custom and round keys a
 * press sets the fill before the page's handler runs. A press leaves `status` alone: the page
 * selects a key through applyStatusSoon or by writing the field, and `status` then decides whether
 * the fill outlives the pointer. KShowView is independent of the keys and repaints when one of its
 * strings is set.
 */
#include "kit/KeyPictureButtons.h"

#include "kit/ColorUtils.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
const QColor kHover = QColor(0x80, 0xD5, 0xFF);
} // namespace

// --- KeyPictureButton -----------------------------------------------------------

KeyPictureButton::KeyPictureButton(QWidget *parent) : KLayerView(parent, true)
{
    setBackgroundColor(QColor(Qt::transparent));
    setAttribute(Qt::WA_NoMousePropagation);
    setMouseTracking(true);
}

QColor KeyPictureButton::pressFill()
{
    return withAlpha(kHover, 0.4);
}

void KeyPictureButton::setHoverBackground(bool on)
{
    setBackgroundColor(on ? pressFill() : QColor(Qt::transparent));
}

// `status` changes at once, while the fill waits for the event loop. Queued calls run in call
// order and carry their own `on`, so on followed by off within one turn ends with `status` false
// and a clear background.
void KeyPictureButton::applyStatusSoon(bool on)
{
    status = on;
    QPointer<KeyPictureButton> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, on] {
            if (self)
                self->setHoverBackground(on);
        },
        Qt::QueuedConnection);
}

void KeyPictureButton::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
// Qt delivers the second press of a quick pair as a double click; passing it to the subclass's
// press handler makes two fast clicks count as two.
void KeyPictureButton::mouseDoubleClickEvent(QMouseEvent *event) { mousePressEvent(event); }

// --- CustomButton ---------------------------------------------------------------

CustomButton::CustomButton(QWidget *parent) : KeyPictureButton(parent) {}

void CustomButton::enterEvent(QEnterEvent *)
{
    setBorder(2, kHover);
    setCornerRadius(hoverRadius());
    if (showHandle)
        showHandle(type, true);
}

void CustomButton::leaveEvent(QEvent *)
{
    setBorder(0, Qt::transparent);
    setCornerRadius(restRadius());
    // A press fill survives the release and is cleared here, unless the key is selected by now.
    if (!status)
        setBackgroundColor(QColor(Qt::transparent));
    if (showHandle)
        showHandle(type, false);
}

void CustomButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // Set before the handler runs, so a fill applied by the handler is the one that stays.
    setBackgroundColor(pressFill());
    if (clickHandle)
        clickHandle(type);
}

KNorrowKBCustomButton::KNorrowKBCustomButton(QWidget *parent) : CustomButton(parent)
{
    // The rest radius is otherwise applied on leave; this gives the key its radius before the
    // first hover.
    setCornerRadius(1);
}

// --- KCricleButton --------------------------------------------------------------

KCricleButton::KCricleButton(QWidget *parent) : KeyPictureButton(parent) {}

void KCricleButton::paintEvent(QPaintEvent *event)
{
    // Taking half the current height at each paint keeps the key round after a resize: 40 high
    // gives radius 20.
    setCornerRadius(height() / 2.0);
    KeyPictureButton::paintEvent(event);
}

void KCricleButton::enterEvent(QEnterEvent *) { setBorder(3, kHover); }

void KCricleButton::leaveEvent(QEvent *)
{
    setBorder(0, Qt::transparent);
    if (!status)
        setBackgroundColor(QColor(Qt::transparent));
}

void KCricleButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    setBackgroundColor(pressFill());
    if (abxyclickHandle)
        abxyclickHandle(abxytype);
}

// --- LightKeyButton -------------------------------------------------------------

LightKeyButton::LightKeyButton(QWidget *parent) : KeyPictureButton(parent) {}

void LightKeyButton::setRingColor(const QColor &color)
{
    ringColor = color;
    setBorder(borderWidth(), color);
}

void LightKeyButton::setBackgroundHex(const QString &hex)
{
    // Shares the background with the selection fill, so a setStatus still queued replaces this
    // colour when it runs.
    setBackgroundColor(colorFromHexString(hex, 1.0));
}

// Ring widths: 4 while selected, otherwise 3 under the pointer and 2 after it leaves. `status` is
// read when the event arrives.
void LightKeyButton::enterEvent(QEnterEvent *) { setBorder(status ? 4 : 3, ringColor); }
void LightKeyButton::leaveEvent(QEvent *) { setBorder(status ? 4 : 2, ringColor); }

void LightKeyButton::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    // The first handler may delete this key, so the guarded pointer is tested before the second
    // handler is read.
    QPointer<LightKeyButton> self(this);
    if (clickHandle)
        clickHandle(type);
    if (self && plinketClickHandle)
        plinketClickHandle(plinketType);
}

// --- KShowView ------------------------------------------------------------------

KShowView::KShowView(QWidget *parent) : QWidget(parent)
{
    m_paraStyle.setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_paraStyle.setWrapMode(QTextOption::WordWrap);
    // Letting the pointer through keeps a key below from getting a leave event when the caption
    // appears over it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(152, 46);
}

void KShowView::setUpString(const QString &s)
{
    m_up = s;
    update();
}

void KShowView::setDownString(const QString &s)
{
    m_down = s;
    update();
}

// With a lower line, the upper one spans y 4 to 24 and the lower 22 to 42. Alone, at the initial
// height of 46, it starts at (46 - 24) / 2 = 11.
QRectF KShowView::upperRect() const
{
    if (!m_down.isEmpty())
        return {0, 4, double(width()), 20};
    return {0, (height() - 24) / 2.0, double(width()), 20};
}

QRectF KShowView::lowerRect() const
{
    return {0, 22, double(width()), 20};
}

void KShowView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(rect(), 4, 4);
    p.fillPath(box, withAlpha(colorFromHexString(QStringLiteral("#296785")), 0.9));
    p.setClipPath(box);
    p.setPen(Qt::white);
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.drawText(upperRect(), m_up, m_paraStyle);
    if (!m_down.isEmpty()) {
        f.setPixelSize(16);
        p.setFont(f);
        p.drawText(lowerRect(), m_down, m_paraStyle);
    }
}
