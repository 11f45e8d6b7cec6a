/*
 * Finds where a page-written field lies in the configuration block and cuts its bytes out of the
 * encoded record. Both functions look names up in one table, and the positions come from the
 * record's own layout, so no offset is kept twice.
 */
#include "models/tamsk_mouse/TamskMouseRecords.h"

namespace {

// A field the pages write alone: its name in the table, and the name of the
// field after it (empty: it ends the block).
struct TamskMouseFieldNames {
    std::string_view name;
    std::string_view next;
};

TamskMouseFieldNames tamskMouseFieldNames(STamskMouseStruct::Field field)
{
    using F = STamskMouseStruct::Field;
    switch (field) {
    case F::profileName:
        return {"profileName", "enable"};
    case F::dpiIndex:
        return {"dpiIndex", "dpiConfig"};
    case F::dpiConfig:
        return {"dpiConfig", "wheelDirection"};
    case F::wheelDirection:
        return {"wheelDirection", "wheelSpeed"};
    case F::wheelSpeed:
        return {"wheelSpeed", "pollrate"};
    case F::pollrate:
        return {"pollrate", "lod"};
    case F::lod:
        return {"lod", "left_right_swap"};
    case F::leftRightSwap:
        return {"left_right_swap", "reserve"};
    case F::keyboardMappings:
        return {"keyboardMappings", {}};
    }
    return {"flag", "profileName"};
}

} // namespace

int STamskMouseStruct::offsetOf(Field field)
{
    return int(Wire::offsetOf<STamskMouseStruct>(tamskMouseFieldNames(field).name));
}

QByteArray STamskMouseStruct::fieldBytes(Field field) const
{
    const auto names = tamskMouseFieldNames(field);
    const qsizetype at = Wire::offsetOf<STamskMouseStruct>(names.name);
    // A field runs up to the start of the next one: dpiConfig from 38 to 68 gives 30 bytes, and
    // keyboardMappings, with no next name, from 80 to 140 gives 60.
    const qsizetype end = names.next.empty() ? size : Wire::offsetOf<STamskMouseStruct>(names.next);
    return toBytes().mid(at, end - at);
}
