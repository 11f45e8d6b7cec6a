/*
 * Covers a host widget with a dimmed spinner or progress bar that blocks input, or with a text
 * toast that lets clicks through. applyMode() places the label and the bar, and runs again when
 * the mode, the text or the host's size changes and on showing. The dimming, the box and the
 * spinner are painted by hand in paintEvent(), so its measures have to agree with that layout.
 * Caller, time-out and delayed hide all leave through hideAnimated(), which stops both timers,
 * gives the focus back and emits hidden().
 */
#include "kit/ProgressHudView.h"

#include <algorithm>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr int kBoxMinWidth = 160;
constexpr int kBoxPadding = 20;
} // namespace

ProgressHudView::ProgressHudView(QWidget *host)
    : QWidget(host), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_spin(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ProgressHudView"));
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit hide keeps the overlay hidden when its host is shown later; only showAnimated()
    // brings it up.
    hide();

    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color: #FFFFFF; font-size: 14px; background: transparent;"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_bar->setRange(0, 1000);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    m_bar->setStyleSheet(QStringLiteral(
        "QProgressBar { background: #2B2B2B; border: none; border-radius: 3px; }"
        "QProgressBar::chunk { background: #80D5FF; border-radius: 3px; }"));

    // Drawing only: the spinner turns while it is shown.
    m_spin->setStartValue(0);
    // One turn a second, repeated without end; 360 and 0 degrees draw the same picture, so the
    // restart is not seen.
    m_spin->setEndValue(360);
    m_spin->setDuration(1000);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_angle = v.toInt();
        update();
    });

    m_timeout.setSingleShot(true);
    m_timeout.setCallback([this] {
        if (!m_showing)
            return;
        hideAnimated(); // may delete this later, never now
        // Comes after hideAnimated(), so a listener gets hidden() first and already finds
        // isShowing() false.
        emit timedOut();
    });
    m_delayedHide.setSingleShot(true);
    m_delayedHide.setCallback([this] { hideAnimated(); });

    // The host's resizes reach a child only through this filter; without it the overlay would keep
    // its old size.
    if (host)
        host->installEventFilter(this);
    followHost();
    applyMode();
}

ProgressHudView::~ProgressHudView() = default;

void ProgressHudView::setMode(Mode mode)
{
    m_mode = mode;
    applyMode();
}

QString ProgressHudView::labelText() const
{
    return m_label->text();
}

void ProgressHudView::setLabelText(const QString &text)
{
    m_label->setText(text);
    applyMode();
}

void ProgressHudView::setProgress(double fraction)
{
    m_progress = std::clamp(fraction, 0.0, 1.0);
    // The bar counts in thousandths: a fraction of 0.256 shows as 256, and 1.7 is first clamped to
    // 1.0 and shows as 1000.
    m_bar->setValue(int(m_progress * 1000.0));
    // Only a spinner gives way to the bar; a toast stays a toast and merely stores the fraction.
    if (m_mode == Mode::Indeterminate)
        setMode(Mode::Determinate);
}

void ProgressHudView::setTimeout(int ms)
{
    m_timeout.stop();
    if (ms > 0) {
        m_timeout.setInterval(ms);
        // While shown, the new limit counts from now; otherwise showAnimated() starts it.
        if (m_showing)
            m_timeout.start();
    }
}

void ProgressHudView::showAnimated()
{
    followHost();
    m_showing = true;
    show();
    applyMode(); // laid out again as shown, over the host's size now
    raise();
    // A toast leaves the focus where the user is typing. The other modes note the old focus widget
    // before taking the focus, since afterwards it could no longer be found.
    if (m_mode != Mode::Text) {
        m_previousFocus = QApplication::focusWidget();
        setFocus(Qt::OtherFocusReason);
    }
    if (m_mode == Mode::Indeterminate)
        m_spin->start();
    if (m_timeout.interval() > 0)
        m_timeout.start();
}

