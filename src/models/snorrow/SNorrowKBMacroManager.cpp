/*
 * Moves macros between the local store and the keyboard's flash slots and keeps the key bindings
 * in step. User requests wait in m_userOps and run one at a time with key reports off; the work
 * itself goes through inOwnTurn, a transaction on the data manager, while m_busy refuses
 * overlapping work. A save writes the record before it binds the key, and a remove erases the slot
 * before it unbinds keys. Local copies change after the keyboard has acknowledged. An unanswered
 * step is settled by reading the keyboard; if that fails too, the plan stays in m_unknown for
 * readBack.
 */
#include "models/snorrow/SNorrowKBMacroManager.h"

#include <QSet>

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "models/snorrow/SNorrowKBPages.h"
#include "device/PavlinKBDevice.h"
#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "keyboard/views/KeyPanelRules.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "keyboard/KeyboardConfigLink.h"
#include "kit/Hud.h"
#include "platform/Localizer.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

constexpr auto kind = MacroDeviceType::SNorrowPavlinKb;
// Room for 16 characters of two bytes each.
constexpr int nameBytes = 32;
// Key bindings lie 12 bytes apart from this address on: key index 3 is at 40 + 36 = 76.
// keyBindingPacket and readEntries both compute it and must agree, or a check would read another
// key's entry.
constexpr quint32 keyBindingBase = 40;
constexpr int accessoryRecordSize = 64;
constexpr int accessoryBindingsAt = 16;

// The completion of one operation, called at most once.
std::function<void(bool)> once(std::function<void(bool)> done)
{
    // Copies of the returned function share this flag, so once one copy has run, the others do
    // nothing. A plain bool captured by value would be separate in each copy.
    auto called = std::make_shared<bool>(false);
    return [called, done = std::move(done)](bool ok) {
        if (*called)
            return;
        *called = true;
        if (done)
            done(ok);
    };
}

// Writes the name as big-endian 16-bit units, padded with zeros to nameBytes: "A1" becomes 00 41
// 00 31 and 28 zeros. The room is tested before each unit, so a long name is cut at a whole
// character, after 16 of them. Surrogates are left out and take up no room.
QByteArray encodeName(const QString &name)
{
    ByteWriter w;
    for (const QChar c : name) {
        if (w.result().size() >= nameBytes)
            break;
        if (c.isSurrogate())
            continue;
        w.u16be(c.unicode());
    }
    return w.result().leftJustified(nameBytes, '\0', true);
}

// Reads units up to the first 00 00 pair or the end of the field and keeps letters, digits,
// underscore and hyphen. Other characters are dropped, so "a b" comes back as "ab", and a name
// with nothing left becomes "Unknown".
QString decodeName(QByteArrayView bytes)
{
    QString name;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint8 high = quint8(bytes.at(i)), low = quint8(bytes.at(i + 1));
        if (high == 0 && low == 0)
            break;
        // A high byte from D8 to DF marks half of a surrogate pair, which is no character by
        // itself.
        if (high >= 0xD8 && high <= 0xDF)
            continue;
        const QChar c(char16_t(high << 8 | low));
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            name.append(c);
    }
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

// Whether the start of a slot, read back, holds the record of the macro
// `name`; nothing when the read failed.
std::optional<bool> recordNames(const ChunkedTransfer::ReadResult &head, const QString &name)
{
    // The name starts at byte 5, after the four flag bytes and a zero, so a head under 5 + 32 = 37
    // bytes cannot be judged. It counts as unread, which callers keep apart from a slot that holds
    // something else.
    if (!head || head->size() < 5 + nameBytes)
        return std::nullopt;
    return ByteReader(*head).u32() == SNorrowKBMacroManager::macroFlag
           && decodeName(QByteArrayView(*head).sliced(5, nameBytes)) == name;
}

// Text that is no number, zero and negative numbers give 0; a value beyond 32 bits is held at
// 0xFFFFFFFF.
quint32 decimal(const QString &text)
{
    const auto v = parseSignedDecimal(text);
    return v && *v > 0 ? quint32(std::min<qint64>(*v, 0xFFFFFFFF)) : 0;
}

// The selected keyboard key's HID usage: the first key of the catalogue
// that the 68-key layout puts at the firmware index.
std::optional<quint8> usageOfKeyIndex(int index, KeyLayoutTable layout)
{
    // Checked before the cast to MapKeyboardType. An index without a key gives nothing, which
    // resolves() turns into a refused operation.
    if (index < 0 || index >= int(MapKeyboardType::MAP_MAX))
        return std::nullopt;
    for (const KeyCatalogueEntry &e : keyCatalogue())
        if (keyLayoutInfo(layout, e.key).mapIndex == MapKeyboardType(index))
            return quint8(e.key);
    return std::nullopt;
}

} // namespace

SNorrowKBMacroManager *SNorrowKBMacroManager::of(SNorrowKBDataManager *data)
{
    return of(data, Family{});
}

// Two kinds of manager come from here: the hub's, a child of the data manager, and one for each
// keyboard owner, a child of that owner. Parenting ties the manager's life to its owner, and a
// second call finds the one made before.
SNorrowKBMacroManager *SNorrowKBMacroManager::of(SNorrowKBDataManager *data, const Family &family)
{
    if (!data)
        return nullptr;
    // Direct children only, so that a manager belonging to a keyboard owner deeper in the tree
    // would not be taken for the hub's.
    auto *hubs = data->findChild<SNorrowKBMacroManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!hubs)
        hubs = new SNorrowKBMacroManager(data, family, data, nullptr);
    QObject *owner = data->keyboardOwner();
    if (owner == data)
        return hubs;
    if (auto *found = existing(data))
        return found;
    // The family comes from the hub's manager and not from the argument. The family given when the
    // hub's manager is made therefore holds for the keyboards' managers as well, even when a later
    // call passes the default one.
    return new SNorrowKBMacroManager(data, hubs->m_family, owner, data->device());
}

