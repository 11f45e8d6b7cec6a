// Gallery sections of the mouse pages' shared widgets: the key views in
// their states, the function tab bar, the sliders and the panels' cells.
#include "Gallery.h"

#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseFunctionTopView.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseSliders.h"

#include "kit/SwitchRows.h"

// Shows the mouse pages' widgets in their states, mostly by looping over a small set of flags or
// values and creating a fresh widget for each. Many of these widgets keep their state in public
// fields, so the samples set the fields first and then call the matching refresh method. The three
// section objects stand outside any namespace and have external linkage, so their names must be
// unique across the whole program.
GallerySection mouseKeyViews(QStringLiteral("Mouse: key views"), [] {
    auto *page = new GalleryPage(4);
    // Each row gives a caption and three flags, so a further state needs just one more row.
    const struct { const char *name; bool selected; bool current; bool inert; } states[] = {
        {"plain", false, false, false},
        {"selected", true, false, false},
        {"current", false, true, false},
        {"selected, current", true, true, false},
        {"inert", false, false, true},
    };
    for (const auto &s : states) {
        auto *k = new MouseBtnView;
        k->applyTitle(QStringLiteral("Forward"));
        k->isInteractionEnabled = !s.inert;
        // Makes the new interaction flag take effect. For the "inert" row the flag is false, as it
        // is the negation of s.inert.
        k->applyInteractionState();
        k->isSelec = s.selected;
        k->isCurrentSelec = s.current;
        k->setSelected(s.selected);
        // The current flag is a bare field without a setter call here, so this refresh comes after
        // all the state has been set.
        k->refreshAppearance();
        page->add(QString::fromLatin1(s.name), k, QSize(100, 30));
    }
    auto *item = new KMouseBtnView;
    item->setTitle(QStringLiteral("1000"));
    page->add(QStringLiteral("text item"), item, QSize(80, 30));
    return page;
});

GallerySection mouseTabsAndSliders(QStringLiteral("Mouse: tab bar and sliders"), [] {
    auto *page = new GalleryPage(1);
    page->add(QStringLiteral("tab bar"), new MouseFunctionTopView, QSize(440, 86));
    // mid(0, 3) copies at most the first three tabs, so the order in mouseFunctionTabs() decides
    // which ones remain. The width shrinks to match: 440 is four times 110 and 330 is three times
    // 110.
    page->add(QStringLiteral("tab bar without macros"), new MouseFunctionTopView(mouseFunctionTabs().mid(0, 3)),
              QSize(330, 86));
    // The values range from low to high, and each is placed by showDpi after the look has been
    // applied.
    for (int dpi : {50, 4000, 26000}) {
        auto *s = new KMouseSlider;
        s->applyMouseLook();
        s->showDpi(dpi);
        page->add(QStringLiteral("DPI %1").arg(dpi), s, QSize(600, 56));
    }
    // This slider gets its own scale of seven unevenly spaced stops: the first step is 950, the
    // next three are 1000 each and the last two 4000 each. The 8000 shown is the sixth stop.
    auto *twelve = new KMouseSlider(nullptr, MousePageRules::DpiScale{{50, 1000, 2000, 3000, 4000, 8000, 12000}});
    twelve->applyMouseLook();
    twelve->showDpi(8000);
    page->add(QStringLiteral("DPI to 12000"), twelve, QSize(600, 56));
    auto *speed = new MouseSpeedSliderView;
    speed->titleLb->setText(QStringLiteral("Speed"));
    // No range is set here, so 0.4 is read within the row's own range.
    speed->kSlider->setDoubleValue(0.4);
    page->add(QStringLiteral("speed row"), speed, QSize(300, 70));
    auto *steps = new CustomSpeedSliderView;
    steps->titleLb->setText(QStringLiteral("Wheel speed"));
    steps->setStep(9);
    page->add(QStringLiteral("segmented, step 9"), steps, QSize(150, 76));
    return page;
});

GallerySection mouseCells(QStringLiteral("Mouse: choice cells, level marker, number field and level card"), [] {
    auto *page = new GalleryPage(4);
    for (bool selected : {false, true}) {
        auto *cell = new MouseNumView;
        cell->setText(QStringLiteral("1000"));
        cell->setSelected(selected);
        page->add(selected ? QStringLiteral("cell, selected") : QStringLiteral("cell"), cell, QSize(130, 36));
    }
    auto *marker = new TriangleView;
    marker->color = QColor(0, 127, 255);
    page->add(QStringLiteral("level marker"), marker, QSize(12, 10));
    auto *field = new KInputButton;
    field->setText(QStringLiteral("1200"));
    page->add(QStringLiteral("number field"), field, QSize(96, 24));
    for (bool selected : {false, true}) {
        auto *card = new KMouseLevelView;
        card->titleLb->setText(QStringLiteral("Level 2"));
        // The colour index counts from zero while the title counts from one, so level 2 uses index
        // 1 and level 4 below uses index 3.
        card->triangle->color = KMouseLevelView::levelColor(1);
        card->xyBtn->setText(QStringLiteral("1600"));
        card->isSelect = selected;
        // Setting the field alone does not recolour the card; this call applies it.
        card->applySelectionColor();
        page->add(selected ? QStringLiteral("level card, selected") : QStringLiteral("level card"), card,
                  QSize(150, 170));
    }
    // A level with separate X and Y values, as the sensitivity tab shows it.
    auto *xy = new KMouseLevelView(nullptr, true);
    xy->titleLb->setText(QStringLiteral("Level 4"));
    xy->triangle->color = KMouseLevelView::levelColor(3);
    xy->xBtn->setText(QStringLiteral("800"));
    xy->yBtn->setText(QStringLiteral("1200"));
    // The element type is spelled out so that pointers to different widget classes can share one
    // list as QWidget pointers. show() on children of a card not yet visible makes them appear
    // along with it.
    for (QWidget *w : std::initializer_list<QWidget *>{xy->xBtn, xy->yBtn, xy->xlb, xy->ylb})
        w->show();
    // An explicitly hidden child stays hidden when its parent is shown, so the combined value does
    // not appear beside the separate X and Y values.
    xy->xyBtn->hide();
    xy->useXYView->rightSwitch->setOn(true);
    page->add(QStringLiteral("level card, X and Y"), xy, QSize(150, 170));
    return page;
});
