/*
 * Builds a modal panel over a host widget and swaps the picture in it by controller variant or
 * keyboard type. showOver() attaches the overlay to the host and follows its size through an event
 * filter; confirmAction() undoes that, schedules deletion and then reports to the caller. The two
 * derived forms differ in how they map a code to an image name, and they read that code from a
 * static provider at the moment of the update.
 */
#include "kit/KOpenConfigView.h"

#include "kit/ColorUtils.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayView.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QMouseEvent>
#include <QPainter>

KOpenConfigBase::KOpenConfigBase(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);

    // A clear click-swallowing cover under the panel.
    auto *cover = new OverlayView(this);
    cover->backgroundColor = QColor(Qt::transparent);
    ParentRectFollower::pin(cover, this);

    // Created after the cover, so it stacks above it and its button can be clicked.
    alertView = new KLayerView(this);
    alertView->setBackgroundColor(colorFromHexString(QStringLiteral("#212121")));
    alertView->setCornerRadius(8);
    alertView->resize(508, 380);

    messageLabel = new QLabel(L(QStringLiteral("请按下配置键启用配置")), alertView);
    messageLabel->setFont(Kit::systemFont(18));
    Kit::setTextColor(messageLabel, Qt::white);
    messageLabel->setAlignment(Qt::AlignCenter);
    messageLabel->setWordWrap(true);
    messageLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    messageLabel->setGeometry(30, 48, 508 - 60, 50);

    picImageView = new KImageView(QStringLiteral("OpenPlat_1"), alertView);
    picImageView->setGeometry((508 - 284) / 2, 48 + 50, 284, 170);

    sureBtn = new KTitleButton(alertView);
    sureBtn->setTitle(L(QStringLiteral("确认")), 16, 20);
    // The rows add up from the top: 48 + 50 + 170 + 44 puts the button at y 312, and its height of
    // 36 leaves 32 below it in the 380 high panel.
    sureBtn->setGeometry((508 - 130) / 2, 48 + 50 + 170 + 44, 130, 36);
    sureBtn->clickHandle = [this] { confirmAction(); };
}

void KOpenConfigBase::showOver(QWidget *host)
{
    // Reparenting comes first because eventFilter() reacts to the current parent. setParent() also
    // hides the widget, so show() has to follow.
    if (parentWidget() != host)
        setParent(host);
    // Installing the same filter again moves it instead of adding a second one, so repeated calls
    // on one host do not double the resize handling.
    host->installEventFilter(this);
    setGeometry(host->rect());
    raise();
    show();
    setFocus();
}

// The filter is removed while the host is still the parent, since setParent(nullptr) loses the way
// to it. Deletion is deferred because this runs inside the click of a button the overlay owns. The
// callback comes last, when the overlay has already left the host.
void KOpenConfigBase::confirmAction()
{
    if (m_confirmed)
        return;
    m_confirmed = true;
    debugLog() << "已确认";
    if (parentWidget())
        parentWidget()->removeEventFilter(this);
    hide();
    setParent(nullptr);
    deleteLater();
    if (clickHandle)
        clickHandle(true);
}

bool KOpenConfigBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void KOpenConfigBase::resizeEvent(QResizeEvent *)
{
    alertView->raise();
    // In a host of 1000 by 700 the panel lands at 246, 160.
    alertView->move((width() - alertView->width()) / 2, (height() - alertView->height()) / 2);
}

void KOpenConfigBase::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), withAlpha(Qt::white, 0.1));
}

// Everything that reaches the cover is swallowed.
void KOpenConfigBase::mousePressEvent(QMouseEvent *event) { event->accept(); }
void KOpenConfigBase::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void KOpenConfigBase::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void KOpenConfigBase::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void KOpenConfigBase::wheelEvent(QWheelEvent *event) { event->accept(); }
void KOpenConfigBase::enterEvent(QEnterEvent *event) { event->accept(); }

// --- controller form ------------------------------------------------------

KOpenConfigView::KOpenConfigView(QWidget *parent)
    : KOpenConfigBase(parent)
{
}

QString KOpenConfigView::platformImageName(int index, int typeCobbet)
{
    // Widened before adding, so that the largest int does not overflow. Index 0 with variant 3
    // gives "cobbet-x1".
    const QString number = QString::number(qint64(index) + 1);
    if (typeCobbet == 3)
        return QStringLiteral("cobbet-x") + number;
    if (typeCobbet == 2)
        return QStringLiteral("cobbet-m") + number;
    return QStringLiteral("OpenPlat_") + number;
}

void KOpenConfigView::setPlatformImage(int index)
{
    // The variant is read once per call; if it changes later, the picture stays until this is
    // called again.
    const int variant = typeCobbetProvider ? typeCobbetProvider() : 1;
    picImageView->setImageName(platformImageName(index, variant));
}

// --- keyboard form --------------------------------------------------------

KKBOpenConfigView::KKBOpenConfigView(QWidget *parent)
    : KOpenConfigBase(parent)
{
}

QString KKBOpenConfigView::keyboardImageName(int pavlinType)
{
    // Types not listed, including the fallback 1 used when no provider is set, get the general
    // keyboard picture.
    switch (pavlinType) {
    case 0: return QStringLiteral("kb_edition1");
    case 5: return QStringLiteral("kb_xbox");
    case 8: return QStringLiteral("kb_edition2");
    case 9: return QStringLiteral("kb_blue");
    default: return QStringLiteral("kbIcon");
    }
}

void KKBOpenConfigView::updateKeyboardImage()
{
    picImageView->setImageName(keyboardImageName(keyboardTypeProvider ? keyboardTypeProvider() : 1));
}
