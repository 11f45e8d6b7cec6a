#pragma once

#include "device/WireRecord.h"

#include "platform/Logging.h"

#include <QList>

#include <optional>

// The one codec of the field-major configuration blocks. A block's field
// table (device/WireRecord.h) lays out, in order, the per-slot flag words,
// the values the slots share (crcValue, gamepadMode, curSlot), then one
// field after the other, each a list with one fixed-size entry per slot
// (slot 0 first), and names with of() the slot member each field fills.
//
// A model type M gives, besides its table and size,
//   using Slot = ...;                 // its one-slot record
//   static constexpr int slotCount;   // slots in the block
//   static constexpr bool singlesFromFirstSlot;  // else from the last
//   static constexpr bool slotNumberIsIndex;     // a slot taken out gets
//                                                // curSlot = its index
namespace FieldMajorBlock {

template <typename M>
M fromSlots(const QList<typename M::Slot> &slotList, const typename M::Slot &filler)
{
    using Slot = typename M::Slot;
    M m;
    const QList<Slot> kept = slotList.mid(0, M::slotCount);
    const Slot none{};
    const Slot &shared = kept.isEmpty() ? none : (M::singlesFromFirstSlot ? kept.first() : kept.last());
    Wire::fillFromSlots(m, kept, filler, shared, M::slotCount);
    return m;
}

template <typename M>
std::optional<typename M::Slot> slotAt(const M &m, int index)
{
    if (index < 0 || index >= M::slotCount) {
        debugLog() << "Invalid slot number. Must be between 0 and" << M::slotCount - 1;
        return std::nullopt;
    }
    // A model whose fields lost entries (none of the constructors makes
    // one) has no such slot either.
    typename M::Slot s;
    if (!Wire::slotFrom(m, index, s))
        return std::nullopt;
    if constexpr (M::slotNumberIsIndex)
        s.curSlot = quint16(index);
    return s;
}

// The block, or why it was refused: a field without exactly slotCount
// entries or an over-long name. Refused fields never shift the others.
template <typename M>
Decoded<QByteArray> encode(const M &m)
{
    ByteWriter w(M::size);
    Wire::write(w, m);
    return w.finish();
}

// The model of a block; input shorter than the block is refused, bytes
// beyond it are ignored.
template <typename M>
Decoded<M> decode(QByteArrayView bytes)
{
    if (bytes.size() < M::size)
        return std::unexpected(QStringLiteral("configuration block of %1 bytes where %2 are required")
                                   .arg(bytes.size())
                                   .arg(M::size));
    ByteReader r(bytes.first(M::size));
    M m = Wire::read<M>(r);
    return r.result(std::move(m));
}

} // namespace FieldMajorBlock
