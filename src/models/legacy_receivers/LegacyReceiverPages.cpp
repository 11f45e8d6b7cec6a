#include "models/legacy_receivers/LegacyReceiverPages.h"

#include "kit/PageFactory.h"
#include "models/legacy_receivers/RRRRRRVC.h"
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"

void registerLegacyReceiverPages()
{
    PageFactory::registerPage(QStringLiteral("ReceiverUpdateOldFuncVC"), [] { return new ReceiverUpdateOldFuncVC; });
    PageFactory::registerPage(QStringLiteral("RRRRRRVC"), [] { return new RRRRRRVC; });
}
