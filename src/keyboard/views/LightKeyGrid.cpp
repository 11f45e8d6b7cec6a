/*
 * Turns mouse, keyboard and device key reports into a list of chosen keys shown over the keyboard
 * picture. A press records a start point; moves past the threshold turn it into a dragged band
 * that updates the choice live, and a release without a band counts as a click. Clicks, drags and
 * Space or Enter all end in choose(), the one place that stores a new list, repaints and tells the
 * callback. The modifier state comes from the device's reports as well as from Qt.
 */
#include "keyboard/views/LightKeyGrid.h"

#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
constexpr double dragThreshold = 4;
const QColor chosenBorder(0x80, 0xD5, 0xFF);
} // namespace

LightKeyGrid::LightKeyGrid(KeyLayoutTable table, int ledCount, QWidget *parent)
    : KeyLayoutPicture(table, ledCount, parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Move events then arrive only while a button is held, as plain hovering has no use here.
    setMouseTracking(false);
    setAccessibleName(L(QStringLiteral("灯光")));
    m_focusIndex = keyCount() > 0 ? 0 : -1;
    listenToKeyReports();
}

void LightKeyGrid::listenToKeyReports()
{
    // The handler sits in the shared KeyManager and can outlive this grid, so it holds a guarded
    // pointer that turns null when the grid is destroyed. Assigning the slot replaces whichever
    // handler was there, which is why a grid takes it again when shown.
    QPointer<LightKeyGrid> self(this);
    KeyManager::shared().handlerKey = [self](int key, int ms, bool pressed) {
        if (self)
            self->handleKeyReport(key, ms, pressed);
    };
}

void LightKeyGrid::handleKeyReport(int key, int, bool pressed)
{
    debugLog() << QStringLiteral("灯光按键: ") + QString::number(key);
    if (key == commandKeyIndex)
        m_pressCmdKey = pressed;
}

void LightKeyGrid::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    listenToKeyReports();
}

void LightKeyGrid::setLayoutTable(KeyLayoutTable table, int ledCount)
{
    // Setting the same table and LED count again must not cost the user the current choice.
    if (table == layoutTable() && ledCount == this->ledCount())
        return;
    m_chosen.clear();
    setTable(table, ledCount);
    m_focusIndex = keyCount() > 0 ? 0 : -1;
}

// Lists are compared in order, so the same keys in another order count as a change. The early
// return keeps a drag from calling the callback on every mouse move that meets no new key.
void LightKeyGrid::choose(QList<KeyConfig> keys)
{
    if (keys == m_chosen)
        return;
    m_chosen = std::move(keys);
    update();
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, m_chosen);
}

// Empties the choice without going through choose(), so the callback is not called.
void LightKeyGrid::clearChoice()
{
    m_chosen.clear();
    update();
}

void LightKeyGrid::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressAt = event->position();
    m_band.reset();
}

void LightKeyGrid::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressAt)
        return;
    const QPointF p = event->position();
    // The distance is the sum of both axes: 2 across and 1 down (3) is still a click, 2 and 2 (4)
    // starts a drag. Once a band exists the test is skipped, so the band can shrink back towards
    // its start.
    if (!m_band && (p - *m_pressAt).manhattanLength() < dragThreshold)
        return;
    // At least a point wide and high, so a flat drag still meets keys.
    m_band = QRectF(*m_pressAt, p).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    update();
    // The choice is exactly the keys under the rectangle: keys it meets
    // join (in grid order), keys it left go.
    QList<KeyConfig> next = m_chosen;
    // Working from the current list keeps the order of keys already chosen. With C chosen and a
    // band over A and C, the result is C, A.
    for (KeyConfig key : keys()) {
        if (keyRect(key).intersects(*m_band)) {
            if (!next.contains(key))
                next.append(key);
        } else {
            next.removeOne(key);
        }
    }
    choose(next);
}

bool LightKeyGrid::toggles(Qt::KeyboardModifiers mods) const
{
    return m_pressCmdKey || (mods & Qt::ControlModifier);
}

void LightKeyGrid::toggle(KeyConfig key)
{
    QList<KeyConfig> next = m_chosen;
    if (!next.removeOne(key))
        next.append(key);
    choose(next);
}

void LightKeyGrid::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressAt || event->button() != Qt::LeftButton)
        return;
    m_pressAt.reset();
    // The moves have already passed on the drag's choice. Going on to the click code would replace
    // it with the single key under the pointer.
    if (m_band) {
        m_band.reset();
        update();
        return;
    }
    // The key under the release point counts, not the one under the press. A release between keys
    // leaves the choice as it was.
    const auto key = keyAt(event->position());
    if (!key)
        return;
    if (toggles(event->modifiers()))
        toggle(*key);
    else
        choose({*key});
}

void LightKeyGrid::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys move the focus over the keys; Space or Enter chooses the
    // focused key (with Ctrl: adds or removes it).
    const int count = keyCount();
    // Without keys the modulo below would divide by zero.
    if (count == 0)
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_focusIndex = (m_focusIndex + 1) % count;
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        // Adding count first keeps the left operand from going negative: with 5 keys, index 0 goes
        // to (0 + 4) % 5 = 4.
        m_focusIndex = (m_focusIndex + count - 1) % count;
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const KeyConfig key = keyAtIndex(std::max(0, m_focusIndex));
        if (toggles(event->modifiers()))
            toggle(key);
        else
            choose({key});
        return;
    }
    default:
        QWidget::keyPressEvent(event);
    }
}

void LightKeyGrid::decorateKey(QPainter &p, int index, const QRectF &cap)
{
    if (m_chosen.contains(keyAtIndex(index))) {
        p.setPen(QPen(chosenBorder, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cap, 3, 3);
    }
    // The focus frame is inset by 2, so it stays visible inside the border of a key that is also
    // chosen.
    if (hasFocus() && index == m_focusIndex) {
        p.setPen(QPen(Qt::white, 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(cap.adjusted(2, 2, -2, -2), 2, 2);
    }
}

void LightKeyGrid::paintEvent(QPaintEvent *event)
{
    // The picture is painted first so that the translucent band lies over the keys.
    KeyLayoutPicture::paintEvent(event);
    if (!m_band)
        return;
    QPainter p(this);
    p.setPen(QPen(chosenBorder, 1, Qt::DashLine));
    p.setBrush(QColor(0x80, 0xD5, 0xFF, 40));
    p.drawRect(*m_band);
}
