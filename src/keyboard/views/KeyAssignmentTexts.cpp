/*
 * Translates between stored key names, layout legends and the two texts the panels show. forKey()
 * reads an assignment into texts, choose() works out the texts after a click in either list, and
 * valueRows() and firstValueOf() supply the values of a category. The functions share
 * KeyClass::isSymbol: forKey() and choose() set it, and layoutOptions() passes it to each table
 * lookup, so it has to be set before the lookup that depends on it.
 */
#include "keyboard/views/KeyAssignmentTexts.h"

#include "device/ByteReader.h"
#include "device/KData.h"
#include "keyboard/KeyboardEnums.h"
#include "platform/Localizer.h"

#include <algorithm>

namespace {

const QString kSeparator = QStringLiteral("VV");

KeyLayoutOptions layoutOptions() { return {KeyClass::shared().isSymbol, 0}; }

QList<KeyLayoutInfo> allKeys(KeyLayoutTable table)
{
    QList<KeyLayoutInfo> out;
    for (const KeyCatalogueEntry &e : keyCatalogue())
        out.append(keyLayoutInfo(table, e.key, layoutOptions()));
    return out;
}

// Tells a single category from a mix: 4 passes, 6 (2 and 4 together) does not.
bool isExactlyOneTitledBit(qint64 type)
{
    static const QList<qint64> bits = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024};
    return bits.contains(type);
}

} // namespace

namespace KeyAssignmentTexts {

// For "!VV1" this gives "1" and firstPart gives "!"; a label without the separator comes back
// whole from both.
QString lastPart(const QString &label)
{
    const qsizetype i = label.lastIndexOf(kSeparator);
    return i < 0 ? label : label.mid(i + kSeparator.size());
}

QString firstPart(const QString &label)
{
    const qsizetype i = label.indexOf(kSeparator);
    return i < 0 ? label : label.left(i);
}

bool isSuperKeyText(const QString &text)
{
    // Tested in both forms, as a text may hold the source wording or its translation.
    return text.contains(QStringLiteral("超级按键")) || text.contains(L(QStringLiteral("超级按键")));
}

QString categoryTitle(qint64 bit) { return KeyType::title(bit).value_or(QString()); }

std::optional<qint64> categoryOfTitle(const QString &text)
{
    for (qint64 bit : KeyType::categoryList())
        if (categoryTitle(bit) == text)
            return bit;
    return std::nullopt;
}

// The order of the tests matters: the shift marker and "disable" are looked for inside the name,
// then whole shortcut titles are compared, and only what is left is searched for among the
// legends.
Shown forKey(const KeyLayoutInfo &info, const std::optional<QString> &storedName, KeyLayoutTable table)
{
    Shown out;
    if (!storedName) {
        // A key may carry several category bits; the first one in categoryList order names it.
        for (qint64 bit : KeyType::categoryList())
            if (info.keyType & bit) {
                out.category = categoryTitle(bit);
                break;
            }
        out.value = lastPart(info.label);
        out.hideValue = isSuperKeyText(out.value);
        return out;
    }
    const QString s = *storedName;
    if (s.contains(QStringLiteral("shiftCLick"))) {
        // Set before allKeys(), whose legends depend on it. A stored "shiftCLick!" is then looked
        // up as "!".
        KeyClass::shared().isSymbol = true;
        const QString t = QString(s).remove(QStringLiteral("shiftCLick"));
        const QList<KeyLayoutInfo> keys = allKeys(table);
        if (std::ranges::any_of(keys, [&](const KeyLayoutInfo &k) { return k.label.contains(t); }))
            out.category = categoryTitle(KeyType::symbolKeys);
        else
            out.keepCategory = true;
        out.value = lastPart(t);
        return out;
    }
    out.value = lastPart(s);
    if (s.contains(QStringLiteral("disable"))) {
        out.category = categoryTitle(KeyType::disabledKeys);
        out.hideValue = true;
        return out;
    }
    bool isCombination = false;
    for (int i = 0; i < combineKeyCount && !isCombination; ++i) {
        const QString title = combineKeyTitle(CombineKey(i));
        // The empty test keeps an entry without a title from matching an empty stored name.
        isCombination = !title.isEmpty() && title == s;
    }
    bool isLightShortcut = false;
    for (int i = 0; i < lightShortKeyCount && !isLightShortcut; ++i) {
        const QString title = lightShortKeyTitle(LightShortKey(i));
        isLightShortcut = !title.isEmpty() && title == s;
    }
    if (isCombination) {
        out.category = categoryTitle(KeyType::shortcuts);
    } else if (isLightShortcut) {
        out.category = categoryTitle(KeyType::lightShortcuts);
    } else if (info.keyType == KeyType::symbolKeys) {
        out.category = categoryTitle(KeyType::symbolKeys);
    } else {
        static const QString shifted = QStringLiteral("!@#$%^&*()");
        // "!@" turns the symbol state on and "a" turns it off. all_of is true for an empty range,
        // hence the separate empty test.
        KeyClass::shared().isSymbol =
            !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return shifted.contains(c); });
        // Digits are settled without a search, because contains() would also accept a longer
        // legend that merely includes the digit.
        const bool digits = !s.isEmpty() && std::ranges::all_of(s, [](QChar c) { return c >= u'0' && c <= u'9'; });
        if (digits) {
            out.category = categoryTitle(KeyType::alphanumericKeys);
        } else {
            // The first legend containing the name decides, even when its key has mixed
            // categories; the category then stays empty.
            for (const KeyLayoutInfo &k : allKeys(table))
                if (k.label.contains(s)) {
                    if (isExactlyOneTitledBit(k.keyType))
                        out.category = categoryTitle(k.keyType);
                    break;
                }
        }
    }
    return out;
}

