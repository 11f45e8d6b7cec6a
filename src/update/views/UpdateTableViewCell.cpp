/*
 * Draws one selectable firmware row on black and reports two kinds of click to its owner: on the
 * round mark and on the notes button. setModel() stores the record, builds the line with
 * rowText(), sets the mark and picks the text colour. A click on the mark flips it first and then
 * calls `clickHandle`, while the stored record keeps its old `isSelect` until setModel() is called
 * again. The pointer over the row brightens the text, and leaving restores the colour from that
 * record.
 */
#include "update/views/UpdateTableViewCell.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "platform/Localizer.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

KSelectCricleButton::KSelectCricleButton(QWidget *parent)
    : QWidget(parent), m_border(colorFromHexString(QStringLiteral("#BBBBBB")))
{
    setFixedSize(20, 20);
}

// status() answers the new value at once, while the fill follows through a zero timer. Calls
// within one event paint in their order, so the last one wins, and the timer dies with the widget.
void KSelectCricleButton::setStatus(bool status)
{
    m_status = status;
    // Painted after the current event, as the row expects.
    QTimer::singleShot(0, this, [this, status] { paintStatus(status); });
}

void KSelectCricleButton::paintStatus(bool status)
{
    m_fill = status ? colorFromHexString(QStringLiteral("#80D5FF"), 0.4) : colorFromHexString(QStringLiteral("#BBBBBB"));
    update();
}

void KSelectCricleButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A passing pressed look. If the handler calls setStatus(), its deferred fill replaces this
    // one; the thick blue border stays until the pointer leaves.
    m_fill = colorFromHexString(QStringLiteral("#80D5FF"), 0.8);
    m_border = colorFromHexString(QStringLiteral("#80D5FF"));
    m_borderWidth = 3;
    update();
    if (clickHandle)
        clickHandle();
}

// Left empty to keep the release here: the base class would ignore the event and let it travel on
// to the parent row.
void KSelectCricleButton::mouseReleaseEvent(QMouseEvent *) {}

void KSelectCricleButton::leaveEvent(QEvent *)
{
    m_border = colorFromHexString(QStringLiteral("#BBBBBB"));
    m_borderWidth = 2;
    update();
}

void KSelectCricleButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the outline, so the circle is inset by half the pen's width: a border of 3
    // gives 1.5 on each side, and its outer edge just fits the 20 pixel box.
    const QRectF r = QRectF(rect()).adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2, -m_borderWidth / 2);
    p.setPen(QPen(m_border, m_borderWidth));
    p.setBrush(m_fill);
    p.drawEllipse(r);
}

UpdateTableViewCell::UpdateTableViewCell(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    leftLabel1 = new QLabel(this);
    leftLabel1->setFont(Kit::systemFont(15));
    leftLabel1->setTextFormat(Qt::PlainText);
    leftLabel1->setMinimumWidth(200);
    leftLabel2 = new QLabel(this);
    leftLabel2->setFont(Kit::systemFont(16));
    leftLabel2->setTextFormat(Qt::PlainText);
    Kit::setTextColor(leftLabel2, colorFromHexString(QStringLiteral("#D94F4F")));
    rightButton2 = new KTitleButton(this);
    rightButton2->setFixedSize(60, 25);
    rightButton2->setTitle(L(QStringLiteral("日志")), 16, 4);
    rightButton2->clickHandle = [this] {
        if (clickLogHandle)
            clickLogHandle();
    };
    rightBtn1 = new KSelectCricleButton(this);
    rightBtn1->clickHandle = [this] {
        rightBtn1->setStatus(!rightBtn1->status());
        if (clickHandle)
            clickHandle();
    };
    lineView = new KLayerView(this);
    lineView->setBackgroundColor(QColor(255, 255, 255, 153));
    lineView->setFixedHeight(1);

    auto *row = new QHBoxLayout;
    row->setContentsMargins(10, 0, 20, 0);
    row->setSpacing(5);
    row->addWidget(leftLabel1);
    row->addWidget(leftLabel2);
    row->addStretch();
    row->addWidget(rightButton2);
    row->addSpacing(15);
    row->addWidget(rightBtn1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(row, 1);
    column->addWidget(lineView);
    restoreTextColor();
}

QString UpdateTableViewCell::rowText(const FirmwareListModel &model, quint8 deviceKind)
{
    QString name;
    // Without a provider, -1 matches neither edition and the name comes from the record. With
    // edition 8 or 9 the record's file name is not used at all.
    const int edition = keyboardEditionProvider ? keyboardEditionProvider() : -1;
    if (edition == 8 || edition == 9)
        name = deviceKind == 3 ? QStringLiteral("Pavlin Tarvo Mechanical Keyboard Adapter")
                               : QStringLiteral("Pavlin Tarvo Mechanical Keyboard");
    else if (model.fileName)
        name = L(*model.fileName);
    // Date D, name N, version text 1.2 and beta 3 give "D  N V1.2 beta 3"; a beta of 0 adds
    // nothing.
    QString text = model.createdAt.value_or(QString()) + QStringLiteral("  ") + name + QStringLiteral(" V")
                   + model.formattedFileVersion();
    if (model.beta >= 1)
        text += QStringLiteral(" beta ") + QString::number(model.beta);
    return text;
}

void UpdateTableViewCell::setModel(const FirmwareListModel &model, quint8 deviceKind)
{
    // Stored first, because restoreTextColor() reads the selection from here.
    m_model = model;
    leftLabel1->setText(rowText(model, deviceKind));
    rightBtn1->setStatus(model.isSelect);
    restoreTextColor();
}

void UpdateTableViewCell::restoreTextColor()
{
    Kit::setTextColor(leftLabel1, m_model.isSelect ? QColor(255, 255, 255) : QColor(255, 255, 255, 178));
}

void UpdateTableViewCell::enterEvent(QEnterEvent *)
{
    Kit::setTextColor(leftLabel1, QColor(255, 255, 255));
}

void UpdateTableViewCell::leaveEvent(QEvent *)
{
    restoreTextColor();
}

void UpdateTableViewCell::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Qt::black);
}
