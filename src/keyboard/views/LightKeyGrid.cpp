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
constexpr double margin = 6;
constexpr double dragThreshold = 4;
const QColor unlit(0x2A, 0x2A, 0x2A);
const QColor chosenBorder(0x80, 0xD5, 0xFF);
} // namespace

LightKeyGrid::LightKeyGrid(KeyLayoutTable table, int ledCount, QWidget *parent)
    : QWidget(parent), m_table(table), m_ledCount(ledCount)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(false);
    setAccessibleName(L(QStringLiteral("灯光")));
    rebuild();
    listenToKeyReports();
}

void LightKeyGrid::listenToKeyReports()
{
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

KeyLayoutTable LightKeyGrid::positionTable() const
{
    switch (m_table) {
    case KeyLayoutTable::UK:
    case KeyLayoutTable::German:
    case KeyLayoutTable::French:
    case KeyLayoutTable::Spanish:
        return KeyLayoutTable::UK;
    default:
        return m_table;
    }
}

void LightKeyGrid::setLayoutTable(KeyLayoutTable table, int ledCount)
{
    if (table == m_table && ledCount == m_ledCount)
        return;
    m_table = table;
    m_ledCount = ledCount;
    m_chosen.clear();
    rebuild();
}

void LightKeyGrid::rebuild()
{
    m_keys.clear();
    m_bounds = {};
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto key = keyConfigAt(i);
        if (!key)
            continue;
        KeyLayoutInfo info = keyLayoutInfoAt(m_table, i);
        info.position = keyLayoutInfoAt(positionTable(), i).position;
        // Keys without a frame, or without an LED on this keyboard, and the
        // accessory pad keys have no place on the light grid.
        if (info.frame.isNull() || info.frame.width <= 0 || info.frame.height <= 0
            || ledsOf(*key, info, m_ledCount).isEmpty()
            || (i >= keyIndex(KeyConfig::k_SuperA_P1) && i <= keyIndex(KeyConfig::k_SuperY_P2)))
            continue;
        m_keys.append({*key, info, Qt::black});
        m_bounds |= QRectF(info.frame.x, info.frame.y, info.frame.width, info.frame.height);
    }
    m_focusIndex = m_keys.isEmpty() ? -1 : 0;
    update();
}

QList<int> LightKeyGrid::ledsOf(KeyConfig key, const KeyLayoutInfo &info, int ledCount)
{
    const int count = key == KeyConfig::k_SpaceBar ? spaceBarLeds : 1;
    if (info.position < 0 || info.position + count > ledCount)
        return {};
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(info.position + i);
    return out;
}

void LightKeyGrid::reloadKeyColors(const QByteArray &colors)
{
    if (colors.size() != colourDataLength())
        return;
    for (Key &k : m_keys) {
        const QList<int> leds = ledsOf(k.key, k.info, m_ledCount);
        const qsizetype at = leds.isEmpty() ? -1 : 3 * qsizetype(leds.first());
        k.color = at < 0 ? QColor(Qt::black) : QColor(quint8(colors.at(at)), quint8(colors.at(at + 1)), quint8(colors.at(at + 2)));
    }
    update();
}

QColor LightKeyGrid::keyColor(KeyConfig key) const
{
    for (const Key &k : m_keys)
        if (k.key == key)
            return k.color;
    return {};
}

QString LightKeyGrid::keyColorText(KeyConfig key) const
{
    const QColor c = keyColor(key);
    if (!c.isValid())
        return {};
    return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
}

QList<KeyConfig> LightKeyGrid::keys() const
{
    QList<KeyConfig> out;
    for (const Key &k : m_keys)
        out.append(k.key);
    return out;
}

QTransform LightKeyGrid::toWidget() const
{
    if (m_bounds.isEmpty())
        return {};
    const double sx = (width() - 2 * margin) / m_bounds.width();
    const double sy = (height() - 2 * margin) / m_bounds.height();
    const double s = std::max(0.01, std::min(sx, sy));
    const double dx = (width() - s * m_bounds.width()) / 2 - s * m_bounds.x();
    const double dy = (height() - s * m_bounds.height()) / 2 - s * m_bounds.y();
    return QTransform(s, 0, 0, s, dx, dy);
}

QRectF LightKeyGrid::keyRect(KeyConfig key) const
{
    for (const Key &k : m_keys)
        if (k.key == key)
            return toWidget().mapRect(QRectF(k.info.frame.x, k.info.frame.y, k.info.frame.width, k.info.frame.height));
    return {};
}

std::optional<KeyConfig> LightKeyGrid::keyAt(QPointF p) const
{
    for (const Key &k : m_keys)
        if (keyRect(k.key).contains(p))
            return k.key;
    return std::nullopt;
}

void LightKeyGrid::choose(QList<KeyConfig> keys)
{
    if (keys == m_chosen)
        return;
    m_chosen = std::move(keys);
    update();
    KeyboardCallbacks::call(KeyboardCallbacks::lightKeysChosenHandler, m_chosen);
}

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
    if (!m_band && (p - *m_pressAt).manhattanLength() < dragThreshold)
        return;
    // At least a point wide and high, so a flat drag still meets keys.
    m_band = QRectF(*m_pressAt, p).normalized().adjusted(-0.5, -0.5, 0.5, 0.5);
    update();
    // The choice is exactly the keys under the rectangle: keys it meets
    // join (in grid order), keys it left go.
    QList<KeyConfig> next = m_chosen;
    for (const Key &k : std::as_const(m_keys)) {
        if (keyRect(k.key).intersects(*m_band)) {
            if (!next.contains(k.key))
                next.append(k.key);
        } else {
            next.removeOne(k.key);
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
    if (m_band) {
        m_band.reset();
        update();
        return;
    }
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
    if (m_keys.isEmpty())
        return QWidget::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        m_focusIndex = int((m_focusIndex + 1) % m_keys.size());
        update();
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        m_focusIndex = int((m_focusIndex + m_keys.size() - 1) % m_keys.size());
        update();
        return;
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        const KeyConfig key = m_keys.at(std::max(0, m_focusIndex)).key;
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

void LightKeyGrid::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font = p.font();
    font.setPixelSize(9);
    p.setFont(font);
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key &k = m_keys.at(i);
        const QRectF r = keyRect(k.key).adjusted(1, 1, -1, -1);
        const bool chosen = m_chosen.contains(k.key);
        p.setPen(chosen ? QPen(chosenBorder, 2) : QPen(QColor(0x44, 0x44, 0x44), 1));
        // An unlit key is drawn dark grey, so its outline and legend stay
        // readable on the black page.
        p.setBrush(k.color == Qt::black ? unlit : k.color);
        p.drawRoundedRect(r, 3, 3);
        if (hasFocus() && i == m_focusIndex) {
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(r.adjusted(2, 2, -2, -2), 2, 2);
        }
        const bool light = k.color != Qt::black && k.color.lightnessF() > 0.6;
        p.setPen(light ? Qt::black : Qt::white);
        QString legend = k.info.label;
        legend.replace(QStringLiteral("VV"), QStringLiteral("\n"));
        p.drawText(r, Qt::AlignCenter, legend);
    }
    if (m_band) {
        p.setPen(QPen(chosenBorder, 1, Qt::DashLine));
        p.setBrush(QColor(0x80, 0xD5, 0xFF, 40));
        p.drawRect(*m_band);
    }
}
