/*
 * Reads the accessory records of one keyboard and writes the key assignments of a single
 * accessory. A read passes from readAll() through a transaction to startRead(), which switches key
 * reports off and fetches the block, and ends in finishRead(), which switches them on again.
 * Callers wait in m_pending, whose being non-empty also marks a read as running. The transaction's
 * end is kept in m_end until the result is delivered, so other queued work waits for the whole
 * sequence.
 */
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"

#include "device/ByteReader.h"

SNorrowQuorlKeyDataManager *SNorrowQuorlKeyDataManager::of(SNorrowKBDataManager *data)
{
    if (!data)
        return nullptr;
    // Each keyboard's own: a read of one never joins another's.
    QObject *owner = data->keyboardOwner();
    // The reader is stored as a direct child of the owner, so this lookup replaces a separate
    // table and the reader is deleted with its owner.
    if (auto *found = owner->findChild<SNorrowQuorlKeyDataManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SNorrowQuorlKeyDataManager(data, owner);
}

SNorrowQuorlKeyDataManager::SNorrowQuorlKeyDataManager(SNorrowKBDataManager *data, QObject *owner)
    : QObject(owner), m_data(data)
{
}

std::optional<SNorrowQuorlKeyDataManager::Records> SNorrowQuorlKeyDataManager::parseQuorlBlock(const QByteArray &block)
{
    if (block.size() < expectedTotalLength)
        return std::nullopt;
    Records out;
    for (int i = 0; i < recordCount; ++i) {
        // Record 2, for example, covers bytes 128 to 191. The reads below must keep their order,
        // as each one advances the reader: the identifier sits at byte 4, connectStatus at 14 and
        // DevIndex at 15.
        const QByteArrayView rec = QByteArrayView(block).sliced(i * recordSize, recordSize);
        ByteReader r(rec);
        QUORL_KEYBOARD_MAPPING_INFO info;
        info.flag = r.u32();
        info.uuid = r.u32();
        info.bt_addr_hi = r.u16();
        info.reserve = r.u16();
        info.DeviceType = r.u8();
        info.KeyCount = r.u8();
        info.connectStatus = r.u8();
        info.DevIndex = r.u8();
        // Assignments start at byte 16 of the record, 12 bytes apart: 16, 28, 40, 52. One that
        // cannot be parsed keeps its default value and does not reject the block.
        for (int k = 0; k < int(info.keyboard_mappings.size()); ++k)
            if (const auto m = KeyboardMapping::fromReply(rec, 16 + 12 * k))
                info.keyboard_mappings[k] = *m;
        out.append(info);
    }
    return out;
}

void SNorrowQuorlKeyDataManager::readAll(std::function<void(const Result &)> completion)
{
    if (!m_data || !m_data->isConnected())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    // Queued before the size is checked, so the first caller sees a size of 1 and starts the read
    // while later ones see more and return.
    m_pending.append(std::move(completion));
    if (m_pending.size() > 1)
        return; // joins the read that runs
    QPointer<SNorrowQuorlKeyDataManager> self(this);
    // The whole read is one transaction of the hub.
    m_data->transaction([self](SNorrowKBDataManager::End end) {
        if (!self)
            return end();
        self->m_end = end;
        if (!self->m_data)
            return self->finishRead(std::unexpected(SNorrowKBError::readFailed()));
        self->startRead();
    });
}

void SNorrowQuorlKeyDataManager::startRead()
{
    QPointer<SNorrowQuorlKeyDataManager> self(this);
    // Here true means reports off. Even when this fails, finishRead() still asks for them to be
    // switched on again.
    m_data->switchKeyReports(true, [self](bool off) {
        if (!self)
            return;
        if (!off || !self->m_data)
            return self->finishRead(std::unexpected(SNorrowKBError::readFailed()));
        KeyboardBlockFraming block;
        block.readCmd = PavlinCmd::KEYBOARD_READ_QUORL_BUTTON_CMD;
        self->m_data->readBlock(block.engineFraming(), expectedTotalLength,
                                [self](const ChunkedTransfer::ReadResult &r) {
                                    if (!self)
                                        return;
                                    const auto records = r ? parseQuorlBlock(*r) : std::nullopt;
                                    // A failed transfer passes its own error text on; a block that
                                    // arrived too short has none.
                                    if (!records)
                                        return self->finishRead(std::unexpected(
                                            SNorrowKBError::readFailed(r ? QString() : r.error())));
                                    self->finishRead(*records);
                                });
    });
}

// Until deliver() runs, m_pending stays filled, so a caller arriving during the switch back on
// joins and gets this result.
void SNorrowQuorlKeyDataManager::finishRead(const Result &result)
{
    auto deliver = [self = QPointer<SNorrowQuorlKeyDataManager>(this), result] {
        if (!self)
            return;
        // Both members are emptied before the callbacks run. The transaction ends once, and a
        // callback that calls readAll() again starts a new read instead of joining the finished
        // one.
        if (const auto end = std::exchange(self->m_end, {}))
            end();
        const auto waiting = std::exchange(self->m_pending, {});
        for (const auto &done : waiting)
            if (done)
                done(result);
    };
    // Key reports back on. Its acknowledgement is waited for (whatever it
    // says), so that it cannot answer the next flow's switch.
    if (m_data && m_data->isConnected())
        m_data->switchKeyReports(false, [deliver](bool) { deliver(); });
    else
        deliver();
}

// The length is fixed, so a write replaces all four places: with two mappings given, the last 24
// bytes are zeros and clear the old assignments.
QByteArray SNorrowQuorlKeyDataManager::keyMappingsBytes(const QList<KeyboardMapping> &mappings)
{
    QByteArray out;
    for (int i = 0; i < 4; ++i)
        out += i < mappings.size() ? mappings.at(i).toBytes() : QByteArray(int(KeyboardMapping::size), '\0');
    return out;
}

void SNorrowQuorlKeyDataManager::writeKeyMappings(const QList<KeyboardMapping> &mappings, quint32 offset,
                                                  std::function<void(bool)> done)
{
    if (!m_data || !m_data->isConnected()) {
        if (done)
            done(false);
        return;
    }
    // The offset counts from the start of the block, not of the record. The assignments of record
    // 2 begin at 2 * 64 + 16 = 144.
    m_data->writeMacroKeyData(sNorrowPacket(0x12, 0, keyMappingsBytes(mappings), offset), std::move(done));
}
