// Gallery sections of the Trevel keyboard's lighting editor widgets.
#include "Gallery.h"

#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"

#include <QLabel>

namespace {

GallerySection bars(QStringLiteral("Trevel light: toolbar, tabs and swatches"), [] {
    auto *page = new GalleryPage(1);
    page->add(QStringLiteral("Toolbar"), new STrevelLightToolbar, QSize(860, 32));
    // No tab is selected here, so the caption relies on the bar starting on its first tab.
    auto *tabs = new STrevelLightTabBar;
    page->add(QStringLiteral("Tab bar, first tab"), tabs, QSize(260, 36));
    auto *second = new STrevelLightTabBar;
    second->selectTab(1);
    page->add(QStringLiteral("Tab bar, second tab"), second, QSize(260, 36));
    // Blue is likewise the row's starting choice. The two rows below choose index 1 for the
    // rainbow and index 0 for the firmware colour.
    page->add(QStringLiteral("Swatches, blue chosen"), new STrevelColorSwatchRow, QSize(400, 32));
    auto *rainbow = new STrevelColorSwatchRow;
    rainbow->select(1, false);
    page->add(QStringLiteral("Swatches, rainbow chosen"), rainbow, QSize(400, 32));
    auto *firmware = new STrevelColorSwatchRow;
    firmware->select(0, false);
    page->add(QStringLiteral("Swatches, firmware colour chosen"), firmware, QSize(400, 32));
    return page;
});

GallerySection galleryEffects(QStringLiteral("Trevel light: effect grid"), [] {
    auto *page = new GalleryPage(1);
    // Nothing is selected here either: tide is what the grid starts with.
    page->add(QStringLiteral("All effects, tide chosen"), new STrevelEffectButtonGrid, QSize(760, 228));
    auto *low = new STrevelEffectButtonGrid;
    low->select(9);
    // The tile is 150 high against 228 for the grid above, and narrower too, so this one shows how
    // the grid copes with too little room.
    page->add(QStringLiteral("Lower than its content, sweep chosen"), low, QSize(600, 150));
    return page;
});

GallerySection sliders(QStringLiteral("Trevel light: sliders and colour picker"), [] {
    auto *page = new GalleryPage(1);
    page->add(QStringLiteral("Brightness"),
              new STrevelSliderWithNumber(QStringLiteral("亮度"), 0, 100, 80, true, QString()), QSize(340, 44));
    auto *speed = new STrevelSliderWithNumber(QStringLiteral("速度"), 0, 100, 80, true, QString());
    // The slider starts at 80 like the one above and goes to 15 through setValue(), so a value
    // changed after construction is on view as well.
    speed->setValue(15);
    page->add(QStringLiteral("Speed at 15"), speed, QSize(340, 44));
    page->add(QStringLiteral("Colour picker"), new STrevelColorPickerSliders, QSize(420, 71));
    return page;
});

GallerySection controls(QStringLiteral("Trevel light: toggle, key caps and direction"), [] {
    auto *page = new GalleryPage(4);
    page->add(QStringLiteral("Toggle off"), new STrevelToggleSwitch, QSize(44, 24));
    auto *on = new STrevelToggleSwitch;
    // isOn is a plain field; updateAppearance() brings the look in line with it.
    on->isOn = true;
    on->updateAppearance();
    page->add(QStringLiteral("Toggle on"), on, QSize(44, 24));
    auto *pair = new STrevelDirectionButtons;
    page->add(QStringLiteral("Direction, up"), pair, QSize(88, 32));
    // A blank filler. With the three tiles before it, it makes up the four given to GalleryPage,
    // so the key caps below stay together as the next four.
    page->add(QStringLiteral(""), new QWidget, QSize(1, 1));
    // Caption, key name, selected, turned off. The four rows cover all combinations of the two
    // flags.
    const std::tuple<const char *, const char *, bool, bool> keys[] = {
        {"Key", "Q", false, false},
        {"Key, selected", "W", true, false},
        {"Key, turned off", "E", false, true},
        {"Key, selected and off", "R", true, true},
    };
    for (const auto &[caption, name, selected, off] : keys) {
        auto *key = new STrevelKeyboardKey;
        key->keyLabel = QString::fromLatin1(name);
        // The name is kept both in the field and in the label that shows it; setting the field
        // alone would leave the label's text as it was.
        key->label->setText(key->keyLabel);
        key->isSelected = selected;
        key->isTurnedOff = off;
        key->updateAppearance();
        page->add(QString::fromLatin1(caption), key, QSize(36, 28));
    }
    return page;
});

} // namespace
