#pragma once

#include "device/ConfigTransferLink.h"

#include "platform/Scheduler.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <expected>
#include <functional>
#include <utility>

// The packets of one model's chunked block transfer. The engine decides
// offsets and sizes; the framing turns them into the model's packets.
struct ChunkedTransferFraming {
    // Largest piece of the block per request.
    int chunkSize = 45;
    // The request asking for `length` bytes at `offset` of a `total`-byte block.
    std::function<QByteArray(quint32 offset, quint16 length, quint32 total)> readRequest;
    // The packet carrying `piece`, which starts at `offset` of a `total`-byte block.
    std::function<QByteArray(quint32 offset, QByteArrayView piece, quint32 total)> writePacket;
    // The command that makes the device keep a written block; unset when the
    // model has none.
    std::function<QByteArray()> savePacket;
    // The command sent, and acknowledged, before the first piece of a write
    // (a flash erase); unset when the model has none.
    std::function<QByteArray()> openPacket;
    // The request kinds this model's reads, pieces and opening command go
    // out as.
    ConfigTransferLink::Request readKind = ConfigTransferLink::Request::Read;
    ConfigTransferLink::Request writeKind = ConfigTransferLink::Request::Write;
    ConfigTransferLink::Request openKind = ConfigTransferLink::Request::Open;
    // A read answer must carry exactly the bytes asked for (a longer one
    // fails too, not only a shorter one).
    bool exactAnswers = false;
    // A read answer shorter than asked (but not empty) is taken as far as it
    // goes and the next request continues from there; a longer one gives
    // only the bytes asked for.
    bool continueShortAnswers = false;
    // The opening command goes out even for an empty block.
    bool openEmpty = false;
    // Ranges [first, second) of a read block that are never asked for: a
    // read reaching one takes it as zero bytes and goes on behind it, and no
    // piece reaches into one.
    QList<std::pair<quint32, quint32>> skipped;
    // A read of unknown length (ChunkedTransfer::readToEnd) ends at a piece
    // this says is only the filler the device pads with past its data; that
    // piece is not kept. Unset: only a short or empty piece ends it.
    std::function<bool(QByteArrayView piece)> isFiller;
    // The longest wait for one answer, resends of the device object
    // included; a request still unanswered then ends the transfer (also when
    // the device object's own resends were stopped by an unrelated report).
    int answerTimeoutMs = 10000;
};

// The one chunked-transfer engine of every controller model: reads a block
// piece by piece and writes one the same way, one request in flight, the
// next sent as soon as the previous is answered (no delay in between).
//
// Every transfer ends exactly once in its completion: with the whole block
// (read), with success after the last acknowledgement and, when asked, the
// save command's acknowledgement (write), or with an error when the link
// reports a failure (no answer after the device object's resends, an error
// answer, the device's loss), an answer is too short, or the transfer is
// cancelled. When it ends the engine stops listening to the link and the
// link drops its answer handlers. Each transfer starts from offset 0 with
// fresh state. Everything runs on the GUI thread.
class ChunkedTransfer : public QObject
{
    Q_OBJECT
public:
    using ReadResult = std::expected<QByteArray, QString>;
    using WriteResult = std::expected<void, QString>;
    using ReadCompletion = std::function<void(const ReadResult &)>;
    using WriteCompletion = std::function<void(const WriteResult &)>;

    explicit ChunkedTransfer(QObject *parent = nullptr);
    ~ChunkedTransfer() override;

    // Takes no ownership. Changing the link while a transfer runs cancels it.
    void setLink(ConfigTransferLink *link);
    ConfigTransferLink *link() const { return m_link; }
    void setFraming(const ChunkedTransferFraming &framing) { m_framing = framing; }
    const ChunkedTransferFraming &framing() const { return m_framing; }

    // Reads a `total`-byte block. Refused (the completion hears busyText())
    // while another transfer runs.
    void read(quint32 total, ReadCompletion completion);
    // Reads a block whose length is not known: piece after piece from 0,
    // each asking for the framing's chunk size, until a piece comes shorter
    // than asked (kept), empty, or filler only (not kept), or `cap` bytes
    // are read. Refused like read() while another transfer runs.
    void readToEnd(quint32 cap, ReadCompletion completion);
    // Writes `block` (a copy is taken now): the framing's opening command
    // first when it has one, then the pieces, and, when `save` is set and
    // the framing has a save command, the save command once after the last
    // piece was acknowledged. An empty block sends nothing and succeeds
    // (but for the opening command when the framing asks for it anyway).
    void write(const QByteArray &block, bool save, WriteCompletion completion);
    // Ends a running transfer with cancelledText().
    void cancel();

    bool isBusy() const { return m_mode != Mode::Idle; }
    // Bytes read or acknowledged so far in the running transfer.
    quint32 position() const { return m_position; }
    quint32 total() const { return m_total; }

    // Error texts (string-table keys).
    static QString busyText() { return QStringLiteral("配置传输正在进行中"); }
    static QString noDeviceText() { return QStringLiteral("设备未连接"); }
    static QString shortReplyText() { return QStringLiteral("设备返回的数据长度不对"); }
    static QString cancelledText() { return QStringLiteral("配置传输已取消"); }
    static QString noAnswerText() { return QStringLiteral("设备无响应"); }

signals:
    // After every answered piece: bytes done of the total.
    void progressChanged(quint32 done, quint32 total);

private:
    enum class Mode { Idle, Reading, Opening, Writing, Saving };

    void startRead(quint32 total, bool toEnd, ReadCompletion completion);
    void begin(Mode mode, quint32 total);
    void sendNext();
    // Reading: moves past the skipped range the position lies in (zero bytes).
    void skipUnread();
    void onAnswered(const QByteArray &payload);
    void finish(const QString &error);

    QPointer<ConfigTransferLink> m_link;
    ChunkedTransferFraming m_framing;
    Mode m_mode = Mode::Idle;
    quint32 m_total = 0;
    quint32 m_position = 0;
    quint32 m_chunk = 0;
    QByteArray m_block;
    bool m_save = false;
    bool m_toEnd = false; // reading until the data ends
    ReadCompletion m_readDone;
    WriteCompletion m_writeDone;
    QMetaObject::Connection m_answered;
    QMetaObject::Connection m_failed;
    QMetaObject::Connection m_destroyed;
    QMetaObject::Connection m_sent;
    SchedulerTimer m_watchdog;
    qint64 m_sentAt = 0; // when the pending request was sent
};
