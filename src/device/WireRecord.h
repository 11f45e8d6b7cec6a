#pragma once

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/JsonReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <limits>
#include <string_view>
#include <tuple>
#include <type_traits>

// Wire records declared once.
//
// A record is a struct with its members and one table of fields, in wire
// order, each naming its member and what its bytes look like:
//
//   struct DynamicTheme {
//       quint32 flag = 0;
//       quint32 color = 0;
//       quint32 bgColor = 0;
//       static constexpr auto fields = std::tuple{
//           Wire::field("flag", &DynamicTheme::flag),
//           Wire::field("color", &DynamicTheme::color).at(4),
//           Wire::field("bgColor", &DynamicTheme::bgColor)};
//       static constexpr qsizetype size = 12;
//       static_assert(Wire::checkLayout(fields, size));
//       TALLOWIN_WIRE_RECORD(DynamicTheme)
//       TALLOWIN_WIRE_JSON(DynamicTheme)
//   };
//
// A field's width comes from its member's type: integers by their size
// (little-endian unless bigEndian()), float as IEEE-754 single precision,
// std::array element after element, a nested record by its own table. A
// QByteArray (bytes()) and a QList (list()) carry their length or count in
// the table. at() states where the table says a field starts; upTo() narrows
// the values the JSON form accepts.
//
// checkLayout() fails the build when a stated offset is not where the
// fields before it end, or when the fields do not end exactly at the
// record's size (a record longer than its table, a field past its end).
// The record's size is the fields' end (sizeOf()), stated next to the
// table as the wire documentation gives it and checked against it; the
// decoder (ByteReader), the full-size encoder (ByteWriter), the JSON form
// (keys are the field names; decoding needs every key, every array at its
// count, every number in its range) and the field offsets all come from
// the one table.
//
// Field-major blocks (one field after the other, each holding one entry per
// profile slot) name with of() the slot member each field fills: a field
// whose type is the slot member's is one value shared by the slots, a
// field of an array or list of them is one entry per slot.
namespace Wire {

enum class Order : quint8 { little, big };

// What a byte string field does with a value longer than itself: cut it
// to the field, or refuse it (the writer fails, the field is written as
// zeros). Lists refuse for every record inside them.
enum class Overflow : quint8 { cut, refuse };

struct NoSlot {};

template <typename T>
struct ArrayTraits : std::false_type {};
template <typename E, std::size_t N>
struct ArrayTraits<std::array<E, N>> : std::true_type {
    using Element = E;
    static constexpr qsizetype count = qsizetype(N);
};

template <typename T>
struct ListTraits : std::false_type {};
template <typename E>
struct ListTraits<QList<E>> : std::true_type {
    using Element = E;
};

template <typename T>
concept Record = requires {
    T::fields;
    T::size;
};

// Wire width of one value of T; `count` is the length of a byte string or
// the entries of a list (the other types carry their own).
template <typename T>
constexpr qsizetype widthOf(qsizetype count)
{
    if constexpr (std::is_integral_v<T>) {
        static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4, "integer fields are 8, 16 or 32 bits");
        return qsizetype(sizeof(T));
    } else if constexpr (std::is_same_v<T, float>) {
        return 4;
    } else if constexpr (ArrayTraits<T>::value) {
        return ArrayTraits<T>::count * widthOf<typename ArrayTraits<T>::Element>(1);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return count;
    } else if constexpr (ListTraits<T>::value) {
        return count * widthOf<typename ListTraits<T>::Element>(1);
    } else {
        static_assert(Record<T>, "a field is an integer, a float, an array, a byte string, a list or a record");
        return T::size;
    }
}

template <typename R, typename T, typename S = NoSlot>
struct Field {
    using Owner = R;
    using Type = T;
    using Slot = S;

    const char *name;
    T R::*member;
    qsizetype count = 1;   // length of a byte string, entries of a list
    qsizetype offset = -1; // where the table says it starts; -1: after the field before
    Order order = Order::little;
    Overflow overflow = Overflow::cut;
    quint64 max = std::numeric_limits<quint64>::max(); // highest integer the JSON form takes
    S slot{};

    constexpr qsizetype width() const { return widthOf<T>(count); }

