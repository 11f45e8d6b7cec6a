/*
 * Reads, writes and unassigns keyboard macros, and keeps the macro store, the held profile and
 * macroArrs in step with what the keyboard confirmed. An operation passes begin(), which claims
 * m_busy and fixes the keyboard, and ends through finisher(), which gives the claim back. Local
 * state changes after an acknowledgement; when the keyboard gives no answer, settle() reads the
 * key's entry back and decides from that. A macro lives in a flash sector of its own, and a key's
 * profile entry points to it by offset. The encoder and the parser share one record layout and
 * have to change together.
 */
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "device/KeyboardHeld.h"

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyAssignmentNames.h"
#include "keyboard/KeyboardConfigLink.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "keyboard/KeyboardEnums.h"
#include "macro/MacroDataManager.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"
#include "platform/Logging.h"

#include <QSet>

namespace {

constexpr quint8 kReadFlash = 0x07, kWriteFlash = 0x06;
constexpr quint8 kWriteEntry = 0x01, kReadEntry = 0x02;
constexpr int kNameBytes = 32;
constexpr MacroDeviceType kPavlinMacroStore = MacroDeviceType::PavlinKb;

// The initialiser does the work: it hands the record encoder to PavlinMacroDataUpdate during
// static initialisation, and the bool merely carries the call.
const bool encoderRegistered = [] {
    PavlinMacroDataUpdate::setEncoder(&PavlinMacroManager::encodeMacroRecord);
    return true;
}();

// Each character's low 16 bits of its first code point, high byte first,
// zero-filled to 32 bytes.
QByteArray pavlinNameBytes(const QString &name)
{
    // "A" becomes 00 41, and 16 characters fill the 32 bytes. Nothing is cut here: 17 characters
    // would give 34 bytes and shift each field behind the name, so the length has to be bounded
    // beforehand, as refusalOf() does for saveMacro().
    ByteWriter w;
    for (char32_t c : name.toUcs4()) {
        w.u8(quint8(c >> 8));
        w.u8(quint8(c));
    }
    QByteArray out = w.result();
    if (out.size() < kNameBytes)
        out.append(kNameBytes - out.size(), '\0');
    return out;
}

QString nameFromBytes(QByteArrayView bytes)
{
    QString out;
    // Reads two bytes at a time, high byte first, up to the first zero unit or the end; an odd
    // last byte is ignored.
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = char16_t(quint8(bytes[i]) << 8 | quint8(bytes[i + 1]));
        if (unit == 0)
            break;
        out.append(QChar(unit));
    }
    return out;
}

std::optional<KeyConfig> keyOfIndex(int key) { return KeyNames::keyAtMatrixIndex(key); }

// Stores `m` under `storedName`, adding it when the store has no such macro.
void storeMacro(const QString &storedName, const MacroDataModel &m)
{
    auto &store = MacroDataManager::shared();
    if (!store.updateMacro(storedName, m, kPavlinMacroStore))
        store.addMacro(m, kPavlinMacroStore);
}

// Returns a copy of the first stored macro with this name, so changes to it reach the store only
// through storeMacro().
std::optional<MacroDataModel> storedMacro(const QString &name)
{
    for (const MacroDataModel &m : MacroDataManager::shared().macros(kPavlinMacroStore))
        if (m.name == name)
            return m;
    return std::nullopt;
}

} // namespace

PavlinMacroManager::PavlinMacroManager(DeviceHub *hub, QObject *parent)
    : QObject(parent), m_hub(hub), m_channel(hub), m_transport(hub)
{
    Q_UNUSED(encoderRegistered);
}

