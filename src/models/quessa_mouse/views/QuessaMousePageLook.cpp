#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "kit/KImageView.h"
#include "platform/AppPaths.h"

#include <QDir>
#include <QFileDialog>

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

namespace QuessaMousePageLook {

QLabel *label(QWidget *parent, int px, const QString &colour, bool medium)
{
    auto *l = new QLabel(parent);
    QFont f = l->font();
    f.setPixelSize(px);
    if (medium)
        f.setWeight(QFont::Medium);
    l->setFont(f);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(colour));
    return l;
}

void restyleButton(QPushButton *b, int px, const QString &tint, const QString &fill, int radius, const QString &border,
                   double borderWidth)
{
    QFont f = b->font();
    f.setPixelSize(px);
    b->setFont(f);
    const QString edge = border.isEmpty() || borderWidth <= 0 ? QStringLiteral("none")
                                                               : QStringLiteral("%1px solid %2").arg(borderWidth).arg(border);
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: %4px; padding: 0 6px; }"
                                    "QPushButton:focus { border: 1px solid #3799B1; }"
                                    "QPushButton:disabled { color: #555555; }")
                         .arg(tint, fill, edge)
                         .arg(radius));
}

QPushButton *button(QWidget *parent, const QString &title, int px, const QString &tint, const QString &fill, int radius,
                    const QString &icon, int iconPx)
{
    auto *b = new QPushButton(title, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(title);
    restyleButton(b, px, tint, fill, radius);
    if (!icon.isEmpty()) {
        const QPixmap p = tintedIcon(icon, iconPx, QColor(tint));
        if (!p.isNull()) {
            b->setIcon(QIcon(p));
            b->setIconSize(QSize(iconPx, iconPx));
        }
    }
    return b;
}

void styleTabButton(QPushButton *b, const QString &title, bool selected)
{
    b->setText(title);
    b->setAccessibleName(title);
    b->setCheckable(true);
    b->setChecked(selected);
    restyleButton(b, 14, selected ? QStringLiteral("#CCCCCC") : QStringLiteral("#999999"),
                  selected ? QStringLiteral("#262626") : QStringLiteral("#111111"), 10);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(title) + 28);
}

QPixmap tintedIcon(const QString &name, int px, const QColor &tint)
{
    const QString path = kitShownImagePath(name);
    if (path.isEmpty())
        return {};
    QPixmap pm(px * 2, px * 2);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        if (path.endsWith(QLatin1String(".svg"))) {
            QSvgRenderer svg(path);
            svg.render(&p, QRectF(0, 0, px * 2, px * 2));
        } else {
            p.drawPixmap(pm.rect(), QPixmap(path));
        }
        if (tint.isValid()) {
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pm.rect(), tint);
        }
    }
    pm.setDevicePixelRatio(2);
    return pm;
}

void chooseSaveFile(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(page, QString(), QDir(AppPaths::documentsDir()).filePath(proposed),
                                   QStringLiteral("JSON (*.json)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, page, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

void chooseOpenFile(QWidget *page, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(page, QString(), AppPaths::documentsDir(), QStringLiteral("JSON (*.json)"));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, page, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    dialog->open();
}

} // namespace QuessaMousePageLook

QuessaMouseClickablePicture::QuessaMouseClickablePicture(const QString &imageName, QWidget *parent)
    : QWidget(parent), m_name(imageName)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

void QuessaMouseClickablePicture::setImageName(const QString &name)
{
    m_name = name;
    update();
}

void QuessaMouseClickablePicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QString path = kitShownImagePath(m_name);
    if (!path.isEmpty()) {
        QSvgRenderer svg(path);
        QSizeF s = svg.defaultSize();
        if (s.isEmpty())
            s = size();
        s.scale(size(), Qt::KeepAspectRatio);
        const QRectF box((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
        svg.render(&p, box);
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0x37, 0x99, 0xB1), 1.5));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
}

void QuessaMouseClickablePicture::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && clickHandler)
        clickHandler();
}

void QuessaMouseClickablePicture::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && clickHandler)
        return clickHandler();
    QWidget::keyPressEvent(event);
}
