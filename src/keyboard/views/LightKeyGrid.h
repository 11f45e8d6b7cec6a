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
// a key chooses that key alone; while the keyboard reports its left
// Windows/Command key (key index 3) held, or with Ctrl, a click adds or
// removes it; a dragged rectangle chooses exactly the keys it meets,
// whatever was chosen before. After every change the grid hands its full
// list of chosen keys to the light-keys callback slot.
//
// The table and the number of LEDs are parameters, so every keyboard's light
// page shows its own layout. The LED of a key is its layout position (the
// four ISO editions share the UK positions); the space bar owns five LEDs
// from its position on; a key whose LEDs lie past the last LED (an absent
// key, position 1000) is not on the grid, nor are the accessory pad keys.
//
// The grid listens to the keyboard's key reports (KeyManager's key slot,
// taken when the grid is made and again whenever it is shown); once the
// grid is gone the slot does nothing.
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

    // The colour array, 3 bytes (red, green, blue) per LED: exactly
    // colourDataLength() bytes, else it is ignored and the keys keep their
    // colours. An LED of 0, 0, 0 is unlit (black).
    void reloadKeyColors(const QByteArray &colors);
    int colourDataLength() const { return 3 * m_ledCount; }
    QColor keyColor(KeyConfig key) const;
    // The key's colour as "#rrggbb" (lower case; "#000000" unlit), empty for
    // a key not on the grid.
    QString keyColorText(KeyConfig key) const;

    // The keyboard's key index of its left Windows/Command key.
    static constexpr int commandKeyIndex = 3;
    bool isCommandKeyHeld() const { return m_pressCmdKey; }
    // A key press or release the keyboard reported (KeyManager's key slot).
    void handleKeyReport(int key, int ms, bool pressed);

    QList<KeyConfig> chosenKeys() const { return m_chosen; }
    void clearChoice();
    // The keys drawn, and where (widget coordinates).
    QList<KeyConfig> keys() const;
    QRectF keyRect(KeyConfig key) const;

    // The LEDs a key lights in a table with `ledCount` LEDs.
    static QList<int> ledsOf(KeyConfig key, const KeyLayoutInfo &info, int ledCount);

    QSize sizeHint() const override { return {700, 260}; }

protected:
    void showEvent(QShowEvent *event) override;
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
    void listenToKeyReports();
    bool toggles(Qt::KeyboardModifiers mods) const;
    void toggle(KeyConfig key);
    // The table whose positions number the LEDs.
    KeyLayoutTable positionTable() const;
    QTransform toWidget() const;
    std::optional<KeyConfig> keyAt(QPointF p) const;
    void choose(QList<KeyConfig> keys);

    KeyLayoutTable m_table;
    int m_ledCount;
    QList<Key> m_keys;
    QRectF m_bounds; // of every frame, in layout points
    QList<KeyConfig> m_chosen;
    std::optional<QPointF> m_pressAt;
    std::optional<QRectF> m_band; // the dragged rectangle, widget coordinates
    int m_focusIndex = -1;
    bool m_pressCmdKey = false;
};
