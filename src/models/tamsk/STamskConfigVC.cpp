#include "models/tamsk/STamskConfigVC.h"

#include "device/KData.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/KeyboardStores.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PageFactory.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "models/tamsk/TamskDataManagers.h"
#include "platform/Localizer.h"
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

KeyboardMappingInfo STamskConfigVC::forKeyboard(const KeyboardMappingInfo &profile, const KeyboardMappingInfo &held) const
{
    return withSettingsOf(profile, held);
}

namespace {

// The end of an accessory reset: a failure told once (over the page while
// it is shown, else on the page shown), the page told how it ended while
// it is there.
void endTamskAccessoryReset(const QPointer<STamskConfigVC> &page, bool ok)
{
    if (!ok)
        Hud::shared()->showToast(L(STamskConfigVC::accessoryResetFailedText()), messageHostFor(page.data()));
    if (page)
        emit page->accessoryKeysReset(ok);
}

// Zeroes the key assignments of `record` and those after it, one after
// another; each answer goes on to the next with or without the page.
void resetTamskAccessoryRecord(const QPointer<STamskConfigVC> &page, int record, int count)
{
    if (record >= count)
        return endTamskAccessoryReset(page, true);
    SNorrowQuorlKeyDataManager *reader = STamskKBQuorlKeyDDataManager::of();
    if (!reader)
        return endTamskAccessoryReset(page, false);
    const quint32 offset = quint32(16 + SNorrowQuorlKeyDataManager::recordSize * record);
    reader->writeKeyMappings({}, offset, [page, record, count](bool ok) {
        if (!ok)
            return endTamskAccessoryReset(page, false);
        debugLog() << "重置完成";
        // The record as the keyboard now holds it.
        auto &records = SNorrowKBManager::shared().quorlkeyData;
        if (record < records.size())
            records[record].keyboard_mappings = {};
        resetTamskAccessoryRecord(page, record + 1, count);
    });
}

} // namespace

std::function<void()> STamskConfigVC::afterProfileSwitch()
{
    QPointer<STamskConfigVC> page(this);
    // The accessories of the keyboard whose profile was switched, whichever
    // card is shown when the switch ends.
    const KeyboardTarget keyboard = target();
    return [page, keyboard] {
        SNorrowQuorlKeyDataManager *reader = STamskKBQuorlKeyDDataManager::of();
        SNorrowKBDataManager *data = STamskDataManager::of();
        if (!reader || !data)
            return endTamskAccessoryReset(page, false);
        data->onKeyboard(keyboard, [&] {
            reader->readAll([page](const SNorrowQuorlKeyDataManager::Result &result) {
                if (!result) {
                    debugLog() << "读取失败: " << result.error().domain << result.error().detail;
                    return endTamskAccessoryReset(page, false);
                }
                SNorrowKBManager::shared().quorlkeyData = *result;
                resetTamskAccessoryRecord(page, 0, int(result->size()));
            });
        });
    };
}
