#pragma once

#include <QByteArray>
#include <QList>

// Splits `bytes` into consecutive pieces of `n` bytes; the last piece holds
// the remainder. A piece that covers the whole array shares it. A piece
// length of 0 or less gives no pieces.
QList<QByteArray> chunked(const QByteArray &bytes, qsizetype n);
