#include "models/snorrow/SNorrowKBPages.h"

#include "device/DeviceHub.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"

SNorrowKBPages SNorrowKBPages::sNorrow()
{
    SNorrowKBPages p;
    p.data = [](DeviceHub *hub) { return SNorrowKBDataManager::of(hub); };
    p.sortedMacros = [] { return SNorrowKbMacroTableView::sortedMacros(MacroDeviceType::SNorrowPavlinKb); };
    return p;
}

SNorrowKBDataManager *SNorrowKBPages::dataOf(DeviceHub *hub) const
{
    return data ? data(hub ? hub : DeviceHub::shared()) : nullptr;
}
