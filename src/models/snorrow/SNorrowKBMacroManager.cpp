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
#include "kit/Hud.h"
#include "platform/Localizer.h"

#include <QDebug>

#include <algorithm>
#include <memory>

namespace {

constexpr auto kind = MacroDeviceType::SNorrowPavlinKb;
constexpr int nameBytes = 32;
constexpr quint32 keyBindingBase = 40;
constexpr int accessoryRecordSize = 64;
constexpr int accessoryBindingsAt = 16;

// The completion of one operation, called at most once.
std::function<void(bool)> once(std::function<void(bool)> done)
{
    auto called = std::make_shared<bool>(false);
    return [called, done = std::move(done)](bool ok) {
        if (*called)
            return;
        *called = true;
        if (done)
            done(ok);
    };
}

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

QString decodeName(QByteArrayView bytes)
{
    QString name;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint8 high = quint8(bytes.at(i)), low = quint8(bytes.at(i + 1));
        if (high == 0 && low == 0)
            break;
        if (high >= 0xD8 && high <= 0xDF)
            continue;
        const QChar c(char16_t(high << 8 | low));
        if (c.isLetterOrNumber() || c == u'_' || c == u'-')
            name.append(c);
    }
    return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

quint32 decimal(const QString &text)
{
    const auto v = parseSignedDecimal(text);
    return v && *v > 0 ? quint32(std::min<qint64>(*v, 0xFFFFFFFF)) : 0;
}

// The selected keyboard key's HID usage: the first key of the catalogue
// that the 68-key layout puts at the firmware index.
std::optional<quint8> usageOfKeyIndex(int index, KeyLayoutTable layout)
{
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

SNorrowKBMacroManager *SNorrowKBMacroManager::of(SNorrowKBDataManager *data, const Family &family)
{
    if (!data)
        return nullptr;
    auto *hubs = data->findChild<SNorrowKBMacroManager *>(QString(), Qt::FindDirectChildrenOnly);
    if (!hubs)
        hubs = new SNorrowKBMacroManager(data, family, data, nullptr);
    QObject *owner = data->keyboardOwner();
    if (owner == data)
        return hubs;
    if (auto *found = existing(data))
        return found;
    return new SNorrowKBMacroManager(data, hubs->m_family, owner, data->device());
}

SNorrowKBMacroManager *SNorrowKBMacroManager::existing(SNorrowKBDataManager *data)
{
    // The keyboard's own manager (the hub's one when no keyboard owns the
    // work under way), without making one.
    return data ? data->keyboardOwner()->findChild<SNorrowKBMacroManager *>(QString(), Qt::FindDirectChildrenOnly)
                : nullptr;
}

SNorrowKBMacroManager::SNorrowKBMacroManager(SNorrowKBDataManager *data, const Family &family, QObject *owner,
                                             PavlinKBDevice *keyboard)
    : QObject(owner), m_data(data), m_family(family), m_keyboard(keyboard), m_ownKeyboard(keyboard != nullptr)
{
}

void SNorrowKBMacroManager::onOwnKeyboard(const std::function<void()> &work)
{
    if (m_ownKeyboard && m_data)
        m_data->onKeyboard(m_keyboard, work);
    else
        work();
}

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
    m_userOps.clear();
    m_userRunning = false;
    for (UserOperation &op : left)
        if (op.context && op.done)
            op.done(false, false);
}

SNorrowKBMacroManager::SelectedKey SNorrowKBMacroManager::selectedKey()
{
    const auto &[accessory, record, keyNumber, info] = KSaveKeyData::shared().quorlKeyInfo;
    Q_UNUSED(info);
    return {.keyIndex = KData::shared().keyCode, .accessory = accessory, .record = record, .keyNumber = keyNumber};
}

void SNorrowKBMacroManager::runUserOperation(const MacroDataModel &model, MacroOperation operation,
                                             const QString &oldName, SelectedKey key, Then then, QObject *context,
                                             UserDone done)
{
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

void SNorrowKBMacroManager::startUserOperation()
{
    if (m_userOps.isEmpty())
        return;
    m_userRunning = true;
    bool connected = false;
    onOwnKeyboard([this, &connected] { connected = m_data && m_data->isConnected(); });
    if (!connected)
        return endUserOperation(false);
    QPointer<SNorrowKBMacroManager> self(this);
    // Every slot taken is told as such, not as a failed transfer.
    const QMetaObject::Connection limit = connect(this, &SNorrowKBMacroManager::macroLimitReached, this, [self] {
        if (self && !self->m_userOps.isEmpty())
            self->m_userOps.first().limited = true;
    });
    const UserOperation &op = m_userOps.first();
    const MacroDataModel model = op.model;
    const MacroOperation operation = op.operation;
    const QString oldName = op.oldName;
    const SelectedKey key = op.key;
    const Then then = op.then;
    // Key reports come back on however the operation ends.
    onOwnKeyboard([&] {
        m_data->withKeyReportsOff([self, model, operation, oldName, key, then](std::function<void(bool)> finished) {
            if (!self)
                return finished(false);
            self->performMacroOperation(model, operation, oldName, key, [then, finished](bool ok) {
                if (!ok || !then)
                    return finished(ok);
                then(finished);
            });
        }, [self, limit](bool ok) {
            QObject::disconnect(limit);
            if (self && self->m_userRunning)
                self->endUserOperation(ok);
        });
    });
}

void SNorrowKBMacroManager::endUserOperation(bool ok)
{
    m_userRunning = false;
    if (m_userOps.isEmpty())
        return;
    UserOperation op = m_userOps.takeFirst();
    if (op.context) {
        if (op.done)
            op.done(ok, op.limited);
    } else if (!ok && op.hasContext) {
        Hud::shared()->showToast(L(op.limited ? macroLimitText() : KeyPanelRules::PanelMessages::macroTransferFailedText()),
                                 nullptr);
    }
    // The next starts once this one's page has heard of its end.
    if (!m_userRunning)
        startUserOperation();
    if (!userOperationsOut())
        emit userOperationsEnded();
}

// --- Records ----------------------------------------------------------------------------

QByteArray SNorrowKBMacroManager::encodeMacroRecord(const MacroDataModel &model)
{
    ByteWriter w;
    w.u32(macroFlag);
    w.u8(0);
    w.bytes(encodeName(model.name));
    w.u8(0);
    w.u16(quint16(model.pavlinDatas.size()));
    w.u16(quint16(decimal(model.timeGap)));
    w.u8(quint8(decimal(model.countForloop)));
    w.u8(quint8(model.macroRepeatType));
    w.zeros(headerSize - w.result().size());
    for (const PavlinMacroKeyModel &s : model.pavlinDatas) {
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

std::optional<MacroDataModel> SNorrowKBMacroManager::decodeMacroRecord(const QByteArray &record, quint32 offset)
{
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
    m.doCountType = MacroExecuteEnum::single;
    m.macroRepeatType = repeatType;
    m.mapping = offset;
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
            s.timer = ms;
            m.pavlinDatas.append(s);
        }
    }
    return m;
}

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
    if (next < 0 || next >= qint64(slotSize) * slotTotal)
        return std::nullopt;
    return quint32(next);
}

std::optional<quint32> SNorrowKBMacroManager::freeSlot() const
{
    QSet<qint64> used;
    for (const MacroDataModel &m : MacroDataManager::shared().macros(m_family.kind))
        if (m.isOpen)
            used.insert(m.mapping);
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
    if (addressInHeader)
        return sNorrowPacket(0xA3, 0, mapping.toBytes(), at);
    ByteWriter w;
    w.u32(at);
    w.bytes(mapping.toBytes());
    return sNorrowPacket(0xA3, 0, w.result(), 0, quint8(KeyboardMapping::size));
}

QByteArray SNorrowKBMacroManager::accessoryBindingPacket(int record, int keyNumber, const KeyboardMapping &mapping)
{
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

ChunkedTransferFraming SNorrowKBMacroManager::flashFraming(quint32 base) const
{
    KeyboardBlockFraming block;
    block.readCmd = PavlinCmd(0x07);
    block.writeCmd = PavlinCmd(0x06);
    block.chunkSize = chunkSize;
    block.chunkSums = false;
    ChunkedTransferFraming f = block.engineFraming();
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

void SNorrowKBMacroManager::inOwnTurn(std::function<void(bool)> completion,
                                      std::function<void(SNorrowKBMacroManager &, Done)> run)
{
    if (!m_data)
        return completion ? completion(false) : void();
    QPointer<SNorrowKBMacroManager> self(this);
    onOwnKeyboard([&] {
        m_data->transaction([self, completion, run](SNorrowKBDataManager::End end) {
            Done done = [end, completion](bool ok) {
                end();
                if (completion)
                    completion(ok);
            };
            if (!self)
                return done(false);
            run(*self, done);
        });
    });
}

void SNorrowKBMacroManager::readMacros(std::function<void(bool)> completion)
{
    readMacros(KSaveKeyData::shared().currentPavlinKbConfig, SNorrowKBManager::shared().quorlkeyData,
               std::move(completion));
}

void SNorrowKBMacroManager::readMacros(const KeyboardMappingInfo &profile,
                                       const QList<QUORL_KEYBOARD_MAPPING_INFO> &accessories,
                                       std::function<void(bool)> completion)
{
    const Bindings bindings{profile.keyboardMappings, accessories};
    inOwnTurn(std::move(completion),
              [bindings](SNorrowKBMacroManager &m, Done done) { m.readMacrosNow(bindings, done); });
}

void SNorrowKBMacroManager::readMacrosNow(const Bindings &bindings, std::function<void(bool)> completion)
{
    Done done = once(std::move(completion));
    if (m_busy || !m_data)
        return done(false);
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
    std::sort(offsets.begin(), offsets.end());
    offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
    m_busy = true;
    QPointer<SNorrowKBMacroManager> self(this);
    readNext(offsets, [self, done](bool ok) {
        if (self)
            self->m_busy = false;
        done(ok);
    });
}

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
        if (flag != macroFlag || steps == 0 || steps > maxSteps) {
            qDebug().noquote() << QStringLiteral("Invalid macro flag or parsing failed");
            return done(false);
        }
        const QByteArray header = *head;
        self->m_data->readBlock(self->flashFraming(at + headerSize), 4u * steps,
                                [self, at, header, offsets, done](const ChunkedTransfer::ReadResult &body) {
                                    if (!self || !body || !self->parseMacroRecord(header + *body, at))
                                        return done(false);
                                    self->readNext(offsets, done);
                                });
    });
}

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

