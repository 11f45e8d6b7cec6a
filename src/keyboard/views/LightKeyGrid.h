#pragma once

#include "keyboard/KeyLayouts.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QList>
#include <QWidget>

#include <optional>

// The key grid of the light pages: every key of a layout table drawn at its
// frame (scaled to the widget), painted in the colour of its LED. A click on
// a key chooses that key alone; a Ctrl-click adds or removes it; dragging a
// rectangle adds every key whose frame meets it. After every change the
// grid hands its full list of chosen keys to the light-keys callback slot.
//
// The table and the number of LEDs are parameters, so every keyboard's light
// page shows its own layout. The LED of a key is its layout position; the
// space bar owns five LEDs from its position on; a key whose LEDs lie past
// the last LED (an absent key, position 1000) is not on the grid.
class LightKeyGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int spaceBarLeds = 5;

    LightKeyGrid(KeyLayoutTable table, int ledCount, QWidget *parent = nullptr);

    // Rebuilds the keys of another table or LED count; the choice is emptied.
    void setLayoutTable(KeyLayoutTable table, int ledCount);
    KeyLayoutTable layoutTable() const { return m_table; }
    int ledCount() const { return m_ledCount; }

    // The colour array, 3 bytes (red, green, blue) per LED; missing bytes
    // count as black.
    void reloadKeyColors(const QByteArray &colors);
    QColor keyColor(KeyConfig key) const;

    QList<KeyConfig> chosenKeys() const { return m_chosen; }
    void clearChoice();
    // The keys drawn, and where (widget coordinates).
    QList<KeyConfig> keys() const;
    QRectF keyRect(KeyConfig key) const;

    // The LEDs a key lights in a table with `ledCount` LEDs.
    static QList<int> ledsOf(KeyConfig key, const KeyLayoutInfo &info, int ledCount);

    QSize sizeHint() const override { return {700, 260}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Key {
        KeyConfig key;
        KeyLayoutInfo info;
        QColor color;
    };
    void rebuild();
    QTransform toWidget() const;
    std::optional<KeyConfig> keyAt(QPointF p) const;
    void choose(QList<KeyConfig> keys);

    KeyLayoutTable m_table;
    int m_ledCount;
    QList<Key> m_keys;
    QRectF m_bounds; // of every frame, in layout points
    QList<KeyConfig> m_chosen;
    QList<KeyConfig> m_chosenAtPress;
    std::optional<QPointF> m_pressAt;
    std::optional<QRectF> m_band; // the dragged rectangle, widget coordinates
    int m_focusIndex = -1;
};
