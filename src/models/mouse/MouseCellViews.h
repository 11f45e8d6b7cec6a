#pragma once

// Small views of the mouse pages' panels, shared with the Tamsk mouse
// pages. Each is built once, when it is made; painting only draws.
//
// MouseNumView: one selectable pill of a choice row (a report rate, a
// lift-off height, a wheel direction). A press (pointer, Space, Enter)
// inverts `isSelec`, shows it, then calls `clickHandler`; the row then
// selects the cell it wants. The pointer over it draws a white frame.
//
// TriangleView: a filled triangle pointing down, its base along the top
// edge and its apex at the middle of the bottom edge, in `color` (red
// until the owner sets one).
//
// KInputButton: a number field dressed as a button. Every edit leaves the
// text's leading whole number, at most 26000 ("0" when there is none), and
// then calls `handlerInputComplete`; Return or Enter calls
// `clickEnterKey(true)`; Esc and Tab keep their usual meaning. A press
// anywhere on it puts the insertion point into the field. Tab reaches the
// field, which shows its focus with a light frame.
//
// KMouseLevelView: one DPI level's card: its marker above a rounded box
// that holds the on/off box, the title, the combined value field and, on a
// card made with an X-Y switch, the switch and the separate X and Y fields
// with their captions. A press on the box (or Space or Enter on the card,
// which Tab reaches) reports (on, separate, true) while `isEnable`; the
// on/off box toggles and reports (its new state, separate, false) while its
// own `isEnable`; the switch reports (on, its new state, false). The owner
// colours the marker, fills the texts, shows the combined or the separate
// fields, moves the highlight (`isSelect`, then applySelectionColor()) and
// decides what the clicks do. A card made without the switch (a sensor with
// one value per level) keeps the switch and the X and Y fields hidden.

#include "kit/BaseButton.h"

#include <QColor>
#include <QLineEdit>
#include <QWidget>

#include <functional>

class KEnableButton;
class KLayerView;
class XYSwitchView;

class MouseNumView : public BaseButton
{
    Q_OBJECT
public:
    static constexpr int pillRadius = 18;
    static constexpr int textSize = 18;

    explicit MouseNumView(QWidget *parent = nullptr);

    // The press closure (BaseButton's `clickHandle`), under the name the
    // choice rows use.
    std::function<void()> &clickHandler;
    bool isSelec = false;
    // The value the owner gives the cell.
    int ttag = 0;
    // The pill and its text.
    KLayerView *const btn;
    QLabel *const tf;

    // Paints the pill for `isSelec`: "#296785" selected, "#444444" not.
    void applyStyle();
    void setSelected(bool on)
    {
        isSelec = on;
        applyStyle();
    }
    // The text, also the cell's accessible name.
    void setText(const QString &text);
    QString text() const;
    // The pill's colour and frame width as drawn now.
    QColor pillColor() const;
    double frameWidth() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverEnter() override;
    void hoverLeave() override;

private:
    void handleClick();
};

class TriangleView : public QWidget
{
    Q_OBJECT
public:
    explicit TriangleView(QWidget *parent = nullptr);
    QColor color = Qt::red;
    // The triangle's corners in the view's coordinates: the top left, the
    // top right and the apex.
    QPolygonF corners() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The field inside a KInputButton: no frame, a white insertion point.
class CustomTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CustomTextField(QWidget *parent = nullptr);
};

class KInputButton : public BaseButton
{
    Q_OBJECT
public:
    explicit KInputButton(QWidget *parent = nullptr);

    // The field's background panel, holding the field.
    KLayerView *const deleteButton;
    // The editable field (the base's title label stays hidden).
    CustomTextField *const inputField;
    // After every edit of the text.
    std::function<void()> handlerInputComplete;
    // Return or Enter in the field (called with true).
    std::function<void(bool)> clickEnterKey;

    QString text() const { return inputField->text(); }
    // Shows a value (no edit is reported).
    void setText(const QString &text) { inputField->setText(text); }
    // Names the field for assistive technology.
    void setFieldName(const QString &name);
    // The panel's background as drawn now.
    QColor panelColor() const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void hoverEnter() override;
    void hoverLeave() override;

private:
    void textEdited(const QString &text);
};

class KMouseLevelView : public QWidget
{
    Q_OBJECT
public:
    explicit KMouseLevelView(QWidget *parent = nullptr, bool withXYSwitch = false);

    const bool hasXYSwitch;
    TriangleView *triangle;
    QWidget *bgView;
    QLabel *titleLb;
    // The captions of the separate fields ("X", "Y").
    QLabel *xlb;
    QLabel *ylb;
    // The separate X and Y fields and the combined one.
    KInputButton *xBtn;
    KInputButton *yBtn;
    KInputButton *xyBtn;
    KEnableButton *enableBtn;
    // On when the level has separate X and Y values.
    XYSwitchView *useXYView;
    // The level the card stands for.
    int ttag = 0;
    bool isSelect = false;
    bool isEnable = true;
    // (enabled, separate, select): the on/off box's state, the switch's
    // state, and whether the box itself was pressed.
    std::function<void(bool enabled, bool separate, bool select)> clickView;
    // Return or Enter in the combined field.
    std::function<void()> clickEnterKey;

    // The marker colours of the six levels; none (invalid) from the seventh
    // on, whose marker keeps its own.
    static QColor levelColor(int index);
    // The box "#296785" while `isSelect`, "#2B2B2B" otherwise.
    void applySelectionColor();
    void enableToggled();
    // Whether the switch shows separate values (false without a switch).
    bool separateShown() const;

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // A press into one of the card's fields also picks its level; the
    // field keeps the press, its focus and what is typed next.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void report(bool select);
    bool m_hovered = false;
};
