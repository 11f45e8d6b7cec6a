#pragma once

#include "gamepad/views/GamePadMacroRecordView.h"

class ControllerMacroCacheManager;

// The arcade controllers' macro recorder (Plinket, PlinketXbox and
// PlinketPro): the controller recorder with the arcade step conversion
// (PlinketMacroSteps), the family's own macro cache, the function page's key
// poll let run only while recording (controlNeedStop cleared), the key
// reporting switched on (data 0x01) each time the recorder is shown, and
// repeat modes that keep the macro's own interval and count.
namespace PlinketMacroRecorder {

GamePadMacroRecordView::Flavour flavour(ControllerMacroCacheManager &cache);
// A recorder of that flavour; `cache` must outlive it.
GamePadMacroRecordView *make(ControllerMacroCacheManager &cache, QWidget *parent = nullptr);

} // namespace PlinketMacroRecorder