SNorrowKBMacroManager *SNorrowKBMacroManager::existing(SNorrowKBDataManager *data)
{
    // The keyboard's own manager (the hub's one when no keyboard owns the
    // work under way), without making one.
    return data ? data->keyboardOwner()->findChild<SNorrowKBMacroManager *>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// A null keyboard makes the hub's manager. m_ownKeyboard keeps that choice apart from m_keyboard,
// and onOwnKeyboard and editsShownKeyboard branch on it.
SNorrowKBMacroManager::SNorrowKBMacroManager(SNorrowKBDataManager *data, const Family &family, QObject *owner,
                                             PavlinKBDevice *keyboard)
    : QObject(owner), m_data(data), m_family(family), m_keyboard(keyboard), m_ownKeyboard(keyboard != nullptr)
{
}

// Runs the work with the data manager turned to this manager's keyboard, or directly for the hub's
// manager. Callers pass lambdas that capture locals by reference and read results right after, so
// the work must have run by the time this returns.
void SNorrowKBMacroManager::onOwnKeyboard(const std::function<void()> &work)
{
    if (m_ownKeyboard && m_data)
        m_data->onKeyboard(m_keyboard, work);
    else
        work();
}

// Guards writes to the shared copies, currentPavlinKbConfig and quorlkeyData, which describe one
// keyboard at a time. If a manager for another keyboard wrote there, the page would show bindings
// that its keyboard does not have. Its own m_bindings is updated without this test.
bool SNorrowKBMacroManager::editsShownKeyboard() const
{
    if (!m_ownKeyboard)
        return true;
    // The keyboard whose function page edits the shared profile, while one
    // is open; else the keyboard shown.
    if (const std::shared_ptr<KeyboardTarget> edited = SNorrowKBPages::editedKeyboard().lock();
        edited && edited->isTaken())
        return m_keyboard && edited->device() == m_keyboard;
    return m_keyboard && m_data && KeyboardTarget::connectedOn(m_data->hub()).device() == m_keyboard;
}

SNorrowKBMacroManager::~SNorrowKBMacroManager()
{
    // The hub ends: no user operation is left unheard.
    QList<UserOperation> left = std::move(m_userOps);
    // The queue is emptied and the running flag dropped before a callback runs, so a callback that
    // looks at the manager finds nothing waiting. Operations whose context has gone are dropped
    // without a call.
    m_userOps.clear();
    m_userRunning = false;
    for (UserOperation &op : left)
        if (op.context && op.done)
            op.done(MacroEnd::refused, false);
}

// Takes the selection by value, so an operation that waits in the queue keeps the key it was asked
// for even if the user selects another. The keyboard key index is filled in for an accessory key
// too, because resolves() tests it in both cases.
SNorrowKBMacroManager::SelectedKey SNorrowKBMacroManager::selectedKey()
{
    const auto &[accessory, record, keyNumber, info] = KSaveKeyData::shared().quorlKeyInfo;
    Q_UNUSED(info);
    return {.keyIndex = KData::shared().keyCode, .accessory = accessory, .record = record, .keyNumber = keyNumber};
}

// Queues the operation and starts it if none is running. The step in `then` runs after the
// keyboard has taken the change and can still turn the result into a failure; `done` hears the
// final end if its context still lives.
void SNorrowKBMacroManager::runUserOperation(const MacroDataModel &model, MacroOperation operation,
                                             const QString &oldName, SelectedKey key, Then then, QObject *context,
                                             UserDone done)
{
    // hasContext stays true after the context has gone, which tells "the page was closed" from "no
    // page was given". endUserOperation shows a message for the first and stays silent for the
    // second.
    m_userOps.append({.model = model,
                      .operation = operation,
                      .oldName = oldName,
                      .key = key,
                      .then = std::move(then),
                      .context = context,
                      .hasContext = context != nullptr,
                      .done = std::move(done)});
    if (!m_userRunning)
        startUserOperation();
}

// Queues a read of what an unanswered operation left on the keyboard. It shares the queue with the
// changes, so it runs after those asked for earlier. No model or key is given, because the plan in
// m_unknown says what to read.
void SNorrowKBMacroManager::readAgain(QObject *context, UserDone done)
{
    UserOperation op;
    op.context = context;
    op.hasContext = context != nullptr;
    op.done = std::move(done);
    op.readBack = true;
    m_userOps.append(std::move(op));
    if (!m_userRunning)
        startUserOperation();
}

// Runs the operation at the head of the queue. It stays there while it runs, so the limit signal
// can mark it, and endUserOperation takes it off.
void SNorrowKBMacroManager::startUserOperation()
{
    if (m_userOps.isEmpty())
        return;
    m_userRunning = true;
    bool connected = false;
    onOwnKeyboard([this, &connected] { connected = m_data && m_data->isConnected(); });
    // Ending the operation here also starts the next one, so with no connection the whole queue is
    // refused one by one.
    if (!connected)
        return endUserOperation(MacroEnd::refused);
    QPointer<SNorrowKBMacroManager> self(this);
    // Every slot taken is told as such, not as a failed transfer.
    const QMetaObject::Connection limit = connect(this, &SNorrowKBMacroManager::macroLimitReached, this, [self] {
        if (self && !self->m_userOps.isEmpty())
            self->m_userOps.first().limited = true;
    });
    // Copied out of the entry because the callbacks below run later, when another append may have
    // moved the list's storage and left a reference dangling.
    const UserOperation &op = m_userOps.first();
    const MacroDataModel model = op.model;
    const MacroOperation operation = op.operation;
    const QString oldName = op.oldName;
    const SelectedKey key = op.key;
    const Then then = op.then;
    const bool readBack = op.readBack;
    // How the operation itself ended (key reports back on or not).
    auto ended = std::make_shared<MacroEnd>(MacroEnd::refused);
    // Key reports come back on however the operation ends.
    onOwnKeyboard([&] {
        // `finished` takes a bool, which cannot tell unknown from refused. The shared `ended`
        // carries the exact result across to the closing callback, which runs after key reports
        // have been dealt with.
        m_data->withKeyReportsOff([self, model, operation, oldName, key, then, readBack, ended](
                                      std::function<void(bool)> finished) {
            if (!self)
                return finished(false);
            const Ended heard = [self, then, ended, finished](MacroEnd end) {
                *ended = end;
                // The step that follows the change (an accessory's flag,
                // the store's removal) goes only once the keyboard holds it;
                // that of an operation ending unknown waits for its read.
                if (end != MacroEnd::done) {
                    // settle() has stored the plan in m_unknown by now. The follow-up step is put
                    // with it, so that a later readAgain can still run it once the change proves
                    // to be there.
                    if (end == MacroEnd::unknown && self && self->m_unknown)
                        self->m_unknown->then = then;
                    return finished(false);
                }
                if (!then)
                    return finished(true);
                // A failed follow-up step makes the whole operation refused, although the keyboard
                // already holds the change.
                then([ended, finished](bool ok) {
                    if (!ok)
                        *ended = MacroEnd::refused;
                    finished(ok);
                });
            };
            if (readBack) {
                // Copied before the read, because settling the plan resets m_unknown and the step
                // held in it would be lost.
                const Then held = self->m_unknown ? self->m_unknown->then : Then();
                return self->readBack([heard, held, ended, finished](MacroEnd end) {
                    *ended = end;
                    // The held step runs after a read that found the change on the keyboard. If
                    // the change was not taken or is still unknown, the step must not run.
                    if (end != MacroEnd::done || !held)
                        return finished(end == MacroEnd::done);
                    held([ended, finished](bool ok) {
                        if (!ok)
                            *ended = MacroEnd::refused;
                        finished(ok);
                    });
                });
            }
            self->perform(model, operation, oldName, key, heard);
        }, [self, limit, ended](bool ok) {
            // The connection belongs to this one operation. Left in place, it would add up with
            // those of later operations on the same manager.
            QObject::disconnect(limit);
            if (self && self->m_userRunning)
                // Key reports left off after the operation is its failure;
                // its own end otherwise.
                self->endUserOperation(ok ? MacroEnd::done : *ended == MacroEnd::done ? MacroEnd::refused : *ended);
        });
    });
}

void SNorrowKBMacroManager::endUserOperation(MacroEnd end)
{
    // Cleared before the callback, so that a callback which queues another operation can start it
    // at once. That is why the flag is tested again before the next start below.
    m_userRunning = false;
    if (m_userOps.isEmpty())
        return;
    // Taken off before the callback as well; the head of the queue is then the next operation and
    // this one cannot run twice.
    UserOperation op = m_userOps.takeFirst();
    if (op.context) {
        if (op.done)
            op.done(end, op.limited);
    } else if (end != MacroEnd::done && op.hasContext) {
        // Reached when the page that asked has gone and the operation failed: a toast is the
        // remaining way to tell the user. The slot limit goes before the other reasons, since a
        // refused save with no slot left would otherwise read as a failed transfer.
        const QString text = op.limited                 ? macroLimitText()
                             : end == MacroEnd::unknown ? unknownText()
                                                        : KeyPanelRules::PanelMessages::macroTransferFailedText();
        Hud::shared()->showToast(L(text), nullptr);
    }
    // The next starts once this one's page has heard of its end.
    if (!m_userRunning)
        startUserOperation();
    // Asked last, after a waiting operation has had its start.
    if (!userOperationsOut())
        emit userOperationsEnded();
}

// --- Records ----------------------------------------------------------------------------

QByteArray SNorrowKBMacroManager::encodeMacroRecord(const MacroDataModel &model)
{
    // The layout in bytes: flag 0 to 3, zero at 4, name 5 to 36, zero at 37, step count 38 and 39,
    // time gap 40 and 41, loop count 42, repeat type 43, then zeros up to headerSize and four
    // bytes for each step. The readers below use the same positions.
    ByteWriter w;
    w.u32(macroFlag);
    w.u8(0);
    w.bytes(encodeName(model.name));
    w.u8(0);
    w.u16(quint16(model.pavlinDatas.size()));
    w.u16(quint16(decimal(model.timeGap)));
    w.u8(quint8(decimal(model.countForloop)));
    w.u8(quint8(model.macroRepeatType));
    // The fields above take 44 bytes; the zeros bring the steps to headerSize, where
    // decodeMacroRecord starts to read them.
    w.zeros(headerSize - w.result().size());
    for (const PavlinMacroKeyModel &s : model.pavlinDatas) {
        // A step is four bytes whichever kind it is. A key step holds state, key code and two
        // zeros; a delay holds state, a zero and its time as 16 bits, taken from the name text.
        // The fixed width lets readers compute a record's length from its step count.
        w.u8(quint8(s.keyState));
        if (s.isDelay()) {
            w.u8(0);
            w.u16(quint16(decimal(s.name)));
        } else {
            w.u8(s.keyCode);
            w.u16(0);
        }
    }
    return w.result();
}

// Builds a macro from the bytes of a slot, with `offset` as its place on the keyboard. The step
// count in the header is passed over, so the caller must cut the record to its real length.
std::optional<MacroDataModel> SNorrowKBMacroManager::decodeMacroRecord(const QByteArray &record, quint32 offset)
{
    // The header and one step are the least accepted; a record with a header alone gives nothing
    // here, and readNext sorts that case out before it calls.
    if (record.size() < headerSize + 4) {
        qDebug().noquote() << QStringLiteral("Macro data length insufficient: ") << record.size();
        return std::nullopt;
    }
    ByteReader r(record);
    const quint32 flag = r.u32();
    if (flag != macroFlag) {
        qDebug().noquote() << QStringLiteral("Invalid macro flag or parsing failed");
        return std::nullopt;
    }
    r.skip(1);
    const QByteArray name = r.bytes(nameBytes);
    r.skip(1);
    r.u16(); // step count: the steps present are decoded
    const quint16 interval = r.u16();
    const quint8 repeatCount = r.u8();
    const quint8 repeatType = r.u8();

    MacroDataModel m;
    m.name = decodeName(name);
    m.isOpen = true;
    m.timeGap = QString::number(interval);
    m.countForloop = QString::number(repeatCount);
    // The record carries no such setting, so a macro read from the keyboard gets this fixed value.
    m.doCountType = MacroExecuteEnum::single;
    m.macroRepeatType = repeatType;
    m.mapping = offset;
    // A key step needs its first two bytes and is accepted even if the record ends after them; a
    // delay needs all four. State bytes other than 1, 2 and 3 are skipped without failing the
    // record. For example, 01 04 00 00 gives a key step with state 1 and key code 4.
    for (qsizetype at = headerSize; at + 2 <= record.size(); at += 4) {
        const quint8 type = quint8(record.at(at));
        if (type == 1 || type == 2) {
            PavlinMacroKeyModel s;
            s.keyState = PavlinKeyStatusEnum(type);
            s.keyCode = quint8(record.at(at + 1));
            if (const auto key = keyConfigFromRaw(s.keyCode))
                s.name = defaultKeyInfoForIndex(*key).label;
            m.pavlinDatas.append(s);
        } else if (type == 3 && at + 4 <= record.size()) {
            const quint16 ms = ByteReader(QByteArrayView(record).sliced(at + 2, 2)).u16();
            PavlinMacroKeyModel s = PavlinMacroKeyModel::delay(QString::number(ms));
            // The time is kept as a number beside the text, while encodeMacroRecord goes by the
            // text.
            s.timer = ms;
            m.pavlinDatas.append(s);
        }
    }
    return m;
}

// Adds a decoded macro to macroArrs. The result tells whether the record could be decoded: one in
// which no step was recognised still returns true but is left out of the list.
bool SNorrowKBMacroManager::parseMacroRecord(const QByteArray &record, quint32 offset)
{
    const auto m = decodeMacroRecord(record, offset);
    if (!m)
        return false;
    if (!m->pavlinDatas.isEmpty())
        macroArrs.append(*m);
    return true;
}

std::optional<quint32> SNorrowKBMacroManager::nextFreeMacroOffset()
{
    return nextFreeMacroOffset(kind, slotCount);
}

// Goes by the store alone, without looking at what the keys run; freeSlot does both. The sorted
// offsets are followed while they run 0, slotSize, twice slotSize and so on, and the first that
// breaks the run ends the walk.
std::optional<quint32> SNorrowKBMacroManager::nextFreeMacroOffset(MacroDeviceType store, int slotTotal)
{
    QList<qint64> used;
    for (const MacroDataModel &m : MacroDataManager::shared().macros(store))
        if (m.isOpen)
            used.append(m.mapping);
    std::sort(used.begin(), used.end());
    qint64 next = 0;
    for (qint64 at : used) {
        if (at != next)
            break;
        next += slotSize;
    }
    // With each slot in use the walk ends at slotSize times slotTotal, one past the last slot,
    // which counts as no room.
    if (next < 0 || next >= qint64(slotSize) * slotTotal)
        return std::nullopt;
    return quint32(next);
}

// Finds the lowest slot that neither an open macro in the store nor a binding known for this
// keyboard uses. The bindings matter because a key can run a macro that the store does not list,
// and a new record there would change what that key does.
std::optional<quint32> SNorrowKBMacroManager::freeSlot() const
{
    QSet<qint64> used;
    for (const MacroDataModel &m : MacroDataManager::shared().macros(m_family.kind))
        if (m.isOpen)
            used.insert(m.mapping);
    // Before the first read of the macros there are no bindings to look at, and the store alone
    // decides.
    if (m_bindings) {
        for (const KeyboardMapping &b : m_bindings->keys)
            if (b.mappingType == mappingMacro)
                used.insert(b.mapping);
        for (const QUORL_KEYBOARD_MAPPING_INFO &rec : m_bindings->accessories)
            for (const KeyboardMapping &b : rec.keyboard_mappings)
                if (b.mappingType == mappingMacro)
                    used.insert(b.mapping);
    }
    for (int i = 0; i < m_family.slotTotal; ++i)
        if (!used.contains(qint64(slotSize) * i))
            return quint32(slotSize * i);
    return std::nullopt;
}

// --- Packets -----------------------------------------------------------------------------

QByteArray SNorrowKBMacroManager::keyBindingPacket(int keyIndex, const KeyboardMapping &mapping, bool addressInHeader)
{
    const quint32 at = keyBindingBase + 12 * quint32(keyIndex);
    // Two packet forms, chosen by the caller from the family. With the address in the header the
    // payload is the mapping alone. Otherwise the address goes ahead of the mapping in the
    // payload, and the size passed along still counts the mapping without those four bytes.
    if (addressInHeader)
        return sNorrowPacket(0xA3, 0, mapping.toBytes(), at);
    ByteWriter w;
    w.u32(at);
    w.bytes(mapping.toBytes());
    return sNorrowPacket(0xA3, 0, w.result(), 0, quint8(KeyboardMapping::size));
}

QByteArray SNorrowKBMacroManager::accessoryBindingPacket(int record, int keyNumber, const KeyboardMapping &mapping)
{
    // Records count from 0 and key numbers from 1: record 1, key 2 is at 64 + 16 + 12 = 92. The
    // four keys of 12 bytes fill a record exactly, 16 + 48 = 64.
    const quint32 at = accessoryRecordSize * record + accessoryBindingsAt + 12 * (keyNumber - 1);
    return sNorrowPacket(0x12, 0, mapping.toBytes(), at);
}

QByteArray SNorrowKBMacroManager::erasePacket(quint32 offset)
{
    ByteWriter w;
    w.u32(offset);
    // Nothing in the header but the command: the address is the payload.
    return sNorrowPacket(0x05, 0, w.result(), 0, quint8(0));
}

// Transfer settings for reading and writing flash from `base` on. The transfer engine counts its
// offsets from the start of the block, so the two request builders are wrapped to add the base;
// the total length passes through unchanged.
ChunkedTransferFraming SNorrowKBMacroManager::flashFraming(quint32 base) const
{
    KeyboardBlockFraming block;
    block.readCmd = PavlinCmd(0x07);
    block.writeCmd = PavlinCmd(0x06);
    block.chunkSize = chunkSize;
    block.chunkSums = false;
    ChunkedTransferFraming f = block.engineFraming();
    // The original functions are copied before they are replaced; a wrapper that called through
    // `f` would call itself.
    auto read = f.readRequest;
    auto write = f.writePacket;
    f.readRequest = [read, base](quint32 offset, quint16 length, quint32 total) {
        return read(base + offset, length, total);
    };
    f.writePacket = [write, base](quint32 offset, QByteArrayView piece, quint32 total) {
        return write(base + offset, piece, total);
    };
    return f;
}

// --- Reading --------------------------------------------------------------------------------

void SNorrowKBMacroManager::inOwnTurn(Ended completion, std::function<void(SNorrowKBMacroManager &, Ended)> run)
{
    // Without a data manager there is no transaction to wait for, so the refusal is given at once,
    // if there is someone to hear it.
    if (!m_data)
        return completion ? completion(MacroEnd::refused) : void();
    QPointer<SNorrowKBMacroManager> self(this);
    onOwnKeyboard([&] {
        m_data->transaction([self, completion, run](SNorrowKBDataManager::End end) {
            // The transaction ends before the completion runs, so a completion that starts another
            // operation does not find this turn still open. Each path in `run` has to reach this
            // function, or the transaction stays open and later work keeps waiting.
            Ended done = [end, completion](MacroEnd how) {
                end();
                if (completion)
                    completion(how);
            };
            // The turn may come after the manager has gone; ending it is still needed for the
            // others in line.
            if (!self)
                return done(MacroEnd::refused);
            run(*self, done);
        });
    });
}

// Reads for the shared profile and accessory records, as they stand at the time of the call.
void SNorrowKBMacroManager::readMacros(std::function<void(bool)> completion)
{
    readMacros(KSaveKeyData::shared().currentPavlinKbConfig, SNorrowKBManager::shared().quorlkeyData,
               std::move(completion));
}

void SNorrowKBMacroManager::readMacros(const KeyboardMappingInfo &profile,
                                       const QList<QUORL_KEYBOARD_MAPPING_INFO> &accessories,
                                       std::function<void(bool)> completion)
{
    // Held by value, because the turn may come later and the caller's lists may have changed or
    // gone by then.
    const Bindings bindings{profile.keyboardMappings, accessories};
    inOwnTurn([completion](MacroEnd end) { if (completion) completion(end == MacroEnd::done); },
              [bindings](SNorrowKBMacroManager &m, Ended done) {
                  m.readMacrosNow(bindings, [done](bool ok) { done(ok ? MacroEnd::done : MacroEnd::refused); });
              });
}

// Reads the records of the slots that some key runs and fills macroArrs. A record that no key is
// bound to is not looked for. Must run inside a turn, as readMacros arranges.
void SNorrowKBMacroManager::readMacrosNow(const Bindings &bindings, std::function<void(bool)> completion)
{
    Done done = once(std::move(completion));
    if (m_busy || !m_data)
        return done(false);
    // Cleared after the busy test, so a refused read leaves the earlier list as it was.
    macroArrs.clear();
    // What the keys run is known now, whatever becomes of the records.
    m_bindings = bindings;
    QList<quint32> offsets;
    for (const KeyboardMapping &b : bindings.keys)
        if (b.mappingType == mappingMacro)
            offsets.append(b.mapping);
    for (const QUORL_KEYBOARD_MAPPING_INFO &rec : bindings.accessories)
        for (const KeyboardMapping &b : rec.keyboard_mappings)
            if (b.mappingType == mappingMacro)
                offsets.append(b.mapping);
    // Sorting first puts equal offsets side by side, which std::unique needs. A slot bound to two
    // keys is then read once and its macro listed once.
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    // Held over the whole chain of reads and released in the callback before the caller hears of
    // the end, so the caller may start the next operation from there.
    m_busy = true;
    QPointer<SNorrowKBMacroManager> self(this);
    readNext(offsets, [self, done](bool ok) {
        if (self)
            self->m_busy = false;
        done(ok);
    });
}

// Reads one slot and calls itself with the rest of the list. The first failure ends the chain with
// false; macros decoded before it stay in macroArrs.
void SNorrowKBMacroManager::readNext(QList<quint32> offsets, Done done)
{
    if (offsets.isEmpty())
        return done(true);
    const quint32 at = offsets.takeFirst();
    QPointer<SNorrowKBMacroManager> self(this);
    if (m_family.wholeRecordReads) {
        readWholeRecord(at, [self, at, offsets, done](bool ok, const QByteArray &record) {
            if (!self || !ok)
                return done(false);
            // A record without steps is read and not listed.
            if (record.size() > headerSize && !self->parseMacroRecord(record, at))
                return done(false);
            self->readNext(offsets, done);
        });
        return;
    }
    // The header first: its step count says how many bytes follow.
    m_data->readBlock(flashFraming(at), headerSize, [self, at, offsets, done](const ChunkedTransfer::ReadResult &head) {
        if (!self || !self->m_data || !head)
            return done(false);
        ByteReader r(*head);
        const quint32 flag = r.u32();
        r.skip(34); // to the step count at 38
        const quint16 steps = r.u16();
        // The count is checked before it sizes the next read, so wrong data in the slot cannot ask
        // for an oversized transfer. Zero steps fail here, because no body would follow; the
        // whole-record way accepts them.
        if (flag != macroFlag || steps == 0 || steps > maxSteps) {
            qDebug().noquote() << QStringLiteral("Invalid macro flag or parsing failed");
            return done(false);
        }
        // Kept so that header and body can be joined into the one record parseMacroRecord expects.
        const QByteArray header = *head;
        // Four bytes for each step: five steps ask for 20 bytes starting at the end of the header.
        self->m_data->readBlock(self->flashFraming(at + headerSize), 4u * steps,
                                [self, at, header, offsets, done](const ChunkedTransfer::ReadResult &body) {
                                    if (!self || !body || !self->parseMacroRecord(header + *body, at))
                                        return done(false);
                                    self->readNext(offsets, done);
                                });
    });
}

// Reads a record in two transfers, the first chunk and then what its step count says is left, and
// hands over the joined bytes. Decoding is left to the caller.
void SNorrowKBMacroManager::readWholeRecord(quint32 at, std::function<void(bool, const QByteArray &)> done)
{
    QPointer<SNorrowKBMacroManager> self(this);
    // The first chunk holds the step count (bytes 38-39).
    m_data->readBlock(flashFraming(at), chunkSize, [self, at, done](const ChunkedTransfer::ReadResult &first) {
        if (!self || !self->m_data || !first)
            return done(false, {});
        ByteReader r(*first);
        const quint32 flag = r.u32();
        r.skip(34);
        const quint16 steps = r.u16();
        // A count of zero passes: the caller takes such a record as read but does not list it.
        if (flag != macroFlag || steps > maxSteps) {
            qDebug().noquote() << QStringLiteral("Invalid macro flag or parsing failed");
            return done(false, {});
        }
        const quint32 total = headerSize + 4u * steps;
        const QByteArray head = *first;
        self->m_data->readBlock(self->flashFraming(at + chunkSize), total - chunkSize,
                                [head, done](const ChunkedTransfer::ReadResult &rest) {
                                    if (!rest)
                                        return done(false, {});
                                    done(true, head + *rest);
                                });
    });
}

// --- Operations ---------------------------------------------------------------------------------

MacroEnd SNorrowKBMacroManager::endOf(const QString &error)
{
    // Errors are told apart by their text. The no-answer text means the keyboard may or may not
    // have carried out the request, so its state has to be read; other errors count as not done.
    // Both sides must use the same text for this to work.
    return error == SNorrowKBDataManager::noAnswerText() ? MacroEnd::unknown : MacroEnd::refused;
}

QString SNorrowKBMacroManager::unknownText() { return KeyboardMacroListManager::unknownText(); }

// Says which part of the unsettled change is in doubt, for the message to the user: the key's
// binding, the macro's name or its steps. Gives nothing when no operation is unsettled.
std::optional<SNorrowKBMacroManager::UnknownPart> SNorrowKBMacroManager::unknownPart() const
{
    if (!m_unknown)
        return std::nullopt;
    if (m_unknown->operation != MacroOperation::rewrite)
        return UnknownPart::key;
    // The record it held with the new name is the new record: only the
    // name was rewritten.
    MacroDataModel renamed = m_unknown->before;
    renamed.name = m_unknown->model.name;
    // The encoded records are compared and not the models, so a difference in fields that the
    // keyboard does not store, such as macroKeyCode, does not count as a change of steps.
    return encodeMacroRecord(renamed) == encodeMacroRecord(m_unknown->model) ? UnknownPart::name : UnknownPart::steps;
}

// Writes one record at the start of its slot. It does not erase, so callers that reuse a slot do
// that first. For families with verifyWrites, success means that the same bytes came back.
void SNorrowKBMacroManager::writeRecord(const QByteArray &record, quint32 slot, Ended done)
{
    // A record longer than a slot would run into the next macro's record.
    if (!isSlot(slot) || record.size() > slotSize)
        return done(MacroEnd::refused);
    QPointer<SNorrowKBMacroManager> self(this);
    m_data->writeBlock(flashFraming(slot), record, [self, record, slot, done](const ChunkedTransfer::WriteResult &r) {
        if (!self)
            return done(MacroEnd::refused);
        if (!r)
            return done(endOf(r.error()));
        if (!self->m_family.verifyWrites || !self->m_data)
            return done(MacroEnd::done);
        // The record is read back: it counts as written only as it was sent.
        self->m_data->readBlock(self->flashFraming(slot), quint32(record.size()),
                                [record, done](const ChunkedTransfer::ReadResult &back) {
                                    if (!back)
                                        return done(endOf(back.error()));
                                    // An answer with other bytes is a definite failure; a read
                                    // without an answer leaves the matter unknown, as the line
                                    // above reports it.
                                    done(*back == record ? MacroEnd::done : MacroEnd::refused);
                                });
    });
}

// Sends the steps one after another, updating the local copies for each after its acknowledgement.
// The first failure stops the chain: earlier steps stay applied on the keyboard and locally, later
// ones are not sent. An empty list succeeds, which a remove relies on when no key runs the macro.
void SNorrowKBMacroManager::runSteps(QList<Step> steps, Ended done)
{
    if (steps.isEmpty())
        return done(MacroEnd::done);
    // Taken by value, since the answer arrives after this call has returned.
    Step step = steps.takeFirst();
    QPointer<SNorrowKBMacroManager> self(this);
    // Both binding packets (0xA3, 0x12) are acknowledged as a macro write.
    m_data->request(SNorrowKBDataManager::Reply::MacroWrite, step.packet, [self, step, steps, done](const SNorrowKBDataManager::Result &r) {
                        if (!self)
                            return done(MacroEnd::refused);
                        if (!r)
                            return done(endOf(r.error()));
                        if (step.applied)
                            step.applied();
                        self->runSteps(steps, done);
                    });
}

// Builds the change of the selected key's binding for the key last set by useKey. A step holds the
// packet, the local update to run on success, the place to read back and the test that the entry
// read there must pass.
SNorrowKBMacroManager::Step SNorrowKBMacroManager::selectedKeyStep(quint32 slot, MacroOperation operation)
{
    const bool clear = operation == MacroOperation::unbind || operation == MacroOperation::remove;
    QPointer<SNorrowKBMacroManager> self(this);
    // Held as written: bound to the slot, or running no macro.
    const auto holds = [clear, slot](const KeyboardMapping &e) {
        const bool runsMacro = e.mappingType == mappingMacro;
        return clear ? !runsMacro : runsMacro && e.mapping == slot;
    };
    if (m_accessory) {
        // Copied from the members, which useKey may set to another key before the answer comes.
        const int record = m_record, keyNumber = m_keyNumber;
        // An accessory entry names its key by position from 0, so key 1 writes 0 here; a keyboard
        // entry carries the key's HID usage in the same field.
        KeyboardMapping m{quint32(keyNumber - 1), clear ? 0 : slot, clear ? 0u : mappingMacro};
        return {accessoryBindingPacket(record, keyNumber, m),
                [self, record, keyNumber, slot, operation] {
                    if (self)
                        self->accessoryLocalUpdate(record, keyNumber, slot, operation);
                },
                {.accessory = true, .record = record, .keyNumber = keyNumber},
                holds};
    }
    // Copied for the same reason as the accessory's numbers above.
    const quint8 usage = m_usage;
    KeyboardMapping m{usage, clear ? 0 : slot, clear ? 0u : mappingMacro};
    return {keyBindingPacket(m_keyIndex, m, m_family.bindingAddressInHeader),
            [self, usage, slot, operation, clear] {
                if (self)
                    self->setKeyMapping(usage, clear ? 0 : slot, clear ? 0 : mappingMacro, operation);
            },
            {.keyIndex = m_keyIndex},
            holds};
}

// The selection is read at the time of the call, not when the turn comes.
void SNorrowKBMacroManager::performMacroOperation(const MacroDataModel &model, MacroOperation operation,
                                                  const QString &oldName, std::function<void(bool)> completion)
{
    performMacroOperation(model, operation, oldName, selectedKey(), std::move(completion));
}

// Reduces the end to a bool, so unknown reaches the caller as false; perform keeps the two apart.
void SNorrowKBMacroManager::performMacroOperation(const MacroDataModel &model, MacroOperation operation,
                                                  const QString &oldName, SelectedKey key,
                                                  std::function<void(bool)> completion)
{
    perform(model, operation, oldName, key, [completion](MacroEnd end) {
        if (completion)
            completion(end == MacroEnd::done);
    });
}

void SNorrowKBMacroManager::perform(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                                    SelectedKey key, Ended ended)
{
    inOwnTurn(std::move(ended), [model, operation, oldName, key](SNorrowKBMacroManager &m, Ended done) {
        m.performNow(model, operation, oldName, key, done);
    });
}

bool SNorrowKBMacroManager::selectedKeyResolves() const { return resolves(selectedKey()); }

// Tells whether the key can be addressed on this keyboard. The keyboard key index must be valid in
// either case; an accessory key must also lie in the ranges below.
bool SNorrowKBMacroManager::resolves(const SelectedKey &key) const
{
    if (!usageOfKeyIndex(key.keyIndex, m_family.layout)) {
        qDebug().noquote() << QStringLiteral("Invalid key code or config for macro operation");
        return false;
    }
    // These limits bound the address: record 7, key 4 starts at 448 + 16 + 36 = 500 and its 12
    // bytes end at 512, the end of eight records.
    return !key.accessory || (key.keyNumber >= 1 && key.keyNumber <= 4 && key.record >= 0 && key.record <= 7);
}

// Sets the key that selectedKeyStep and removeApplied work on. performNow, readHeld and applyHeld
// call it again because another operation may have set a different key since.
void SNorrowKBMacroManager::useKey(const SelectedKey &key)
{
    m_keyIndex = key.keyIndex;
    m_usage = usageOfKeyIndex(key.keyIndex, m_family.layout).value_or(0);
    m_accessory = key.accessory;
    m_record = key.record;
    m_keyNumber = key.keyNumber;
}

// Brings the local side up to date once the record is written. With an old name the store's entry
// is replaced under that name and macroArrs is left alone; without one the macro is new to the
// list.
void SNorrowKBMacroManager::saveApplied(const MacroDataModel &written, const QString &oldName)
{
    // The record is on the keyboard: the store and the list know it.
    if (!oldName.isEmpty()) {
        MacroDataManager::shared().updateMacro(oldName, written, m_family.kind);
        return;
    }
    // Removed before it is appended, so that a second save under the same name does not list the
    // macro twice.
    macroArrs.removeIf([&written](const MacroDataModel &m) { return m.name == written.name; });
    macroArrs.append(written);
    // An entry of that name is updated, and one is added when there was none to update.
    if (!MacroDataManager::shared().updateMacro(written, m_family.kind))
        MacroDataManager::shared().addMacro(written, m_family.kind);
}

// Builds one unbinding step for each keyboard and accessory key whose known binding runs the slot.
// The bindings last read from this keyboard are used if there are any, else the shared copies.
QList<SNorrowKBMacroManager::Step> SNorrowKBMacroManager::removeSteps(quint32 slot)
{
    QPointer<SNorrowKBMacroManager> self(this);
    // An entry that runs another slot by now also passes: what matters is that the key no longer
    // runs the erased one.
    const auto holds = [slot](const KeyboardMapping &e) { return e.mappingType != mappingMacro || e.mapping != slot; };
    QList<Step> steps;
    const auto bindings = m_bindings ? m_bindings->keys : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
    for (int k = 0; k < int(bindings.size()); ++k) {
        const KeyboardMapping &b = bindings[k];
        if (b.mappingType != mappingMacro || b.mapping != slot)
            continue;
        // The entry keeps its key code; only what it runs is cleared.
        const quint32 code = b.keyCode;
        steps.append({keyBindingPacket(k, {code, 0, 0}, m_family.bindingAddressInHeader),
                      [self, k, code] {
                          if (!self)
                              return;
                          // The shared profile is changed when it describes this keyboard; the
                          // manager's own copy below is changed in either case. Both are indexed
                          // by position, the same k that gives the entry's address.
                          if (self->editsShownKeyboard()) {
                              auto &kb = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[k];
                              kb.mapping = 0;
                              kb.mappingType = 0;
                          }
                          if (self->m_bindings)
                              self->m_bindings->keys[std::size_t(k)] = {code, 0, 0};
                          if (self->handleMacroComplete)
                              self->handleMacroComplete();
                      },
                      {.keyIndex = k},
                      holds});
    }
    // A copy like the bindings above, since the local updates write to the lists it comes from.
    const auto records = m_bindings ? m_bindings->accessories : SNorrowKBManager::shared().quorlkeyData;
    for (int d = 0; d < records.size(); ++d) {
        for (int n = 1; n <= int(records[d].keyboard_mappings.size()); ++n) {
            const KeyboardMapping &b = records[d].keyboard_mappings[n - 1];
            if (b.mappingType != mappingMacro || b.mapping != slot)
                continue;
            steps.append({accessoryBindingPacket(d, n, {quint32(n - 1), 0, 0}),
                          [self, d, n, slot] {
                              if (self)
                                  self->accessoryLocalUpdate(d, n, slot, MacroOperation::remove);
                          },
                          {.accessory = true, .record = d, .keyNumber = n},
                          holds});
        }
    }
    return steps;
}

// Forgets a macro locally after its slot has been erased and its keys unbound. Relies on useKey
// having set m_keyIndex, whose macro mark is taken away here.
void SNorrowKBMacroManager::removeApplied(const MacroDataModel &model, quint32 slot)
{
    if (const auto usage = usageOfKeyIndex(m_keyIndex, m_family.layout))
        KeyClass::shared().macroKeyValue.remove(KeyConfig(*usage));
    // The macros read from or written to the erased slot go.
    macroArrs.removeIf([&](const MacroDataModel &m) { return m.name == model.name || m.mapping == qint64(slot); });
    MacroDataManager::shared().removeMacro(model, m_family.kind);
    if (handleMacroComplete)
        handleMacroComplete();
}

// Carries out one operation inside its turn. Refusals come first and change nothing; then m_busy
// is set and the requests are chained through callbacks that end in `finish`, which clears m_busy,
// or in settle() when an answer is missing.
void SNorrowKBMacroManager::performNow(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                                       const SelectedKey &selected, Ended completion)
{
    auto called = std::make_shared<bool>(false);
    Ended done = [called, completion](MacroEnd end) {
        if (std::exchange(*called, true))
            return;
        if (completion)
            completion(end);
    };
    // Refused through `done`, not `finish`: m_busy may belong to another operation, and clearing
    // it here would let a third one in.
    if (m_busy || !m_data)
        return done(MacroEnd::refused);
    QPointer<SNorrowKBMacroManager> self(this);
    if (operation == MacroOperation::rewrite) {
        // A record written again in its own slot: no key takes part, so the
        // key selected meanwhile (after its slot was erased) cannot refuse it.
        if (!model.isOpen || !isSlot(quint64(model.mapping)))
            return done(MacroEnd::refused);
        m_busy = true;
        writeRecord(encodeMacroRecord(model), quint32(model.mapping), [self, done](MacroEnd end) {
            if (self)
                self->m_busy = false;
            done(end);
        });
        return;
    }
    if (!resolves(selected))
        return done(MacroEnd::refused);
    useKey(selected);
    const int keyIndex = selected.keyIndex;
    const auto key = KeyConfig(m_usage);
    // Holds what settle() needs to judge the operation later without the caller: which key, which
    // slot and what was to be written. A save and a remove fill in the slot further down.
    Plan plan{.model = model, .operation = operation, .oldName = oldName, .key = selected, .slot = 0, .then = {}, .before = {}};

    // A step left unanswered is settled by what the keyboard holds.
    Ended finish = [self, done](MacroEnd end) {
        if (self)
            self->m_busy = false;
        done(end);
    };
    // The plan is taken by value, so it must be complete before this is called. Of the ends,
    // unknown alone goes on to a read of the keyboard; done and refused are passed straight
    // through.
    const auto settled = [self, finish](Plan p) {
        return [self, finish, p](MacroEnd end) {
            if (end != MacroEnd::unknown || !self)
                return finish(end);
            self->settle(p, finish);
        };
    };

    switch (operation) {
    case MacroOperation::save: {
        MacroDataModel m = model;
        quint32 slot = 0;
        // An edit stays in the slot its model names; a new macro gets the lowest free slot and is
        // marked as being on the keyboard.
        if (!oldName.isEmpty()) {
            if (!isSlot(quint64(m.mapping)))
                return done(MacroEnd::refused);
            slot = quint32(m.mapping);
        } else {
            const auto free = freeSlot();
            if (!free) {
                // The signal goes out before the operation ends, so the queued user operation is
                // still at the head and gets marked as limited. The refusal follows once
                // switchKeyReports has answered, whatever the answer.
                if (m_family.limitSwitchesReportsOn) {
                    qDebug().noquote() << macroLimitText();
                    emit macroLimitReached();
                    m_data->switchKeyReports(false, [done](bool) { done(MacroEnd::refused); });
                    return;
                }
                return done(MacroEnd::refused);
            }
            slot = *free;
            m.isOpen = true;
            m.mapping = slot;
            if (!m.macroKeyCode.contains(quint8(keyIndex)))
                m.macroKeyCode.append(quint8(keyIndex));
        }
        const QByteArray record = encodeMacroRecord(m);
        // Tested before the erase, so a macro with too many steps leaves the slot untouched.
        if (record.size() > slotSize)
            return done(MacroEnd::refused);
        plan.model = m;
        plan.slot = slot;
        m_busy = true;
        const Ended ended = settled(plan);
        // The record goes first and the binding after it, so the key is not pointed at a slot
        // whose write failed. The store learns of the record before the key is bound, which keeps
        // the macro known even if the binding then fails.
        auto written = [self, m, oldName, slot, key, ended](MacroEnd end) {
            if (!self || end != MacroEnd::done)
                return ended(end);
            self->saveApplied(m, oldName);
            self->runSteps({self->selectedKeyStep(slot, MacroOperation::save)}, [key, ended](MacroEnd bound) {
                if (bound == MacroEnd::done)
                    KeyClass::shared().macroKeyValue.insert(key, QStringLiteral("macro"));
                ended(bound);
            });
        };
        if (!oldName.isEmpty())
            return writeRecord(record, slot, written);
        // A slot the store counts as free may still hold the record of a
        // macro that was unbound: it is erased before the new one is
        // written (flash takes a write only once erased).
        m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(slot),
                        [self, record, slot, written](const SNorrowKBDataManager::Result &r) {
                            if (!self)
                                return written(MacroEnd::refused);
                            // An unanswered erase ends as unknown and reaches settle(), which
                            // looks for the new record in the slot and, since it was not written,
                            // would find the save not taken.
                            if (!r)
                                return written(endOf(r.error()));
                            self->writeRecord(record, slot, written);
                        });
        return;
    }
    case MacroOperation::unbind:
        m_busy = true;
        // Clears the key's binding and leaves the record and the store's entry alone, so the macro
        // can be bound again. The slot given as 0 plays no part in a clearing step.
        runSteps({selectedKeyStep(0, MacroOperation::unbind)}, settled(plan));
        return;
    case MacroOperation::remove: {
        if (!model.isOpen || !isSlot(quint64(model.mapping)))
            return done(MacroEnd::refused);
        const quint32 slot = quint32(model.mapping);
        plan.slot = slot;
        m_busy = true;
        const Ended ended = settled(plan);
        // Every key bound to the erased slot is unbound on the keyboard.
        const auto unbindAll = [self, slot, model, ended] {
            // removeSteps is asked after the erase, with the bindings known then. The macro leaves
            // the store once the last of these steps is acknowledged; until then it is still
            // listed.
            self->runSteps(self->removeSteps(slot), [self, model, slot, ended](MacroEnd end) {
                if (!self || end != MacroEnd::done)
                    return ended(end);
                self->removeApplied(model, slot);
                ended(MacroEnd::done);
            });
        };
        m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(slot),
                        [self, slot, model, plan, ended, finish, unbindAll](const SNorrowKBDataManager::Result &r) {
            if (!self)
                return ended(MacroEnd::refused);
            if (r)
                return unbindAll();
            // A definite refusal means the record is still there, so no key is unbound.
            if (endOf(r.error()) != MacroEnd::unknown)
                return ended(MacroEnd::refused);
            // An erase left unanswered that the keyboard took is gone on
            // with: the keys bound to the slot are unbound as asked, never
            // left running an empty slot.
            self->m_data->readBlock(self->flashFraming(slot), quint32(chunkSize),
                                    [self, model, plan, finish, unbindAll](const ChunkedTransfer::ReadResult &head) {
                                        if (!self)
                                            return finish(MacroEnd::refused);
                                        const auto names = recordNames(head, model.name);
                                        // The plan is kept and ended through `finish`, because
                                        // `ended` would answer unknown with a further read of the
                                        // same slot.
                                        if (!names) {
                                            self->m_unknown = plan;
                                            return finish(MacroEnd::unknown);
                                        }
                                        // The macro's name still in the slot shows that the erase
                                        // was not taken. Anything else there counts as erased, and
                                        // the unbinding goes on.
                                        if (*names)
                                            return finish(MacroEnd::refused);
                                        unbindAll();
                                    });
        });
        return;
    }
    case MacroOperation::rewrite:
        break; // written above
    }
    done(MacroEnd::refused);
}

