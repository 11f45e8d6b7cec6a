/*
 * Emulates the mouse as a feature-report device with two modes, application and bootloader. A
 * set-feature report is checked, logged and dispatched by mode, and the handler leaves one
 * prepared answer that get-feature reads then return. Application commands work on the profiles
 * and mappings, bootloader commands on a byte array standing for the flash. A mode switch drops
 * the pending answer and re-enumerates under the other identity. Public switches and counters let
 * a caller force refusals, busy reads, shortened answers or lost flash writes.
 */
#include "models/quessa_mouse/emulator/EmulatedQuessaMouse.h"

#include "emulator/DeviceEmulators.h"

namespace {

constexpr quint8 quessaEmuOk = 0xA1;
constexpr quint8 quessaEmuFail = 0xA2;
constexpr quint8 quessaEmuUnsupported = 0xA3;

// Type is the high byte and id the low one: type 01 with id 81 gives 0x0181. In the application
// commands, bit 7 of the id marks a read.
quint16 quessaEmuKey(quint8 type, quint8 id) { return quint16(type << 8 | id); }

HidDeviceInfo quessaEmuInfo(bool boot)
{
    HidDeviceInfo info = DeviceEmulators::makerDevice(boot ? EmulatedQuessaMouse::bootProductId
                                                           : EmulatedQuessaMouse::appProductId,
                                                      boot ? QStringLiteral("Kestrune Quessa Mouse Boot")
                                                           : QStringLiteral("Kestrune Quessa Mouse"));
    // The bootloader has no input report; the mouse sends 64-byte ones.
    info.reportSize = boot ? 0 : 64;
    return info;
}

} // namespace

QByteArray EmulatedQuessaMouse::defaultDpiTable()
{
    QByteArray t;
    // Each value becomes four hex digits written twice: 800 is 0x0320 and gives 03 20 03 20. Six
    // values of four bytes make the 24 bytes that the table commands 0x0101 and 0x0181 carry.
    for (quint16 v : {800, 1200, 1600, 2400, 3200, 6400})
        t += QByteArray::fromHex(QByteArray::number(v, 16).rightJustified(4, '0').repeated(2));
    return t;
}

EmulatedQuessaMouse::EmulatedQuessaMouse(bool inBootloader, int flashSize, QObject *parent)
    : EmulatedQuessaMouse(quessaEmuInfo(false), quessaEmuInfo(true), inBootloader, flashSize, parent)
{
}

// The flash starts filled with FF, the erased state that programming in handleBoot() requires.
EmulatedQuessaMouse::EmulatedQuessaMouse(const HidDeviceInfo &app, const HidDeviceInfo &boot, bool inBootloader,
                                         int flashSize, QObject *parent)
    : EmulatedDevice(inBootloader ? boot : app, parent), m_appInfo(app), m_bootInfo(boot), m_boot(inBootloader),
      m_flash(flashSize, char(0xFF))
{
    setFeatureTraffic(true);
    for (int i = 0; i < 4; ++i)
        profiles << Profile{};
}

EmulatedQuessaMouse::Profile *EmulatedQuessaMouse::profileAt(quint8 p)
{
    // An index past the last profile gives null, which the handlers turn into a failure answer.
    return p < profiles.size() ? &profiles[p] : nullptr;
}

void EmulatedQuessaMouse::notify(quint8 kind, const QByteArray &values)
{
    // Four header bytes come first, the last of them the kind, then the values, with zeros up to
    // 64 bytes.
    QByteArray report = QByteArray::fromHex("810004");
    report.append(char(kind));
    report += values;
    reply(report.leftJustified(64, '\0'));
}

void EmulatedQuessaMouse::restartInto(bool bootloader)
{
    m_boot = bootloader;
    // An answer prepared before the restart must not be readable afterwards, so get-feature
    // returns nothing until a new command is answered.
    m_answer.reset();
    reenumerate(bootloader ? m_bootInfo : m_appInfo, reenumerateMs);
}

void EmulatedQuessaMouse::setSerialNumber(const QString &serial)
{
    m_appInfo.serialNumber = serial;
    // In the bootloader only the stored application identity changes; the new serial shows after
    // the restart into the application.
    if (!m_boot)
        setInfo(m_appInfo);
}

