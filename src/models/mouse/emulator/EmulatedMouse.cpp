/*
 * Plays the mouse's side of its 64-byte report protocol, with or without a receiver in front.
 * handleOutputReport() checks size and access, answers the receiver's own requests itself and
 * passes the rest to handleMouse(), which hands macro traffic on to handleMacro(). Requests work
 * on the public state fields and end in answer() or in refuse(), which only lists the reason. Two
 * exchanges span several reports and keep state between them: a name (first half, then second) and
 * a macro (header, then name and unit chunks, then end packet). Reading macro units also depends
 * on the header read before.
 */
#include "models/mouse/emulator/EmulatedMouse.h"

#include "emulator/DeviceEmulators.h"

namespace {

constexpr int kMouseReportSize = 64;

// Low byte first: the bytes 20 03 give 0x0320, which is 800. The casts to quint8 keep a byte of
// 0x80 or more from being sign-extended into the high half. The caller must make sure that at + 1
// lies inside the array.
quint16 emuLe16(const QByteArray &p, int at) { return quint16(quint8(p[at]) | quint8(p[at + 1]) << 8); }

void emuAppendLe16(QByteArray &out, quint16 v)
{
    out.append(char(v & 0xFF));
    out.append(char(v >> 8));
}

// Registration happens while the program's static objects are set up, as a side effect of
// initialising this constant; its value is not used. The factories run later, one emulator object
// for each call.
const bool registeredMouseEmulators = [] {
    DeviceEmulators::add(QStringLiteral("mouse"), QStringLiteral("Pavlin Mirel mouse (wired)"),
                         [] { return std::make_unique<EmulatedMouse>(false); });
    DeviceEmulators::add(QStringLiteral("mouse-receiver"), QStringLiteral("Pavlin Mirel mouse behind its receiver"),
                         [] { return std::make_unique<EmulatedMouse>(true); });
    return true;
}();

} // namespace

// The position in this list, not the hardware index, addresses functions and macroKeys, and a
// macro's number is the same position. Hardware index 9, for example, is position 5. The order
// therefore has to match those arrays.
const std::array<quint8, 7> EmulatedMouse::hardwareIndexes{0, 1, 2, 3, 4, 9, 10};

EmulatedMouse::EmulatedMouse(bool receiver, QObject *parent)
    : EmulatedDevice(DeviceEmulators::makerDevice(receiver ? receiverProductId : wiredProductId,
                                                  receiver ? QStringLiteral("Pavlin Mirel Receiver")
                                                           : QStringLiteral("Pavlin Mirel Mouse")),
                     parent),
      m_receiver(receiver)
{
    // A default Macro has an empty name. Thirty zero bytes give it the length a written macro's
    // name has, so comparing two macros does not fail on length alone.
    for (Macro &m : macros) {
        m.name = QByteArray(30, '\0');
    }
}

// Only a receiver sends the notice. A wired mouse stores the flag too, but handleOutputReport()
// looks at it only behind a receiver, so a wired mouse goes on answering.
void EmulatedMouse::setMouseOnline(bool online, bool notice)
{
    m_online = online;
    if (m_receiver && notice)
        reply(QByteArray("\x0B\x0B", 2) + char(online ? 1 : 0) + QByteArray(kMouseReportSize - 3, '\0'));
}

// Puts the four header bytes in front and fills up with zeros to 64, which leaves room for a
// payload of at most 60 bytes. The longest one built here is a read of ten macro units, 5 + 50 =
// 55 bytes.
void EmulatedMouse::answer(quint8 kind, quint8 group, quint8 command, quint8 access, const QByteArray &payload)
{
    QByteArray r;
    r.append(char(kind));
    r.append(char(group));
    r.append(char(command));
    r.append(char(access));
    r += payload;
    r.append(QByteArray(kMouseReportSize - r.size(), '\0'));
    reply(r);
}

