/*
 * Pins a set of SNorrow pages to one keyboard through a shared_ptr that each copy of the record
 * carries. openedOn fills the pointer, openFor and target assign through it, and so a change
 * reaches the copies already handed to pages and views. Requests then go out under onKeyboard,
 * while ownProfileEdited and whileEdited compare that keyboard with the one whose profile is being
 * edited, kept as one process-wide weak pointer.
 */
#include "models/snorrow/SNorrowKBPages.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "keyboard/views/KeyAfterSave.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"

SNorrowKBPages SNorrowKBPages::sNorrow()
{
    SNorrowKBPages p;
    p.data = [](DeviceHub *hub) { return SNorrowKBDataManager::of(hub); };
    p.sortedMacros = [] { return SNorrowKbMacroTableView::sortedMacros(MacroDeviceType::SNorrowPavlinKb); };
    return p;
}

SNorrowKBDataManager *SNorrowKBPages::dataOf(DeviceHub *hub) const
{
    return data ? data(hub ? hub : DeviceHub::shared()) : nullptr;
}

std::weak_ptr<KeyboardTarget> &SNorrowKBPages::editedKeyboard()
{
    static std::weak_ptr<KeyboardTarget> edited;
    return edited;
}

SNorrowKBPages SNorrowKBPages::openedOn(DeviceHub *hub) const
{
    SNorrowKBPages p = *this;
    // An existing pointer is kept, so a page opened from a pinned record shares its target; a
    // record without one gets its own.
    if (!p.keyboard)
        p.keyboard = std::make_shared<KeyboardTarget>(KeyboardTarget::connectedOn(hub ? hub : DeviceHub::shared()));
    return p;
}

void SNorrowKBPages::openFor(const KeyboardTarget &target) const
{
    // An untaken target is ignored, so it cannot wipe a keyboard already chosen.
    if (keyboard && target.isTaken())
        *keyboard = target;
}

const KeyboardTarget &SNorrowKBPages::target(DeviceHub *hub) const
{
    static const KeyboardTarget none;
    if (!keyboard)
        return none;
    // Made while no keyboard was there: the first step that asks takes the
    // keyboard there then, and keeps it.
    if (!keyboard->isTaken())
        *keyboard = KeyboardTarget::connectedOn(hub ? hub : DeviceHub::shared());
    return *keyboard;
}

PavlinKBDevice *SNorrowKBPages::device(DeviceHub *hub) const { return target(hub).device(); }

void SNorrowKBPages::onKeyboard(SNorrowKBDataManager *data, const std::function<void()> &work) const
{
    if (!data || !keyboard)
        return work();
    data->onKeyboard(target(data->hub()), work);
}

std::function<bool()> SNorrowKBPages::ownProfileEdited(DeviceHub *hub) const
{
    // Copied now, so that a later openFor does not change which keyboard the returned check
    // compares with.
    const KeyboardTarget mine = target(hub);
    const std::function<bool()> shown = KeyAfterSave::ownProfileEdited(hub);
    return [mine, shown] {
        if (const std::shared_ptr<KeyboardTarget> edited = editedKeyboard().lock(); edited && edited->isTaken())
            return edited->isSameAs(mine) && KSaveKeyData::shared().isNeedSync;
        return shown();
    };
}

std::function<void()> SNorrowKBPages::whileEdited(DeviceHub *hub, std::function<void()> taken) const
{
    const KeyboardTarget mine = target(hub);
    const std::function<void()> whileShown = KeyAfterSave::whileShown(hub, taken);
    return [mine, whileShown, taken] {
        if (const std::shared_ptr<KeyboardTarget> edited = editedKeyboard().lock(); edited && edited->isTaken()) {
            // An open function page decides alone: when it edits another keyboard, `taken` is
            // dropped and whileShown is not asked.
            if (edited->isSameAs(mine))
                taken();
            return;
        }
        whileShown();
    };
}
