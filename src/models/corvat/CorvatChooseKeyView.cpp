#include "models/corvat/CorvatChooseKeyView.h"

#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"

#include "device/GamepadManager.h"
#include "platform/Localizer.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>

namespace {
constexpr int kColumns = 6;
constexpr int kTile = 50;
constexpr int kStep = 70;
constexpr int kWideTile = 80;
constexpr int kWideStep = 100;
constexpr int kGridWidth = 400;
constexpr int kGridHeight = 190;
constexpr int kDot = 6;
// What a tile says of its key: the controllers' key caption.
QString shownName(const CorvatKeyDisplay &display)
{
    return ControllerChooseKeyView::keyCaption(display.imageName, display.title);
}

} // namespace

CorvatChooseKeyView::CorvatChooseKeyView(CorvatKeyType keyType, bool needNullKey, QWidget *parent)
    : OverlayView(parent), keyType(keyType), needNullKey(needNullKey)
{
    setObjectName(QStringLiteral("CorvatChooseKeyView"));
    backgroundColor = QColor(QStringLiteral("#171717"));
    setAutoFillBackground(false);
    setupBackButton();
    setupItems();
    if (parent)
        ParentRectFollower::pin(this, parent);
    layoutItems();
}

QList<CorvatKeyType> CorvatChooseKeyView::offeredKeys(CorvatKeyType keyType, bool needNullKey, GamepadMode platform)
{
    using K = CorvatKeyType;
    QList<K> out;
    for (K k : CorvatKeys::allKeys()) {
        if (k == K::Key_R4 || k == K::Key_L4 || k == K::Key_PR || k == K::Key_PL || k == K::Key_Star
            || k == K::Key_Turbo)
            continue;
        if (k == K::Key_N && !needNullKey)
            continue;
        out.append(k);
    }
    if (keyType == K::Key_Star) {
        out.append(K::Key_Star);
        if (platform == GamepadMode::switchMode)
            out.append(K::Key_Turbo);
    }
    return out;
}

QRect CorvatChooseKeyView::tileRect(int i, QSize size, bool wideFourthRow)
{
    const int row = i / kColumns;
    const int column = i % kColumns;
    const int left = (size.width() - kGridWidth) / 2;
    const int top = (size.height() - kGridHeight) / 2 - 30 + kStep * row;
    if (wideFourthRow && row >= 3)
        return QRect(left + kWideStep * column, top, kWideTile, kTile);
    return QRect(left + kStep * column, top, kTile, kTile);
}

void CorvatChooseKeyView::setupBackButton()
{
    backBtn = new KBackTextImgButton(this);
    backBtn->setObjectName(QStringLiteral("chooseKeyBack"));
    backBtn->imageView->setImageName(QStringLiteral("back"));
    backBtn->textField->setText(L(QStringLiteral("返回")));
    backBtn->setGeometry(20, 20, 64, 64);
    backBtn->clickHandle = [this] { backClicked(); };
}

void CorvatChooseKeyView::setupItems()
{
    items = offeredKeys(keyType, needNullKey, GamepadManager::shared().currentPlatform);
    for (CorvatKeyType key : items) {
        auto *tile = new CorvatCustomImageView(quint8(key), true, this);
        tile->setObjectName(QStringLiteral("chooseKey_") + CorvatKeys::caseName(key));
        const QString name = shownName(CorvatKeys::keyConfig(key));
        tile->setAccessibleName(name);
        tile->setAttribute(Qt::WA_StyledBackground);
        tile->setStyleSheet(QStringLiteral("CorvatCustomImageView { background: #2E2E2E; border-radius: 4px; }"));
        // A key without a picture of its own shows its name.
        if (!tile->showsTitle() && kitImagePath(tile->currentImageName()).isEmpty()) {
            auto *label = new QLabel(name);
            label->setAlignment(Qt::AlignCenter);
            label->setStyleSheet(QStringLiteral("color: white; background: transparent; font-size: 14px;"));
            label->setAttribute(Qt::WA_TransparentForMouseEvents);
            ParentRectFollower::pin(label, tile);
        }
        tile->setFocusPolicy(Qt::StrongFocus);
        tile->installEventFilter(this);
        tile->clickHandle = [this](quint8 k) { choose(k); };
        if (key == keyType) {
            dotView = new QWidget(tile);
            dotView->setObjectName(QStringLiteral("chooseKeyDot"));
            dotView->setAttribute(Qt::WA_StyledBackground);
            dotView->setAttribute(Qt::WA_TransparentForMouseEvents);
            dotView->setStyleSheet(QStringLiteral("background: white; border-radius: 2px;"));
        }
        m_tiles.append(tile);
    }
}

CorvatCustomImageView *CorvatChooseKeyView::tileFor(CorvatKeyType key) const
{
    const qsizetype i = items.indexOf(key);
    return i < 0 ? nullptr : m_tiles.at(i);
}

void CorvatChooseKeyView::layoutItems()
{
    const bool wide = keyType == CorvatKeyType::Key_Star;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles[i]->setGeometry(tileRect(i, size(), wide));
    if (dotView && dotView->parentWidget()) {
        const int w = dotView->parentWidget()->width();
        dotView->setGeometry(w - kDot - 3, 3, kDot, kDot);
        dotView->raise();
    }
}

void CorvatChooseKeyView::resizeEvent(QResizeEvent *event)
{
    OverlayView::resizeEvent(event);
    layoutItems();
}

void CorvatChooseKeyView::paintEvent(QPaintEvent *event)
{
    OverlayView::paintEvent(event);
    // The keyboard focus: a frame around the focused tile.
    for (QWidget *tile : m_tiles) {
        if (!tile->hasFocus())
            continue;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2));
        p.drawRoundedRect(QRectF(tile->geometry()).adjusted(-4, -4, 4, 4), 4, 4);
    }
}

void CorvatChooseKeyView::showEvent(QShowEvent *event)
{
    OverlayView::showEvent(event);
    if (QWidget *selected = tileFor(keyType))
        selected->setFocus(Qt::OtherFocusReason);
}

void CorvatChooseKeyView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        backClicked();
        return;
    }
    OverlayView::keyPressEvent(event);
}

bool CorvatChooseKeyView::eventFilter(QObject *watched, QEvent *event)
{
    auto *tile = qobject_cast<CorvatCustomImageView *>(watched);
    if (tile && m_tiles.contains(tile)) {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            update();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                choose(tile->keyType());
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

void CorvatChooseKeyView::choose(quint8 key)
{
    if (m_dismissed)
        return;
    const auto chosen = CorvatKeys::fromRaw(key);
    QPointer<CorvatChooseKeyView> self(this);
    if (chosen && clickHandle)
        clickHandle(*chosen);
    if (self)
        dismiss();
}

void CorvatChooseKeyView::backClicked() { dismiss(); }

void CorvatChooseKeyView::dismiss()
{
    if (m_dismissed)
        return;
    m_dismissed = true;
    hide();
    emit dismissed();
    deleteLater();
}
