// Gallery section of the function pages' tab bar pieces: tab buttons in
// their looks and the animated highlight at two of its frames.
#include "Gallery.h"

#include "kit/AnimatedImageView.h"
#include "kit/FunctionBtnView.h"

#include <QCoreApplication>
#include <QEnterEvent>

namespace {

// The image names are stored before setName() and setSelec() run, so those calls can already use
// them.
FunctionBtnView *tab(const QString &name, const QString &normal, const QString &selected, bool isSelected,
                     bool hovered = false)
{
    auto *b = new FunctionBtnView;
    b->normalImg = normal;
    b->selecImg = selected;
    b->setName(name);
    b->setSelec(isSelected);
    if (hovered) {
        // Hovering is imitated with an enter event. sendEvent() delivers it at once and does not
        // take ownership, so the event can live on the stack; postEvent() would need one on the
        // heap.
        QEnterEvent e(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(b, &e);
    }
    return b;
}

// A bar of the five controller tabs, laid out as the function pages lay
// them out, the first selected.
QWidget *tabBar()
{
    auto *bar = new QWidget;
    // The tab's name comes first, then its normal and its selected image.
    const QList<std::pair<const char *, std::pair<const char *, const char *>>> tabs = {
        {"Mapping", {"Mapping_Kb", "Mapping_Kb_high"}},
        {"Macro", {"宏", "宏-切换"}},
        {"Sticks", {"摇杆", "摇杆-切换"}},
        {"Triggers", {"扳机", "扳机-切换"}},
        {"Vibration", {"振动", "振动-切换"}},
    };
    for (int i = 0; i < tabs.size(); ++i) {
        FunctionBtnView *b = tab(QString::fromUtf8(tabs[i].first), QString::fromUtf8(tabs[i].second.first),
                                 QString::fromUtf8(tabs[i].second.second), i == 0);
        b->setParent(bar);
        // setParent() puts the widget at (0, 0) of its new parent, so the move has to come after
        // it.
        b->move(FunctionBtnView::positionOf(i));
    }
    // positionOf(5) is where a sixth tab would start, so the width also takes in the gap after the
    // last tab.
    bar->setFixedSize(FunctionBtnView::positionOf(int(tabs.size())).x(), FunctionBtnView::tabHeight);
    return bar;
}

// The frames are stepped by hand, so the picture shown does not hang on a timer: highlight(5)
// calls showNextFrame() five times, going through names that end in 0 to 5.
AnimatedImageView *highlight(int frames)
{
    auto *v = new AnimatedImageView;
    QStringList names;
    for (int i = 0; i < 6; ++i)
        names.append(QStringLiteral("Vibration_Highlight_%1").arg(i));
    v->setImages(AnimatedImageView::existingImages(names));
    for (int i = 0; i < frames; ++i)
        v->showNextFrame();
    return v;
}

GallerySection tabs(QStringLiteral("Kit: function tabs and highlight"), [] {
    auto *page = new GalleryPage(3);
    const QSize tabSize(FunctionBtnView::tabWidth, FunctionBtnView::tabHeight);
    page->add(QStringLiteral("FunctionBtnView normal"), tab(QStringLiteral("Sticks"), QStringLiteral("摇杆"),
                                                            QStringLiteral("摇杆-切换"), false), tabSize);
    page->add(QStringLiteral("FunctionBtnView hovered"), tab(QStringLiteral("Sticks"), QStringLiteral("摇杆"),
                                                             QStringLiteral("摇杆-切换"), false, true), tabSize);
    page->add(QStringLiteral("FunctionBtnView selected"), tab(QStringLiteral("Sticks"), QStringLiteral("摇杆"),
                                                              QStringLiteral("摇杆-切换"), true), tabSize);
    // No size is passed, since the bar has fixed its own.
    page->add(QStringLiteral("Tab bar (16 apart)"), tabBar());
    page->add(QStringLiteral("AnimatedImageView frame 1"), highlight(1), QSize(150, 150));
    page->add(QStringLiteral("AnimatedImageView frame 5"), highlight(5), QSize(150, 150));
    return page;
});

} // namespace