void SNorrowKBMacroManager::writeRecord(const QByteArray &record, quint32 slot, Done done)
{
    if (!isSlot(slot) || record.size() > slotSize)
        return done(false);
    QPointer<SNorrowKBMacroManager> self(this);
    m_data->writeBlock(flashFraming(slot), record, [self, record, slot, done](const ChunkedTransfer::WriteResult &r) {
        if (!r || !self || !self->m_family.verifyWrites || !self->m_data)
            return done(r.has_value() && self);
        // The record is read back: it counts as written only as it was sent.
        self->m_data->readBlock(self->flashFraming(slot), quint32(record.size()),
                                [record, done](const ChunkedTransfer::ReadResult &back) {
                                    done(back && *back == record);
                                });
    });
}

void SNorrowKBMacroManager::runSteps(QList<Step> steps, Done done)
{
    if (steps.isEmpty())
        return done(true);
    Step step = steps.takeFirst();
    QPointer<SNorrowKBMacroManager> self(this);
    // Both binding packets (0xA3, 0x12) are acknowledged as a macro write.
    m_data->request(SNorrowKBDataManager::Reply::MacroWrite, step.packet, [self, step, steps, done](const SNorrowKBDataManager::Result &r) {
                        if (!self || !r)
                            return done(false);
                        if (step.applied)
                            step.applied();
                        self->runSteps(steps, done);
                    });
}

