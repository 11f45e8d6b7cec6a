// Gallery sections of the QuessaMouse sensitivity and performance widgets:
// radio groups, the diagrams, the knob sliders and DPI stage cards in their
// states.
#include "Gallery.h"

#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/quessa_mouse/views/QuessaMouseDPIStageCardView.h"
#include "models/quessa_mouse/views/QuessaMouseDiagrams.h"
#include "models/quessa_mouse/views/QuessaMouseRadioGroup.h"

#include "kit/ColorUtils.h"

namespace {

GallerySection quessaRadios(QStringLiteral("QuessaMouse: radio groups"), [] {
    auto *page = new GalleryPage(2);
    auto *rates = new QuessaMouseRadioGroup;
    // Five options in 2 columns do not fill the last row, which holds a single one.
    rates->configure({QStringLiteral("125 Hz"), QStringLiteral("250 Hz"), QStringLiteral("500 Hz"),
                      QStringLiteral("1000 Hz"), QStringLiteral("2000 Hz")},
                     2, 3);
    page->add(QStringLiteral("5 in 2 columns, 3 chosen"), rates, QSize(360, 140));
    auto *none = new QuessaMouseRadioGroup;
    // 7 matches neither of the two options, so nothing is chosen in this group.
    none->configure({QStringLiteral("1 mm"), QStringLiteral("2 mm")}, 2, 7);
    page->add(QStringLiteral("none chosen"), none, QSize(360, 40));
    return page;
});

GallerySection quessaDiagrams(QStringLiteral("QuessaMouse: diagrams and knob sliders"), [] {
    auto *page = new GalleryPage(3);
    page->add(QStringLiteral("radar"), new QuessaMouseRadarView, QSize(360, 360));
    page->add(QStringLiteral("axes"), new QuessaMouseAxisDiagramView, QSize(220, 180));
    auto *led = new QuessaMouseLEDView;
    page->add(QStringLiteral("LED"), led, QSize(40, 30));
    auto *ledBlue = new QuessaMouseLEDView;
    // The first LED keeps its default colour; this one gets its own through the public field.
    ledBlue->color = colorFromHexString(QStringLiteral("#217EC0"));
    page->add(QStringLiteral("LED blue"), ledBlue, QSize(40, 30));
    page->add(QStringLiteral("tick line"), new QuessaMouseTickLineView, QSize(20, 60));
    for (int v : {100, 6000, 12000}) {
        auto *s = new QuessaMouseDPIKnobSlider;
        // The range is set before the value, so that 6000 and 12000 lie inside it when they
        // arrive.
        s->setRange(100, 12000);
        s->setValue(v);
        // The sliders stand at both ends of the range and near its middle: 100 is yellow with X,
        // 6000 green with X and 12000 yellow with Y.
        s->knobColor = colorFromHexString(v == 6000 ? QStringLiteral("#159447") : QStringLiteral("#E4C52E"));
        s->knobTitle = v == 12000 ? QStringLiteral("Y") : QStringLiteral("X");
        page->add(QStringLiteral("slider %1").arg(v), s, QSize(240, 30));
    }
    return page;
});

GallerySection quessaStageCards(QStringLiteral("QuessaMouse: DPI stage cards"), [] {
    auto *page = new GalleryPage(3);
    // The last value in a stage tells whether it is on: it is false in the two cases whose
    // captions start with "off". xy is kept apart from the stage; where it is false, both numbers
    // of the stage are equal, as in 1600 and 1600.
    struct Case {
        const char *caption;
        QuessaMouseDPIStage stage;
        bool xy, active, hint;
    } cases[] = {{"single, active", {1600, 1600, true}, false, true, false},
                 {"X and Y", {800, 1200, true}, true, false, false},
                 {"off, hint shown", {400, 400, false}, false, false, true},
                 {"off, X and Y", {3200, 6400, false}, true, false, false}};
    int index = 0;
    for (const Case &c : cases) {
        // The index is raised after use, so the cards get 0 to 3.
        auto *card = new QuessaMouseDPIStageCardView(index++);
        card->resize(200, 120);
        card->configure(c.stage, c.xy);
        // isActive is a plain field, so updateBorder() must follow for the border to match it.
        card->isActive = c.active;
        card->updateBorder();
        if (c.hint)
            card->showDisabledHint();
        page->add(QString::fromLatin1(c.caption), card, QSize(200, 120));
    }
    return page;
});

} // namespace
