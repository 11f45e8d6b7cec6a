/*
 * Lets the user pick lit keys on a controller picture and shows each key's LED colour as a ring.
 * Button clicks, box drags and the keyboard's Command key all edit the one list chooseKey, after
 * which refreshSelection redraws the rings and report tells the owner. Colours live apart in
 * keyColors, so changing the pick never loses them. Showing the view swaps its own handler into
 * KeyManager, and hiding or destroying it puts the earlier one back. Buttons are children of the
 * picture, so their frames need shifting before they are compared with positions in the view.
 */
#include "models/plinket_pro/PlinketProLightDownView.h"

#include "device/GamepadManager.h"
#include "device/SDeviceType.h"
#include "keyboard/KeyTracking.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QShowEvent>

#include <algorithm>
#include <utility>

namespace {

// In pixels; int() cuts the height to 346, so with the top at 24 the picture ends at 370.
constexpr QSizeF kPlinketProLightPicture(516, 346.6);
constexpr int kPlinketProLightPictureTop = 24;
// Moves the picture left of the view's centre.
constexpr int kPictureShift = -80;
// The hint below the picture: its usual distance and height.
constexpr int kPlinketProTipsGap = 19;
constexpr int kPlinketProTipsHeight = 40;

int plinketProLightPictureBottom() { return kPlinketProLightPictureTop + int(kPlinketProLightPicture.height()); }

using PK = PlinketProKeyType;

// Touching edges count: a box that reaches a button's edge picks it.
bool touches(const QRectF &a, const QRectF &b)
{
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}

// The key handler a lighting picture installs; told apart from every
// other handler by its type.
struct PlinketProCommandKeyHandler {
    QPointer<PlinketProLightDownView> view;
    void operator()(int key, int, bool pressed) const
    {
        if (view)
            view->commandKeyChanged(key, pressed);
    }
};

} // namespace

PlinketProLedButton::PlinketProLedButton(PlinketProKeyType key, QWidget *parent) : LightKeyButton(parent), m_key(key)
{
    plinketType = int(key);
    setObjectName(QStringLiteral("plinketProLed_%1").arg(int(key)));
    setAccessibleName(PlinketProKeys::layoutInfo(key).title);
    // Lets the button take focus by Tab as well as by click; without focus keyPressEvent would get
    // nothing.
    setFocusPolicy(Qt::StrongFocus);
}

void PlinketProLedButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return LightKeyButton::mousePressEvent(event);
    // Accepting keeps the press from travelling up to the view, where a press begins a selection
    // box.
    event->accept();
    if (pickHandle)
        pickHandle(m_key, event->modifiers().testFlag(Qt::ControlModifier));
}

void PlinketProLedButton::keyPressEvent(QKeyEvent *event)
{
    const int k = event->key();
    if (k != Qt::Key_Space && k != Qt::Key_Return && k != Qt::Key_Enter)
        return LightKeyButton::keyPressEvent(event);
    event->accept();
    // Auto-repeat is swallowed without a pick, because a held Space would otherwise toggle the key
    // on and off.
    if (pickHandle && !event->isAutoRepeat())
        pickHandle(m_key, event->modifiers().testFlag(Qt::ControlModifier));
}

// The numbers 0 to 12 follow the LED order, not the enum order: Key_P5 is 0 although it comes late
// in the enum. The 13 keys listed are exactly the shown keys that have a frame on the picture.
std::optional<int> PlinketProLightDownView::ledIndex(PlinketProKeyType key)
{
    switch (key) {
    case PK::Key_P5: return 0;
    case PK::Key_X: return 1;
    case PK::Key_A: return 2;
    case PK::Key_Up: return 3;
    case PK::Key_Left: return 4;
    case PK::Key_Y: return 5;
    case PK::Key_B: return 6;
    case PK::Key_Down: return 7;
    case PK::Key_R1: return 8;
    case PK::Key_R2: return 9;
    case PK::Key_Right: return 10;
    case PK::Key_L1: return 11;
    case PK::Key_L2: return 12;
    default: return std::nullopt;
    }
}

QList<PlinketProKeyType> PlinketProLightDownView::shownKeys()
{
    return PlinketProKeys::casesExcluding({PK::Key_P1, PK::Key_P2, PK::Key_P3, PK::Key_P4, PK::Key_Select, PK::Key_Start,
                                           PK::Key_L3, PK::Key_R3, PK::Key_ScreenShot});
}

QString PlinketProLightDownView::pictureName(int colourVariant, GamepadMode platform)
{
    // Any platform but switchMode gets the X picture, and any variant but 0 the white one: variant
    // 1 in switchMode gives "plinketPro_S_Home_white".
    QString name = platform == GamepadMode::switchMode ? QStringLiteral("plinketPro_S_Home")
                                                       : QStringLiteral("plinketPro_X_Home");
    return colourVariant == 0 ? name : name + QStringLiteral("_white");
}