void ProgressHudView::hideAnimated()
{
    m_timeout.stop();
    m_delayedHide.stop();
    m_spin->stop();
    // Remembered before the flag is cleared, so hiding an overlay that is not showing neither
    // moves the focus nor emits hidden() again.
    const bool wasShowing = m_showing;
    m_showing = false;
    hide();
    if (wasShowing && m_previousFocus && m_previousFocus->isVisible())
        m_previousFocus->setFocus(Qt::OtherFocusReason);
    m_previousFocus = nullptr;
    if (wasShowing)
        emit hidden();
    // Detached at once so that the host no longer owns it, but deleted only from the event loop,
    // because the call may come from this object's own timer callback.
    if (m_removeOnHide) {
        setParent(nullptr);
        deleteLater();
    }
}

void ProgressHudView::hideAfterDelay(int ms)
{
    // A negative delay counts as 0.
    m_delayedHide.start(std::max(ms, 0));
}

void ProgressHudView::followHost()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
}

void ProgressHudView::applyMode()
{
    // Text mode is a toast: it shows a message and lets clicks through.
    const bool text = m_mode == Mode::Text;
    // Set on each change of mode, so an overlay can turn from a blocking one into a toast and
    // back.
    setAttribute(Qt::WA_TransparentForMouseEvents, text);
    setFocusPolicy(text ? Qt::NoFocus : Qt::StrongFocus);
    // What is shown follows the mode and the text, never whether the
    // overlay itself is on screen yet: it is laid out while still hidden.
    const bool hasText = !m_label->text().isEmpty();
    m_bar->setVisible(m_mode == Mode::Determinate);
    m_label->setVisible(hasText);
    if (m_mode != Mode::Indeterminate)
        m_spin->stop();
    else if (m_showing)
        m_spin->start();

    // Place the label (and bar) in the centred box.
    const int boxWidth = std::max(kBoxMinWidth, std::min(width() - 40, 320));
    // The box is the overlay's width less 40, held between 160 and 320: a width of 300 gives a box
    // of 260 and 220 for the text. textBox(), textBoxTop() and paintEvent() repeat the same
    // formula and must change with it, or the label leaves its box.
    const int innerWidth = boxWidth - 2 * kBoxPadding;
    // The label's font comes from its style sheet, which a hidden label may
    // not have taken yet.
    m_label->ensurePolished();
    const int labelHeight = hasText ? m_label->heightForWidth(innerWidth) : 0;
    int y = height() / 2;
    if (m_mode == Mode::Text) {
        // textBoxTop() is given the full box height, padding included, and the label then sits one
        // padding below the top it returns.
        m_label->setGeometry((width() - innerWidth) / 2, textBoxTop(labelHeight + 2 * kBoxPadding) + kBoxPadding,
                             innerWidth, labelHeight);
    } else {
        // Spinner or bar above, label below.
        const int top = y + 22;
        // The painted box runs from 45 above the middle to 45 plus the label's height below it, so
        // a label starting 22 below the middle keeps 23 free underneath.
        m_label->setGeometry((width() - innerWidth) / 2, top, innerWidth, labelHeight);
        m_bar->setGeometry((width() - innerWidth) / 2, y - 3, innerWidth, 6);
    }
    update();
}

void ProgressHudView::setKeepClear(const QList<QPointer<QWidget>> &widgets)
{
    m_keepClear = widgets;
    applyMode();
}

QRect ProgressHudView::textBox() const
{
    const int boxWidth = std::max(kBoxMinWidth, std::min(width() - 40, 320));
    // Uses the height that applyMode() last gave the label, so it is right only after a layout.
    const int boxHeight = m_label->height() + 2 * kBoxPadding;
    return {(width() - boxWidth) / 2, textBoxTop(boxHeight), boxWidth, boxHeight};
}

