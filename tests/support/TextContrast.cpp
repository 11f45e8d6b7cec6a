#include "TextContrast.h"

#include "kit/ColorUtils.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QWidget>

#include <cmath>

namespace {

// `top` drawn over the opaque `under`.
QColor over(const QColor &top, const QColor &under)
{
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + under.redF() * (1 - a)),
                            float(top.greenF() * a + under.greenF() * (1 - a)),
                            float(top.blueF() * a + under.blueF() * (1 - a)));
}

// Whether `w` is a field the style draws its text into from its palette:
// a line edit (also the one inside a spin box or an editable combo box) or
// a combo box that shows its current item.
bool isField(QWidget *w)
{
    if (qobject_cast<QLineEdit *>(w))
        return true;
    auto *combo = qobject_cast<QComboBox *>(w);
    return combo && !combo->isEditable();
}

// The text a widget shows, or nothing when it shows none. Buttons that
// paint themselves (straight on QAbstractButton) draw their own colours and
// are left to their own tests. A line edit that hides what is typed shows
// no text to read.
QString shownText(QWidget *w)
{
    if (auto *label = qobject_cast<QLabel *>(w))
        return label->text();
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable())
        return combo->currentText();
    if (auto *tool = qobject_cast<QToolButton *>(w); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    if (qobject_cast<QPushButton *>(w) || qobject_cast<QToolButton *>(w) || qobject_cast<QCheckBox *>(w)
        || qobject_cast<QRadioButton *>(w))
        return static_cast<QAbstractButton *>(w)->text();
    return {};
}

// The colours a text is written in: those its rich text names, when it
// names any, or else its palette's.
QList<QColor> inks(QWidget *w, const QString &text)
{
    QList<QColor> out;
    auto *label = qobject_cast<QLabel *>(w);
    if (label
        && (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))) {
        static const QRegularExpression named(QStringLiteral(R"((?:color\s*:\s*|color\s*=\s*["']?)(#[0-9a-fA-F]{3,8}|[a-zA-Z]+))"));
        for (auto it = named.globalMatch(text); it.hasNext();) {
            const QColor c = QColor::fromString(it.next().captured(1));
            if (c.isValid() && !out.contains(c))
                out << c;
        }
    }
    if (out.isEmpty())
        out << w->palette().color(w->foregroundRole());
    return out;
}

// The part of `w` that shows inside `root`, in root coordinates: its box cut
// by each of its parents' boxes.
QRect shownBox(QWidget *w, QWidget *root)
{
    QRect box(w->mapTo(root, QPoint(0, 0)), w->size());
    for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        box &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return box & root->rect();
}

// Whether a sibling stacked above `w` (or above one of its parents) hides
// the middle of `w`: one that paints its whole box, an overlay filling its
// parent (what lies under a modal panel is not in use), or a view that
// draws something of its own (a picture, say, not a plain container) laid
// over all of it.
bool covered(QWidget *w, QWidget *root, const QRect &box)
{
    for (QWidget *c = w; c && c != root; c = c->parentWidget()) {
        QWidget *parent = c->parentWidget();
        if (!parent)
            break;
        const QObjectList &kids = parent->children();
        for (qsizetype i = kids.indexOf(c) + 1; i < kids.size(); ++i) {
            auto *s = qobject_cast<QWidget *>(kids.at(i));
            if (!s || s->isWindow() || !s->isVisibleTo(root))
                continue;
            const bool opaque = s->autoFillBackground() || s->testAttribute(Qt::WA_OpaquePaintEvent)
                                || s->testAttribute(Qt::WA_StyledBackground);
            const QRect area(s->mapTo(root, QPoint(0, 0)), s->size());
            const bool drawnOver = s->metaObject() != &QWidget::staticMetaObject && area.contains(box);
            if ((opaque || drawnOver || s->geometry().contains(parent->rect())) && area.contains(box.center()))
                return true;
        }
    }
    return false;
}

// The pixels of `shot` that show `box` (in widget coordinates).
QRect pixelsOf(const QImage &shot, const QRect &box)
{
    const qreal dpr = shot.devicePixelRatio();
    return QRect(QPoint(int(std::floor(box.left() * dpr)), int(std::floor(box.top() * dpr))),
                 QPoint(int(std::ceil((box.right() + 1) * dpr)) - 1, int(std::ceil((box.bottom() + 1) * dpr)) - 1))
           & shot.rect();
}

// The colour most pixels of `box` show in `shot` (transparent ones over
// `page`). Near colours count together, so the soft edge of a gradient or
// of a glyph does not split the vote; the answer is their mean.
QColor dominantColour(const QImage &shot, const QRect &box, const QColor &page)
{
    struct Votes {
        qint64 count = 0, r = 0, g = 0, b = 0;
    };
    QHash<int, Votes> votes;
    const QRect pixels = pixelsOf(shot, box);
    const QRgb under = page.rgb();
    // Pixels come in runs of one colour (a background mostly is one): each
    // run votes at once.
    QRgb run = 0;
    qint64 length = 0;
    const auto vote = [&] {
        if (length == 0)
            return;
        const int a = qAlpha(run);
        const auto mix = [a](int top, int bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
        const int r = mix(qRed(run), qRed(under)), g = mix(qGreen(run), qGreen(under)), b = mix(qBlue(run), qBlue(under));
        Votes &v = votes[(r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)];
        v.count += length;
        v.r += r * length;
        v.g += g * length;
        v.b += b * length;
        length = 0;
    };
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (line[x] != run)
                vote();
            run = line[x];
            ++length;
        }
    }
    vote();
    Votes best;
    for (const Votes &v : std::as_const(votes))
        if (v.count > best.count)
            best = v;
    if (best.count == 0)
        return page;
    return QColor(int(best.r / best.count), int(best.g / best.count), int(best.b / best.count));
}

