/*
 * Builds and lays out one accessory tile from child widgets placed by hand on bgView. configure()
 * stores the tile's data, lays it out for its kind, then styles it by connection status. Resizing
 * repeats the layout from the stored type, so type has to be set before any layout runs. Clicks on
 * btn1 go out through clickHandle, while btn2, btn3 and a left press on the tile itself all end in
 * toggleSelection(). Layout hides the selection box, so edit mode has to be set after configure().
 */
#include "keyboard/views/AccessoryTile.h"

#include "keyboard/views/SuperKeyEditor.h"
#include "kit/AnimatedImageView.h"
#include "kit/KImgAndTitleButton.h"
#include "kit/KLayerView.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

namespace {

// The dashed outline of a tile whose accessory is not connected.
class DashedBorder : public QWidget
{
public:
    explicit DashedBorder(QWidget *parent) : QWidget(parent)
    {
        // The name is the handle by which resizeEvent, removeDashedBorders and dashedBorderCount
        // find the border; change it in all of them together.
        setObjectName(QStringLiteral("dashedBorder"));
        // The border lies over the whole tile, so without this it would take the clicks meant for
        // the buttons under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QPen pen(QColor(0x66, 0x66, 0x66), 1, Qt::CustomDashLine);
        pen.setDashPattern({4, 2});
        p.setPen(pen);
        // Moved in by half a pixel so the 1-pixel pen falls on whole pixels: at a width of 200 the
        // sides run at 0.5 and 199.5, which fills columns 0 and 199 with nothing clipped.
        p.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
};

} // namespace

KCustomSuperKeyTypeView::KCustomSuperKeyTypeView(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    bgView = new KLayerView(this);
    bgView->setCornerRadius(8);
    // A new child widget starts with a non-zero default size; zero is what tells addDashedBorder
    // that the tile has not been laid out yet.
    bgView->resize(0, 0); // laid out with the tile
    btn1 = new KImgAndTitleButton(bgView);
    btn2 = new KImgAndTitleButton(bgView);
    btn3 = new KImgAndTitleButton(bgView);
    placesholdInfo = SuperKeyLooks::makeInfoLabel(QStringLiteral("1"), bgView);
    for (KImgAndTitleButton *b : {btn1, btn2, btn3})
        b->canChangeBg = false;
    btn2->normalTextColor = QColor(0x98, 0x98, 0x98);
    btn2->updateAppearance();
    btn1->setAccessibleName(L(QStringLiteral("配件")));
    btn3->setAccessibleName(L(QStringLiteral("选择")));
    // Reads uuid at the time of the click, so the button follows later configure() calls. An unset
    // handler is skipped because calling an empty std::function throws.
    btn1->clickHandle = [this] {
        if (clickHandle)
            clickHandle(uuid);
    };
    btn2->clickHandle = [this] { toggleSelection(); };
    btn3->clickHandle = [this] { toggleSelection(); };
    animationView = new AnimatedImageView(btn1);
    animationView->setImages({QStringLiteral("light_red"), QStringLiteral("light_white")});
    animationView->hide();
    btn3->hide();
}

void KCustomSuperKeyTypeView::resizeEvent(QResizeEvent *)
{
    bgView->setGeometry(rect());
    // The border is in no layout, so it has to follow the tile's size here.
    for (auto *border : bgView->findChildren<QWidget *>(QStringLiteral("dashedBorder")))
        border->setGeometry(bgView->rect());
    layoutForType();
}

// The upper limits are inclusive: 10 gives bettery10, 11 gives bettery30, 90 gives bettery80 and
// 91 gives bettery100. A negative level gives no picture either.
std::optional<QString> KCustomSuperKeyTypeView::batteryImage(int level)
{
    if (level < 0 || level > 100)
        return std::nullopt;
    if (level <= 10)
        return QStringLiteral("bettery10");
    if (level <= 30)
        return QStringLiteral("bettery30");
    if (level <= 50)
        return QStringLiteral("bettery50");
    if (level <= 90)
        return QStringLiteral("bettery80");
    return QStringLiteral("bettery100");
}

void KCustomSuperKeyTypeView::configure(SuperKeyType t, int st, int battery, int place, quint32 id)
{
    status = st;
    uuid = id;
    placesholdInfo->setText(QString::number(place));
    type = t;
    layoutForType();
    if (status == 1) {
        bgView->setBackgroundColor(QColor(0x24, 0x24, 0x24));
        btn3->configure(QStringLiteral("Quorl_normal"), QString(), true);
        if (const auto image = batteryImage(battery))
            btn2->configure(*image, QString::number(battery) + u'%', true);
        setTileOpacity(1.0);
        // Setting no effect also deletes the fading effect left by an earlier unconnected state.
        btn1->leftImgView->setGraphicsEffect(nullptr);
        removeDashedBorders();
    } else {
        bgView->setBackgroundColor(QColor(0x1C, 0x1C, 0x1C));
        btn2->configure(QString(), L(QStringLiteral("未连接")), true);
        setTileOpacity(0.8);
        auto *faded = new QGraphicsOpacityEffect(btn1->leftImgView);
        // Multiplies with the tile's own 0.8, so the picture ends up at about 0.4 while the text
        // stays at 0.8.
        faded->setOpacity(0.5);
        btn1->leftImgView->setGraphicsEffect(faded);
        addDashedBorder();
    }
    // The status text is known only now: size its box to it.
    placeStatus();
}

void KCustomSuperKeyTypeView::layoutForType()
{
    btn3->hide();
    if (type == SuperKeyType::none) {
        showPlaceholder();
        return;
    }
    if (const auto image = superKeyTypeImage(type))
        btn1->configure(*image, QString(), true);
    btn1->show();
    btn2->show();
    placesholdInfo->hide();
    // The picture is centred 20 pixels above the tile's middle to leave room for the status box.
    // In a 300 × 260 tile cy is 110, the picture starts at (60, 56) and the status box at y 192.
    const int cy = height() / 2 - 20;
    btn1->setGeometry((width() - 180) / 2, cy - 54, 180, 108);
    placeStatus();
    btn3->setGeometry(16, 16, 16, 16);
}

// Needs btn1's geometry to be set first, as the box hangs below it.
void KCustomSuperKeyTypeView::placeStatus()
{
    // As wide as its battery picture and text ("Not connected" included),
    // at least 60 × 24, never wider than the tile.
    btn2->stackView->adjustSize();
    const QSize content = btn2->stackView->sizeHint() + QSize(2 * kStatusPadding, 2 * kStatusPadding);
    // The inner qMax keeps the upper bound at 60 or more, as a tile without a size would give a
    // negative width. In a tile 200 wide, content of 230 × 28 is cut to 192 × 28.
    const QSize box = content.expandedTo(QSize(60, 24)).boundedTo(QSize(qMax(60, width() - 2 * kStatusPadding), 40));
    // QRect::bottom() is the last row inside the rectangle, so 1 is added before the 28-pixel gap.
    btn2->setGeometry((width() - box.width()) / 2, btn1->geometry().bottom() + 1 + 28, box.width(), box.height());
}

void KCustomSuperKeyTypeView::showPlaceholder()
{
    btn1->hide();
    btn2->hide();
    btn3->hide();
    placesholdInfo->show();
    bgView->setBackgroundColor(QColor(0x1C, 0x1C, 0x1C));
    placesholdInfo->setGeometry(0, (height() - 25) / 2, width(), 25);
}

void KCustomSuperKeyTypeView::removeDashedBorders()
{
    // Deleted at once rather than with deleteLater, so a count or search straight afterwards no
    // longer finds the old border.
    for (auto *border : bgView->findChildren<QWidget *>(QStringLiteral("dashedBorder")))
        delete border;
}

void KCustomSuperKeyTypeView::addDashedBorder()
{
    if (bgView->width() == 0 || bgView->height() == 0) {
        // No size yet: try again shortly (the tile is laid out by then).
        QPointer<KCustomSuperKeyTypeView> self(this);
        // Repeats every 100 ms while the tile has no size. It stops when the tile is gone or has
        // been configured as connected in the meantime, since a late border would then be wrong.
        Scheduler::instance()->schedule(100, [self] {
            if (self && self->status != 1)
                self->addDashedBorder();
        }, this);
        return;
    }
    // Repeated configure() calls can leave several retries pending; clearing first means they
    // still end with one border.
    removeDashedBorders();
    auto *border = new DashedBorder(bgView);
    border->setGeometry(bgView->rect());
    border->show();
}

int KCustomSuperKeyTypeView::dashedBorderCount() const
{
    return int(bgView->findChildren<QWidget *>(QStringLiteral("dashedBorder")).size());
}

// Works from btn1's width, so it belongs after the layout. With the 180-pixel picture the light
// starts at x 66 when centred and at x 97 for the right-hand kinds. The last two kinds leave it
// where it was.
void KCustomSuperKeyTypeView::placeIndicator()
{
    switch (type) {
    case SuperKeyType::doubleKey:
    case SuperKeyType::pedal: animationView->setGeometry((btn1->width() - 48) / 2, 0, 48, 48); break;
    case SuperKeyType::singleKey:
    case SuperKeyType::steeringWheel:
    case SuperKeyType::knob:
    case SuperKeyType::joystick: animationView->setGeometry(btn1->width() - 35 - 48, 0, 48, 48); break;
    case SuperKeyType::none:
    case SuperKeyType::hasBond: break;
    }
}

void KCustomSuperKeyTypeView::setEditMode(bool on)
{
    // An empty place has nothing to select, so its box stays hidden even in edit mode.
    btn3->setVisible(on && type != SuperKeyType::none);
}

void KCustomSuperKeyTypeView::toggleSelection()
{
    // The hidden box is what marks edit mode as off. isHidden() looks at the box's own flag, so
    // the test also holds while the page around it is not on screen.
    if (btn3->isHidden())
        return;
    isSelect = !isSelect;
    btn3->configure(isSelect ? QStringLiteral("Quorl_select") : QStringLiteral("Quorl_normal"), QString(), true);
}

void KCustomSuperKeyTypeView::enterEvent(QEnterEvent *)
{
    bgView->setBorder(1, QColor(0x80, 0xD5, 0xFF));
}

void KCustomSuperKeyTypeView::leaveEvent(QEvent *)
{
    bgView->setBorder(0, Qt::transparent);
}

void KCustomSuperKeyTypeView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        toggleSelection();
}

void KCustomSuperKeyTypeView::setTileOpacity(double opacity)
{
    m_opacity = opacity;
    // Full opacity removes the effect instead of setting it to 1.0, which spares the tile the
    // detour of being drawn off screen first.
    if (opacity >= 1.0) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *effect = new QGraphicsOpacityEffect(this);
    effect->setOpacity(opacity);
    setGraphicsEffect(effect);
}
