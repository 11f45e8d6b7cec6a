#include "device/KData.h"

KData &KData::shared()
{
    static KData instance;
    return instance;
}

KSaveKeyData &KSaveKeyData::shared()
{
    static KSaveKeyData instance;
    return instance;
}
