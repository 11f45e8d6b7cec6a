#pragma once

#include "models/quessa_mouse/QuessaMouseKeyCatalogue.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class DeviceHub;
class QObject;

// What the mapping page and the button test need of the mouse's macros,
// supplied by the macro manager of the macro page: the device ID of each of
// the three slots, the binding recorded for a macro, and a macro's key
// steps read from the mouse. The family serves them from the manager of
// the hub it is attached to (`serveFrom`); while nothing serves them, or
// once that hub is gone, a slot's ID is its number, no binding is recorded
// and a macro reads as no steps. Each call names its `context`: the page (or
// an object on it) whose mouse is asked, or that mouse's store; the mouse
// shown when neither is bound to one.
namespace QuessaMouseMacroLinks {

// One step of a macro as the button test shows it.
struct Step {
    enum class Kind : quint8 { keyboard, mouse, delay };
    Kind kind = Kind::keyboard;
    quint8 value = 0;   // key usage or mouse button
    quint16 param = 0;  // a delay's milliseconds
    QString name;       // may be empty
    bool down = true;
};

struct Links {
    std::function<quint16(const QObject *context, int slot)> macroIDForSlot;
    std::function<std::optional<QuessaMouseKeys::MacroBinding>(const QObject *context, quint16 macroID)> binding;
    // Reads the macro's steps; `done` hears them (empty when nothing was
    // read) and a one-line description for the log, on the GUI thread.
    std::function<void(const QObject *context, quint16 macroID, std::function<void(QList<Step>, QString)> done)>
        readSteps;
};

Links &links();
// Fills the links from the macro manager of `hub` (QuessaMouseMacroDataManager:
// the slot IDs and bindings of its last load, the events read through its
// chunked transfer). They hold the hub weakly.
void serveFrom(DeviceHub *hub);
quint16 macroIDForSlot(const QObject *context, int slot);
std::optional<QuessaMouseKeys::MacroBinding> binding(const QObject *context, quint16 macroID);
void readSteps(const QObject *context, quint16 macroID, std::function<void(QList<Step>, QString)> done);
// The slot (1-3) whose device ID is `macroID`.
std::optional<int> slotOf(const QObject *context, quint16 macroID);
QuessaMouseKeys::SlotOfMacro slotFinder(const QObject *context);

} // namespace QuessaMouseMacroLinks
