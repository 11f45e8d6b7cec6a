#include "DrawnMessage.h"

#include "kit/KCustomAlertView.h"
#include "kit/ProgressHudView.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// How far a pixel may be from the ink (antialiased glyph edges) and how far
// it must be from what was there to count as changed, per channel.
constexpr int kInkTolerance = 40;
constexpr int kChangeTolerance = 24;
// How far a stroke of text may reach from the box drawn around it.
constexpr int kEnclosingReach = 4;

// Every toast and alert of every journey goes through these, pixel by pixel:
// kept free of calls the sanitizer build would not inline.
[[gnu::always_inline]] inline int largest(int a, int b, int c)
{
    const int ab = a > b ? a : b;
    return ab > c ? ab : c;
}

[[gnu::always_inline]] inline int channelDistance(QRgb a, QRgb b)
{
    return largest(std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)));
}

// Whether `now` is text of colour `ink` drawn over `was`: a blend of the
// two at least half of the way to the ink (glyph edges and thin strokes are
// antialiased), off that blend by no more than the ink tolerance. Ink that
// hardly differs from what was there draws nothing new.
inline bool inkedOver(QRgb now, QRgb was, QRgb ink)
{
    const int d[3] = {qRed(ink) - qRed(was), qGreen(ink) - qGreen(was), qBlue(ink) - qBlue(was)};
    const int p[3] = {qRed(now) - qRed(was), qGreen(now) - qGreen(was), qBlue(now) - qBlue(was)};
    const int length2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (largest(std::abs(d[0]), std::abs(d[1]), std::abs(d[2])) <= kChangeTolerance)
        return false;
    const double along = double(p[0] * d[0] + p[1] * d[1] + p[2] * d[2]) / length2;
    if (along < 0.5 || along > 1.25)
        return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(p[i] - along * d[i]) > kInkTolerance)
            return false;
    return true;
}

// The label that shows the text of `message`, when it shows it through one.
QLabel *textLabel(QWidget *message)
{
    if (auto *label = qobject_cast<QLabel *>(message))
        return label;
    if (auto *alert = qobject_cast<KCustomAlertView *>(message))
        return alert->showlabel;
    if (qobject_cast<ProgressHudView *>(message))
        return message->findChild<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
    return nullptr;
}

} // namespace

ProgressHudView *shownToast(const QString &text)
{
    // A toast told over a window that is not shown (the detached overlay
    // host) can outlive the clock of the test that told it, so one in a
    // window on screen is taken first; the top-level list is in no order.
    ProgressHudView *found = nullptr;
    ProgressHudView *unseen = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (ProgressHudView *hud : top->findChildren<ProgressHudView *>())
            if (hud->isShowing() && hud->mode() == ProgressHudView::Mode::Text && hud->labelText() == text)
                (top->isVisible() ? found : unseen) = hud; // children are listed oldest first
    return found ? found : unseen;
}

QImage windowShot(const QWidget *w)
{
    if (!w)
        return {};
    return w->window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QString textNotDrawn(const QImage &before, const QImage &shown, const QRect &box, const QColor &ink, int least)
{
    if (shown.isNull())
        return QStringLiteral("the window drew nothing");
    if (box.isEmpty())
        return QStringLiteral("its box is empty");
    const double ratio = shown.devicePixelRatio();
    const QRect pixels = QRect(QPoint(int(box.left() * ratio), int(box.top() * ratio)),
                               QSize(int(box.width() * ratio), int(box.height() * ratio)))
                         & shown.rect();
    const bool comparable = before.size() == shown.size();
    const QRgb inkRgb = ink.rgb();
    int inked = 0;
    int changed = 0;
    int inkedAndChanged = 0;
    // Enough ink drawn anew ends the count; the other counts only describe
    // a failure, whose count is whole.
    for (int y = pixels.top(); y <= pixels.bottom() && inkedAndChanged < least; ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *was = comparable ? reinterpret_cast<const QRgb *>(before.constScanLine(y)) : nullptr;
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const bool isNew = !was || channelDistance(now[x], was[x]) > kChangeTolerance;
            inked += channelDistance(now[x], inkRgb) <= kInkTolerance;
            changed += isNew;
            inkedAndChanged += was ? inkedOver(now[x], was[x], inkRgb)
                                   : channelDistance(now[x], inkRgb) <= kInkTolerance;
        }
    }
    if (inkedAndChanged >= least)
        return {};
    // Text of the colour that lay there before (white on a white page) is
    // drawn on a box of its own: ink the message's box surrounds, a drawn
    // pixel near it on each side, counts as drawn.
    if (comparable && changed > 0) {
        const auto isChanged = [&](int x, int y) {
            return pixels.contains(x, y)
                   && channelDistance(reinterpret_cast<const QRgb *>(shown.constScanLine(y))[x],
                                      reinterpret_cast<const QRgb *>(before.constScanLine(y))[x])
                          > kChangeTolerance;
        };
        const auto near = [&](int x, int y, int dx, int dy) {
            for (int step = 1; step <= kEnclosingReach; ++step)
                if (isChanged(x + dx * step, y + dy * step))
                    return true;
            return false;
        };
        int enclosed = 0;
        for (int y = pixels.top(); y <= pixels.bottom() && inkedAndChanged + enclosed < least; ++y) {
            const auto *now = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
            for (int x = pixels.left(); x <= pixels.right() && inkedAndChanged + enclosed < least; ++x)
                if (channelDistance(now[x], inkRgb) <= kInkTolerance && !isChanged(x, y) && near(x, y, 1, 0)
                    && near(x, y, -1, 0) && near(x, y, 0, 1) && near(x, y, 0, -1))
                    ++enclosed;
        }
        if (inkedAndChanged + enclosed >= least)
            return {};
    }
    return QStringLiteral("in %1,%2 %3x%4: %5 pixel(s) of its text colour %6 drawn there anew (%7 of that colour, %8 changed in all)")
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(inkedAndChanged)
        .arg(ink.name())
        .arg(inked)
        .arg(changed);
}