// Checks that nothing but zeros follows the first length bytes. It lists the refusal itself, so a
// caller can simply return on false. A length beyond the payload passes, because the loop then has
// nothing to look at; callers that compute the length must check their count as well.
bool EmulatedMouse::payloadEndsAt(const QByteArray &payload, int length)
{
    for (int i = length; i < payload.size(); ++i)
        if (payload[i] != 0) {
            refuse(QStringLiteral("bytes after the payload"));
            return false;
        }
    return true;
}

void EmulatedMouse::handleOutputReport(const QByteArray &report)
{
    if (report.size() != kMouseReportSize) {
        refuse(QStringLiteral("report of %1 bytes").arg(report.size()));
        return;
    }
    const quint8 kind = quint8(report[0]);
    const quint8 group = quint8(report[1]);
    const quint8 command = quint8(report[2]);
    const quint8 access = quint8(report[3]);
    // The size check above makes this 60 bytes long in each case, which is why the handlers can
    // index the payload without further length checks.
    const QByteArray payload = report.mid(4);
    if (access != 0x01 && access != 0x04) {
        refuse(QStringLiteral("unknown access"));
        return;
    }
    // A wired mouse skips this branch, so a request of kind 6 ends there as an unknown report
    // kind. The receiver's requests are reads only and carry no payload.
    if (kind == 0x06 && m_receiver) {
        if (access != 0x01 || !payloadEndsAt(payload, 0))
            return refuse(QStringLiteral("receiver request refused"));
        if (group == 0x02 && command == 0x03) {
            QByteArray p(15, '\0');
            p[8] = char(receiverMajor);
            p[14] = char(receiverMinor);
            return answer(6, 2, 3, 0x11, p);
        }
        if (group == 0x03 && command == 0x0A)
            return answer(6, 3, 0x0A, 0x11, QByteArray(1, char(m_online ? 1 : 0)));
        return refuse(QStringLiteral("unknown receiver request"));
    }
    if (kind != 0x01)
        return refuse(QStringLiteral("unknown report kind"));
    // This silence is not a refusal and adds nothing to the list. The receiver's own requests were
    // handled above, so its version and the mouse's activity can still be asked while the mouse is
    // offline.
    if (m_receiver && !m_online)
        return; // the receiver has no mouse to pass it to
    handleMouse(group, command, access, payload);
}

// Gives the number that requestOf() builds: a DPI write (group 0x06, command 0x12) becomes
// 0x040612. Reports of another size, kind or access have no number, among them the receiver's own
// requests of kind 6.
std::optional<quint32> EmulatedMouse::requestKind(const QByteArray &report) const
{
    if (report.size() != kMouseReportSize || report.at(0) != 0x01)
        return std::nullopt;
    const quint8 access = quint8(report.at(3));
    if (access != 0x01 && access != 0x04)
        return std::nullopt;
    return requestOf(quint8(report.at(1)), quint8(report.at(2)), access == 0x04);
}

// Lists a refusal without running the request, so no setting changes and no answer goes out. False
// means the report is not a request of the mouse and was left alone.
bool EmulatedMouse::refuseRequest(const QByteArray &report)
{
    if (!requestKind(report))
        return false;
    refuse(QStringLiteral("request refused (asked of the emulator)"));
    return true;
}

