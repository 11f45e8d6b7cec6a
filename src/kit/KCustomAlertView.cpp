/*
 * Builds a modal-looking alert from a dimmed full-size widget, a fixed panel and two buttons. Both
 * buttons and the Esc key end in close(), which takes the alert off its host before telling
 * clickHandle the answer. showIn() pins the alert to the host's rectangle and gives it the focus,
 * and resizeEvent() centres the panel.
 */
#include "kit/KCustomAlertView.h"

#include "kit/ColorUtils.h"
#include "kit/KLayerView.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayView.h"
#include "platform/Logging.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTextLayout>

namespace {

constexpr int kPanelWidth = 508;
constexpr int kPanelHeight = 240;

// The message cut to at most `maxLines` wrapped lines of `width`.
QString limitLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    // Width, font and word wrapping match the label's, so the lines counted here correspond to
    // those it shows.
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    int end = int(text.size());
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        // The first line too many marks the cut. With maxLines 5 the text ends where the sixth
        // line would start; a shorter message keeps its full length apart from trimmed blanks at
        // its ends.
        if (++lines > maxLines) {
            end = line.textStart();
            break;
        }
    }
    layout.endLayout();
    return text.left(end).trimmed();
}

// A panel drawn as a rounded dark rectangle.
class AlertPanel : public KLayerView
{
public:
    explicit AlertPanel(QWidget *parent) : KLayerView(parent, true)
    {
        setBackgroundColor(colorFromHexString(QStringLiteral("#212121")));
        setCornerRadius(8);
    }
};

} // namespace

KCustomAlertView::KCustomAlertView(const QString &message, const QString &confirmTitle,
                                   const QString &cancelTitle, QWidget *host)
    : QWidget(nullptr)
{
    sureBtn = new KTitleButton;
    cancleBtn = new KTitleButton;
    alertView = new AlertPanel(this);
    showlabel = new QLabel(alertView);
    // Mouse events the alert does not handle are not passed on to the host beneath.
    setAttribute(Qt::WA_NoMousePropagation);
    setFocusPolicy(Qt::StrongFocus);

    auto *overlay = new OverlayView(this);
    overlay->backgroundColor = QColor(Qt::transparent);
    ParentRectFollower::pin(overlay, this);
    // Created after the panel, the overlay would lie on top of it; lowering it keeps the buttons
    // within reach. It is transparent because paintEvent() does the dimming.
    overlay->lower();

    alertView->setFixedSize(kPanelWidth, kPanelHeight);

    showlabel->setFont(Kit::systemFont(18));
    showlabel->setAlignment(Qt::AlignCenter);
    showlabel->setWordWrap(true);
    showlabel->setTextInteractionFlags(Qt::NoTextInteraction);
    showlabel->setStyleSheet(QStringLiteral("background: transparent;"));
    Kit::setTextColor(showlabel, Qt::white);
    showlabel->setGeometry(40, 68, kPanelWidth - 80, 100);
    showlabel->setText(limitLines(message, showlabel->font(), showlabel->width(), kMaxLines));

    sureBtn->setParent(alertView);
    cancleBtn->setParent(alertView);
    // Confirm: 25 right of the centre, bottom 34 above the panel's bottom.
    sureBtn->setGeometry(kPanelWidth / 2 + 25, kPanelHeight - 34 - 36, 130, 36);
    sureBtn->setTitle(confirmTitle, 16, 20);
    Kit::setTextColor(sureBtn->textField, colorFromHexString(QStringLiteral("#A12323")));
    // Cancel: right edge 25 left of the centre, level with confirm.
    cancleBtn->setGeometry(kPanelWidth / 2 - 25 - 130, sureBtn->y(), 130, 36);
    cancleBtn->setTitle(cancelTitle, 16, 20);

    QPointer<KCustomAlertView> self(this);
    sureBtn->clickHandle = [self] {
        if (self)
            self->confirmAction();
    };
    cancleBtn->clickHandle = [self] {
        if (self)
            self->cancelAction();
    };

    if (host)
        showIn(host);
}

void KCustomAlertView::showIn(QWidget *host)
{
    ParentRectFollower::pin(this, host);
    show();
    raise();
    // Key presses go to the focused widget, so without this Esc would not reach keyPressEvent()
    // while the focus is on the page.
    setFocus(Qt::OtherFocusReason);
}

void KCustomAlertView::confirmAction() { close(true); }
void KCustomAlertView::cancelAction() { close(false); }

void KCustomAlertView::close(bool confirmed)
{
    // A second click or Esc finds the alert already closed, so clickHandle runs at most once.
    if (m_closed)
        return;
    m_closed = true;
    debugLog() << (confirmed ? "已确认" : "取消删除");
    // Removed first, then reported.
    hide();
    // Detached from the host, the alert is not destroyed with it if the handler below deletes the
    // host.
    setParent(nullptr);
    // Deletion waits for the event loop, because this code usually runs inside a click of one of
    // the alert's own buttons. An immediate delete would destroy that button, and this object,
    // while still in use.
    deleteLater();
    if (clickHandle)
        clickHandle(confirmed);
}

void KCustomAlertView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Black at 70 percent: the alpha works out to 178 of 255.
    p.fillRect(rect(), QColor(0, 0, 0, int(0.7 * 255)));
}

// A host of 1000 by 600 puts the panel at (246, 180). One narrower than the panel gives a negative
// x, so both sides are cut off equally.
void KCustomAlertView::resizeEvent(QResizeEvent *)
{
    // The panel stays centred whatever the host's size.
    alertView->move((width() - kPanelWidth) / 2, (height() - kPanelHeight) / 2);
}

void KCustomAlertView::mousePressEvent(QMouseEvent *event) { event->accept(); }

void KCustomAlertView::keyPressEvent(QKeyEvent *event)
{
    // Esc cancels; no other key reaches the page underneath.
    event->accept();
    if (event->key() == Qt::Key_Escape)
        cancelAction();
}
