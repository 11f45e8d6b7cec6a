#pragma once

#include "device/ByteReader.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <array>
#include <expected>
#include <optional>

// The QuessaMouse's settings as the application holds them, the two JSON
// files they leave it in, and the wire tables of its DPI stage and colour
// replies.

struct QuessaMouseStageColor {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    friend bool operator==(const QuessaMouseStageColor &, const QuessaMouseStageColor &) = default;
};

// One DPI stage of the sensitivity page and of the store.
struct QuessaMouseDPIStage {
    quint16 x = 0;
    quint16 y = 0;
    bool enabled = false;
    friend bool operator==(const QuessaMouseDPIStage &, const QuessaMouseDPIStage &) = default;
};

QList<QuessaMouseDPIStage> quessaDefaultDPIStages();
QList<QuessaMouseStageColor> quessaDefaultStageColors();
// "#RRGGBB" or "#RGB" (non-alphanumerics trimmed from both ends); none
// for anything else.
std::optional<QuessaMouseStageColor> quessaColorFromText(const QString &text);

// The configuration of the mouse's current profile.
struct QuessaMouseDeviceSettings {
    quint8 profileID = 0;
    QString profileName;
    quint16 sleepSeconds = 300; // 0xFFFF: never
    quint8 batteryLowPower = 20;
    bool chargingIndicator = true;
    quint16 debounceMS = 8;
    quint8 scrollSpeed = 1;
    quint8 scrollDirection = 1;
    bool leftRightSwitch = false;
    quint8 pollingRate = 0x02;
    quint8 lod = 1;
    bool angleSnap = false;
    bool motionSync = false;
    bool rippleControl = false;
    bool hpMode = false;
    QList<QuessaMouseDPIStage> dpiStages = quessaDefaultDPIStages();
    quint8 dpiActiveStage = 0;
    bool dpiXYSync = false;
    QList<QuessaMouseStageColor> dpiStageColors = quessaDefaultStageColors();

    // A copy whose four DPI fields hold their defaults.
    QuessaMouseDeviceSettings globalSettingsRecord() const;
    QJsonObject toJson() const;
    static Decoded<QuessaMouseDeviceSettings> fromJson(const QJsonObject &object, const QString &path = {});
    friend bool operator==(const QuessaMouseDeviceSettings &, const QuessaMouseDeviceSettings &) = default;
};

// The assignment of one mouse button.
struct QuessaMouseButtonMapping {
    quint8 buttonID = 0;
    quint8 functionID = 0;
    QByteArray params;
    friend bool operator==(const QuessaMouseButtonMapping &, const QuessaMouseButtonMapping &) = default;
};

struct QuessaMouseProfileSnapshot {
    QuessaMouseDeviceSettings settings;
    QList<QuessaMouseButtonMapping> buttonMappings;
    friend bool operator==(const QuessaMouseProfileSnapshot &, const QuessaMouseProfileSnapshot &) = default;
};

// The settings backup and profile files. Both are one JSON object with
// sorted keys, indented; they are read with a cap of 1 MiB and written
// through one atomic save (a failed write leaves the old file whole).
// Every failure gives a string-table key the page shows.
namespace QuessaMouseFiles {

inline constexpr qint64 maxFileBytes = 1024 * 1024;
inline const char *const globalSettingsType = "quessa_mouse_global_settings";
inline const char *const profileType = "quessa_mouse_profile";
// A mapping write carries at most this many parameter bytes.
inline constexpr qsizetype maxMappingParams = 53;

QString tooLargeText();    // over the cap
QString unreadableText();  // cannot be opened or read
QString malformedText();   // not a file of this kind, or a value that does not fit
QString wrongTypeText();   // the other file kind
QString tooManyParamsText();
QString unknownButtonText();
QString writeFailedText();

std::optional<QByteArray> encodeGlobalSettings(const QuessaMouseDeviceSettings &settings);
std::optional<QByteArray> encodeProfile(const QuessaMouseProfileSnapshot &snapshot);
std::expected<QuessaMouseDeviceSettings, QString> decodeGlobalSettings(const QByteArray &file);
std::expected<QuessaMouseProfileSnapshot, QString> decodeProfile(const QByteArray &file);

std::expected<QByteArray, QString> readFile(const QString &path, qint64 cap = maxFileBytes);
// The one way these files are written: all of it, or the old file stays.
std::expected<void, QString> writeFile(const QString &path, const QByteArray &data);

} // namespace QuessaMouseFiles

// --- Wire tables of the mouse's replies ------------------------------------------

