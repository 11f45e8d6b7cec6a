#include "keyboard/views/KeyboardMacroListManager.h"

namespace {
KeyboardMacroListManager *g_manager = nullptr;
}

KeyboardMacroListManager *KeyboardMacroListManager::shared() { return g_manager; }

void KeyboardMacroListManager::setShared(KeyboardMacroListManager *manager) { g_manager = manager; }
