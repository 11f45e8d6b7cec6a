#pragma once

#include "update/BlockFirmwareFraming.h"
#include "update/FirmwareSegments.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

struct BlockSegmentPlan;

// One step the block firmware engine takes before or after a segment of a
// plan: a command (its reply awaited or not), a pause on the engine's
// scheduler, or an action of the model's own (for example a controller
// command the bootloader does not frame).
struct BlockFirmwareStep {
    enum class Kind { Command, Pause, Action };
    Kind kind = Kind::Command;

    // Command: its code (a reply naming it ends the wait) and its whole
    // packet, built when it is sent from the segment as written so far
    // (null before the first segment's data).
    BlockCommandCode code = BlockCommandCode::Restart;
    std::function<QByteArray(const FirmwareModel *segment)> packet;
    bool awaitReply = true;
    // The reply, with the plan entry of the segment it opens or closes (an
    // opening reply may shorten the segment or set its erase step). A text
    // ends the update with that failure.
    std::function<std::optional<QString>(const QByteArray &reply, BlockSegmentPlan &segment)> onReply;
    // Other reply codes that also answer the command (a device that ends a
    // step one of two ways), and the steps that follow the answer in place
    // of the rest of the list, chosen by the code that answered.
    QList<quint16> alsoAnsweredBy;
    std::function<QList<BlockFirmwareStep>(quint16 answeredBy)> next;

    // Command: its own resend interval and limit (0 and -1: the policy's),
    // and what follows when it is still unanswered after them: the steps
    // that replace the rest of the list (none set: the update fails, with
    // `noAnswerText` when given).
    int resendIntervalMs = 0;
    int resendLimit = -1;
    // A refusal of the command (a device not ready for it yet) counts as no
    // answer, and it is sent again this long after the refusal (-1: a
    // refusal ends the update).
    int retryAfterRefusalMs = -1;
    std::function<QList<BlockFirmwareStep>()> ifUnanswered;
    std::optional<QString> noAnswerText;

    // Pause: milliseconds.
    int pauseMs = 0;

    // Action: runs once; a text ends the update with that failure.
    std::function<std::optional<QString>()> action;

    static BlockFirmwareStep command(BlockCommandCode code, std::function<QByteArray(const FirmwareModel *)> packet,
                                     bool awaitReply = true)
    {
        BlockFirmwareStep s;
        s.kind = Kind::Command;
        s.code = code;
        s.packet = std::move(packet);
        s.awaitReply = awaitReply;
        return s;
    }
    static BlockFirmwareStep pause(int ms)
    {
        BlockFirmwareStep s;
        s.kind = Kind::Pause;
        s.pauseMs = ms;
        return s;
    }
    static BlockFirmwareStep act(std::function<std::optional<QString>()> action)
    {
        BlockFirmwareStep s;
        s.kind = Kind::Action;
        s.action = std::move(action);
        return s;
    }
};

// One segment of a plan: which segment of the update's list, how it is
// written, where it lands and what comes before and after it.
struct BlockSegmentPlan {
    enum class Mode {
        // 4096-byte blocks: CRC query, skipped when the device holds it,
        // else erased, written and queried again.
        Blocks,
        // One image: erased (at once, or in steps of `eraseStep` bytes from
        // the base), then written packet by packet, each acknowledged. With
        // the policy's verify pass every packet is then read back
        // (ReadBack) and compared byte for byte; one that differs is
        // written again and read once more, up to the rewrite limit. With
        // `readBackBlocks` each block is then asked for its CRC once
        // instead (see there).
        Image,
    };
    qsizetype segment = 0; // index into the engine's firmwareArray
    Mode mode = Mode::Blocks;
    quint32 baseAddress = 0;
    quint32 eraseStep = 0; // image mode; 0: one erase of the whole image
    // Bytes dropped from the front of the segment before it is written (an
    // opening reply sets it); it must be less than the segment's length.
    quint32 skip = 0;
    // Blocks mode: the opening erased the whole segment, so every block is
    // written at once, without a CRC query or an erase before it; with
    // `confirmBlocks` it is asked for its CRC once written, and only a block
    // that does not read back is erased and written again.
    bool erasedWhole = false;
    // Image mode: once every packet is acknowledged, each block of the
    // image is asked for its CRC once (an acknowledged packet is not yet
    // written flash); a block that differs is erased (one block), written
    // again and asked again, up to the rewrite limit.
    bool readBackBlocks = false;
    // Blocks mode: whether a written block is asked for its CRC again before
    // the next (a device that checks every packet's CRC and acknowledges
    // each write at its offset needs no read-back).
    bool confirmBlocks = true;
    QList<BlockFirmwareStep> opening;
    QList<BlockFirmwareStep> closing;
};

// The order in which the engine writes an update's segments, each with its
// mode and its steps; the run succeeds once the last segment's closing
// steps are done. Every address a segment reaches must fit in 32 bits.
struct BlockFirmwarePlan {
    QList<BlockSegmentPlan> segments;
};
