#pragma once

#include "device/ControllerAnswers.h"
#include "device/GamepadEnums.h"

#include <QByteArray>
#include <QObject>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class GamepadDevice;

// One request to a controller that waits for its own answer (a version
// read, a flash read, a platform switch). It takes its turn in the
// controller's line (ControllerWriteSession::line()): asked while writes to
// the controller are out it waits for them, and it holds the line until it
// ends, so a write asked meanwhile waits for it in turn; neither overtakes,
// cancels or times out the other. Once its turn comes it waits on the
// device it is written to (DeviceHub::controllerAnswers()) for the answer
// naming its command (and offset, and status) and ends exactly once: in
// that answer, that device's refusal of its command (or of none, when it is
// the one request out), its time-out (counted from its sending), a failed
// write or the device's loss. Another device's answer, another command's or
// a late answer of a request given up ends nothing. While the device still
// owes answers of its command (a request before it answered after a resend)
// it is held, unsent, in its turn until they have come or lapsed
// (ControllerAnswers::ask); answered after a resend itself, it owes the
// answers of its other sendings (ControllerRequestWatch).
//
// The caller hears the end through `done` while `context` lives; a context
// that goes cancels nothing (the turn ends as the request does). GUI thread
// only.
namespace ControllerAsk {

enum class Failure {
    Refused,     // the device answered with an error naming the request
    TimedOut,    // no answer within the time-out
    DeviceLost,  // the device left, or the hub ended
    WriteFailed, // the request could not be written
    NoDevice,    // no controller or no hub: nothing was sent
};

struct Request {
    // The command the answer names (its header's command parameters).
    quint16 command = 0;
    // The offset the answer must name (none: any).
    std::optional<quint32> offset = {};
    // The status of the answer (ControllerAnswers::okStatus, bootStatus, ...).
    quint16 status = ControllerAnswers::okStatus;
    // Writes the request to `device`; false when the write was refused.
    std::function<bool(GamepadDevice &device)> write = {};
    int timeoutMs = defaultTimeoutMs;

    static constexpr int defaultTimeoutMs = 7000;
};

struct Answer {
    // The part of the report that belongs to the answer, as the reply
    // parser hands it over.
    QByteArray payload;
    // The whole input report.
    QByteArray report;
};
using Result = std::expected<Answer, Failure>;

void ask(const std::shared_ptr<GamepadDevice> &device, Request request, QObject *context,
         std::function<void(const Result &)> done);

// A request written as a bare 16-byte header (GamepadDevice::sendCustomRequest)
// whose answer names `cmd` (and `offset`, when `answerNamesOffset`; a
// bootloader's answer to a read from flash need not name the address).
Request headerRequest(quint16 cmd, quint16 len = 0, quint32 totalLen = 0, std::optional<quint32> offset = {},
                      quint16 status = ControllerAnswers::okStatus, bool answerNamesOffset = true);
// A command armed and written as GamepadDevice::armAndWriteCommand does.
Request commandRequest(quint16 command);
// The set-platform command for `platform`, framed as it is asked for (not
// with the platform shown when its turn comes).
Request platformRequest(GamepadMode platform);

} // namespace ControllerAsk

// The header of the set-platform command for `platform`, for
// GamepadDevice::armAndWriteCommand.
QByteArray setPlatformHeader(GamepadMode platform);