QStringList valueRows(qint64 category, KeyLayoutTable table)
{
    QStringList rows;
    if (category == KeyType::shortcuts) {
        for (int i = 0; i < combineKeyCount; ++i)
            rows.append(combineKeyTitle(CombineKey(i)));
    } else {
        for (const KeyLayoutInfo &k : allKeys(table)) {
            // All bits of the category must be present: a key of type 6 is listed under 2 and
            // under 4, but a key of type 2 is not listed under 6.
            if ((k.keyType & category) != category)
                continue;
            // Both halves of a label become rows, so "!VV1" offers "!" and "1".
            for (const QString &part : k.label.split(kSeparator))
                if (!isSuperKeyText(part))
                    rows.append(part);
        }
    }
    rows.removeAll(QString());
    return rows;
}

QString firstValueOf(qint64 category)
{
    for (const KeyCatalogueEntry &e : keyCatalogue()) {
        const KeyLayoutInfo k = keyInfoForIndex(e.key, layoutOptions());
        if ((k.keyType & category) == category)
            return firstPart(k.label);
    }
    return QString();
}

// In the category list the default, shortcut and disabled categories are tested before the key's
// own one, so picking them sets their fixed value even when the key is already in that category.
Choice choose(bool categoryList, const QString &chosen, const QString &first, const QString &second)
{
    Choice c{first, second};
    if (!categoryList) {
        c.second = chosen;
        return c;
    }
    c.first = chosen;
    const KSaveKeyData &d = KSaveKeyData::shared();
    const QString label = std::get<1>(d.keyOriginalValue).value_or(QString());
    if (chosen == categoryTitle(KeyType::defaultKeys)) {
        // A super key has no legend of its own to show, so the disabled title stands in.
        c.second = isSuperKeyText(label) ? categoryTitle(KeyType::disabledKeys) : label;
        c.secondClickable = false;
    } else if (chosen == categoryTitle(KeyType::shortcuts)) {
        c.second = combineKeyTitle(CombineKey::k_Media_PLAY_PAUSE);
    } else if (chosen == categoryTitle(KeyType::disabledKeys)) {
        c.second.clear();
        c.hideSecond = true;
    } else if (d.keyCurrentValue.first && chosen == *d.keyCurrentValue.first) {
        // The key's own category: the value stays.
    } else if (const std::optional<qint64> x = categoryOfTitle(chosen)) {
        // Has to come before firstValueOf(), which reads the legends with this state.
        KeyClass::shared().isSymbol = *x == KeyType::symbolKeys;
        c.second = firstValueOf(*x);
    }
    return c;
}

bool endDiffersFromCurrent()
{
    const KSaveKeyData &d = KSaveKeyData::shared();
    // A current value with either half missing counts as different.
    const bool unchanged = d.keyCurrentValue.first && d.keyCurrentValue.second
                           && d.keyEndValue.first == *d.keyCurrentValue.first
                           && d.keyEndValue.second == *d.keyCurrentValue.second;
    return !unchanged;
}

KeyboardMapping entryOfRecord(const QByteArray &record)
{
    KeyboardMapping m;
    // sliced(10, 5) requires bytes 10 to 14 to exist, hence the minimum of 15.
    if (record.size() < 15)
        return m;
    ByteReader r(QByteArrayView(record).sliced(10, 5));
    m.mapping = r.u32();
    const quint8 type = r.u8();
    // An unknown kind becomes mappingNone, while the mapping number already read is kept.
    m.mappingType = keyboardMappingTypeFromRaw(type) ? type : quint32(KeyboardMappingType::mappingNone);
    return m;
}

} // namespace KeyAssignmentTexts
