#pragma once

#include "keyboard/KeyboardEnums.h"
#include "macro/MacroDataModel.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// Builds one key-assignment write from what a key-assignment panel chose: a
// category title C and a value text V (both as shown, i.e. localised). The
// result follows the command and parameter bytes of a keyboard packet:
//   0 len (12) | 1 sum (0) | 2..5 offset u32 LE | 6..17 the KeyboardMapping
// with keyCode 0. When the choice resolves to nothing only the 6 header
// bytes come back; for shortcuts and light shortcuts the type is one byte
// (15 bytes). Callers pad to 18 bytes.
class SetKeyDataModel
{
public:
    // For key `m0` of the keyboard's own profile: offset 40 + 12 * m0.
    static QByteArray buildKeyData(const QString &category, const QString &value, MapKeyboardType m0);
    // For key `n` (from 1) of accessory record `a` (from 0): offset
    // 16 + 64 * a + 12 * (n - 1). Empty when the place is outside the
    // accessory block (a not 0-7, n not 1-4): nothing is to be written.
    static QByteArray buildQuorlKeyData(const QString &category, const QString &value, int a, int n);

    // The same from the shared working record (keyEndValue with
    // keyOriginalValue, or quorlKeyInfo).
    static QByteArray buildKeyData();
    static QByteArray buildQuorlKeyData();

    static constexpr int accessoryCount = 8;
    static constexpr int accessoryKeyCount = 4;

    // The accessory block's record that an accessory's keyboard index
    // names: 255 (not indexed yet) reads as the first record; none for an
    // index past the block's records.
    static std::optional<int> accessoryRecordOf(quint8 realIndex)
    {
        const int r = realIndex == 255 ? 0 : int(realIndex);
        if (r >= accessoryCount)
            return std::nullopt;
        return r;
    }
};

// A macro step list sent three bytes a step, in chunks: a first chunk of
// the step count and up to 7 steps, then chunks of 8 steps, then an empty
// answer that ends the transfer.
class UploadKeyModel
{
public:
    // The step count travels in one byte.
    static constexpr int maxSteps = 255;

    static UploadKeyModel &shared();

    QList<ClickKeyModel> datas;
    int writeLength = 0; // encoded bytes handed out; 0: no transfer running

    QByteArray encodeSteps() const;
    // The next chunk; empty when the transfer is complete. A list of more
    // than maxSteps steps cannot be announced and is refused: it ends at
    // once with an empty chunk.
    QByteArray nextChunk();
};