PlinketProLightDownView::PlinketProLightDownView(QWidget *parent) : QWidget(parent)
{
    m_picture = new KImageView(this);
    // The picture holds the keys: a picture passes the pointer through, and
    // its children with it, so the keys would take no click; a press beside
    // them goes on to this view (a box).
    m_picture->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_tipsLb = new QLabel(this);
    // Needs both the picture and the label to exist. The text must also be set before the minimum
    // height is measured at the end of the constructor, as must font and word wrap.
    relabel();
    QFont f = m_tipsLb->font();
    f.setPixelSize(16);
    m_tipsLb->setFont(f);
    m_tipsLb->setStyleSheet(QStringLiteral("QLabel { color: #FFFFFF; background: transparent; }"));
    m_tipsLb->setAlignment(Qt::AlignCenter);
    m_tipsLb->setWordWrap(true);
    for (PK key : shownKeys()) {
        auto *b = new PlinketProLedButton(key, m_picture);
        const QRectF frame = PlinketProKeys::layoutInfo(key).frame;
        // Frames in the key table are relative to the picture, which is the button's parent, so
        // they are used unshifted.
        b->setGeometry(frame.toRect());
        b->setCornerRadius(frame.width() / 2);
        b->setBorder(0, Qt::transparent);
        // 12 of the 25 keys (Star, Home, Turbo, N and the stick directions) have an empty frame.
        // Their buttons exist but stay hidden, and the box selection skips them.
        b->setVisible(!frame.isEmpty());
        b->pickHandle = [this](PK k, bool multi) { keyClicked(k, multi); };
        m_buttons.append(b);
    }
    refreshPicture();
    setMinimumSize(700, plinketProLightPictureBottom() + m_tipsLb->heightForWidth(int(kPlinketProLightPicture.width())));
}

// Needed besides hideEvent, because a hide during QWidget's own destruction no longer reaches this
// class's override. At this point the QPointer in the handler still points to the view, so the
// ownership test works.
PlinketProLightDownView::~PlinketProLightDownView() { handKeyHandlerBack(); }

void PlinketProLightDownView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as on minimise and restore, and leave the
    // handler where it is.
    if (!event->spontaneous())
        takeKeyHandler();
}

void PlinketProLightDownView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (!event->spontaneous())
        handKeyHandlerBack();
}

void PlinketProLightDownView::takeKeyHandler()
{
    // Taking it twice would store the view's own handler as the previous one and lose the real
    // one.
    if (m_holdsKeyHandler)
        return;
    KeyManager &keys = KeyManager::shared();
    m_previousKeyHandler = std::exchange(keys.handlerKey, PlinketProCommandKeyHandler{this});
    m_holdsKeyHandler = true;
}

void PlinketProLightDownView::handKeyHandlerBack()
{
    // Clears the flag while testing it, so a hide followed by the destructor restores only once.
    if (!std::exchange(m_holdsKeyHandler, false))
        return;
    KeyManager &keys = KeyManager::shared();
    const auto *installed = keys.handlerKey.target<PlinketProCommandKeyHandler>();
    // target() is null when the installed handler has another type, and the view comparison
    // separates two lighting views. If someone else has taken over, their handler stays and the
    // saved one is dropped.
    if (installed && installed->view == this)
        keys.handlerKey = std::move(m_previousKeyHandler);
    m_previousKeyHandler = nullptr;
    // The key's release would no longer be reported here, so the held state must not outlast the
    // handler.
    m_pressCmdKey = false;
}

void PlinketProLightDownView::commandKeyChanged(int key, bool pressed)
{
    if (key != commandKey)
        return;
    m_pressCmdKey = pressed;
    // A release only updates the held state, and a press with nothing picked sends no report.
    if (!pressed || chooseKey.isEmpty())
        return;
    chooseKey.clear();
    refreshSelection();
    report();
}

int PlinketProLightDownView::tallestHeight() const { return plinketProLightPictureBottom() + kPlinketProTipsGap + kPlinketProTipsHeight; }

void PlinketProLightDownView::refreshPicture()
{
    // Reads edition and platform at the time of the call, so it has to be called again when either
    // changes.
    m_picture->setImageName(pictureName(SDeviceType::shared().currentNumber, GamepadManager::shared().currentPlatform));
}

PlinketProLedButton *PlinketProLightDownView::button(PlinketProKeyType key) const
{
    for (PlinketProLedButton *b : m_buttons)
        if (b->key() == key)
            return b;
    // Reached for keys without a button, such as Key_P1.
    return nullptr;
}

QRectF PlinketProLightDownView::buttonFrame(const PlinketProLedButton *b) const
{
    // Shifts the table frame by the picture's position: with the picture at (12, 24), Key_Y at
    // (305.6, 85) lies at (317.6, 109) in the view.
    const QRectF frame = PlinketProKeys::layoutInfo(b->key()).frame;
    return frame.translated(m_picture->pos());
}

void PlinketProLightDownView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutPicture();
}

