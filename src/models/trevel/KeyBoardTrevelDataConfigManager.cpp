#include "models/trevel/KeyBoardTrevelDataConfigManager.h"

#include "models/trevel/KeyboardTrevelRecords.h"

KeyBoardTrevelDataConfigManager *KeyBoardTrevelDataConfigManager::of(KeyBoardTrevelDataManager *data)
{
    if (!data)
        return nullptr;
    if (auto *found = data->findChild<KeyBoardTrevelDataConfigManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new KeyBoardTrevelDataConfigManager(data);
}

KeyBoardTrevelDataConfigManager::KeyBoardTrevelDataConfigManager(KeyBoardTrevelDataManager *data)
    : QObject(data), m_data(data)
{
}

std::optional<SNorrowKBError> KeyBoardTrevelDataConfigManager::refusal(bool read) const
{
    SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr;
    if (!keyboard || !keyboard->isConnected())
        return SNorrowKBError::deviceNotConnected();
    // On a hub that queues, a read asked for while a transfer is out (a
    // light write running on after its page was left) waits for it there
    // and reads what the keyboard holds at its end. A write is refused
    // while a transfer of this manager is out or waits for its turn, or
    // another block transfer runs.
    if (read && keyboard->family().queued)
        return std::nullopt;
    if (m_asked > 0 || m_reading || m_writing || keyboard->isBlockBusy())
        return SNorrowKBError::operationInProgress();
    return std::nullopt;
}

void KeyBoardTrevelDataConfigManager::queue(std::function<void(SNorrowKBDataManager::End end)> body)
{
    SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr;
    if (!keyboard)
        return body([] {});
    keyboard->transaction(std::move(body));
}

bool KeyBoardTrevelDataConfigManager::stillThere() const
{
    SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr;
    return keyboard && keyboard->isConnected();
}

void KeyBoardTrevelDataConfigManager::reportsOnThen(std::function<void()> then)
{
    SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr;
    if (!keyboard)
        return then();
    keyboard->switchKeyReports(false, [then](bool) { then(); });
}

void KeyBoardTrevelDataConfigManager::failNow(std::function<void()> report)
{
    m_reading = false;
    m_writing = false;
    if (SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr)
        keyboard->switchKeyReports(false, {});
    report();
}

void KeyBoardTrevelDataConfigManager::readConfig(std::function<void(const ReadResult &)> completion,
                                                 std::function<void()> started)
{
    if (const auto refused = refusal(true))
        return completion(std::unexpected(*refused));
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    queue([self, asked = tracked(std::move(completion)), started](SNorrowKBDataManager::End end) {
    const auto completion = [end, asked](const ReadResult &r) {
        end();
        asked(r);
    };
    if (!self || !self->stillThere())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    if (started)
        started();
    self->m_reading = true;
    auto fail = [self, completion](const SNorrowKBError &e) {
        if (!self)
            return completion(std::unexpected(e));
        self->failNow([completion, e] { completion(std::unexpected(e)); });
    };
    self->m_data->keyboard()->switchKeyReports(true, [self, fail, completion](bool off) {
        if (!self || !self->m_data || !self->m_data->keyboard())
            return fail(SNorrowKBError::deviceNotConnected());
        if (!off)
            return fail(SNorrowKBError::reportControl());
        self->m_data->keyboard()->readBlock(
            KeyboardBlockFraming::configBlock().engineFraming(), totalDataLength,
            [self, fail, completion](const ChunkedTransfer::ReadResult &r) {
                if (!r)
                    return fail(SNorrowKBError::readFailed(r.error()));
                if (!self)
                    return completion(*r);
                const QByteArray block = *r;
                self->reportsOnThen([self, block, completion] {
                    if (self)
                        self->m_reading = false;
                    completion(block);
                });
            });
    });
    });
}

void KeyBoardTrevelDataConfigManager::writeConfig(const QByteArray &data,
                                                  std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal(false))
        return completion(std::unexpected(*refused));
    if (data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    queue([self, data, asked = tracked(std::move(completion))](SNorrowKBDataManager::End end) {
    const auto completion = [end, asked](const WriteResult &r) {
        end();
        asked(r);
    };
    if (!self || !self->stillThere())
        return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
    self->m_writing = true;
    auto fail = [self, completion](const SNorrowKBError &e) {
        if (!self)
            return completion(std::unexpected(e));
        self->failNow([completion, e] { completion(std::unexpected(e)); });
    };
    auto done = [self, completion] {
        if (!self)
            return completion({});
        self->reportsOnThen([self, completion] {
            if (self)
                self->m_writing = false;
            completion({});
        });
    };
    self->m_data->keyboard()->switchKeyReports(true, [self, data, fail, done](bool off) {
        if (!self || !self->m_data || !self->m_data->keyboard())
            return fail(SNorrowKBError::deviceNotConnected());
        if (!off)
            return fail(SNorrowKBError::reportControl());
        if (data.isEmpty())
            return done();
        self->m_data->keyboard()->writeBlock(KeyboardBlockFraming::configBlock().engineFraming(), data,
                                             [fail, done](const ChunkedTransfer::WriteResult &r) {
                                                 if (!r)
                                                     return fail(SNorrowKBError::writeFailed(r.error()));
                                                 done();
                                             });
    });
    });
}

namespace {

ChunkedTransferFraming colourTableFraming()
{
    KeyboardBlockFraming f = KeyboardBlockFraming::customColourBlock();
    f.eraseCmd.reset();
    return f.engineFraming();
}

} // namespace

void KeyBoardTrevelDataConfigManager::readColourTable(std::function<void(const ReadResult &)> completion)
{
    if (const auto refused = refusal(true))
        return completion(std::unexpected(*refused));
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    queue([self, completion = tracked(std::move(completion))](SNorrowKBDataManager::End end) {
        if (!self || !self->stillThere()) {
            end();
            return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
        }
        self->m_reading = true;
        self->m_data->keyboard()->readBlock(colourTableFraming(), LEDTrevelCustomTheme::size,
                                            [self, completion, end](const ChunkedTransfer::ReadResult &r) {
            end();
            if (self)
                self->m_reading = false;
            if (!r)
                return completion(std::unexpected(SNorrowKBError::readFailed(r.error())));
            completion(*r);
        });
    });
}

void KeyBoardTrevelDataConfigManager::writeColourTable(const QByteArray &table,
                                                       std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal(false))
        return completion(std::unexpected(*refused));
    if (table.size() > LEDTrevelCustomTheme::size)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    queue([self, table, completion = tracked(std::move(completion))](SNorrowKBDataManager::End end) {
        if (!self || !self->stillThere()) {
            end();
            return completion(std::unexpected(SNorrowKBError::deviceNotConnected()));
        }
        self->m_writing = true;
        self->m_data->keyboard()->writeBlock(colourTableFraming(), table,
                                             [self, completion, end](const ChunkedTransfer::WriteResult &r) {
            end();
            if (self)
                self->m_writing = false;
            if (!r)
                return completion(std::unexpected(SNorrowKBError::writeFailed(r.error())));
            completion({});
        });
    });
}
