#pragma once

#include "keyboard/KeyboardRecords.h"
#include "models/snorrow/SNorrowKBDataManager.h"

#include <QByteArray>
#include <QPointer>

#include <functional>

// A keyboard's custom per-key light block (nine setting bytes, red, green
// and blue of each LED, and isDone: the SNorrow's 72 LEDs make 226 bytes,
// the Tamsk keyboard's 92 make 286), moved in chunks
// of at most 54 bytes on the one chunked engine: written with 0x0E, read
// with 0x0F. Neither switches key reports; the light page brackets them.
// One object per transfer; each transfer ends once. GUI thread only.
class SNorrowKBLightDataUpdater
{
public:
    static constexpr int chunkSize = 54;

    SNorrowKBLightDataUpdater(SNorrowKBDataManager *data, const LEDCustomTheme &theme);

    // The theme in field order, every colour byte, then isDone.
    static QByteArray encodeTheme(const LEDCustomTheme &theme);

    LEDCustomTheme themeModel;
    QByteArray themeData;

    // Writes the whole theme; true after the last chunk's acknowledgement.
    void writeNextChunk(std::function<void(bool)> completion);
    // The same, telling why it failed (a string-table key: the keyboard's
    // refusal, its silence, its removal); empty once written.
    void write(std::function<void(const QString &error)> completion);

private:
    QPointer<SNorrowKBDataManager> m_data;
};

class SNorrowKBLightDataReadManager
{
public:
    static constexpr int blockSize = 226;

    explicit SNorrowKBLightDataReadManager(SNorrowKBDataManager *data, int size = blockSize)
        : m_data(data), m_size(size)
    {
    }
    // The block's size for a keyboard of `edition`.
    static int blockSizeOf(PavlinType edition);

    // Reads the whole block: (true, its bytes), or (false, nothing) when
    // the keyboard refused, was silent or went away.
    void readNextChunk(std::function<void(bool, const QByteArray &)> completion);

private:
    QPointer<SNorrowKBDataManager> m_data;
    int m_size;
};

// The framing of the custom light block: 0x0F reads, 0x0E writes without
// check bytes, nothing erased first.
ChunkedTransferFraming sNorrowLightFraming();
