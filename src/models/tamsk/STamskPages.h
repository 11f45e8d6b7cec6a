#pragma once

#include "models/snorrow/SNorrowKBPages.h"

// The Tamsk keyboard on the SNorrow keyboard's pages: its reply hub, its
// macro store ("macroKey_5"), the compact layout that names its keys, and
// the page names "STamskFunctionVC", "STamskSettingVC" and
// "STamskKBSuperKeyExtenseVC".
struct STamskPages {
    static SNorrowKBPages pages();
    // Registers the Tamsk function, settings and accessory pages.
    static void registerPages();
};