    constexpr Field at(qsizetype where) const
    {
        Field f = *this;
        f.offset = where;
        return f;
    }
    constexpr Field bigEndian() const
    {
        Field f = *this;
        f.order = Order::big;
        return f;
    }
    constexpr Field refuseLonger() const
    {
        Field f = *this;
        f.overflow = Overflow::refuse;
        return f;
    }
    constexpr Field upTo(quint64 highest) const
    {
        Field f = *this;
        f.max = highest;
        return f;
    }
    // The slot member this block field fills.
    template <typename U, typename C>
    constexpr Field<R, T, U C::*> of(U C::*slotMember) const
    {
        return {name, member, count, offset, order, overflow, max, slotMember};
    }
};

template <typename R, typename T>
constexpr Field<R, T> field(const char *name, T R::*member)
{
    static_assert(!std::is_same_v<T, QByteArray> && !ListTraits<T>::value,
                  "byte strings and lists give their length: Wire::bytes(), Wire::list()");
    return {name, member};
}

// A byte string of exactly `length` bytes on the wire (zero-filled).
template <typename R>
constexpr Field<R, QByteArray> bytes(const char *name, QByteArray R::*member, qsizetype length)
{
    return {name, member, length};
}

// A list that must hold exactly `count` entries; any other count is
// refused by the encoder (written as zeros of its full size).
template <typename R, typename E>
constexpr Field<R, QList<E>> list(const char *name, QList<E> R::*member, qsizetype count)
{
    return {name, member, count};
}

// --- Layout --------------------------------------------------------------

namespace detail {
// Called only when a layout is wrong, so that the build stops here.
inline void fieldDoesNotStartWhereTheTableSays() {}
inline void fieldRunsPastTheRecordEnd() {}
inline void recordIsLongerThanItsFields() {}
inline void tableHasNoSuchField() {}

template <typename Fields, std::size_t... I>
constexpr std::array<qsizetype, sizeof...(I) + 1> offsetsOf(const Fields &fields, std::index_sequence<I...>)
{
    std::array<qsizetype, sizeof...(I) + 1> out{};
    qsizetype at = 0;
    std::size_t i = 0;
    ((out[i++] = at, at += std::get<I>(fields).width()), ...);
    out[sizeof...(I)] = at;
    return out;
}
} // namespace detail

// Where each field starts, and after them the end of the last one.
template <typename... F>
constexpr std::array<qsizetype, sizeof...(F) + 1> offsets(const std::tuple<F...> &fields)
{
    return detail::offsetsOf(fields, std::index_sequence_for<F...>{});
}

// The bytes of one entry of each field: a list's entry, any other field
// whole.
template <typename... F>
constexpr std::array<qsizetype, sizeof...(F)> entryWidths(const std::tuple<F...> &fields)
{
    std::array<qsizetype, sizeof...(F)> out{};
    std::size_t i = 0;
    std::apply(
        [&](const auto &...f) {
            ((out[i++] = ListTraits<typename std::remove_cvref_t<decltype(f)>::Type>::value ? f.width() / f.count
                                                                                             : f.width()),
             ...);
        },
        fields);
    return out;
}

// Bytes the fields take together.
template <typename... F>
constexpr qsizetype sizeOf(const std::tuple<F...> &fields)
{
    return offsets(fields).back();
}

namespace detail {
enum class Fault { none, misplaced, pastEnd, shortOfEnd };

template <typename... F>
constexpr Fault layoutFault(const std::tuple<F...> &fields, qsizetype size)
{
    const auto at = offsets(fields);
    bool misplaced = false;
    std::size_t i = 0;
    std::apply([&](const auto &...f) { ((misplaced = misplaced || (f.offset >= 0 && f.offset != at[i]), ++i), ...); },
               fields);
    if (misplaced)
        return Fault::misplaced;
    if (at.back() > size)
        return Fault::pastEnd;
    return at.back() < size ? Fault::shortOfEnd : Fault::none;
}
} // namespace detail

// What is wrong with a table for a record of `size` bytes; nullptr when
// nothing is.
template <typename... F>
constexpr const char *layoutProblem(const std::tuple<F...> &fields, qsizetype size)
{
    switch (detail::layoutFault(fields, size)) {
    case detail::Fault::misplaced:
        return "a field does not start where the table says";
    case detail::Fault::pastEnd:
        return "the fields run past the record's end";
    case detail::Fault::shortOfEnd:
        return "the record is longer than its fields";
    case detail::Fault::none:
        break;
    }
    return nullptr;
}

