/*
 * Carries one packet at a time from a chunked transfer to a keyboard and matches the input reports
 * that come back to it. KeyboardBlockFraming supplies the functions that build the packets. send()
 * records the packet as pending, and handleReport(), fail() or release() ends that wait, each
 * clearing m_pending first. The resend timer, the kept answers and the owed duplicates all hang on
 * this pending state, so a change to one path usually needs the same care in the others.
 */
#include "keyboard/KeyboardConfigLink.h"

#include "device/PavlinKBDevice.h"
#include "keyboard/KeyboardPacket.h"
#include "platform/HidBackend.h"

KeyboardBlockFraming KeyboardBlockFraming::configBlock(bool chunkSums)
{
    KeyboardBlockFraming f;
    f.chunkSums = chunkSums;
    return f;
}

KeyboardBlockFraming KeyboardBlockFraming::customColourBlock()
{
    KeyboardBlockFraming f;
    f.readCmd = PavlinCmd::KEYBOARD_READ_CUSTOM_COLOR_CMD;
    f.writeCmd = PavlinCmd::KEYBOARD_WRITE_CUSTOM_COLOR_CMD;
    f.eraseCmd = PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD;
    f.chunkSums = false;
    return f;
}

// The functions capture copies of the commands and the checksum flag, not `this`, so the result
// may outlive the framing it came from. The clamp keeps the chunk length within what the one-byte
// header field can hold.
ChunkedTransferFraming KeyboardBlockFraming::engineFraming() const
{
    ChunkedTransferFraming f;
    f.chunkSize = std::clamp(chunkSize, 1, maxChunk);
    f.answerTimeoutMs = answerTimeoutMs;
    f.continueShortAnswers = true;
    const auto read = readCmd;
    const auto write = writeCmd;
    const bool sums = chunkSums;
    f.readRequest = [read](quint32 offset, quint16 length, quint32) {
        PavlinHeader h = PavlinHeader::command(read);
        h.len = quint8(length);
        h.offset = offset;
        return h.toBytes();
    };
    f.writePacket = [write, sums](quint32 offset, QByteArrayView piece, quint32) {
        PavlinHeader h = PavlinHeader::command(write);
        h.len = quint8(piece.size());
        h.sum = sums ? keyboardChunkSum(piece) : 0;
        h.offset = offset;
        return h.toBytes() + piece.toByteArray();
    };
    // A block without an erase command leaves openPacket unset, so no erase packet is built for
    // it.
    if (eraseCmd) {
        const auto erase = *eraseCmd;
        f.openPacket = [erase] {
            PavlinHeader h = PavlinHeader::command(erase);
            h.len = 1;
            return h.toBytes();
        };
    }
    return f;
}

KeyboardConfigLink::KeyboardConfigLink(PavlinKBDevice *device, HidBackend *backend,
                                       bool withModeByte, QObject *parent)
    : ConfigTransferLink(parent), m_device(device), m_withModeByte(withModeByte)
{
    if (device)
        m_deviceId = device->deviceId();
    if (backend) {
        // Removal of another device is ignored. With nothing pending, fail() returns at once, so
        // losing an idle keyboard emits nothing.
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_deviceId)
                fail(deviceLostText());
        });
    }
}

KeyboardConfigLink::~KeyboardConfigLink() = default;

void KeyboardConfigLink::setResends(int limit, int intervalMs)
{
    m_resendLimit = std::max(0, limit);
    m_resendIntervalMs = std::max(1, intervalMs);
    m_resendTimer.setCallback([this] { resendTick(); });
}

// Runs one interval after the last write. With a limit of 5 and 1000 ms, the packet goes out at 0
// s and again at 1 to 5 s, and the tick at 6 s fails the request.
void KeyboardConfigLink::resendTick()
{
    if (!m_pending)
        return;
    if (m_resends >= m_resendLimit)
        return fail(noAnswerText());
    ++m_resends;
    if (!write(m_pendingPacket))
        return fail(deviceLostText());
    m_resendTimer.start(m_resendIntervalMs);
}

bool KeyboardConfigLink::isOwedDuplicate(quint8 answered, quint32 offset)
{
    if (m_owed.count <= 0 || answered != m_owed.cmd || offset != m_owed.offset)
        return false;
    // The pending packet asks the same again: its answer cannot be told
    // from a late one, and is taken.
    if (m_pending && *m_pending == m_owed.cmd && m_pendingOffset == m_owed.offset)
        return false;
    // Each dropped answer uses up one owed answer, so a count of 2 swallows two late repeats and
    // lets a third through.
    --m_owed.count;
    return true;
}

bool KeyboardConfigLink::write(const QByteArray &packet)
{
    PavlinKBDevice *device = m_device.data();
    if (!device || device->isRemoved())
        return false;
    // An explicit prefix wins over the Trevel one, and without either the device object frames the
    // report itself.
    if (m_prefix)
        return device->writePadded(m_prefix(packet) + packet);
    if (m_trevelReports)
        return device->writePadded(PavlinKBDevice::trevelPrefix(packet, m_withModeByte, device->ownKind()) + packet);
    return device->sendReport(packet, m_withModeByte);
}

