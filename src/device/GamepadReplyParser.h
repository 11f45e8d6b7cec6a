#pragma once

#include "device/DeviceType.h"

#include <QByteArray>
#include <QtGlobal>

class DeviceHub;

// Turns a controller, receiver or bootloader reply (GamepadHeader at bytes
// 2..17) into a call of the matching hub handler slot. Every slice stays
// within the report: a payload length reaching past the end is cut at it.
namespace GamepadReplyParser {

enum class Variant { Controller, Receiver, Bootloader };

void parse(DeviceHub &hub, qint32 deviceId, const QByteArray &report, Variant variant, DeviceType kind);

} // namespace GamepadReplyParser