// --- After silence ------------------------------------------------------------------------------

void SNorrowKBMacroManager::readEntries(QList<Step> steps, std::function<void(std::optional<bool>)> done)
{
    // Reaching the end of the list means that each entry read passed its test. The answer has
    // three values: true, false at the first entry that differs, and nothing when an entry could
    // not be read.
    if (steps.isEmpty())
        return done(true);
    const Step step = steps.takeFirst();
    KeyboardBlockFraming block;
    quint32 at = 0;
    // The two kinds of binding are read with different commands, at the addresses the binding
    // packets wrote to: accessory record 2, key 3 is at 128 + 16 + 24 = 168.
    if (step.place.accessory) {
        block.readCmd = PavlinCmd::KEYBOARD_READ_QUORL_BUTTON_CMD;
        at = quint32(accessoryRecordSize * step.place.record + accessoryBindingsAt + 12 * (step.place.keyNumber - 1));
    } else {
        block = KeyboardBlockFraming::configBlock();
        at = keyBindingBase + 12 * quint32(step.place.keyIndex);
    }
    // The framing counts from the start of the block, so the request is shifted to the one entry
    // wanted.
    ChunkedTransferFraming framing = block.engineFraming();
    framing.readRequest = [at, ask = framing.readRequest](quint32 offset, quint16 length, quint32 total) {
        return ask(at + offset, length, total);
    };
    QPointer<SNorrowKBMacroManager> self(this);
    m_data->readBlock(framing, quint32(KeyboardMapping::size),
                      [self, step, steps, done](const ChunkedTransfer::ReadResult &r) {
                          if (!self || !r)
                              return done(std::nullopt);
                          const auto entry = KeyboardMapping::fromBytes(*r);
                          if (!entry)
                              return done(std::nullopt);
                          if (!step.holds || !step.holds(*entry))
                              return done(false);
                          self->readEntries(steps, done);
                      });
}

