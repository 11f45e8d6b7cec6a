/*
 * Moves a block over a link in chunks, with one request pending at a time. A read stays in
 * Reading; a write goes through Opening if the framing has an open packet, then Writing, then
 * Saving if asked for. begin() connects the link and sendNext() sends; onAnswered() checks the
 * answer, advances and sends again. An accepted transfer ends in finish(), which returns to Idle,
 * releases the link and calls the completion.
 */
#include "device/ChunkedTransfer.h"

#include "platform/Logging.h"

#include <algorithm>

ChunkedTransfer::ChunkedTransfer(QObject *parent) : QObject(parent)
{
    m_watchdog.setSingleShot(true);
    // One timer per transfer, not one per request: when it fires it looks at
    // how long the request now pending has waited.
    m_watchdog.setCallback([this] {
        // A request its link holds back, unsent, has not begun to wait.
        if (m_link && m_link->isHolding())
            m_sentAt = Scheduler::instance()->now();
        // With a timeout of 1000 ms and the pending request sent at 900, a timer firing at 1000
        // finds 100 ms waited and starts again for the remaining 900.
        const qint64 waited = Scheduler::instance()->now() - m_sentAt;
        if (waited >= m_framing.answerTimeoutMs)
            finish(noAnswerText());
        else
            m_watchdog.start(int(m_framing.answerTimeoutMs - waited));
    });
}

ChunkedTransfer::~ChunkedTransfer()
{
    // A transfer still running when its owner goes away ends without calling
    // back into the owner; only the link is told to stop.
    m_readDone = nullptr;
    m_writeDone = nullptr;
    if (isBusy())
        finish(cancelledText());
}

void ChunkedTransfer::setLink(ConfigTransferLink *link)
{
    if (link == m_link)
        return;
    // The running transfer has to end before m_link changes, so that finish() releases the old
    // link and not the new one.
    if (isBusy())
        finish(cancelledText());
    m_link = link;
}

void ChunkedTransfer::read(quint32 total, ReadCompletion completion) { startRead(total, false, std::move(completion)); }

void ChunkedTransfer::readToEnd(quint32 cap, ReadCompletion completion) { startRead(cap, true, std::move(completion)); }

void ChunkedTransfer::startRead(quint32 total, bool toEnd, ReadCompletion completion)
{
    // A second transfer is refused through its own completion, before any member is changed, so
    // the running one goes on undisturbed.
    if (isBusy()) {
        if (completion)
            completion(std::unexpected(busyText()));
        return;
    }
    m_readDone = std::move(completion);
    m_writeDone = nullptr;
    m_block.clear();
    m_save = false;
    m_toEnd = toEnd;
    begin(Mode::Reading, total);
}

void ChunkedTransfer::write(const QByteArray &block, bool save, WriteCompletion completion)
{
    if (isBusy()) {
        if (completion)
            completion(std::unexpected(busyText()));
        return;
    }
    m_writeDone = std::move(completion);
    m_readDone = nullptr;
    m_block = block;
    // Without a save packet in the framing the request to save is dropped, and the write ends with
    // its last chunk.
    m_save = save && bool(m_framing.savePacket);
    begin(m_framing.openPacket ? Mode::Opening : Mode::Writing, quint32(block.size()));
}

void ChunkedTransfer::cancel()
{
    if (isBusy())
        finish(cancelledText());
}

void ChunkedTransfer::begin(Mode mode, quint32 total)
{
    // The mode is set before the checks below because finish() does nothing while idle, and the
    // completion would then not be called.
    m_mode = mode;
    m_total = total;
    m_position = 0;
    m_chunk = 0;
    // An empty transfer succeeds even without a link, unless the framing wants its open packet
    // sent for an empty block too.
    if (total == 0 && !(mode == Mode::Opening && m_framing.openEmpty)) {
        finish(QString());
        return;
    }
    if (!m_link) {
        finish(noDeviceText());
        return;
    }
    m_answered = connect(m_link, &ConfigTransferLink::answered, this, &ChunkedTransfer::onAnswered);
    m_failed = connect(m_link, &ConfigTransferLink::failed, this, [this](const QString &reason) { finish(reason); });
    m_destroyed = connect(m_link, &QObject::destroyed, this, [this] { finish(noDeviceText()); });
    // A link may hold a request back after accepting it, so the wait is counted again from the
    // moment it really goes out.
    m_sent = connect(m_link, &ConfigTransferLink::sent, this, [this] { m_sentAt = Scheduler::instance()->now(); });
    sendNext();
}

void ChunkedTransfer::skipUnread()
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const auto &[first, end] : m_framing.skipped) {
            if (m_position < first || m_position >= end)
                continue;
            const quint32 to = std::min(end, m_total);
            // Zeros take the place of the bytes not read, so an offset in the finished block still
            // equals the position it was read from.
            m_block.append(QByteArray(qsizetype(to - m_position), '\0'));
            m_position = to;
            moved = true;
        }
    }
}

