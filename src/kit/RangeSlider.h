#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// A range on one bar, as fractions of the bar (0…1).
struct SelectionRange
{
    double start = 0.0;
    double end = 1.0;
    friend bool operator==(const SelectionRange &, const SelectionRange &) = default;
};

enum class DraggedSlider { start = 0, end = 1 };
enum class RangeSliderKnobStyle { square = 0, circular = 1 };

// A flat bar with a filled part between two knobs (or one knob when
// `needRight` is false), value labels under the knobs and a value box above
// the knob being dragged. `minValue` and `maxValue` only scale the shown
// value and the snapping; the selection is always in fractions.
//
// The value labels sit under the knobs, outside a slider of the usual
// height, so they live on the slider's parent widget (which does not clip
// them), or on an ancestor given as their host, and follow the slider.
//
// Keyboard: each knob is a Tab stop (Tab goes from the start knob to the
// end knob, Shift+Tab back), the one that has the focus is ringed in blue;
// Left/Down and Right/Up move it a step (one unit when it snaps to
// integers, else a hundredth of the bar), PageDown/PageUp ten steps, Home
// and End as far as it goes, never closer to the other knob than the gap.
// A key that moves it reports as a drag does.
class RangeSlider : public QWidget
{
    Q_OBJECT
public:
    explicit RangeSlider(QWidget *parent = nullptr);
    ~RangeSlider() override;

    // Smallest distance between the knobs, shared by every range slider.
    static double minimumGap;
    // This slider's own smallest knob distance, in place of minimumGap.
    std::optional<double> knobGap;
    double gap() const { return knobGap.value_or(minimumGap); }

    bool enabled = true;
    bool needScroll = true;
    bool needRight = true;
    std::function<void(RangeSlider *)> onControlChanged;
    double minValue = 0.0;
    double maxValue = 1.0;
    bool snapsToIntegers = false;
    bool allowClicksOnBarToMoveSliders = true;
    RangeSliderKnobStyle knobStyle = RangeSliderKnobStyle::square;

    SelectionRange selection() const { return m_selection; }
    // Reports (signals and onControlChanged) only when start or end change.
    void setSelection(const SelectionRange &range);

    std::optional<DraggedSlider> currentSliderDragging() const { return m_dragging; }
    // The knob the keys move (the ringed one).
    DraggedSlider focusKnob() const { return m_focusKnob; }
    // Rings `knob` (the end knob only when there is one).
    void setFocusKnob(DraggedSlider knob);

    QRectF startKnobFrame() const;
    QRectF endKnobFrame() const;
    QRectF barRect() const;
    QRectF fillRect() const;

    void layoutValueLabels();
    void updateSelection(double x);
    void updateCurrentValueLabel();

    // Puts the value labels on `host`, an ancestor of the slider (the
    // slider's parent when null). A row that holds the slider with no room
    // below it hands its own parent.
    void setLabelHost(QWidget *host);

    QLabel *startLabel();
    QLabel *endLabel();
    QLabel *currentValueLabel();

    QSize sizeHint() const override { return {200, 24}; }

signals:
    void startChanged();
    void endChanged();
    void lengthChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QRectF knobFrame(double fraction) const;
    QLabel *makeLabel(int pixelSize);
    QWidget *labelHost();
    // Slider coordinates → label host coordinates.
    QRectF toHost(const QRectF &r) const;
    void placeLabel(QLabel *label, const QRectF &frame);

    SelectionRange m_selection;
    std::optional<DraggedSlider> m_dragging;
    DraggedSlider m_focusKnob = DraggedSlider::start;
    QPointer<QLabel> m_startLabel;
    QPointer<QLabel> m_endLabel;
    QPointer<QLabel> m_currentValueLabel;
    QPointer<QWidget> m_labelHost;
    bool m_fillColorFixed = false;
    bool m_fillMadeDisabled = false;
};