// Looks for an existing manager among the hub's direct children and otherwise makes one that the
// hub owns. Callers with the same hub therefore share one m_busy, which is what keeps their
// operations apart.
PavlinMacroManager *PavlinMacroManager::of(DeviceHub *hub)
{
    if (!hub)
        return nullptr;
    if (auto *found = hub->findChild<PavlinMacroManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new PavlinMacroManager(hub, hub);
}

PavlinMacroManager::~PavlinMacroManager()
{
    // Cleared only when it still points here; another manager may have been made the shared one
    // since.
    if (KeyboardMacroListManager::shared() == this)
        KeyboardMacroListManager::setShared(nullptr);
}

// --- Records ---------------------------------------------------------------------

QByteArray PavlinMacroManager::encodeMacroRecord(const MacroDataModel &macro, const MacroLoopSettings &loop,
                                                 quint8 key)
{
    // The byte holds the run count, with 0 standing for repeatNub. A multi count of 5 is written
    // as 5, while 300 or text that is no number becomes 0. Since parseMacroRecord() sees just this
    // byte, a multi count of 1 comes back as single.
    quint8 repeat = 1;
    switch (loop.doCountType) {
    case MacroExecuteEnum::single:
        repeat = 1;
        break;
    case MacroExecuteEnum::repeatNub:
        repeat = 0;
        break;
    case MacroExecuteEnum::multi: {
        const auto n = parseSignedDecimal(loop.countForloop);
        repeat = n && *n >= 0 && *n <= 255 ? quint8(*n) : 0;
        break;
    }
    }
    // With isMove set the key list is written as it stands; otherwise the target key is added at
    // its end. refusalOf() counts that extra key in the same way.
    QList<quint8> keys = macro.macroKeyCode;
    if (!macro.isMove)
        keys.append(key);
    // Layout by byte: flag 0-3, key 4, name 5-36, zero 37, step count 38-39, gap 40-41, repeat 42,
    // zero 43, then the key list from 44, zero-filled up to headerSize. Steps start at headerSize
    // only while the key list fits in front of it.
    ByteWriter w;
    w.u32(macroFlag);
    w.u8(key);
    w.bytes(pavlinNameBytes(macro.name));
    w.u8(0);
    w.u16(quint16(macro.pavlinDatas.size()));
    w.u16(delayTextToU16(loop.timeGap));
    w.u8(repeat);
    w.u8(0);
    for (quint8 k : keys)
        w.u8(k);
    if (w.result().size() < headerSize)
        w.zeros(headerSize - w.result().size());
    // Each step takes four bytes: state, key code and a 16-bit value. A delay leaves the code zero
    // and takes its value from the step's name text; a key step leaves the value zero.
    for (const PavlinMacroKeyModel &s : macro.pavlinDatas) {
        w.u8(quint8(s.keyState));
        if (s.isDelay()) {
            w.u8(0);
            w.u16(delayTextToU16(s.name));
        } else {
            w.u8(s.keyCode);
            w.u16(0);
        }
    }
    return w.result();
}

// The count sits at bytes 38-39, so 40 bytes are enough. readNext() needs it from the first, short
// read to know how much of the record is left.
std::optional<quint16> PavlinMacroManager::stepCountOf(QByteArrayView header)
{
    if (header.size() < 40)
        return std::nullopt;
    ByteReader r(header.sliced(38, 2));
    return r.u16();
}

// Undoes encodeMacroRecord(), apart from the key list behind byte 43: macroKeyCode receives just
// the key from byte 4. A record of headerSize bytes alone is valid input and gives a macro without
// steps, which is how readKeyBack() uses it.
std::optional<MacroDataModel> PavlinMacroManager::parseMacroRecord(const QByteArray &record, quint32 mapping)
{
    if (record.size() < headerSize)
        return std::nullopt;
    ByteReader r(record);
    const quint32 flag = r.u32();
    const quint8 keyByte = r.u8();
    const QByteArray name = r.bytes(kNameBytes);
    r.u8();
    r.u16(); // steps: those present are decoded
    const quint16 interval = r.u16();
    const quint8 repeatCount = r.u8();
    MacroDataModel m;
    m.name = nameFromBytes(name);
    m.macroKeyCode = {keyByte};
    // A wrong flag does not fail the parse; it yields a macro that is not open, and callers judge
    // by that.
    m.isOpen = flag == macroFlag;
    m.timeGap = QString::number(interval);
    m.countForloop = QString::number(repeatCount);
    m.doCountType = repeatCount == 0   ? MacroExecuteEnum::repeatNub
                    : repeatCount == 1 ? MacroExecuteEnum::single
                                       : MacroExecuteEnum::multi;
    m.mapping = mapping;
    // Walks whole four-byte steps, so a cut-off last step is dropped. With 10 bytes behind the
    // header, two steps are decoded and two bytes are left over.
    for (qsizetype i = headerSize; i + 4 <= record.size(); i += 4) {
        const quint8 status = quint8(record[i]);
        const quint8 code = quint8(record[i + 1]);
        if (status == 1 || status == 2) {
            const auto key = keyConfigFromRaw(code);
            const QString label = key ? keyInfoForIndex(*key).label : QString();
            // A code without a known label is skipped, as is an unknown status, so pavlinDatas can
            // be shorter than the count in the header.
            if (label.isEmpty())
                continue;
            m.pavlinDatas.append({PavlinKeyStatusEnum(status), code, 0, label});
        } else if (status == 3) {
            const quint16 ms = ByteReader(QByteArrayView(record).sliced(i + 2, 2)).u16();
            PavlinMacroKeyModel s = PavlinMacroKeyModel::delay(QString::number(ms));
            s.timer = ms;
            m.pavlinDatas.append(s);
        }
    }
    return m;
}

namespace {
// A key assignment the keyboard acknowledged: while its own profile is the
// one edited, the profile as last read from it takes the assignment too, so
// that the macros read back from that profile's entries include it.
void keyboardProfileAssigned(DeviceHub *hub, int key, quint32 mapping, bool macro)
{
    KSaveKeyData &data = KSaveKeyData::shared();
    if (!data.isNeedSync)
        return;
    for (KeyboardMapping &e : KeyboardHeld::shownProfile(hub).keyboardMappings)
        if (e.keyCode == quint32(key)) {
            e.mapping = macro ? mapping : 0;
            e.mappingType = macro ? quint32(KeyboardMappingType::mappingMacro) : 0;
        }
}
} // namespace

// Gives the start of the lowest sector that neither an open stored macro nor a macro entry of the
// two profiles uses. With sectors 0, 1 and 3 taken the result is 2 * sectorSize. Nothing is
// reserved: a second call before the first macro is recorded gives the same offset.
quint32 PavlinMacroManager::nextFreeMacroOffset(DeviceHub *hub)
{
    QSet<quint32> used;
    // Closed macros are passed over because their mapping is reset to 0, which would otherwise
    // hold sector 0 for good.
    for (const MacroDataModel &m : MacroDataManager::shared().macros(kPavlinMacroStore))
        if (m.isOpen && m.mapping >= 0)
            used.insert(quint32(m.mapping) / sectorSize);
    const KSaveKeyData &data = KSaveKeyData::shared();
    const KeyboardMappingInfo &read = KeyboardHeld::shownProfile(hub);
    // Entries are counted as well as stored macros, since a key may run a record that the local
    // store does not know. Dividing by sectorSize makes an offset inside a sector block the whole
    // of it.
    for (const KeyboardMappingInfo *profile : {&read, &data.currentPavlinKbConfig})
        for (const KeyboardMapping &e : profile->keyboardMappings)
            if (e.mappingType == quint32(KeyboardMappingType::mappingMacro))
                used.insert(e.mapping / sectorSize);
    quint32 sector = 0;
    while (used.contains(sector))
        ++sector;
    const quint32 offset = sector * sectorSize;
    debugLog() << "宏offset = " + QString::number(offset);
    return offset;
}

// Gives the reason a macro cannot be written, or nothing when it can. The bounds protect the fixed
// record layout: an overlong name or key list would push the fields and steps behind it out of
// place.
std::optional<QString> PavlinMacroManager::refusalOf(const MacroDataModel &macro, int key)
{
    if (key < 0 || key > maxKeyIndex)
        return badKeyText();
    if (macro.pavlinDatas.size() > maxSteps)
        return tooLargeText();
    // size() counts UTF-16 units and the encoder writes two bytes per code point, so the name
    // never encodes to more than two bytes for each unit counted here.
    if (macro.name.size() > maxNameUnits)
        return nameTooLongText();
    if (macro.macroKeyCode.size() + (macro.isMove ? 0 : 1) > maxListedKeys)
        return tooManyKeysText();
    return std::nullopt;
}

// --- Operations ------------------------------------------------------------------


bool PavlinMacroManager::begin(const KeyboardTarget &keyboard, const Completion &completion)
{
    // On false the completion has already been told why, and the caller just returns. On true the
    // caller owes exactly one end through finisher(); without it m_busy stays set and each later
    // operation is refused as busy.
    if (m_busy) {
        if (completion)
            completion(false, busyText());
        return false;
    }
    if (!keyboard.device()) {
        if (completion)
            completion(false, keyboard.isTaken() ? KeyboardConfigLink::deviceLostText() : ChunkedTransfer::noDeviceText());
        return false;
    }
    m_busy = true;
    // Kept for the whole operation, so follow-up reads and the writer's transport go to the same
    // keyboard whatever is shown meanwhile.
    m_keyboard = keyboard;
    m_transport.address(keyboard);
    return true;
}

PavlinMacroManager::Completion PavlinMacroManager::finisher(Completion completion)
{
    QPointer<PavlinMacroManager> self(this);
    return [self, completion](bool ok, const QString &error) {
        // m_busy is released before the completion runs, so the completion may start the next
        // operation straight away.
        if (self)
            self->m_busy = false;
        if (!ok)
            debugLog() << "宏操作失败: " + error;
        if (completion)
            completion(ok, error);
    };
}

void PavlinMacroManager::readMacros(const KeyboardTarget &keyboard, Completion completion)
{
    // Emptied before any check, so the list is also empty after a refused read. A profile without
    // macro entries ends as success without touching the keyboard.
    macroArrs.clear();
    QList<KeyboardMapping> entries;
    for (const KeyboardMapping &e : KeyboardHeld::shownProfile(m_hub).keyboardMappings)
        if (e.mappingType == quint32(KeyboardMappingType::mappingMacro))
            entries.append(e);
    if (entries.isEmpty()) {
        if (completion)
            completion(true, {});
        return;
    }
    if (!begin(keyboard, completion))
        return;
    readNext(entries, finisher(std::move(completion)));
}

// Handles one entry, then calls itself with the rest from the read's completion, so the records
// are read one after another. The first failed read ends the run with its error, and the macros
// collected until then stay in macroArrs.
void PavlinMacroManager::readNext(QList<KeyboardMapping> entries, Completion done)
{
    if (entries.isEmpty())
        return done(true, {});
    const KeyboardMapping entry = entries.takeFirst();
    QPointer<PavlinMacroManager> self(this);
    const auto headerFraming = PavlinKeyboardChannel::framing(kReadFlash, kWriteFlash, entry.mapping);
    const bool sent = m_channel.read(m_keyboard, headerFraming, headerReadLength, [self, entry, entries, done](
                                                                          const ChunkedTransfer::ReadResult &head) {
        if (!self)
            return;
        if (!head)
            return done(false, head.error());
        const quint16 steps = stepCountOf(*head).value_or(0);
        // The count sets the length of the next read, so a value outside 1 to maxSteps is not
        // followed. That entry is passed over and the others are still read; a header too short to
        // hold a count is treated as 0.
        if (steps == 0 || steps > maxSteps) {
            debugLog() << QStringLiteral("跳过宏记录 %1: %2 步").arg(entry.mapping).arg(steps);
            return self->readNext(entries, done);
        }
        // The rest of the record, every step included.
        const quint32 rest = quint32(headerSize + 4 * steps - headerReadLength);
        // Continues exactly where the first read stopped, so that header and tail can be joined
        // into one record. For 3 steps both reads together cover headerSize + 12 bytes.
        const auto framing =
            PavlinKeyboardChannel::framing(kReadFlash, kWriteFlash, entry.mapping + quint32(headerReadLength));
        const QByteArray header = *head;
        // The channel is free again once its completion runs.
        const bool more = self->m_channel.read(self->m_keyboard, framing, rest, [self, header, entry, entries,
                                                               done](const ChunkedTransfer::ReadResult &tail) {
            if (!self)
                return;
            if (!tail)
                return done(false, tail.error());
            debugLog() << "读取宏数据完成 " + QString::number(entry.keyCode);
            if (const auto m = parseMacroRecord(header + *tail, entry.mapping))
                self->macroArrs.append(*m);
            self->readNext(entries, done);
        });
        if (!more)
            done(false, ChunkedTransfer::noDeviceText());
    });
    if (!sent)
        done(false, ChunkedTransfer::noDeviceText());
}

void PavlinMacroManager::saveMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, const QString &name,
                                   int key, Completion completion)
{
    // Checked before begin(), so a refused macro never claims m_busy.
    if (const auto refused = refusalOf(macro, key)) {
        if (completion)
            completion(false, *refused);
        return;
    }
    if (!begin(keyboard, completion))
        return;
    Completion done = finisher(std::move(completion));
    // Chosen after begin(): with one operation at a time, no other write of this manager can be
    // given the same sector before saved() records this one.
    const quint32 offset = nextFreeMacroOffset(m_hub);
    const KData &k = KData::shared();
    // The gap comes from the macro itself, the count type and count from the shared KData.
    const MacroLoopSettings loop{k.doCountType, macro.timeGap, k.countForloop};
    auto *writer = new PavlinMacroDataUpdate(&m_transport, macro, loop, quint8(key), this);
    // A record past one sector would run into the next, which may hold another macro. Ending
    // through done() also gives m_busy back.
    if (writer->macroData().size() > qsizetype(sectorSize)) {
        writer->deleteLater();
        return done(false, tooLargeText());
    }
    m_writer = writer;
    QPointer<PavlinMacroManager> self(this);
    writer->write(offset, [self, writer, macro, name, key, offset, done](bool ok, const QString &error) {
        writer->deleteLater();
        if (!self)
            return;
        if (ok) {
            self->saved(macro, name, key, offset);
            return done(true, {});
        }
        // Unanswered is not refused: what the keyboard holds decides.
        if (error != ChunkedTransfer::noAnswerText())
            return done(false, error);
        self->settle(key, Transfer::Bind, macro, name, {}, done);
    });
}

