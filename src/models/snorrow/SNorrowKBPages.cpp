#include "models/snorrow/SNorrowKBPages.h"

#include "device/HIDManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"

SNorrowKBPages SNorrowKBPages::sNorrow()
{
    SNorrowKBPages p;
    p.data = [](HIDManager *hub) { return SNorrowKBDataManager::of(hub); };
    p.sortedMacros = [] { return SNorrowKbMacroTableView::sortedMacros(MacroDeviceType::SNorrowPavlinKb); };
    return p;
}

SNorrowKBDataManager *SNorrowKBPages::dataOf(HIDManager *hub) const
{
    return data ? data(hub ? hub : HIDManager::shared()) : nullptr;
}
