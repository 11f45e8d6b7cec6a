#include "device/KeyboardMapping.h"

#include <QJsonDocument>

std::optional<KeyboardMappingType> keyboardMappingTypeFromRaw(quint32 raw)
{
    if (raw > 6)
        return std::nullopt;
    return KeyboardMappingType(raw);
}

std::optional<QString> keyboardMappingTypeTitle(quint32 type)
{
    switch (type) {
    case 0:
    case 1:
    case 2: return QStringLiteral("按键");
    case 3: return QStringLiteral("鼠标功能");
    case 4: return QStringLiteral("宏");
    case 5: return QStringLiteral("组合键");
    default: return std::nullopt;
    }
}

std::optional<KeyboardMapping> KeyboardMapping::fromReply(QByteArrayView data, qsizetype offset)
{
    if (offset < 0 || data.size() < offset + size)
        return std::nullopt;
    ByteReader r(data.sliced(offset, size));
    KeyboardMapping m;
    m.keyCode = r.u32();
    m.mapping = r.u32();
    const quint8 type = r.u8();
    m.mappingType = type > 6 ? 0 : type;
    return m;
}

QByteArray KeyboardMappingInfo::fittedName(const QByteArray &name)
{
    if (name.size() <= nameSize)
        return name;
    qsizetype end = nameSize;
    // Step back over a character the cut would split: continuation bytes,
    // then their lead byte when the character does not end at the cut.
    qsizetype lead = end;
    while (lead > 0 && (quint8(name.at(lead - 1)) & 0xC0) == 0x80)
        --lead;
    if (lead > 0 && quint8(name.at(lead - 1)) >= 0xC0) {
        const quint8 b = quint8(name.at(lead - 1));
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (lead - 1 + length > end)
            end = lead - 1;
    }
    return name.left(end);
}

void KeyboardMappingInfo::write(ByteWriter &w) const
{
    KeyboardMappingInfo fitted = *this;
    fitted.profileName = fittedName(profileName);
    Wire::write(w, fitted);
}

KeyboardMappingInfo KeyboardMappingInfo::read(ByteReader &r)
{
    KeyboardMappingInfo info = Wire::read<KeyboardMappingInfo>(r);
    for (KeyboardMapping &m : info.keyboardMappings) {
        m.keyCode &= 0xFF;
        if (m.mappingType > 6)
            m.mappingType = 0;
    }
    return info;
}

QByteArray KeyboardMappingInfo::toBytes() const { return encodeRecord(*this); }

Decoded<KeyboardMappingInfo> KeyboardMappingInfo::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<KeyboardMappingInfo>(bytes);
}

QByteArray KeyboardMappingInfo::jsonString() const { return QJsonDocument(toJson()).toJson(QJsonDocument::Compact); }
