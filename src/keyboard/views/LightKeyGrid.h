#pragma once

#include "keyboard/views/KeyLayoutPicture.h"

#include <QList>

#include <optional>

// The key grid of the light pages: the keyboard's picture (every key of its
// layout table in the colour of its LED, KeyLayoutPicture) on which the
// user chooses keys. A click on a key chooses that key alone; while the
// keyboard reports its left Windows/Command key (key index 3) held, or with
// Ctrl, a click adds or removes it; a dragged rectangle chooses exactly the
// keys it meets, whatever was chosen before. After every change the grid
// hands its full list of chosen keys to the light-keys callback slot.
//
// The table and the number of LEDs are parameters, so every keyboard's light
// page shows its own layout.
//
// The grid listens to the keyboard's key reports (KeyManager's key slot,
// taken when the grid is made and again whenever it is shown); once the
// grid is gone the slot does nothing.
class LightKeyGrid : public KeyLayoutPicture
{
    Q_OBJECT
public:
    LightKeyGrid(KeyLayoutTable table, int ledCount, QWidget *parent = nullptr);

    // Rebuilds the keys of another table or LED count; the choice is emptied.
    void setLayoutTable(KeyLayoutTable table, int ledCount);
    // The keyboard's key index of its left Windows/Command key.
    static constexpr int commandKeyIndex = 3;
    bool isCommandKeyHeld() const { return m_pressCmdKey; }
    // A key press or release the keyboard reported (KeyManager's key slot).
    void handleKeyReport(int key, int ms, bool pressed);

    QList<KeyConfig> chosenKeys() const { return m_chosen; }
    void clearChoice();

protected:
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void decorateKey(QPainter &p, int index, const QRectF &cap) override;

private:
    void listenToKeyReports();
    bool toggles(Qt::KeyboardModifiers mods) const;
    void toggle(KeyConfig key);
    void choose(QList<KeyConfig> keys);

    QList<KeyConfig> m_chosen;
    std::optional<QPointF> m_pressAt;
    std::optional<QRectF> m_band; // the dragged rectangle, widget coordinates
    int m_focusIndex = -1;
    bool m_pressCmdKey = false;
};
