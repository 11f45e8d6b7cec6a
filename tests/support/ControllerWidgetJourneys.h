#pragma once

// The journeys of one setting on a controller's function page that the
// user changes with a widget of a tab (a stick or trigger range, a switch,
// a key's mapping): change, leave, reopen; two quick changes both refused;
// one refused then one accepted; the controller unplugged as the write
// arrives; a language switch. A family gives how the tab is reached, what
// the widget shows, what the controller holds and how a change is made.
// The shared stick, trigger and mapping tabs' settings are declared below,
// over the block the controller runs with.

#include "support/ControllerTabJourneys.h"

#include "device/ByteReader.h"
#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerChooseKeyView.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/RangeSlider.h"
#include "kit/SwitchView.h"

struct ControllerWidgetJourney {
    QString setting; // the name the rows carry ("left stick range")
    QString tab;     // the tab's title key ("摇杆")
    QString profile; // the profile row the function page opens from
    // What the tab's widget shows, and what the controller holds, as text.
    std::function<JourneyValue(Journey &)> shown;
    std::function<JourneyValue(Journey &)> device;
    QString start;   // the value the emulated controller starts with
    QString changed; // after `change` (`again` changes it further)
    std::function<void(Journey &)> change;
    std::function<void(Journey &)> again;
    std::function<void(Journey &)> undo; // back to `start`
    quint32 writeKind = 1;               // the configuration piece
};

inline QList<JourneyRow> controllerWidgetRows(const ControllerWidgetJourney &c)
{
    using Fault = EmulatedDevice::RequestFault;
    const JourneyView view{.name = c.setting, .page = c.shown, .device = c.device};
    const ControllerLevelJourney opening{.tab = c.tab, .profile = c.profile};
    const auto faulted = [c](Fault fault, int count, bool both) {
        return [c, fault, count, both](Journey &j) {
            j.fail(c.writeKind, count, fault);
            c.change(j);
            if (both)
                c.again(j);
        };
    };
    return {
        {c.setting + QStringLiteral(": change, leave, reopen"), {view}, {
            {.what = "one change", .act = c.change, .holds = c.changed},
            {.what = "back to the profiles", .act = [](Journey &j) { j.back(); }, .holds = c.changed},
            {.what = "reopen the tab", .act = [opening](Journey &j) { openControllerTab(j, opening); },
             .holds = c.changed},
        }},
        {c.setting + QStringLiteral(": two quick changes, both refused"), {view}, {
            {.what = "two changes, every write refused", .act = faulted(Fault::Refuse, 2, true),
             .outcome = JourneyOutcome::ToldFailure, .holds = c.start},
        }},
        {c.setting + QStringLiteral(": refused, then accepted"), {view}, {
            {.what = "one change, refused", .act = faulted(Fault::Refuse, 1, false),
             .outcome = JourneyOutcome::ToldFailure, .holds = c.start},
            {.what = "the same change again", .act = c.change, .holds = c.changed},
        }},
        {c.setting + QStringLiteral(": unplugged before the answer"), {view}, {
            {.what = "one change, the controller leaves as the write arrives", .act = faulted(Fault::Unplug, 1, false),
             .outcome = JourneyOutcome::Settled, .holds = c.start},
        }},
        {c.setting + QStringLiteral(": language switch"), {view, markedTabView()}, {
            {.what = "one change", .act = c.change, .holdsEach = {c.changed, L(c.tab)}},
            {.what = "switch to Chinese", .act = [](Journey &j) { j.switchLanguage(QStringLiteral("zh-Hans")); },
             .holdsEach = {c.changed, c.tab}},
            {.what = "back to the start, in Chinese", .act = c.undo, .holdsEach = {c.start, c.tab}},
        }},
    };
}

