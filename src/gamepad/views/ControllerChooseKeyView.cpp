/*
 * Shows a grid of key tiles over its parent and reports the one picked. Clicks, Space and Enter
 * all end in choose(), which calls clickHandle and then dismiss(); dismiss() hides the view, emits
 * dismissed() and schedules its deletion, so an instance serves one choice. The key list and
 * m_tiles run in parallel, and layoutItems() places everything again on each resize. The view
 * filters its tiles' events to handle their keys and to keep the focus frame around them current.
 */
#include "gamepad/views/ControllerChooseKeyView.h"

#include "gamepad/views/CustomImageView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"

#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

namespace {
constexpr int kColumns = 6;
constexpr int kTile = 50;
constexpr int kStep = 70;
// Six tiles at a step of 70 span 5 * 70 + 50 = 400, and three rows span 2 * 70 + 50 = 190.
constexpr int kGridWidth = 400;
constexpr int kGridHeight = 190;
constexpr int kWideTile = 80;
constexpr int kWideStep = 100;
constexpr int kDotBottom = 5;
constexpr int kDotInset = 3;
} // namespace

ControllerChooseKeyView::ControllerChooseKeyView(const QList<quint8> &keys, quint8 markedKey, const TileMaker &makeTile,
                                                 const Namer &keyName, QWidget *parent, const Look &look)
    : OverlayView(parent), items(keys), markedKey(markedKey), m_look(look)
{
    setObjectName(m_look.objectName);
    backgroundColor = QColor(QStringLiteral("#171717"));
    if (m_look.takesFocus)
        setFocusPolicy(Qt::StrongFocus);

    backBtn = new KBackTextImgButton(this);
    backBtn->setObjectName(QStringLiteral("chooseKeyBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    if (!m_look.compactBack) {
        backBtn->setAccessibleName(L(QStringLiteral("返回")));
        backBtn->applyEnabled();
    }
    backBtn->setGeometry(m_look.backRect);
    backBtn->clickHandle = [this] { backClicked(); };

    for (quint8 key : items) {
        KeyImageView *tile = makeTile(key, this);
        const QString name = keyName ? keyName(key) : QString::number(key);
        const QString caption = m_look.caption ? m_look.caption(key) : name;
        tile->setObjectName(QStringLiteral("chooseKey_") + name);
        tile->setAccessibleName(caption);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("KeyImageView, CustomImageView, CorvatCustomImageView "
                                           "{ background: #2E2E2E; border-radius: 4px; }"));
        // A key without a picture of its own shows its name.
        if (!tile->showsTitle() && kitImagePath(tile->currentImageName()).isEmpty()) {
            auto *label = new QLabel(m_look.caption || tile->titleText().isEmpty() ? caption : tile->titleText());
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: %1px;")
                                     .arg(m_look.labelPx));
            // Mouse events pass through the label, so a click on the name still reaches the tile.
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            ParentRectFollower::pin(label, tile);
        }
        tile->setFocusPolicy(Qt::StrongFocus);
        tile->installEventFilter(this);
        tile->clickHandle = [this](quint8 k) { choose(k); };
        // If the marked key is listed twice, the first tile gets the dot, the same one tileFor()
        // finds.
        if (key == markedKey && !dotView)
            dotView = makeDotView(tile, m_look.dotSide);
        m_tiles.append(tile);
    }
    if (parent)
        ParentRectFollower::pin(this, parent);
    layoutItems();
}

QString ControllerChooseKeyView::keyCaption(const QString &imageName, const QString &title)
{
    // mapping_A_Normal gives A; mapping_Null_Normal or a name of another form falls back to the
    // title, then to an asterisk.
    static const QRegularExpression stem(QStringLiteral("^mapping_(.+)_Normal$"));
    const auto m = stem.match(imageName);
    if (m.hasMatch() && m.captured(1) != QLatin1String("Null"))
        return m.captured(1);
    return title.isEmpty() ? QStringLiteral("*") : title;
}

