/*
 * Works out what a key save changes on the key picture and guards the steps that run after the
 * keyboard's answer. nameChange() copies from the shared selection, and apply() later uses that
 * copy alone to update the shared key names. The guards remember the keyboard when they are built
 * and compare it when called, so build them as the save starts, not when it ends.
 */
#include "keyboard/views/KeyAfterSave.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyboardCallbacks.h"

#include <QPointer>

namespace {

// The first match in catalogue order wins when several keys share a legend.
KeyConfig keyWithLegend(const std::optional<QString> &label)
{
    if (label) {
        for (const KeyCatalogueEntry &e : keyCatalogue())
            if (keyLayoutInfo(KeyLayoutTable::Default, e.key).label == *label)
                return e.key;
    }
    return KeyConfig::k_F24;
}

// The category names as the panels store them: the text itself or its
// localised title.
bool isCategory(const QString &category, qint64 bit, const QString &text)
{
    return category == text || category == KeyType::title(bit).value_or(text);
}

} // namespace

KeyAfterSave::NameChange KeyAfterSave::nameChange()
{
    const KSaveKeyData &d = KSaveKeyData::shared();
    NameChange change{.key = keyWithLegend(std::get<1>(d.keyOriginalValue))};
    const QString &category = d.keyEndValue.first;
    // Another category with an empty value matches no branch and stays Keep, so the stored name is
    // left alone.
    if (isCategory(category, KeyType::defaultKeys, QStringLiteral("默认")))
        change.kind = NameChange::Kind::Remove;
    else if (isCategory(category, KeyType::disabledKeys, QStringLiteral("禁用")))
        change.kind = NameChange::Kind::Disable;
    else if (!d.keyEndValue.second.isEmpty()) {
        change.kind = NameChange::Kind::Name;
        change.name = d.keyEndValue.second;
    }
    return change;
}

void KeyAfterSave::apply(const NameChange &change)
{
    // Shared by the whole program, so a change for a keyboard no longer shown would rename the
    // wrong keys; callers guard this with whileShown.
    auto &names = KeyClass::shared().keyValue;
    switch (change.kind) {
    case NameChange::Kind::Remove:
        names.remove(change.key);
        break;
    case NameChange::Kind::Disable:
        names.insert(change.key, QStringLiteral("disable"));
        break;
    case NameChange::Kind::Name:
        names.insert(change.key, change.name);
        break;
    case NameChange::Kind::Keep:
        break;
    }
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    KSaveKeyData::shared().quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
}

std::function<bool()> KeyAfterSave::stillShown(DeviceHub *hub)
{
    // A QPointer, so the check turns false instead of reading a deleted hub.
    const QPointer<DeviceHub> shows(hub ? hub : DeviceHub::shared());
    const KeyboardTarget asked = KeyboardTarget::connectedOn(shows);
    return [shows, asked] { return shows && asked.isSameAs(KeyboardTarget::connectedOn(shows)); };
}

std::function<bool()> KeyAfterSave::ownProfileEdited(DeviceHub *hub)
{
    // isNeedSync is read at the time of the call, unlike the keyboard, which is fixed here.
    return [shown = stillShown(hub)] { return shown() && KSaveKeyData::shared().isNeedSync; };
}

std::function<void()> KeyAfterSave::whileShown(DeviceHub *hub, std::function<void()> taken)
{
    return [shown = stillShown(hub), taken = std::move(taken)] {
        if (shown())
            taken();
    };
}