// Records a macro the keyboard now holds. A given name is the one it is stored under, so an entry
// can be replaced by a macro with a new name; with an empty name the macro's own name is used and
// macroArrs is updated too.
void PavlinMacroManager::saved(const MacroDataModel &macro, const QString &name, int key, quint32 offset)
{
    if (const auto k = keyOfIndex(key))
        KeyClass::shared().macroKeyValue.insert(*k, QStringLiteral("macro"));
    keyboardProfileAssigned(m_hub, key, offset, true);
    MacroDataModel saved = macro;
    saved.isOpen = true;
    saved.mapping = offset;
    // The key may be listed already when a macro is written to the same key again; it is not added
    // twice.
    if (!saved.macroKeyCode.contains(quint8(key)))
        saved.macroKeyCode.append(quint8(key));
    storeMacro(name.isEmpty() ? macro.name : name, saved);
    if (name.isEmpty()) {
        macroArrs.removeIf([&saved](const MacroDataModel &held) { return held.name == saved.name; });
        macroArrs.append(saved);
    }
    // Called last, so a listener finds the store, the profile and macroArrs already updated.
    if (handleMacroComplete)
        handleMacroComplete();
}

// Counterpart of saved() for a key that runs no macro any more. What happens to the macro itself
// differs between releasing and clearing, so the caller passes it in as applied.
void PavlinMacroManager::unbound(int key, const std::function<void()> &applied)
{
    if (const auto k = keyOfIndex(key))
        KeyClass::shared().macroKeyValue.remove(*k);
    keyboardProfileAssigned(m_hub, key, 0, false);
    if (applied)
        applied();
    if (handleMacroComplete)
        handleMacroComplete();
}

