#include "kit/NoDataView.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"

#include <QPainter>
#include <QPainterPath>

NoDataView::NoDataView(QWidget *parent) : QWidget(parent), imageView(new KImageView(QStringLiteral("noData"), this))
{
    titleLabel();
    connect(Localizer::instance(), &Localizer::languageChanged, this,
            [this] { titleLabel()->setText(L(QStringLiteral("暂无数据"))); });
}

QLabel *NoDataView::titleLabel()
{
    if (!m_titleLabel) {
        m_titleLabel = new QLabel(L(QStringLiteral("暂无数据")), this);
        m_titleLabel->setFont(Kit::systemFont(16));
        m_titleLabel->setAlignment(Qt::AlignCenter);
        Kit::setTextColor(m_titleLabel, withAlpha(Qt::white, 0.7));
    }
    return m_titleLabel;
}

void NoDataView::resizeEvent(QResizeEvent *)
{
    const int cx = width() / 2;
    const int imageCentreY = height() / 2 - 30;
    imageView->setGeometry(cx - 32, imageCentreY - 32, 64, 64);
    titleLabel()->setGeometry(0, imageView->geometry().bottom() + 1 + 16, width(), 35);
}

void NoDataView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(rect(), 6, 6);
    p.fillPath(path, colorFromHexString(QStringLiteral("#212121")));
}
