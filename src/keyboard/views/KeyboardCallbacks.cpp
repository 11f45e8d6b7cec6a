#include "keyboard/views/KeyboardCallbacks.h"