SNorrowKBMacroManager::Step SNorrowKBMacroManager::selectedKeyStep(quint32 slot, MacroOperation operation)
{
    const bool clear = operation == MacroOperation::unbind || operation == MacroOperation::remove;
    QPointer<SNorrowKBMacroManager> self(this);
    if (m_accessory) {
        const int record = m_record, keyNumber = m_keyNumber;
        KeyboardMapping m{quint32(keyNumber - 1), clear ? 0 : slot, clear ? 0u : mappingMacro};
        return {accessoryBindingPacket(record, keyNumber, m), [self, record, keyNumber, slot, operation] {
                    if (self)
                        self->accessoryLocalUpdate(record, keyNumber, slot, operation);
                }};
    }
    const quint8 usage = m_usage;
    KeyboardMapping m{usage, clear ? 0 : slot, clear ? 0u : mappingMacro};
    return {keyBindingPacket(m_keyIndex, m, m_family.bindingAddressInHeader), [self, usage, slot, operation, clear] {
                if (self)
                    self->setKeyMapping(usage, clear ? 0 : slot, clear ? 0 : mappingMacro, operation);
            }};
}

void SNorrowKBMacroManager::performMacroOperation(const MacroDataModel &model, MacroOperation operation,
                                                  const QString &oldName, std::function<void(bool)> completion)
{
    performMacroOperation(model, operation, oldName, selectedKey(), std::move(completion));
}

