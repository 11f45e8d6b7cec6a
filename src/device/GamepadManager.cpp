#include "device/GamepadManager.h"

GamepadManager &GamepadManager::shared()
{
    static GamepadManager instance;
    return instance;
}