// Finds out whether the keyboard holds what the plan asked for, without changing anything. The
// answer has the same three values as in readEntries.
void SNorrowKBMacroManager::readHeld(const Plan &plan, std::function<void(std::optional<bool>)> done)
{
    if (!m_data)
        return done(std::nullopt);
    useKey(plan.key);
    // For a remove, steps already acknowledged are no longer in the list, because their local
    // entries were cleared; the entries left are those still in doubt.
    QList<Step> steps = plan.operation == MacroOperation::remove ? removeSteps(plan.slot)
                                                                  : QList<Step>{selectedKeyStep(plan.slot, plan.operation)};
    // An unbind does not touch the slot, so the key's entry settles it.
    if (plan.operation == MacroOperation::unbind)
        return readEntries(steps, done);
    // The slot's header names the macro it holds: a save wants it there,
    // a delete gone.
    const bool wanted = plan.operation == MacroOperation::save;
    const QString name = plan.model.name;
    QPointer<SNorrowKBMacroManager> self(this);
    m_data->readBlock(flashFraming(plan.slot), quint32(chunkSize),
                      [self, wanted, name, steps, done](const ChunkedTransfer::ReadResult &head) {
                          const auto named = recordNames(head, name);
                          if (!self || !named)
                              return done(std::nullopt);
                          // The slot is checked before the entries: if it already contradicts the
                          // plan, the bindings need no reading.
                          if (*named != wanted)
                              return done(false);
                          self->readEntries(steps, done);
                      });
}

