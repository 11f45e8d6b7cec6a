#pragma once

#include "kit/ViewType.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

// The upper limit of a macro number field of a kind.
int viewTypeMaximum(ViewType type);

// A number as typed into a macro number field: its leading whole number
// (sign included, 0 when the text does not begin with one), kept within 0
// and the kind's maximum.
int clampedFieldValue(const QString &text, ViewType type);
// The same within 0 and `maximum`.
int clampedLeadingNumber(const QString &text, int maximum);

// The labelled number field of the macro editors: prefix text, an editable
// whole number over a thin underline, suffix text, in one row. Every edit
// is clamped to 0..maximum of the field's kind, shown as the clamped number
// and reported through changeHandler. Values the owner sets are shown as
// given and not reported.
class CustomTextView : public QWidget
{
    Q_OBJECT
public:
    explicit CustomTextView(QWidget *parent = nullptr) : CustomTextView(false, parent) {}
    // `widthSet`: the prefix is at least 100 wide (otherwise at most 100).
    explicit CustomTextView(bool widthSet, QWidget *parent = nullptr);

    QLabel *leadingLabel;
    QLabel *trailingLabel;
    QLineEdit *textField;
    QWidget *lineView;

    ViewType type = ViewType::gap;
    bool widthSet() const { return m_widthSet; }
    std::function<void(const QString &)> changeHandler;

    void setLeadingText(const QString &text);
    void setTrailingText(const QString &text);
    // Shows a value without reporting it.
    void setValueText(const QString &text);
    QString valueText() const;

    // White and editable, or grey and read-only (the value stays shown).
    void setFieldEnabled(bool enabled);
    bool isFieldEnabled() const { return m_enabled; }

signals:
    void valueChanged(const QString &value);

private:
    void textDidChange(const QString &text);

    bool m_widthSet = false;
    bool m_enabled = true;
};