bool KeyboardConfigLink::send(Request kind, const QByteArray &packet)
{
    m_pending.reset();
    PavlinKBDevice *device = m_device.data();
    if (!device || device->isRemoved() || packet.size() < PavlinHeader::size)
        return false;
    // The pending fields are filled before anything is written, because both answerFromKept() and
    // the resend tick read them. The size check above makes the header parse and the byte accesses
    // valid.
    m_pending = quint8(packet.at(0));
    m_pendingKind = kind;
    m_pendingOffset = PavlinHeader::fromBytes(QByteArrayView(packet).first(PavlinHeader::size))->offset;
    m_pendingPacket = packet;
    m_resends = 0;
    m_resendTimer.stop();
    // A kept answer completes the read without writing, so no resend timer is started for it.
    if (kind == Request::Read && answerFromKept())
        return true;
    const bool written = write(packet);
    if (!written) {
        m_pending.reset();
        return false;
    }
    if (m_resendLimit > 0)
        m_resendTimer.start(m_resendIntervalMs);
    return true;
}

// Drops the wait without emitting a signal. m_owed is left as it is, so late repeats of the packet
// answered last are still recognised afterwards, whereas fail() clears it.
void KeyboardConfigLink::release()
{
    m_pending.reset();
    m_resendTimer.stop();
    m_keptAnswer.stop();
    m_ahead.clear();
    m_aheadInRow = 0;
}

bool KeyboardConfigLink::answerFromKept()
{
    const auto kept = m_ahead.find(m_pendingOffset);
    if (kept == m_ahead.end())
        return false;
    // Byte 2 of the packet is the header's length. The kept payload is cut to it, since the answer
    // may carry more than this request asks for.
    const int asked = quint8(m_pendingPacket.at(2));
    const QByteArray payload = kept->second.left(asked);
    m_ahead.erase(kept);
    // Answered after the engine has taken the request, as a report would be.
    m_keptAnswer.setSingleShot(true);
    m_keptAnswer.setCallback([this, payload] {
        // The request may have failed or been released before the timer fires, and then nothing
        // may be emitted.
        if (!m_pending)
            return;
        m_pending.reset();
        emit answered(payload);
    });
    m_keptAnswer.start(0);
    return true;
}

void KeyboardConfigLink::fail(const QString &reason)
{
    if (!m_pending)
        return;
    // State is cleared before the signal, so a slot connected to failed() can send a new request
    // at once without it being wiped here.
    m_pending.reset();
    m_resendTimer.stop();
    m_keptAnswer.stop();
    m_ahead.clear();
    m_aheadInRow = 0;
    m_owed = {};
    emit failed(reason);
}

bool KeyboardConfigLink::handleReport(const QByteArray &report)
{
    const auto reply = KeyboardReply::parse(report);
    if (!reply)
        return false;
    // Checked before the pending test, because a late repeat can arrive while the link is idle or
    // already waiting for another packet.
    if (!reply->isError() && reply->header.cmd == quint8(PavlinCmd::KEYBOARD_RSP_OK_CMD)
        && isOwedDuplicate(reply->header.cmdParams, reply->header.offset))
        return true;
    if (!m_pending)
        return false;
    if (reply->isError()) {
        // An error naming another command refuses another request out on
        // the keyboard (a key save, a light write): it is left to that
        // one. One naming none can only be this request's.
        const quint8 named = reply->header.cmdParams;
        if (named != 0 && named != *m_pending)
            return false;
        fail(errorReplyText());
        return true;
    }
    if (!reply->acknowledges(PavlinCmd(*m_pending)))
        return false;
    if (m_answerOffsets && m_pendingKind == Request::Read && reply->header.offset != m_pendingOffset) {
        // An older chunk repeated is dropped; an answer ahead of the request
        // asks for the pending chunk again (the engine's watchdog still
        // bounds the wait).
        if (reply->header.offset > m_pendingOffset) {
            if (m_aheadLimit >= 0) {
                // With offset 54 pending, an answer for 108 is stored for the later request and 54
                // is asked for again. try_emplace keeps the first payload for an offset, but a
                // repeat still counts: with a limit of 3, the fourth answer ahead in a row fails
                // the read.
                m_ahead.try_emplace(reply->header.offset, reply->payload);
                if (++m_aheadInRow > m_aheadLimit) {
                    fail(readAheadFailedText());
                    return true;
                }
            }
            write(m_pendingPacket);
        }
        return true;
    }
    m_aheadInRow = 0;
    m_resendTimer.stop();
    // A packet resent twice was written three times, so after this first answer two more may
    // follow. m_pending must be read here before it is reset, and reset before the signal so that
    // a slot can send the next packet.
    m_owed = {*m_pending, m_pendingOffset, m_resends};
    m_pending.reset();
    emit answered(reply->payload);
    return true;
}
