#include "macro/CustomTextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <limits>

int viewTypeMaximum(ViewType type)
{
    return type == ViewType::forLoop ? 99 : 60000;
}

int clampedFieldValue(const QString &text, ViewType type)
{
    return clampedLeadingNumber(text, viewTypeMaximum(type));
}

int clampedLeadingNumber(const QString &text, int maximum)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 v = 0;
    bool any = false;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        any = true;
        v = std::min<qint64>(v * 10 + (text.at(i).unicode() - '0'), std::numeric_limits<int>::max());
    }
    if (!any || negative)
        return 0;
    return int(std::min<qint64>(v, maximum));
}

namespace {

QLabel *makeRowLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(16);
    l->setFont(f);
    return l;
}

} // namespace

CustomTextView::CustomTextView(bool widthSet, QWidget *parent) : QWidget(parent), m_widthSet(widthSet)
{
    leadingLabel = makeRowLabel(QStringLiteral("Prefix: "), this);
    trailingLabel = makeRowLabel(QStringLiteral(" Suffix"), this);
    if (widthSet)
        leadingLabel->setMinimumWidth(100);
    else
        leadingLabel->setMaximumWidth(100);
    trailingLabel->setMaximumWidth(60);

    textField = new QLineEdit(QStringLiteral("0"), this);
    textField->setAlignment(Qt::AlignCenter);
    textField->setFrame(false);
    textField->setMaximumWidth(60);
    textField->setAttribute(Qt::WA_MacShowFocusRect, false);
    QFont f = textField->font();
    f.setPixelSize(16);
    textField->setFont(f);
    lineView = new QWidget(this);
    lineView->setFixedHeight(1);
    lineView->setAutoFillBackground(true);

    auto *numberColumn = new QVBoxLayout;
    numberColumn->setContentsMargins(0, 0, 0, 0);
    numberColumn->setSpacing(0);
    numberColumn->addStretch();
    numberColumn->addWidget(textField);
    numberColumn->addWidget(lineView);
    numberColumn->addStretch();

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(leadingLabel, 0, Qt::AlignVCenter);
    row->addLayout(numberColumn);
    row->addWidget(trailingLabel, 0, Qt::AlignVCenter);
    row->addStretch();

    connect(textField, &QLineEdit::textEdited, this, &CustomTextView::textDidChange);
    setFieldEnabled(true);
}

void CustomTextView::setLeadingText(const QString &text) { leadingLabel->setText(text); }
void CustomTextView::setTrailingText(const QString &text) { trailingLabel->setText(text); }
void CustomTextView::setValueText(const QString &text) { textField->setText(text); }
QString CustomTextView::valueText() const { return textField->text(); }

void CustomTextView::textDidChange(const QString &text)
{
    const QString shown = QString::number(clampedFieldValue(text, type));
    if (shown != text)
        textField->setText(shown);
    emit valueChanged(shown);
    if (changeHandler)
        changeHandler(shown);
}

void CustomTextView::setFieldEnabled(bool enabled)
{
    m_enabled = enabled;
    const QColor c = enabled ? QColor(Qt::white) : QColor(Qt::gray);
    for (QWidget *w : {static_cast<QWidget *>(leadingLabel), static_cast<QWidget *>(trailingLabel),
                       static_cast<QWidget *>(textField)}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, c);
        p.setColor(QPalette::Text, c);
        p.setColor(QPalette::Base, Qt::transparent);
        w->setPalette(p);
    }
    // The field keeps its look under any page's style sheet (which would
    // otherwise give it the style's white base).
    textField->setStyleSheet(QStringLiteral("QLineEdit { color: %1; background: transparent; border: none; }").arg(c.name()));
    QPalette lp = lineView->palette();
    lp.setColor(QPalette::Window, c);
    lineView->setPalette(lp);
    textField->setReadOnly(!enabled);
}
