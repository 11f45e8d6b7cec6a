/*
 * Walks a built widget tree and describes layout problems as lines of text: cut labels, widgets
 * outside their room, overlaps, blank buttons, doubled version labels, Chinese text and off-centre
 * pages. The list checks follow one pattern: take root's descendants, drop what does not show, map
 * the rest into shared coordinates and compare boxes, so an empty list means nothing was found.
 * The overlap, blank-button and version checks also rely on shownBox() and hiddenUnder() to leave
 * out what is clipped or covered. The tree is only read, but its current geometry is what counts,
 * so layouts must have settled first.
 */
#include "TextFit.h"

#include "kit/KImageView.h"
#include "platform/Localizer.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextDocument>
#include <QWidget>

#include <cmath>

namespace {

// The label's name, or the nearest named parent's, or its parent's class.
QString labelName(const QLabel *label, const QWidget *root)
{
    // The climb stops below root, so root's own name is not used. An unnamed label in a parent
    // named "card" is reported as "card/label".
    QString name = label->objectName();
    for (QWidget *w = label->parentWidget(); name.isEmpty() && w && w != root; w = w->parentWidget())
        name = w->objectName().isEmpty() ? QString() : w->objectName() + QStringLiteral("/label");
    if (name.isEmpty())
        name = QString::fromLatin1(label->parentWidget() ? label->parentWidget()->metaObject()->className() : "QLabel");
    return name;
}

} // namespace

QStringList overflowingLabels(QWidget *root)
{
    // Positions are taken with mapTo(root), which needs root to be an ancestor; findChildren()
    // guarantees that and leaves root itself out.
    QStringList out;
    const QList<QLabel *> labels = root->findChildren<QLabel *>();
    for (QLabel *label : labels) {
        // isVisibleTo() asks whether the label would show if root did, so a root that is not on
        // screen can be measured too.
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        // The string of a rich text holds its tags, so its measured width would not be the width
        // drawn. AutoText is settled with the same guess QLabel makes.
        if (label->textFormat() == Qt::RichText
            || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
            continue;
        // Only what shows inside the root counts (a label scrolled or
        // placed outside is not cut by its own box).
        const QRect onRoot(label->mapTo(root, QPoint(0, 0)), label->size());
        // A label partly inside root is still measured; only one wholly outside is passed over.
        if (!root->rect().intersects(onRoot))
            continue;
        const QFontMetricsF fm(label->font());
        const int margins = 2 * label->margin() + std::max(0, label->indent());
        // contentsRect() already leaves out the frame and contents margins, so only the label's
        // own margin (both sides) and indent (one side) remain to subtract. An unset indent is -1
        // and counts as 0.
        const qreal box = label->contentsRect().width() - margins;
        // A label that wraps breaks its lines between words (Chinese text
        // between any two characters): each word must fit.
        const QStringList lines = label->wordWrap()
                                      ? label->text().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)
                                      : label->text().split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            // The Han exemption holds for wrapping labels alone: a Chinese line that cannot wrap
            // is measured like any other.
            if (line.endsWith(QChar(0x2026)) || (label->wordWrap() && Localizer::hasHanText(line)))
                continue;
            const qreal need = fm.horizontalAdvance(line);
            // One pixel of tolerance absorbs fractional font widths: in a box of 100, a need of
            // 100.8 passes and 101.2 is reported, rounded up to 102.
            if (need > box + 1.0) {
                out << QStringLiteral("%1 \"%2\" needs %3 px, has %4").arg(labelName(label, root), line).arg(std::ceil(need)).arg(box);
                // The first line that does not fit is enough, which keeps the result to one entry
                // per label.
                break;
            }
        }
    }
    return out;
}

namespace {

// The room `page` shows, in its own coordinates: its rectangle, reaching as
// far up and down as its tab scroll bar moves its content.
QRect scrolledRoom(QWidget *page)
{
    // With a page 400 high, a bar maximum of 300 and a value of 100, top goes from 0 to -100 and
    // bottom from 399 to 599. The room is then 700 high, the page plus its whole scroll range,
    // wherever the bar stands.
    QRect box = page->rect();
    if (auto *bar = page->findChild<QScrollBar *>(QStringLiteral("tabScroll"), Qt::FindDirectChildrenOnly);
        bar && bar->isVisible()) {
        box.setTop(box.top() - bar->value());
        box.setBottom(box.bottom() + bar->maximum() - bar->value());
    }
    return box;
}

// Must use the same test as scrolledRoom(), or a page could be chosen as the room without its
// range being added. isVisible() needs the bar to be really on screen, so a page with a hidden
// bar, or one not shown yet, counts as not scrolling.
bool scrollsItsContent(QWidget *page)
{
    auto *bar = page->findChild<QScrollBar *>(QStringLiteral("tabScroll"), Qt::FindDirectChildrenOnly);
    return bar && bar->isVisible();
}

} // namespace

