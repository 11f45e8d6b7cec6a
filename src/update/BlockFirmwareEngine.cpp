/*
 * Writes firmware segments to a device over a link, one awaited command at a time. startUpdate()
 * checks the image and sends the framing's opening commands; then either the segments are walked
 * block by block, or a plan decides for each segment which steps run and whether it is written in
 * blocks or as one stream. Each step stores a reply handler through send() or sendRaw(), and
 * onReply() runs that handler, which sends the next command, so the update is a chain of callbacks
 * with its position held in members. Refusals, time-outs and a lost link end in fail() or a
 * bounded retry, and each started run ends in finish().
 */
#include "update/BlockFirmwareEngine.h"

#include "update/BlockFirmwareLink.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "platform/Logging.h"

#include <algorithm>

namespace {
// One constant framing is shared by the engines that are given none, so m_framing is not null
// after construction.
std::shared_ptr<const BlockFirmwareFraming> commonFraming()
{
    static const auto framing = std::make_shared<const BlockFirmwareFraming>();
    return framing;
}
} // namespace

BlockFirmwareEngine::BlockFirmwareEngine(QObject *parent) : QObject(parent), m_framing(commonFraming())
{
    m_timer.setSingleShot(true);
    m_timer.setCallback([this] { onResendTimer(); });
    // This timer gets its callback where it is started, since what follows an erase differs
    // between a block and an image.
    m_eraseSettleTimer.setSingleShot(true);
    m_settleTimer.setSingleShot(true);
    m_settleTimer.setCallback([this] {
        if (m_isUpdating)
            transmitPending();
    });
    m_pauseTimer.setSingleShot(true);
    m_pauseTimer.setCallback([this] {
        if (m_isUpdating)
            runNextStep();
    });
    m_restartTimer.setSingleShot(true);
    m_restartTimer.setCallback([this] {
        if (m_isUpdating)
            sendReboot();
    });
}

BlockFirmwareEngine::~BlockFirmwareEngine() = default;

void BlockFirmwareEngine::setLink(BlockFirmwareLink *link)
{
    // A running update keeps its link: its pending command and timers belong to it.
    if (m_isUpdating)
        return;
    // The old link's signals are cut first, so a reply from a replaced device cannot reach a later
    // update.
    disconnect(m_replyConnection);
    disconnect(m_lostConnection);
    disconnect(m_sendFailedConnection);
    disconnect(m_refusedConnection);
    disconnect(m_destroyedConnection);
    m_link = link;
    if (!link)
        return;
    m_replyConnection = connect(link, &BlockFirmwareLink::replyReceived, this, &BlockFirmwareEngine::onReply);
    m_refusedConnection = connect(link, &BlockFirmwareLink::replyRefused, this, &BlockFirmwareEngine::onRefused);
    m_lostConnection = connect(link, &BlockFirmwareLink::linkLost, this, [this] {
        if (m_isUpdating)
            fail(deviceLostText());
    });
    // As a packet refused at once: the packets after it are not sent.
    m_sendFailedConnection = connect(link, &BlockFirmwareLink::sendFailed, this, [this] {
        if (m_isUpdating)
            fail(sendFailedText());
    });
    // A link destroyed mid-update is a lost device as well.
    m_destroyedConnection = connect(link, &QObject::destroyed, this, [this] {
        if (m_isUpdating)
            fail(deviceLostText());
    });
}

void BlockFirmwareEngine::setFraming(std::shared_ptr<const BlockFirmwareFraming> framing)
{
    // The framing matches replies to the pending command, so it cannot change while one may be
    // awaited.
    if (m_isUpdating)
        return;
    m_framing = framing ? std::move(framing) : commonFraming();
}

// Returns the text to show for an image that cannot be written, or nothing when it can. Segments
// without a header are passed over here as they are when writing, so an image made only of those,
// or of headers with length 0, has no data and is refused.
std::optional<QString> BlockFirmwareEngine::imageProblem(const QList<FirmwareModel> &segments, quint64 flashSize)
{
    // No segment at all: there is no header to write from.
    if (segments.isEmpty())
        return noHeaderText();
    quint64 data = 0;
    for (const FirmwareModel &segment : segments) {
        if (!segment.header)
            continue;
        // Data longer than the header's length is accepted and only the header's length is
        // written; a header of 5000 bytes over 4096 bytes of data is refused.
        if (quint64(segment.bytes.size()) < segment.header->desLen)
            return invalidFileText();
        // A flash size of 0 turns this limit off.
        if (flashSize > 0 && segment.header->desLen > flashSize)
            return tooLargeText();
        data += segment.header->desLen;
    }
    if (data == 0)
        return invalidFileText();
    return std::nullopt;
}

bool BlockFirmwareEngine::isForOtherProduct(const QList<FirmwareModel> &segments, quint16 productId)
{
    // A product id of 0 in a header fits any device. The check runs before the start when the
    // device's id is known already, and again when an opening command asks the device for it.
    for (const FirmwareModel &segment : segments)
        if (segment.header && segment.header->pid != 0 && segment.header->pid != productId)
            return true;
    return false;
}

