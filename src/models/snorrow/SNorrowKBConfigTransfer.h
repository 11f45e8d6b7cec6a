#pragma once

#include "models/snorrow/SNorrowKBDataManager.h"

#include <QObject>
#include <QPointer>
#include <QSet>

#include <expected>
#include <functional>

// Moves the SNorrow keyboard's 1532-byte configuration block (a serialised
// KeyboardMappingInfo) between the keyboard and the program: key reports
// off first (and left off for the caller), then reads of at most 54 bytes
// (0x02) or checksummed 54-byte chunk writes (0x01) on the one chunked
// engine. Each transfer ends once: with the block or success, or with one
// of the transfer errors (-1 no keyboard, -2 too large, -3 failed read or
// write, -4 another transfer of the same keyboard running, -5 key reports
// not switched off). Each keyboard's transfers are its own: one keyboard's
// write out does not hold up another's read. GUI thread only.
class SPavlinConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = 1532;
    static constexpr int chunkSize = 54;
    static constexpr int keyCount = 120;

    using ReadResult = std::expected<QByteArray, SNorrowKBError>;
    using WriteResult = std::expected<void, SNorrowKBError>;

    // The manager of the hub's keyboard (made on first use, owned by the hub).
    static SPavlinConfigManager *of(SNorrowKBDataManager *data);

    // `started`, when given, is called as the read's turn comes and it goes
    // out (it waits in line behind what the keyboard is still doing).
    void readConfig(std::function<void(const ReadResult &)> completion, std::function<void()> started = {});
    // `length` bytes of the block from `offset`; refused before anything is
    // sent for a length below 1 or past the block (InvalidLength -1) and a
    // range reaching past its end (InvalidOffset -2).
    void readConfig(int offset, int length, std::function<void(const ReadResult &)> completion,
                    std::function<void()> started = {});
    // Key reports are switched back on (0x08/1) as each transfer ends,
    // whatever it gave, before its completion (unset: left off for the
    // caller).
    void setReportsBackOn(bool on) { m_backOn = on; }
    // At most totalDataLength bytes.
    void writeConfig(const QByteArray &data, std::function<void(const WriteResult &)> completion);

    // Whether a read (a write) of the keyboard spoken to is asked for and
    // has not ended.
    bool isReading() const { return m_reading.contains(keyboardId()); }
    bool isWriting() const { return m_writing.contains(keyboardId()); }

private:
    explicit SPavlinConfigManager(SNorrowKBDataManager *data);
    // The refusal of a transfer about to start, if any.
    std::optional<SNorrowKBError> refusal() const;

    // Switches key reports back on when set, then `deliver`.
    void closeBracket(std::function<void()> deliver);
    // The end of one transfer of the keyboard `id`: key reports back on
    // where set, the keyboard's transaction ended, its mark in `busy`
    // cleared, then `completion`.
    template <typename Result>
    std::function<void(const Result &)> ending(std::function<void(const Result &)> completion,
                                               SNorrowKBDataManager::End end, qint32 id,
                                               QSet<qint32> SPavlinConfigManager::*busy);
    // The device id of the keyboard spoken to (-1: none).
    qint32 keyboardId() const;

    QPointer<SNorrowKBDataManager> m_data;
    bool m_backOn = false;
    // The keyboards with a read (a write) asked for and not ended.
    QSet<qint32> m_reading;
    QSet<qint32> m_writing;
};