QRect messageBox(QWidget *message)
{
    if (!message)
        return {};
    QWidget *root = message->window();
    // An overlay draws its box and text over the middle of its host, not
    // inside its label's geometry: the whole overlay is where it draws.
    QWidget *drawn = message;
    if (!qobject_cast<ProgressHudView *>(message))
        if (QLabel *label = textLabel(message))
            drawn = label;
    if (drawn == root)
        return root->rect();
    QRect box(drawn->mapTo(root, QPoint(0, 0)), drawn->size());
    for (QWidget *p = drawn->parentWidget(); p && p != root; p = p->parentWidget())
        box &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return box & root->rect();
}

QColor messageInk(QWidget *message)
{
    QWidget *w = textLabel(message);
    if (!w)
        w = message;
    if (!w)
        return {};
    w->ensurePolished();
    return w->palette().color(w->foregroundRole());
}

QString messageNotDrawn(QWidget *message, const QImage &before)
{
    if (!message)
        return QStringLiteral("no message");
    if (!message->isVisible())
        return QStringLiteral("it is not on screen");
    const QLabel *label = textLabel(message);
    const QString text = label ? label->text() : QString();
    const QString why = textNotDrawn(before, windowShot(message), messageBox(message), messageInk(message));
    if (why.isEmpty())
        return {};
    return QStringLiteral("\"%1\" is not drawn: %2").arg(text, why);
}

QString shownMessageNotDrawn(QWidget *message)
{
    if (!message)
        return QStringLiteral("no message");
    if (!message->isVisible())
        return QStringLiteral("\"%1\" is not on screen (told over %2 \"%3\" in %4 \"%5\", %6)")
            .arg(textLabel(message) ? textLabel(message)->text() : QString(),
                 QString::fromLatin1(message->parentWidget() ? message->parentWidget()->metaObject()->className() : "nothing"),
                 message->parentWidget() ? message->parentWidget()->objectName() : QString(),
                 QString::fromLatin1(message->window()->metaObject()->className()), message->window()->objectName(),
                 message->window()->isVisible() ? QStringLiteral("a window shown") : QStringLiteral("a window not shown"));
    QPointer<QWidget> focus = QApplication::focusWidget();
    // Toasts told one after another lie over each other: what lay there
    // before is the window without any of them.
    QList<QWidget *> hidden{message};
    if (auto *hud = qobject_cast<ProgressHudView *>(message); hud && hud->mode() == ProgressHudView::Mode::Text)
        for (ProgressHudView *other : message->window()->findChildren<ProgressHudView *>())
            if (other != message && other->isVisible() && other->mode() == ProgressHudView::Mode::Text)
                hidden << other;
    // Only the message's box is grabbed, before and while it shows: the
    // journeys look at every message they tell.
    const QRect box = messageBox(message);
    const auto shot = [&] {
        return message->window()->grab(box).toImage().convertToFormat(QImage::Format_RGB32);
    };
    for (QWidget *w : hidden)
        w->hide();
    const QImage before = shot();
    for (QWidget *w : hidden)
        w->show();
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    const QLabel *label = textLabel(message);
    const QString why = textNotDrawn(before, shot(), QRect(QPoint(0, 0), box.size()), messageInk(message));
    if (why.isEmpty())
        return {};
    return QStringLiteral("\"%1\" is not drawn: %2").arg(label ? label->text() : QString(), why);
}

void expectToastDrawn(const QString &text)
{
    ProgressHudView *toast = shownToast(text);
    if (!toast || !toast->window()->isVisible())
        return;
    EXPECT_EQ(shownMessageNotDrawn(toast).toStdString(), "") << "the toast \"" << text.toStdString() << "\"";
}

QString lookChanged(const QImage &before, const QImage &after, const QRect &box, int slack)
{
    if (before.size() != after.size() || before.isNull())
        return QStringLiteral("the window changed size");
    const double ratio = after.devicePixelRatio();
    const QRect pixels = QRect(QPoint(int(box.left() * ratio), int(box.top() * ratio)),
                               QSize(int(box.width() * ratio), int(box.height() * ratio)))
                         & after.rect();
    int differ = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(after.constScanLine(y));
        const auto *was = reinterpret_cast<const QRgb *>(before.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            differ += channelDistance(now[x], was[x]) > kChangeTolerance;
    }
    if (differ <= slack)
        return {};
    return QStringLiteral("%1 of its %2 pixels look different").arg(differ).arg(pixels.width() * pixels.height());
}