// Returns false when the update is refused; `completion` has then been called already and
// finished() is not emitted. True means the run was begun, but a first packet the link does not
// take fails at once, so `completion` may have run by then in that case too.
bool BlockFirmwareEngine::startUpdate(Completion completion)
{
    if (m_isUpdating || !m_link) {
        // The completion called here is the new caller's; the one of the running update stays in
        // place.
        if (completion)
            completion(false, m_isUpdating ? busyText() : sendFailedText());
        return false;
    }
    // Nothing is sent for an image that cannot be written whole.
    auto problem = imageProblem(firmwareArray, m_policy.flashSize);
    if (!problem && m_deviceProductId && isForOtherProduct(firmwareArray, *m_deviceProductId))
        problem = otherModelText();
    if (!problem && m_plan) {
        // Every planned segment exists and has a header.
        for (const BlockSegmentPlan &entry : std::as_const(m_plan->segments))
            if (entry.segment < 0 || entry.segment >= firmwareArray.size() || !firmwareArray[entry.segment].header)
                problem = invalidFileText();
        // runPlanSegment() takes the first entry without a check, so an empty plan must stop here.
        if (m_plan->segments.isEmpty())
            problem = invalidFileText();
    }
    if (problem) {
        debugLog() << "Block firmware update refused:" << *problem;
        if (completion)
            completion(false, *problem);
        return false;
    }
    // Every run starts from a clean state.
    m_completion = std::move(completion);
    m_totalBytes = 0;
    m_planRunning = m_plan.has_value();
    m_planIndex = 0;
    m_planSegments.clear();
    m_steps.clear();
    m_afterSteps = nullptr;
    m_pauseTimer.stop();
    if (m_planRunning) {
        // The run works on copies of the plan and of its segments, because beginPlanSegmentData()
        // may shorten a segment. firmwareArray keeps the full image for the next run.
        m_runPlan = *m_plan;
        for (const BlockSegmentPlan &entry : std::as_const(m_runPlan.segments)) {
            m_planSegments.append(firmwareArray[entry.segment]);
            m_totalBytes += firmwareArray[entry.segment].header->desLen;
        }
    } else {
        for (const FirmwareModel &segment : std::as_const(firmwareArray))
            if (segment.header)
                m_totalBytes += segment.header->desLen;
    }
    // The verify pass counts the bytes a second time: 10000 bytes in two passes make a total of
    // 20000, so the first pass ends at half.
    m_totalBytes *= passes();
    m_processedBytes = 0;
    m_isUpdating = true;
    m_currentFirmwareIndex = 0;
    m_currentBlockOffset = 0;
    m_state = UpdateState::idle;
    m_awaiting = false;
    m_resends = 0;
    m_onReply = nullptr;
    m_openingIndex = 0;
    m_confirming = false;
    m_verifying = false;
    m_blockRewrites = 0;
    m_blockProgress = 0;
    m_staleCount = 0;
    m_holding = false;
    m_settleTimer.stop();
    debugLog() << "Block firmware update:" << firmwareArray.size() << "segment(s)," << m_totalBytes << "bytes";
    // Comes last, since it may send, or fail and call finish(), before it returns.
    sendNextOpening();
    return true;
}

// The segment being written, from the run's own copies under a plan and from firmwareArray
// otherwise; null when the index is past the end. The pointer goes into a list, so it must not be
// kept while that list changes.
const FirmwareModel *BlockFirmwareEngine::currentSegment() const
{
    if (m_planRunning) {
        if (m_planIndex < 0 || m_planIndex >= m_planSegments.size())
            return nullptr;
        return &m_planSegments[m_planIndex];
    }
    if (m_currentFirmwareIndex < 0 || m_currentFirmwareIndex >= firmwareArray.size())
        return nullptr;
    return &firmwareArray[m_currentFirmwareIndex];
}

std::optional<quint16> BlockFirmwareEngine::blockCRC(quint32 length) const
{
    // The CRC covers the block at m_currentBlockOffset, so that offset must still be the one the
    // device was asked about.
    const FirmwareModel *segment = currentSegment();
    if (!segment)
        return std::nullopt;
    return GlobalTool::crc16Modbus(GlobalTool::clampedSubdata(segment->bytes, m_currentBlockOffset, length));
}

BlockCommand BlockFirmwareEngine::makeCommand(Command code, quint32 offset, quint32 blockLength,
                                              const FirmwareModel *segment) const
{
    BlockCommand command;
    command.code = code;
    command.offset = offset;
    command.blockLength = blockLength;
    command.blockSize = m_policy.blockSize;
    command.segment = segment;
    command.segmentIndex = m_currentFirmwareIndex;
    // Without a plan the address is the offset in the segment. With a plan based at 0x8000, offset
    // 4096 becomes address 0x9000.
    command.address = offset;
    if (const BlockSegmentPlan *entry = currentPlanEntry()) {
        command.baseAddress = entry->baseAddress;
        command.address = entry->baseAddress + offset;
        // A block of an image being read back is erased as a block.
        command.imageMode = entry->mode == BlockSegmentPlan::Mode::Image && !m_readingBack;
    }
    return command;
}

// Sends the framing's opening commands one by one, each after the reply to the one before, then
// goes on to the plan or to the first segment. A framing without opening commands goes there
// directly.
void BlockFirmwareEngine::sendNextOpening()
{
    const QList<Command> opening = m_framing->openingCommands();
    if (m_openingIndex >= opening.size())
        return m_planRunning ? runPlanSegment() : processNextFirmware();
    m_state = UpdateState::waitingForOpening;
    const Command code = opening.at(m_openingIndex);
    send(makeCommand(code), [this, code](const QByteArray &reply) {
        if (const auto problem = m_framing->openingReplyProblem(code, reply))
            return fail(*problem);
        // The device names its product: a file for another is not written.
        if (code == Command::ProductId) {
            // A reply too short to hold an id is treated as no answer, so nothing is written to a
            // device that has not named itself.
            const auto pid = readUInt16LE(reply);
            if (!pid)
                return fail(noAnswerText());
            if (isForOtherProduct(firmwareArray, *pid))
                return fail(otherModelText());
        }
        ++m_openingIndex;
        sendNextOpening();
    });
}

