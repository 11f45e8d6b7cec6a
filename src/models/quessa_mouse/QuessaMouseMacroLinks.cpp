#include "models/quessa_mouse/QuessaMouseMacroLinks.h"

#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"

#include "device/DeviceHub.h"

#include <QPointer>

namespace {

QuessaMouseKeys::MacroBinding::Execution quessaLinkExecution(QuessaMouseMacroExecution e)
{
    using E = QuessaMouseKeys::MacroBinding::Execution;
    switch (e) {
    case QuessaMouseMacroExecution::hold:
        return E::hold;
    case QuessaMouseMacroExecution::once:
        return E::once;
    case QuessaMouseMacroExecution::toggle:
        break;
    }
    return E::toggle;
}

QuessaMouseMacroLinks::Step quessaLinkStep(const QuessaMouseMacroAction &a)
{
    using Kind = QuessaMouseMacroLinks::Step::Kind;
    const Kind kind = a.type == QuessaMouseMacroActionType::keyboard ? Kind::keyboard
                      : a.type == QuessaMouseMacroActionType::mouse  ? Kind::mouse
                                                                     : Kind::delay;
    return {kind, a.value, a.param, a.name, a.keyState == QuessaMouseMacroKeyState::down};
}

} // namespace

namespace QuessaMouseMacroLinks {

Links &links()
{
    static Links table;
    return table;
}

void serveFrom(DeviceHub *hub)
{
    // The manager is looked up at each call: nothing here outlives the hub.
    const QPointer<DeviceHub> weak(hub);
    const auto manager = [weak]() -> QuessaMouseMacroDataManager * {
        return weak ? QuessaMouseMacroDataManager::of(weak.data()) : nullptr;
    };
    Links &l = links();
    l.macroIDForSlot = [manager](int slot) {
        if (QuessaMouseMacroDataManager *m = manager())
            return m->macroID(slot);
        return quint16(std::clamp(slot, 1, QuessaMouseMacroLimits::slotCount));
    };
    l.binding = [manager](quint16 macroID) -> std::optional<QuessaMouseKeys::MacroBinding> {
        QuessaMouseMacroDataManager *m = manager();
        const std::optional<QuessaMouseMacroBinding> b = m ? m->binding(macroID) : std::nullopt;
        if (!b)
            return std::nullopt;
        return QuessaMouseKeys::MacroBinding{b->macroID, quessaLinkExecution(b->execution), b->loopCount};
    };
    l.readSteps = [manager](quint16 macroID, std::function<void(QList<Step>, QString)> done) {
        QuessaMouseMacroDataManager *m = manager();
        if (!m)
            return done({}, QString());
        m->readMacroEvents(macroID, [done](const QByteArray &events) {
            QuessaMouseMacro macro = QuessaMouseMacro::empty(0);
            decodeQuessaMouseMacroEvents(events, macro);
            QList<Step> steps;
            steps.reserve(macro.actions.size());
            for (const QuessaMouseMacroAction &a : std::as_const(macro.actions))
                steps << quessaLinkStep(a);
            done(std::move(steps), describeQuessaMouseMacroEvents(events));
        });
    };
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
