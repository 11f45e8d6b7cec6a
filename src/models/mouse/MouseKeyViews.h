#pragma once

// The labelled keys beside the mouse picture.
//
// MouseBtnView: one physical button's key: its function's title on a
// rounded pill. It can be selected (blue "#296785"), be the page's current
// key (white frame) and be inert (grey at 0.3, title at half opacity,
// ignores the pointer and the keyboard). Its look follows its flags only
// when setSelected(), refreshAppearance() or applyInteractionState() runs.
// A click (pointer, Space, Enter) on an interactive key inverts `isSelec`,
// shows it, then calls `clickHandle`.
//
// KMouseBtnView: a plain text item toggling between clear with black text
// and "#296785" with white text at each click.
//
// Both are shared with the Tamsk mouse pages: a Tamsk key derives from
// MouseBtnView and reads `position` (0 primary, 1 secondary, 2 middle).

#include "models/mouse/MouseKeyCatalogue.h"

#include "kit/BaseButton.h"

class KCustomButton;
class QKeyEvent;
class QMouseEvent;

// Whether an event presses one of the mouse pages' keys and cells: the
// left button, or Space, Return or Enter (not repeated). Those keys are
// taken; the others go on to the page.
bool isKeyPress(QMouseEvent *event);
bool isKeyPress(QKeyEvent *event);

class MouseBtnView : public BaseButton
{
    Q_OBJECT
public:
    static constexpr int titleFontSize = 16;
    // The smallest size a long title is drawn in to fit the widest key.
    static constexpr int minTitleFontSize = 10;
    static constexpr int keyHeight = 30;

    explicit MouseBtnView(QWidget *parent = nullptr);

    bool isSelec = false;
    bool isCurrentSelec = false;
    bool isInteractionEnabled = true;
    // The button the key stands for and its position (case order) on the
    // mouse it belongs to.
    MouseAllKeyType type = MouseAllKeyType::leftButton;
    int position = 0;

    void setSelected(bool on);
    // Sets the title once control returns to the event loop.
    void updateTitle(const QString &title);
    // Sets the title now.
    void applyTitle(const QString &title);
    void refreshAppearance();
    // Gives the key its interactive or (on the next turn of the event loop)
    // inert look.
    void applyInteractionState();
    void applyDisabledStyle();
    // Sets the width; a key whose right edge is anchored keeps that edge.
    // The key is made no wider than the room left in its container.
    void updateWidth(int width);
    // Takes the width last asked for again, within the room there is now.
    void refit();
    // Anchors the right edge at x (a negative x anchors the left edge).
    void anchorRightEdge(int x) { m_rightEdge = x; }

    QString title() const;
    // The pill's background as drawn now (transparent when clear) and its
    // border width.
    QColor background() const;
    double borderWidth() const;
    QColor titleColor() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverEnter() override;
    void hoverLeave() override;
    bool clickGate() const override { return isInteractionEnabled; }

private:
    void handleClick();
    void fitTitle();
    int m_wantedWidth = 0;
    void setTitleColor(const QColor &c);
    bool m_inertShown = false;
    int m_rightEdge = -1;
};

class KMouseBtnView : public BaseButton
{
    Q_OBJECT
public:
    explicit KMouseBtnView(QWidget *parent = nullptr);

    bool isSelec = false;
    KCustomButton *btn;

    void setTitle(const QString &title);

protected:
    void hoverEnter() override;
    void hoverLeave() override;

private:
    void handleClick();
    void fitTitle();
    int m_wantedWidth = 0;
};
