#pragma once

#include "device/GamepadCustomCommand.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "emulator/EmulatedConfigController.h"
#include "gamepad/ControllerAsk.h"

#include <memory>
#include <optional>

// A write of the first two bytes of `emulated`'s block asked of `device`
// in a turn of its line, its answer held back `lateMs` by the emulator;
// `ended` is set once the write ends. Returns the report written, its
// prefix included.
inline QByteArray askLateFirstPiece(const std::shared_ptr<GamepadDevice> &device, EmulatedConfigController &emulated,
                                    int lateMs, std::optional<ControllerAsk::Result> &ended)
{
    GamepadHeader h;
    h.cmd = rawValue(GamepadCustomCommand::customWriteDataCmd);
    h.len = 2;
    h.totalLen = quint32(emulated.block().size());
    const QByteArray piece = QByteArray::fromHex("8104") + h.toBytes() + emulated.block().mid(0, 2);
    emulated.failRequests(h.cmd, 1, EmulatedDevice::RequestFault::Late, lateMs);
    ControllerAsk::ask(device,
                       {.command = h.cmd,
                        .offset = 0,
                        .write = [piece](GamepadDevice &d) { return d.writeRawReport(piece); }},
                       nullptr, [&ended](const ControllerAsk::Result &r) { ended = r; });
    return piece;
}