// Moves to the next segment that has a header and a length above 0 and starts its first block.
// Segments skipped here get no words after them either, since sendSegmentWord() is reached only
// through a written segment.
void BlockFirmwareEngine::processNextFirmware()
{
    // Iterative, so a file of many empty segments cannot exhaust the stack.
    for (;;) {
        while (m_currentFirmwareIndex < firmwareArray.size() && !firmwareArray[m_currentFirmwareIndex].header)
            ++m_currentFirmwareIndex;
        if (m_currentFirmwareIndex >= firmwareArray.size())
            return finishImage();
        m_currentBlockOffset = 0;
        m_verifying = false;
        if (firmwareArray[m_currentFirmwareIndex].header->desLen > 0)
            return sendBlockCRCQuery();
        ++m_currentFirmwareIndex;
    }
}

// The centre of the block loop: blockDone() comes back here after each block, and the offset
// decides what follows. Below the segment's length the block there is queried, erased or written;
// at its end the verify pass starts or the segment is finished.
void BlockFirmwareEngine::sendBlockCRCQuery()
{
    const FirmwareModel *segment = currentSegment();
    if (segment && segment->header && m_currentBlockOffset < segment->header->desLen) {
        const quint32 offset = m_currentBlockOffset;
        // The last block may be short: 10000 bytes in blocks of 4096 give 4096, 4096 and 1808.
        const quint32 length = std::min(segment->header->desLen - offset, m_policy.blockSize);
        // Erased by the opening: written at once, asked for once written. A
        // block of erased bytes (0xFF) is held already: only asked for.
        if (const BlockSegmentPlan *entry = currentPlanEntry(); entry && entry->erasedWhole && !m_confirming) {
            const QByteArray block = GlobalTool::clampedSubdata(segment->bytes, offset, length);
            // all_of() is true for an empty range, so an empty block is sent to writeNextPacket(),
            // which fails on it, and is not taken for an erased one.
            if (block.isEmpty() || !std::all_of(block.begin(), block.end(), [](char c) { return c == char(0xFF); }))
                return writeNextPacket(offset, length, 0);
            // The skipped block counts as written. m_blockProgress remembers the amount, so that
            // rewriteBlock() can take it back if the device's CRC disagrees.
            m_processedBytes += length;
            m_blockProgress = length;
            reportProgress();
            m_confirming = true;
        }
        // Without the query every block is erased and written.
        if (!m_policy.queryBlockCrc)
            return sendEraseCommand(length);
        m_state = UpdateState::waitingForCRC;
        send(makeCommand(Command::BlockCrc, offset, length, segment), [this, length](const QByteArray &reply) {
            handleCRCResponse(reply, length);
        });
        return;
    }
    // The first pass is over: every block is asked for again.
    if (passes() == 2 && !m_verifying && segment && segment->header) {
        debugLog() << "Block firmware: first pass done, verifying";
        // From here a matching CRC counts the block's bytes for the second pass, and a block that
        // differs is erased, written and then confirmed.
        m_verifying = true;
        m_currentBlockOffset = 0;
        return sendBlockCRCQuery();
    }
    finishSegment();
}

void BlockFirmwareEngine::finishSegment()
{
    if (m_planRunning)
        return planSegmentDone();
    sendSegmentWord(0);
}

// --- Plans ---------------------------------------------------------------------

const BlockSegmentPlan *BlockFirmwareEngine::currentPlanEntry() const
{
    // Null tells the callers that no plan is running, and they then use offsets as addresses and
    // the policy alone.
    if (!m_planRunning || m_planIndex < 0 || m_planIndex >= m_runPlan.segments.size())
        return nullptr;
    return &m_runPlan.segments[m_planIndex];
}

// Runs the steps in order and then calls `then`. There is one list and one continuation at a time,
// so a new list may only start once the last has ended, as the continuations here do.
void BlockFirmwareEngine::runSteps(QList<BlockFirmwareStep> steps, std::function<void()> then)
{
    m_steps = std::move(steps);
    m_stepIndex = 0;
    m_afterSteps = std::move(then);
    runNextStep();
}