// Reads the key's profile entry and, if it is a macro, the header of the record it points to. An
// entry of another type is a success with no record. A failed read is reported as the keyboard's
// loss if it has gone, otherwise as an unknown outcome.
void PavlinMacroManager::readKeyBack(int key, std::function<void(const std::expected<KeyBack, QString> &)> done)
{
    QPointer<PavlinMacroManager> self(this);
    const auto failed = [self, done] {
        const bool gone = !self || !self->m_keyboard.device();
        done(std::unexpected(gone ? KeyboardConfigLink::deviceLostText() : unknownText()));
    };
    const auto entryFraming = PavlinKeyboardChannel::framing(kReadEntry, kWriteEntry, entryOffset(key));
    const bool sent = m_channel.read(m_keyboard, entryFraming, KeyboardMapping::size, [self, key, done, failed](
                                                                          const ChunkedTransfer::ReadResult &r) {
        if (!self)
            return;
        if (!r)
            return failed();
        const auto entry = KeyboardMapping::fromBytes(*r);
        if (!entry)
            return failed();
        // The keyboard's record holds the entry as read.
        if (PavlinKBDevice *device = self->m_keyboard.device())
            for (KeyboardMapping &e : KeyboardHeld::recordOf(device).keyboardMappings)
                if (e.keyCode == quint32(key)) {
                    e.mapping = entry->mapping;
                    e.mappingType = entry->mappingType;
                }
        KeyBack back{*entry, std::nullopt};
        if (entry->mappingType != quint32(KeyboardMappingType::mappingMacro))
            return done(back);
        // The record the key runs: its header names the macro.
        const auto framing = PavlinKeyboardChannel::framing(kReadFlash, kWriteFlash, entry->mapping);
        const bool more = self->m_channel.read(self->m_keyboard, framing, headerSize, [self, back, done, failed](
                                                                            const ChunkedTransfer::ReadResult &head) {
            if (!self)
                return;
            if (!head)
                return failed();
            KeyBack withRecord = back;
            withRecord.record = parseMacroRecord(*head, back.entry.mapping);
            done(withRecord);
        });
        if (!more)
            failed();
    });
    if (!sent)
        failed();
}

