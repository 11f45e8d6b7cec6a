/*
 * Turns stored mouse values into what the pages show and turns the user's choices back into values
 * that can be stored. Report rates map to cell indexes and back, a button's raw mapping becomes a
 * title, and a category with a function title becomes a KeyboardMapping. functionsOf() tests
 * candidates with mappingOf(), so a listed function is one that can also be saved. The functions
 * keep no profile state, but the symbol flag in KeyClass::shared() is shared with other code and
 * is put back after listing.
 */
#include "models/tamsk_mouse/STamskMousePageRules.h"

#include "keyboard/KeyAssignment.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "macro/MacroDataManager.h"
#include "models/mouse/MouseKeyCatalogue.h"
#include "platform/Localizer.h"

namespace STamskMouseRules {

const QList<quint16> &reportRates()
{
    static const QList<quint16> rates{250, 500, 1000};
    return rates;
}

int rateIndexOf(quint16 pollrate)
{
    if (pollrate == 1000)
        return 2;
    if (pollrate == 500)
        return 1;
    // A rate with no cell of its own lands on the first one: 125 gives index 0, and rateAt(0) then
    // gives 250, so the round trip does not bring 125 back.
    return 0;
}

quint16 rateAt(int index) { return index <= 0 ? 250 : index == 1 ? 500 : 1000; }

// The fraction is cut before the clamp: 7.9 gives 7, 14.6 gives 14 and 20 gives 14.
int wheelSpeedOf(double value) { return std::clamp(int(value), 0, 14); }

QString keyTypeTitle(int type)
{
    switch (type) {
    case 0:
        return L(QStringLiteral("主键"));
    case 1:
        return L(QStringLiteral("次键"));
    case 2:
        return L(QStringLiteral("中键"));
    default:
        return L(QStringLiteral("禁用"));
    }
}

QString titleForMapping(quint32 mapping, quint32 mappingType, int keyType)
{
    // A raw type outside the enum is treated as mappingOTHER_KEYS and so ends at the last return
    // instead of failing.
    const auto type = keyboardMappingTypeFromRaw(mappingType);
    switch (type.value_or(KeyboardMappingType::mappingOTHER_KEYS)) {
    case KeyboardMappingType::mappingNone:
        return keyTypeTitle(keyType);
    case KeyboardMappingType::mappingKeyCode:
        if (const auto key = keyConfigFromRaw(quint8(mapping & 0xFF)))
            return keyInfoForIndex(*key).label;
        return L(QStringLiteral("按键"));
    case KeyboardMappingType::mappingMKey:
        if (const auto k = combineKeyFromMapping(mapping))
            return combineKeyTitle(*k);
        return L(QStringLiteral("多媒体"));
    case KeyboardMappingType::mappingMouse:
        // The mouse short keys are numbered from 0xE8, so 0xEA is MouseShortKey 2. A value past
        // mouseShortKeyCount gets the general title.
        if (mapping >= 0xE8 && mapping < 0xE8u + mouseShortKeyCount)
            return mouseShortKeyTitle(MouseShortKey(mapping - 0xE8));
        return L(QStringLiteral("鼠标功能"));
    case KeyboardMappingType::mappingMacro:
        // A macro is found by its mapping value; once it is no longer in the list the general word
        // is shown.
        for (const MacroDataModel &m : MacroDataManager::shared().macros(MacroDeviceType::STamskMouse))
            if (m.mapping == qint64(mapping))
                return m.name;
        return L(QStringLiteral("宏"));
    case KeyboardMappingType::mappingCombine:
        if (const auto k = combineKeyFromMapping(mapping))
            return combineKeyTitle(*k);
        return L(QStringLiteral("快捷键"));
    case KeyboardMappingType::mappingOTHER_KEYS:
        break;
    }
    return L(QStringLiteral("其他"));
}

const QList<qint64> &categories()
{
    static const QList<qint64> list{KeyType::defaultKeys,  KeyType::alphanumericKeys, KeyType::functionKeys,
                                    KeyType::numpadKeys,   KeyType::navigationKeys,   KeyType::modifierKeys,
                                    KeyType::symbolKeys,   KeyType::mouseFunctions,   KeyType::shortcuts,
                                    KeyType::disabledKeys};
    return list;
}

QStringList categoryTitles()
{
    QStringList titles;
    for (qint64 bit : categories())
        titles.append(KeyType::title(bit).value_or(QString()));
    return titles;
}

std::optional<qint64> categoryOfTitle(const QString &title)
{
    for (qint64 bit : categories())
        if (KeyType::title(bit).value_or(QString()) == title)
            return bit;
    return std::nullopt;
}

std::optional<KeyboardMapping> mappingOf(const QString &category, const QString &function)
{
    const auto bit = categoryOfTitle(category);
    if (!bit)
        return std::nullopt;
    if (*bit == KeyType::defaultKeys)
        return KeyboardMapping{}; // the button's own function
    // The mouse has no key of its own in the keyboard's matrix.
    QByteArray body = SetKeyDataModel::buildKeyData(category, function, MapKeyboardType::MAP_MAX);
    // Only the header: the choice names nothing. A shortcut's kind is one
    // byte; the rest of the entry is zero.
    if (body.size() <= 6)
        return std::nullopt;
    // Short bodies are padded to 18 bytes so that the slice after the 6-byte header stays within
    // the array; sliced() must not be asked for more than there is.
    body = body.leftJustified(18, '\0');
    const auto m = KeyboardMapping::fromBytes(QByteArrayView(body).sliced(6, KeyboardMapping::size));
    // Type 0 is refused here because it stands for the button's own function, which was already
    // answered above for the default category.
    if (!m || !keyboardMappingTypeFromRaw(m->mappingType) || m->mappingType == 0)
        return std::nullopt;
    return KeyboardMapping{0, m->mapping, m->mappingType};
}

QStringList functionsOf(qint64 category)
{
    const QString categoryTitle = KeyType::title(category).value_or(QString());
    // The flag is kept and put back after the loop, so that filling a list does not change how a
    // later choice is built.
    const bool symbols = KeyClass::shared().isSymbol;
    QStringList items;
    for (const MouseKeyConfig &c : MouseKeyConfig::allCases()) {
        const auto [flag, title] = c.displayInfo();
        // Several catalogue entries can share a title; the first one stands for them, since a
        // choice is passed on by title.
        if ((flag & quint64(category)) == 0 || items.contains(title))
            continue;
        if (mappingOf(categoryTitle, title))
            items.append(title);
    }
    KeyClass::shared().isSymbol = symbols;
    return items;
}

} // namespace STamskMouseRules