void EmulatedMouse::handleMouse(quint8 group, quint8 command, quint8 access, const QByteArray &p)
{
    const bool read = access == 0x01;
    const quint8 answerAccess = read ? 0x11 : 0x14;
    // Serves the settings that are a single byte. A write is stored only if it lies within lo and
    // hi, both included, and is answered with the stored value; a read must carry no payload.
    auto single = [&](quint8 &value, quint8 lo, quint8 hi) {
        if (read) {
            if (payloadEndsAt(p, 0))
                answer(1, group, command, 0x11, QByteArray(1, char(value)));
            return;
        }
        if (!payloadEndsAt(p, 1))
            return;
        const quint8 v = quint8(p[0]);
        if (v < lo || v > hi)
            return refuse(QStringLiteral("value out of range"));
        value = v;
        answer(1, group, command, 0x14, QByteArray(1, char(value)));
    };
    if (group == 0x04 && command == 0x04 && read) {
        if (!payloadEndsAt(p, 0))
            return;
        QByteArray v(15, '\0');
        v[8] = char(versionMajor);
        v[14] = char(versionMinor);
        return answer(1, 4, 4, 0x11, v);
    }
    // A read of these two commands does not match here and falls through to the group check, which
    // refuses it.
    if (group == 0x01 && (command == 0x31 || command == 0x33) && !read) {
        // Factory settings (0x31), or a new profile started from them (0x33).
        if (!payloadEndsAt(p, 0))
            return;
        resetSettings();
        return answer(1, 1, command, 0x14, QByteArray());
    }
    if (group != 0x06)
        return refuse(QStringLiteral("unknown group"));
    switch (command) {
    case 0x25:
        if (!read || !payloadEndsAt(p, 0))
            return refuse(QStringLiteral("type request refused"));
        return answer(1, 6, 0x25, 0x11, QByteArray("\0\0\0", 3) + char(edition));
    // Reads and writes are both answered with the whole table: level count, current level, two
    // zeros, the levels low byte first, two zeros. A write of 00 02 20 03 sets level 2 to 800 and
    // also makes it the current one.
    case 0x12: {
        if (!read) {
            if (!payloadEndsAt(p, 4))
                return;
            const quint8 index = quint8(p[1]);
            if (index >= dpis.size())
                return refuse(QStringLiteral("DPI level out of range"));
            // A value of 0 selects the level and keeps its value.
            if (const quint16 dpi = emuLe16(p, 2))
                dpis[index] = dpi;
            dpiCurrent = index;
        } else if (!payloadEndsAt(p, 0)) {
            return;
        }
        QByteArray v;
        v.append(char(dpis.size()));
        v.append(char(dpiCurrent));
        v.append(QByteArray(2, '\0'));
        for (quint16 d : dpis)
            emuAppendLe16(v, d);
        v.append(QByteArray(2, '\0'));
        return answer(1, 6, 0x12, answerAccess, v);
    }
    case 0x0D:
        if (read) {
            if (!payloadEndsAt(p, 0))
                return;
            QByteArray v;
            v.append(char(rates.size()));
            v.append(char(rateCurrent));
            v.append(QByteArray(2, '\0'));
            for (quint16 r : rates)
                emuAppendLe16(v, r);
            // Five rates take 4 + 10 = 14 bytes, so two zeros are added. With more than six rates
            // the difference would be negative; the lower bound of 0 then adds nothing.
            v.append(QByteArray(std::max<qsizetype>(0, 16 - v.size()), '\0'));
            return answer(1, 6, 0x0D, 0x11, v);
        }
        if (!payloadEndsAt(p, 2))
            return;
        if (quint8(p[1]) >= rates.size())
            return refuse(QStringLiteral("rate index out of range"));
        rateCurrent = quint8(p[1]);
        return answer(1, 6, 0x0D, 0x14, QByteArray(1, '\0'));
    case 0x26: return single(lod, 1, 2);
    case 0x23: return single(wheelDirection, 0, 1);
    case 0x24: return single(wheelSpeed, 0, 255);
    case 0x27: return single(handMode, 0, 1);
    // The function number arrives as two 16-bit halves, low half first; 0 to 252 and 255 are
    // accepted. The payload 00 09 05 00 00 00 gives hardware index 9, position 5 in the arrays,
    // function 5. Clearing macroKeys takes the button off its macro, while the macro itself stays
    // stored.
    case 0x10: {
        if (read || !payloadEndsAt(p, 6))
            return refuse(QStringLiteral("key request refused"));
        const auto at = std::find(hardwareIndexes.begin(), hardwareIndexes.end(), quint8(p[1]));
        const quint32 fn = quint32(emuLe16(p, 2)) | quint32(emuLe16(p, 4)) << 16;
        if (at == hardwareIndexes.end() || p[0] != 0 || fn > 255 || fn == 253 || fn == 254)
            return refuse(QStringLiteral("key or function out of range"));
        functions[std::size_t(at - hardwareIndexes.begin())] = fn;
        macroKeys[std::size_t(at - hardwareIndexes.begin())] = false;
        return answer(1, 6, 0x10, 0x14, QByteArray(1, char(1)));
    }
    // Start and count are positions in hardwareIndexes, not hardware indexes: start 5 with count 2
    // reports the buttons 9 and 10. Each button takes six bytes: macro flag, hardware index, then
    // the function as two halves, low half first.
    case 0x14: {
        if (!read || !payloadEndsAt(p, 3))
            return refuse(QStringLiteral("button table request refused"));
        const int start = quint8(p[1]);
        const int count = quint8(p[2]);
        if (p[0] != 0 || count < 1 || start + count > 7)
            return refuse(QStringLiteral("button range out of range"));
        QByteArray v = p.left(3);
        for (int i = start; i < start + count; ++i) {
            v.append(char(macroKeys[std::size_t(i)] ? 1 : 0));
            v.append(char(hardwareIndexes[std::size_t(i)]));
            emuAppendLe16(v, quint16(functions[std::size_t(i)] & 0xFFFF));
            emuAppendLe16(v, quint16(functions[std::size_t(i)] >> 16));
        }
        return answer(1, 6, 0x14, 0x11, v);
    }
    // The word at bytes 2 and 3 chooses the half of the name: 0x000A the units 0-4 for reads and
    // writes, 0x002A the units 5-9 for a read, 0x0036 the same units for a write. Name units
    // travel high byte first, unlike the DPI and rate values.
    case 0x1C: {
        if (!payloadEndsAt(p, 14))
            return;
        const quint16 word = emuLe16(p, 2);
        if (p[0] != 0 || p[1] != 0)
            return refuse(QStringLiteral("name request refused"));
        if (read) {
            if (word != 0x000A && word != 0x002A)
                return refuse(QStringLiteral("name chunk out of range"));
            const int from = word == 0x000A ? 0 : 5;
            QByteArray v = p.left(4);
            for (int i = from; i < from + 5; ++i) {
                v.append(char(name[std::size_t(i)] >> 8));
                v.append(char(name[std::size_t(i)] & 0xFF));
            }
            return answer(1, 6, 0x1C, 0x11, v.leftJustified(18, '\0'));
        }
        std::array<quint16, 5> units{};
        for (int i = 0; i < 5; ++i)
            units[std::size_t(i)] = quint16(quint8(p[4 + 2 * i]) << 8 | quint8(p[5 + 2 * i]));
        if (word == 0x000A) {
            // The first half only waits here; name changes when the second half arrives, so a read
            // in between still gives the old name. Sending the first half again replaces the
            // waiting one, and a second half with none waiting is refused.
            m_nameHead = units;
        } else if (word == 0x0036 && m_nameHead) {
            name.fill(0);
            std::copy(m_nameHead->begin(), m_nameHead->end(), name.begin());
            std::copy(units.begin(), units.end(), name.begin() + 5);
            m_nameHead.reset();
        } else {
            return refuse(QStringLiteral("name chunk out of order"));
        }
        return answer(1, 6, 0x1C, 0x14, QByteArray(1, '\0'));
    }
    case 0x0F: return handleMacro(access, p);
    case 0x28: {
        // A read carries just the axis. A write carries the axis, the mask and six 16-bit values:
        // 1 + 1 + 12 = 14 bytes. The values are checked before anything is stored, so one bad
        // value leaves the axis as it was.
        const int expected = read ? 1 : 14;
        if (!payloadEndsAt(p, expected))
            return;
        const quint8 axis = quint8(p[0]);
        if (axis > 1)
            return refuse(QStringLiteral("axis out of range"));
        if (!read) {
            // Six values of 50-26000: a shorter write leaves zeros in their place.
            for (int i = 0; i < 6; ++i)
                if (const quint16 d = emuLe16(p, 2 + 2 * i); d < 50 || d > 26000)
                    return refuse(QStringLiteral("DPI out of range"));
            axisMasks[axis] = quint8(p[1]);
            for (int i = 0; i < 6; ++i)
                axisDpis[axis][size_t(i)] = emuLe16(p, 2 + 2 * i);
        }
        QByteArray v;
        v.append(char(axis));
        v.append(char(axisMasks[axis]));
        for (quint16 d : axisDpis[axis])
            emuAppendLe16(v, d);
        v.append(QByteArray(2, '\0'));
        return answer(1, 6, 0x28, answerAccess, v);
    }
    default: return refuse(QStringLiteral("unknown command"));
    }
}