// Makes the local updates that the missing answer held back, now that the keyboard is known to
// hold the change. The steps are built again for their `applied` part; no packet is sent.
void SNorrowKBMacroManager::applyHeld(const Plan &plan)
{
    useKey(plan.key);
    switch (plan.operation) {
    case MacroOperation::save: {
        saveApplied(plan.model, plan.oldName);
        if (const Step step = selectedKeyStep(plan.slot, MacroOperation::save); step.applied)
            step.applied();
        KeyClass::shared().macroKeyValue.insert(KeyConfig(m_usage), QStringLiteral("macro"));
        return;
    }
    case MacroOperation::unbind:
        if (const Step step = selectedKeyStep(0, MacroOperation::unbind); step.applied)
            step.applied();
        return;
    case MacroOperation::remove:
        for (const Step &step : removeSteps(plan.slot))
            if (step.applied)
                step.applied();
        removeApplied(plan.model, plan.slot);
        return;
    case MacroOperation::rewrite:
        return;
    }
}

// Decides an operation that ended without an answer by reading the keyboard: a failed read keeps
// it unknown, a difference makes it refused, and a match applies the local updates and makes it
// done. Expects m_busy to be held by the caller, who clears it.
void SNorrowKBMacroManager::settle(const Plan &plan, Ended done)
{
    if (plan.operation == MacroOperation::rewrite)
        return settleRewrite(plan, std::move(done));
    QPointer<SNorrowKBMacroManager> self(this);
    readHeld(plan, [self, plan, done](std::optional<bool> held) {
        if (!self)
            return done(MacroEnd::refused);
        if (!held) {
            // Neither the operation nor the read after it answered: what
            // the key runs is not known until a read of it succeeds.
            self->m_unknown = plan;
            return done(MacroEnd::unknown);
        }
        // The keyboard has answered, so whatever was in doubt before is settled, whether the
        // change was taken or not.
        self->m_unknown.reset();
        if (!*held)
            return done(MacroEnd::refused);
        self->applyHeld(plan);
        done(MacroEnd::done);
    });
}