void PlinketProLightDownView::layoutPicture()
{
    // A view 700 wide gives 350 - 80 - 258 = 12. Narrower views would go negative and are held at
    // 0.
    const int x = int(width() / 2.0 + kPictureShift - kPlinketProLightPicture.width() / 2);
    m_picture->setGeometry(std::max(0, x), kPlinketProLightPictureTop, int(kPlinketProLightPicture.width()), int(kPlinketProLightPicture.height()));
    // The hint below the picture, closer to it when the view is short.
    const int below = std::max(0, height() - plinketProLightPictureBottom());
    // The gap shrinks before the hint does: a height of 429 leaves 59 below the picture, so gap 19
    // and hint 40; at 420 the gap is 10, and at 400 it is 0 with the hint in what remains.
    const int gap = std::clamp(below - kPlinketProTipsHeight, 0, kPlinketProTipsGap);
    m_tipsLb->setGeometry(m_picture->x(), plinketProLightPictureBottom() + gap, m_picture->width(),
                          std::clamp(below - gap, m_tipsLb->heightForWidth(m_picture->width()), kPlinketProTipsHeight));
}

void PlinketProLightDownView::report()
{
    debugLog() << "LED keys picked:" << chooseKey.size();
    if (onSelectedKeysChanged)
        onSelectedKeysChanged(chooseKey);
}

void PlinketProLightDownView::keyClicked(PlinketProKeyType key, bool multi)
{
    if (multi) {
        // Added keys go to the end, so the list holds click order here, whereas a box yields
        // button order.
        if (chooseKey.contains(key))
            chooseKey.removeAll(key);
        else
            chooseKey.append(key);
    } else if (chooseKey == QList<PK>{key}) {
        // Only a lone pick of this key is cleared: with A and B picked, a plain click on A leaves
        // A, and a second click leaves none.
        chooseKey.clear();
    } else {
        chooseKey = {key};
    }
    refreshSelection();
    report();
}

void PlinketProLightDownView::refreshSelection()
{
    for (PlinketProLedButton *b : std::as_const(m_buttons)) {
        const bool picked = chooseKey.contains(b->key());
        b->setStatus(picked);
        // A key without a known colour gets a transparent ring, so being picked shows only through
        // the button's status.
        const QColor c = keyColors.value(int(b->key()), QColor(Qt::transparent));
        b->ringColor = c;
        b->setBorder(picked ? 4 : 2, c);
    }
}

void PlinketProLightDownView::applyKeyColors(const QHash<int, QColor> &colors)
{
    // Merges into the stored colours: keys absent from the argument keep the colour they had.
    for (auto it = colors.begin(); it != colors.end(); ++it)
        keyColors.insert(it.key(), it.value());
    for (PlinketProLedButton *b : std::as_const(m_buttons))
        if (keyColors.contains(int(b->key())))
            b->setRingColor(keyColors.value(int(b->key())));
}

void PlinketProLightDownView::setColor(const QColor &color, const std::optional<QList<PlinketProKeyType>> &keys)
{
    // No list and an empty list differ: without one every button and the default colour change,
    // with an empty one nothing does.
    if (!keys)
        currentRingColor = color;
    for (PlinketProLedButton *b : std::as_const(m_buttons)) {
        if (keys && !keys->contains(b->key()))
            continue;
        keyColors.insert(int(b->key()), color);
        b->setRingColor(color);
    }
}

void PlinketProLightDownView::selectKeysInDragRect()
{
    // Dragging up or left gives a negative size, which normalized() turns round: from (200, 150)
    // to (120, 90) becomes a box at (120, 90) of 80 by 60.
    const QRectF box = m_selectionRect.normalized();
    chooseKey.clear();
    for (PlinketProLedButton *b : std::as_const(m_buttons))
        if (!buttonFrame(b).isEmpty() && touches(box, buttonFrame(b)))
            chooseKey.append(b->key());
    refreshSelection();
}

void PlinketProLightDownView::mousePressEvent(QMouseEvent *event)
{
    const QPointF p = event->position();
    // A press the button itself did not take can still arrive here, and must not start a box on
    // top of a key.
    for (PlinketProLedButton *b : std::as_const(m_buttons))
        if (!buttonFrame(b).isEmpty() && buttonFrame(b).contains(p))
            return;
    m_selectionRect = QRectF(p, QSizeF(0, 0));
    m_selecting = true;
    update();
}

void PlinketProLightDownView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return;
    // The rectangle's origin stays at the press point, so the size alone follows the pointer. The
    // pick is updated live, but the owner hears of it only on release.
    m_selectionRect.setSize(QSizeF(event->position().x() - m_selectionRect.x(),
                                   event->position().y() - m_selectionRect.y()));
    selectKeysInDragRect();
    update();
}

void PlinketProLightDownView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selecting)
        return QWidget::mouseReleaseEvent(event);
    m_selecting = false;
    // Runs once more for a press without any move: the 0 by 0 box touches no button, so a click
    // beside the keys empties the pick.
    selectKeysInDragRect();
    update();
    report();
}

void PlinketProLightDownView::paintEvent(QPaintEvent *)
{
    if (!m_selecting)
        return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 1));
    p.drawRect(m_selectionRect.normalized());
}

// Sets only texts, so it can be called again after a language change without disturbing the pick
// or the colours.
void PlinketProLightDownView::relabel()
{
    m_picture->setAccessibleName(L(QStringLiteral("手柄图片")));
    m_tipsLb->setText(L(QStringLiteral("多选：按住 Command 点选，或鼠标框选")));
}
