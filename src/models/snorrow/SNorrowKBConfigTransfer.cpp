/*
 * Reads and writes the configuration block as transactions on the hub: a request is checked, marks
 * its keyboard busy, waits its turn, switches key reports off and moves the data, then passes
 * through ending, which undoes those steps in reverse before the completion runs. A request
 * refused by the checks calls its completion at once and leaves no mark. The marks are device ids,
 * so a mark for one keyboard does not refuse another's transfer. Callbacks run later and hold
 * guarded pointers, since the manager or the hub may be gone by then.
 */
#include "models/snorrow/SNorrowKBConfigTransfer.h"

#include "device/PavlinKBDevice.h"

SPavlinConfigManager *SPavlinConfigManager::of(SNorrowKBDataManager *data)
{
    if (!data)
        return nullptr;
    // The hub's direct children serve as the registry, so callers of one hub get the same manager
    // and see the same busy marks.
    if (auto *found = data->findChild<SPavlinConfigManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SPavlinConfigManager(data);
}

SPavlinConfigManager::SPavlinConfigManager(SNorrowKBDataManager *data) : QObject(data), m_data(data) {}

qint32 SPavlinConfigManager::keyboardId() const
{
    const PavlinKBDevice *d = m_data ? m_data->device() : nullptr;
    return d ? d->deviceId() : -1;
}

std::optional<SNorrowKBError> SPavlinConfigManager::refusal() const
{
    if (!m_data || !m_data->isConnected())
        return SNorrowKBError::deviceNotConnected();
    // A block transfer of another transaction (a light write running on
    // after its page was left) is waited for in the hub's queue.
    if (isReading() || isWriting() || (m_data->isBlockBusy() && !m_data->family().queued))
        return SNorrowKBError::operationInProgress();
    return std::nullopt;
}

void SPavlinConfigManager::closeBracket(std::function<void()> deliver)
{
    // Whether reports really came back on is ignored: the transfer's own result is delivered
    // either way.
    if (m_backOn && m_data && m_data->isConnected())
        m_data->switchKeyReports(false, [deliver](bool) { deliver(); });
    else
        deliver();
}

template <typename Result>
std::function<void(const Result &)> SPavlinConfigManager::ending(std::function<void(const Result &)> completion,
                                                                 SNorrowKBDataManager::End end, qint32 id,
                                                                 QSet<qint32> SPavlinConfigManager::*busy)
{
    QPointer<SPavlinConfigManager> self(this);
    return [self, completion, end, id, busy](const Result &r) {
        auto deliver = [self, completion, end, id, busy, r] {
            // The line is released and the mark cleared before the completion runs, so that the
            // completion may itself start the next transfer of this keyboard.
            end();
            if (self)
                ((*self).*busy).remove(id);
            completion(r);
        };
        // Without the manager reports are not switched back on, but the transaction is still
        // ended, or the line would stay taken.
        if (!self)
            return deliver();
        self->closeBracket(deliver);
    };
}

void SPavlinConfigManager::readConfig(std::function<void(const ReadResult &)> completion, std::function<void()> started)
{
    readConfig(0, totalDataLength, std::move(completion), std::move(started));
}

void SPavlinConfigManager::readConfig(int offset, int length, std::function<void(const ReadResult &)> completion,
                                      std::function<void()> started)
{
    if (length < 1 || length > totalDataLength)
        return completion(std::unexpected(SNorrowKBError{QStringLiteral("InvalidLength"), -1, {}}));
    // Offset 1500 with length 54 would end at 1554, past 1532, and is refused; offset 1478 with
    // length 54 ends exactly at 1532 and passes.
    if (offset < 0 || offset + length > totalDataLength)
        return completion(std::unexpected(SNorrowKBError{QStringLiteral("InvalidOffset"), -2, {}}));
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    // Kept for the whole transfer, because the hub may speak to another keyboard by the time it
    // ends and the mark must be removed under the same id.
    const qint32 id = keyboardId();
    m_reading.insert(id);
    QPointer<SPavlinConfigManager> self(this);
    ChunkedTransferFraming framing = KeyboardBlockFraming::configBlock().engineFraming();
    if (offset > 0) {
        // The engine's positions are relative to the range, so the base is added to each request:
        // with offset 100, the chunk at 54 is asked for at 154.
        framing.readRequest = [base = quint32(offset), ask = framing.readRequest](quint32 at, quint16 n, quint32 total) {
            return ask(base + at, n, total);
        };
    }
    // The whole read is one transaction of the keyboard's line.
    m_data->transaction([self, completion, framing, length, started, id](SNorrowKBDataManager::End end) {
        // ending needs the manager, so without it the transaction is ended by hand here.
        if (!self) {
            end();
            return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
        }
        if (started)
            started();
        auto finish = self->ending<ReadResult>(completion, end, id, &SPavlinConfigManager::m_reading);
        if (!self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        self->m_data->switchKeyReports(true, [self, finish, framing, length](bool off) {
            if (!self || !self->m_data)
                return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
            if (!off)
                return finish(std::unexpected(SNorrowKBError::reportControl()));
            self->m_data->readBlock(framing, quint32(length), [finish](const ChunkedTransfer::ReadResult &r) {
                if (!r)
                    return finish(std::unexpected(SNorrowKBError::readFailed(r.error())));
                finish(*r);
            });
        });
    });
}

void SPavlinConfigManager::writeConfig(const QByteArray &data, std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    // Checked before the mark is set, since nothing would clear it after this early return.
    if (data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    const qint32 id = keyboardId();
    m_writing.insert(id);
    QPointer<SPavlinConfigManager> self(this);
    // The whole write is one transaction of the keyboard's line.
    m_data->transaction([self, completion, data, id](SNorrowKBDataManager::End end) {
        if (!self) {
            end();
            return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
        }
        auto finish = self->ending<WriteResult>(completion, end, id, &SPavlinConfigManager::m_writing);
        if (!self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        self->m_data->switchKeyReports(true, [self, data, finish](bool off) {
            if (!self || !self->m_data)
                return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
            if (!off)
                return finish(std::unexpected(SNorrowKBError::reportControl()));
            // Data shorter than the full block is accepted and passed on at its own length, not
            // padded here.
            self->m_data->writeBlock(KeyboardBlockFraming::configBlock().engineFraming(), data,
                                     [finish](const ChunkedTransfer::WriteResult &r) {
                                         if (!r)
                                             return finish(std::unexpected(SNorrowKBError::writeFailed(r.error())));
                                         finish({});
                                     });
        });
    });
}