// Tries again to settle the plan in m_unknown, in a turn of its own. With nothing unsettled it
// reports done without asking the keyboard.
void SNorrowKBMacroManager::readBack(Ended ended)
{
    if (!m_unknown)
        return ended ? ended(MacroEnd::done) : void();
    // Copied, because settle() resets or replaces m_unknown while the plan is still in use.
    const Plan plan = *m_unknown;
    inOwnTurn(std::move(ended), [plan](SNorrowKBMacroManager &m, Ended done) {
        // Unknown and not refused: nothing has been read, so the plan is as unsettled as before.
        if (m.m_busy)
            return done(MacroEnd::unknown);
        m.m_busy = true;
        QPointer<SNorrowKBMacroManager> self(&m);
        // On a refused rewrite the store's entry is looked up under the new name and gets the old
        // record back, so store and slot agree again.
        m.settle(plan, [self, plan, done](MacroEnd end) {
            if (self)
                self->m_busy = false;
            // A rewrite the keyboard did not take: the store keeps the
            // record the slot holds.
            if (self && end == MacroEnd::refused && plan.operation == MacroOperation::rewrite)
                MacroDataManager::shared().updateMacro(plan.model.name, plan.before, self->m_family.kind);
            done(end);
        });
    });
}

void SNorrowKBMacroManager::rewriteInPlace(const MacroDataModel &old, const MacroDataModel &renamed,
                                           std::function<void(bool)> completion)
{
    rewrite(old, renamed, [completion](MacroEnd end, bool) {
        if (completion)
            completion(end == MacroEnd::done);
    });
}