struct QuessaDPIStagePair {
    quint16 x = 0;
    quint16 y = 0;
    static constexpr auto fields = std::tuple{Wire::field("x", &QuessaDPIStagePair::x).bigEndian(),
                                              Wire::field("y", &QuessaDPIStagePair::y).bigEndian()};
    static constexpr qsizetype size = 4;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(QuessaDPIStagePair)
};

// The six stages alone (a reply without profile and count).
struct QuessaDPIStagesWire {
    std::array<QuessaDPIStagePair, 6> stages{};
    static constexpr auto fields = std::tuple{Wire::field("stages", &QuessaDPIStagesWire::stages)};
    static constexpr qsizetype size = 24;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(QuessaDPIStagesWire)
    TALLOWIN_WIRE_DECODE(QuessaDPIStagesWire)
};

// The DPI table as written and as read with its prefix.
struct QuessaDPITableWire {
    quint8 profile = 0;
    quint8 count = 6;
    QuessaDPIStagesWire table;
    static constexpr auto fields = std::tuple{Wire::field("profile", &QuessaDPITableWire::profile),
                                              Wire::field("count", &QuessaDPITableWire::count).at(1),
                                              Wire::field("table", &QuessaDPITableWire::table).at(2)};
    static constexpr qsizetype size = 26;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(QuessaDPITableWire)
    TALLOWIN_WIRE_DECODE(QuessaDPITableWire)
};

struct QuessaRgbWire {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;
    static constexpr auto fields = std::tuple{Wire::field("r", &QuessaRgbWire::r), Wire::field("g", &QuessaRgbWire::g),
                                              Wire::field("b", &QuessaRgbWire::b)};
    static constexpr qsizetype size = 3;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(QuessaRgbWire)
};

struct QuessaStageColorsWire {
    std::array<QuessaRgbWire, 6> colors{};
    static constexpr auto fields = std::tuple{Wire::field("colors", &QuessaStageColorsWire::colors)};
    static constexpr qsizetype size = 18;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(QuessaStageColorsWire)
    TALLOWIN_WIRE_DECODE(QuessaStageColorsWire)
};

// --- Codecs ------------------------------------------------------------------------

// What the mapping page and the macro binding build before a key-mapping
// write: kinds 0-5 with value bytes, kind 6 with a selector 0-4.
struct QuessaMouseAssignment {
    quint8 kind = 0;
    quint8 b0 = 0;
    quint8 b1 = 0;
    quint8 b2 = 0;
    quint8 selector = 0;
};

struct QuessaMappingReply {
    quint16 word = 0;
    QByteArray params;
    quint8 declaredCount = 0;
    quint8 functionID() const { return quint8(word >> 8); }
};

namespace QuessaCodec {

std::pair<quint8, QByteArray> encodeAssignment(const QuessaMouseAssignment &a);
std::optional<QuessaMappingReply> decodeMappingReply(const QByteArray &payload);
bool isDefaultMapping(quint8 button, quint8 functionID, const QByteArray &params);
QString encodeCacheEntry(quint8 functionID, const QByteArray &params);
// Pieces of an entry text parsed as bytes; none when no byte parses.
std::optional<std::pair<quint8, QByteArray>> decodeCacheEntry(const QString &text);
std::optional<quint32> decodeButtonBits(const QByteArray &payload);
struct DPIReport {
    quint8 stage = 0;
    quint16 x = 0;
    quint16 y = 0;
};
std::optional<DPIReport> decodeDPIReport(const QByteArray &payload);
QList<quint16> decodeMacroIDList(const QByteArray &payload);

// The store's reply decoders.
std::optional<QList<QuessaMouseDPIStage>> decodeDPIStageTable(const QByteArray &payload);
std::optional<QList<QuessaMouseStageColor>> decodeStageColors(const QByteArray &payload);
QList<std::pair<quint16, quint16>> stagePairs(const QList<QuessaMouseDPIStage> &stages);
QString describeDPIStages(const QList<QuessaMouseDPIStage> &stages);
std::optional<quint8> decodeByte(const QByteArray &payload);
std::optional<quint16> decodeU16(const QByteArray &payload);
std::optional<quint16> decodeDebounce(const QByteArray &payload);
std::optional<QString> decodeProfileName(const QByteArray &payload);
struct Battery {
    int percent = 0;
    bool charging = false;
};
std::optional<Battery> decodeBattery(const QByteArray &payload);

// Report rates: the four choices of the performance page and every code
// the mouse may report.
struct RateOption {
    const char *title;
    quint8 code;
    int hz;
};
const QList<RateOption> &pollingRateOptions();
std::optional<int> pollingRateHz(quint8 code);
QString pollingRateText(quint8 code);
std::optional<int> pollingRateOptionIndex(quint8 code);

} // namespace QuessaCodec
