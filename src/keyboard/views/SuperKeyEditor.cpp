#include "keyboard/views/SuperKeyEditor.h"

#include "kit/KImageView.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"

#include <QGraphicsOpacityEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>

namespace SuperKeyLooks {

QColor hoverFill()
{
    QColor c(0x80, 0xD5, 0xFF);
    c.setAlphaF(0.4f);
    return c;
}

QLabel *makeInfoLabel(const QString &key, QWidget *parent)
{
    auto *label = new QLabel(L(key), parent);
    QFont f = label->font();
    f.setPixelSize(16);
    label->setFont(f);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(QStringLiteral("color: #848484; background: transparent;"));
    return label;
}

} // namespace SuperKeyLooks

std::optional<QString> superKeyTypeImage(SuperKeyType type)
{
    switch (type) {
    case SuperKeyType::singleKey: return QStringLiteral("singleKey");
    case SuperKeyType::doubleKey: return QStringLiteral("doubleKey");
    case SuperKeyType::steeringWheel: return QStringLiteral("steeringWheel");
    case SuperKeyType::pedal: return QStringLiteral("pedal");
    case SuperKeyType::knob: return QStringLiteral("knob");
    case SuperKeyType::joystick: return QStringLiteral("joystick");
    case SuperKeyType::none:
    case SuperKeyType::hasBond: break;
    }
    return std::nullopt;
}

// --- CustomQuorl ---------------------------------------------------------------

CustomQuorl::CustomQuorl(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    picImageView = new KImageView(QStringLiteral("btn_status1"), this);
    picImageView->resize(28, 28);
}

void CustomQuorl::setStatus(bool on)
{
    m_status = on;
    m_filled = on;
    update();
}

void CustomQuorl::resizeEvent(QResizeEvent *)
{
    picImageView->move((width() - 28) / 2, (height() - 28) / 2);
}

void CustomQuorl::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_filled)
        p.fillRect(rect(), SuperKeyLooks::hoverFill());
    QPen dashed(QColor(0x66, 0x66, 0x66), 2, Qt::CustomDashLine, Qt::RoundCap);
    dashed.setDashPattern({2, 2}); // 4 on, 4 off at width 2
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(r);
    if (m_hovered || hasFocus()) {
        p.setPen(QPen(QColor(0x80, 0xD5, 0xFF), 2));
        p.drawRoundedRect(r, 2, 2);
    }
}

void CustomQuorl::enterEvent(QEnterEvent *)
{
    m_hovered = true;
    update();
    if (showHandle)
        showHandle(type, true);
}

void CustomQuorl::leaveEvent(QEvent *)
{
    m_hovered = false;
    m_filled = m_status;
    update();
    if (showHandle)
        showHandle(type, false);
}

void CustomQuorl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_filled = true;
    update();
    if (clickHandle)
        clickHandle(type);
}

void CustomQuorl::mouseReleaseEvent(QMouseEvent *)
{
    if (!m_status) {
        m_filled = false;
        update();
    }
}

void CustomQuorl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (clickHandle)
            clickHandle(type);
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- CustomSuperKeyView ----------------------------------------------------------

CustomSuperKeyView::CustomSuperKeyView(QWidget *parent) : QWidget(parent)
{
    typeImgView = new KImageView(QStringLiteral("nobond"), this);
    bgView = new KLayerView(this);
    bgView->setCornerRadius(4);
    btn1 = new CustomQuorl(bgView);
    btn2 = new CustomQuorl(bgView);
    btn3 = new CustomQuorl(bgView);
    btn4 = new CustomQuorl(bgView);
    noInfo = SuperKeyLooks::makeInfoLabel(QStringLiteral("1"), bgView);
    iconImageView = new KImageView(QStringLiteral("nobond"), bgView);
    for (QWidget *w : std::initializer_list<QWidget *>{btn1, btn2, btn3, btn4, noInfo, iconImageView})
        w->hide();
    for (int n = 1; n <= 4; ++n) {
        CustomQuorl *b = button(n);
        b->setAccessibleName(QString::number(n));
        b->clickHandle = [this, n, b](KeyConfig key) {
            if (status >= 1 && clickHandle)
                clickHandle(key, b, model, n);
        };
        b->showHandle = [this, n, b](KeyConfig key, bool entered) {
            if (status >= 1 && showHandle)
                showHandle(key, b, model, n, entered);
        };
    }
}

