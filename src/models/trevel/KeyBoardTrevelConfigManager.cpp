/*
 * Holds the profile being edited for each Trevel keyboard and the custom LED colour tables that
 * belong to profiles. Edited profiles hang on the device object as children, so they end with it.
 * Colour tables share one JSON object in the macro list store; a change reads the whole object,
 * alters one entry and writes it back.
 */
#include "models/trevel/KeyBoardTrevelConfigManager.h"

#include "macro/MacroListStore.h"
#include "device/PavlinKBDevice.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"

namespace {

// The key is the hex of the name bytes, so profiles with equal names share a table and a renamed
// profile no longer finds its old one.
QString colourKeyOf(const KeyboardTrevelMappingInfo &p) { return QString::fromLatin1(p.profileName.toHex()); }

std::optional<QByteArray> tableOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QByteArray hex = value.toString().toLatin1();
    const QByteArray table = QByteArray::fromHex(hex);
    // fromHex() skips characters that are not hex digits, so the size alone proves little.
    // Encoding again catches them: "01 02" gives back "0102", which differs. Upper-case digits are
    // accepted.
    if (table.size() != LEDTrevelCustomTheme::size || table.toHex() != hex.toLower())
        return std::nullopt;
    return table;
}

QJsonObject readColours()
{
    return MacroListStore::instance()->readObject(KeyBoardTrevelConfigManager::colourStoreKey(),
                                                  [](const QJsonObject &o) {
        // The result names the first entry that is not a colour table; an empty string means that
        // none was found.
        for (auto it = o.begin(); it != o.end(); ++it)
            if (!tableOf(it.value()))
                return QStringLiteral("colour table of %1").arg(it.key());
        return QString();
    });
}

// The edited profile of one Trevel keyboard, a child of its device object.
class TrevelEditedProfile : public QObject
{
public:
    explicit TrevelEditedProfile(QObject *keyboard) : QObject(keyboard)
    {
        setObjectName(QStringLiteral("trevelEditedProfile"));
    }
    KeyboardTrevelMappingInfo profile;
};

} // namespace

KeyboardTrevelMappingInfo &KeyBoardTrevelConfigManager::editedProfileOf(QObject *keyboard)
{
    // Gives callers a valid reference when there is no keyboard; all such calls share this one
    // record.
    static KeyboardTrevelMappingInfo none;
    if (!keyboard)
        return none;
    const QString name = QStringLiteral("trevelEditedProfile");
    for (QObject *child : keyboard->children())
        if (child->objectName() == name)
            if (auto *held = dynamic_cast<TrevelEditedProfile *>(child))
                return held->profile;
    // Made on first request and owned by the keyboard; the reference is valid only while that
    // object lives.
    return (new TrevelEditedProfile(keyboard))->profile;
}

QObject *KeyBoardTrevelConfigManager::shownKeyboard()
{
    KeyBoardTrevelDataManager *data = KeyBoardTrevelDataManager::of();
    SNorrowKBDataManager *keyboard = data ? data->keyboard() : nullptr;
    return keyboard ? keyboard->device() : nullptr;
}

KeyboardTrevelMappingInfo &KeyBoardTrevelConfigManager::editedProfile() { return editedProfileOf(shownKeyboard()); }

KeyBoardTrevelConfigManager &KeyBoardTrevelConfigManager::shared()
{
    static KeyBoardTrevelConfigManager instance;
    return instance;
}

KeyBoardTrevelConfigManager::KeyBoardTrevelConfigManager() : m_store(storeKey(), ProfileKeying::Single)
{
    keyboardMappingInfos = loadConfigs();
}

std::optional<QByteArray> KeyBoardTrevelConfigManager::colourTable(const KeyboardTrevelMappingInfo &p) const
{
    // A missing key yields an undefined value, which is not a string and so gives no table.
    return tableOf(readColours().value(colourKeyOf(p)));
}

bool KeyBoardTrevelConfigManager::setColourTable(const KeyboardTrevelMappingInfo &p, const QByteArray &table)
{
    if (table.size() != LEDTrevelCustomTheme::size)
        return false;
    QJsonObject colours = readColours();
    colours.insert(colourKeyOf(p), QString::fromLatin1(table.toHex()));
    return MacroListStore::instance()->writeObject(colourStoreKey(), colours);
}

bool KeyBoardTrevelConfigManager::removeColourTable(const KeyboardTrevelMappingInfo &p)
{
    QJsonObject colours = readColours();
    // Having nothing to remove counts as success and saves a write.
    if (!colours.contains(colourKeyOf(p)))
        return true;
    colours.remove(colourKeyOf(p));
    return MacroListStore::instance()->writeObject(colourStoreKey(), colours);
}
