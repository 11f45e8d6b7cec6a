#pragma once

// The QuessaMouse sensitivity page's DPI stage card and the value-entry
// pieces it is made of (also used by the macro editor): the rounded row
// background, the framed field box, the text field with 6-pt side insets
// and the mini up/down stepper. A card shows one stage (badge, on/off
// switch, one value or separate X and Y values) and reports what the user
// chose: onToggle, onValueChanged (always within 100…12000) and
// onActivate; the page turns these into device writes. The first click on
// an inactive card activates it rather than editing a field.

#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include "platform/Scheduler.h"

#include <QLineEdit>
#include <functional>
#include <optional>

class QGraphicsOpacityEffect;
class QLabel;
class QPushButton;
class SwitchView;
class KSymbolView;
struct QuessaMouseDPIStage;

class QuessaMouseRowBackground : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseRowBackground(QWidget *parent = nullptr);
};

class QuessaMouseFieldBox : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseFieldBox(QWidget *parent = nullptr);
};

// A frameless text field whose text sits vertically centred, 6 in from
// either side (drawn and edited at the same place).
class QuessaMouseField : public QLineEdit
{
    Q_OBJECT
public:
    explicit QuessaMouseField(QWidget *parent = nullptr);
    static constexpr int leftInset = 6;
    static constexpr int rightInset = 6;
    void setTextColor(const QString &color);
    QString textColor() const { return m_textColor; }
    // A field that draws its own box (the in-place name field): `fill`,
    // a 1-point `border` and corner `radius`; none by default.
    void setBoxLook(const QString &fill, const QString &border, int radius);

private:
    void applyLook();
    QString m_textColor;
    QString m_boxFill;
    QString m_boxBorder;
    int m_boxRadius = 0;
};

class QuessaMouseMiniStepper : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMiniStepper(QWidget *parent = nullptr);

    double value = 0;
    double minValue = 100;
    double maxValue = 12000;
    double increment = 50;
    bool isEnabledControl = true;
    std::function<void()> onChange;
    QPushButton *upButton;
    QPushButton *downButton;

    // Up or down one increment within the bounds, then onChange (also at a
    // bound); nothing while the control is disabled.
    void stepUp();
    void stepDown();
    // Tints both arrows ("#BDBDBD", or "#555555" when disabled).
    void setArrowTint(const QString &color);
    QString arrowTint() const { return m_tint; }

private:
    QString m_tint;
    KSymbolView *m_upSymbol;
    KSymbolView *m_downSymbol;
};

// The reading rules of the card's fields.
namespace QuessaMouseDPIValues {
constexpr int minimum = 100;
constexpr int maximum = 12000;
constexpr int step = 50;
// A field's text as committed: a decimal integer (optional sign) rounded
// down to 50 toward zero and clamped; empty or unreadable gives 100.
int committed(const QString &text);
// The other field's text as a stepper press reads it: clamped without
// rounding; empty or unreadable gives 1600.
int otherAxis(const QString &text);
// A stepper's value snapped to 50 and clamped.
int snapped(double value);
} // namespace QuessaMouseDPIValues

class QuessaMouseDPIStageCardView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    // index 0…5: the stage, its badge colour and number.
    explicit QuessaMouseDPIStageCardView(int index, QWidget *parent = nullptr);

    void configure(const QuessaMouseDPIStage &stage, bool xyEnabled);
    // The values of a stage the mouse was not read to hold: no number,
    // "未知" in their place (until the next configure()).
    void showValuesUnknown();
    void updateBorder();
    static QString badgeColor(int index);
    // 0.5 while the stage is off, else 1.
    qreal opacity() const;

    std::function<void(bool)> onToggle;
    std::function<void(quint16, quint16)> onValueChanged;
    std::function<void()> onActivate;

    QLabel *stageLabel;
    SwitchView *enabledSwitch;
    QLabel *xLabel;
    QLabel *yLabel;
    QuessaMouseField *xField;
    QuessaMouseField *yField;
    QuessaMouseMiniStepper *xStepper;
    QuessaMouseMiniStepper *yStepper;
    QuessaMouseRowBackground *xRow;
    QuessaMouseRowBackground *yRow;
    QuessaMouseFieldBox *xFieldBox;
    QuessaMouseFieldBox *yFieldBox;
    QLabel *disabledHint;
    QuessaMousePanelView *disabledHintBox;

    bool xyEnabled = false;
    std::optional<bool> isLaidOutForXY;
    bool isEnabledStage = true;
    bool isHovering = false;
    const int index;
    bool isActive = false;
    QString activeBorderColor = QStringLiteral("#E4C52E");
    // How often the layout was built (once, then at each mode change).
    int layoutBuilds = 0;

    // The user's actions, as the widgets trigger them.
    void toggleChanged();
    void commitFieldValues();
    void stepperChanged(QuessaMouseMiniStepper *stepper);
    void showDisabledHint();
    void hideDisabledHint();
    static constexpr int hintMs = 1500;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyLayout();
    void placeLayout();
    void applyFieldColors();
    void applyEnabledState(bool on);
    void cardPressed();
    bool isFieldPart(QObject *o) const;

    SchedulerTimer m_hintTimer;
    QGraphicsOpacityEffect *m_dim;
};
