#include "models/snorrow/SNorrowKBConfigTransfer.h"

SPavlinConfigManager *SPavlinConfigManager::of(SNorrowKBDataManager *data)
{
    if (!data)
        return nullptr;
    if (auto *found = data->findChild<SPavlinConfigManager *>(QString(), Qt::FindDirectChildrenOnly))
        return found;
    return new SPavlinConfigManager(data);
}

SPavlinConfigManager::SPavlinConfigManager(SNorrowKBDataManager *data) : QObject(data), m_data(data) {}

std::optional<SNorrowKBError> SPavlinConfigManager::refusal() const
{
    if (!m_data || !m_data->isConnected())
        return SNorrowKBError::deviceNotConnected();
    if (m_reading || m_writing || m_data->isBlockBusy())
        return SNorrowKBError::operationInProgress();
    return std::nullopt;
}

void SPavlinConfigManager::readConfig(std::function<void(const ReadResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    m_reading = true;
    QPointer<SPavlinConfigManager> self(this);
    auto finish = [self, completion](const ReadResult &r) {
        if (self)
            self->m_reading = false;
        completion(r);
    };
    m_data->switchKeyReports(true, [self, finish](bool off) {
        if (!self || !self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        if (!off)
            return finish(std::unexpected(SNorrowKBError::reportControl()));
        self->m_data->readBlock(KeyboardBlockFraming::configBlock().engineFraming(), totalDataLength,
                                [finish](const ChunkedTransfer::ReadResult &r) {
                                    if (!r)
                                        return finish(std::unexpected(SNorrowKBError::readFailed(r.error())));
                                    finish(*r);
                                });
    });
}

void SPavlinConfigManager::writeConfig(const QByteArray &data, std::function<void(const WriteResult &)> completion)
{
    if (const auto refused = refusal())
        return completion(std::unexpected(*refused));
    if (data.size() > totalDataLength)
        return completion(std::unexpected(SNorrowKBError::configDataTooLarge()));
    m_writing = true;
    QPointer<SPavlinConfigManager> self(this);
    auto finish = [self, completion](const WriteResult &r) {
        if (self)
            self->m_writing = false;
        completion(r);
    };
    m_data->switchKeyReports(true, [self, data, finish](bool off) {
        if (!self || !self->m_data)
            return finish(std::unexpected(SNorrowKBError::deviceNotConnected()));
        if (!off)
            return finish(std::unexpected(SNorrowKBError::reportControl()));
        self->m_data->writeBlock(KeyboardBlockFraming::configBlock().engineFraming(), data,
                                 [finish](const ChunkedTransfer::WriteResult &r) {
                                     if (!r)
                                         return finish(std::unexpected(SNorrowKBError::writeFailed(r.error())));
                                     finish({});
                                 });
    });
}