// For static_assert next to the table: true, or the build stops in the
// function that names the problem.
template <typename... F>
constexpr bool checkLayout(const std::tuple<F...> &fields, qsizetype size)
{
    switch (detail::layoutFault(fields, size)) {
    case detail::Fault::misplaced:
        detail::fieldDoesNotStartWhereTheTableSays();
        return false;
    case detail::Fault::pastEnd:
        detail::fieldRunsPastTheRecordEnd();
        return false;
    case detail::Fault::shortOfEnd:
        detail::recordIsLongerThanItsFields();
        return false;
    case detail::Fault::none:
        break;
    }
    return true;
}

// The offset of the field called `name` (the fields' end for "end"); stops
// the build when used in a constant expression with a name the table does
// not have.
template <typename... F>
constexpr qsizetype offsetOf(const std::tuple<F...> &fields, std::string_view name)
{
    const auto at = offsets(fields);
    if (name == "end")
        return at.back();
    qsizetype found = -1;
    std::size_t i = 0;
    std::apply([&](const auto &...f) { ((found = found < 0 && name == f.name ? at[i] : found, ++i), ...); }, fields);
    if (found < 0)
        detail::tableHasNoSuchField();
    return found;
}

template <Record R>
constexpr qsizetype offsetOf(std::string_view name)
{
    return offsetOf(R::fields, name);
}

// --- Bytes ---------------------------------------------------------------

namespace detail {

template <typename T>
void put(ByteWriter &w, const T &v, qsizetype count, Order order, Overflow overflow);

template <typename T>
T get(ByteReader &r, qsizetype count, Order order);

} // namespace detail

// The record's fields in table order. `overflow` refuse makes every byte
// string in it refuse an over-long value.
template <Record R>
void write(ByteWriter &w, const R &record, Overflow overflow = Overflow::cut)
{
    std::apply(
        [&](const auto &...f) {
            (detail::put(w, record.*(f.member), f.count, f.order,
                         f.overflow == Overflow::refuse ? Overflow::refuse : overflow),
             ...);
        },
        R::fields);
}

template <Record R>
R read(ByteReader &r)
{
    R record{};
    std::apply(
        [&](const auto &...f) {
            ((record.*(f.member) = detail::get<typename std::remove_cvref_t<decltype(f)>::Type>(r, f.count, f.order)),
             ...);
        },
        R::fields);
    return record;
}

namespace detail {

template <typename T>
void put(ByteWriter &w, const T &v, qsizetype count, Order order, Overflow overflow)
{
    const bool big = order == Order::big;
    if constexpr (std::is_integral_v<T>) {
        using U = std::make_unsigned_t<T>;
        if constexpr (sizeof(T) == 1)
            w.u8(quint8(U(v)));
        else if constexpr (sizeof(T) == 2)
            big ? w.u16be(quint16(U(v))) : w.u16(quint16(U(v)));
        else
            big ? w.u32be(quint32(U(v))) : w.u32(quint32(U(v)));
    } else if constexpr (std::is_same_v<T, float>) {
        w.f32(v);
    } else if constexpr (ArrayTraits<T>::value) {
        for (const auto &e : v)
            put(w, e, 1, order, overflow);
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        if (overflow == Overflow::refuse && v.size() > count) {
            w.fail(QStringLiteral("%1 bytes do not fit the %2-byte field at offset %3")
                       .arg(v.size())
                       .arg(count)
                       .arg(w.position()));
            w.zeros(count);
        } else {
            w.fixedBytes(v, count);
        }
    } else if constexpr (ListTraits<T>::value) {
        using E = typename ListTraits<T>::Element;
        w.array(v, count, widthOf<E>(1),
                [order](ByteWriter &ww, const E &e) { put(ww, e, 1, order, Overflow::refuse); });
    } else {
        write(w, v, overflow);
    }
}

template <typename T>
T get(ByteReader &r, qsizetype count, Order order)
{
    const bool big = order == Order::big;
    if constexpr (std::is_integral_v<T>) {
        if constexpr (sizeof(T) == 1)
            return T(r.u8());
        else if constexpr (sizeof(T) == 2)
            return T(big ? r.u16be() : r.u16());
        else
            return T(big ? r.u32be() : r.u32());
    } else if constexpr (std::is_same_v<T, float>) {
        return r.f32();
    } else if constexpr (ArrayTraits<T>::value) {
        T out{};
        for (auto &e : out)
            e = get<typename ArrayTraits<T>::Element>(r, 1, order);
        return out;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return r.bytes(count);
    } else if constexpr (ListTraits<T>::value) {
        T out;
        out.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            out.append(get<typename ListTraits<T>::Element>(r, 1, order));
        return out;
    } else {
        return read<T>(r);
    }
}

} // namespace detail

