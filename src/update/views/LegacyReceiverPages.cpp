#include "update/views/LegacyReceiverPages.h"

#include "app/PageFactory.h"
#include "update/views/RRRRRRVC.h"
#include "update/views/ReceiverUpdateOldFuncVC.h"

void registerLegacyReceiverPages()
{
    PageFactory::registerPage(QStringLiteral("ReceiverUpdateOldFuncVC"), [] { return new ReceiverUpdateOldFuncVC; });
    PageFactory::registerPage(QStringLiteral("RRRRRRVC"), [] { return new RRRRRRVC; });
}
