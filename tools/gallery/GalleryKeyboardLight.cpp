// Gallery sections of the keyboard light pages and the super-key accessory
// cards and tiles.
#include "Gallery.h"

#include "keyboard/KeyboardRecords.h"
#include "keyboard/views/AccessoryTile.h"
#include "keyboard/views/KeyboardLightEffectView.h"
#include "keyboard/views/KeyboardLightView.h"
#include "keyboard/views/LightKeyGrid.h"
#include "keyboard/views/SuperKeyEditor.h"

namespace {

GallerySection grid(QStringLiteral("Keyboard light: key grid"), [] {
    auto *g = new LightKeyGrid(KeyLayoutTable::Standard, LEDCustomTheme::colourKeyCount(PavlinType::K_Xbox));
    // Three bytes for each of 91 LEDs, 273 in all; the loop bound and this size must change
    // together.
    QByteArray colours(273, '\0');
    for (int led = 0; led < 91; ++led) {
        // Gives neighbouring LEDs clearly different colours, so a key drawn with another's colour
        // shows up. LED 10 gets 370 & 0xFF = 114, then 110, then 235. The third byte needs no
        // mask: it falls only to 75 at LED 90.
        colours[3 * led] = char((led * 37) & 0xFF);
        colours[3 * led + 1] = char((led * 11) & 0xFF);
        colours[3 * led + 2] = char(255 - led * 2);
    }
    g->reloadKeyColors(colours);
    g->resize(700, 260);
    return g;
});

GallerySection perKey(QStringLiteral("Keyboard light: per-key view"), [] {
    auto *v = new KeyboardLightView(nullptr);
    v->effectChosen(2);
    // Only a starting size: the gallery window's scroll area resizes its widget and may stretch
    // the view beyond it.
    v->resize(1100, 520);
    return v;
});

GallerySection effects(QStringLiteral("Keyboard light: effect view"), [] {
    auto *v = new KeyboardLightEffectView(nullptr);
    v->resize(1100, 420);
    return v;
});

GallerySection cards(QStringLiteral("Keyboard light: accessory cards and tiles"), [] {
    auto *page = new GalleryPage(4);
    // One record serves all three cards, so they differ only in type and caption.
    QUORL_KEYBOARD_MAPPING_INFO connected;
    connected.connectStatus = 1;
    connected.keyboard_mappings[0].mappingType = 1;
    const std::pair<const char *, SuperKeyType> kinds[] = {
        {"joystick", SuperKeyType::joystick}, {"pedal", SuperKeyType::pedal}, {"no accessory", SuperKeyType::none}};
    for (const auto &[caption, type] : kinds) {
        auto *card = new CustomSuperKeyView;
        card->resize(180, 180);
        card->configure(type, connected, QStringLiteral("1"));
        page->add(QStringLiteral("Card, ") + QLatin1String(caption), card, QSize(180, 180));
    }
    const std::tuple<const char *, SuperKeyType, int> tiles[] = {
        {"connected", SuperKeyType::knob, 1}, {"not connected", SuperKeyType::doubleKey, 0}, {"empty", SuperKeyType::none, 0}};
    // The page has 4 columns and already holds three cards, so the first tile ends the top row and
    // the other two begin the next.
    for (const auto &[caption, type, status] : tiles) {
        auto *tile = new KCustomSuperKeyTypeView;
        tile->resize(240, 240);
        tile->configure(type, status, 60, 2, 1);
        page->add(QStringLiteral("Tile, ") + QLatin1String(caption), tile, QSize(240, 240));
    }
    return page;
});

} // namespace