void ChunkedTransfer::sendNext()
{
    if (m_mode == Mode::Reading) {
        skipUnread();
        if (m_position >= m_total) {
            finish(QString());
            return;
        }
    }
    // A chunk size of zero or less counts as 1; a chunk of no bytes would never move the position.
    const int size = std::max(1, m_framing.chunkSize);
    QByteArray packet;
    ConfigTransferLink::Request kind;
    if (m_mode == Mode::Saving) {
        kind = ConfigTransferLink::Request::Save;
        packet = m_framing.savePacket();
    } else if (m_mode == Mode::Opening) {
        kind = m_framing.openKind;
        packet = m_framing.openPacket();
    } else {
        m_chunk = std::min<quint32>(quint32(size), m_total - m_position);
        if (m_mode == Mode::Reading) {
            // A chunk stops where the next skipped range begins: at position 0 with a chunk size
            // of 64 and a range starting at 40, only 40 bytes are requested.
            for (const auto &range : m_framing.skipped)
                if (range.first > m_position)
                    m_chunk = std::min(m_chunk, range.first - m_position);
            kind = m_framing.readKind;
            packet = m_framing.readRequest(m_position, quint16(m_chunk), m_total);
        } else {
            kind = m_framing.writeKind;
            packet = m_framing.writePacket(m_position, QByteArrayView(m_block).sliced(m_position, m_chunk), m_total);
        }
    }
    // Set before send(), so the watchdog does not measure from the previous request. A timer
    // already running is left alone, since it works out the remaining time when it fires.
    m_sentAt = Scheduler::instance()->now();
    if (!m_watchdog.isActive())
        m_watchdog.start(m_framing.answerTimeoutMs);
    if (!m_link || !m_link->send(kind, packet))
        finish(noDeviceText());
}

void ChunkedTransfer::onAnswered(const QByteArray &payload)
{
    switch (m_mode) {
    case Mode::Idle:
        return;
    case Mode::Reading:
        debugLog() << "config read answer" << payload.size() << "bytes at" << m_position;
        if (m_toEnd) {
            // The data ends at a short or empty piece, or one of filler only.
            const QByteArray piece = payload.first(std::min<qsizetype>(payload.size(), m_chunk));
            if (piece.isEmpty() || (m_framing.isFiller && m_framing.isFiller(piece))) {
                finish(QString());
                return;
            }
            m_block.append(piece);
            // A short piece is kept and ends the read with success: with a cap of 100 and chunks
            // of 40, answers of 40 and 12 bytes give a block of 52.
            if (quint32(piece.size()) < m_chunk) {
                finish(QString());
                return;
            }
            break;
        }
        // The answer must carry every byte asked for; a short one would shift
        // the rest of the block.
        if (m_framing.continueShortAnswers && !payload.isEmpty() && quint32(payload.size()) < m_chunk)
            m_chunk = quint32(payload.size());
        // If the framing continues short answers, a non-empty one has become the chunk by now: 20
        // bytes for 64 asked at 0 pass, and the next request starts at 20. A longer answer is cut
        // to the chunk below, unless the framing demands exact answers.
        if (quint32(payload.size()) < m_chunk || (m_framing.exactAnswers && quint32(payload.size()) != m_chunk)) {
            finish(shortReplyText());
            return;
        }
        m_block.append(payload.first(m_chunk));
        break;
    case Mode::Opening:
        // The answer to the open packet carries no block data, so the position stays at 0 and the
        // first chunk follows.
        m_mode = Mode::Writing;
        if (m_total == 0)
            finish(QString());
        else
            sendNext();
        return;
    case Mode::Writing:
        break;
    case Mode::Saving:
        finish(QString());
        return;
    }
    m_position += m_chunk;
    emit progressChanged(m_position, m_total);
    if (m_position < m_total) {
        sendNext();
        return;
    }
    // The save packet goes out only after the last chunk has been answered. Its own answer ends
    // the transfer, so it is sent once.
    if (m_mode == Mode::Writing && m_save) {
        m_mode = Mode::Saving;
        sendNext();
        return;
    }
    finish(QString());
}

void ChunkedTransfer::finish(const QString &error)
{
    if (m_mode == Mode::Idle)
        return;
    const Mode mode = m_mode;
    // Going idle first makes a nested call return at once, for example if releasing the link leads
    // back here.
    m_mode = Mode::Idle;
    m_watchdog.stop();
    // The link can outlive the transfer, and its later signals must not reach this object until
    // begin() connects again.
    disconnect(m_answered);
    disconnect(m_failed);
    disconnect(m_destroyed);
    disconnect(m_sent);
    if (m_link)
        m_link->release();
    if (!error.isEmpty())
        debugLog() << "config transfer ended:" << error << "at" << m_position << "of" << m_total;

    // The block and both completions move into locals first, because a completion may start the
    // next transfer, which sets these members anew.
    QByteArray block = std::exchange(m_block, QByteArray());
    auto readDone = std::exchange(m_readDone, nullptr);
    auto writeDone = std::exchange(m_writeDone, nullptr);
    // The saved mode picks the completion: Opening, Writing and Saving all belong to a write.
    if (mode == Mode::Reading) {
        if (readDone)
            readDone(error.isEmpty() ? ReadResult(std::move(block)) : ReadResult(std::unexpected(error)));
    } else if (writeDone) {
        writeDone(error.isEmpty() ? WriteResult() : WriteResult(std::unexpected(error)));
    }
}
