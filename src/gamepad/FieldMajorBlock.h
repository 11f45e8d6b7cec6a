#pragma once

#include "gamepad/ConfigCodec.h"
#include "gamepad/ControllerSubRecords.h"

#include "platform/Logging.h"

#include <QList>

#include <optional>

// The one codec of the field-major configuration blocks. A block holds, in
// order: the per-slot flag words, the single values crcValue (u32),
// gamepadMode (u16) and curSlot (u16), then one field after the other, each
// with one fixed-size entry per slot (slot 0 first).
//
// A model type M gives
//   using Slot = ...;                 // its one-slot record
//   static constexpr int slotCount;   // slots in the block
//   static constexpr qsizetype size;  // block length
//   static constexpr bool singlesFromFirstSlot;  // else from the last
//   static constexpr bool slotNumberIsIndex;     // a slot taken out gets
//                                                // curSlot = its index
//   template <typename F> static void forEachField(F &&f);
// where forEachField calls f(&M::list, &Slot::member, base offset) for every
// field after the single values, in block order. The element records give
// size, write and read (names go through the refusing name writer).
namespace FieldMajorBlock {

inline void writeElement(ByteWriter &w, const ConfigFileName &name) { ConfigCodec::writeName(w, name.name); }
template <typename T>
void writeElement(ByteWriter &w, const T &item)
{
    item.write(w);
}

template <typename M>
M fromSlots(const QList<typename M::Slot> &slotList, const typename M::Slot &filler)
{
    M m;
    const QList<typename M::Slot> kept = slotList.mid(0, M::slotCount);
    if (!kept.isEmpty()) {
        const auto &s = M::singlesFromFirstSlot ? kept.first() : kept.last();
        m.crcValue = s.crcValue;
        m.gamepadMode = s.gamepadMode;
        m.curSlot = s.curSlot;
    }
    for (int i = 0; i < M::slotCount; ++i) {
        const auto &s = i < kept.size() ? kept.at(i) : filler;
        m.flag.append(s.flag);
        M::forEachField([&](auto list, auto member, qsizetype) { (m.*list).append(s.*member); });
    }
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
    bool complete = index < m.flag.size();
    M::forEachField([&](auto list, auto, qsizetype) { complete = complete && index < (m.*list).size(); });
    if (!complete)
        return std::nullopt;
    typename M::Slot s;
    s.flag = m.flag.at(index);
    s.crcValue = m.crcValue;
    s.gamepadMode = m.gamepadMode;
    s.curSlot = M::slotNumberIsIndex ? quint16(index) : m.curSlot;
    M::forEachField([&](auto list, auto member, qsizetype) { s.*member = (m.*list).at(index); });
    return s;
}

// The block, or why it was refused: a field without exactly slotCount
// entries or an over-long name. Refused fields never shift the others.
template <typename M>
Decoded<QByteArray> encode(const M &m)
{
    return ConfigCodec::encodeBlock(M::size, [&m](ByteWriter &w) {
        ConfigCodec::writeU32s(w, m.flag, M::slotCount);
        w.u32(m.crcValue);
        w.u16(m.gamepadMode);
        w.u16(m.curSlot);
        M::forEachField([&](auto list, auto, qsizetype base) {
            using T = typename std::remove_cvref_t<decltype(m.*list)>::value_type;
            ConfigCodec::expectOffset(w, base, "field");
            ConfigCodec::writeEach(w, m.*list, M::slotCount, T::size,
                                   [](ByteWriter &ww, const T &item) { writeElement(ww, item); });
        });
    });
}

// The model of a block; input shorter than the block is refused.
template <typename M>
Decoded<M> decode(QByteArrayView bytes)
{
    return ConfigCodec::decodeBlock<M>(bytes, M::size, [](ByteReader &r) {
        M m;
        m.flag = ConfigCodec::readU32s(r, M::slotCount);
        m.crcValue = r.u32();
        m.gamepadMode = r.u16();
        m.curSlot = r.u16();
        M::forEachField([&](auto list, auto, qsizetype base) {
            using T = typename std::remove_cvref_t<decltype(m.*list)>::value_type;
            ConfigCodec::expectOffset(r, base, "field");
            m.*list = ConfigCodec::readSlots<T>(r, M::slotCount);
        });
        ConfigCodec::expectOffset(r, M::size, "end");
        return m;
    });
}

} // namespace FieldMajorBlock