// --- JSON ----------------------------------------------------------------

template <Record R>
QJsonObject toJson(const R &record);
template <Record R>
Decoded<R> fromJson(const QJsonObject &object, const QString &path = {});

namespace detail {

template <typename T>
QJsonValue jsonOf(const T &v)
{
    if constexpr (std::is_arithmetic_v<T>) {
        return double(v);
    } else if constexpr (ArrayTraits<T>::value || ListTraits<T>::value) {
        QJsonArray out;
        for (const auto &e : v)
            out.append(jsonOf(e));
        return out;
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        return jsonByteArray(v);
    } else {
        return toJson(v);
    }
}

template <typename T>
constexpr quint64 highest(quint64 max)
{
    return std::min<quint64>(max, std::numeric_limits<T>::max());
}

// Reads the value under `key` into `out`. A byte string longer than
// `maxBytes` (when given) is refused: a stored value is never cut to fit.
template <typename T>
void readJson(JsonReader &j, const char *key, T &out, quint64 max, qsizetype maxBytes = -1)
{
    if constexpr (std::is_integral_v<T>) {
        static_assert(std::is_unsigned_v<T>, "the JSON forms hold unsigned integers");
        out = T(j.unsignedIn(key, highest<T>(max)));
    } else if constexpr (std::is_same_v<T, float>) {
        out = j.f32(key);
    } else if constexpr (ArrayTraits<T>::value) {
        using E = typename ArrayTraits<T>::Element;
        constexpr std::size_t n = std::size_t(ArrayTraits<T>::count);
        if constexpr (std::is_integral_v<E>) {
            static_assert(std::is_unsigned_v<E>, "the JSON forms hold unsigned integers");
            out = j.unsignedArray<E, n>(key, highest<E>(max));
        } else if constexpr (std::is_same_v<E, float>) {
            out = j.floatArray<n>(key);
        } else {
            out = j.recordArray<E, n>(key, [](const QJsonObject &o, const QString &p) { return fromJson<E>(o, p); });
        }
    } else if constexpr (std::is_same_v<T, QByteArray>) {
        out = j.bytes(key);
        if (maxBytes >= 0 && out.size() > maxBytes)
            j.fail(QStringLiteral("%1 holds %2 bytes; the field has %3")
                       .arg(QLatin1String(key))
                       .arg(out.size())
                       .arg(maxBytes));
    } else {
        static_assert(!ListTraits<T>::value, "lists have no JSON form");
        out = j.record<T>(key, [](const QJsonObject &o, const QString &p) { return fromJson<T>(o, p); });
    }
}

} // namespace detail

// An object keyed by the field names.
template <Record R>
QJsonObject toJson(const R &record)
{
    QJsonObject out;
    std::apply([&](const auto &...f) { (out.insert(QLatin1String(f.name), detail::jsonOf(record.*(f.member))), ...); },
               R::fields);
    return out;
}

// The record of an object with every key of the table; the first missing
// key, wrong type, wrong count or value out of range refuses it.
template <Record R>
Decoded<R> fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    R record{};
    std::apply([&](const auto &...f) { (detail::readJson(j, f.name, record.*(f.member), f.max, f.count), ...); },
               R::fields);
    return j.result(std::move(record));
}

// --- Field-major blocks ----------------------------------------------------

template <typename F>
inline constexpr bool hasSlot = !std::is_same_v<typename F::Slot, NoSlot>;

namespace detail {
template <typename F, typename S>
using SlotMemberType = std::remove_cvref_t<decltype(std::declval<const S &>().*(std::declval<typename F::Slot>()))>;

// A field shared by the slots holds the slot member's own type.
template <typename F, typename S>
constexpr bool isShared()
{
    return std::is_same_v<typename F::Type, SlotMemberType<F, S>>;
}
} // namespace detail

