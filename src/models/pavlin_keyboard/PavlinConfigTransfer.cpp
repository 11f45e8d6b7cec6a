#include "models/pavlin_keyboard/PavlinConfigTransfer.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/KData.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEdition.h"
#include "keyboard/KeyboardEnums.h"
#include "keyboard/KeyboardRecords.h"
#include "platform/Logging.h"

namespace {

constexpr quint8 kWriteData = 0x01, kReadData = 0x02, kWriteColour = 0x0E, kReadColour = 0x0F;
constexpr quint8 kLeftShift = 0xE1, kRightShift = 0xE5;

QString labelOf(KeyConfig key) { return keyInfoForIndex(key).label; }

QString labelOfCode(quint32 code)
{
    if (code > 0xFF)
        return {};
    const auto key = keyConfigFromRaw(quint8(code));
    return key ? labelOf(*key) : QString();
}

QString keyCodeName(quint32 mapping)
{
    const auto isShift = [](quint8 b) { return b == kLeftShift || b == kRightShift; };
    quint8 bytes[4];
    for (int i = 0; i < 4; ++i)
        bytes[i] = quint8(mapping >> (8 * i));
    const bool anyShift = std::any_of(std::begin(bytes), std::end(bytes), isShift);
    if (!anyShift) {
        KeyClass::shared().isSymbol = false;
        const auto key = keyConfigFromRaw(bytes[0]);
        if (!key)
            return {};
        return *key == KeyConfig::k_None ? QStringLiteral("disable") : labelOf(*key);
    }
    for (quint8 b : bytes) {
        if (b == 0 || isShift(b))
            continue;
        KeyClass::shared().isSymbol = true;
        const QString label = labelOfCode(b);
        const qsizetype vv = label.indexOf(QStringLiteral("VV"));
        return vv >= 0 ? label.left(vv) : QStringLiteral("shiftCLick") + label;
    }
    // Shift codes and zeros only: a single Shift names that key; two
    // shift codes name nothing.
    return labelOfCode(mapping);
}

} // namespace

// --- PavlinConfigManager -------------------------------------------------------

PavlinConfigManager::PavlinConfigManager(HIDManager *hub, QObject *parent) : QObject(parent), m_channel(hub) {}

bool PavlinConfigManager::readConfig(std::function<void(const ReadResult &)> completion)
{
    const auto framing = PavlinKeyboardChannel::framing(kReadData, kWriteData, 0, supportSize);
    return m_channel.read(framing, totalDataLength, [completion](const ChunkedTransfer::ReadResult &r) {
        if (!r)
            debugLog() << "读取配置失败: " + r.error();
        if (completion)
            completion(r);
    });
}

std::optional<KeyConfig> PavlinConfigManager::keyAtMatrixIndex(int index)
{
    const auto map = mapKeyboardTypeFromRaw(index);
    if (!map)
        return std::nullopt;
    for (const KeyCatalogueEntry &e : keyCatalogue())
        if (keyInfoForIndex(e.key).mapIndex == *map)
            return e.key;
    return std::nullopt;
}

PavlinConfigManager::KeyName PavlinConfigManager::nameForAssignment(QByteArrayView entry)
{
    ByteReader r(entry);
    r.u32(); // keyCode
    const quint32 mapping = r.u32();
    const quint32 type = r.u32();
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
        return {keyCodeName(mapping)};
    case 2:
        return {combineKeyTitle(QByteArrayView(codeBytes())).value_or(QString())};
    case 3:
        return {labelOfCode(mapping & 0xFF)};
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
            if (codes == QByteArray(1, char(lightShortKeyCode(k))))
                return {lightShortKeyTitle(k)};
        }
        return {};
    }
    default:
        return {};
    }
}

bool PavlinConfigManager::parseConfigData(const QByteArray &data, const std::function<void()> &refresh)
{
    if (data.size() < totalDataLength)
        return false;
    KeyClass &keys = KeyClass::shared();
    keys.macroKeyValue.clear();
    keys.keyValue.clear();
    const auto decoded = KeyboardMappingInfo::fromBytes(data);
    KSaveKeyData::shared().pavlinKbConfig = decoded ? *decoded : KeyboardMappingInfo::defaultConfig();
    for (int i = 0; i < keyCount; ++i) {
        const auto key = keyAtMatrixIndex(i);
        if (!key)
            continue;
        const KeyName n = nameForAssignment(QByteArrayView(data).sliced(KeyboardMappingInfo::mappingOffset(i), 12));
        if (n.name.isEmpty())
            continue;
        (n.macro ? keys.macroKeyValue : keys.keyValue).insert(*key, n.name);
    }
    if (refresh)
        refresh();
    return true;
}

// --- PavlinWriteConfigManager --------------------------------------------------

PavlinWriteConfigManager::PavlinWriteConfigManager(HIDManager *hub, QObject *parent)
    : QObject(parent), m_channel(hub)
{
}

QByteArray PavlinWriteConfigManager::makePacket(quint8 cmd, int length, quint32 offset, const QByteArray &payload)
{
    ByteWriter w;
    w.u8(cmd);
    w.u8(0);
    w.u8(quint8(length & 0xFF));
    w.u8(0);
    w.u32(offset);
    w.bytes(payload);
    return w.result();
}

bool PavlinWriteConfigManager::writeConfigData(const QByteArray &data, Completion completion)
{
    if (data.size() > PavlinConfigManager::totalDataLength)
        return false;
    if (data.isEmpty()) {
        if (completion)
            completion(true, {});
        return true;
    }
    const auto framing = PavlinKeyboardChannel::framing(kReadData, kWriteData, 0, PavlinConfigManager::supportSize);
    return m_channel.write(framing, data, false, [completion](const ChunkedTransfer::WriteResult &r) {
        if (completion)
            completion(r.has_value(), r ? QString() : r.error());
    });
}

// --- Light area ----------------------------------------------------------------

PavlinLightDataUpdater::PavlinLightDataUpdater(HIDManager *hub, const LEDCustomTheme &theme, QObject *parent)
    : QObject(parent), themeData(encodeTheme(theme)), m_channel(hub)
{
}

QByteArray PavlinLightDataUpdater::encodeTheme(const LEDCustomTheme &t)
{
    return t.toBytes();
}

bool PavlinLightDataUpdater::writeNextChunk(Completion completion)
{
    const auto framing = PavlinKeyboardChannel::framing(kReadColour, kWriteColour);
    return m_channel.write(framing, themeData, false, [completion](const ChunkedTransfer::WriteResult &r) {
        if (completion)
            completion(r.has_value(), r ? QString() : r.error());
    });
}

