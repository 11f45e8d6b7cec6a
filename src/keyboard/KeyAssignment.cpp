/*
 * Turns a category and value picked in the interface into the bytes of a key-assignment write, and
 * splits a macro's steps into chunks for sending. Both assignment builders check or compute the
 * offset and then share one function, which finds the category by its localised title and the
 * value by a label or title search. That function also sets the shared isSymbol flag. The macro
 * side keeps its progress between calls, so its step list must stay the same until the empty chunk
 * comes.
 */
#include "keyboard/KeyAssignment.h"

#include "device/ByteWriter.h"
#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"

#include <QRegularExpression>

namespace {

// Compares with the titles in the current language, so the text must come from that same language.
// A bit without a title yields an empty optional, which never equals a string.
std::optional<qint64> categoryOf(const QString &title)
{
    for (qint64 bit : {KeyType::defaultKeys, KeyType::alphanumericKeys, KeyType::functionKeys, KeyType::numpadKeys,
                       KeyType::navigationKeys, KeyType::modifierKeys, KeyType::symbolKeys, KeyType::mouseFunctions,
                       KeyType::shortcuts, KeyType::lightShortcuts, KeyType::disabledKeys})
        if (KeyType::title(bit) == title)
            return bit;
    return std::nullopt;
}

QByteArray header(quint32 offset)
{
    // The length byte says 12 even when no mapping follows.
    ByteWriter w;
    w.u8(12);
    w.u8(0);
    w.u32(offset);
    return w.result();
}

void appendMapping(QByteArray &out, quint32 mapping, quint32 type)
{
    ByteWriter w;
    w.u32(0);
    w.u32(mapping);
    w.u32(type);
    out += w.result();
}

// Shortcuts and light shortcuts: keyCode 0, the code bytes padded to four,
// one type byte.
void appendCodes(QByteArray &out, QByteArray codes, quint8 type)
{
    out += QByteArray(4, '\0');
    // The last argument makes leftJustified cut longer codes to four bytes as well as pad shorter
    // ones, so the type byte keeps its place.
    out += codes.leftJustified(4, '\0', true);
    out += char(type);
}

std::optional<KeyConfig> keyByLabel(KeyLayoutTable table, const QString &value, KeyLayoutOptions options)
{
    for (const auto &e : keyCatalogue())
        if (keyLayoutInfo(table, e.key, options).label == value)
            return e.key;
    return std::nullopt;
}

// The three symbol passes: a label equal to V, beginning with V (both give
// Shift and the key), ending with V (the key alone).
std::optional<quint32> symbolMapping(KeyLayoutTable table, const QString &value)
{
    const KeyLayoutOptions symbols{true, 0};
    // The pass is the outer loop so that an exact label anywhere in the catalogue wins over a
    // prefix match, and a prefix over a suffix. With a label "{VV[", the value "{" hits in the
    // second pass and "[" in the third.
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto &e : keyCatalogue()) {
            const QString label = keyLayoutInfo(table, e.key, symbols).label;
            const bool hit = pass == 0 ? label == value : pass == 1 ? label.startsWith(value) : label.endsWith(value);
            // Left Shift (0xE1) takes the lowest byte and the key the next one: a key code of 0x2F
            // gives 0x2FE1. assignedKeyCodeName takes this form apart again.
            if (hit)
                return pass < 2 ? (quint32(quint8(e.key)) << 8) | 0xE1 : quint32(quint8(e.key));
        }
    }
    return std::nullopt;
}

constexpr quint32 typeNone = 0, typeKeyCode = 1, typeMKey = 2, typeMouse = 3, typeCombine = 5, typeOther = 6;