// Builds the 64-byte answer: status at 0, data length at 3, type at 4, id at 5, data from 6. That
// leaves 58 bytes for data. An entry in shortAnswers cuts the data first, so the length byte
// counts the shortened data.
void EmulatedQuessaMouse::answer(quint8 status, quint8 type, quint8 id, const QByteArray &payload, int)
{
    const auto cut = shortAnswers.constFind(quessaEmuKey(type, id));
    const QByteArray data = cut == shortAnswers.constEnd() ? payload : payload.left(*cut);
    QByteArray a(6, '\0');
    a[0] = char(status);
    a[3] = char(data.size());
    a[4] = char(type);
    a[5] = char(id);
    a += data;
    m_answer = a.leftJustified(64, '\0', true);
}

std::optional<QByteArray> EmulatedQuessaMouse::handleGetFeature(quint8 reportId, int length)
{
    // A read must ask for report 0 and at least 65 bytes, the report id plus the 64-byte answer.
    if (reportId != 0 || length < 65 || !m_answer)
        return std::nullopt;
    // A busy read carries A0 with the type and id of the waiting answer but no data. With
    // busyReads at 2, the third read gets the real answer, which then stays readable until the
    // next set-feature report or a restart.
    if (busyReads > 0) {
        --busyReads;
        QByteArray busy(64, '\0');
        busy[0] = char(0xA0);
        busy[4] = m_answer->at(4);
        busy[5] = m_answer->at(5);
        return QByteArray(1, '\0') + busy;
    }
    return QByteArray(1, '\0') + *m_answer;
}

void EmulatedQuessaMouse::handleSetFeature(const QByteArray &report)
{
    // Cleared before the checks, so a malformed report can't leave the previous command's answer
    // to be taken for its own.
    m_answer.reset();
    // Report id 0 and exactly the 64 packet bytes.
    if (report.size() != 65 || report.at(0) != '\0')
        return;
    const QByteArray packet = report.mid(1);
    // Packets of the right size are logged even if their first two bytes are wrong; m_commands
    // below takes only those that pass that test as well.
    m_packets << packet;
    if (packet.at(0) != '\0' || packet.at(1) != '\0')
        return;
    const quint8 group = quint8(packet.at(2)), declared = quint8(packet.at(3));
    const quint8 type = quint8(packet.at(4)), id = quint8(packet.at(5));
    m_current = quessaEmuKey(type, id);
    m_commands << m_current;
    const QByteArray payload = packet.mid(6);
    // A listed command fails on every request. Both this test and the next one precede the choice
    // of mode, so they also cover bootloader commands.
    if (failCommands.contains(m_current))
        return answer(quessaEmuFail, type, id, {});
    // The list holds one flag per coming request and loses its front entry here: {false, true}
    // lets the first request through and refuses the second.
    if (auto it = refusals.find(m_current); it != refusals.end() && !it->isEmpty() && it->takeFirst())
        return answer(quessaEmuFail, type, id, {});
    if (m_boot)
        return handleBoot(declared, type, id, payload);
    handleApp(group, declared, type, id, payload);
}

std::optional<quint32> EmulatedQuessaMouse::requestKind(const QByteArray &report) const
{
    if (report.size() != 65 || report.at(0) != '\0' || report.at(1) != '\0' || report.at(2) != '\0')
        return std::nullopt;
    // The report still has its id byte in front, so type and id sit at 5 and 6 instead of 4 and 5.
    return quessaEmuKey(quint8(report.at(5)), quint8(report.at(6)));
}

// Bit 7 of the command id is clear for writes: 0x0101 changes state, 0x0181 doesn't.
bool EmulatedQuessaMouse::changesState(quint32 kind) const { return (kind & 0x80) == 0; }

bool EmulatedQuessaMouse::refuseRequest(const QByteArray &report)
{
    // This test also proves the report is 65 bytes long, which the reads of bytes 5 and 6 below
    // rely on.
    if (!requestKind(report))
        return false;
    answer(quessaEmuFail, quint8(report.at(5)), quint8(report.at(6)), {});
    return true;
}

