/*
 * Supplies the text, button, icon and file-chooser helpers that the mouse pages build on, and the
 * check that settings are recent before a page shows them. Localised text works in two steps:
 * setKeyText() stores the key on the widget as a property, and relabel() later walks a widget tree
 * and looks each stored key up again. Button icons are drawn through tintedIcon() in the title's
 * colour. The calls that wait, for a refresh or for a chosen file, return at once and answer
 * through a callback tied to the life of the page.
 */
#include "models/quessa_mouse/views/QuessaMousePageLook.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "kit/KImageView.h"
#include "platform/AppPaths.h"
#include "platform/Localizer.h"

#include <QDir>
#include <QFileDialog>
#include <QPointer>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
    // Plain text keeps Qt from reading a string that contains tags as rich text.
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
    // An empty colour or a width of 0 or less gives "none"; a width of 1 gives "1px solid" and the
    // colour.
    const QString edge = border.isEmpty() || borderWidth <= 0 ? QStringLiteral("none")
                                                               : QStringLiteral("%1px solid %2").arg(borderWidth).arg(border);
    // This replaces the button's whole style sheet, so callers pass every value again. The focus
    // rule draws its 1px edge even on a button without a border. Text of 10 px or less gets 2px
    // side padding, larger text 6px. An icon already set keeps its old tint.
    b->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: %4px; padding: 0 %5px; }"
                                    "QPushButton:focus { border: 1px solid #3799B1; }"
                                    "QPushButton:disabled { color: #555555; }")
                         .arg(tint, fill, edge)
                         .arg(radius)
                         .arg(px <= 10 ? 2 : 6));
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
        // When the picture is not found the button stays text only.
        if (!p.isNull()) {
            b->setIcon(QIcon(p));
            b->setIconSize(QSize(iconPx, iconPx));
        }
    }
    return b;
}

namespace {
const char quessaTextKeyProperty[] = "quessaTextKey";

void showKeyText(QWidget *w, const QString &key)
{
    const QString text = L(key);
    if (auto *l = qobject_cast<QLabel *>(w)) {
        l->setText(text);
    } else if (auto *b = qobject_cast<QAbstractButton *>(w)) {
        b->setText(text);
        b->setAccessibleName(text);
    } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
        e->setPlaceholderText(text);
        e->setAccessibleName(text);
    }
}
} // namespace

void setKeyText(QWidget *w, const QString &key)
{
    if (!w)
        return;
    // The key is stored even on a widget of a kind showKeyText() has no branch for; such a widget
    // just shows no text from it.
    w->setProperty(quessaTextKeyProperty, key);
    showKeyText(w, key);
}

void relabel(QWidget *root)
{
    if (!root)
        return;
    // The search covers descendants at any depth but not root itself. Widgets without a stored key
    // are passed over and keep their text.
    for (QWidget *w : root->findChildren<QWidget *>()) {
        const QVariant key = w->property(quessaTextKeyProperty);
        if (key.isValid())
            showKeyText(w, key.toString());
    }
}

QPixmap tintedIcon(const QString &name, int px, const QColor &tint)
{
    const QString path = kitShownImagePath(name);
    if (path.isEmpty())
        return {};
    // Drawn at twice the size for sharp display on dense screens: px 14 gives 28 x 28 pixels,
    // which the ratio of 2 set at the end shows as 14 x 14. Setting the ratio after painting lets
    // the drawing use raw pixel coordinates.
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
            // SourceIn keeps the picture's transparency and replaces its colours with the tint. An
            // invalid colour skips this and leaves the picture as drawn.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pm.rect(), tint);
        }
    }
    pm.setDevicePixelRatio(2);
    return pm;
}

void withFreshSettings(QObject *owner, std::function<void()> apply)
{
    QuessaMouseDeviceStore *s = QuessaMouseDeviceStore::forPage(owner);
    if (!s)
        return;
    // The age is measured on the hub's scheduler when the store has one, else on the shared
    // scheduler.
    const qint64 now = s->engine() && s->engine()->hub() ? s->engine()->hub()->scheduler()->now() : Scheduler::instance()->now();
    // A lastRefreshTime of 0 counts as not refreshed yet. With a last refresh at 10000, a call at
    // 12999 runs apply before returning, and one at 13000 refreshes first. Callers must therefore
    // be ready for apply to run inside this call.
    if (s->lastRefreshTime > 0 && now - s->lastRefreshTime < 3000)
        return apply();
    QPointer<QObject> guard(owner);
    s->refresh([guard, apply] {
        if (guard)
            apply();
    });
}

void chooseSaveFile(QWidget *page, const QString &proposed, std::function<void(const QString &)> chosen)
{
    auto *dialog = new QFileDialog(page, QString(), QDir(AppPaths::documentsDir()).filePath(proposed),
                                   QStringLiteral("JSON (*.json)"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(QStringLiteral("json"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // With page as the context object the connection ends when the page is destroyed, so chosen is
    // not called for a page that is gone. Cancelling emits no fileSelected, so the caller hears
    // nothing.
    QObject::connect(dialog, &QFileDialog::fileSelected, page, [chosen](const QString &path) {
        if (!path.isEmpty())
            chosen(path);
    });
    // open() returns at once, so the dialog must live on the heap; WA_DeleteOnClose frees it.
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

