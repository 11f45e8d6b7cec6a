/*
 * Connects code that needs macro slots, bindings and steps to whichever macro manager serves them,
 * through one process-wide table of functions. serveFrom fills the table with lambdas that look up
 * the manager at call time and convert its types to those of the links. The free functions call
 * through the table and fall back to fixed answers while an entry is unset. slotOf and slotFinder
 * build the reverse lookup, from device ID to slot, on top of macroIDForSlot.
 */
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"

#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseMacroDataManager.h"

#include "device/DeviceHub.h"

#include <QPointer>

namespace {

QuessaMouseKeys::MacroBinding::Execution quessaLinkExecution(QuessaMouseMacroExecution e)
{
    using E = QuessaMouseKeys::MacroBinding::Execution;
    // There is no default case, so a compiler can warn when an enumerator is added; a value
    // outside the enum ends up as toggle.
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
    // Built on first use and shared by later calls, so a second serveFrom replaces the functions
    // set by the first.
    static Links table;
    return table;
}

void serveFrom(DeviceHub *hub)
{
    // The manager is looked up at each call: nothing here outlives the hub.
    const QPointer<DeviceHub> weak(hub);
    // The manager of the context's mouse (its store given, or the store its
    // page is bound to), else of the mouse shown.
    const auto manager = [weak](const QObject *context) -> QuessaMouseMacroDataManager * {
        if (!weak)
            return nullptr;
        // A null context or an object of another class gives null here; a non-null one is then
        // tried as a page.
        const auto *store = qobject_cast<const QuessaMouseDeviceStore *>(context);
        if (!store && context)
            store = QuessaMouseDeviceStore::forPage(context);
        // A store counts if its engine is a child of this hub. One without an engine, or belonging
        // to another hub, falls through to the hub's own manager.
        if (store && store->engine() && store->engine()->parent() == weak.data())
            return QuessaMouseMacroDataManager::of(store->engine());
        return QuessaMouseMacroDataManager::of(weak.data());
    };
    Links &l = links();
    l.macroIDForSlot = [manager](const QObject *context, int slot) {
        if (QuessaMouseMacroDataManager *m = manager(context))
            return m->macroID(slot);
        // Without a manager the slot number stands in for the ID, held within range: slot 0 gives
        // 1.
        return quint16(std::clamp(slot, 1, QuessaMouseMacroLimits::slotCount));
    };
    l.binding = [manager](const QObject *context, quint16 macroID) -> std::optional<QuessaMouseKeys::MacroBinding> {
        QuessaMouseMacroDataManager *m = manager(context);
        const std::optional<QuessaMouseMacroBinding> b = m ? m->binding(macroID) : std::nullopt;
        if (!b)
            return std::nullopt;
        return QuessaMouseKeys::MacroBinding{b->macroID, quessaLinkExecution(b->execution), b->loopCount};
    };
    l.readSteps = [manager](const QObject *context, quint16 macroID, std::function<void(QList<Step>, QString)> done) {
        QuessaMouseMacroDataManager *m = manager(context);
        // The callback still runs, straight away and with no steps, so a caller waiting for it is
        // not left hanging.
        if (!m)
            return done({}, QString());
        m->readMacroEvents(macroID, [done](const QByteArray &events) {
            // A scratch macro that just receives the decoded actions; its slot number 0 is not
            // used afterwards.
            QuessaMouseMacro macro = QuessaMouseMacro::empty(0);
            decodeQuessaMouseMacroEvents(events, macro);
            QList<Step> steps;
            steps.reserve(macro.actions.size());
            for (const QuessaMouseMacroAction &a : std::as_const(macro.actions))
                steps << quessaLinkStep(a);
            // The description is made from the raw bytes, which are decoded a second time for it.
            done(std::move(steps), describeQuessaMouseMacroEvents(events));
        });
    };
}

quint16 macroIDForSlot(const QObject *context, int slot)
{
    // An empty entry means serveFrom has not filled the table; calling an empty std::function
    // would throw.
    if (links().macroIDForSlot)
        return links().macroIDForSlot(context, slot);
    return quint16(std::clamp(slot, 1, 3));
}

std::optional<QuessaMouseKeys::MacroBinding> binding(const QObject *context, quint16 macroID)
{
    return links().binding ? links().binding(context, macroID) : std::nullopt;
}

void readSteps(const QObject *context, quint16 macroID, std::function<void(QList<Step>, QString)> done)
{
    if (links().readSteps)
        return links().readSteps(context, macroID, std::move(done));
    done({}, QString());
}

std::optional<int> slotOf(const QObject *context, quint16 macroID)
{
    // Slots are tried in ascending order, so if two slots report the same ID the lower one is
    // returned.
    for (int slot = 1; slot <= 3; ++slot)
        if (macroIDForSlot(context, slot) == macroID)
            return slot;
    return std::nullopt;
}

// Returns a function that may be kept longer than the page: it holds the context weakly and asks
// for the slot IDs anew at each call, so it follows later changes.
QuessaMouseKeys::SlotOfMacro slotFinder(const QObject *context)
{
    const QPointer<const QObject> weak(context);
    return [weak, asked = context != nullptr](quint16 id) {
        // A context gone by the call: the mouse shown.
        return slotOf(asked && !weak ? nullptr : weak.data(), id);
    };
}

} // namespace QuessaMouseMacroLinks
