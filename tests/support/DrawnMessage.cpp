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

int channelDistance(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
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
    ProgressHudView *found = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (ProgressHudView *hud : top->findChildren<ProgressHudView *>())
            if (hud->isShowing() && hud->mode() == ProgressHudView::Mode::Text && hud->labelText() == text)
                found = hud; // children are listed oldest first
    return found;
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
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto *now = reinterpret_cast<const QRgb *>(shown.constScanLine(y));
        const auto *was = comparable ? reinterpret_cast<const QRgb *>(before.constScanLine(y)) : nullptr;
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const bool isInk = channelDistance(now[x], inkRgb) <= kInkTolerance;
            const bool isNew = !was || channelDistance(now[x], was[x]) > kChangeTolerance;
            inked += isInk;
            changed += isNew;
            inkedAndChanged += isInk && isNew;
        }
    }
    if (inkedAndChanged >= least)
        return {};
    return QStringLiteral("in %1,%2 %3x%4: %5 pixel(s) of its text colour %6 drawn there anew (%7 of that colour, %8 changed)")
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
        return QStringLiteral("\"%1\" is not on screen").arg(textLabel(message) ? textLabel(message)->text() : QString());
    QPointer<QWidget> focus = QApplication::focusWidget();
    message->hide();
    const QImage before = windowShot(message);
    message->show();
    if (focus && focus != QApplication::focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    return messageNotDrawn(message, before);
}

void expectToastDrawn(const QString &text)
{
    ProgressHudView *toast = shownToast(text);
    if (!toast || !toast->window()->isVisible())
        return;
    EXPECT_EQ(shownMessageNotDrawn(toast).toStdString(), "") << "the toast \"" << text.toStdString() << "\"";
}
