#pragma once

#include "kit/KLayerView.h"
#include "kit/ViewType.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>
#include <functional>

// A one-line number input: optional caption, the number in a rounded box
// with up and down steppers, and a unit caption ("ms" by default). The
// value reported (decimal text through `changeHandler`) is always inside
// [minValue, maxValue]; a stepper that would leave the range is disabled.
// The text "♾️" (no limit) disables both steppers.
class CustomInputTFView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomInputTFView(QWidget *parent = nullptr);
    // With the settings; the stepper refresh follows 0.1 s later.
    CustomInputTFView(bool widthSet, int minValue, int maxValue, int bgwidth, QWidget *parent = nullptr);

    QLabel *leadingLabel;
    QLabel *trailingLabel;
    QLineEdit *textField;
    QPushButton *upButton;
    QPushButton *downButton;
    QWidget *buttonContainer;
    KLayerView *backContainerView;

    ViewType type = ViewType::gap;
    bool widthSet = false;
    std::function<void(const QString &)> changeHandler;
    int bgwidth = 0;
    int minValue = 0;
    int maxValue = 99;

    static const QString infinityText; // "♾️"

    // The number text read as an integer: leading blanks skipped, an
    // optional sign and the leading digits taken, the rest ignored; no
    // digits read as 0.
    static int integerValueOf(const QString &text);
    int integerValue() const { return integerValueOf(textField->text()); }

    void incrementValue();
    void decrementValue();
    // Shows v and reports it (even when unchanged), then refreshes the
    // steppers.
    void setValue(int v);
    void updateStepperButtons();
    // Enables or disables captions, number, border and both steppers.
    void setEnabled(bool enabled);

    QSize sizeHint() const override { return {300, 36}; }

protected:
    void setupUI();
    // Typing: out-of-range values are replaced by the nearer bound.
    void controlTextDidChange();
    void resizeEvent(QResizeEvent *event) override;

private:
    static void tint(QPushButton *b, const QColor &c);
};
