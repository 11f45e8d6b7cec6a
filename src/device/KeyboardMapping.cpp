#include "device/KeyboardMapping.h"

#include "device/WireRecord.h"

QByteArray KeyboardMapping::toBytes() const
{
    return encodeRecord(*this);
}

void KeyboardMapping::write(ByteWriter &w) const
{
    w.u32(keyCode);
    w.u32(mapping);
    w.u32(mappingType);
}

KeyboardMapping KeyboardMapping::read(ByteReader &r)
{
    KeyboardMapping m;
    m.keyCode = r.u32();
    m.mapping = r.u32();
    m.mappingType = r.u32();
    return m;
}

Decoded<KeyboardMapping> KeyboardMapping::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<KeyboardMapping>(bytes);
}