QStringList cutOffWidgets(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Child windows have their own place on the screen, and a widget without area has nothing
        // to cut.
        if (!w->isVisibleTo(root) || w->isWindow() || w->width() <= 0 || w->height() <= 0)
            continue;
        // Measured against the nearest page that scrolls it (or the root).
        QWidget *room = root;
        bool scrolled = false;
        // Climbs to root without stopping early: a scroll area at any level exempts the widget,
        // while the room stays the first scrolling page met, since room is replaced only while it
        // is still root.
        for (QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget()) {
            if (qobject_cast<QAbstractScrollArea *>(p))
                scrolled = true;
            else if (room == root && scrollsItsContent(p))
                room = p;
        }
        if (scrolled)
            continue;
        // When no page scrolls, this is root's rectangle, widened in the same way if root has a
        // tab scroll bar of its own.
        const QRect box = scrolledRoom(room);
        const QRect r(w->mapTo(room, QPoint(0, 0)), w->size());
        // The whole box must lie inside, so one pixel over the edge is reported. A panel and its
        // child that both stick out give a line each.
        if (!box.contains(r))
            out << QStringLiteral("%1 (%2) at %3,%4 %5x%6 outside %7x%8 of %9")
                       .arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()))
                       .arg(r.x())
                       .arg(r.y())
                       .arg(r.width())
                       .arg(r.height())
                       .arg(box.width())
                       .arg(box.height())
                       .arg(room->objectName().isEmpty() ? QString::fromLatin1(room->metaObject()->className())
                                                         : room->objectName());
    }
    return out;
}

bool fitsIn(const QWidget *w, const QSize &room)
{
    // Takes the larger of the two sizes for width and height separately: a minimum of 200x0 with a
    // hint of 120x50 needs 200x50. A widget without a hint returns -1x-1, which leaves the minimum
    // size to decide.
    const QSize least = w->minimumSize().expandedTo(w->minimumSizeHint());
    return least.width() <= room.width() && least.height() <= room.height();
}

QStringList chineseTexts(QWidget *root)
{
    QStringList out;
    // Shared by both passes below, so labels and buttons follow the same rules; the labels come
    // first in the result.
    auto note = [&](QWidget *w, const QString &text) {
        if (!w->isVisibleTo(root) || !Localizer::hasHanText(text))
            return;
        const QRect onRoot(w->mapTo(root, QPoint(0, 0)), w->size());
        if (!root->rect().intersects(onRoot))
            return;
        out << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), text);
    };
    for (QLabel *label : root->findChildren<QLabel *>())
        note(label, label->text());
    for (QAbstractButton *button : root->findChildren<QAbstractButton *>())
        note(button, button->text());
    return out;
}

QString offCentreContent(QWidget *page, QWidget *area, double slack)
{
    const QRect room = area->rect();
    // Starts as a null rectangle, which united() ignores, so the first box accepted becomes the
    // content as it is.
    QRect content;
    const QList<QWidget *> widgets = page->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        if (!w->isVisibleTo(page) || w->objectName() == QLatin1String("versionLabel"))
            continue;
        bool skip = false;
        // Starts at the widget itself, so a class with "Back" in its name drops both that widget
        // and everything inside it.
        for (QWidget *p = w; p && p != page; p = p->parentWidget())
            if (QByteArray(p->metaObject()->className()).contains("Back") || !p->isVisibleTo(page))
                skip = true;
        if (skip)
            continue;
        // What shows something: a leaf, or a label, button or field.
        const bool leaf = w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly).isEmpty();
        const bool shows = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w) || leaf;
        if (!shows)
            continue;
        if (auto *label = qobject_cast<QLabel *>(w); label && label->text().isEmpty() && label->pixmap().isNull())
            continue;
        // mapTo() needs area to be an ancestor of the page's widgets. Parts outside the area are
        // cut off before they can pull the margins.
        const QRect box = QRect(w->mapTo(area, QPoint(0, 0)), w->size()).intersected(room);
        // In a room 1000 wide, a bar of 960 is dropped: it would stretch the content to nearly the
        // full width and make any page look centred.
        if (box.isEmpty() || box.width() >= room.width() * 0.95)
            continue;
        content = content.united(box);
    }
    if (content.isEmpty())
        return {};
    const int left = content.left() - room.left();
    const int right = room.right() - content.right();
    // With a width of 1000 and a slack of 0.1, margins of 150 and 240 differ by 90 and pass; 150
    // and 260 differ by 110 and are reported.
    if (std::abs(left - right) <= room.width() * slack)
        return {};
    return QStringLiteral("left margin %1, right margin %2, content %3,%4 %5x%6 in %7x%8")
        .arg(left)
        .arg(right)
        .arg(content.x())
        .arg(content.y())
        .arg(content.width())
        .arg(content.height())
        .arg(room.width())
        .arg(room.height());
}

