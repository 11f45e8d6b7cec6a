#pragma once

#include "keyboard/KeyCatalogue.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

// The callback slots through which the views of a keyboard's function page
// meet: the key picture, the left panel, the macro list and the light key
// grid. Each slot holds one closure; whoever installs one replaces the
// previous one, and the last installer is served.
namespace KeyboardCallbacks {

// A keyboard key or an accessory key of the key picture was clicked (key
// and macro tabs).
inline std::function<void(KeyConfig key)> keyClickHandler;
// The key picture redraws the keys' assignments.
inline std::function<void()> refreshKeyPicture;
// An entry of a macro row's menu was chosen (row, action 0 to 3).
inline std::function<void(int row, int action)> macroActionHandler;
// The macro editor is to open: a new macro, or the macro at `index` (to
// rename it when `rename`).
inline std::function<void(bool create, int index, bool rename)> macroEditorHandler;
// The light key grid's selection changed: the full list of chosen keys.
inline std::function<void(const QList<KeyConfig> &keys)> lightKeysChosenHandler;
// The macro editor has closed: the function page shows its own content
// again, reloads its macro list and switches key reports back on.
inline std::function<void(bool)> functionPageRefreshHandler;

// Installs `fn` in `slot` for as long as `owner` lives: once the owner is
// gone a call through the slot does nothing.
template <typename... Args, typename Fn>
void install(std::function<void(Args...)> &slot, QObject *owner, Fn fn)
{
    slot = [guard = QPointer<QObject>(owner), fn = std::move(fn)](Args... args) {
        if (guard)
            fn(args...);
    };
}

// Calls the closure in `slot` when one is installed.
template <typename... Args, typename... CallArgs>
void call(const std::function<void(Args...)> &slot, CallArgs &&...args)
{
    if (slot)
        slot(std::forward<CallArgs>(args)...);
}

} // namespace KeyboardCallbacks