// Decides an unanswered transfer from the keyboard's own state and sends nothing again. The macro
// and name matter for Bind only; the other two transfers need just the key and applied.
void PavlinMacroManager::settle(int key, Transfer transfer, const MacroDataModel &macro, const QString &name,
                                const std::function<void()> &applied, const Completion &done)
{
    QPointer<PavlinMacroManager> self(this);
    readKeyBack(key, [self, key, transfer, macro, name, applied, done](const std::expected<KeyBack, QString> &back) {
        if (!self)
            return;
        if (!back)
            return done(false, back.error());
        const bool runsMacro = back->entry.mappingType == quint32(KeyboardMappingType::mappingMacro);
        if (transfer == Transfer::Bind) {
            // All four must hold: the key runs a macro, its header parsed, the flag is set and the
            // name matches. The steps are not compared, since only the header was read.
            const bool held = runsMacro && back->record && back->record->isOpen && back->record->name == macro.name;
            if (!held)
                return done(false, notTakenText());
            // Takes the offset found in the entry, which is where the key really points.
            self->saved(macro, name, key, back->entry.mapping);
            return done(true, {});
        }
        // For Unbind and Delete, a key that still runs any macro means the request did not take
        // effect.
        if (runsMacro)
            return done(false, notTakenText());
        self->unbound(key, applied);
        done(true, {});
    });
}