// Carries out steps until one has to wait. A pause resumes from its timer and an awaited command
// from its reply handler; actions and commands sent without waiting go straight on to the next
// step.
void BlockFirmwareEngine::runNextStep()
{
    if (!m_isUpdating)
        return;
    if (m_stepIndex >= m_steps.size()) {
        // The continuation may start the next list of steps.
        const std::function<void()> then = m_afterSteps;
        if (then)
            then();
        return;
    }
    // The step is copied and the index moved on before it runs, because its reply may replace the
    // rest of the list. m_stepIndex then marks where that rest begins.
    const BlockFirmwareStep step = m_steps.at(m_stepIndex++);
    switch (step.kind) {
    case BlockFirmwareStep::Kind::Pause:
        m_pauseTimer.start(step.pauseMs);
        return;
    case BlockFirmwareStep::Kind::Action:
        // An action that returns a text ends the update with it; one that returns nothing lets the
        // list go on.
        if (step.action)
            if (const auto problem = step.action())
                return fail(*problem);
        return runNextStep();
    case BlockFirmwareStep::Kind::Command: {
        const QByteArray packet = step.packet ? step.packet(currentSegment()) : QByteArray();
        if (!step.awaitReply) {
            // Sent a single time: with no reply awaited, there is no resend for it.
            if (!m_link || !m_link->sendPacket(packet))
                return fail(sendFailedText());
            return runNextStep();
        }
        m_state = UpdateState::waitingForOpening;
        // The step's own timing and texts must be in place before sendRaw(), which may transmit at
        // once and start the timer from them. send() resets them for the engine's own commands.
        m_cmdResendMs = step.resendIntervalMs;
        m_cmdResendLimit = step.resendLimit;
        m_cmdRetryAfterRefusalMs = step.retryAfterRefusalMs;
        m_cmdUnanswered = step.ifUnanswered;
        m_cmdNoAnswer = step.noAnswerText;
        sendRaw(step.code, packet, [this, onReply = step.onReply, next = step.next](const QByteArray &reply) {
            if (onReply && m_planIndex < m_runPlan.segments.size())
                if (const auto problem = onReply(reply, m_runPlan.segments[m_planIndex]))
                    return fail(*problem);
            if (next) {
                // The answer chooses the rest of the list.
                m_steps.resize(m_stepIndex);
                // m_answeredBy tells `next` which of the accepted commands came back. In a list of
                // five whose second step is answered, the first two stay and the last three give
                // way to the new ones.
                m_steps.append(next(m_answeredBy));
            }
            runNextStep();
        }, step.alsoAnsweredBy);
        return;
    }
    }
}

void BlockFirmwareEngine::runPlanSegment()
{
    // Under a plan this index is the position in the plan, not in firmwareArray: a plan of
    // segments 2 and 0 runs as 0 and 1.
    m_currentFirmwareIndex = m_planIndex;
    runSteps(m_runPlan.segments[m_planIndex].opening, [this] { beginPlanSegmentData(); });
}

// Runs once the opening steps are over, since their replies may decide what is left to write. It
// trims the part the device skips, checks the address range, resets the per-segment state and
// starts the mode the plan asks for.
void BlockFirmwareEngine::beginPlanSegmentData()
{
    const BlockSegmentPlan &entry = m_runPlan.segments[m_planIndex];
    FirmwareModel &segment = m_planSegments[m_planIndex];
    quint32 length = segment.header->desLen;
    if (entry.skip > 0) {
        // The device keeps the front of the image already: only the rest
        // is written, and something must be left of it.
        if (entry.skip >= length) {
            debugLog() << "Block firmware: the device skips" << entry.skip << "of" << length << "bytes";
            return fail(invalidFileText());
        }
        length -= entry.skip;
        // Header length and data shrink together, so offset 0 is the first byte still to be
        // written. Skipping 4096 of 10000 bytes leaves 5904, written from baseAddress as it
        // stands.
        segment.header->desLen = length;
        segment.bytes = segment.bytes.mid(entry.skip);
        // The skipped bytes leave the total once for each pass, or progress would end short of 1.
        // The minimum keeps the unsigned total from wrapping.
        m_totalBytes -= std::min<quint64>(m_totalBytes, entry.skip * passes());
    }
    // Every address the segment reaches is a 32-bit flash address.
    if (quint64(entry.baseAddress) + length > 0x100000000ull) {
        debugLog() << "Block firmware: segment at" << entry.baseAddress << "of" << length << "bytes passes 32 bits";
        return fail(invalidFileText());
    }
    m_currentBlockOffset = 0;
    m_confirming = false;
    m_verifying = false;
    m_blockRewrites = 0;
    m_blockProgress = 0;
    m_imageErased = 0;
    m_readingBack = false;
    if (entry.mode == BlockSegmentPlan::Mode::Blocks)
        return sendBlockCRCQuery();
    // An image of length 0 is neither erased nor written, but its closing steps still run.
    if (length == 0)
        return planSegmentDone();
    eraseNextImageStep();
}

// Erases the image range piece by piece, each after the reply to the last, then starts the stream
// of packets. m_imageErased is the amount done and also the offset of the next piece.
void BlockFirmwareEngine::eraseNextImageStep()
{
    const BlockSegmentPlan &entry = m_runPlan.segments[m_planIndex];
    const FirmwareModel *segment = currentSegment();
    const quint32 length = segment->header->desLen;
    if (m_imageErased >= length) {
        m_currentBlockOffset = 0;
        if (m_policy.reportProgressAfterErase)
            reportProgress();
        return writeNextImagePacket();
    }
    const quint32 at = quint32(m_imageErased);
    // A step of 0 erases the whole length at once. Otherwise the last piece is not shortened:
    // 10000 bytes in steps of 4096 take three erases and reach 12288.
    const quint32 step = entry.eraseStep == 0 ? length : entry.eraseStep;
    m_state = UpdateState::waitingForErase;
    send(makeCommand(Command::Erase, at, step, segment), [this, step](const QByteArray &) {
        m_imageErased += step;
        if (m_policy.pauseAfterEraseMs > 0) {
            // The flash needs a moment after its erase.
            m_eraseSettleTimer.setCallback([this] {
                // The wait belongs to this run only, and finish() stops the timer as well.
                if (m_isUpdating)
                    eraseNextImageStep();
            });
            m_eraseSettleTimer.start(m_policy.pauseAfterEraseMs);
            return;
        }
        eraseNextImageStep();
    });
}