// Accepts a payload only if the declared length is exactly the expected one and the bytes after it
// are zero. A value written past the declared length therefore fails instead of being ignored.
bool EmulatedQuessaMouse::payloadFits(quint8 declared, const QByteArray &payload, int length)
{
    if (declared != length)
        return false;
    for (qsizetype i = length; i < payload.size(); ++i)
        if (payload.at(i) != '\0')
            return false;
    return true;
}

void EmulatedQuessaMouse::handleApp(quint8 group, quint8 declared, quint8 type, quint8 id, const QByteArray &payload)
{
    const auto fail = [&] { answer(quessaEmuFail, type, id, {}); };
    const auto fits = [&](int length) { return payloadFits(declared, payload, length); };
    const auto b = [&](qsizetype i) { return quint8(payload.at(i)); };
    const auto ok = [&](const QByteArray &data = {}) { answer(quessaEmuOk, type, id, data); };
    const auto bytes = [](std::initializer_list<int> list) {
        QByteArray out;
        for (int v : list)
            out.append(char(v));
        return out;
    };

    const quint16 key = quessaEmuKey(type, id);
    const bool settingsGroup = type <= 0x02;
    // Types 00 to 02 belong to group 00, types 03 and 04 to group 02. A wrong group or a higher
    // type is answered as unsupported, not as a failure.
    if ((settingsGroup && group != 0x00) || ((type == 0x03 || type == 0x04) && group != 0x02) || type > 0x04)
        return answer(quessaEmuUnsupported, type, id, {});

    // Commands carrying one byte of profile and one value.
    struct ByteSetting {
        quint16 key;
        quint8 Profile::*field;
    };
    // One row serves two commands: 0x0100 writes the polling byte, and the same key with 0x80
    // added, 0x0180, reads it. Values are stored as sent, with no range check.
    static const ByteSetting byteSettings[] = {
        {0x0023, &Profile::leftRight}, {0x0100, &Profile::polling},   {0x0108, &Profile::lod},
        {0x0104, &Profile::angleSnap}, {0x0109, &Profile::motionSync}, {0x010A, &Profile::ripple},
        {0x010B, &Profile::hpMode},    {0x010D, &Profile::xyFlag},
    };
    for (const ByteSetting &s : byteSettings) {
        if (key == 0x010D || key == 0x018D)
            if (!supportsXYFlag)
                return answer(quessaEmuUnsupported, type, id, {});
        if (key == s.key) {
            // The length is tested before the profile byte is used, and a wrong length and an
            // unknown profile end in the same failure.
            Profile *p = fits(2) ? profileAt(b(0)) : nullptr;
            if (!p)
                return fail();
            p->*s.field = b(1);
            return ok();
        }
        if (key == (s.key | 0x80)) {
            Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
            if (!p)
                return fail();
            return ok(bytes({b(0), p->*s.field}));
        }
    }

    if (type == 0x04)
        return handleMacro(declared, id, payload);
    switch (key) {
    case 0x0000: // mode switch
        if (!fits(1) || b(0) != 0xB0)
            return fail();
        ++m_enters;
        // The restart clears the answer, so the host sees the device leave instead of an
        // acknowledgement.
        return restartInto(true); // restarts: no answer
    case 0x0003:
        if (!fits(1) || b(0) > 1)
            return fail();
        chargingIndicator = b(0) != 0;
        return ok();
    case 0x0004:
        if (!fits(1) || b(0) > 100)
            return fail();
        lowBattery = b(0);
        return ok();
    case 0x0084:
        return fits(1) ? ok(bytes({lowBattery})) : fail();
    case 0x0007:
    case 0x0008: {
        // The value is 16 bits, high byte first: 01 2C stores 300. The id chooses between the two
        // fields.
        Profile *p = fits(3) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        (id == 0x07 ? p->sleep : p->debounce) = quint16(b(1) << 8 | b(2));
        return ok();
    }
    case 0x0087:
    case 0x0088: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        const quint16 v = id == 0x87 ? p->sleep : p->debounce;
        return ok(bytes({b(0), v >> 8, v & 0xFF}));
    }
    case 0x000D: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        *p = Profile{};
        // The high byte of a mapping key is the profile. keys() returns a separate list, so
        // removing entries inside the loop doesn't disturb it. Removed mappings read as their
        // defaults again in 0x0380.
        for (quint16 k : mappings.keys())
            if ((k >> 8) == b(0))
                mappings.remove(k);
        return ok();
    }
    case 0x008E: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        QByteArray name;
        // The name goes out as UTF-16, low byte first, and the length before it counts bytes:
        // three characters give 6.
        for (QChar c : p->name) {
            name.append(char(c.unicode() & 0xFF));
            name.append(char(c.unicode() >> 8));
        }
        return ok(bytes({b(0), int(name.size())}) + name);
    }
    case 0x0022: {
        Profile *p = fits(3) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        p->scrollSpeed = b(1);
        p->scrollDirection = b(2);
        return ok();
    }
    case 0x00A2: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        return p ? ok(bytes({b(0), p->scrollSpeed, p->scrollDirection})) : fail();
    }
    case 0x0081:
        return fits(6) ? ok(version) : fail();
    case 0x0083:
        return fits(2) ? ok(bytes({charging ? 1 : 0, batteryPercent})) : fail();
    case 0x0085:
        return fits(1) ? ok(bytes({activeProfile})) : fail();
    case 0x0086:
        // The answer is the highest profile index, so four profiles give 3.
        return fits(1) ? ok(bytes({int(profiles.size()) - 1})) : fail();
    case 0x0101: {
        // 26 is the profile byte, the stage count of 6 and the 24 table bytes.
        Profile *p = fits(26) && b(1) == 6 ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        if (!ignoreDpiWrites)
            p->dpiTable = payload.mid(2, 24);
        // The echo returns the stored table, so with ignoreDpiWrites set it shows the old values
        // and not the ones just sent.
        return echoDpiTable ? ok(payload.left(2) + p->dpiTable) : ok();
    }
    case 0x0181: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        return p ? ok(bytes({b(0), 6}) + p->dpiTable) : fail();
    }
    case 0x0102: {
        // Stages count from 1 to 6; 0 is refused.
        Profile *p = fits(2) && b(1) >= 1 && b(1) <= 6 ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        p->activeStage = b(1);
        return ok();
    }
    case 0x0182: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        return p ? ok(bytes({b(0), p->activeStage})) : fail();
    }
    case 0x0201: {
        Profile *p = fits(19) ? profileAt(b(0)) : nullptr;
        if (!p)
            return fail();
        p->colors = payload.mid(1, 18);
        return ok();
    }
    case 0x0281: {
        Profile *p = fits(1) ? profileAt(b(0)) : nullptr;
        return p ? ok(bytes({b(0)}) + p->colors) : fail();
    }
    case 0x0300: {
        const int count = b(4);
        // Five bytes precede the parameters and the payload has 58, so at most 53 parameters fit.
        // The upper limit is tested first, then the declared length must match the count.
        if (count > 53 || !fits(5 + count) || !profileAt(b(0)) || b(2) != 0)
            return fail();
        // Stored as the function byte followed by the parameters; the count isn't kept, since the
        // read derives it from the size.
        mappings.insert(quint16(b(0) << 8 | b(1)), bytes({b(3)}) + payload.mid(5, count));
        return ok();
    }
    case 0x0380: {
        if ((!fits(8) && !fits(5)) || !profileAt(b(0)))
            return fail();
        // While the counter lasts, the answer is the profile byte alone, without the mapping.
        if (mappingEchoes > 0) {
            --mappingEchoes;
            return ok(bytes({b(0)}));
        }
        // A control without a stored mapping reads as function 1 with its own number as the
        // parameter: control 3 of profile 0 gives 00 03 00 01 01 03.
        const QByteArray m = mappings.value(quint16(b(0) << 8 | b(1)), bytes({1, b(1)}));
        return ok(bytes({b(0), b(1), 0, quint8(m.at(0)), int(m.size() - 1)}) + m.mid(1));
    }
    default:
        return answer(quessaEmuUnsupported, type, id, {});
    }
}

