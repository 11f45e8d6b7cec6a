#pragma once

#include "models/trevel/KeyBoardTrevelDataManager.h"

#include <QObject>
#include <QPointer>

#include <expected>
#include <functional>

// Moves the Trevel keyboard's 1500-byte configuration block (a serialised
// KeyboardTrevelMappingInfo) between the keyboard and the program on the
// one chunked engine: key reports off (0x08, 0), reads of at most 54 bytes
// (02 00 len 00 offset) or chunk writes of at most 54 bytes with the
// chunk's checksum byte (01 00 len sum offset + chunk), key reports on
// (0x08, 1), then the completion. A read answer for an earlier offset is
// ignored, one for a later offset asks for the chunk again, and a short
// answer continues from the bytes it carried.
//
// Each transfer ends once: with the block or success after key reports are
// on again, or with an error at once (-1 no keyboard, -2 more than 1500
// bytes, -3 a failed or unanswered read or write, -4 another transfer
// asked for and not ended yet, running or waiting for its turn -- for a
// read only on a hub that does not queue, -5 key reports not switched off);
// a failed transfer still switches key reports back on. Each runs as one
// transaction of the keyboard's hub: a read asked for while another
// transfer is out waits for it. GUI thread only.
class KeyBoardTrevelDataConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int totalDataLength = 1500;
    static constexpr int chunkSize = 54;
    static constexpr int keyCount = 120;

    using ReadResult = std::expected<QByteArray, SNorrowKBError>;
    using WriteResult = std::expected<void, SNorrowKBError>;

    // The manager of the hub's keyboard (made on first use, owned by the hub).
    static KeyBoardTrevelDataConfigManager *of(KeyBoardTrevelDataManager *data);

    // `started`, when given, runs as the read's turn comes (after what the
    // keyboard's line still carries before it), unless it ends at once.
    void readConfig(std::function<void(const ReadResult &)> completion, std::function<void()> started = {});
    void writeConfig(const QByteArray &data, std::function<void(const WriteResult &)> completion);

    // The keyboard's custom colour table (LEDTrevelCustomTheme::size bytes):
    // read with 0x0F, written with 0x0E as the lighting page writes it, in
    // chunks of at most 54 bytes; refused and ended as above.
    void readColourTable(std::function<void(const ReadResult &)> completion);
    void writeColourTable(const QByteArray &table, std::function<void(const WriteResult &)> completion);

    bool isReading() const { return m_reading; }
    bool isWriting() const { return m_writing; }

private:
    explicit KeyBoardTrevelDataConfigManager(KeyBoardTrevelDataManager *data);
    std::optional<SNorrowKBError> refusal(bool read) const;
    // Runs `body` as one transaction of the keyboard's hub (in call order,
    // after the one out).
    void queue(std::function<void(SNorrowKBDataManager::End end)> body);
    bool stillThere() const;
    // Key reports on again, then `then` (also when the switch fails: the
    // transfer's own result stands).
    void reportsOnThen(std::function<void()> then);
    // Ends a failed transfer at once; key reports are switched back on.
    void failNow(std::function<void()> report);

    // Counts `completion` as a transfer asked for until it has been called.
    template <typename Result>
    std::function<void(const Result &)> tracked(std::function<void(const Result &)> completion)
    {
        ++m_asked;
        QPointer<KeyBoardTrevelDataConfigManager> self(this);
        return [self, completion = std::move(completion)](const Result &r) {
            if (self)
                --self->m_asked;
            completion(r);
        };
    }

    QPointer<KeyBoardTrevelDataManager> m_data;
    // Transfers of this manager asked for and not ended (out or waiting).
    int m_asked = 0;
    bool m_reading = false;
    bool m_writing = false;
};
