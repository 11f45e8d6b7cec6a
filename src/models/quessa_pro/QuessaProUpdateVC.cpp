/*
 * Binds the block update page to this family's transport and kinds, and registers it under the
 * name the home page descriptor uses.
 */
#include "models/quessa_pro/QuessaProUpdateVC.h"

#include "models/quessa_pro/QuessaProDataManager.h"

#include "kit/PageFactory.h"

// kinds() is static, so it can be called before the base is constructed.
QuessaProUpdateVC::QuessaProUpdateVC(HidRequestTransport *transport, QWidget *parent)
    : BlockTransportUpdatePage(transport ? transport : &QuessaProDataManager::shared(), kinds(), parent)
{
}

QList<DeviceType> QuessaProUpdateVC::kinds()
{
    return {DeviceType::S_QuessaPro, DeviceType::S_QuessaProVost, DeviceType::S_QuessaProBoot};
}

void QuessaProUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("QuessaProUpdateVC"), [] { return new QuessaProUpdateVC; });
}