namespace {

// What a widget shows of itself in `root`'s coordinates: its box cut to
// every parent's box and to the root.
QRect shownBox(const QWidget *w, QWidget *root)
{
    // Starts from the full box and only shrinks, so a widget scrolled or placed outside one of its
    // parents ends up empty.
    QRect box(w->mapTo(root, QPoint(0, 0)), w->size());
    for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
        box &= QRect(p->mapTo(root, QPoint(0, 0)), p->size());
    return box & root->rect();
}

// Whether a sibling stacked above `w` (or above one of its parents) hides
// `box`: a page, panel or overlay much larger than the box that paints its
// whole box, or one filling its parent (what lies under a page or a modal
// panel is not in use). A box of the box's own size laid over it is not a
// page: it is drawn over it, which the check reports.
bool hiddenUnder(const QWidget *w, QWidget *root, const QRect &box)
{
    // Multiplies in 64 bits so that very large widgets cannot overflow an int.
    const auto area = [](const QRect &r) { return qint64(r.width()) * r.height(); };
    for (const QWidget *c = w; c && c != root; c = c->parentWidget()) {
        QWidget *parent = c->parentWidget();
        if (!parent)
            break;
        const QObjectList &kids = parent->children();
        // Qt keeps child widgets in stacking order, the topmost last, so only siblings after this
        // one can cover it. Climbing by parent repeats this for the containers, as a page covers
        // what lies inside its lower siblings.
        for (qsizetype i = kids.indexOf(const_cast<QWidget *>(c)) + 1; i < kids.size(); ++i) {
            auto *s = qobject_cast<QWidget *>(kids.at(i));
            if (!s || s->isWindow() || !s->isVisibleTo(root))
                continue;
            const bool opaque = s->autoFillBackground() || s->testAttribute(Qt::WA_OpaquePaintEvent)
                                || s->testAttribute(Qt::WA_StyledBackground);
            const QRect over(s->mapTo(root, QPoint(0, 0)), s->size());
            // A sibling that fills the parent counts even if it does not declare itself opaque. A
            // smaller one must be opaque and at least four times as large: over a text of 80x20
            // (1600) it needs 6400, so a 100x24 button (2400) is no page and stays a reportable
            // overlap.
            const bool page = s->geometry().contains(parent->rect())
                              || (opaque && over.contains(box) && area(over) >= 4 * area(box));
            if (page && over.contains(box.center()))
                return true;
        }
    }
    return false;
}

// The box the text of a single-line or wrapping plain label takes.
QRect labelTextBox(const QLabel *label, QWidget *root)
{
    // Uses the place of the drawn words, not the label's box, because a wide label with a short
    // text may reach under a neighbour without touching it. Text beyond the label's inside is cut,
    // as it is not painted.
    const QRect inside = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
    const int flags = int(label->alignment()) | (label->wordWrap() ? int(Qt::TextWordWrap) : 0);
    QRect text = QFontMetrics(label->font()).boundingRect(inside, flags, label->text());
    text &= inside;
    text.translate(label->mapTo(root, QPoint(0, 0)));
    return text & shownBox(label, root);
}

// Qt's controls and the kit's: its buttons, sliders and switches.
bool isControl(const QWidget *w)
{
    if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w))
        return true;
    // Matched by class name, so the kit's headers are not needed; inherits() accepts subclasses
    // too. A kit class renamed without this list would drop out of the checks silently.
    for (const char *kit : {"BaseButton", "KeyPictureButton", "KAbstractSlider", "RangeSlider", "BrightnessSlider", "SwitchView", "STrevelToggleSwitch"})
        if (w->inherits(kit))
            return true;
    return false;
}

// Builds, for example, QPushButton#ok "OK" in dialog. The search for a named parent may go past
// root, up to the window.
QString describe(const QWidget *w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        name += QLatin1Char('#') + w->objectName();
    if (const auto *label = qobject_cast<const QLabel *>(w))
        name += QStringLiteral(" \"") + label->text() + QLatin1Char('"');
    else if (const auto *button = qobject_cast<const QAbstractButton *>(w); button && !button->text().isEmpty())
        name += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
        if (!p->objectName().isEmpty()) {
            name += QStringLiteral(" in ") + p->objectName();
            break;
        }
    return name;
}