// Replaces the record in a slot by erasing and writing it, and tries to bring the old one back if
// that fails. Besides the end, the caller hears whether the erase was taken, that is, whether the
// slot's content was touched at all.
void SNorrowKBMacroManager::rewrite(const MacroDataModel &old, const MacroDataModel &renamed, RewriteEnded ended)
{
    // Tested for a negative value before the cast, which would turn it into a very large unsigned
    // offset.
    const qint64 at = old.mapping;
    if (at < 0 || !isSlot(quint64(at)) || !m_data)
        return ended ? ended(MacroEnd::refused, false) : void();
    Plan plan;
    plan.operation = MacroOperation::rewrite;
    plan.slot = quint32(at);
    plan.model = renamed;
    // The slot is the old macro's whatever `renamed` says, so a rewrite cannot move the macro away
    // from the keys bound to it.
    plan.model.isOpen = true;
    plan.model.mapping = at;
    // What the slot held: the record read from this keyboard, else the one
    // the caller knew.
    plan.before = old;
    for (const MacroDataModel &m : macroArrs)
        if (m.isOpen && m.mapping == at)
            plan.before = m;
    // Shared by the callbacks, as the erase is acknowledged long before the caller hears of the
    // end.
    auto erased = std::make_shared<bool>(false);
    inOwnTurn(
        [ended, erased](MacroEnd end) {
            if (ended)
                ended(end, *erased);
        },
        [plan, erased](SNorrowKBMacroManager &m, Ended done) {
            if (m.m_busy)
                return done(MacroEnd::refused);
            m.m_busy = true;
            QPointer<SNorrowKBMacroManager> self(&m);
            const Ended finish = [self, done](MacroEnd end) {
                if (self)
                    self->m_busy = false;
                done(end);
            };
            m.m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(plan.slot),
                              [self, plan, erased, finish](const SNorrowKBDataManager::Result &r) {
                                  if (!self)
                                      return finish(MacroEnd::refused);
                                  if (r) {
                                      *erased = true;
                                      return self->writeRewritten(plan, finish);
                                  }
                                  // A definite refusal leaves the old record in place and the
                                  // erased flag false.
                                  if (endOf(r.error()) != MacroEnd::unknown)
                                      return finish(MacroEnd::refused);
                                  // An erase left unanswered: the slot says
                                  // whether it was taken.
                                  self->readSlot(plan, [self, plan, erased, finish](std::optional<SlotHolds> held) {
                                      if (!self)
                                          return finish(MacroEnd::refused);
                                      if (!held) {
                                          self->m_unknown = plan;
                                          return finish(MacroEnd::unknown);
                                      }
                                      // The old record still in the slot shows that the erase was
                                      // not taken.
                                      if (*held == SlotHolds::before)
                                          return finish(MacroEnd::refused);
                                      *erased = true;
                                      // The slot already holds the bytes wanted, for instance when
                                      // old and new encode alike, so nothing is left to write.
                                      if (*held == SlotHolds::after)
                                          return finish(MacroEnd::done);
                                      self->writeRewritten(plan, finish);
                                  });
                              });
        });
}

