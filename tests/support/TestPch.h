// The program's headers nearly every test executable includes, on top of
// cmake/pch/TallowinPch.h: precompiled once for the test executables that
// link widgets (tests/CMakeLists.txt), which otherwise parse them in each
// executable's batch, a few seconds each. A test still includes what it
// uses: the build without precompiled headers (-DTALLOWIN_PCH=OFF) must
// compile as well.
#pragma once

#include "platform/AppConfig.h"
#include "platform/Localizer.h"
#include "platform/Settings.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "kit/ConfigTableView.h"
#include "kit/FunctionBtnView.h"
#include "kit/Hud.h"
#include "kit/KCustomAlertView.h"
#include "kit/KImageView.h"
#include "kit/KTextButtons.h"
#include "kit/KeyPictureButtons.h"
#include "kit/PageFactory.h"
#include "kit/PopTableView.h"
#include "macro/MacroDataManager.h"
#include "gamepad/KSaveGamepadData.h"
#include "keyboard/KeyLayouts.h"
#include "update/BlockFirmwareEngine.h"
#include "app/MainWindow.h"
#include "app/ModelRegistry.h"
#include "app/RootConfigView.h"
#include "app/RootVC.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "support/TestSupport.h"