int ProgressHudView::textBoxTop(int boxHeight) const
{
    const int middle = (height() - boxHeight) / 2;
    // Widgets that are gone, hidden or in another window do not count. The others are mapped
    // through the common window into this overlay and grown by 4 on each side.
    QList<QRect> clear;
    for (const QPointer<QWidget> &w : m_keepClear)
        if (w && w->isVisible() && w->window() == window())
            clear << QRect(mapFrom(window(), w->mapTo(window(), QPoint(0, 0))), w->size()).adjusted(-4, -4, 4, 4);
    if (clear.isEmpty())
        return middle;
    const int boxWidth = std::max(kBoxMinWidth, std::min(width() - 40, 320));
    const auto covers = [&](int top) {
        const QRect box((width() - boxWidth) / 2, top, boxWidth, boxHeight);
        return std::ranges::any_of(clear, [&](const QRect &r) { return r.intersects(box); });
    };
    // The nearest place to the middle, inside the host, that covers none.
    constexpr int kEdge = 8;
    // Looks outwards one pixel at a time, above before below. In a height of 400 a box 60 high
    // starts at 170; if rows 150 to 249 are taken, the first free place is found at a distance of
    // 80, with top 90.
    for (int d = 0; d <= height(); ++d)
        for (int top : {middle - d, middle + d})
            if (top >= kEdge && top + boxHeight <= height() - kEdge && !covers(top))
                return top;
    return middle;
}

bool ProgressHudView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
        followHost();
        applyMode();
        // Raised again, since other children of the host may have come to lie above it.
        if (m_showing)
            raise();
    }
    return QWidget::eventFilter(watched, event);
}

void ProgressHudView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_mode != Mode::Text)
        p.fillRect(rect(), QColor(0, 0, 0, 60)); // the covered page is dimmed

    const int boxWidth = std::max(kBoxMinWidth, std::min(width() - 40, 320));
    // isVisibleTo() asks for the label's own state, whether or not the overlay's ancestors are on
    // screen.
    const int labelHeight = m_label->isVisibleTo(this) ? m_label->height() : 0;
    if (m_mode == Mode::Text && labelHeight == 0)
        return;
    const QRectF box = m_mode == Mode::Text ? QRectF(textBox())
                                            : QRectF((width() - boxWidth) / 2.0, height() / 2.0 - 45.0, boxWidth, 90 + labelHeight);
    QPainterPath path;
    path.addRoundedRect(box, 8, 8);
    p.fillPath(path, QColor(0x21, 0x21, 0x21, 235));

    if (m_mode == Mode::Indeterminate) {
        const QPointF c(width() / 2.0, height() / 2.0 - 8);
        for (int i = 0; i < 12; ++i) {
            p.save();
            p.translate(c);
            p.rotate(m_angle + i * 30);
            QColor col(0x80, 0xD5, 0xFF);
            // Twelve strokes 30 degrees apart, from opacity 0.15 for the first to 1.0 for the
            // last. The angle grows clockwise, so the brightest stroke leads and the others trail
            // behind it.
            col.setAlphaF(float(0.15 + 0.85 * i / 11.0));
            p.setPen(QPen(col, 3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -9), QPointF(0, -16));
            p.restore();
        }
    }
}

// These handlers accept their events and do nothing else, so that input on the overlay does not
// travel on to the host.
void ProgressHudView::mousePressEvent(QMouseEvent *event) { event->accept(); }
void ProgressHudView::mouseReleaseEvent(QMouseEvent *event) { event->accept(); }
void ProgressHudView::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }
void ProgressHudView::mouseMoveEvent(QMouseEvent *event) { event->accept(); }
void ProgressHudView::wheelEvent(QWheelEvent *event) { event->accept(); }
void ProgressHudView::keyPressEvent(QKeyEvent *event) { event->accept(); }
// Returning true tells Qt that the focus change is done, so Tab cannot move on to the covered
// page.
bool ProgressHudView::focusNextPrevChild(bool) { return true; }
