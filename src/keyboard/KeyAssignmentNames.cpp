/*
 * Translates the assignments stored in a keyboard's configuration block into the names shown on
 * its keys, the reverse of what the assignment builder writes. A rebuild walks the block by matrix
 * index, finds the catalogue key for each index, decodes the entry by its type and files the name
 * under normal or macro keys in the shared KeyClass. Decoding a key code can also change that
 * object's isSymbol flag.
 */
#include "keyboard/KeyAssignmentNames.h"

#include "device/ByteReader.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"

#include <algorithm>

namespace {

constexpr quint8 kAssignedLeftShift = 0xE1, kAssignedRightShift = 0xE5;

QString assignedKeyLabel(KeyConfig key) { return keyInfoForIndex(key).label; }

QString assignedCodeLabel(quint32 code)
{
    // Larger values get no name instead of being cut to one byte, so 0xE5E1 does not pass for a
    // single Shift.
    if (code > 0xFF)
        return {};
    const auto key = keyConfigFromRaw(quint8(code));
    return key ? assignedKeyLabel(*key) : QString();
}

QString assignedKeyCodeName(quint32 mapping)
{
    const auto isShift = [](quint8 b) { return b == kAssignedLeftShift || b == kAssignedRightShift; };
    quint8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = quint8(mapping >> (8 * i));
    const bool anyShift = std::any_of(std::begin(bytes), std::end(bytes), isShift);
    if (!anyShift) {
        KeyClass::shared().isSymbol = false;
        const auto key = keyConfigFromRaw(bytes[0]);
        if (!key)
            return {};
        return *key == KeyConfig::k_None ? QStringLiteral("disable") : assignedKeyLabel(*key);
    }
    // The first byte that is neither zero nor a Shift code decides the name. For 0x2FE1 that is
    // 0x2F: a label "{VV[" gives "{", the part before VV, and a label without VV gets the prefix
    // instead.
    for (quint8 b : bytes) {
        if (b == 0 || isShift(b))
            continue;
        KeyClass::shared().isSymbol = true;
        const QString label = assignedCodeLabel(b);
        const qsizetype vv = label.indexOf(QStringLiteral("VV"));
        return vv >= 0 ? label.left(vv) : QStringLiteral("shiftCLick") + label;
    }
    // Shift codes and zeros only: a single Shift names that key; two
    // shift codes name nothing.
    return assignedCodeLabel(mapping);
}

} // namespace

namespace KeyNames {

std::optional<KeyConfig> keyAtMatrixIndex(int index)
{
    const auto map = mapKeyboardTypeFromRaw(index);
    if (!map)
        return std::nullopt;
    // Searches in catalogue order, so the first key wins if several share an index.
    for (const KeyCatalogueEntry &e : keyCatalogue())
        if (keyInfoForIndex(e.key).mapIndex == *map)
            return e.key;
    return std::nullopt;
}

Name nameForAssignment(QByteArrayView entry)
{
    ByteReader r(entry);
    r.u32(); // keyCode
    const quint32 mapping = r.u32();
    const quint32 type = r.u32();
    // A short entry ends here, before codeBytes indexes the entry directly.
    if (!r.ok())
        return {};
    // The non-zero bytes among the upper three of keyCode and the lowest
    // of mapping.
    const auto codeBytes = [entry] {
        QByteArray codes;
        for (int i = 1; i <= 4; ++i)
            if (entry[i] != 0)
                codes.append(entry[i]);
        return codes;
    };
    switch (type) {
    case 1:
        return {assignedKeyCodeName(mapping)};
    case 2:
        return {combineKeyTitle(QByteArrayView(codeBytes())).value_or(QString())};
    case 3:
        return {assignedCodeLabel(mapping & 0xFF)};
    case 4:
        return {QStringLiteral("macro"), true};
    case 5: {
        const auto combine = combineKeyFromMapping(mapping);
        return {combine ? combineKeyTitle(*combine) : QString()};
    }
    case 6: {
        const QByteArray codes = codeBytes();
        for (int i = 0; i < lightShortKeyCount; ++i) {
            const auto k = LightShortKey(i);
            // The codes must be exactly one byte equal to the shortcut's code; extra non-zero
            // bytes mean no match.
            if (codes == QByteArray(1, char(lightShortKeyCode(k))))
                return {lightShortKeyTitle(k)};
        }
        return {};
    }
    default:
        return {};
    }
}

void rebuildFromBlock(QByteArrayView block)
{
    KeyClass &keys = KeyClass::shared();
    // Both maps are emptied first, so a key whose entry is now missing or nameless loses its old
    // name.
    keys.macroKeyValue.clear();
    keys.keyValue.clear();
    for (int i = 0; i < KeyboardMappingInfo::keyCount; ++i) {
        const auto key = keyAtMatrixIndex(i);
        const qsizetype offset = KeyboardMappingInfo::mappingOffset(i);
        // An entry must fit completely. With 12-byte entries from offset 40, a 60-byte block
        // yields index 0 (bytes 40 to 51) and nothing for index 1, which would end at 64.
        if (!key || offset + KeyboardMapping::size > block.size())
            continue;
        const Name n = nameForAssignment(block.sliced(offset, KeyboardMapping::size));
        if (n.name.isEmpty())
            continue;
        (n.macro ? keys.macroKeyValue : keys.keyValue).insert(*key, n.name);
    }
}

} // namespace KeyNames
