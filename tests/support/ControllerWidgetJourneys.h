#pragma once

// The settings of the shared stick, trigger, mapping and vibration tabs as
// journeys of one controller setting (ControllerSettingJourneys.h), over
// the block the controller runs with, and the journey of a stored profile
// changed while it is in no slot.

#include "support/ControllerSettingJourneys.h"

#include "device/ByteReader.h"
#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/RangeSlider.h"
#include "kit/SwitchView.h"

// --- The shared tabs' settings ----------------------------------------------

// The block the emulated controller runs with and its field layout.
struct ControllerBlockSource {
    ControllerFieldProfile fields;
    std::function<QByteArray(Journey &)> held;
    QString profile; // the first slot's name
};

// The byte (or little-endian word of `size` bytes) at `offset` of the first
// slot's `field` as the controller holds it.
inline std::function<JourneyValue(Journey &)> heldValue(const ControllerBlockSource &b, ControllerField field,
                                                         int offset, int size = 1)
{
    return [b, field, offset, size](Journey &j) -> JourneyValue {
        const QByteArray block = b.held(j);
        const qsizetype at = qsizetype(b.fields.offset(field, 0)) + offset;
        if (block.size() < at + size)
            return QStringLiteral("(short block)");
        const QByteArray bytes = block.mid(at, size);
        ByteReader r(bytes);
        return QString::number(size == 1 ? r.u8() : r.u32());
    };
}

// The start knob of a range slider, as the byte the controller keeps.
inline std::function<JourneyValue(Journey &)> shownRangeStart(const QString &slider, bool stick)
{
    return [slider, stick](Journey &j) -> JourneyValue {
        auto *s = j.findAs<RangeSlider>(slider);
        if (!s)
            return std::nullopt;
        const double v = s->minValue + s->selection().start * (s->maxValue - s->minValue);
        return QString::number(stick ? ControllerFieldValues::stickByte(v) : ControllerFieldValues::triggerByte(v));
    };
}

inline std::function<void(Journey &)> pressing(const QString &control, Qt::Key key)
{
    return [control, key](Journey &j) { j.pressOn(control, key); };
}

// The left stick's range (`stick`) or L2's: the start knob stepped right
// (a larger dead zone).
inline ControllerSettingJourney leftRangeStart(const ControllerBlockSource &b, bool stick, const QString &tab,
                                               QString start, QString changed)
{
    const QString slider = stick ? QStringLiteral("左摇杆") : QStringLiteral("左扳机");
    const QString setting = stick ? QStringLiteral("left stick range") : QStringLiteral("L2 range");
    return {
        .setting = setting,
        .tab = tab,
        .view = {.name = setting,
                 .page = shownRangeStart(slider, stick),
                 .device = heldValue(b, stick ? ControllerField::stickRanges : ControllerField::triggerRanges, 4)},
        .start = std::move(start),
        .changed = std::move(changed),
        .change = pressing(slider, Qt::Key_Right),
        .changeOther = pressing(slider, Qt::Key_Right),
        .undo = pressing(slider, Qt::Key_Left),
        .reopen = reopenTab(b.profile, tab),
    };
}

// A switch of the stick or trigger tab (its accessible name: a string key,
// and what follows the key's text, " L" for the left stick's), and the bit
// it sets in the slot's feature word. Shown and held as "on" or "off".
inline ControllerSettingJourney featureSwitch(const ControllerBlockSource &b, const QString &setting,
                                              const QString &tab, const QString &key, const QString &suffix,
                                              quint32 bit)
{
    const auto name = [key, suffix] { return L(key) + suffix; };
    const auto toggle = [name](Journey &j) { j.pressOn(name(), Qt::Key_Space); };
    const auto word = heldValue(b, ControllerField::specialFeatures, 4, 4);
    return {
        .setting = setting,
        .tab = tab,
        .view = {.name = setting,
                 .page = [name](Journey &j) -> JourneyValue {
                     auto *sw = j.findAs<SwitchView>(name());
                     if (!sw)
                         return std::nullopt;
                     return sw->isOn() ? QStringLiteral("on") : QStringLiteral("off");
                 },
                 .device = [word, bit](Journey &j) -> JourneyValue {
                     const JourneyValue w = word(j);
                     if (!w)
                         return w;
                     return (w->toUInt() & bit) ? QStringLiteral("on") : QStringLiteral("off");
                 }},
        .start = QStringLiteral("off"),
        .changed = QStringLiteral("on"),
        .change = toggle,
        .changeOther = toggle,
        .undo = toggle,
        .reopen = reopenTab(b.profile, tab),
    };
}

