#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

// The enumerator of `cases` whose integer value is `raw`, or nothing. Used
// by every "from raw value" conversion of the device layer, so that an
// unknown code from a device or a stored file never becomes an enumerator.
template <typename E, std::size_t N>
constexpr std::optional<E> enumFromRaw(const std::array<E, N> &cases, qint64 raw)
{
    for (E e : cases)
        if (qint64(std::to_underlying(e)) == raw)
            return e;
    return std::nullopt;
}