void SNorrowKBMacroManager::performMacroOperation(const MacroDataModel &model, MacroOperation operation,
                                                  const QString &oldName, SelectedKey key,
                                                  std::function<void(bool)> completion)
{
    inOwnTurn(std::move(completion), [model, operation, oldName, key](SNorrowKBMacroManager &m, Done done) {
        m.performNow(model, operation, oldName, key, done);
    });
}

bool SNorrowKBMacroManager::selectedKeyResolves() const { return resolves(selectedKey()); }

bool SNorrowKBMacroManager::resolves(const SelectedKey &key) const
{
    if (!usageOfKeyIndex(key.keyIndex, m_family.layout)) {
        qDebug().noquote() << QStringLiteral("Invalid key code or config for macro operation");
        return false;
    }
    return !key.accessory || (key.keyNumber >= 1 && key.keyNumber <= 4 && key.record >= 0 && key.record <= 7);
}

void SNorrowKBMacroManager::performNow(const MacroDataModel &model, MacroOperation operation, const QString &oldName,
                                       const SelectedKey &selected, std::function<void(bool)> completion)
{
    Done done = once(std::move(completion));
    if (m_busy || !m_data)
        return done(false);
    QPointer<SNorrowKBMacroManager> self(this);
    if (operation == MacroOperation::rewrite) {
        // A record written again in its own slot: no key takes part, so the
        // key selected meanwhile (after its slot was erased) cannot refuse it.
        if (!model.isOpen || !isSlot(quint64(model.mapping)))
            return done(false);
        m_busy = true;
        writeRecord(encodeMacroRecord(model), quint32(model.mapping), [self, done](bool ok) {
            if (self)
                self->m_busy = false;
            done(ok);
        });
        return;
    }
    if (!resolves(selected))
        return done(false);
    const int keyIndex = selected.keyIndex;
    const auto usage = usageOfKeyIndex(keyIndex, m_family.layout);
    m_keyIndex = keyIndex;
    m_usage = *usage;
    m_accessory = selected.accessory;
    m_record = selected.record;
    m_keyNumber = selected.keyNumber;

    const auto key = KeyConfig(*usage);
    Done finish = [self, done](bool ok) {
        if (self)
            self->m_busy = false;
        done(ok);
    };

    switch (operation) {
    case MacroOperation::save: {
        MacroDataModel m = model;
        quint32 slot = 0;
        if (!oldName.isEmpty()) {
            if (!isSlot(quint64(m.mapping)))
                return done(false);
            slot = quint32(m.mapping);
        } else {
            const auto free = freeSlot();
            if (!free) {
                if (m_family.limitSwitchesReportsOn) {
                    qDebug().noquote() << macroLimitText();
                    emit macroLimitReached();
                    m_data->switchKeyReports(false, [done](bool) { done(false); });
                    return;
                }
                return done(false);
            }
            slot = *free;
            m.isOpen = true;
            m.mapping = slot;
            if (!m.macroKeyCode.contains(quint8(keyIndex)))
                m.macroKeyCode.append(quint8(keyIndex));
        }
        const QByteArray record = encodeMacroRecord(m);
        if (record.size() > slotSize)
            return done(false);
        m_busy = true;
        auto written = [self, m, oldName, slot, key, finish](bool ok) {
            if (!self || !ok)
                return finish(false);
            // The record is on the keyboard: the store and the list know it.
            if (!oldName.isEmpty()) {
                MacroDataManager::shared().updateMacro(oldName, m, self->m_family.kind);
            } else {
                self->macroArrs.append(m);
                if (!MacroDataManager::shared().updateMacro(m, self->m_family.kind))
                    MacroDataManager::shared().addMacro(m, self->m_family.kind);
            }
            self->runSteps({self->selectedKeyStep(slot, MacroOperation::save)}, [self, key, finish](bool bound) {
                if (bound)
                    KeyClass::shared().macroKeyValue.insert(key, QStringLiteral("macro"));
                finish(bound);
            });
        };
        if (!oldName.isEmpty())
            return writeRecord(record, slot, written);
        // A slot the store counts as free may still hold the record of a
        // macro that was unbound: it is erased before the new one is
        // written (flash takes a write only once erased).
        m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(slot),
                        [self, record, slot, written](const SNorrowKBDataManager::Result &r) {
                            if (!self || !r)
                                return written(false);
                            self->writeRecord(record, slot, written);
                        });
        return;
    }
    case MacroOperation::unbind:
        m_busy = true;
        runSteps({selectedKeyStep(0, MacroOperation::unbind)}, finish);
        return;
    case MacroOperation::remove: {
        if (!model.isOpen || !isSlot(quint64(model.mapping)))
            return done(false);
        const quint32 slot = quint32(model.mapping);
        m_busy = true;
        m_data->request(SNorrowKBDataManager::Reply::Erase, erasePacket(slot),
                        [self, slot, model, key, keyIndex, finish](const SNorrowKBDataManager::Result &r) {
            if (!self || !r)
                return finish(false);
            // Every key bound to the erased slot is unbound on the keyboard.
            QList<Step> steps;
            const auto bindings = self->m_bindings ? self->m_bindings->keys
                                                   : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings;
            for (int k = 0; k < int(bindings.size()); ++k) {
                const KeyboardMapping &b = bindings[k];
                if (b.mappingType != mappingMacro || b.mapping != slot)
                    continue;
                const quint32 code = b.keyCode;
                steps.append({keyBindingPacket(k, {code, 0, 0}, self->m_family.bindingAddressInHeader), [self, k, code] {
                                  if (!self)
                                      return;
                                  if (self->editsShownKeyboard()) {
                                      auto &kb = KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings[k];
                                      kb.mapping = 0;
                                      kb.mappingType = 0;
                                  }
                                  if (self->m_bindings)
                                      self->m_bindings->keys[std::size_t(k)] = {code, 0, 0};
                                  if (self->handleMacroComplete)
                                      self->handleMacroComplete();
                              }});
            }
            const auto records = self->m_bindings ? self->m_bindings->accessories
                                                  : SNorrowKBManager::shared().quorlkeyData;
            for (int d = 0; d < records.size(); ++d) {
                for (int n = 1; n <= int(records[d].keyboard_mappings.size()); ++n) {
                    const KeyboardMapping &b = records[d].keyboard_mappings[n - 1];
                    if (b.mappingType != mappingMacro || b.mapping != slot)
                        continue;
                    steps.append({accessoryBindingPacket(d, n, {quint32(n - 1), 0, 0}), [self, d, n, slot] {
                                      if (self)
                                          self->accessoryLocalUpdate(d, n, slot, MacroOperation::remove);
                                  }});
                }
            }
            self->runSteps(steps, [self, model, key, slot, finish](bool ok) {
                if (!self || !ok)
                    return finish(false);
                KeyClass::shared().macroKeyValue.remove(key);
                // The macros read from or written to the erased slot go.
                self->macroArrs.removeIf([&](const MacroDataModel &m) {
                    return m.name == model.name || m.mapping == qint64(slot);
                });
                MacroDataManager::shared().removeMacro(model, self->m_family.kind);
                if (self->handleMacroComplete)
                    self->handleMacroComplete();
                finish(true);
            });
        });
        return;
    }
    case MacroOperation::rewrite:
        break; // written above
    }
    done(false);
}

