#include "models/tamsk/STamskConfigVC.h"

#include "device/KData.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/KeyboardStores.h"
#include "kit/PageFactory.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "models/tamsk/TamskDataManagers.h"
#include "platform/Logging.h"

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

std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> STamskConfigVC::defaultKeyMappings()
{
    std::array<KeyboardMapping, KeyboardMappingInfo::keyCount> keys{};
    for (const auto &[at, key] : keyConfigsByMapIndex(KeyLayoutTable::Compact, true)) {
        const int p = int(at);
        if (p >= 0 && p < mapKeyboardTypeCount && p < int(keys.size()))
            keys[std::size_t(p)] = KeyboardMapping{quint32(quint8(key)), 0, quint32(KeyboardMappingType::mappingNone)};
    }
    return keys;
}

KeyboardMappingInfo STamskConfigVC::newTamskProfile(const QString &name)
{
    KeyboardMappingInfo p = newProfile(name);
    p.keyboardMappings = defaultKeyMappings();
    return p;
}

KeyboardMappingInfo STamskConfigVC::withSettingsOf(KeyboardMappingInfo profile, const KeyboardMappingInfo &held)
{
    profile.sleep_time_minute = held.sleep_time_minute;
    profile.leds_sleep_time_minute = held.leds_sleep_time_minute;
    profile.volumeLv = held.volumeLv;
    return profile;
}

KeyboardMappingInfo STamskConfigVC::forKeyboard(const KeyboardMappingInfo &profile) const
{
    return withSettingsOf(profile, KSaveKeyData::shared().pavlinKbConfig);
}

void STamskConfigVC::profileSwitched()
{
    SNorrowQuorlKeyDataManager *reader = STamskKBQuorlKeyDDataManager::of();
    if (!reader) {
        emit accessoryKeysReset(false);
        return;
    }
    QPointer<STamskConfigVC> self(this);
    reader->readAll([self](const SNorrowQuorlKeyDataManager::Result &result) {
        if (!self)
            return;
        if (!result) {
            debugLog() << "读取失败: " << result.error().domain << result.error().detail;
            emit self->accessoryKeysReset(false);
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *result;
        self->resetAccessoryRecord(0, int(result->size()));
    });
}

void STamskConfigVC::resetAccessoryRecord(int record, int count)
{
    if (record >= count) {
        emit accessoryKeysReset(true);
        return;
    }
    SNorrowQuorlKeyDataManager *reader = STamskKBQuorlKeyDDataManager::of();
    if (!reader) {
        emit accessoryKeysReset(false);
        return;
    }
    QPointer<STamskConfigVC> self(this);
    const quint32 offset = quint32(16 + SNorrowQuorlKeyDataManager::recordSize * record);
    reader->writeKeyMappings({}, offset, [self, record, count](bool ok) {
        if (!self)
            return;
        if (!ok) {
            emit self->accessoryKeysReset(false);
            return;
        }
        debugLog() << "重置完成";
        // The record as the keyboard now holds it.
        auto &records = SNorrowKBManager::shared().quorlkeyData;
        if (record < records.size())
            records[record].keyboard_mappings = {};
        self->resetAccessoryRecord(record + 1, count);
    });
}
