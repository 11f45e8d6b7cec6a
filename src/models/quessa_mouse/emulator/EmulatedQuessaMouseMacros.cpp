// The emulated QuessaMouse's macro memory: count, space, ID list, info,
// create, data write and read, delete and names (group 2, type 04).
//
// Strict: a declared length that is not the command's, bytes after the
// payload, an ID outside 1-64, a create of an ID that exists or longer than
// the free space, a write of more than 51 bytes, outside the created length
// or onto bytes already written, a read or delete of a macro that does not
// exist, or a read offset past the memory are answered "failure" (A2) and
// change nothing; an unknown macro command is "unsupported" (A3).

#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"

namespace {

constexpr quint8 quessaMacroEmuOk = 0xA1;
constexpr quint8 quessaMacroEmuFail = 0xA2;
constexpr quint8 quessaMacroEmuUnsupported = 0xA3;
constexpr int quessaMacroEmuPiece = 51;

QByteArray quessaMacroEmuUtf16(const QString &text)
{
    QByteArray out;
    for (QChar c : text) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

void EmulatedQuessaMouse::putMacro(quint16 id, const QByteArray &events)
{
    macros.insert(id, StoredMacro{events, QByteArray(events.size(), '\1')});
}

void EmulatedQuessaMouse::putSampleMacros()
{
    // Ctrl down, C down, 50 ms, C up, Ctrl up, 100 ms, then the same with V.
    putMacro(1, QByteArray::fromHex("0901 0206 2032 0306 0A01 2064 0901 0219 2032 0319 0A01"));
    macroNames.insert(1, QStringLiteral("Copy & paste"));
    // Primary pressed 30 ms, 40 ms apart, three times.
    putMacro(2, QByteArray::fromHex("0101 201E 0100 2028 0101 201E 0100 2028 0101 201E 0100"));
    macroNames.insert(2, QStringLiteral("Burst fire"));
    // Forward (5) in the active profile runs macro 1 once, twice over.
    mappings.insert(quint16(activeProfile) << 8 | 0x05, QByteArray::fromHex("10000102"));
}

int EmulatedQuessaMouse::macroFreeBytes() const
{
    int used = 0;
    for (const StoredMacro &m : macros)
        used += int(m.data.size());
    return std::max(0, macroCapacity - used);
}

void EmulatedQuessaMouse::handleMacro(quint8 declared, quint8 id, const QByteArray &payload)
{
    const quint8 type = 0x04;
    const auto fail = [&] { answer(quessaMacroEmuFail, type, id, {}); };
    const auto ok = [&](const QByteArray &data = {}) { answer(quessaMacroEmuOk, type, id, data); };
    const auto b = [&](qsizetype i) { return quint8(payload.at(i)); };
    const auto zerosFrom = [&](qsizetype from) {
        for (qsizetype i = from; i < payload.size(); ++i)
            if (payload.at(i) != '\0')
                return false;
        return true;
    };
    const auto fits = [&](int length) { return declared == length && zerosFrom(length); };
    const auto u16 = [&](qsizetype i) { return quint16(b(i) << 8 | b(i + 1)); };
    const auto be = [](quint32 v, int bytes) {
        QByteArray out;
        for (int k = bytes - 1; k >= 0; --k)
            out.append(char((v >> (8 * k)) & 0xFF));
        return out;
    };
    const quint16 macro = u16(0);
    const bool validId = macro >= 1 && macro <= 64;

    switch (id) {
    case 0x84: // count
        return fits(2) ? ok(be(quint32(macros.size()), 2)) : fail();
    case 0x80: // space
        return fits(8) ? ok(be(quint32(macroCapacity), 4) + be(quint32(macroFreeBytes()), 4)) : fail();
    case 0x85: { // ID list from the start ID
        if (!fits(16))
            return fail();
        QByteArray list(2, '\0');
        for (quint16 m : macros.keys())
            if (m >= macro && list.size() < 16)
                list += be(m, 2);
        list[1] = char((list.size() - 2) / 2);
        return ok(list);
    }
    case 0x81: { // info: the ID and its length in bytes
        if (!fits(6) || !validId)
            return fail();
        const auto it = macros.constFind(macro);
        return ok(be(macro, 2) + be(it == macros.cend() ? 0 : quint32(it->data.size()), 4));
    }
    case 0x01: { // create
        const quint16 length = u16(4);
        if (!fits(6) || !validId || b(2) || b(3) || macros.contains(macro) || length == 0
            || length > macroFreeBytes())
            return fail();
        macros.insert(macro, StoredMacro{QByteArray(length, macroFiller), QByteArray(length, '\0')});
        return ok();
    }
    case 0x03: { // data write
        const int n = b(6);
        const quint16 offset = u16(4);
        const auto it = macros.find(macro);
        if (n == 0 || n > quessaMacroEmuPiece || !fits(7 + n) || b(2) || b(3) || it == macros.end()
            || offset + n > it->data.size())
            return fail();
        for (int k = 0; k < n; ++k)
            if (it->written.at(offset + k))
                return fail(); // written once only
        it->data.replace(offset, n, payload.mid(7, n));
        it->written.replace(offset, n, QByteArray(n, '\1'));
        return ok();
    }
    case 0x83: { // data read: the head echoed, then 51 bytes
        const int n = b(6);
        const quint16 offset = u16(4);
        const auto it = macros.constFind(macro);
        if (declared != 0x3A || n == 0 || n > quessaMacroEmuPiece || !zerosFrom(7) || b(2) || b(3)
            || it == macros.cend() || offset >= macroCapacity)
            return fail();
        QByteArray data = it->data.mid(offset, n);
        for (qsizetype k = 0; k < data.size(); ++k)
            if (!it->written.at(offset + k))
                data[k] = macroFiller;
        data = data.leftJustified(n, macroFiller);
        return ok(payload.left(7) + data);
    }
    case 0x02: { // delete
        if (!fits(2) || (!macros.contains(macro) && !macroNames.contains(macro)))
            return fail();
        if (refuseDeletes > 0) {
            --refuseDeletes;
            return fail();
        }
        macros.remove(macro);
        macroNames.remove(macro);
        return ok();
    }
    case 0x06: { // name write
        const int length = b(2);
        if (!validId || length % 2 || length > 54 || !fits(3 + length))
            return fail();
        QString name;
        for (int i = 0; i < length; i += 2)
            name.append(QChar(char16_t(b(3 + i) | b(4 + i) << 8)));
        macroNames.insert(macro, name);
        return ok();
    }
    case 0x86: { // name read
        if (!fits(57) || !macroNames.contains(macro))
            return fail();
        const QByteArray name = quessaMacroEmuUtf16(macroNames.value(macro));
        return ok(payload.left(2) + QByteArray(1, char(name.size())) + name);
    }
    default:
        return answer(quessaMacroEmuUnsupported, type, id, {});
    }
}