// The mapping tab: what key `source` does (the picture its key shows, as
// the picture name's stem: "B" for "mapping_B_"), given a new job through
// the key chooser.
inline ControllerSettingJourney keyMapping(const ControllerBlockSource &b, const ControllerKeyCatalogue &keys,
                                           GamepadMode platform, const QString &tab, int source, int first,
                                           int second)
{
    const auto stemOf = [](const QString &image) {
        QString s = image;
        s.remove(QStringLiteral("mapping_"));
        for (const QString &state : {QStringLiteral("Normal"), QStringLiteral("Selection"), QStringLiteral("_")})
            if (s.endsWith(state))
                s.chop(state.size());
        return s;
    };
    const auto faceOf = [&keys, platform, stemOf](int k) {
        return stemOf(keys.keyConfig(k, platform).imageName);
    };
    const auto choose = [&keys, source](int target) {
        return [&keys, source, target](Journey &j) {
            // The chooser opens without asking the controller: no wait
            // for a write still out (a second key changed meanwhile).
            j.click(QStringLiteral("mouseKeyView_") + keys.keyName(source));
            j.shell().settle(50);
            j.click(QStringLiteral("chooseKey_") + keys.keyName(target));
        };
    };
    const auto index = keys.mapKeyIndex(keys.keyConfig(source, platform).keyMap, platform);
    const QString setting = QStringLiteral("mapping of ") + keys.keyName(source);
    const JourneyView view{
        .name = setting,
        .page = [&keys, source, stemOf](Journey &j) -> JourneyValue {
            auto *image = qobject_cast<KeyImageView *>(j.find(QStringLiteral("mouseKeyView_") + keys.keyName(source)));
            if (!image || qobject_cast<ControllerChooseKeyView *>(image->parentWidget()))
                return std::nullopt;
            return stemOf(image->baseImageName);
        },
        .device = [b, &keys, platform, index, stemOf, held = heldValue(b, ControllerField::keyMap, 4 * index.value_or(0), 4)](
                      Journey &j) -> JourneyValue {
            const JourneyValue raw = held(j);
            if (!raw || !index)
                return raw;
            const auto key = keys.keyProducing(KeyMap(qint64(raw->toUInt())), platform);
            if (!key)
                return QStringLiteral("0x") + QString::number(raw->toUInt(), 16);
            return stemOf(keys.keyConfig(*key, platform).imageName);
        },
    };
    return {
        .setting = setting,
        .tab = tab,
        .view = view,
        .start = faceOf(source),
        .changed = faceOf(first),
        .change = choose(first),
        .changeOther = choose(second),
        .undo = choose(source),
        .reopen = reopenTab(b.profile, tab),
    };
}

// --- A stored profile changed while it is in no slot, then loaded -----------

// A setting of a stored profile, on the pages the profile list opens: the
// profile opened from the list (nothing goes to the controller), the change
// made, the page left (the store takes it), the profile loaded into the
// first slot (the controller takes it), the slot opened.
struct StoredProfileJourney {
    ControllerSettingJourney setting; // its tab, widget, change and the controller's view
    // The stored profile's value (nothing: no such profile stored).
    std::function<JourneyValue(Journey &)> stored;
    // Opens the stored profile (false) or the first slot (true) from the
    // profile list, on the setting's tab.
    std::function<void(Journey &, bool slot)> open;
    // Loads the stored profile into the first slot, from the profile list.
    std::function<void(Journey &)> load;
    // Whether the function page shown edits a slot of the controller.
    std::function<bool()> editsSlot;
};

// Opens the first stored profile (false) or the first slot (true) of the
// profile list `Profiles` shown, on `tab`.
template <class Profiles> void openFirstProfileOn(Journey &j, bool slot, const QString &tab)
{
    auto *profiles = j.pageAs<Profiles>();
    ASSERT_NE(profiles, nullptr);
    if (slot)
        profiles->currentRowClicked(true, 0);
    else
        profiles->listRowClicked(true, 0);
    j.idle();
    j.click(tab);
    j.idle();
}

inline QList<JourneyRow> storedProfileRows(const StoredProfileJourney &s)
{
    const ControllerSettingJourney &c = s.setting;
    const JourneyView offController{
        .name = c.setting + QStringLiteral(" of the stored profile shown"),
        .page = [s](Journey &j) -> JourneyValue { return s.editsSlot() ? std::nullopt : s.setting.view.page(j); },
    };
    const JourneyView inStore{.name = c.setting + QStringLiteral(" stored"), .stored = s.stored};
    const JourneyView inSlot{
        .name = c.setting + QStringLiteral(" of the first slot"),
        .page = [s](Journey &j) -> JourneyValue { return s.editsSlot() ? s.setting.view.page(j) : std::nullopt; },
        .device = c.view.device,
    };
    return {
        {c.setting + QStringLiteral(": stored profile changed off the controller, then loaded into a slot"),
         {offController, inStore, inSlot},
         {
             {.what = "the stored profile opened from the list, changed",
              .act =
                  [s](Journey &j) {
                      s.open(j, false);
                      s.setting.change(j);
                  },
              .holdsEach = {c.changed, c.start, c.start}},
             {.what = "back to the list", .act = [](Journey &j) { j.back(); },
              .holdsEach = {std::nullopt, c.changed, c.start}},
             {.what = "loaded into the first slot", .act = s.load,
              .holdsEach = {std::nullopt, c.changed, c.changed}},
             {.what = "the first slot opened", .act = [s](Journey &j) { s.open(j, true); },
              .holdsEach = {std::nullopt, c.changed, c.changed}},
             {.what = "back to the list, the first slot opened again",
              .act =
                  [s](Journey &j) {
                      j.back();
                      j.idle();
                      s.open(j, true);
                  },
              .holdsEach = {std::nullopt, c.changed, c.changed}},
         }},
    };
}