// A level of the shared tabs (a vibration motor) as such a setting.
inline ControllerWidgetJourney levelSetting(const ControllerLevelJourney &c)
{
    const Qt::Key back = c.key == Qt::Key_Left ? Qt::Key_Right : Qt::Key_Left;
    return {
        .setting = c.setting,
        .tab = c.tab,
        .profile = c.profile,
        .shown = controllerLevelView(c).page,
        .device = c.device,
        .start = c.start,
        .changed = c.stepped,
        .change = [c](Journey &j) { j.pressOn(c.control, c.key); },
        .again = [c](Journey &j) { j.pressOn(c.control, c.key); },
        .undo = [c, back](Journey &j) { j.pressOn(c.control, back); },
        .writeKind = c.writeKind,
    };
}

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
inline ControllerWidgetJourney leftRangeStart(const ControllerBlockSource &b, bool stick, const QString &tab,
                                               QString start, QString changed)
{
    const QString slider = stick ? QStringLiteral("左摇杆") : QStringLiteral("左扳机");
    return {
        .setting = stick ? QStringLiteral("left stick range") : QStringLiteral("L2 range"),
        .tab = tab,
        .profile = b.profile,
        .shown = shownRangeStart(slider, stick),
        .device = heldValue(b, stick ? ControllerField::stickRanges : ControllerField::triggerRanges, 4),
        .start = std::move(start),
        .changed = std::move(changed),
        .change = pressing(slider, Qt::Key_Right),
        .again = pressing(slider, Qt::Key_Right),
        .undo = pressing(slider, Qt::Key_Left),
    };
}

// A switch of the stick or trigger tab (its accessible name: a string key,
// and what follows the key's text, " L" for the left stick's), and the bit
// it sets in the slot's feature word. Shown and held as "on" or "off".
inline ControllerWidgetJourney featureSwitch(const ControllerBlockSource &b, const QString &setting,
                                              const QString &tab, const QString &key, const QString &suffix,
                                              quint32 bit)
{
    const auto name = [key, suffix] { return L(key) + suffix; };
    const auto toggle = [name](Journey &j) { j.pressOn(name(), Qt::Key_Space); };
    const auto word = heldValue(b, ControllerField::specialFeatures, 4, 4);
    return {
        .setting = setting,
        .tab = tab,
        .profile = b.profile,
        .shown = [name](Journey &j) -> JourneyValue {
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
        },
        .start = QStringLiteral("off"),
        .changed = QStringLiteral("on"),
        .change = toggle,
        .again = toggle,
        .undo = toggle,
    };
}

// The mapping tab: what key `source` does (the picture its key shows, as
// the picture name's stem: "B" for "mapping_B_"), given a new job through
// the key chooser.
inline ControllerWidgetJourney keyMapping(const ControllerBlockSource &b, const ControllerKeyCatalogue &keys,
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
            j.click(QStringLiteral("mouseKeyView_") + keys.keyName(source));
            j.idle();
            j.click(QStringLiteral("chooseKey_") + keys.keyName(target));
        };
    };
    const auto index = keys.mapKeyIndex(keys.keyConfig(source, platform).keyMap, platform);
    return {
        .setting = QStringLiteral("mapping of ") + keys.keyName(source),
        .tab = tab,
        .profile = b.profile,
        .shown = [&keys, source, stemOf](Journey &j) -> JourneyValue {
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
        .start = faceOf(source),
        .changed = faceOf(first),
        .change = choose(first),
        .again = choose(second),
        .undo = choose(source),
    };
}

// --- A stored profile changed while it is in no slot, then loaded -----------

// A setting of a stored profile, on the pages the profile list opens: the
// profile opened from the list (nothing goes to the controller), the change
// made, the page left (the store takes it), the profile loaded into the
// first slot (the controller takes it), the slot opened.
struct StoredProfileJourney {
    ControllerWidgetJourney setting; // its tab, widget, change and the controller's view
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
    const ControllerWidgetJourney &c = s.setting;
    const JourneyView offController{
        .name = c.setting + QStringLiteral(" of the stored profile shown"),
        .page = [s](Journey &j) -> JourneyValue { return s.editsSlot() ? std::nullopt : s.setting.shown(j); },
    };
    const JourneyView inStore{.name = c.setting + QStringLiteral(" stored"), .stored = s.stored};
    const JourneyView inSlot{
        .name = c.setting + QStringLiteral(" of the first slot"),
        .page = [s](Journey &j) -> JourneyValue { return s.editsSlot() ? s.setting.shown(j) : std::nullopt; },
        .device = c.device,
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
