#include "models/trevel/STrevelLightControls.h"

#include "kit/BaseButton.h"
#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

namespace {

const QString chosenText = QStringLiteral("#FFFFFF");
const QString otherText = QStringLiteral("#999999");

} // namespace

// --- STrevelSegmentedControl ----------------------------------------------------------

STrevelSegmentedControl::STrevelSegmentedControl(const QStringList &titles, QWidget *parent)
    : KLayerView(parent), m_titles(titles)
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#2B2B2B")));
    setCornerRadius(6);
    m_highlight = new KLayerView(this);
    m_highlight->setBackgroundColor(colorFromHexString(QStringLiteral("#4A4A4A")));
    m_highlight->setCornerRadius(4);
    m_highlight->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPointer<STrevelSegmentedControl> self(this);
    for (int i = 0; i < titles.size(); ++i) {
        auto *button = new BaseButton(this);
        const QString text = L(titles.at(i));
        button->setAccessibleName(text);
        auto *label = Kit::makeTitleLabel(button, 13);
        label->setText(text);
        Kit::pinToEdges(label, button);
        button->clickHandle = [self, i] {
            if (self)
                self->select(i);
        };
        m_buttons.append(button);
        m_labels.append(label);
    }
    restyle();
}

void STrevelSegmentedControl::restyle()
{
    for (int i = 0; i < m_labels.size(); ++i)
        Kit::setTextColor(m_labels.at(i), colorFromHexString(i == m_selected ? chosenText : otherText));
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons.at(i)->setAccessibleDescription(i == m_selected ? L(QStringLiteral("已选中")) : QString());
}

void STrevelSegmentedControl::select(int index)
{
    if (index == m_selected || index < 0 || index >= m_titles.size())
        return;
    showSelected(index);
    if (onSelected)
        onSelected(index);
}

void STrevelSegmentedControl::showSelected(int index)
{
    if (index < 0 || index >= m_titles.size())
        return;
    m_selected = index;
    restyle();
    updateHighlight();
}

QRect STrevelSegmentedControl::highlightFrame() const
{
    const int n = int(m_titles.size());
    if (n == 0)
        return {};
    const double w = double(width()) / n;
    return QRectF(w * m_selected + 2, 2, w - 4, height() - 4).toRect();
}

void STrevelSegmentedControl::updateHighlight()
{
    if (m_titles.isEmpty())
        return;
    m_highlight->setGeometry(highlightFrame());
}

void STrevelSegmentedControl::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const int n = int(m_buttons.size());
    for (int i = 0; i < n; ++i) {
        const int left = width() * i / n;
        const int right = width() * (i + 1) / n;
        m_buttons.at(i)->setGeometry(left, 0, right - left, height());
    }
    updateHighlight();
}

// --- STrevelStepRow -------------------------------------------------------------------

STrevelStepRow::STrevelStepRow(const QString &index, const QString &desc, const QString &iconName, QWidget *parent)
    : KLayerView(parent)
{
    setBackgroundColor(colorFromHexString(QStringLiteral("#242424")));
    setCornerRadius(8);
    m_index = new QLabel(L(index), this);
    m_index->setFont(Kit::systemFont(15, QFont::Medium));
    Kit::setTextColor(m_index, Qt::white);
    m_desc = new QLabel(L(desc), this);
    m_desc->setFont(Kit::systemFont(12));
    // #888888 on the card's #242424 reads at more than 4.5:1.
    Kit::setTextColor(m_desc, colorFromHexString(QStringLiteral("#888888")));
    m_icon = new KImageView(iconName, this);
    setAccessibleName(m_index->text() + QLatin1Char(' ') + m_desc->text());
}

void STrevelStepRow::mousePressEvent(QMouseEvent *event)
{
    KLayerView::mousePressEvent(event);
    if (onClick)
        onClick();
}

void STrevelStepRow::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    const QSize index = m_index->sizeHint();
    m_index->setGeometry(14, 16, std::max(0, width() - 14 - 54), index.height());
    m_desc->setGeometry(14, 16 + index.height() + 6, std::max(0, width() - 14 - 54), m_desc->sizeHint().height());
    m_icon->setGeometry(width() - 14 - 26, (height() - 26) / 2, 26, 26);
}
