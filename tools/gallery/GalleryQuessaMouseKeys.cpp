// Gallery sections of the QuessaMouse kit's key widgets: key buttons and
// chip cells in their states, the modifier picker, mapping keys with their
// value boxes and the leader lines.
#include "Gallery.h"

#include "platform/Localizer.h"

#include "models/quessa_mouse/views/QuessaMouseKeyViews.h"
#include "models/quessa_mouse/views/QuessaMouseMappingKeyView.h"

#include "device/DeviceHub.h"
#include "models/quessa_mouse/QuessaMouseDataManager.h"

#include "models/quessa_mouse/views/QuessaMouseKit.h"

namespace {

// A template because the key button and the chip cell share these member names; it needs no more
// of Key than the three flags and refreshAppearance(). The flags are plain fields, so the look
// follows only after the refresh. Handing back the same pointer lets the call sit inside
// page->add().
template <typename Key>
Key *keyIn(Key *k, bool assigned, bool combo, bool disabled)
{
    k->isAssigned = assigned;
    k->isComboSelected = combo;
    k->isComboDisabled = disabled;
    k->refreshAppearance();
    return k;
}

GallerySection quessaKeys(QStringLiteral("QuessaMouse: key buttons and combo chips"), [] {
    auto *page = new GalleryPage(4);
    // The flags are assigned, combination and unavailable, in the order keyIn() takes them. The
    // combination state sets the first two together, as such a key is assigned as well.
    const struct {
        const char *caption;
        bool a, c, d;
    } states[] = {{"plain", false, false, false},
                  {"assigned", true, false, false},
                  {"combination", true, true, false},
                  {"unavailable", false, false, true}};
    for (const auto &s : states)
        page->add(QString::fromLatin1(s.caption), keyIn(new QuessaMouseKeyButton(QStringLiteral("Ctrl"), 0xE0), s.a, s.c, s.d),
                  QSize(64, 32));
    for (const auto &s : states)
        page->add(QStringLiteral("chip ") + QString::fromLatin1(s.caption),
                  keyIn(new QuessaMouseKeyChipCell(L(QStringLiteral("中键")), 3), s.a, s.c, s.d), QSize(56, 54));
    auto *combo = new QuessaMouseComboKeyView;
    combo->resize(180, 50);
    // 0x05 is 1 + 4, so bits 0 and 2 are set: the Ctrl and Alt of the caption. The mask has to be
    // written before refreshChips(), which brings the chips in line with it.
    combo->modifierMask = 0x05;
    combo->refreshChips();
    combo->setMainKey(QStringLiteral("C"), true);
    page->add(QStringLiteral("Ctrl + Alt + C"), combo, QSize(180, 50));
    auto *empty = new QuessaMouseComboKeyView;
    page->add(QStringLiteral("no modifier"), empty, QSize(180, 50));
    return page;
});

GallerySection quessaMapping(QStringLiteral("QuessaMouse: mapping keys and leader lines"), [] {
    auto *page = new GalleryPage(1);
    // One stage is the parent of all keys and lines, so every position below is in the same
    // coordinates and the lines can meet the keys.
    auto *stage = new QWidget;
    stage->resize(640, 300);
    struct KeyCase {
        MouseButtonID id;
        bool locked, onLeft, selected, modified;
        const char *value;
        QPoint at;
    } keys[] = {{MouseButtonID::left, true, true, false, false, "左键", {200, 30}},
                {MouseButtonID::middle, false, true, true, false, "Ctrl+C", {200, 110}},
                {MouseButtonID::forward, false, false, false, true, "DPI+", {380, 30}},
                {MouseButtonID::back, false, false, false, false, "", {380, 110}}};
    for (const KeyCase &k : keys) {
        auto *key = new QuessaMouseMappingKeyView(k.id, QStringLiteral("MouseButtonID_middle"), k.locked, k.onLeft, stage);
        key->setGeometry(QRect(k.at, QSize(44, 44)));
        // These are plain fields, so updateMappedDisplay() comes last, once all three are set.
        key->isSelected = k.selected;
        key->isModified = k.modified;
        key->mappedValue = QString::fromUtf8(k.value);
        key->updateMappedDisplay();
    }
    auto *icon = new QuessaMouseMappingKeyView(MouseButtonID::scrollUp, QStringLiteral("MouseButtonID_middle"), false,
                                               false, stage);
    icon->setGeometry(380, 190, 44, 44);
    icon->mappedIcon = quessaMouseImage(QStringLiteral("keyboard"), QSize(24, 24));
    icon->updateMappedDisplay();
    auto *line = new QuessaMouseLineView(stage);
    line->setGeometry(0, 0, 640, 300);
    // The start touches the right edge of the key at (200, 30): 200 + 44 = 244 across and, at half
    // its height, 30 + 22 = 52 down.
    line->kstart = {244, 52};
    line->kcenter = {300, 52};
    line->kend = {330, 90};
    line->isHighlighted = true;
    auto *two = new QuessaMouseLineView(stage);
    two->setGeometry(0, 0, 640, 300);
    // The same sum for the key at (200, 110) gives 110 + 22 = 132. No kend is set, so this line
    // keeps the default one.
    two->kstart = {244, 132};
    two->kcenter = {330, 132};
    page->add(QStringLiteral("locked, selected, modified, plain, icon; lines"), stage, QSize(640, 300));
    return page;
});

} // namespace
