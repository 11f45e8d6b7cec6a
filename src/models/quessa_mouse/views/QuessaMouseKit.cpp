/*
 * Supplies shared button, label and tab styling, and a picture that can be pressed. Pictures are
 * looked up by name and rendered into new pixmaps at the application's device pixel ratio. The
 * clickable picture holds either a name or a ready pixmap; with a name it renders the picture anew
 * at each paint, so it follows the widget's size. Mouse presses and activation keys both end in
 * clickHandler.
 */
#include "models/quessa_mouse/views/QuessaMouseKit.h"

#include "kit/FocusRing.h"

#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KSymbolView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSvgRenderer>
#include <QVBoxLayout>

// Also returns a null pixmap for an empty size or a file that fails to load, so callers test
// isNull().
QPixmap quessaMouseImage(const QString &name, QSize size)
{
    const QString path = kitShownImagePath(name);
    if (path.isEmpty() || size.isEmpty())
        return {};
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    if (path.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer svg(path);
        if (!svg.isValid())
            return {};
        // At ratio 2 a 20 × 20 request gets 40 × 40 pixels; setting the ratio afterwards makes the
        // pixmap measure 20 × 20 again, with the finer detail kept.
        QPixmap pm(size * dpr);
        // A new pixmap's content is undefined, so it must be cleared before the drawing is laid on
        // it.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p);
        p.end();
        pm.setDevicePixelRatio(dpr);
        return pm;
    }
    QPixmap pm(path);
    if (pm.isNull())
        return {};
    // Stretches to exactly `size`: a 100 × 50 picture asked for at 40 × 40 loses its proportions,
    // so the caller chooses a fitting size.
    pm = pm.scaled(size * dpr, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    pm.setDevicePixelRatio(dpr);
    return pm;
}

QPushButton *makeQuessaMouseSymbolButton(const QString &name, const QString &tint, int symbolSide, QWidget *parent)
{
    auto *b = new QPushButton(parent);
    b->setFlat(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;border:none;padding:0;}"));
    auto *s = new KSymbolView(name, colorFromHexString(tint), b);
    // quessaMouseButtonSymbol() finds the symbol by this name; the two strings must stay equal.
    s->setObjectName(QStringLiteral("quessaSymbol"));
    // Lets a press on the symbol reach the button under it.
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->setFixedSize(symbolSide, symbolSide);
    auto *l = new QVBoxLayout(b);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(s, 0, Qt::AlignCenter);
    return b;
}

KSymbolView *quessaMouseButtonSymbol(QPushButton *button)
{
    // Also null for a button that has no such child, so callers check the result.
    return button ? button->findChild<KSymbolView *>(QStringLiteral("quessaSymbol")) : nullptr;
}

bool isQuessaMouseActivationKey(int key)
{
    return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

QString quessaMouseTabBackground(bool selected)
{
    return selected ? QStringLiteral("#262626") : QStringLiteral("#111111");
}

QString quessaMouseTabTextColor(bool selected)
{
    return selected ? QStringLiteral("#CCCCCC") : QStringLiteral("#999999");
}

void styleQuessaMouseTabButton(QPushButton *button, const QString &title, bool selected)
{
    if (!button)
        return;
    button->setText(title);
    button->setAccessibleName(title);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    // Records the state for readers; the style sheet below does not select on it, so both must be
    // set together.
    button->setProperty("quessaTabSelected", selected);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:10px;"
                                         "font-size:14px;padding:0 12px;}"
                                         "QPushButton:focus{border:1px solid #2FA8C8;}")
                              .arg(quessaMouseTabBackground(selected), quessaMouseTabTextColor(selected)));
}

QLabel *makeQuessaMouseLabel(const QString &text, qreal pointSize, const QString &color, QFont::Weight weight,
                             QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    // Rounds to the nearest whole pixel: 11.4 gives 11 and 11.5 gives 12.
    f.setPixelSize(int(pointSize + 0.5));
    f.setWeight(weight);
    label->setFont(f);
    setQuessaMouseLabelColor(label, color);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

void setQuessaMouseLabelColor(QLabel *label, const QString &color)
{
    // A style sheet of its own, so a page's sheet does not override it.
    label->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colorFromHexString(color).name()));
    // Stores the same normalised colour as the sheet, so it can be read back without parsing the
    // sheet.
    label->setProperty("quessaTextColor", colorFromHexString(color).name());
}

// The label must not be null; one never coloured through the setter gives an empty string.
QString quessaMouseLabelColor(const QLabel *label) { return label->property("quessaTextColor").toString(); }

QuessaMouseClickableImageView::QuessaMouseClickableImageView(QWidget *parent) : QWidget(parent)
{
    // Reached with Tab; a mouse press does not take the focus.
    setFocusPolicy(Qt::TabFocus);
    Kit::addFocusRing(this);
}

void QuessaMouseClickableImageView::setImageName(const QString &name)
{
    m_name = name;
    // paintEvent() prefers the pixmap to the name, so an old pixmap left here would hide the new
    // picture.
    m_pixmap = QPixmap();
    update();
}

void QuessaMouseClickableImageView::setPixmap(const QPixmap &pixmap)
{
    m_name.clear();
    m_pixmap = pixmap;
    update();
}

void QuessaMouseClickableImageView::setClickHandler(std::function<void()> handler)
{
    clickHandler = std::move(handler);
    setCursor(clickHandler ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void QuessaMouseClickableImageView::setTint(const QColor &tint)
{
    m_tint = tint;
    update();
}

void QuessaMouseClickableImageView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The copy shares its data until it is painted on, so tinting below leaves m_pixmap with its
    // own colours.
    QPixmap pm = m_pixmap;
    if (pm.isNull() && !m_name.isEmpty())
        pm = quessaMouseImage(m_name, size());
    if (!pm.isNull() && m_tint.isValid()) {
        QPainter tinter(&pm);
        // SourceIn keeps the picture's alpha and replaces its colour. The inner block also ends
        // this painter before the pixmap is drawn.
        tinter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinter.fillRect(QRect(QPoint(0, 0), pm.size()), m_tint);
    }
    if (!pm.isNull()) {
        // Scaled down proportionally, never up, centred.
        QSizeF s = pm.deviceIndependentSize();
        // A set pixmap of 100 × 50 in a 60 × 60 widget becomes 60 × 30, drawn at y = 15.
        if (s.width() > width() || s.height() > height())
            s.scale(size(), Qt::KeepAspectRatio);
        const QRectF r((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
        // The target is in logical units, the source rectangle in the pixmap's own pixels, so a
        // high-ratio pixmap is used whole.
        p.drawPixmap(r, pm, QRectF(pm.rect()));
    }
    if (hasFocus()) {
        p.setPen(QPen(colorFromHexString(QStringLiteral("#2FA8C8")), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void QuessaMouseClickableImageView::mousePressEvent(QMouseEvent *event)
{
    // Accepted even without a handler, so the parent does not get the press.
    event->accept();
    if (clickHandler)
        clickHandler();
}

void QuessaMouseClickableImageView::keyPressEvent(QKeyEvent *event)
{
    if (isQuessaMouseActivationKey(event->key())) {
        if (clickHandler)
            clickHandler();
        // Activation keys stop here, handler or not; other keys go on to QWidget.
        return;
    }
    QWidget::keyPressEvent(event);
}

void QuessaMouseClickableImageView::enterEvent(QEnterEvent *event)
{
    // clickHandler is public and may be assigned without setClickHandler(), so the cursor is
    // chosen again on entry.
    setCursor(clickHandler ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::enterEvent(event);
}
