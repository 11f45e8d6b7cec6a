/*
 * Carries lists of configuration file names to and from bytes through ConfigCodec, with the caller
 * choosing the slot count in both directions.
 */
#include "gamepad/ControllerSubRecords.h"

#include "gamepad/ConfigCodec.h"

namespace SubRecords {

void writeNames(ByteWriter &w, const QList<ConfigFileName> &names, qsizetype count)
{
    // The list's length is not compared with count here; both go to writeEach as given.
    ConfigCodec::writeEach(w, names, count, ConfigFileName::size,
                           [](ByteWriter &ww, const ConfigFileName &n) { ConfigCodec::writeName(ww, n.name); });
}

QList<ConfigFileName> readNames(ByteReader &r, qsizetype count)
{
    return ConfigCodec::readSlots<ConfigFileName>(r, count);
}

} // namespace SubRecords
