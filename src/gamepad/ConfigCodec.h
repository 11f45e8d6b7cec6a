#pragma once

#include "device/RecordMacroFunRecord.h"

#include <QtGlobal>

// Constants shared by the field-major configuration codecs
// (gamepad/FieldMajorBlock.h); each model's layout is its field table.
namespace ConfigCodec {

// The record-valid tag of flag fields.
inline constexpr quint32 kValidTag = recordTag;

} // namespace ConfigCodec
