/*
 * Slices a byte array front to back, after answering the empty and single-piece cases.
 */
#include "kit/ByteChunks.h"

QList<QByteArray> chunked(const QByteArray &bytes, qsizetype n)
{
    QList<QByteArray> pieces;
    if (n <= 0 || bytes.isEmpty())
        return pieces;
    if (n >= bytes.size()) {
        pieces.append(bytes); // shared, not copied
        return pieces;
    }
    // Rounded up: 10 bytes by 4 reserve 13 / 4 = 3 pieces, of 4, 4 and 2 bytes.
    pieces.reserve((bytes.size() + n - 1) / n);
    for (qsizetype s = 0; s < bytes.size(); s += n)
        pieces.append(bytes.mid(s, std::min(n, bytes.size() - s)));
    return pieces;
}