void PavlinMacroManager::readBack(const KeyboardTarget &keyboard, const MacroDataModel &macro, int key,
                                  Transfer transfer, Completion completion)
{
    if (key < 0 || key > maxKeyIndex) {
        if (completion)
            completion(false, badKeyText());
        return;
    }
    if (!begin(keyboard, completion))
        return;
    // Bind leaves this empty, because settle() ends it through saved(). The other two get the same
    // follow-up as releaseKeyMacro() without a name and clearKeyMacro() without keepMacro.
    std::function<void()> applied;
    if (transfer == Transfer::Unbind)
        applied = releaseApplied(macro, {}, key);
    else if (transfer == Transfer::Delete)
        applied = clearApplied(macro, false, key);
    settle(key, transfer, macro, {}, applied, finisher(std::move(completion)));
}

// Writes a zero mapping and type to the key; begin() must have succeeded first. An error reply
// leaves local state as it was, while a missing answer goes to settle(), since the keyboard may
// have taken the change.
void PavlinMacroManager::unbind(int key, std::function<void()> applied, Completion done)
{
    QPointer<PavlinMacroManager> self(this);
    const bool sent = m_channel.request(m_keyboard, PavlinMacroDataUpdate::keyAssignmentPacket(quint8(key), 0, 0),
                                        [self, key, applied, done](const ChunkedTransfer::WriteResult &r) {
                                            if (!self)
                                                return;
                                            if (r) {
                                                self->unbound(key, applied);
                                                return done(true, {});
                                            }
                                            if (r.error() != ChunkedTransfer::noAnswerText())
                                                return done(false, r.error());
                                            self->settle(key, Transfer::Unbind, {}, {}, applied, done);
                                        });
    if (!sent)
        done(false, ChunkedTransfer::noDeviceText());
}

