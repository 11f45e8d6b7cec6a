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

std::optional<SNorrowKBError> KeyBoardTrevelDataConfigManager::refusal() const
{
    SNorrowKBDataManager *keyboard = m_data ? m_data->keyboard() : nullptr;
    if (!keyboard || !keyboard->isConnected())
        return SNorrowKBError::deviceNotConnected();
    if (m_reading || m_writing || keyboard->isBlockBusy())
        return SNorrowKBError::operationInProgress();
    return std::nullopt;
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

void KeyBoardTrevelDataConfigManager::readConfig(std::function<void(const ReadResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    m_reading = true;
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    auto fail = [self, completion](const SNorrowKBError &e) {
        if (!self)
            return completion(std::unexpected(e));
        self->failNow([completion, e] { completion(std::unexpected(e)); });
    };
    m_data->keyboard()->switchKeyReports(true, [self, fail, completion](bool off) {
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
}

void KeyBoardTrevelDataConfigManager::writeConfig(const QByteArray &data,
                                                  std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    if (data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    m_writing = true;
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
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
    m_data->keyboard()->switchKeyReports(true, [self, data, fail, done](bool off) {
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
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    m_reading = true;
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    m_data->keyboard()->readBlock(colourTableFraming(), LEDTrevelCustomTheme::size,
                                  [self, completion](const ChunkedTransfer::ReadResult &r) {
        if (self)
            self->m_reading = false;
        if (!r)
            return completion(std::unexpected(SNorrowKBError::readFailed(r.error())));
        completion(*r);
    });
}

void KeyBoardTrevelDataConfigManager::writeColourTable(const QByteArray &table,
                                                       std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    if (table.size() > LEDTrevelCustomTheme::size)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    m_writing = true;
    QPointer<KeyBoardTrevelDataConfigManager> self(this);
    m_data->keyboard()->writeBlock(colourTableFraming(), table,
                                   [self, completion](const ChunkedTransfer::WriteResult &r) {
        if (self)
            self->m_writing = false;
        if (!r)
            return completion(std::unexpected(SNorrowKBError::writeFailed(r.error())));
        completion({});
    });
}