// Streams the image in packets, with m_currentBlockOffset as the count of bytes acknowledged. At
// the end the plan may ask for a CRC of each block, or the policy for a read-back of each packet;
// with neither, the acknowledgements are enough.
void BlockFirmwareEngine::writeNextImagePacket()
{
    const FirmwareModel *segment = currentSegment();
    const quint32 length = segment->header->desLen;
    const quint32 written = m_currentBlockOffset;
    if (written >= length) {
        if (const BlockSegmentPlan *entry = currentPlanEntry(); entry && entry->readBackBlocks) {
            // Every block asked for its CRC once; the packets are counted.
            m_readingBack = true;
            // Marks the coming queries as confirmations, so that a matching CRC does not count
            // bytes the stream has counted already.
            m_confirming = true;
            m_currentBlockOffset = 0;
            m_blockRewrites = 0;
            m_blockProgress = 0;
            return sendBlockCRCQuery();
        }
        if (!m_policy.verifyPass)
            return planSegmentDone();
        // The verify pass reads every packet back.
        m_verifying = true;
        m_currentBlockOffset = 0;
        m_blockRewrites = 0;
        return verifyNextImagePacket();
    }
    // With packets of 46 bytes, 100 bytes go out as 46, 46 and 8.
    const quint32 n = std::min(m_policy.packetSize, length - written);
    BlockCommand command = makeCommand(Command::Write, written, 0, segment);
    command.data = segment->bytes.mid(written, n);
    m_state = UpdateState::waitingForWrite;
    send(command, [this, n](const QByteArray &) {
        m_currentBlockOffset += n;
        m_processedBytes += n;
        reportProgress();
        writeNextImagePacket();
    });
}

// Reads the image back packet by packet and compares it with the data sent. A packet that differs
// is written again without an erase and read once more, since m_currentBlockOffset moves on only
// after a match.
void BlockFirmwareEngine::verifyNextImagePacket()
{
    const FirmwareModel *segment = currentSegment();
    const quint32 length = segment->header->desLen;
    const quint32 at = m_currentBlockOffset;
    if (at >= length) {
        m_verifying = false;
        return planSegmentDone();
    }
    const quint32 n = std::min(m_policy.packetSize, length - at);
    BlockCommand command = makeCommand(Command::ReadBack, at, n, segment);
    m_state = UpdateState::waitingForCRC;
    send(command, [this, command, n](const QByteArray &reply) {
        const FirmwareModel *seg = currentSegment();
        const QByteArray expected = seg->bytes.mid(command.offset, n);
        if (m_framing->readBackData(command, reply) == expected) {
            // The rewrite limit holds for each packet by itself, so the count starts again after a
            // match.
            m_blockRewrites = 0;
            m_currentBlockOffset += n;
            m_processedBytes += n;
            reportProgress();
            return verifyNextImagePacket();
        }
        // With a limit of 2, a packet may read back wrong twice and be rewritten; the third wrong
        // read ends the update.
        if (m_blockRewrites >= m_policy.blockRewriteLimit) {
            debugLog() << "Block firmware: packet at" << command.address << "still reads back wrong";
            return fail(verifyFailedText());
        }
        // Written again, then read once more.
        ++m_blockRewrites;
        debugLog() << "Block firmware: packet at" << command.address << "reads back wrong; rewrite" << m_blockRewrites;
        BlockCommand write = makeCommand(Command::Write, command.offset, 0, seg);
        write.data = expected;
        m_state = UpdateState::waitingForWrite;
        send(write, [this](const QByteArray &) { verifyNextImagePacket(); });
    });
}

void BlockFirmwareEngine::planSegmentDone()
{
    m_state = UpdateState::idle;
    m_readingBack = false;
    // m_planIndex still points at this segment while its closing steps run, so their packets and
    // reply checks see the right entry. It moves on only in the continuation.
    runSteps(m_runPlan.segments[m_planIndex].closing, [this] {
        ++m_planIndex;
        if (m_planIndex >= m_runPlan.segments.size())
            return finish(true, successText());
        runPlanSegment();
    });
}

// Sends the words the framing wants after a segment, numbered from 0, each after the reply to the
// one before. When none is left, the next segment begins or the image is finished.
void BlockFirmwareEngine::sendSegmentWord(int wordIndex)
{
    const FirmwareModel *segment = currentSegment();
    if (segment && wordIndex < m_framing->wordsAfterSegment(m_currentFirmwareIndex)) {
        BlockCommand command = makeCommand(Command::WriteWord, 0, 0, segment);
        command.wordIndex = wordIndex;
        m_state = UpdateState::waitingForWrite;
        send(command, [this, wordIndex](const QByteArray &) { sendSegmentWord(wordIndex + 1); });
        return;
    }
    ++m_currentFirmwareIndex;
    if (m_currentFirmwareIndex >= firmwareArray.size())
        return finishImage();
    processNextFirmware();
}

void BlockFirmwareEngine::finishImage()
{
    // Reached only without a plan; a planned run ends in planSegmentDone() and sends neither of
    // these commands by itself.
    if (m_framing->savesHeaderAndRestarts())
        return m_framing->savesHeader() ? sendSaveHeader() : sendReboot();
    m_state = UpdateState::idle;
    finish(true, successText());
}

