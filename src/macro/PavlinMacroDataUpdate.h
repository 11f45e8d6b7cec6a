#pragma once

#include "device/ChunkedTransfer.h"
#include "macro/MacroDataModel.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class KeyboardFlashTransport;

// The loop settings a keyboard macro is written with.
struct MacroLoopSettings
{
    MacroExecuteEnum doCountType = MacroExecuteEnum::single;
    QString timeGap = QStringLiteral("30");
    QString countForloop = QStringLiteral("1");
};

// A key assignment of the keyboard's configuration that binds a key to a
// macro: `mapping` is the macro's flash offset.
struct MacroKeyMapping
{
    quint32 keyCode = 0;
    quint32 mapping = 0;
};

// Where a key's macro goes in the keyboard's flash: the offset the key's
// macro already has, else the lowest 4096-byte slot no macro uses. None
// when every one of the `slotCount` slots is taken.
std::optional<quint32> macroFlashOffset(quint8 key, const QList<MacroKeyMapping> &macroMappings, int slotCount = 100);

// Writes one macro into a keyboard's flash on the chunked-transfer engine,
// through the keyboard's transfer link: erase the 4 KB sector, write the
// encoded macro in chunks of at most 54 bytes (each acknowledged), then the
// key assignment that binds the macro's key to it (A3: the key's 12-byte
// entry at 40 + 12 × key of the profile, mapping = the flash offset, type 4;
// acknowledged). Every step waits at most
// kReplyTimeoutMs for the keyboard; the completion hears, exactly once,
// success or what failed (also the keyboard's removal).
class PavlinMacroDataUpdate : public QObject
{
    Q_OBJECT
public:
    // The record of a macro written for the key with this firmware index.
    using Encoder = std::function<QByteArray(const MacroDataModel &, const MacroLoopSettings &, quint8 key)>;
    using Completion = std::function<void(bool ok, const QString &error)>;

    static constexpr int kChunkSize = 54;
    static constexpr int kReplyTimeoutMs = 3000;
    static constexpr quint32 kSectorSize = 4096;

    // The keyboard family's macro encoder. Until one is registered no macro
    // is written (the write fails with a message).
    static void setEncoder(Encoder encoder);
    static bool hasEncoder();

    // For the key `key` (its firmware index), or the selected key of KData.
    PavlinMacroDataUpdate(KeyboardFlashTransport *transport, const MacroDataModel &model,
                          const MacroLoopSettings &loop, quint8 key, QObject *parent = nullptr);
    PavlinMacroDataUpdate(KeyboardFlashTransport *transport, const MacroDataModel &model,
                          const MacroLoopSettings &loop, QObject *parent = nullptr);

    // The closing key assignment: A3 00 0C 00, the entry's offset in the
    // profile, then key, mapping and type as u32 little-endian.
    static QByteArray keyAssignmentPacket(quint8 key, quint32 mapping, quint32 type);
    const QByteArray &macroData() const { return m_data; }
    ~PavlinMacroDataUpdate() override;

    // Starts the write at `offset`.
    void write(quint32 offset, Completion completion);
    // Bytes of the macro the keyboard has acknowledged.
    quint32 macroDataWriteLength() const;

private:
    void finish(bool ok, const QString &error);

    QPointer<KeyboardFlashTransport> m_transport;
    ChunkedTransfer m_transfer;
    QByteArray m_data;
    quint32 m_offset = 0;
    quint8 m_key = 0;
    Completion m_completion;
    QString m_error;
};
