#pragma once

#include "device/KeyboardMapping.h"
#include "models/snorrow/SNorrowKBDataManager.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>
#include <optional>

// Reads the SNorrow keyboard's 512-byte Quorl key block (eight 64-byte
// accessory records) inside a key-report bracket: reports off, reads of at
// most 54 bytes (0x11) on the keyboard's chunked engine, reports on. A
// read asked for while one of the same keyboard runs joins it: every caller
// hears the one result, in call order, exactly once. Each keyboard has its
// own reader. GUI thread only.
class SNorrowQuorlKeyDataManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int expectedTotalLength = 512;
    static constexpr int recordSize = 64;
    static constexpr int recordCount = 8;

    using Records = QList<QUORL_KEYBOARD_MAPPING_INFO>;
    using Result = std::expected<Records, SNorrowKBError>;

    // The reader of the keyboard spoken to (made on first use, held with
    // that keyboard's queues in `data`; `data`'s own while none is there).
    static SNorrowQuorlKeyDataManager *of(SNorrowKBDataManager *data);

    // No keyboard: DeviceNotConnected (-1) at once; a failed read: ReadFailed (-3).
    void readAll(std::function<void(const Result &)> completion);
    bool isReading() const { return !m_pending.isEmpty(); }
    // Writes the four key assignments of one accessory (48 bytes: the first
    // four given, missing ones as zeros) at `offset` of the block, as one
    // 0x12 write inside the key-report bracket; on a hub that queues, it
    // waits behind a running read or write. No keyboard: false at once.
    void writeKeyMappings(const QList<KeyboardMapping> &mappings, quint32 offset, std::function<void(bool)> done);
    static QByteArray keyMappingsBytes(const QList<KeyboardMapping> &mappings);

    // The eight records of a block; nothing for fewer than 512 bytes (later
    // bytes are ignored). A mapping type of 7 or more reads as 0.
    static std::optional<Records> parseQuorlBlock(const QByteArray &block);

private:
    SNorrowQuorlKeyDataManager(SNorrowKBDataManager *data, QObject *owner);
    void startRead();
    void finishRead(const Result &result);

    QPointer<SNorrowKBDataManager> m_data;
    QList<std::function<void(const Result &)>> m_pending;
    SNorrowKBDataManager::End m_end; // ends the read's transaction
};