void BlockFirmwareEngine::blockDone(quint32 length)
{
    // While an image is read back every block's query is a confirmation.
    m_confirming = m_readingBack;
    m_blockRewrites = 0;
    m_blockProgress = 0;
    // The offset moves only here once a block is done, so a rewrite in between still aims at the
    // same block.
    m_currentBlockOffset += length;
    sendBlockCRCQuery();
}

// Decides the fate of a block from the device's CRC. A match means the block is held, and a first
// query that matches saves writing it. A mismatch on a first query leads to an ordinary erase and
// write; after a write it counts as a failed try.
void BlockFirmwareEngine::handleCRCResponse(const QByteArray &payload, quint32 length)
{
    const auto deviceCrc = readUInt16LE(payload);
    if (!deviceCrc)
        return fail(QStringLiteral("CRC响应解析失败"));
    const auto localCrc = blockCRC(length);
    if (!localCrc)
        return fail(QStringLiteral("本地CRC计算失败"));
    if (*deviceCrc == *localCrc) {
        // A block written in this run was counted packet by packet.
        if (!m_confirming) {
            m_processedBytes += length;
            reportProgress();
        }
        return blockDone(length);
    }
    if (m_confirming) {
        debugLog() << "Block at" << m_currentBlockOffset << "does not read back as written";
        return rewriteBlock(length);
    }
    sendEraseCommand(length);
}

// Erases and writes the current block again, after a wrong read-back or a refusal. Both use the
// same count: a limit of 2 allows two rewrites after the first write, and the next problem ends
// the update with `failure` or the general text.
void BlockFirmwareEngine::rewriteBlock(quint32 length, const std::optional<QString> &failure)
{
    m_confirming = false;
    if (m_blockRewrites >= m_policy.blockRewriteLimit)
        return fail(failure.value_or(verifyFailedText()));
    ++m_blockRewrites;
    // The block's packets are counted again as they are written again (an
    // image read back counted the whole block as it streamed).
    m_processedBytes -= std::min(m_processedBytes, m_readingBack ? quint64(length) : m_blockProgress);
    // These bytes have just been taken back; a second rewrite must not subtract them again.
    m_blockProgress = 0;
    sendEraseCommand(length);
}

void BlockFirmwareEngine::sendEraseCommand(quint32 length)
{
    const FirmwareModel *segment = currentSegment();
    if (!segment || !segment->header)
        return fail(QStringLiteral("固件头信息缺失"));
    m_state = UpdateState::waitingForErase;
    send(makeCommand(Command::Erase, m_currentBlockOffset, length, segment), [this, length](const QByteArray &) { handleEraseResponse(length); });
}

void BlockFirmwareEngine::handleEraseResponse(quint32 length)
{
    if (!currentSegment())
        return fail(QStringLiteral("固件索引越界"));
    if (m_policy.reportProgressAfterErase)
        reportProgress();
    if (m_policy.pauseAfterEraseMs > 0) {
        // The callback is set anew each time, as it carries this block's length, which is shorter
        // for a last block.
        m_eraseSettleTimer.setCallback([this, length] {
            if (m_isUpdating)
                writeNextPacket(m_currentBlockOffset, length, 0);
        });
        m_eraseSettleTimer.start(m_policy.pauseAfterEraseMs);
        return;
    }
    writeNextPacket(m_currentBlockOffset, length, 0);
}

// Sends one packet of the block and calls itself from the reply with a larger `written`. The
// position travels in the arguments while m_currentBlockOffset stays at the block's start, where
// onRefused() and the CRC query need it.
void BlockFirmwareEngine::writeNextPacket(quint32 blockStart, quint32 blockLength, quint32 written)
{
    if (written >= blockLength) {
        m_currentBlockOffset = blockStart;
        // Without the query (or the read-back) every packet's
        // acknowledgement was its check.
        // In the first of two passes the verify pass asks for it.
        const BlockSegmentPlan *entry = currentPlanEntry();
        // In these cases the block is done without a CRC of its own. Otherwise it is asked for
        // below, and handleCRCResponse() decides between the next block and a rewrite.
        if (!m_policy.queryBlockCrc || (entry && !entry->confirmBlocks) || (passes() == 2 && !m_verifying))
            return blockDone(blockLength);
        // The block moves on only once the device reads it back right.
        m_confirming = true;
        return sendBlockCRCQuery();
    }
    const FirmwareModel *segment = currentSegment();
    if (!segment || !segment->header)
        return fail(QStringLiteral("固件头信息缺失"));
    const qint64 position = qint64(blockStart) + written;
    // The packet ends at the nearest of three limits: the data, the block and the packet size. A
    // 4096-byte block in packets of 46 takes 89 full packets, 4094 bytes, and a last one of 2.
    const qint64 end = std::min<qint64>(segment->bytes.size(),
                                        position + std::min<qint64>(blockLength - written, m_policy.packetSize));
    // No bytes are left at this position although the block expects some; an empty packet would
    // not move `written` forward and the loop would not end.
    if (end <= position)
        return fail(QStringLiteral("数据块范围错误"));
    const quint32 n = quint32(end - position);
    BlockCommand command = makeCommand(Command::Write, quint32(position), 0, segment);
    command.data = segment->bytes.mid(position, n);
    m_state = UpdateState::waitingForWrite;
    send(command, [this, blockStart, blockLength, written, n](const QByteArray &) {
             m_processedBytes += n;
             // Kept apart from the total so that exactly this block's share can be taken back.
             m_blockProgress += n;
             reportProgress();
             writeNextPacket(blockStart, blockLength, written + n);
         });
}