CustomQuorl *CustomSuperKeyView::button(int index) const
{
    switch (index) {
    case 1: return btn1;
    case 2: return btn2;
    case 3: return btn3;
    case 4: return btn4;
    default: return nullptr;
    }
}

void CustomSuperKeyView::resizeEvent(QResizeEvent *)
{
    typeImgView->setGeometry((width() - 80) / 2, 0, 80, 48);
    bgView->setGeometry(0, height() - 118, width(), 118);
    layoutButtons();
}

void CustomSuperKeyView::configure(SuperKeyType t, const QUORL_KEYBOARD_MAPPING_INFO &record, const QString &info)
{
    model = record;
    status = record.connectStatus;
    noInfo->setText(info);
    type = t;
    bgView->setBackgroundColor(QColor(0x33, 0x33, 0x33));
    noInfo->hide();
    iconImageView->hide();
    for (int n = 1; n <= 4; ++n)
        button(n)->hide();
    layoutButtons();
    updateTypeImage();
    setCardOpacity(status < 1 ? 0.5 : 1.0);
    refreshButtonStates();
}

void CustomSuperKeyView::refreshButtonStates()
{
    for (int i = 0; i < int(model.keyboard_mappings.size()) && i < 4; ++i)
        button(i + 1)->setStatus(model.keyboard_mappings[i].mappingType != quint32(KeyboardMappingType::mappingNone));
}

void CustomSuperKeyView::setButtonImage(int index, int st)
{
    if (CustomQuorl *b = button(index))
        b->picImageView->setImageName(st < 1 ? QStringLiteral("btn_status1") : QStringLiteral("btn_status_set2"));
}

void CustomSuperKeyView::layoutButtons()
{
    const QRect area = bgView->rect();
    const int cy = area.height() / 2;
    const int cx = area.width() / 2;
    const auto place = [](CustomQuorl *b, int x, int y, int w, int h) {
        b->setGeometry(x, y, w, h);
        b->show();
    };
    switch (type) {
    case SuperKeyType::singleKey: place(btn1, cx - 68, cy - 47, 136, 94); break;
    case SuperKeyType::doubleKey:
        place(btn1, 12, cy - 32, 64, 64);
        place(btn2, area.width() - 12 - btn1->width(), cy - btn1->height() / 2, btn1->width(), btn1->height());
        break;
    case SuperKeyType::steeringWheel:
    case SuperKeyType::knob:
        place(btn1, 12, cy - 20, 40, 40);
        place(btn2, cx - 20, cy - 20, 40, 40);
        place(btn3, area.width() - 52, cy - 20, 40, 40);
        break;
    case SuperKeyType::pedal:
        place(btn1, 12, cy - 34, 68, 68);
        place(btn2, area.width() - 12 - 56, cy - 47, 56, 94);
        break;
    case SuperKeyType::joystick:
        place(btn1, cx - 20, 12, 40, 40);
        place(btn2, area.width() - 52, cy - 20, 40, 40);
        place(btn3, cx - 20, area.height() - 52, 40, 40);
        place(btn4, 12, cy - 20, 40, 40);
        break;
    case SuperKeyType::none: showNoAccessory(); break;
    case SuperKeyType::hasBond: break;
    }
    typeImgView->setImageName(QStringLiteral("singleKey"));
    updateTypeImage();
}

void CustomSuperKeyView::updateTypeImage()
{
    if (type == SuperKeyType::none) {
        typeImgView->hide();
        return;
    }
    typeImgView->show();
    if (const auto image = superKeyTypeImage(type))
        typeImgView->setImageName(*image);
}

void CustomSuperKeyView::showNoAccessory()
{
    noInfo->show();
    iconImageView->show();
    bgView->setBackgroundColor(QColor(0x1C, 0x1C, 0x1C));
    noInfo->setGeometry(0, (bgView->height() - 25) / 2, bgView->width(), 25);
    const QSize icon = iconImageView->imageSize().isEmpty() ? QSize(24, 24) : iconImageView->imageSize();
    iconImageView->setGeometry((bgView->width() - icon.width()) / 2, (bgView->height() - 25) / 2 - icon.height(),
                               icon.width(), icon.height());
}

void CustomSuperKeyView::setCardOpacity(double opacity)
{
    m_opacity = opacity;
    if (opacity >= 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(opacity);
    setGraphicsEffect(effect);
}
