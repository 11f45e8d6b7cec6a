#include "keyboard/views/KeyAfterSave.h"

#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/views/KeyboardCallbacks.h"

#include <QTimer>

namespace {

KeyConfig keyWithLegend(const std::optional<QString> &label)
{
    if (label) {
        for (const KeyCatalogueEntry &e : keyCatalogue())
            if (keyLayoutInfo(KeyLayoutTable::Default, e.key).label == *label)
                return e.key;
    }
    return KeyConfig::k_F24;
}

// The category names as the panels store them: the text itself or its
// localised title.
bool isCategory(const QString &category, qint64 bit, const QString &text)
{
    return category == text || category == KeyType::title(bit).value_or(text);
}

} // namespace

void KeyAfterSave::afterKeySave(QObject *context, std::function<void()> then)
{
    if (then && context)
        QTimer::singleShot(0, context, std::move(then));
    KSaveKeyData &d = KSaveKeyData::shared();
    const KeyConfig key = keyWithLegend(std::get<1>(d.keyOriginalValue));
    const QString &category = d.keyEndValue.first;
    auto &names = KeyClass::shared().keyValue;
    if (isCategory(category, KeyType::defaultKeys, QStringLiteral("默认")))
        names.remove(key);
    else if (isCategory(category, KeyType::disabledKeys, QStringLiteral("禁用")))
        names.insert(key, QStringLiteral("disable"));
    else if (!d.keyEndValue.second.isEmpty())
        names.insert(key, d.keyEndValue.second);
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    d.quorlKeyInfo = {false, 0, 0, QUORL_KEYBOARD_MAPPING_INFO{}};
}
