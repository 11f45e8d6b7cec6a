#pragma once

#include "keyboard/KeyLayouts.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QTransform>
#include <QWidget>

#include <optional>

class QPainter;

// A keyboard drawn from its layout table: its body and every key that has
// a frame and an LED on the keyboard, at its frame scaled to the widget (the
// whole keyboard kept in proportion and centred), each cap filled with the
// colour of its LED and its legend fitted inside the cap (broken at its
// spaces, Chinese between characters, or drawn smaller; never cut). A
// widget too small for legends a person could read draws the caps alone.
//
// The LED of a key is its position in the picture's table, the number of
// the place the key stands in (the French M stands where the UK ";" does and
// has its LED); the space bar owns five LEDs from its position on; a key
// whose LEDs lie past the last LED (an absent key, position 1000) is not
// drawn, nor are the accessory pad keys. The table is the one the
// keyboard's other pictures read, so every picture of one keyboard shows
// the same keys in the same places.
class KeyLayoutPicture : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spaceBarLeds = 5;
    // The legends' size in layout points (a key is about 33 points wide).
    static constexpr int legendPixelSize = 9;

    KeyLayoutPicture(KeyLayoutTable table, int ledCount, QWidget *parent = nullptr);

    KeyLayoutTable layoutTable() const { return m_table; }
    int ledCount() const { return m_ledCount; }

    // The colour array, 3 bytes (red, green, blue) per LED: exactly
    // colourDataLength() bytes, else it is ignored and the keys keep their
    // colours. An LED of 0, 0, 0 is unlit (black).
    void reloadKeyColors(const QByteArray &colors);
    int colourDataLength() const { return 3 * m_ledCount; }
    // Every key in one colour (black: unlit).
    void setAllKeysColor(const QColor &color);
    QColor keyColor(KeyConfig key) const;
    // The key's colour as "#rrggbb" (lower case; "#000000" unlit), empty for
    // a key not drawn.
    QString keyColorText(KeyConfig key) const;

    // The keys drawn, in catalogue order, and where (widget coordinates).
    QList<KeyConfig> keys() const;
    QRectF keyRect(KeyConfig key) const;
    // A key's legend as drawn, in layout points: the box it is drawn in
    // and its lines and font; nothing for a key not drawn.
    struct DrawnLegend {
        QRectF box;
        QString text;
        QFont font;
    };
    std::optional<DrawnLegend> legendOf(KeyConfig key) const;
    // Whether the legends are drawn at the widget's size.
    bool drawsLegends() const;
    // Layout points to widget coordinates.
    QTransform toWidget() const;

    // The LEDs a key drawn here lights (none for a key not drawn): what a
    // colour given to the key is written to.
    QList<int> ledsOf(KeyConfig key) const;
    // The LEDs a key lights in a table with `ledCount` LEDs.
    static QList<int> ledsOf(KeyConfig key, const KeyLayoutInfo &info, int ledCount);

    QSize sizeHint() const override { return {700, 260}; }
    // The height that shows the whole keyboard at `width`, margins included.
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    // Rebuilds the keys of another table or LED count.
    void setTable(KeyLayoutTable table, int ledCount);
    void paintEvent(QPaintEvent *event) override;
    // Draws over key `index` (of keys()) once its cap and legend are drawn;
    // `cap` is the cap's rectangle in widget coordinates.
    virtual void decorateKey(QPainter &, int index, const QRectF &cap) { Q_UNUSED(index) Q_UNUSED(cap) }
    std::optional<KeyConfig> keyAt(QPointF p) const;
    int keyCount() const { return int(m_keys.size()); }
    KeyConfig keyAtIndex(int index) const { return m_keys.at(index).key; }

private:
    struct Key {
        KeyConfig key;
        KeyLayoutInfo info;
        QColor color;
    };
    void rebuild();

    KeyLayoutTable m_table;
    int m_ledCount;
    QList<Key> m_keys;
    QRectF m_bounds; // of every frame, in layout points
};