void EmulatedQuessaMouse::handleBoot(quint8 declared, quint8 type, quint8 id, const QByteArray &payload)
{
    const auto fail = [&] { answer(quessaEmuFail, type, id, {}); };
    const auto zerosFrom = [&](qsizetype from) {
        for (qsizetype i = from; i < payload.size(); ++i)
            if (payload.at(i) != '\0')
                return false;
        return true;
    };
    // The address is taken from payload bytes 1 to 4, high byte first; byte 0 holds the block
    // length.
    const auto address = [&] {
        return quint32(quint8(payload.at(1))) << 24 | quint32(quint8(payload.at(2))) << 16
               | quint32(quint8(payload.at(3))) << 8 | quint32(quint8(payload.at(4)));
    };
    // Where [address, address + n) lies in the flash, or -1.
    const auto inFlash = [&](quint32 at, int n) -> qsizetype {
        // The lower bound is tested first because the subtraction would wrap below it. The sums
        // are 64-bit, so an address near the top of the 32-bit range can't wrap back into the
        // flash.
        if (at < flashBase || quint64(at) - flashBase + quint64(n) > quint64(m_flash.size()))
            return -1;
        return qsizetype(at - flashBase);
    };
    if (type != 0xB0)
        return answer(quessaEmuUnsupported, type, id, {});
    switch (id) {
    case 0x80:
        if (declared != 6 || !zerosFrom(0))
            return fail();
        return answer(quessaEmuOk, type, id, QByteArray::fromHex("424C01000000"));
    case 0x01:
        if (declared != 8 || !zerosFrom(0))
            return fail();
        m_flash.fill(char(0xFF));
        ++m_flashChanges;
        return answer(quessaEmuOk, type, id, {});
    case 0x02: {
        const int n = quint8(payload.at(0));
        if (n == 0 || n > 32 || declared != 5 + n || !zerosFrom(5 + n))
            return fail();
        const qsizetype at = inFlash(address(), n);
        if (at < 0)
            return fail();
        // The whole block is checked before a byte is written, so a refused block leaves the flash
        // unchanged. Writing the same block twice fails too, unless its data is all FF.
        for (int k = 0; k < n; ++k)
            if (quint8(m_flash.at(at + k)) != 0xFF)
                return fail(); // onto flash that is not erased
        // The write is acknowledged but not stored, so the loss shows only when the block is read
        // back.
        if (dropProgramWrites > 0) {
            --dropProgramWrites;
            return answer(quessaEmuOk, type, id, {});
        }
        m_flash.replace(at, n, payload.mid(5, n));
        ++m_flashChanges;
        return answer(quessaEmuOk, type, id, {});
    }
    case 0x83: {
        const int n = quint8(payload.at(0));
        // The declared length may be n alone or n plus the five bytes of length and address: for
        // 32 bytes, 32 or 37.
        if (n == 0 || n > 32 || (declared != n && declared != n + 5) || !zerosFrom(5))
            return fail();
        const qsizetype at = inFlash(address(), n);
        if (at < 0)
            return fail();
        const QByteArray data = m_flash.mid(at, n);
        if (!verifyWithPrefix)
            return answer(quessaEmuOk, type, id, data);
        // With the prefix, the answer repeats the length and address of the request before the
        // data, so a block of 32 answers with 37 bytes.
        return answer(quessaEmuOk, type, id, payload.left(5) + data);
    }
    case 0x04:
        if (declared != 1 || quint8(payload.at(0)) != 0xB0 || !zerosFrom(1))
            return fail();
        // As with the switch into the bootloader, the restart itself is the only response.
        return restartInto(false); // restarts: no answer
    default:
        return answer(quessaEmuUnsupported, type, id, {});
    }
}

namespace {

const bool registeredEmulatedQuessaMouse = [] {
    DeviceEmulators::add(QStringLiteral("quessa-mouse"),
                         QStringLiteral("QuessaMouse on USB (feature reports), two macros on it"), [] {
                             auto mouse = std::make_unique<EmulatedQuessaMouse>(false);
                             mouse->putSampleMacros();
                             return mouse;
                         });
    DeviceEmulators::add(QStringLiteral("quessa-mouse-boot"), QStringLiteral("QuessaMouse in its bootloader"),
                         [] { return std::make_unique<EmulatedQuessaMouse>(true); });
    return true;
}();

} // namespace
