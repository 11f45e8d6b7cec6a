#pragma once

// Tells the user when a stored macro list or profile list could not be read and was kept
// aside (a message over the window). Installed by the macro widgets; more
// calls change nothing.
namespace MacroStoreNotice {
void install();
}
