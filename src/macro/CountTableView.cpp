#include "macro/CountTableView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

CountCellView::CountCellView(QWidget *parent) : QWidget(parent)
{
    textField = new QLabel(this);
    QFont f = textField->font();
    f.setPixelSize(12);
    textField->setFont(f);
    QPalette p = textField->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    textField->setPalette(p);
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(textField, 1, Qt::AlignVCenter | Qt::AlignLeft);
    textField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CountCellView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle) {
        clickHandle();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

QColor CountTableViewCell::normalColor() { return colorFromHexString(QStringLiteral("#333333")); }
QColor CountTableViewCell::hoverColor() { return withAlpha(QColor(Qt::lightGray), 0.3); }

CountTableViewCell::CountTableViewCell(QWidget *parent) : KLayerView(parent)
{
    setCornerRadius(4);
    setBackgroundColor(normalColor());
    setAttribute(Qt::WA_Hover);
    picImageView = new KImageView(QStringLiteral("蒙版组 -2"), this);
    configBtn = new CountCellView(this);
    configBtn->clickHandle = [this] {
        if (clickHandle)
            clickHandle();
    };
}

void CountTableViewCell::resizeEvent(QResizeEvent *event)
{
    KLayerView::resizeEvent(event);
    picImageView->setGeometry(10, (height() - 15) / 2, 15, 15);
    configBtn->setGeometry(25, 0, std::max(0, width() - 25), height());
}

void CountTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle) {
        clickHandle();
        event->accept();
        return;
    }
    KLayerView::mousePressEvent(event);
}

void CountTableViewCell::enterEvent(QEnterEvent *event)
{
    setBackgroundColor(hoverColor());
    update();
    KLayerView::enterEvent(event);
}

void CountTableViewCell::leaveEvent(QEvent *event)
{
    setBackgroundColor(normalColor());
    update();
    KLayerView::leaveEvent(event);
}

CountTableView::CountTableView(QWidget *parent) : KLayerView(parent)
{
    setCornerRadius(4);
    setBackgroundColor(CountTableViewCell::normalColor());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
}

QList<QPair<QString, QString>> CountTableView::loopModeRows()
{
    return {{L(QStringLiteral("单次")), QStringLiteral("Once_Enter")},
            {L(QStringLiteral("重复")), QStringLiteral("Infinite_Enter")},
            {L(QStringLiteral("多次")), QStringLiteral("EditTime_Enter")}};
}

void CountTableView::reloadData()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < datas.size(); ++i) {
        auto *cell = new CountTableViewCell(this);
        cell->setFixedHeight(kRowHeight);
        cell->configBtn->textField->setText(QStringLiteral("  ") + datas.at(i).first);
        cell->picImageView->setImageName(datas.at(i).second);
        QPointer<CountTableView> self(this);
        cell->clickHandle = [self, i] {
            if (!self)
                return;
            emit self->rowClicked(i);
            if (self && self->clickHandle)
                self->clickHandle(i);
        };
        m_layout->insertWidget(i, cell);
        m_rows.append(cell);
    }
}
