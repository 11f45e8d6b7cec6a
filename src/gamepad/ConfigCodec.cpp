/*
 * Fixed-width names and offset checks for configuration blocks. Each mismatch is recorded as an
 * error on the reader or writer, and encodeBlock() hands the writer's outcome to its caller.
 */
#include "gamepad/ConfigCodec.h"

namespace ConfigCodec {

void writeName(ByteWriter &w, const QByteArray &name)
{
    if (name.size() > kNameSize) {
        w.fail(QStringLiteral("name of %1 bytes does not fit the %2-byte field at offset %3")
                   .arg(name.size())
                   .arg(kNameSize)
                   .arg(w.position()));
        w.zeros(kNameSize);
        return;
    }
    w.fixedBytes(name, kNameSize);
}

// Takes the full field width, so any padding after a shorter name stays in the result.
QByteArray readName(ByteReader &r) { return r.bytes(kNameSize); }

void expectOffset(ByteWriter &w, qsizetype base, const char *field)
{
    if (w.position() != base)
        w.fail(QStringLiteral("field %1 at offset %2 instead of %3").arg(QLatin1String(field)).arg(w.position()).arg(base));
}

void expectOffset(ByteReader &r, qsizetype base, const char *field)
{
    if (r.ok() && r.position() != base)
        r.fail(QStringLiteral("field %1 at offset %2 instead of %3").arg(QLatin1String(field)).arg(r.position()).arg(base));
}

Decoded<QByteArray> encodeBlock(qsizetype size, const std::function<void(ByteWriter &)> &encode)
{
    ByteWriter w(size);
    encode(w);
    // Only an otherwise good writer gets the size error, so an encoder's own message is not
    // followed by this one.
    if (w.ok() && w.position() != size)
        w.fail(QStringLiteral("block of %1 bytes where %2 are required").arg(w.position()).arg(size));
    return w.finish();
}

} // namespace ConfigCodec
