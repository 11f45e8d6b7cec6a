#include "device/KeyboardMapping.h"

#include "device/ByteWriter.h"

QByteArray KeyboardMapping::toBytes() const
{
    ByteWriter w(size);
    write(w);
    return w.result();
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
    ByteReader r(bytes);
    const KeyboardMapping m = read(r);
    return r.result(m);
}