// Sets the block's fields from its slots: entry i of every per-slot field
// from slotList[i] (or `filler` past the list's end), the shared values from
// `shared`. Lists get exactly `count` entries.
template <Record B, typename S>
void fillFromSlots(B &block, const QList<S> &slotList, const S &filler, const S &shared, int count)
{
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fld) {
                    using F = std::remove_cvref_t<decltype(fld)>;
                    if constexpr (hasSlot<F>) {
                        auto &target = block.*(fld.member);
                        if constexpr (detail::isShared<F, S>()) {
                            target = shared.*(fld.slot);
                        } else {
                            if constexpr (ListTraits<typename F::Type>::value)
                                target.clear();
                            for (int i = 0; i < count; ++i) {
                                const S &s = i < slotList.size() ? slotList.at(i) : filler;
                                if constexpr (ListTraits<typename F::Type>::value)
                                    target.append(s.*(fld.slot));
                                else
                                    target[std::size_t(i)] = s.*(fld.slot);
                            }
                        }
                    }
                }(f),
                ...);
        },
        B::fields);
}

// Slot `index` of the block: its entry of every per-slot field and the
// shared values. False when a per-slot field has no such entry.
template <Record B, typename S>
bool slotFrom(const B &block, int index, S &slot)
{
    bool complete = index >= 0;
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fld) {
                    using F = std::remove_cvref_t<decltype(fld)>;
                    if constexpr (hasSlot<F>) {
                        const auto &source = block.*(fld.member);
                        if constexpr (detail::isShared<F, S>()) {
                            slot.*(fld.slot) = source;
                        } else if (complete && qsizetype(index) < qsizetype(std::size(source))) {
                            slot.*(fld.slot) = source[index];
                        } else {
                            complete = false;
                        }
                    }
                }(f),
                ...);
        },
        B::fields);
    return complete;
}

// A slot's JSON form: the slot members the block names, keyed by the
// block's field names.
template <Record B, typename S>
QJsonObject slotToJson(const S &slot)
{
    QJsonObject out;
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fld) {
                    if constexpr (hasSlot<std::remove_cvref_t<decltype(fld)>>)
                        out.insert(QLatin1String(fld.name), detail::jsonOf(slot.*(fld.slot)));
                }(f),
                ...);
        },
        B::fields);
    return out;
}

// Reads a slot's JSON form into `slot` (every key required).
template <Record B, typename S>
void slotFromJson(JsonReader &j, S &slot)
{
    std::apply(
        [&](const auto &...f) {
            (
                [&](const auto &fld) {
                    if constexpr (hasSlot<std::remove_cvref_t<decltype(fld)>>)
                        detail::readJson(j, fld.name, slot.*(fld.slot), fld.max);
                }(f),
                ...);
        },
        B::fields);
}

} // namespace Wire

// The whole-record forms: encodeRecord() always returns exactly R::size
// bytes; decodeRecord() reads the first R::size bytes and gives an error for
// shorter input. A record type gives `size`, write(ByteWriter&) and
// R::read(ByteReader&) (the macros below make them from its table).
template <typename R>
QByteArray encodeRecord(const R &record)
{
    ByteWriter w(R::size);
    record.write(w);
    Q_ASSERT_X(w.ok() && w.position() == R::size, "encodeRecord", qPrintable(w.error()));
    return w.result();
}

template <typename R>
Decoded<R> decodeRecord(QByteArrayView bytes)
{
    ByteReader r(bytes);
    R record = R::read(r);
    return r.result(std::move(record));
}

// The byte forms of a record with a table: write(), read(), toBytes()
// (exactly `size` bytes) and equality.
#define TALLOWIN_WIRE_RECORD(R)                                                                        \
    void write(ByteWriter &w) const { Wire::write(w, *this); }                                         \
    static R read(ByteReader &r) { return Wire::read<R>(r); }                                          \
    QByteArray toBytes() const { return encodeRecord(*this); }                                         \
    friend bool operator==(const R &, const R &) = default;

// fromBytes(): the record in the first `size` bytes, an error for fewer.
#define TALLOWIN_WIRE_DECODE(R)                                                                        \
    static Decoded<R> fromBytes(QByteArrayView bytes) { return decodeRecord<R>(bytes); }

// The JSON form: an object keyed by the field names.
#define TALLOWIN_WIRE_JSON(R)                                                                          \
    QJsonObject toJson() const { return Wire::toJson(*this); }                                         \
    static Decoded<R> fromJson(const QJsonObject &object, const QString &path = {})                    \
    {                                                                                                  \
        return Wire::fromJson<R>(object, path);                                                        \
    }