// The shared part of both builders; `quorl` selects the accessory form.
QByteArray build(const QString &c, const QString &v, quint32 offset, std::optional<MapKeyboardType> m0)
{
    // The flag is reset on every build, so an earlier symbol choice does not linger; the symbol
    // branch sets it again even if no key matches.
    KeyClass::shared().isSymbol = false;
    const bool quorl = !m0.has_value();
    QByteArray out = header(offset);
    const auto category = categoryOf(c);
    if (!category)
        return out;
    switch (*category) {
    case KeyType::defaultKeys:
    case KeyType::alphanumericKeys:
    case KeyType::functionKeys:
    case KeyType::numpadKeys:
    case KeyType::navigationKeys:
    case KeyType::modifierKeys: {
        const auto key = keyByLabel(KeyLayoutTable::Standard, v, {});
        if (!key)
            return out;
        // A key assigned to its own place is written with type 0, which nameForAssignment gives no
        // name. The accessory form has no own place, and testing quorl first also keeps the empty
        // m0 from being read.
        const bool own = !quorl && keyInfoForIndex(*key).mapIndex == *m0;
        appendMapping(out, quint8(*key), own ? typeNone : typeKeyCode);
        return out;
    }
    case KeyType::symbolKeys: {
        KeyClass::shared().isSymbol = true;
        const auto mapping = symbolMapping(quorl ? KeyLayoutTable::Default : KeyLayoutTable::Standard, v);
        if (!mapping)
            return out;
        appendMapping(out, *mapping, typeKeyCode);
        return out;
    }
    case KeyType::mouseFunctions: {
        // Accessories find a mouse function by its label in the key catalogue, while the
        // keyboard's own keys use the separate mouse shortcut list and its codes.
        if (quorl) {
            const auto key = keyByLabel(KeyLayoutTable::Default, v, {});
            if (!key)
                return out;
            appendMapping(out, quint8(*key), typeMouse);
            return out;
        }
        for (int i = 0; i < mouseShortKeyCount; ++i) {
            if (mouseShortKeyTitle(MouseShortKey(i)) == v) {
                appendMapping(out, mouseShortKeyCode(MouseShortKey(i)), typeMouse);
                return out;
            }
        }
        return out;
    }
    case KeyType::shortcuts:
        for (int i = 0; i < combineKeyCount; ++i) {
            const CombineKey k = CombineKey(i);
            if (combineKeyTitle(k) == v) {
                // The type byte tells media keys from other combinations, and nameForAssignment
                // reads the two kinds from different bytes of the entry.
                appendCodes(out, combineKeyCodes(k), combineKeyIsMedia(k) ? typeMKey : typeCombine);
                return out;
            }
        }
        return out;
    case KeyType::lightShortcuts:
        for (int i = 0; i < lightShortKeyCount; ++i) {
            const LightShortKey k = LightShortKey(i);
            if (lightShortKeyTitle(k) == v) {
                appendCodes(out, QByteArray(1, char(lightShortKeyCode(k))), typeOther);
                return out;
            }
        }
        return out;
    case KeyType::disabledKeys:
        // Disabling is an ordinary key-code assignment to k_None, which reads back as "disable".
        appendMapping(out, quint8(KeyConfig::k_None), typeKeyCode);
        return out;
    default:
        return out;
    }
}

} // namespace

QByteArray SetKeyDataModel::buildKeyData(const QString &category, const QString &value, MapKeyboardType m0)
{
    // Index 3, for example, gives offset 40 + 36 = 76.
    return build(category, value, quint32(40 + 12 * int(m0)), m0);
}

QByteArray SetKeyDataModel::buildQuorlKeyData(const QString &category, const QString &value, int a, int n)
{
    // The last place accepted is a = 7, n = 4, at offset 16 + 448 + 36 = 500. Refusing here
    // returns no bytes at all, unlike an unresolved choice, which still returns the header.
    if (a < 0 || a >= accessoryCount || n < 1 || n > accessoryKeyCount)
        return {};
    return build(category, value, quint32(16 + 64 * a + 12 * (n - 1)), std::nullopt);
}

QByteArray SetKeyDataModel::buildKeyData()
{
    const auto &d = KSaveKeyData::shared();
    return buildKeyData(d.keyEndValue.first, d.keyEndValue.second, std::get<2>(d.keyOriginalValue));
}

QByteArray SetKeyDataModel::buildQuorlKeyData()
{
    const auto &d = KSaveKeyData::shared();
    return buildQuorlKeyData(d.keyEndValue.first, d.keyEndValue.second, std::get<1>(d.quorlKeyInfo),
                             std::get<2>(d.quorlKeyInfo));
}

UploadKeyModel &UploadKeyModel::shared()
{
    static UploadKeyModel instance;
    return instance;
}

namespace {
// A decimal integer with an optional sign; anything else, or a value that
// does not fit in 64 bits, is 0.
qint64 decimalValue(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return 0;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : 0;
}
} // namespace

// Each step takes exactly three bytes, which nextChunk relies on when it divides the size by 3 to
// get the step count.
QByteArray UploadKeyModel::encodeSteps() const
{
    QByteArray out;
    for (const ClickKeyModel &step : datas) {
        out.append(char(quint8(step.type)));
        if (step.type == KeyStatusEnum::KeyTime) {
            // A time step carries a number in its name, sent low byte first: "300" is 0x012C and
            // goes out as 0x2C, 0x01. Only the low 16 bits travel.
            const quint16 value = quint16(decimalValue(step.name));
            out.append(char(value & 0xFF));
            out.append(char(value >> 8));
        } else {
            out.append(char(step.index));
            out.append('\0');
        }
    }
    return out;
}

QByteArray UploadKeyModel::nextChunk()
{
    const QByteArray t = encodeSteps();
    const int total = int(t.size());
    // Covers an empty list as well as a finished transfer, since both sizes are then equal.
    // Resetting writeLength lets the next call start over.
    if (total == writeLength || datas.size() > maxSteps) {
        writeLength = 0;
        return {};
    }
    constexpr int first = 21, following = 24;
    if (total <= first) {
        writeLength = total;
        return char(quint8(total / 3)) + t;
    }
    if (writeLength == 0) {
        // Ten steps make 30 bytes: the first call returns the count and 21 bytes, the second the
        // other 9, and the third is empty. The count byte is not included in writeLength.
        writeLength = first;
        return char(quint8(total / 3)) + t.left(first);
    }
    const int n = std::min(following, total - writeLength);
    const QByteArray chunk = t.mid(writeLength, n);
    writeLength += n;
    return chunk;
}