bool related(const QWidget *a, const QWidget *b) { return a->isAncestorOf(b) || b->isAncestorOf(a); }

} // namespace

QStringList overlappingTexts(QWidget *root)
{
    // For a label, box is the extent of its words; for a control, the part of its box that shows.
    struct Item {
        QWidget *widget;
        QRect box;
        bool text;
    };
    QList<Item> items;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isWindow() || !w->isVisibleTo(root))
            continue;
        QRect box;
        bool text = false;
        if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->text().trimmed().isEmpty() || label->textFormat() == Qt::RichText
                || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
                continue;
            box = labelTextBox(label, root);
            text = true;
        } else if (isControl(w)) {
            box = shownBox(w, root);
        } else {
            continue;
        }
        // Slivers under two pixels and covered items go here, before the pairs are compared, so
        // the loops below need no visibility test.
        if (box.width() < 2 || box.height() < 2 || hiddenUnder(w, root, box))
            continue;
        items.append({w, box, text});
    }
    QStringList out;
    for (qsizetype i = 0; i < items.size(); ++i) {
        // Starting at i + 1 meets each pair once and never compares an item with itself.
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            const Item &a = items[i];
            const Item &b = items[j];
            // Two controls laid over each other hide one's face (and take
            // each other's clicks); a control inside another is its part.
            if (related(a.widget, b.widget))
                continue;
            // A text inside a control (its title, its value) belongs to it.
            // Neighbouring controls may touch by a few pixels of their
            // boxes without covering each other's faces.
            const QRect both = a.box & b.box;
            // Both directions must reach the limit: two sliders sharing a strip of 200x5 pass,
            // while a text and a slider sharing the same strip are reported.
            const int least = a.text || b.text ? 3 : 6;
            if (both.width() < least || both.height() < least)
                continue;
            out << QStringLiteral("%1 and %2 overlap at %3,%4 %5x%6")
                       .arg(describe(a.widget), describe(b.widget))
                       .arg(both.x())
                       .arg(both.y())
                       .arg(both.width())
                       .arg(both.height());
        }
    }
    return out;
}

QStringList emptyControls(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        // Null for a kit button that is no QAbstractButton; such a button is judged by its child
        // labels and pictures alone.
        const auto *button = qobject_cast<const QAbstractButton *>(w);
        if (w->isWindow() || !w->isVisibleTo(root) || (!button && !w->inherits("BaseButton")))
            continue;
        // A button used as a rule or a frame takes no press.
        if (w->testAttribute(Qt::WA_TransparentForMouseEvents) || w->width() < 8 || w->height() < 8)
            continue;
        if (button && (!button->text().trimmed().isEmpty() || !button->icon().isNull()))
            continue;
        // A button without a visible label is not reported, since it may paint its face itself;
        // slot records that a place for text exists, shows that something fills it.
        bool slot = false;
        bool shows = false;
        for (const QLabel *label : w->findChildren<QLabel *>()) {
            if (!label->isVisibleTo(root))
                continue;
            slot = true;
            shows = shows || !label->text().trimmed().isEmpty() || !label->pixmap().isNull();
        }
        for (const KImageView *image : w->findChildren<KImageView *>())
            shows = shows || (image->isVisibleTo(root) && !image->imageName().isEmpty());
        if (slot && !shows && !hiddenUnder(w, root, shownBox(w, root))) {
            QString chain;
            for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
                chain += QLatin1Char('/') + QString::fromLatin1(p->metaObject()->className());
            out << describe(w) + QStringLiteral(" shows nothing (under %1)").arg(chain);
        }
    }
    return out;
}

QStringList repeatedVersionLabels(QWidget *root)
{
    QStringList shown;
    // Labels are found by this exact object name, so a version shown under another name is not
    // counted.
    for (QLabel *label : root->findChildren<QLabel *>(QStringLiteral("versionLabel"))) {
        if (!label->isVisibleTo(root) || label->text().isEmpty())
            continue;
        const QRect box = labelTextBox(label, root);
        if (box.isEmpty() || hiddenUnder(label, root, box))
            continue;
        shown << QStringLiteral("\"%1\" at %2,%3 (%4)")
                     .arg(label->text())
                     .arg(box.x())
                     .arg(box.y())
                     .arg(QString::fromLatin1(label->parentWidget() ? label->parentWidget()->metaObject()->className() : "?"));
    }
    // A single label is the normal case, so the list is handed over only from two entries on.
    return shown.size() > 1 ? shown : QStringList();
}
