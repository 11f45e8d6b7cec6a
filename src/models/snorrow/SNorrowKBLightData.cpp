#include "models/snorrow/SNorrowKBLightData.h"

#include "device/ByteWriter.h"

ChunkedTransferFraming sNorrowLightFraming()
{
    KeyboardBlockFraming block = KeyboardBlockFraming::customColourBlock();
    block.eraseCmd.reset();
    return block.engineFraming();
}

SNorrowKBLightDataUpdater::SNorrowKBLightDataUpdater(SNorrowKBDataManager *data, const LEDCustomTheme &theme)
    : themeModel(theme), themeData(encodeTheme(theme)), m_data(data)
{
}

QByteArray SNorrowKBLightDataUpdater::encodeTheme(const LEDCustomTheme &t)
{
    return t.toBytes();
}

void SNorrowKBLightDataUpdater::writeNextChunk(std::function<void(bool)> completion)
{
    write([completion](const QString &error) { completion(error.isEmpty()); });
}

void SNorrowKBLightDataUpdater::write(std::function<void(const QString &)> completion)
{
    if (!m_data)
        return completion(SNorrowKBDataManager::noDeviceText());
    m_data->writeBlock(sNorrowLightFraming(), themeData, [completion](const ChunkedTransfer::WriteResult &r) {
        completion(r ? QString() : r.error());
    });
}

int SNorrowKBLightDataReadManager::blockSizeOf(PavlinType edition)
{
    return 9 + 3 * LEDCustomTheme::colourKeyCount(edition) + 1;
}

void SNorrowKBLightDataReadManager::readNextChunk(std::function<void(bool, const QByteArray &)> completion)
{
    if (!m_data)
        return completion(false, {});
    // A short answer is continued from the bytes it carried.
    m_data->readBlock(sNorrowLightFraming(), m_size, [completion](const ChunkedTransfer::ReadResult &r) {
        completion(r.has_value(), r.value_or(QByteArray()));
    });
}
