#include "models/tamsk/STamskConfigVC.h"

#include "keyboard/KeyboardStores.h"
#include "kit/PageFactory.h"
#include "models/tamsk/TamskDataManagers.h"

void STamskConfigVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("STamskConfigVC"), [] { return new STamskConfigVC; });
}

STamskConfigVC::STamskConfigVC(QWidget *parent)
    : SNorrowKBConfigVC(KeyboardProfileStore::sTamsk(), QStringLiteral("STamskConfigVC"), parent)
{
}

SNorrowKBDataManager *STamskConfigVC::data() const { return STamskDataManager::of(); }

SPavlinConfigManager *STamskConfigVC::configTransfer() const { return STamskDataConfigManager::of(); }
