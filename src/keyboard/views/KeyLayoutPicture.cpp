/*
 * Turns a layout table into a scalable picture of a keyboard and paints it. rebuild() filters the
 * table into m_keys and the bounds around their frames, both in layout points, and starts every
 * key black. toWidget() derives scale and offset from those bounds and the widget's current size;
 * painting and hit testing both go through it, so a resize leaves no stored geometry to update.
 * Colours arrive afterwards, as LED data or as one colour for all keys, and last until the next
 * rebuild.
 */
#include "keyboard/views/KeyLayoutPicture.h"

#include "keyboard/KeyCatalogue.h"
#include "keyboard/views/KeyboardKeyPicture.h"
#include "platform/Localizer.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

#include <cmath>

namespace {
// In widget pixels, on each side. The body is drawn 4.5 beyond the keys and its pen adds another
// 0.5, so 5 of these 6 are used.
constexpr double pictureMargin = 6;
// Below this many widget pixels a legend's letters are too small to read.
constexpr double smallestReadableLegend = 7;
const QColor unlitCap(0x2A, 0x2A, 0x2A);
const QColor capOutline(0x44, 0x44, 0x44);

bool isHan(QChar c) { return c.script() == QChar::Script_Han; }

qreal widestLine(const QFontMetricsF &fm, const QString &text)
{
    qreal w = 0;
    for (const QString &line : text.split(u'\n'))
        w = std::max(w, fm.horizontalAdvance(line));
    return w;
}

// `text` with a line break wherever Chinese characters meet others.
QString breakAtScriptChanges(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A space or line break on either side already separates the two characters, so nothing is
        // added there.
        if (i > 0 && !c.isSpace() && !text.at(i - 1).isSpace() && c != u'\n' && text.at(i - 1) != u'\n'
            && isHan(c) != isHan(text.at(i - 1)))
            out += u'\n';
        out += c;
    }
    return out;
}

QString legendLines(const KeyLayoutInfo &info)
{
    QString legend = info.label;
    legend.replace(QStringLiteral("VV"), QStringLiteral("\n"));
    return legend;
}
} // namespace

KeyLayoutPicture::KeyLayoutPicture(KeyLayoutTable table, int ledCount, QWidget *parent)
    : QWidget(parent), m_table(table), m_ledCount(ledCount)
{
    rebuild();
    // The legends are looked up as they are drawn: a language switch
    // redraws them in the new language.
    connect(Localizer::instance(), &Localizer::languageChanged, this, qOverload<>(&QWidget::update));
}

// Every call rebuilds, even with unchanged arguments, so the keys turn black and their colours
// have to be loaded again afterwards.
void KeyLayoutPicture::setTable(KeyLayoutTable table, int ledCount)
{
    m_table = table;
    m_ledCount = ledCount;
    rebuild();
}

void KeyLayoutPicture::rebuild()
{
    m_keys.clear();
    // Uniting with a null rectangle yields the other one, so the first frame sets the bounds by
    // itself and the origin is not pulled in.
    m_bounds = {};
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto key = keyConfigAt(i);
        if (!key)
            continue;
        const KeyLayoutInfo info = keyLayoutInfoAt(m_table, i);
        // Keys without a frame, or without an LED on this keyboard, and the
        // accessory pad keys have no place on the picture.
        if (info.frame.isNull() || info.frame.width <= 0 || info.frame.height <= 0
            || ledsOf(*key, info, m_ledCount).isEmpty()
            || (i >= keyIndex(KeyConfig::k_SuperA_P1) && i <= keyIndex(KeyConfig::k_SuperY_P2)))
            continue;
        m_keys.append({*key, info, Qt::black});
        m_bounds |= QRectF(info.frame.x, info.frame.y, info.frame.width, info.frame.height);
    }
    update();
}

QList<int> KeyLayoutPicture::ledsOf(KeyConfig key) const
{
    for (const Key &k : m_keys)
        if (k.key == key)
            return ledsOf(key, k.info, m_ledCount);
    return {};
}

QList<int> KeyLayoutPicture::ledsOf(KeyConfig key, const KeyLayoutInfo &info, int ledCount)
{
    // A key gets all its LEDs or none: with 100 LEDs, a space bar at position 95 lights 95 to 99,
    // while one at 96 would need LED 100 and gets an empty list.
    const int count = key == KeyConfig::k_SpaceBar ? spaceBarLeds : 1;
    if (info.position < 0 || info.position + count > ledCount)
        return {};
    QList<int> out;
    for (int i = 0; i < count; ++i)
        out.append(info.position + i);
    return out;
}

void KeyLayoutPicture::reloadKeyColors(const QByteArray &colors)
{
    if (colors.size() != colourDataLength())
        return;
    for (Key &k : m_keys) {
        const QList<int> leds = ledsOf(k.key, k.info, m_ledCount);
        // The first LED stands for the whole key, so the space bar shows one of its five. LED 10
        // reads bytes 30 to 32; the length check above and the range check in ledsOf() keep the
        // last index inside the array.
        const qsizetype at = leds.isEmpty() ? -1 : 3 * qsizetype(leds.first());
        // char may be signed: without the casts a byte of 0xFF could arrive as -1, outside
        // QColor's range of 0 to 255.
        k.color = at < 0 ? QColor(Qt::black) : QColor(quint8(colors.at(at)), quint8(colors.at(at + 1)), quint8(colors.at(at + 2)));
    }
    update();
}

void KeyLayoutPicture::setAllKeysColor(const QColor &color)
{
    for (Key &k : m_keys)
        k.color = color;
    update();
}