void EmulatedMouse::resetSettings()
{
    // The factory's settings (as a new emulated mouse starts); macros stay.
    dpiCurrent = 0;
    dpis = {800, 1200, 1600, 2400, 3200, 6400};
    rateCurrent = 0;
    lod = 1;
    wheelSpeed = 3;
    wheelDirection = 0;
    handMode = 0;
    functions = {1, 2, 3, 5, 4, 255, 255};
    // No button runs a macro after this, although the macros are still stored and can be read.
    macroKeys = {};
    axisMasks = {0x3F, 0x3F};
    // Copies the levels assigned above, so this has to come after dpis has been reset.
    axisDpis = {dpis, dpis};
    name = {};
    ++resets;
}

// The first payload byte selects the step. Written macros gather in m_incoming and reach macros
// only with an accepted end packet, so an abandoned transfer leaves the stored macro untouched.
void EmulatedMouse::handleMacro(quint8 access, const QByteArray &p)
{
    const quint8 sub = quint8(p[0]);
    if (access == 0x01) {
        switch (sub) {
        case 0x01: {
            if (!payloadEndsAt(p, 3))
                return;
            const int index = quint8(p[2]);
            if (p[1] != 0x20 || index > 6)
                return refuse(QStringLiteral("macro index out of range"));
            const Macro &m = macros[std::size_t(index)];
            // The unit read (0x02) names no macro, so the index is remembered here. Before any
            // header has been read it is 0.
            m_readIndex = index;
            QByteArray v;
            v.append(char(1));
            v.append(char(m.maxUnits));
            v.append(char(index));
            emuAppendLe16(v, m.repeatCount);
            v.append(char(m.handle & 0xFF));
            v.append(char((m.handle >> 8) & 0xFF));
            v.append(char((m.handle >> 16) & 0xFF));
            v.append(char(0x20));
            v.append(char(m.period >> 8));
            v.append(char(m.period & 0xFF));
            return answer(1, 6, 0x0F, 0x11, v.leftJustified(14, '\0'));
        }
        case 0x04: {
            if (!payloadEndsAt(p, 3))
                return;
            const int index = quint8(p[1]);
            const int marker = quint8(p[2]);
            if (index > 6 || (marker != 0 && marker != 8 && marker != 16))
                return refuse(QStringLiteral("name chunk out of range"));
            QByteArray v = p.left(3);
            // The markers 0, 8 and 16 stand for the byte offsets 0, 10 and 20 of the 30-byte name,
            // for example 16 / 8 * 10 = 20.
            v += macros[std::size_t(index)].name.mid(marker / 8 * 10, 10);
            return answer(1, 6, 0x0F, 0x11, v);
        }
        case 0x02: {
            if (!payloadEndsAt(p, 5))
                return;
            const int start = quint8(p[3]);
            const int n = quint8(p[4]);
            const int limit = m_receiver ? 2 : 10;
            if (p[1] != 0 || p[2] != 0 || n < 1 || n > limit || start > 254)
                return refuse(QStringLiteral("unit range out of range"));
            // The units of the macro last read by its header.
            const QByteArray &units = macros[std::size_t(m_readIndex)].units;
            const int have = int(units.size() / 5);
            // A read past the end is answered with fewer units or none. Of 12 units, start 10 with
            // n 10 gives 2, and start 20 gives 0. The check on n above keeps the clamp's upper
            // bound at 1 or more.
            const int give = std::clamp(have - start, 0, n);
            QByteArray v = p.left(3);
            v.append(char(start));
            v.append(char(give));
            v += units.mid(start * 5, give * 5);
            return answer(1, 6, 0x0F, 0x11, v);
        }
        default: return refuse(QStringLiteral("unknown macro read"));
        }
    }
    switch (sub) {
    case 0x01: {
        if (!payloadEndsAt(p, 11))
            return;
        const int index = quint8(p[2]);
        if (index > 6 || quint8(p[8]) != 0x20)
            return refuse(QStringLiteral("macro header refused"));
        // Drops any macro still being written, but only after the header was accepted. Units are
        // allotted from the announced count, 15 zero bytes for 3 units, and the same number of
        // flags records which of them have arrived.
        m_incoming = Incoming{};
        m_incoming.index = index;
        Macro &m = m_incoming.macro;
        m.maxUnits = quint8(p[1]);
        m.repeatCount = emuLe16(p, 3);
        m.handle = quint32(quint8(p[5])) | quint32(quint8(p[6])) << 8 | quint32(quint8(p[7])) << 16;
        m.period = quint16(quint8(p[9]) << 8 | quint8(p[10]));
        m_incoming.units = QByteArray(m.maxUnits * 5, '\0');
        m_incoming.unitSeen = QList<bool>(m.maxUnits, false);
        break;
    }
    case 0x04: {
        if (!payloadEndsAt(p, 13))
            return;
        const int marker = quint8(p[2]);
        if (m_incoming.index < 0 || quint8(p[1]) != m_incoming.index || (marker != 0 && marker != 8 && marker != 16))
            return refuse(QStringLiteral("macro name refused"));
        // Replaces ten bytes with ten, so the name keeps its 30 bytes. The end packet does not ask
        // whether name chunks came; parts not sent stay zero.
        m_incoming.name.replace(marker / 8 * 10, 10, p.mid(3, 10));
        break;
    }
    case 0x02: {
        const int start = quint8(p[3]);
        const int n = quint8(p[4]);
        const int limit = m_receiver ? 2 : 10;
        // The length follows from the sender's n. For a large n it exceeds the 60 bytes and passes
        // this check, and the limit on n below then refuses the report.
        if (!payloadEndsAt(p, 5 + 5 * n))
            return;
        if (m_incoming.index < 0 || p[1] != 0 || p[2] != 0 || n < 1 || n > limit
            || start + n > m_incoming.macro.maxUnits)
            return refuse(QStringLiteral("macro units refused"));
        // Units may come in any order or more than once, since each goes to its own place: start 2
        // with n 2 fills the bytes 10 to 19.
        m_incoming.units.replace(start * 5, n * 5, p.mid(5, 5 * n));
        for (int i = start; i < start + n; ++i)
            m_incoming.unitSeen[i] = true;
        break;
    }
    case 0x03: {
        if (!payloadEndsAt(p, 5))
            return;
        // The checksum adds up all unit bytes and wraps at 65536. One unit of 01 02 03 04 05 gives
        // 15. A refused end packet keeps the gathered data, so missing units can still follow and
        // the end be sent again.
        quint16 sum = 0;
        for (char c : m_incoming.units)
            sum = quint16(sum + quint8(c));
        if (m_incoming.index < 0 || emuLe16(p, 1) != sum || quint8(p[3]) != m_incoming.macro.maxUnits
            || m_incoming.unitSeen.contains(false))
            return refuse(QStringLiteral("macro end refused"));
        Macro kept = m_incoming.macro;
        kept.name = m_incoming.name;
        kept.units = m_incoming.units;
        macros[std::size_t(m_incoming.index)] = kept;
        // The button at that position now runs the macro.
        macroKeys[std::size_t(m_incoming.index)] = true;
        // Back to index -1, so name, unit and end packets are refused until the next header.
        m_incoming = Incoming{};
        break;
    }
    default: return refuse(QStringLiteral("unknown macro write"));
    }
    // Reached by accepted steps only, since the refusals above return. The answer repeats the
    // step's number.
    answer(1, 6, 0x0F, 0x14, QByteArray(1, char(sub)));
}