// Tells which of the plan's two records the slot holds, or `other` for anything else, such as an
// erased or half-written slot. Gives nothing when the read fails.
void SNorrowKBMacroManager::readSlot(const Plan &plan, std::function<void(std::optional<SlotHolds>)> done)
{
    const QByteArray after = encodeMacroRecord(plan.model);
    const QByteArray before = encodeMacroRecord(plan.before);
    // Enough for the longer of the two, within the slot: records of three and five steps are told
    // apart from headerSize + 20 bytes.
    const quint32 total = quint32(std::min<qsizetype>(slotSize, std::max(after.size(), before.size())));
    m_data->readBlock(flashFraming(plan.slot), total, [after, before, done](const ChunkedTransfer::ReadResult &r) {
        if (!r)
            return done(std::nullopt);
        // Compared as a prefix, because the read may go beyond the shorter record. The step count
        // lies in the header, so two records of different length cannot both match.
        if (r->startsWith(after))
            return done(SlotHolds::after);
        done(r->startsWith(before) ? SlotHolds::before : SlotHolds::other);
    });
}

// Writes the new record into the erased slot. A refused write leads to the old record being put
// back; an unanswered one is first read, because the new record may well be there.
void SNorrowKBMacroManager::writeRewritten(const Plan &plan, Ended done)
{
    QPointer<SNorrowKBMacroManager> self(this);
    writeRecord(encodeMacroRecord(plan.model), plan.slot, [self, plan, done](MacroEnd end) {
        if (!self || end == MacroEnd::done)
            return done(self ? end : MacroEnd::refused);
        // The slot lost its record: the one it held goes back.
        if (end == MacroEnd::refused)
            return self->putBack(plan, done);
        self->settleRewrite(plan, done);
    });
}

// Settles a rewrite by the slot's content: the new record means done, the old one refused. Content
// that matches neither means the macro was lost on the way, and the old record is put back.
void SNorrowKBMacroManager::settleRewrite(const Plan &plan, Ended done)
{
    QPointer<SNorrowKBMacroManager> self(this);
    readSlot(plan, [self, plan, done](std::optional<SlotHolds> held) {
        if (!self)
            return done(MacroEnd::refused);
        if (!held) {
            // What the slot holds is not known until a read of it succeeds.
            self->m_unknown = plan;
            return done(MacroEnd::unknown);
        }
        self->m_unknown.reset();
        if (*held == SlotHolds::after)
            return done(MacroEnd::done);
        if (*held == SlotHolds::before)
            return done(MacroEnd::refused);
        self->putBack(plan, done);
    });
}

// Erases the slot again and writes the record it held before the rewrite. The erase is repeated
// because a failed write may have left part of the new record there.
void SNorrowKBMacroManager::putBack(const Plan &plan, Ended done)
{
    QPointer<SNorrowKBMacroManager> self(this);
    // However the put-back ends, the new record was not taken; a put-back
    // left unanswered is settled by what the slot holds, without another.
    const auto unanswered = [self, plan, done] {
        self->readSlot(plan, [self, plan, done](std::optional<SlotHolds> held) {
            if (!self)
                return done(MacroEnd::refused);
            if (!held) {
                self->m_unknown = plan;
                return done(MacroEnd::unknown);
            }
            self->m_unknown.reset();
            // The new record can still be in the slot if the erase was not taken, and the rewrite
            // then counts as done after all. Any other content is reported as refused, with no
            // further attempt.
            done(*held == SlotHolds::after ? MacroEnd::done : MacroEnd::refused);
        });
    };
    m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(plan.slot),
                    [self, plan, done, unanswered](const SNorrowKBDataManager::Result &r) {
                        if (!self)
                            return done(MacroEnd::refused);
                        if (!r)
                            return endOf(r.error()) == MacroEnd::unknown ? unanswered() : done(MacroEnd::refused);
                        // Refused is reported even when this write succeeds, since the caller
                        // asked for the new record and the slot has the old one.
                        self->writeRecord(encodeMacroRecord(plan.before), plan.slot,
                                          [self, done, unanswered](MacroEnd end) {
                                              if (!self)
                                                  return done(MacroEnd::refused);
                                              if (end == MacroEnd::unknown)
                                                  return unanswered();
                                              done(MacroEnd::refused);
                                          });
                    });
}

// Erases one slot and nothing more: the store, macroArrs and the bindings stay as they are. Unlike
// the operations above it takes no transaction and is kept apart from them by m_busy alone. An
// erase without an answer is reported as false.
void SNorrowKBMacroManager::eraseMacroSlot(quint32 offset, std::function<void(bool)> completion)
{
    Done done = once(std::move(completion));
    if (m_busy || !m_data || !isSlot(offset))
        return done(false);
    m_busy = true;
    QPointer<SNorrowKBMacroManager> self(this);
    onOwnKeyboard([&] {
        m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(offset),
                        [self, done](const SNorrowKBDataManager::Result &r) {
                            if (self)
                                self->m_busy = false;
                            done(r.has_value());
                        });
    });
}

// --- Local copies ---------------------------------------------------------------------------------

void SNorrowKBMacroManager::setKeyMapping(quint32 keyCode, quint32 value, quint8 type, MacroOperation operation)
{
    // Collects pointers into the shared profile and this manager's own copy, so that one loop
    // changes both. They stay valid because neither list is resized before the loop ends.
    QList<KeyboardMapping *> copies;
    if (editsShownKeyboard())
        for (KeyboardMapping &b : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
            copies.append(&b);
    if (m_bindings)
        for (KeyboardMapping &b : m_bindings->keys)
            copies.append(&b);
    for (KeyboardMapping *copy : copies) {
        KeyboardMapping &b = *copy;
        // Entries are matched by key code, not by position, so each entry with this usage is
        // changed.
        if (b.keyCode != keyCode)
            continue;
        switch (operation) {
        // A save sets the macro type itself; the `type` argument counts for a rewrite alone.
        case MacroOperation::save:
            b.mapping = value;
            b.mappingType = mappingMacro;
            break;
        case MacroOperation::unbind:
        case MacroOperation::remove:
            b.mapping = 0;
            b.mappingType = 0;
            break;
        case MacroOperation::rewrite:
            b.mapping = value;
            b.mappingType = type;
            break;
        }
    }
    if (handleMacroComplete)
        handleMacroComplete();
}

// Changes an accessory key's binding in the local copies, first in this manager's own and then in
// the shared one. A save sets slot and type, an unbind or remove clears them, and a rewrite leaves
// them as they are.
void SNorrowKBMacroManager::accessoryLocalUpdate(int record, int keyNumber, quint32 offset, MacroOperation operation)
{
    if (m_bindings && record >= 0 && record < m_bindings->accessories.size() && keyNumber >= 1
        && keyNumber <= int(m_bindings->accessories[record].keyboard_mappings.size())) {
        KeyboardMapping &own = m_bindings->accessories[record].keyboard_mappings[keyNumber - 1];
        own.mapping = operation == MacroOperation::save ? offset : operation == MacroOperation::rewrite ? own.mapping : 0;
        own.mappingType = operation == MacroOperation::save ? mappingMacro
                          : operation == MacroOperation::rewrite ? own.mappingType : 0;
    }
    // The shared records belong to another keyboard at the moment, so the update ends with the
    // manager's own copy.
    if (!editsShownKeyboard()) {
        if (handleMacroComplete)
            handleMacroComplete();
        return;
    }
    auto &records = SNorrowKBManager::shared().quorlkeyData;
    if (record < 0 || record >= records.size() || keyNumber < 1
        || keyNumber > int(records[record].keyboard_mappings.size()))
        return;
    KeyboardMapping &b = records[record].keyboard_mappings[keyNumber - 1];
    if (operation == MacroOperation::save) {
        b.mapping = offset;
        b.mappingType = mappingMacro;
    } else if (operation != MacroOperation::rewrite) {
        b.mapping = 0;
        b.mappingType = 0;
    }
    // quorlKeyInfo holds its own copy of the selected record. Without this refresh the macro list,
    // which tests the selected accessory key against that copy, would go on showing the old
    // binding.
    auto &info = KSaveKeyData::shared().quorlKeyInfo;
    if (std::get<1>(info) == record)
        std::get<3>(info) = records[record];
    if (handleMacroComplete)
        handleMacroComplete();
}