QColor KeyLayoutPicture::keyColor(KeyConfig key) const
{
    for (const Key &k : m_keys)
        if (k.key == key)
            return k.color;
    return {};
}

QString KeyLayoutPicture::keyColorText(KeyConfig key) const
{
    const QColor c = keyColor(key);
    if (!c.isValid())
        return {};
    return QString::asprintf("#%02x%02x%02x", c.red(), c.green(), c.blue());
}

QList<KeyConfig> KeyLayoutPicture::keys() const
{
    QList<KeyConfig> out;
    for (const Key &k : m_keys)
        out.append(k.key);
    return out;
}

// The smaller scale wins and the spare room is split evenly. Bounds of 500 x 200 at (10, 20) in a
// 700 x 260 widget give 1.376 and 1.24, so 1.24 is used; dx is 40 - 12.4 = 27.6, which puts the
// left edge at 40 and the top at 6.
QTransform KeyLayoutPicture::toWidget() const
{
    if (m_bounds.isEmpty())
        return {};
    const double sx = (width() - 2 * pictureMargin) / m_bounds.width();
    const double sy = (height() - 2 * pictureMargin) / m_bounds.height();
    // In a widget smaller than its margins the scale would be zero or negative, which would
    // collapse or mirror the picture.
    const double s = std::max(0.01, std::min(sx, sy));
    const double dx = (width() - s * m_bounds.width()) / 2 - s * m_bounds.x();
    const double dy = (height() - s * m_bounds.height()) / 2 - s * m_bounds.y();
    return QTransform(s, 0, 0, s, dx, dy);
}

// Finds the height at which both scales in toWidget() agree: bounds of 500 x 200 at width 612 give
// 600 * 200 / 500 + 12 = 252, a scale of 1.2 either way.
int KeyLayoutPicture::heightForWidth(int width) const
{
    if (m_bounds.isEmpty())
        return 0;
    return int(std::ceil((width - 2 * pictureMargin) * m_bounds.height() / m_bounds.width() + 2 * pictureMargin));
}

QRectF KeyLayoutPicture::keyRect(KeyConfig key) const
{
    for (const Key &k : m_keys)
        if (k.key == key)
            return toWidget().mapRect(QRectF(k.info.frame.x, k.info.frame.y, k.info.frame.width, k.info.frame.height));
    return {};
}

// Tests the full frame, not the slightly smaller cap that is drawn. On an edge two keys share, the
// one earlier in m_keys is found.
std::optional<KeyConfig> KeyLayoutPicture::keyAt(QPointF p) const
{
    for (const Key &k : m_keys)
        if (keyRect(k.key).contains(p))
            return k.key;
    return std::nullopt;
}

bool KeyLayoutPicture::drawsLegends() const
{
    return toWidget().m11() * legendPixelSize >= smallestReadableLegend;
}

std::optional<KeyLayoutPicture::DrawnLegend> KeyLayoutPicture::legendOf(KeyConfig key) const
{
    for (const Key &k : m_keys) {
        if (k.key != key)
            continue;
        QFont font = this->font();
        font.setPixelSize(legendPixelSize);
        const QRectF box = keyLegendBox(k.info.frame);
        // The legend of the language shown (the stored one was taken when
        // the keys were placed).
        QString legend = legendLines(keyLayoutInfo(m_table, key));
        QSizeF room = box.size();
        if (std::any_of(legend.begin(), legend.end(), isHan)) {
            // A Chinese legend too wide for its key breaks where its
            // Chinese meets other characters ("超级按键" over "2"), then is
            // drawn smaller: a break between its characters would split a
            // word ("超级按" over "键2").
            const QFontMetricsF fm(font);
            if (widestLine(fm, legend) > room.width()) {
                const QString broken = breakAtScriptChanges(legend);
                if (fm.lineSpacing() * (broken.count(u'\n') + 1) <= room.height())
                    legend = broken;
            }
            // Leaves height for just the lines the legend has now, so that fitting has no room to
            // add another line at full size.
            room.setHeight(std::min(room.height(), fm.lineSpacing() * (legend.count(u'\n') + 1)));
        }
        const KeyLegend fitted = fitKeyLegend(legend, font, room);
        return DrawnLegend{box, fitted.text, fitted.font};
    }
    return std::nullopt;
}

void KeyLayoutPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QTransform layout = toWidget();
    const bool legends = drawsLegends();
    if (!m_bounds.isEmpty()) {
        // The keyboard's body behind its keys.
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        p.setBrush(QColor(0x1C, 0x1C, 0x1C));
        p.drawRoundedRect(layout.mapRect(m_bounds).adjusted(-4.5, -4.5, 4.5, 4.5), 6, 6);
    }
    for (int i = 0; i < m_keys.size(); ++i) {
        const Key &k = m_keys.at(i);
        const QRectF cap = keyRect(k.key).adjusted(1, 1, -1, -1);
        const bool unlit = k.color == Qt::black;
        p.setPen(QPen(capOutline, 1));
        // An unlit key is drawn dark grey, so its outline and legend stay
        // readable on the black page.
        p.setBrush(unlit ? unlitCap : k.color);
        p.drawRoundedRect(cap, 3, 3);
        if (legends) {
            if (const auto legend = legendOf(k.key)) {
                p.save();
                // Box and font are in layout points, so the painter is scaled for the text;
                // restore() brings back widget coordinates for decorateKey() and the next cap.
                p.setTransform(layout, true);
                p.setFont(legend->font);
                p.setPen(!unlit && k.color.lightnessF() > 0.6 ? Qt::black : Qt::white);
                p.drawText(legend->box, Qt::AlignCenter, legend->text);
                p.restore();
            }
        }
        decorateKey(p, i, cap);
    }
}
