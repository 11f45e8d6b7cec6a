/*
 * Turns a macro into the mouse's packets, writes them to chosen buttons and reads macros back. A
 * write runs from macroPackets() through writeMacro() to the manager's paced queue; writeHeld()
 * adds a read-back for each button and, on failure, the put-back of what the button ran before. A
 * read is a chain of callbacks, header, then name, then units, since the header tells how many
 * units are due. Writer and reader share the encoding helpers, so a layout change must be made in
 * both directions. Generation counters drop answers that belong to an ended or replaced request.
 */
#include "models/mouse/MouseMacroTransfer.h"

#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/MouseDevice.h"
#include "keyboard/KeyCatalogue.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

#include <QHash>

#include <memory>

namespace {

using namespace MousePacket;

constexpr quint8 kMacroCommand = 0x0F;
constexpr quint8 kSubHeader = 0x01;
constexpr quint8 kSubUnits = 0x02;
constexpr quint8 kSubEnd = 0x03;
constexpr quint8 kSubName = 0x04;
// The name field is three chunks of 10 bytes. namePackets() loops exactly three times and
// readName() asks for kNameBytes in pieces of kNameChunk, so these two constants and that loop
// count must change together.
constexpr int kNameBytes = 30;
constexpr int kNameChunk = 10;
constexpr int kUnitSize = 5;

// The payload begins with its sub-command, which lands at byte 4 of the whole packet, after the
// four header bytes; MouseMacroLink::send() looks for it there.
QByteArray macroWritePacket(const QByteArray &payload)
{
    return makeMousePacket(header(kindMouse, 6, kMacroCommand, writeAccess), payload);
}

QByteArray macroReadPacket(const QByteArray &payload)
{
    return makeMousePacket(header(kindMouse, 6, kMacroCommand, readAccess), payload);
}

// Both byte orders occur within one packet, hence the flag: 0x012C goes out as 01 2C with
// `highFirst`, else as 2C 01.
void macroAppend16(QByteArray &out, quint16 v, bool highFirst)
{
    if (highFirst) {
        out.append(char(v >> 8));
        out.append(char(v & 0xFF));
    } else {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    }
}

// Strict parse: an empty text, a digit outside the base or a result above 65535 gives nullopt,
// never a partial number. "70000" in base 10 fails at its last digit.
std::optional<quint16> macroParseBase(const QString &digits, int base)
{
    QString t = digits;
    bool negative = false;
    if (t.startsWith(u'+') || t.startsWith(u'-')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    if (t.isEmpty())
        return std::nullopt;
    quint32 value = 0;
    for (QChar c : t) {
        int d = -1;
        if (c >= u'0' && c <= u'9')
            d = c.unicode() - u'0';
        else if (c >= u'a' && c <= u'f')
            d = c.unicode() - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            d = c.unicode() - u'A' + 10;
        if (d < 0 || d >= base)
            return std::nullopt;
        value = value * quint32(base) + quint32(d);
        // Checked after each digit, so `value` is at most 65535 before the next multiplication and
        // the 32-bit sum cannot wrap, however long the text is.
        if (value > 0xFFFF)
            return std::nullopt;
    }
    // The result is unsigned, so "-0" gives 0 while "-5" is refused.
    if (negative && value != 0)
        return std::nullopt;
    return quint16(value);
}

} // namespace

// --- Encoding ---------------------------------------------------------------------

int MacroConfigurationManager::unitsPerPacket(bool usb) { return usb ? 10 : 2; }

// Four units at index 2, repeat count 300, handle 3 and period 30 give the payload 01 04 02 2C 01
// 03 00 00 20 00 1E: repeat count low byte first, period high byte first. decodeHeader() reads
// these same positions.
QByteArray MacroConfigurationManager::headerPacket(const MacroHeader &h)
{
    QByteArray p;
    p.append(char(kSubHeader));
    p.append(char(h.maxUnits));
    p.append(char(h.index));
    macroAppend16(p, h.repeatCount, false);
    p.append(char(h.handle & 0xFF));
    p.append(char((h.handle >> 8) & 0xFF));
    p.append(char((h.handle >> 16) & 0xFF));
    p.append(char(0x20));
    macroAppend16(p, h.period, true);
    return macroWritePacket(p);
}

QList<QByteArray> MacroConfigurationManager::namePackets(const QString &name, quint8 index)
{
    // Cut first, then padded with zeros, so that there are exactly 30 bytes and each of the three
    // chunks is full even for a short or empty name.
    const QByteArray bytes = GlobalTool::stringToUTF16BEBytes(name).left(kNameBytes).leftJustified(kNameBytes, '\0');
    QList<QByteArray> out;
    for (int k = 0; k < 3; ++k) {
        QByteArray p;
        p.append(char(kSubName));
        p.append(char(index));
        // The marker counts in steps of 8 although a chunk holds 10 bytes: bytes 0, 10 and 20
        // travel under markers 0, 8 and 16. readName() computes the same markers, and the link
        // compares them with the answer's.
        p.append(char(k * 8));
        p += bytes.mid(k * kNameChunk, kNameChunk);
        out << macroWritePacket(p);
    }
    return out;
}

// A pressed consumer key 0x00E9 held for 30 ms becomes its kind with bit 3 set, then 00 E9 1E 00.
// The kind is masked to three bits so that it cannot reach the press flag.
QByteArray MacroConfigurationManager::encodeUnit(const MacroKeyUnit &u)
{
    QByteArray b;
    b.append(char((quint8(u.keyUsagePage) & 0x07) | (u.keyStatus ? 0x08 : 0)));
    // The value as the mouse reads it back (decodeUnit).
    if (u.keyUsagePage == KeyAttributeType::hidConsumer) {
        macroAppend16(b, u.keyHidValue, true);
    } else {
        b.append(char(u.keyHidValue & 0xFF));
        b.append('\0');
    }
    b.append(char(u.keyTime & 0xFF));
    b.append(char(u.keyTime >> 8));
    return b;
}

// Needs at least 5 bytes, as nothing is checked here; readUnits() passes slices of exactly that
// size. The kind must be decoded first, because it decides how bytes 1 and 2 are read.
MacroKeyUnit MacroConfigurationManager::decodeUnit(QByteArrayView b)
{
    MacroKeyUnit u;
    const quint8 b0 = quint8(b[0]);
    u.keyUsagePage = KeyAttributeType(b0 & 0x07);
    u.keyStatus = (b0 & 0x08) != 0;
    u.keyHidValue = u.keyUsagePage == KeyAttributeType::hidConsumer ? quint16(quint8(b[1]) << 8 | quint8(b[2]))
                                                                    : quint16(quint8(b[1]));
    u.keyTime = quint16(quint8(b[3]) | quint8(b[4]) << 8);
    return u;
}

// On USB 23 units give three packets, with starts 0, 10 and 20 and counts 10, 10 and 3. No units
// give no packet at all. The start travels in one byte, which holds because macroPackets() refuses
// more than 255 units.
QList<QByteArray> MacroConfigurationManager::unitPackets(const QList<MacroKeyUnit> &units, bool usb)
{
    const int per = unitsPerPacket(usb);
    QList<QByteArray> out;
    for (int start = 0; start < units.size(); start += per) {
        const int n = std::min(per, int(units.size()) - start);
        QByteArray p;
        p.append(char(kSubUnits));
        p.append(QByteArray(2, '\0'));
        p.append(char(start));
        p.append(char(n));
        for (int i = start; i < start + n; ++i)
            p += encodeUnit(units[i]);
        out << macroWritePacket(p);
    }
    return out;
}

// Sums the encoded bytes modulo 65536, so the result does not depend on how the units were split
// into packets. The cast to quint8 matters: where char is signed, a byte such as 0xE9 would
// otherwise be added as a negative number.
quint16 MacroConfigurationManager::unitChecksum(const QList<MacroKeyUnit> &units)
{
    quint16 sum = 0;
    for (const MacroKeyUnit &u : units)
        for (char c : encodeUnit(u))
            sum = quint16(sum + quint8(c));
    return sum;
}

QByteArray MacroConfigurationManager::endPacket(const QList<MacroKeyUnit> &units)
{
    QByteArray p;
    p.append(char(kSubEnd));
    macroAppend16(p, unitChecksum(units), false);
    p.append(char(units.size()));
    p.append('\0');
    return macroWritePacket(p);
}

// Decimal is tried first, so "010" is 10, while "0x1F" fails there at the x and is then read as
// 31. "0b11" gives 3 and "0o17" gives 15. The prefixes are case-sensitive: "0X1F" gives 0.
quint16 MacroConfigurationManager::parseUInt16(const QString &text)
{
    if (auto v = macroParseBase(text, 10))
        return *v;
    const std::pair<const char *, int> prefixes[] = {{"0x", 16}, {"0b", 2}, {"0o", 8}};
    for (const auto &[prefix, base] : prefixes)
        if (text.startsWith(QLatin1String(prefix)))
            return macroParseBase(text.mid(2), base).value_or(0);
    return 0;
}

// Both limits are checked before a packet is built, so a refused macro yields no partial list. The
// casts to one byte below depend on them. With 23 units the list has 8 packets on USB (header,
// three names, three groups, end) and 17 otherwise, as the groups then number 12.
std::expected<QList<QByteArray>, QString> MacroConfigurationManager::macroPackets(const MacroDataModel &macro,
                                                                                  int index, bool usb)
{
    const QList<MacroKeyUnit> units = PavlinMacroKeyModel::keyUnits(macro.pavlinDatas);
    if (units.size() > maxUnits)
        return std::unexpected(tooManyUnitsText());
    if (index < 0 || index > maxIndex)
        return std::unexpected(badIndexText());
    MacroHeader h;
    h.maxUnits = quint8(units.size());
    h.index = quint8(index);
    h.repeatCount = parseUInt16(macro.countForloop);
    h.handle = quint32(index) + 1;
    h.period = parseUInt16(macro.timeGap);
    QList<QByteArray> packets{headerPacket(h)};
    packets += namePackets(macro.name, quint8(index));
    packets += unitPackets(units, usb);
    packets << endPacket(units);
    return packets;
}

QString MacroConfigurationManager::otherUnitLabel(KeyAttributeType kind, quint16 value)
{
    if (kind == KeyAttributeType::hidConsumer) {
        static const QHash<quint16, QString> names{
            {0x00CD, QStringLiteral("播放/暂停")}, {0x00E2, QStringLiteral("静音")},
            {0x00B5, QStringLiteral("下一首")},    {0x00B6, QStringLiteral("上一首")},
            {0x00E9, QStringLiteral("音量增加")},  {0x00EA, QStringLiteral("音量减少")},
        };
        if (const auto it = names.constFind(value); it != names.constEnd())
            return *it;
    }
    const int digits = kind == KeyAttributeType::hidConsumer ? 4 : 2;
    // Padding widens a number but never cuts it: a consumer value 0x192 shows as "0x0192", a value
    // 5 of another kind as "0x05". Only the digits are put in upper case, as the prefix is added
    // afterwards.
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

QList<PavlinMacroKeyModel> MacroConfigurationManager::keyUnits(const QList<MacroKeyUnit> &units)
{
    QList<PavlinMacroKeyModel> steps;
    for (const MacroKeyUnit &u : units) {
        PavlinMacroKeyModel step;
        step.keyState = u.keyStatus ? PavlinKeyStatusEnum::KeyDown : PavlinKeyStatusEnum::KeyUp;
        // The range check comes before the cast to 8 bits; without it a value such as 0x0104 would
        // be taken for key 0x04.
        const auto key = u.keyUsagePage == KeyAttributeType::hidKeyboard && u.keyHidValue <= 0xFF
            ? keyConfigFromRaw(quint8(u.keyHidValue))
            : std::nullopt;
        if (key) {
            step.keyCode = quint8(u.keyHidValue);
            step.name = keyConfigLabel(*key);
        } else {
            // Kept as read: the editor shows its label and writes it back.
            step.keyAttribute = u.keyUsagePage;
            step.keyUsage = u.keyHidValue;
            step.name = otherUnitLabel(u.keyUsagePage, u.keyHidValue);
            if (u.keyUsagePage == KeyAttributeType::hidKeyboard) {
                // A keyboard value no key has stays a keyboard unit.
                step.keyAttribute = KeyAttributeType::hidKeyboard;
                step.keyCode = quint8(u.keyHidValue);
                step.keyUsage = 0;
            }
        }
        steps.append(step);
        steps.append(PavlinMacroKeyModel::delay(QString::number(u.keyTime)));
    }
    // The loop adds a delay after every key step, so two units first give key, delay, key, delay;
    // the last delay goes, and the time of the last unit with it.
    if (!steps.isEmpty() && steps.last().isDelay())
        steps.removeLast();
    return steps;
}

// --- Writer -------------------------------------------------------------------------

MouseMacroWriter &MouseMacroWriter::shared() { return of(&MouseManager::shared()); }

MouseMacroWriter &MouseMacroWriter::of(MouseManager *manager)
{
    // The writer is created with the manager as its parent, so the next call finds it here and Qt
    // deletes it together with the manager. Only direct children are searched, so a writer nested
    // deeper is not picked up.
    if (auto *w = manager->findChild<MouseMacroWriter *>(QString(), Qt::FindDirectChildrenOnly))
        return *w;
    return *new MouseMacroWriter(manager, manager);
}

MouseMacroWriter::MouseMacroWriter(MouseManager *manager, QObject *parent) : QObject(parent), m_manager(manager) {}

void MouseMacroWriter::writeMacro(const MacroDataModel &macro, int index, Done done)
{
    const bool usb = !m_manager || m_manager->connectionType() == ConnectionType::usb;
    auto packets = MacroConfigurationManager::macroPackets(macro, index, usb);
    // A refusal ends at once: `done` and the signal run before writeMacro() returns, and m_writing
    // is untouched. The macro's own error is reported ahead of a missing manager.
    if (!packets || !m_manager) {
        const QString why = packets ? MouseManager::noMouseText() : packets.error();
        debugLog() << "Mouse macro write refused: " + why;
        if (done)
            done(std::unexpected(why));
        emit writeEnded(index, false);
        return;
    }
    ++m_writing;
    QPointer<MouseMacroWriter> self(this);
    m_manager->sendPaced(*packets, MacroConfigurationManager::packetGapMs,
                         [self, index, done = std::move(done)](const MouseManager::Result<QByteArray> &r) {
                             const std::expected<void, QString> result =
                                 r ? std::expected<void, QString>{} : std::unexpected(r.error());
                             // The count drops before `done` runs, so a callback that asks
                             // isBusy() no longer finds this write counted. `self` is tested again
                             // before the signal because the callback may delete the writer;
                             // `done` itself runs even when the writer has gone.
                             if (self)
                                 --self->m_writing;
                             if (done)
                                 done(result);
                             if (self)
                                 emit self->writeEnded(index, result.has_value());
                         });
}

void MouseMacroWriter::writeHeld(const MacroDataModel &macro, const QList<int> &positions, int gapMs, Held ended,
                                 const QMap<int, Before> &before, bool allOrNothing)
{
    struct Ends {
        qsizetype left = 0;
        QString why;
        QList<int> notHeld;
        Held ended;
    };
    // Shared by all the callbacks, which outlive this call. `left` counts the positions still to
    // end, and an empty `why` stands for success, so each failure must leave a text in it.
    auto ends = std::make_shared<Ends>(Ends{positions.size(), {}, {}, std::move(ended)});
    if (positions.isEmpty()) {
        if (ends->ended)
            ends->ended(true, {});
        return;
    }
    QPointer<MouseMacroWriter> self(this);
    // Once every write has been read back: the buttons that do not hold the
    // macro (with `allOrNothing`, all of them) get their old state back
    // before the caller hears the failure.
    auto allEnded = [self, ends, positions, before, allOrNothing] {
        // With the writer gone nothing can be put back, so the caller only hears the outcome.
        if (ends->why.isEmpty() || !self) {
            if (ends->ended)
                ends->ended(ends->why.isEmpty(), ends->why);
            return;
        }
        QList<int> back;
        for (int p : allOrNothing ? positions : ends->notHeld)
            if (before.contains(p))
                back << p;
        // One more than the put-backs: held until each has been asked for.
        auto left = std::make_shared<qsizetype>(back.size() + 1);
        auto backEnded = [ends, left](bool ok) {
            if (!ok)
                debugLog() << "Mouse button not put back after a refused macro write";
            if (--*left == 0 && ends->ended)
                ends->ended(false, ends->why);
        };
        // With two put-backs the count starts at 3: each answer takes one and the call after the
        // loop takes the last. If putBack() ends at once, the caller still hears nothing before
        // the loop is through; with nothing to put back, that last call alone ends the job.
        for (int p : back)
            self->putBack(p, before.value(p), backEnded);
        backEnded(true);
    };
    auto oneEnded = [ends, allEnded](int position, bool held, const QString &why) {
        if (!held) {
            ends->notHeld << position;
            // Keeps the first failure and ignores later ones. An empty reason is replaced by a
            // text, as allEnded() would otherwise take the whole run for a success.
            if (ends->why.isEmpty())
                ends->why = why.isEmpty() ? notHeldText() : why;
        }
        if (--ends->left == 0)
            allEnded();
    };
    // Every write goes to the mouse addressed now, also those that wait.
    const std::shared_ptr<MouseDevice> to = m_manager ? m_manager->addressed() : nullptr;
    // All writes are scheduled now, not chained on each other's result: with a gap of 100 ms,
    // three positions start at 0, 100 and 200 ms, and a failed one does not stop the rest.
    for (qsizetype i = 0; i < positions.size(); ++i) {
        auto one = [self, macro, position = positions[i], oneEnded, to] {
            if (!self || !self->m_manager)
                return oneEnded(position, false, MouseManager::noMouseText());
            self->m_manager->addressing(to, [&] {
                self->writeOneHeld(macro, position,
                                   [position, oneEnded](bool held, const QString &why) { oneEnded(position, held, why); });
            });
        };
        if (i == 0)
            one();
        else
            Scheduler::instance()->schedule(int(i) * gapMs, one);
    }
}

void MouseMacroWriter::putBack(int position, const Before &before, std::function<void(bool)> done)
{
    // A macro takes precedence over the function, and goes through writeOneHeld(), so `done` hears
    // the read-back's verdict and not merely that packets were sent.
    if (before.macro) {
        writeOneHeld(*before.macro, position, [done](bool held, const QString &) { done(held); });
        return;
    }
    if (!m_manager)
        return done(false);
    // Macro positions and key indexes differ from position 5 on: 0-4 are used as they are, 5
    // becomes 9 and 6 becomes 10.
    m_manager->configureKey(quint8(position < 5 ? position : position + 4), before.function,
                            [done](const MouseManager::Result<bool> &r) { done(r && *r); });
}

// Writes, then reads the header and name back. The name and the unit count are taken beforehand,
// since the comparison happens in a later callback; the count comes from the same conversion
// macroPackets() uses, so the two numbers are comparable.
void MouseMacroWriter::writeOneHeld(const MacroDataModel &macro, int position, Held ended)
{
    const QString name = macro.name;
    const qsizetype units = PavlinMacroKeyModel::keyUnits(macro.pavlinDatas).size();
    QPointer<MouseMacroWriter> self(this);
    writeMacro(macro, position, [self, position, name, units, ended](const std::expected<void, QString> &r) {
        if (!self)
            return;
        if (!r)
            return ended(false, r.error());
        // Each write reads its button back with a reader of its own, so a
        // second write's check never replaces the first one's.
        auto *checker = new MouseMacroReadManager(self->m_manager, self);
        checker->readMacroHead(quint8(position), [checker, name, units, ended](const MouseMacroReadManager::Result &back) {
            // Deleted later rather than here, because this callback is called from the checker's
            // own code, which is still on the stack.
            checker->deleteLater();
            const bool held = back && back->name == name && back->header.maxUnits == units;
            if (!held)
                debugLog() << QStringLiteral("Mouse macro not held after its write: ") + name;
            ended(held, held ? QString() : notHeldText());
        });
    });
}

// --- Read link ------------------------------------------------------------------------

MouseMacroLink::MouseMacroLink(MouseManager *manager, QObject *parent)
    : ConfigTransferLink(parent), m_manager(manager)
{
}

// Returns false, without a signal, if no request can be made. Otherwise what was asked is noted
// from the packet itself, and the answer ends in `answered` with the bare bytes or in `failed`.
bool MouseMacroLink::send(Request, const QByteArray &packet)
{
    if (!m_manager || !m_manager->hasMouse() || packet.size() < 7)
        return false;
    const quint64 generation = ++m_generation;
    const bool name = quint8(packet[4]) == kSubName;
    const quint8 asked = name ? quint8(packet[6]) : quint8(packet[7]); // marker, or start
    const int askedUnits = name ? 0 : quint8(packet[8]);
    m_manager->request(packet, MouseManager::answerFor(packet, name ? 7 : 9),
                       [this, generation, name, asked, askedUnits](const MouseManager::Result<QByteArray> &r) {
                           if (generation != m_generation)
                               return; // released
                           if (!r) {
                               emit failed(r.error() == MouseManager::shortAnswerText()
                                               ? (name ? badNameText() : badUnitsText())
                                               : r.error());
                               return;
                           }
                           const QByteArray &p = *r;
                           if (name) {
                               // The marker ties the answer to its chunk; without this check a
                               // chunk could be put at the wrong place in the name.
                               if (quint8(p[2]) != asked)
                                   return emit failed(badNameText());
                               // A chunk that came short is filled with zeros to its 10 bytes, so
                               // the following chunks keep their offsets.
                               return emit answered(p.mid(3, kNameChunk).leftJustified(kNameChunk, '\0'));
                           }
                           // Fewer units than asked for are accepted, none or more are not. For a
                           // request of 10 from unit 20, an answer announcing 3 needs 20 bytes and
                           // passes on 15. The size check must come before the bytes are taken, as
                           // mid() would silently return fewer.
                           const int start = quint8(p[3]);
                           const int n = quint8(p[4]);
                           if (start != asked || n == 0 || n > askedUnits || start + n > 255
                               || p.size() < 5 + n * kUnitSize)
                               return emit failed(badUnitsText());
                           emit answered(p.mid(5, n * kUnitSize));
                       });
    return true;
}

// The request is not withdrawn from the manager; its answer just no longer matches the generation
// and is dropped on arrival.
void MouseMacroLink::release() { ++m_generation; }

// --- Reader ---------------------------------------------------------------------------

MouseMacroReadManager &MouseMacroReadManager::shared()
{
    static MouseMacroReadManager *instance = new MouseMacroReadManager(&MouseManager::shared());
    return *instance;
}

MouseMacroReadManager::MouseMacroReadManager(MouseManager *manager, QObject *parent)
    : QObject(parent), m_manager(manager), m_link(manager)
{
    // The transfer keeps using this link, so m_link must stay declared before m_transfer: members
    // are destroyed in reverse order, and the link then outlives the transfer.
    m_transfer.setLink(&m_link);
}

MacroHeader MouseMacroReadManager::decodeHeader(const QByteArray &p)
{
    MacroHeader h;
    h.maxUnits = quint8(p[1]);
    h.index = quint8(p[2]);
    h.repeatCount = quint16(quint8(p[3]) | quint8(p[4]) << 8);
    // The mask leaves out bit 5 of byte 8, so the 0x20 that headerPacket() writes there adds
    // nothing and a handle of 3 reads back as 3.
    h.handle = quint32(quint8(p[5])) | quint32(quint8(p[6])) << 8 | quint32(quint8(p[7])) << 16
        | quint32(quint8(p[8]) & 0x1F) << 24;
    h.period = quint16(quint8(p[9]) << 8 | quint8(p[10]));
    return h;
}

void MouseMacroReadManager::readMacroHead(quint8 index, Done done) { start(index, std::move(done), true); }

void MouseMacroReadManager::readMacro(quint8 index, Done done) { start(index, std::move(done), false); }

// One read at a time. A running one is failed first, while m_done still holds its callback;
// storing the new callback before that would lose the old caller's answer. With no manager the new
// read fails before this call returns.
void MouseMacroReadManager::start(quint8 index, Done done, bool headOnly)
{
    if (m_done)
        fail(replacedText());
    m_headOnly = headOnly;
    m_done = std::move(done);
    m_data = MacroData{};
    const quint64 generation = ++m_generation;
    if (!m_manager) {
        fail(MouseManager::noMouseText());
        return;
    }
    const QByteArray packet = macroReadPacket(QByteArray(1, char(kSubHeader)) + char(0x20) + char(index));
    m_manager->request(packet, MouseManager::answerFor(packet, 14),
                       [this, generation](const MouseManager::Result<QByteArray> &r) {
                           if (generation != m_generation)
                               return;
                           if (!r) {
                               fail(r.error() == MouseManager::shortAnswerText() ? badHeaderText() : r.error());
                               return;
                           }
                           m_data.header = decodeHeader(*r);
                           readName();
                       });
}

void MouseMacroReadManager::readName()
{
    // Taken from the decoded header answer, so this step can only follow decodeHeader().
    const quint8 index = m_data.header.index;
    ChunkedTransferFraming f;
    f.chunkSize = kNameChunk;
    f.readRequest = [index](quint32 offset, quint16, quint32) {
        return macroReadPacket(QByteArray(1, char(kSubName)) + char(index) + char(offset / kNameChunk * 8));
    };
    f.answerTimeoutMs = 2 * MouseManager::answerTimeoutMs;
    m_transfer.setFraming(f);
    const quint64 generation = m_generation;
    m_transfer.read(kNameBytes, [this, generation](const ChunkedTransfer::ReadResult &r) {
        if (generation != m_generation)
            return;
        if (!r)
            return fail(r.error());
        m_data.name = GlobalTool::stringFromUTF16BEBytes(*r);
        // A head read ends here with an empty unit list; header.maxUnits still gives the count,
        // which is what writeOneHeld() compares.
        if (m_headOnly)
            return finish();
        readUnits();
    });
}

void MouseMacroReadManager::readUnits()
{
    const bool usb = !m_manager || m_manager->connectionType() == ConnectionType::usb;
    const int per = MacroConfigurationManager::unitsPerPacket(usb);
    // Every request asks for a whole group, the last one too; units past
    // the macro's count are dropped by the engine (a longer answer gives
    // only the bytes due).
    auto unitsRequest = [per](quint32 start) {
        return macroReadPacket(QByteArray(1, char(kSubUnits)) + QByteArray(2, '\0') + char(start) + char(per));
    };
    // Handled apart because the read below would have a length of zero bytes.
    if (m_data.header.maxUnits == 0) {
        // A macro without units still takes its one units request; its
        // answer ends the read, whatever it announces.
        if (!m_manager)
            return fail(MouseManager::noMouseText());
        const quint64 generation = m_generation;
        const QByteArray packet = unitsRequest(0);
        m_manager->request(packet, MouseManager::answerFor(packet, 9),
                           [this, generation](const MouseManager::Result<QByteArray> &r) {
                               if (generation != m_generation)
                                   return;
                               if (!r)
                                   return fail(r.error() == MouseManager::shortAnswerText()
                                                   ? MouseMacroLink::badUnitsText()
                                                   : r.error());
                               finish();
                           });
        return;
    }
    ChunkedTransferFraming f;
    f.chunkSize = per * kUnitSize;
    f.continueShortAnswers = true;
    // The transfer counts in bytes, the mouse in units: offset 50 asks from unit 10. The division
    // is exact because the link passes on whole units of 5 bytes, also when an answer is short.
    f.readRequest = [unitsRequest](quint32 offset, quint16, quint32) { return unitsRequest(offset / kUnitSize); };
    f.answerTimeoutMs = 2 * MouseManager::answerTimeoutMs;
    m_transfer.setFraming(f);
    const quint64 generation = m_generation;
    m_transfer.read(quint32(m_data.header.maxUnits) * kUnitSize, [this, generation](const ChunkedTransfer::ReadResult &r) {
        if (generation != m_generation)
            return;
        if (!r)
            return fail(r.error());
        // Only whole units are decoded, so decodeUnit() always gets its 5 bytes: 115 bytes give 23
        // units.
        for (qsizetype at = 0; at + kUnitSize <= r->size(); at += kUnitSize)
            m_data.units.append(MacroConfigurationManager::decodeUnit(QByteArrayView(*r).sliced(at, kUnitSize)));
        finish();
    });
}

// The generation moves on before the transfer is cancelled, so any callback the cancelling sets
// off is ignored. m_done is emptied before the caller is told: isReading() is then already false,
// and the callback may start another read without being replaced by this one's end.
void MouseMacroReadManager::fail(const QString &reason)
{
    ++m_generation;
    m_transfer.cancel();
    Done done = std::move(m_done);
    m_done = nullptr;
    debugLog() << "Mouse macro read failed: " + reason;
    if (done)
        done(std::unexpected(Error{QStringLiteral("MacroRead"), -1, reason}));
}

void MouseMacroReadManager::finish()
{
    ++m_generation;
    Done done = std::move(m_done);
    m_done = nullptr;
    // The call builds a result holding its own copy of m_data, so a callback that starts the next
    // read, which resets m_data, keeps the macro it was given.
    if (done)
        done(m_data);
}
