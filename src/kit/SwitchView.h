#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The small pill-shaped on/off switch of the device pages.
//
// Only a click changes the state *and* reports: the click inverts `isOn`,
// the knob slides over 0.25 s, and actionTriggered() is queued to the GUI
// thread, arriving after the click's handling with `isOn` already new.
// Setting `isOn` from code animates but reports nothing. A disabled switch
// ignores clicks.
class SwitchView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;

    explicit SwitchView(QWidget *parent = nullptr);

    bool isOn() const { return m_isOn; }
    // Every assignment updates the look (animated), also with the same value.
    void setOn(bool on);

    QColor onTintColor() const { return m_onTint; }
    QColor offTintColor() const { return m_offTint; }
    QColor knobColor() const { return m_knobColor; }
    void setOnTintColor(const QColor &c);
    void setOffTintColor(const QColor &c);
    void setKnobColor(const QColor &c);

    // True between a click and the state change it causes; a row may set it
    // to have the next assignment of `isOn` report as if clicked.
    bool isUserInitiated() const { return m_isUserInitiated; }
    void setUserInitiated(bool on) { m_isUserInitiated = on; }

    // The knob's resting place for the current state: (0 or w − h, 0, h, h).
    QRectF knobTargetRect() const;
    // The knob where it is drawn now (moves during the animation).
    QRectF knobRect() const;
    // The track colour for the current state.
    QColor trackColor() const { return m_isOn ? m_onTint : m_offTint; }

    QSize sizeHint() const override { return {14, 7}; }
    QSize minimumSizeHint() const override { return {14, 7}; }

    // The click handler (also reachable by keyboard-free tests).
    void toggleSwitch();

signals:
    // The control's action, sent after each user toggle.
    void actionTriggered(SwitchView *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyState();
    void updateAppearance(bool animated);

    bool m_isInitializing = true;
    bool m_isUserInitiated = false;
    bool m_isOn = false;
    bool m_pressed = false;
    QColor m_onTint = QColor(0x00, 0x7A, 0xFF); // the system blue
    QColor m_offTint = QColor(0xD3, 0xD3, 0xD3); // light gray
    QColor m_knobColor = Qt::white;
    double m_knobX = 0.0;
    QVariantAnimation *m_animation;
};
