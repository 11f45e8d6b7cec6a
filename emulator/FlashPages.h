#pragma once

#include <QtGlobal>

#include <algorithm>

// Walks [address, address + length) of an emulated flash held in pages of
// `pageSize` bytes: fn(address, offset in its page, offset in the range,
// length) for each page's share, in order.
template<typename Fn>
void forEachFlashPage(quint64 address, qsizetype length, qsizetype pageSize, Fn &&fn)
{
    qsizetype done = 0;
    while (done < length) {
        const quint64 at = address + quint64(done);
        const qsizetype inPage = qsizetype(at % quint64(pageSize));
        const qsizetype n = std::min(length - done, pageSize - inPage);
        fn(at, inPage, done, n);
        done += n;
    }
}