void BlockFirmwareEngine::sendSaveHeader()
{
    // The header saved is the first segment's, so it must exist even though writing passes over
    // segments without one.
    if (firmwareArray.isEmpty() || !firmwareArray.first().header)
        return fail(noHeaderText());
    m_state = UpdateState::waitingForSave;
    const BlockCommand save = makeCommand(Command::SaveHeader, 0, 0, &firmwareArray.first());
    if (m_framing->awaitsSaveHeaderReply())
        return send(save, [this](const QByteArray &) { sendReboot(); });
    // Sent once; the restart follows after the policy's pause.
    if (!m_link || !m_link->sendPacket(m_framing->packet(save)))
        return fail(sendFailedText());
    m_state = UpdateState::waitingForReboot;
    // The device gets this time to store the header, as no reply says when it is done.
    if (m_policy.restartDelayMs > 0)
        return m_restartTimer.start(m_policy.restartDelayMs);
    sendReboot();
}

void BlockFirmwareEngine::sendReboot()
{
    // No reply is awaited: the device restarts into its new firmware.
    m_state = UpdateState::waitingForReboot;
    if (!m_link || !m_link->sendPacket(m_framing->packet(makeCommand(Command::Restart))))
        return fail(sendFailedText());
    // Success is reported once the link has taken the restart packet; no sign of the restarted
    // device is waited for.
    finish(true, successText());
}

void BlockFirmwareEngine::send(const BlockCommand &command, std::function<void(const QByteArray &)> onReply)
{
    // 0 and -1 stand for the policy's values. Without this reset, the timing and texts of the last
    // plan step would stay in force for the engine's own commands.
    m_cmdResendMs = 0;
    m_cmdResendLimit = -1;
    m_cmdRetryAfterRefusalMs = -1;
    m_cmdUnanswered = nullptr;
    m_cmdNoAnswer.reset();
    sendRaw(command.code, m_framing->packet(command), std::move(onReply));
}

// Records everything needed to resend the packet and to recognise its reply, then transmits it now
// or after a short hold. There is a single pending command, so a call replaces the one before.
void BlockFirmwareEngine::sendRaw(Command code, const QByteArray &packet, std::function<void(const QByteArray &)> onReply,
                                  QList<quint16> alsoAnsweredBy)
{
    m_pendingCommand = code;
    m_pendingAlso = std::move(alsoAnsweredBy);
    m_pendingPacket = packet;
    // A reply is matched by the offset the packet's header carries.
    m_pendingOffset = m_framing->packetOffset(m_pendingPacket);
    m_pendingSegment = m_currentFirmwareIndex;
    m_onReply = std::move(onReply);
    // Stays false until the packet really goes out, so a reply that arrives during the hold is
    // ignored.
    m_awaiting = false;
    m_resends = 0;
    // The same command right after a reply that named no position: a repeat
    // of that reply arriving now would look like the answer to this one, so
    // it goes out a moment later; replies in between find nothing awaited.
    const bool held = m_holding && code == m_holdCommand;
    m_holding = false;
    if (held) {
        // With a settle time of 1 ms and a reply at 100, the same command waits until 101; if it
        // is asked for at 101 or later, it goes out at once.
        const qint64 wait = m_holdUntil - scheduler()->now();
        if (wait > 0) {
            m_settleTimer.start(int(wait));
            return;
        }
    }
    transmitPending();
}

void BlockFirmwareEngine::transmitPending()
{
    m_awaiting = true;
    if (!m_link || !m_link->sendPacket(m_pendingPacket))
        return fail(sendFailedText());
    // With an interval of 1000 ms and a limit of 3, the packet goes out at 0, again at 1, 2 and 3
    // s, and the update fails at 4 s.
    m_timer.start(m_cmdResendMs > 0 ? m_cmdResendMs : m_policy.resendIntervalMs);
}

bool BlockFirmwareEngine::isStaleReply(quint16 answeredCommand, quint32 offset)
{
    // Drops extra replies to the command answered last, at most one for each time it was resent. A
    // packet sent three times may be answered three times: the first reply is used and up to two
    // more are dropped here.
    if (m_staleCount <= 0
        || !(m_framing->answers(m_staleCommand, answeredCommand) || m_staleAlso.contains(answeredCommand))
        || !m_framing->offsetMatchesIn(m_staleCommand, m_staleSegment, m_staleOffset, offset))
        return false;
    --m_staleCount;
    return true;
}

void BlockFirmwareEngine::onReply(quint16 answeredCommand, quint32 offset, const QByteArray &payload)
{
    if (!m_isUpdating || isStaleReply(answeredCommand, offset))
        return;
    // A reply counts only while one is awaited, when its command answers the pending one and its
    // offset fits. Others are ignored and leave the resend timer running.
    if (!m_awaiting
        || !(m_framing->answers(m_pendingCommand, answeredCommand) || m_pendingAlso.contains(answeredCommand))
        || !m_framing->offsetMatchesIn(m_pendingCommand, m_pendingSegment, m_pendingOffset, offset))
        return; // a late or stray reply
    m_answeredBy = answeredCommand;
    // Stopped before the handler runs, since the handler usually sends the next command and starts
    // this timer for it.
    m_timer.stop();
    m_awaiting = false;
    // A command sent more than once may still be answered for each send.
    m_staleCommand = m_pendingCommand;
    // Copied before the handler runs, because its next command overwrites the pending fields.
    m_staleOffset = m_pendingOffset;
    m_staleSegment = m_pendingSegment;
    m_staleAlso = m_pendingAlso;
    m_staleCount = m_resends;
    // Taken out of the member before the call: the handler stores the next handler in m_onReply
    // while it is still running itself.
    auto handler = std::move(m_onReply);
    m_onReply = nullptr;
    // A reply that names no position holds back the next request of the
    // same command for a moment (see sendRaw()).
    if (!m_framing->replyNamesPosition(m_pendingCommand) && m_policy.settleMs > 0) {
        m_holding = true;
        m_holdCommand = m_pendingCommand;
        m_holdUntil = scheduler()->now() + m_policy.settleMs;
    }
    handler(payload);
}

