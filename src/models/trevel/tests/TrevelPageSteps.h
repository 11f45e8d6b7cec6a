#pragma once

#include "app/RootVC.h"
#include "app/ShellHarness.h"
#include "models/trevel/KeyBoardTrevelConfigVC.h"
#include "models/trevel/emulator/EmulatedTrevelKeyboard.h"

#include <QString>

#include <functional>

// Plugs an emulated Trevel keyboard holding `held` (made ready by `prepare`
// before it is plugged) and opens its profile page from the carousel card's
// configuration button. `keyboard` is the plugged keyboard; null when any
// step fails.
inline KeyBoardTrevelConfigVC *openTrevelProfilePage(ShellHarness &h, const KeyboardTrevelMappingInfo &held,
                                                     EmulatedTrevelKeyboard *&keyboard,
                                                     const std::function<void(EmulatedTrevelKeyboard &)> &prepare = {})
{
    keyboard = qobject_cast<EmulatedTrevelKeyboard *>(h.makeDevice(QStringLiteral("trevel-keyboard")));
    if (!keyboard)
        return nullptr;
    keyboard->setConfigBlock(held.toBytes());
    if (prepare)
        prepare(*keyboard);
    h.plug(keyboard);
    h.settle(2000);
    if (!h.showOnCarousel(DeviceType::S_TrevelKeyboard))
        return nullptr;
    h.home()->configClicked();
    h.settle(5000);
    return qobject_cast<KeyBoardTrevelConfigVC *>(h.home()->currentChildViewController.data());
}