void ControllerChooseKeyView::setChangedKeyCaption(const QString &caption)
{
    if (!headingLb) {
        headingLb = new QLabel(this);
        headingLb->setObjectName(QStringLiteral("chooseKeyHeading"));
        headingLb->setAlignment(Qt::AlignCenter);
        headingLb->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 18px;"));
        headingLb->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    headingLb->setText(L(QStringLiteral("正在更改：%1")).arg(caption));
    headingLb->show();
    layoutItems();
}

QWidget *ControllerChooseKeyView::makeDotView(QWidget *parent, int side)
{
    auto *dot = new QWidget(parent);
    dot->setObjectName(QStringLiteral("chooseKeyDot"));
    dot->setAttribute(Qt::WA_StyledBackground);
    dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    dot->setStyleSheet(QStringLiteral("background: white; border-radius: 2px;"));
    dot->resize(side, side);
    return dot;
}

KeyImageView *ControllerChooseKeyView::tileFor(quint8 key) const
{
    // The index into items is used for m_tiles too, so the two lists must keep the same length and
    // order. An absent key gives null.
    const qsizetype i = items.indexOf(key);
    return i < 0 ? nullptr : m_tiles.at(i);
}

QRect ControllerChooseKeyView::tileRect(int i, QSize size, int wideFromRow)
{
    const int row = i / kColumns;
    const int column = i % kColumns;
    // In a 600 by 400 view, tile 8 is row 1, column 2: left is 100 and top is 145, so it sits at x
    // = 240. In a wide row it would be at x = 300; four wide tiles take 380 of the 400, so a fifth
    // would stick out.
    const int left = (size.width() - kGridWidth) / 2;
    const int top = (size.height() - kGridHeight) / 2 - 30 + kStep * row;
    if (wideFromRow >= 0 && row >= wideFromRow)
        return QRect(left + kWideStep * column, top, kWideTile, kTile);
    return QRect(left + kStep * column, top, kTile, kTile);
}

void ControllerChooseKeyView::layoutItems()
{
    // Tiles get their geometry first, since the dot's place is worked out from its tile's new
    // size.
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(tileRect(i, size(), m_look.wideFromRow));
    if (headingLb)
        headingLb->setGeometry(0, tileRect(0, size()).top() - 56, width(), 28);
    if (dotView && dotView->parentWidget()) {
        const QWidget *tile = dotView->parentWidget();
        const int side = m_look.dotSide;
        if (m_look.dotTopRight)
            dotView->setGeometry(tile->width() - side - kDotInset, kDotInset, side, side);
        else
            dotView->setGeometry((tile->width() - side) / 2, tile->height() - kDotBottom - side, side, side);
        dotView->raise();
    }
}

void ControllerChooseKeyView::resizeEvent(QResizeEvent *event)
{
    OverlayView::resizeEvent(event);
    layoutItems();
}

void ControllerChooseKeyView::paintEvent(QPaintEvent *event)
{
    OverlayView::paintEvent(event);
    // The keyboard focus: a frame around the focused tile.
    for (QWidget *tile : m_tiles) {
        if (!tile->hasFocus())
            continue;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        // The frame lies 4 pixels outside the tile, where the tile cannot paint, so the overlay
        // draws it.
        p.drawRoundedRect(QRectF(tile->geometry()).adjusted(-4, -4, 4, 4), 4, 4);
    }
}

void ControllerChooseKeyView::showEvent(QShowEvent *event)
{
    OverlayView::showEvent(event);
    // Focus goes to the marked tile if there is one; otherwise, if the look takes focus, to the
    // first tile, or to the view itself when there are no tiles.
    if (QWidget *marked = tileFor(markedKey))
        marked->setFocus(Qt::OtherFocusReason);
    else if (!m_look.takesFocus)
        return;
    else if (!m_tiles.isEmpty())
        m_tiles.first()->setFocus(Qt::OtherFocusReason);
    else
        setFocus(Qt::OtherFocusReason);
}

void ControllerChooseKeyView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        backClicked();
        return;
    }
    OverlayView::keyPressEvent(event);
}

bool ControllerChooseKeyView::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<KeyImageView *>(watched);
    if (tile && m_tiles.contains(tile)) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            // The frame belongs to the overlay, so a tile's focus change has to repaint the
            // overlay; the event then goes on to the tile.
            update();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                choose(tile->keyType());
                return true;
            }
            if (key == Qt::Key_Escape) {
                backClicked();
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return OverlayView::eventFilter(watched, event);
}

void ControllerChooseKeyView::choose(quint8 key)
{
    if (m_dismissed)
        return;
    // clickHandle may delete this view, so the guard is checked before any member is touched
    // again. If it already dismissed the view, the second dismiss() does nothing.
    QPointer<ControllerChooseKeyView> self(this);
    if (clickHandle)
        clickHandle(key);
    if (self)
        dismiss();
}

void ControllerChooseKeyView::dismiss()
{
    if (m_dismissed)
        return;
    // Set before hide() and the signal, so a call coming back in from either returns at once.
    // deleteLater() leaves the object alive until control returns to the event loop, and the flag
    // also blocks picks in that time.
    m_dismissed = true;
    hide();
    emit dismissed();
    deleteLater();
}