// Handles a device's refusal of the pending command. A step may allow it to be asked again; a
// refused write or erase of a block leads to a rewrite; any other refusal ends the update.
void BlockFirmwareEngine::onRefused(quint16 answeredCommand, quint32 offset)
{
    if (!m_isUpdating || !m_awaiting || !m_framing->answers(m_pendingCommand, answeredCommand)
        || !m_framing->offsetMatchesIn(m_pendingCommand, m_pendingSegment, m_pendingOffset, offset))
        return;
    if (m_cmdRetryAfterRefusalMs >= 0) {
        // Not ready for it yet: asked again soon, as one of its resends.
        m_timer.start(m_cmdRetryAfterRefusalMs);
        return;
    }
    m_timer.stop();
    m_awaiting = false;
    m_onReply = nullptr;
    debugLog() << "Device refused command" << quint16(m_pendingCommand) << "at" << m_pendingOffset;
    switch (m_pendingCommand) {
    case Command::Write:
    case Command::Erase: {
        // An image has no blocks to rewrite: its refusal ends the run.
        if (const BlockSegmentPlan *entry = currentPlanEntry();
            entry && entry->mode == BlockSegmentPlan::Mode::Image && !m_readingBack)
            return fail(verifyFailedText());
        const FirmwareModel *segment = currentSegment();
        if (!segment || !segment->header)
            return fail(verifyFailedText());
        // The length is worked out again from the block's start, as in sendBlockCRCQuery(),
        // because the refused packet may lie anywhere in the block.
        const quint32 length = std::min(segment->header->desLen - m_currentBlockOffset, m_policy.blockSize);
        return rewriteBlock(length, m_framing->refusalText(m_pendingCommand));
    }
    default:
        return fail(verifyFailedText());
    }
}

void BlockFirmwareEngine::onResendTimer()
{
    if (!m_isUpdating || !m_awaiting)
        return;
    // A step's limit of 0 or more replaces the policy's; 0 means that the packet is not sent
    // again.
    if (m_resends >= (m_cmdResendLimit >= 0 ? m_cmdResendLimit : m_policy.resendLimit)) {
        if (m_cmdUnanswered) {
            // The step says what follows a command that stays unanswered.
            const QList<BlockFirmwareStep> instead = std::exchange(m_cmdUnanswered, nullptr)();
            m_awaiting = false;
            m_onReply = nullptr;
            // A late answer to it answers the same question again: it is
            // not dropped.
            m_staleCount = 0;
            // The steps not yet run give way to those the silent step supplies, and the update
            // goes on with them.
            m_steps.resize(m_stepIndex);
            m_steps.append(instead);
            return runNextStep();
        }
        // The step's own text comes first, then the framing's, then the general one.
        return fail(m_cmdNoAnswer.value_or(m_framing->noAnswerText().value_or(noAnswerText())));
    }
    ++m_resends;
    debugLog() << "Retry sending data... count: " << m_resends;
    // The same bytes go out again, so the reply to any of the sends fits the pending command.
    if (!m_link || !m_link->sendPacket(m_pendingPacket))
        return fail(sendFailedText());
    m_timer.start(m_cmdResendMs > 0 ? m_cmdResendMs : m_policy.resendIntervalMs);
}

void BlockFirmwareEngine::reportProgress()
{
    // Without a total there is no fraction to report, and the division below would be by zero.
    if (m_totalBytes == 0)
        return;
    const double fraction = double(m_processedBytes) / double(m_totalBytes);
    if (progressCallback)
        progressCallback(fraction);
    emit progressChanged(fraction);
}

void BlockFirmwareEngine::fail(const QString &message)
{
    debugLog() << "Block firmware update failed:" << message;
    m_state = UpdateState::idle;
    finish(false, message);
}

// The one end of a started run, good or bad. It stops the timers, drops steps and handlers and
// reports the result, so callers must return right after it.
void BlockFirmwareEngine::finish(bool success, const QString &message)
{
    m_timer.stop();
    m_settleTimer.stop();
    m_pauseTimer.stop();
    m_eraseSettleTimer.stop();
    m_restartTimer.stop();
    m_steps.clear();
    m_afterSteps = nullptr;
    m_planRunning = false;
    m_confirming = false;
    m_readingBack = false;
    m_awaiting = false;
    m_onReply = nullptr;
    // Cleared before the completion is called, so that the completion may start another update at
    // once.
    m_isUpdating = false;
    // Moved out first, so a completion given to a new startUpdate() from inside this call is not
    // wiped or called with the old result.
    Completion completion = std::move(m_completion);
    m_completion = nullptr;
    if (completion)
        completion(success, message);
    emit finished(success, message);
}
