#include "update/views/UpdateLeftTableView.h"

#include "update/UpdateProgressCenter.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "kit/KScrollBars.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

UpdateLeftTableViewCell::UpdateLeftTableViewCell(bool centredPicture, QWidget *parent)
    : QWidget(parent), m_centred(centredPicture)
{
    setFixedHeight(UpdateLeftTableView::rowHeight);
    picImageView = new KImageView(this);
    picImageView->setAttribute(Qt::WA_TransparentForMouseEvents); // a press on it is the row's
    coverView = new KLayerView(this);
    coverView->setBackgroundColor(colorFromHexString(QStringLiteral("#80D5FF"), 0.5));
    coverView->setAttribute(Qt::WA_TransparentForMouseEvents);
    coverView->raise();
    connect(UpdateProgressCenter::instance(), &UpdateProgressCenter::valueDidChange, this,
            &UpdateLeftTableViewCell::setProgress);
    layoutCover();
}

void UpdateLeftTableViewCell::configure(const ImgStatusName &name, bool isSelect)
{
    m_name = name;
    m_isSelect = isSelect;
    picImageView->setImageName(isSelect ? name.select : name.normal);
    update();
}

void UpdateLeftTableViewCell::setProgress(float value)
{
    double v = std::isnan(value) ? 0.0 : std::clamp(double(value), 0.0, 1.0);
    if (!m_isSelect && v != 0.0)
        return;
    // Progress comes with every packet: the cover moves only when it changes.
    if (v == m_progress)
        return;
    m_progress = v;
    layoutCover();
}

void UpdateLeftTableViewCell::layoutCover()
{
    if (m_centred)
        picImageView->setGeometry((width() - 96) / 2, (height() - 72) / 2, 96, 72);
    else
        picImageView->setGeometry(rect());
    coverView->setGeometry(0, 0, int(std::lround(width() * m_progress)), height());
}

void UpdateLeftTableViewCell::resizeEvent(QResizeEvent *)
{
    layoutCover();
}

void UpdateLeftTableViewCell::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandle)
        clickHandle();
}

void UpdateLeftTableViewCell::enterEvent(QEnterEvent *)
{
    m_pointerEntered = true;
    if (!m_isSelect)
        picImageView->setImageName(m_name.hight);
    update();
}

void UpdateLeftTableViewCell::leaveEvent(QEvent *)
{
    if (!m_isSelect)
        picImageView->setImageName(m_name.normal);
    update();
}

void UpdateLeftTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_pointerEntered)
        p.fillRect(rect(), Qt::black);
    if (m_isSelect) {
        p.setPen(QPen(colorFromHexString(QStringLiteral("#296785")), 1));
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

UpdateLeftTableView::UpdateLeftTableView(QWidget *parent) : QWidget(parent)
{
    auto *scroll = KScrollBars::makeArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Tab goes to the rows, not to the list's frame (nothing to show a mark on).
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, Qt::black);
    content->setPalette(palette);
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch();
    scroll->setWidget(content);
    Kit::pinToEdges(scroll, this);
}

void UpdateLeftTableView::reloadOnMain()
{
    QPointer<UpdateLeftTableView> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->reload();
    }, Qt::QueuedConnection);
}

void UpdateLeftTableView::reload()
{
    qDeleteAll(m_rows);
    m_rows.clear();
    for (int i = 0; i < datas.size(); ++i) {
        auto *row = new UpdateLeftTableViewCell(centredPictures);
        row->configure(datas.at(i), i == selectNum);
        row->clickHandle = [this, i] { didClickRow(i); };
        m_layout->insertWidget(i, row);
        m_rows.append(row);
    }
}

void UpdateLeftTableView::didClickRow(int row)
{
    selectNum = row;
    if (clickHandle)
        clickHandle(row);
}