bool PavlinMacroManager::beginUnbind(const KeyboardTarget &keyboard, int key, const Completion &completion)
{
    // Tested before begin(), so that a bad key leaves m_busy untouched.
    if (key < 0 || key > maxKeyIndex) {
        if (completion)
            completion(false, badKeyText());
        return false;
    }
    if (!begin(keyboard, completion))
        return false;
    nextFreeMacroOffset(m_hub); // logged with every write
    return true;
}

void PavlinMacroManager::releaseKeyMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro,
                                         const QString &name, int key, Completion completion)
{
    if (!beginUnbind(keyboard, key, completion))
        return;
    unbind(key, releaseApplied(macro, name, key), finisher(std::move(completion)));
}

// Builds the step that takes one key off one macro and keeps the macro in the store. It runs after
// the keyboard's answer, so it holds copies and looks the macro up again then, falling back to the
// copy it was given.
std::function<void()> PavlinMacroManager::releaseApplied(const MacroDataModel &macro, const QString &name, int key)
{
    QPointer<PavlinMacroManager> self(this);
    const QString storedName = name.isEmpty() ? macro.name : name;
    return [self, macro, storedName, key] {
        MacroDataModel m = storedMacro(storedName).value_or(macro);
        // A macro on keys 4 and 7 that loses 7 stays open with 4 and keeps its sector; losing 4 as
        // well closes it.
        m.macroKeyCode.removeAll(quint8(key));
        if (m.macroKeyCode.isEmpty()) {
            // No key runs it any more: its sector may be reused.
            m.isOpen = false;
            // The cleared isOpen is what frees the sector in nextFreeMacroOffset(); a mapping of 0
            // alone would read as sector 0.
            m.mapping = 0;
        }
        storeMacro(storedName, m);
        if (!self)
            return;
        for (MacroDataModel &held : self->macroArrs)
            if (held.name == storedName)
                held = m;
        // The keyboard's macros are those its keys run.
        self->macroArrs.removeIf([](const MacroDataModel &held) { return held.macroKeyCode.isEmpty(); });
    };
}

void PavlinMacroManager::clearKeyMacro(const KeyboardTarget &keyboard, const MacroDataModel &macro, bool keepMacro,
                                       int key, Completion completion)
{
    if (!beginUnbind(keyboard, key, completion))
        return;
    unbind(key, clearApplied(macro, keepMacro, key), finisher(std::move(completion)));
}

// Builds the step for clearing a key. Without keepMacro the given macro leaves the store
// altogether; with it, each stored macro that lists the key loses that key, whatever its name,
// unlike releaseApplied(), which changes one named macro.
std::function<void()> PavlinMacroManager::clearApplied(const MacroDataModel &macro, bool keepMacro, int key)
{
    QPointer<PavlinMacroManager> self(this);
    return [self, macro, keepMacro, key] {
        // Drops every listed macro that includes the key, even one that other keys run too. The
        // store is updated even if the manager has gone.
        if (self)
            self->macroArrs.removeIf([key](const MacroDataModel &m) { return m.macroKeyCode.contains(quint8(key)); });
        auto &store = MacroDataManager::shared();
        if (!keepMacro) {
            store.removeMacro(macro, kPavlinMacroStore);
            return;
        }
        // m is a copy, so the shortened key list reaches the store through updateMacro().
        for (MacroDataModel m : store.macros(kPavlinMacroStore)) {
            if (!m.macroKeyCode.contains(quint8(key)))
                continue;
            m.macroKeyCode.removeAll(quint8(key));
            if (m.macroKeyCode.isEmpty()) {
                m.isOpen = false;
                m.mapping = 0;
            }
            store.updateMacro(m, kPavlinMacroStore);
        }
    };
}