void SNorrowKBMacroManager::rewriteInPlace(const MacroDataModel &old, const MacroDataModel &renamed,
                                           std::function<void(bool)> completion)
{
    QPointer<SNorrowKBMacroManager> self(this);
    eraseMacroSlot(quint32(qMax<qint64>(0, old.mapping)), [self, old, renamed, completion](bool erased) {
        if (!erased || !self)
            return completion(false);
        self->rewriteErased(old, renamed, completion);
    });
}

void SNorrowKBMacroManager::rewriteErased(const MacroDataModel &old, const MacroDataModel &renamed,
                                          std::function<void(bool)> completion)
{
    const quint32 slot = quint32(qMax<qint64>(0, old.mapping));
    QPointer<SNorrowKBMacroManager> self(this);
    // What the slot held: the record read from this keyboard, else the one
    // the caller knew.
    MacroDataModel held = old;
    for (const MacroDataModel &m : macroArrs)
        if (m.isOpen && m.mapping == qint64(slot))
            held = m;
    performMacroOperation(renamed, MacroOperation::rewrite, QString(), [self, held, slot, completion](bool ok) {
        if (ok || !self)
            return completion(ok);
        // The slot lost its record: the one it held goes back.
        self->eraseMacroSlot(slot, [self, held, completion](bool again) {
            if (!again || !self)
                return completion(false);
            self->performMacroOperation(held, MacroOperation::rewrite, QString(), [completion](bool) { completion(false); });
        });
    });
}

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
    QList<KeyboardMapping *> copies;
    if (editsShownKeyboard())
        for (KeyboardMapping &b : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings)
            copies.append(&b);
    if (m_bindings)
        for (KeyboardMapping &b : m_bindings->keys)
            copies.append(&b);
    for (KeyboardMapping *copy : copies) {
        KeyboardMapping &b = *copy;
        if (b.keyCode != keyCode)
            continue;
        switch (operation) {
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

void SNorrowKBMacroManager::accessoryLocalUpdate(int record, int keyNumber, quint32 offset, MacroOperation operation)
{
    if (m_bindings && record >= 0 && record < m_bindings->accessories.size() && keyNumber >= 1
        && keyNumber <= int(m_bindings->accessories[record].keyboard_mappings.size())) {
        KeyboardMapping &own = m_bindings->accessories[record].keyboard_mappings[keyNumber - 1];
        own.mapping = operation == MacroOperation::save ? offset : operation == MacroOperation::rewrite ? own.mapping : 0;
        own.mappingType = operation == MacroOperation::save ? mappingMacro
                          : operation == MacroOperation::rewrite ? own.mappingType : 0;
    }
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
    auto &info = KSaveKeyData::shared().quorlKeyInfo;
    if (std::get<1>(info) == record)
        std::get<3>(info) = records[record];
    if (handleMacroComplete)
        handleMacroComplete();
}