// Whether `box` in `shot` shows pixels of `ink` (within a third of the way
// from it to `behind`): a text drawn there does, one hidden under another
// view or painted in other colours by its owner does not.
bool showsInk(const QImage &shot, const QRect &box, const QColor &ink, const QColor &behind)
{
    const auto distance = [](QRgb a, const QColor &b) {
        return std::abs(qRed(a) - b.red()) + std::abs(qGreen(a) - b.green()) + std::abs(qBlue(a) - b.blue());
    };
    const QRect pixels = pixelsOf(shot, box);
    const int gap = distance(behind.rgb(), ink);
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(shot.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            if (distance(line[x], ink) * 3 < gap)
                return true;
    }
    return false;
}

QString nameOf(QWidget *w, QWidget *root)
{
    if (!w->objectName().isEmpty())
        return w->objectName();
    if (!w->accessibleName().isEmpty())
        return QStringLiteral("\"%1\"").arg(w->accessibleName());
    for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p->objectName() + QLatin1Char('/') + QString::fromLatin1(w->metaObject()->className());
    return QString::fromLatin1(w->metaObject()->className());
}

// Where a text's colours come from: its own and its parents' classes and
// style sheets, nearest first. A colour nobody set is then easy to trace.
QString styledFrom(QWidget *w, QWidget *root)
{
    QStringList chain;
    for (QWidget *p = w; p && p != root; p = p->parentWidget()) {
        QString step = QString::fromLatin1(p->metaObject()->className());
        if (!p->objectName().isEmpty())
            step += QLatin1Char('#') + p->objectName();
        if (!p->styleSheet().isEmpty())
            step += QStringLiteral(" {") + p->styleSheet().simplified() + QLatin1Char('}');
        chain << step;
    }
    return chain.join(QStringLiteral(" < "));
}

} // namespace

QStringList lowContrastTexts(QWidget *root, const QImage &shot, double least)
{
    QStringList out;
    const QImage pixels = shot.convertToFormat(QImage::Format_ARGB32);
    const QColor page = root->palette().color(QPalette::Window);
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(root) || !w->isEnabled())
            continue;
        const QString text = shownText(w);
        if (text.trimmed().isEmpty())
            continue;
        const QRect box = shownBox(w, root);
        if (box.isEmpty() || covered(w, root, box))
            continue;
        w->ensurePolished();
        const QColor behind = dominantColour(pixels, box, page);
        for (const QColor &written : inks(w, text)) {
            const QColor ink = over(written, behind);
            const double ratio = contrastRatio(ink, behind);
            // A field always draws its text in its palette's colour, even
            // where that is the colour behind it (white on white).
            if (ratio < least && (isField(w) || showsInk(pixels, box, ink, behind)))
                out << QStringLiteral("%1 \"%2\": %3 on %4, %5:1 (%6)")
                           .arg(nameOf(w, root), text.simplified(), ink.name(), behind.name())
                           .arg(ratio, 0, 'f', 2)
                           .arg(styledFrom(w, root));
        }
    }
    return out;
}
