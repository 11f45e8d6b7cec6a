#include "models/quessa_mouse/QuessaMouseMacroLinks.h"

namespace QuessaMouseMacroLinks {

Links &links()
{
    static Links table;
    return table;
}

quint16 macroIDForSlot(int slot)
{
    if (links().macroIDForSlot)
        return links().macroIDForSlot(slot);
    return quint16(std::clamp(slot, 1, 3));
}

std::optional<QuessaMouseKeys::MacroBinding> binding(quint16 macroID)
{
    return links().binding ? links().binding(macroID) : std::nullopt;
}

void readSteps(quint16 macroID, std::function<void(QList<Step>, QString)> done)
{
    if (links().readSteps)
        return links().readSteps(macroID, std::move(done));
    done({}, QString());
}

std::optional<int> slotOf(quint16 macroID)
{
    for (int slot = 1; slot <= 3; ++slot)
        if (macroIDForSlot(slot) == macroID)
            return slot;
    return std::nullopt;
}

QuessaMouseKeys::SlotOfMacro slotFinder()
{
    return [](quint16 id) { return slotOf(id); };
}

} // namespace QuessaMouseMacroLinks
