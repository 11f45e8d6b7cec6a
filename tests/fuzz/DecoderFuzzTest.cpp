/*
 * Feeds decoders random bytes, random JSON values and mutated seed files, and checks the outcome
 * by round trip where a type can encode itself. The first tests call a few record types and
 * helpers directly. The rest work from one table: each row pairs seed files with a decode function
 * built by a small factory, which holds that row's checks. The main loop reads a seed, decodes it
 * as it stands, then decodes a run of mutations of it. All generators start from fixed seeds, so a
 * failing input comes back on the next run.
 */
#include "device/CustomConfigRecord.h"
#include "device/DevVersion.h"
#include "device/FirmwareVersion.h"
#include "device/GamepadHeader.h"
#include "device/GamepadSlotConfig.h"
#include "device/GlobalTool.h"
#include "device/KeyboardMapping.h"
#include "device/RecordMacroFunRecord.h"

#include "device/BootManager.h"
#include "device/KeyboardLightRecords.h"
#include "models/trevel/KeyboardTrevelRecords.h"
#include "device/ReceiverManager.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/LightThemes.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/plinket_pro/PlinketProRecords.h"
#include "models/gassin/SGassinModel.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/KeyboardPacket.h"
#include "keyboard/KeyboardRecords.h"
#include "kit/StoreNotice.h"
#include "macro/ControllerMacroDataModel.h"
#include "macro/MacroDataModel.h"
#include "macro/ProfileStore.h"
#include "models/corvat/CorvatConfigManager.h"
#include "models/gassin/SGassinConfigManager.h"
#include "models/pavlin_keyboard/PavlinMacroManager.h"
#include "models/quessa_mouse/QuessaMouseFirmware.h"
#include "models/quessa_mouse/QuessaMouseMacroModel.h"
#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/plinket/PlinketConfigManager.h"
#include "models/plinket/PlinketDataManager.h"
#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "models/trevel/KeyBoardTrevelUpdateVC.h"
#include "platform/Settings.h"
#include "update/CfuProtocol.h"
#include "update/FirmwareRecords.h"
#include "update/FirmwareSegments.h"
#include "update/ControllerReceiverUpdate.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

// Random bytes of random lengths into every decoder: each either decodes or
// says why not, never reads past its input (run under AddressSanitizer), and
// whatever decodes encodes back to the bytes it came from.
namespace {

// bounded() leaves out its upper limit, hence the + 1: a maxLength of 80 gives lengths 0 to 80,
// both included. The empty array is therefore a regular input.
QByteArray randomBytes(QRandomGenerator &rng, qsizetype maxLength)
{
    QByteArray out(qsizetype(rng.bounded(int(maxLength) + 1)), '\0');
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

// The strictest contract here: fewer than R::size bytes must be refused with a message, and
// R::size bytes or more must decode whatever they hold. Bytes past R::size are ignored, so the
// re-encoded record is compared with the first R::size bytes only. A record that rejects some
// field values belongs in the decoders() table with wire() instead.
template <typename R>
void checkBytes(const QByteArray &data)
{
    const Decoded<R> decoded = R::fromBytes(data);
    if (data.size() < R::size) {
        // A failed ASSERT leaves only this helper, and fuzzRecord goes on with its next round. It
        // has to come first, because error() has a meaning only when there is no value.
        ASSERT_FALSE(decoded.has_value());
        EXPECT_FALSE(decoded.error().isEmpty());
        return;
    }
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(decoded->toBytes(), data.left(R::size));
}

template <typename R>
void fuzzRecord(QRandomGenerator &rng, int rounds)
{
    // Lengths run from 0 to R::size + 8, so 9 of the R::size + 9 possible lengths are long enough
    // to decode. A 10-byte record gets a full input in about 9 of 19 rounds, while a record of
    // thousands of bytes hardly ever does.
    for (int i = 0; i < rounds; ++i)
        checkBytes<R>(randomBytes(rng, R::size + 8));
}

} // namespace

TEST(DecoderFuzz, WireRecords)
{
    // One generator serves all the calls below in turn. Adding, removing or reordering a line, or
    // changing its rounds, changes the bytes that each later record type receives.
    QRandomGenerator rng(20240911);
    fuzzRecord<GamepadHeader>(rng, 400);
    fuzzRecord<KeyboardMapping>(rng, 400);
    fuzzRecord<RecordContent>(rng, 400);
    fuzzRecord<RecordMacroContent>(rng, 300);
    fuzzRecord<RecordMacroFunRecord>(rng, 300);
    fuzzRecord<ConfigFileName>(rng, 200);
    fuzzRecord<RumbleParamsRecord>(rng, 200);
    fuzzRecord<RangeParamsRecord>(rng, 200);
    fuzzRecord<JoyTriggerSpecialFeatureStruct>(rng, 200);
    fuzzRecord<MapKeyRecord>(rng, 200);
    fuzzRecord<NewMacroKeyRecord>(rng, 200);
    fuzzRecord<NewMacroFunRecord>(rng, 200);
    fuzzRecord<CustomConfigRecord>(rng, 100);
    fuzzRecord<KeyboardConfig>(rng, 200);
    fuzzRecord<DevVersion>(rng, 200);
    fuzzRecord<PlinketProDeviceInfo>(rng, 200);
    fuzzRecord<FirmwareVersion>(rng, 200);
    // Lengths around the full size matter most for the big block.
    for (qsizetype n : {0, 1, 19, 20, 2347, 2348, 2349}) {
        QByteArray data(n, '\x5A');
        checkBytes<CustomConfigRecord>(data);
    }
}

TEST(DecoderFuzz, ByteHelpers)
{
    QRandomGenerator rng(7);
    for (int i = 0; i < 2000; ++i) {
        const QByteArray data = randomBytes(rng, 80);
        const auto steps = RecordContent::records(data);
        // Steps are 10 bytes each and an incomplete last one is dropped: 37 bytes give 3 steps,
        // and 9 bytes or fewer give none.
        EXPECT_EQ(steps.size(), data.size() / 10);
        const auto version = parseFirmwareVersion(data);
        // The length alone decides here: any 6 bytes or more must parse, whatever their values,
        // and 5 or fewer must not.
        EXPECT_EQ(version.has_value(), data.size() >= 6);
        const QString name = GlobalTool::stringFromUTF16BEBytes(data);
        // Two bytes make one UTF-16 unit, so 7 bytes give at most 3 units and the odd byte is left
        // over. The check is an upper bound because the string may end before the data does.
        EXPECT_LE(name.size(), data.size() / 2);
        // Whatever was read back packs to the same units up to its end.
        const QByteArray packed = GlobalTool::stringToUTF16BEBytes(name);
        EXPECT_LE(packed.size(), data.size());
        // The range is -4 to 89 while the data has at most 80 bytes, so negative values and
        // offsets beyond the end both turn up, in either argument.
        const int offset = rng.bounded(-4, 90);
        const int length = rng.bounded(-4, 90);
        const QByteArray slice = GlobalTool::clampedSubdata(data, offset, length);
        EXPECT_LE(slice.size(), qMax(0, length));
        // This also fixes what a negative offset must give. mid(-2, 5) counts the two positions
        // before the start and returns at most 3 bytes, so a 5-byte slice could not equal it. Only
        // an empty slice passes for an offset below zero or past the end.
        if (!slice.isEmpty()) {
            EXPECT_EQ(slice, data.mid(offset, slice.size()));
        }
        // The checksum is not compared with anything. The call is here so that the sanitizers see
        // it read inputs of each length, the empty one included.
        GlobalTool::crc16Modbus(data);
    }
}

// Random JSON values in place of every field of a slot record: a decode
// either gives a record or an error, never a crash or a partial record.
TEST(DecoderFuzz, SlotRecordJson)
{
    QRandomGenerator rng(99);
    // The starting point is a record's own JSON, so with one value replaced per round, a refusal
    // can be traced to that one value.
    const QJsonObject good = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode).toJson();
    // The list covers each JSON type as well as awkward numbers: 1e20 is beyond the range of
    // 64-bit integers, 0.5 is no integer, and "7" is a number in the wrong type.
    const QList<QJsonValue> junk = {QJsonValue(), QJsonValue(-1), QJsonValue(1e20), QJsonValue(0.5),
                                    QJsonValue(QStringLiteral("7")), QJsonValue(true), QJsonArray{},
                                    QJsonArray{1, 2, 3}, QJsonObject{}};
    const QStringList keys = good.keys();
    for (int i = 0; i < 500; ++i) {
        QJsonObject spoiled = good;
        const QString key = keys.at(rng.bounded(int(keys.size())));
        // A field that is an object is replaced whole about half the time, and otherwise has one
        // of its inner values replaced, which reaches the checks of the nested decoder. Picking an
        // inner key needs the object to have at least one.
        if (spoiled.value(key).isObject() && rng.bounded(2)) {
            QJsonObject inner = spoiled.value(key).toObject();
            const QStringList innerKeys = inner.keys();
            inner[innerKeys.at(rng.bounded(int(innerKeys.size())))] = junk.at(rng.bounded(int(junk.size())));
            // toObject() returned a copy, so the change reaches the record only when the inner
            // object is stored back.
            spoiled[key] = inner;
        } else {
            spoiled[key] = junk.at(rng.bounded(int(junk.size())));
        }
        const auto decoded = GamepadSlotConfig::fromJson(spoiled);
        if (decoded.has_value()) {
            // Comparing the whole JSON means a decoder may not quietly repair a value. If 0.5 were
            // accepted and rounded to 0 or 1, toJson() would differ from the input and the test
            // would fail.
            EXPECT_EQ(decoded->toJson(), spoiled); // only junk that happens to be valid
        } else {
            EXPECT_FALSE(decoded.error().isEmpty());
        }
    }
}

// --- Every decoder, on its checked-in seeds ---------------------------------------------
//
// One row per decoder a model or the core reads untrusted bytes with: its
// configuration blocks, device replies, firmware files, light and key
// records, JSON stores and server replies. Each row names its seed inputs
// (the record fixtures, or files in seeds/) and how one input is decoded;
// every seed is mutated a fixed number of times from a fixed random seed, so
// a run is the same every time and stays short under the sanitizers. A
// decoder must decode or refuse each input, never crash, read out of bounds
// or convert an out-of-range number (AddressSanitizer and UBSan watch), and
// what it decodes must encode to something it decodes again.
//
// A new decoder joins with one row (and its seed file).
// TALLOWIN_WRITE_FUZZ_SEEDS=1 writes the missing seed files of the rows that
// can make them (from a record's default value), instead of fuzzing.
namespace {

using DecodeFn = std::function<void(const QByteArray &)>;

// The order of the members matters, as the rows are filled in by position. A row that sets rounds
// but has no make must pass {} in its place, as the CustomConfigRecord row does to get 60.
struct DecoderRow {
    const char *name;
    QStringList seeds;                 // "fixtures/<file>" or "seeds/<file>"; .hex is hex text
    DecodeFn decode;
    std::function<QByteArray()> make = {};  // the seed's bytes, for writing it
    // The count applies to each seed, on top of one decode of the unchanged seed. Rows with large
    // records or JSON documents set it lower to keep the run short.
    int rounds = 200;                  // mutations per seed
};

// A wire record from bytes: decodes or refuses; what decodes re-encodes to
// a full record that decodes to the same value.
template <typename R>
auto decodeBytes(QByteArrayView data)
{
    // A record type may bring its own static fromBytes or rely on the free decodeRecord<R>. The
    // choice is made at compile time, so the two may return different types, and callers use only
    // has_value(), the bool test and dereferencing, which both must support.
    if constexpr (requires { R::fromBytes(data); })
        return R::fromBytes(data);
    else
        return decodeRecord<R>(data);
}

// The bytes a record encodes to; nothing when it refuses to encode.
template <typename R>
std::optional<QByteArray> encodeBytes(const R &record)
{
    // toBytes() may return the bytes directly or a result that can be empty. Both are turned into
    // an optional, so wire() can handle all records alike; the reason for a refusal is dropped.
    auto encoded = record.toBytes();
    if constexpr (std::is_same_v<decltype(encoded), QByteArray>)
        return encoded;
    else
        return encoded ? std::optional<QByteArray>(*encoded) : std::nullopt;
}

// Looser than checkBytes: an input of full length may still be refused, and the decoded record may
// refuse to encode. The output is not compared with the input either, since a record may encode to
// other bytes than it was read from. What is required is that the encoding is stable from then on.
template <typename R>
DecodeFn wire()
{
    return [](const QByteArray &data) {
        const auto decoded = decodeBytes<R>(data);
        // Length is the one reason for refusal that all wire records share, so it is checked for
        // each of them before a refusal is accepted without further question.
        if (data.size() < R::size) {
            EXPECT_FALSE(decoded.has_value());
            return;
        }
        if (!decoded)
            return;
        const auto again = encodeBytes(*decoded);
        if (!again)
            return;
        EXPECT_EQ(again->size(), R::size);
        const auto back = decodeBytes<R>(*again);
        // The next line dereferences back, so this has to be fatal. It leaves only the lambda; the
        // loop that calls it looks at HasFatalFailure() to stop.
        ASSERT_TRUE(back.has_value());
        // Comparing the encoded bytes, and not the records, spares the record types an equality
        // operator. It also compares exactly what would be sent or stored.
        EXPECT_EQ(encodeBytes(*back), again);
    };
}

// A record from its JSON text (a store entry or a server reply object):
// what decodes gives JSON that decodes again.
template <typename R>
DecodeFn json()
{
    return [](const QByteArray &data) {
        // Text that does not parse gives a null document, which is no object, so it ends at the
        // next check along with arrays. Random byte edits often end there, which is why mutate()
        // also has a way of changing numbers that usually leaves the syntax whole.
        const QJsonDocument doc = QJsonDocument::fromJson(data);
        if (!doc.isObject())
            return;
        const auto decoded = R::fromJson(doc.object());
        // Only the second decode's success is required, not equal values. It catches a record that
        // accepts a value its own toJson() then writes in a form fromJson() refuses.
        if (decoded.has_value())
            EXPECT_TRUE(R::fromJson(decoded->toJson()).has_value());
    };
}

// A whole stored profile list, read through the store as a page reads it:
// a list that does not decode is kept aside, whatever it holds.
template <typename R>
DecodeFn profileStore()
{
    // Works through the application's settings instead of calling a decoder directly, so the input
    // takes the whole path of a stored list: written under a key, read by the store, then looked
    // up again to see what the read left behind.
    return [](const QByteArray &data) {
        const QString key = QStringLiteral("FuzzProfiles");
        ProfileStore<R> store(key, ProfileKeying::Single);
        {
            // The extra scope releases this settings object, after its sync(), before the store
            // reads the key.
            auto s = Settings::open();
            s->setValue(key, data);
            s->sync();
        }
        const auto list = store.configs(GamepadMode::unKnown);
        // Reading never loses the stored bytes; what does not decode is
        // also copied aside.
        EXPECT_EQ(Settings::open()->value(key).toByteArray(), data);
        // An input may decode to a filled list, or to an empty one that needs no copy, so the copy
        // is not demanded. If there is one, it must hold the input byte for byte.
        if (list.isEmpty() && Settings::open()->contains(MacroListStore::asideKeyFor(key, 1)))
            EXPECT_EQ(Settings::open()->value(MacroListStore::asideKeyFor(key, 1)).toByteArray(), data);
        // Each mutation and both profile store rows use the same key, so what this input left is
        // removed before the next one is stored.
        auto s = Settings::open();
        s->remove(key);
        s->remove(key + QStringLiteral(".unreadable"));
        s->sync();
    };
}

// Anything else: decoding is all that is asked of it.
template <typename Fn>
DecodeFn bytes(Fn fn)
{
    // The cast lets fn return any type, even one marked nodiscard. fn is held by value in a lambda
    // that is not mutable, so its call operator must be const, as that of a plain lambda is.
    return [fn](const QByteArray &data) { (void)fn(data); };
}

template <typename R>
std::function<QByteArray()> zeroRecord()
{
    // The bytes are those of a default-made R, so they are zero only where its members default to
    // zero. This fits records whose toBytes() gives a plain QByteArray; one that returns an
    // optional would not compile here.
    return [] { return R{}.toBytes(); };
}

template <typename R>
std::function<QByteArray()> jsonOf(R value)
{
    // The value is made when the table is built, on each run, but it is encoded only when a seed
    // is written.
    return [value] { return QJsonDocument(value.toJson()).toJson(QJsonDocument::Compact); };
}

template <typename R>
std::function<QByteArray()> jsonListOf(R value)
{
    // A profile store holds a list, so its seed is an array with this one value as its element.
    return [value] { return QJsonDocument(QJsonArray{value.toJson()}).toJson(QJsonDocument::Compact); };
}

std::function<QByteArray()> pattern(qsizetype size)
{
    // The bytes start 11, 48, 85 and wrap at 256, so index 7 gives 270 - 256 = 14. As 37 is odd,
    // 256 bytes in a row hold each value once, and a field read from the wrong offset gets a
    // different byte.
    return [size] {
        QByteArray b(size, '\0');
        for (qsizetype i = 0; i < size; ++i)
            b[i] = char(i * 37 + 11);
        return b;
    };
}

// A segment file: two headers, each followed by the data it names.
QByteArray segmentFile()
{
    QByteArray file;
    // Gives a header and 16 bytes of 0xB0, then a header and 8 bytes of 0xA8. desLen must match
    // the number of bytes appended, or a reader that steps by it would not land on the second
    // header.
    for (quint32 n : {16u, 8u}) {
        FIRMWARE_HEADER_T h;
        h.version = 0x0102;
        h.desAddress = 0x08004000 + n;
        h.desLen = n;
        h.pid = 0x2062;
        file += h.toBytes() + QByteArray(qsizetype(n), char(0xA0 + n));
    }
    return file;
}

// The table is built on the first call and shared by both tests below, so the check for unused
// seed files sees exactly the rows that are fuzzed. Rows may share a seed. Their names should
// still differ, because the name picks the mutations.
const QList<DecoderRow> &decoders()
{
    using KS = KeyStateManager;
    // Order matters when seeds are written. The Trevel firmware row reads SegmentFile.hex but
    // cannot make it, so it has to come after the segment file row, which can.
    static const QList<DecoderRow> rows = {
        // Wire records: configuration blocks and their parts.
        {"GamepadHeader", {"fixtures/GamepadHeader.hex"}, wire<GamepadHeader>()},
        {"CustomConfigRecord", {"fixtures/CustomConfigRecord.hex"}, wire<CustomConfigRecord>(), {}, 60},
        {"ConfigFileName", {"fixtures/ConfigFileName.hex"}, wire<ConfigFileName>()},
        {"RumbleParamsRecord", {"fixtures/RumbleParamsRecord.hex"}, wire<RumbleParamsRecord>()},
        {"ActionRange", {"fixtures/ActionRange.hex"}, wire<ActionRange>()},
        {"RangeParamsRecord", {"fixtures/RangeParamsRecord.hex"}, wire<RangeParamsRecord>()},
        {"JoyTriggerSpecialFeatureStruct", {"fixtures/JoyTriggerSpecialFeatureStruct.hex"}, wire<JoyTriggerSpecialFeatureStruct>()},
        {"MapKeyRecord", {"fixtures/MapKeyRecord.hex"}, wire<MapKeyRecord>()},
        {"NewMacroKeyRecord", {"fixtures/NewMacroKeyRecord.hex"}, wire<NewMacroKeyRecord>()},
        {"NewMacroFunRecord", {"fixtures/NewMacroFunRecord.hex"}, wire<NewMacroFunRecord>()},
        {"RecordContent", {"fixtures/RecordContent.hex"}, wire<RecordContent>()},
        {"RecordMacroContent", {"fixtures/RecordMacroContent.hex"}, wire<RecordMacroContent>()},
        {"RecordMacroFunRecord", {"fixtures/RecordMacroFunRecord.hex"}, wire<RecordMacroFunRecord>()},
        {"SGassinModel", {"fixtures/SGassinModel.hex"}, wire<SGassinModel>(), {}, 40},
        {"CorvatModel", {"fixtures/CorvatModel.hex"}, wire<CorvatModel>(), {}, 40},
        {"PlinketProModel", {"fixtures/PlinketProModel.hex"}, wire<PlinketProModel>(), {}, 40},
        {"PlinketProMapKeyRecord", {"fixtures/PlinketProMapKeyRecord.hex"}, wire<PlinketProMapKeyRecord>()},
        {"ComboConfig", {"fixtures/ComboConfig.hex"}, wire<ComboConfig>()},
        {"ComboContent", {"fixtures/ComboContent.hex"}, wire<ComboContent>()},
        {"KeyboardConfig", {"fixtures/KeyboardConfig.hex"}, wire<KeyboardConfig>()},
        {"KeyboardMapping", {"fixtures/KeyboardMapping.hex"}, wire<KeyboardMapping>()},
        {"KeyboardMappingInfo", {"seeds/KeyboardMappingInfo.hex"}, wire<KeyboardMappingInfo>(), zeroRecord<KeyboardMappingInfo>(), 60},
        {"KeyboardTrevelMappingInfo", {"seeds/KeyboardTrevelMappingInfo.hex"}, wire<KeyboardTrevelMappingInfo>(),
         zeroRecord<KeyboardTrevelMappingInfo>(), 60},
        // Model configuration block parsers.
        {"SGassin block", {"fixtures/SGassinModel.hex"}, bytes([](const QByteArray &b) { return SGassinConfigManager::parseConfig(b); }), {}, 40},
        {"Corvat block", {"fixtures/CorvatModel.hex"}, bytes([](const QByteArray &b) { return CorvatConfigManager::parseConfig(b); }), {}, 40},
        {"PlinketPro block", {"fixtures/PlinketProModel.hex"},
         bytes([](const QByteArray &b) { return PlinketProConfigManager::parseConfig(b); }), {}, 40},
        {"Plinket block", {"fixtures/CustomConfigRecord.hex"},
         bytes([](const QByteArray &b) { return PlinketConfigManager::parseConfig(b); }), {}, 40},
        {"SNorrow Quorl block", {"seeds/QuorlBlock.hex"},
         bytes([](const QByteArray &b) { return SNorrowQuorlKeyDataManager::parseQuorlBlock(b); }), pattern(256)},
        // Light records.
        {"DynamicTheme", {"fixtures/DynamicTheme.hex"}, wire<DynamicTheme>()},
        {"HotwheelTheme", {"fixtures/HotwheelTheme.hex"}, wire<HotwheelTheme>()},
        {"SingleTheme", {"fixtures/SingleTheme.hex"}, wire<SingleTheme>()},
        {"SixAxisParamsRecord", {"fixtures/SixAxisParamsRecord.hex"}, wire<SixAxisParamsRecord>()},
        {"AW20144S_RGB_Config", {"fixtures/AW20144S_RGB_Config.hex"}, wire<AW20144S_RGB_Config>()},
        {"KRGBColor", {"seeds/KRGBColor.hex"}, wire<KRGBColor>(), zeroRecord<KRGBColor>()},
        {"RGBDefaultColorConfig", {"seeds/RGBDefaultColorConfig.hex"}, wire<RGBDefaultColorConfig>(), zeroRecord<RGBDefaultColorConfig>()},
        {"KeyboardTrevelColor", {"seeds/KeyboardTrevelColor.hex"}, wire<KeyboardTrevelColor>(), zeroRecord<KeyboardTrevelColor>()},
        {"SHColorStruct", {"seeds/SHColorStruct.hex"}, wire<SHColorStruct>(), zeroRecord<SHColorStruct>()},
        {"LedSingleTheme", {"seeds/LedSingleTheme.hex"}, wire<LedSingleTheme>(), zeroRecord<LedSingleTheme>()},
        {"LedLoopTheme", {"seeds/LedLoopTheme.hex"}, wire<LedLoopTheme>(), zeroRecord<LedLoopTheme>()},
        {"LedColorRippleTheme", {"seeds/LedColorRippleTheme.hex"}, wire<LedColorRippleTheme>(), zeroRecord<LedColorRippleTheme>()},
        {"LedBreathingTheme", {"seeds/LedBreathingTheme.hex"}, wire<LedBreathingTheme>(), zeroRecord<LedBreathingTheme>()},
        {"LedRippleTheme", {"seeds/LedRippleTheme.hex"}, wire<LedRippleTheme>(), zeroRecord<LedRippleTheme>()},
        {"LedKeyResonanceTheme", {"seeds/LedKeyResonanceTheme.hex"}, wire<LedKeyResonanceTheme>(), zeroRecord<LedKeyResonanceTheme>()},
        {"LedStarlightTheme", {"seeds/LedStarlightTheme.hex"}, wire<LedStarlightTheme>(), zeroRecord<LedStarlightTheme>()},
        {"LEDCustomTheme block", {"seeds/LEDCustomThemeBlock.hex"},
         bytes([](const QByteArray &b) { return LEDCustomTheme::fromBytes(b, PavlinType::K_Special1); }),
         pattern(LEDCustomTheme::blockSize(PavlinType::K_Special1))},
        // Device replies.
        {"DevVersion", {"fixtures/DevVersion.hex"}, wire<DevVersion>()},
        {"FirmwareVersion", {"fixtures/FirmwareVersion.hex"}, wire<FirmwareVersion>()},
        {"PlinketProDeviceInfo", {"fixtures/PlinketProDeviceInfo.hex"}, wire<PlinketProDeviceInfo>()},
        {"device info block", {"fixtures/PlinketProDeviceInfo.hex"}, bytes([](const QByteArray &b) { return parseDeviceInfoBlock(b); })},
        {"firmware version reply", {"fixtures/FirmwareVersion.hex"}, bytes([](const QByteArray &b) { return parseFirmwareVersion(b); })},
        {"GAMEAPD_INFO_T", {"seeds/ReceiverInfo.hex"}, bytes([](const QByteArray &b) { return GAMEAPD_INFO_T::fromBytes(b); }),
         pattern(GAMEAPD_INFO_T::size)},
        {"boot report", {"seeds/BootReport.hex"}, bytes([](const QByteArray &b) { return BootManager::parseBootReport(b); }), pattern(64)},
        {"Plinket reply", {"seeds/PlinketReply.hex"}, bytes([](const QByteArray &b) { return PlinketDataManager::parseReply(b); }), pattern(64)},
        {"PavlinHeader", {"seeds/PavlinHeader.hex"}, wire<PavlinHeader>(), zeroRecord<PavlinHeader>()},
        {"keyboard firmware info reply", {"seeds/KeyboardFirmwareInfo.hex"},
         bytes([](const QByteArray &b) { return parseFirmwareInfoReply(b); }), pattern(64)},
        {"keyboard version reply", {"seeds/KeyboardVersion.hex"}, bytes([](const QByteArray &b) { return parseDeviceVersionReply(b); }),
         pattern(64)},
        {"Quorl info header", {"seeds/QuorlInfoHeader.hex"}, bytes([](const QByteArray &b) { return parseQuorlInfoHeader(b); }), pattern(32)},
        {"key state entries", {"seeds/KeyStates.hex"}, bytes([](const QByteArray &b) { return KS::parseKeyStateEntries(b); }), pattern(32)},
        {"Pavlin macro record", {"seeds/PavlinMacroRecord.hex"},
         bytes([](const QByteArray &b) { return PavlinMacroManager::parseMacroRecord(b, 0x10); }), pattern(128)},
        {"CFU version report", {"seeds/CfuVersion.hex"}, bytes([](const QByteArray &b) { return Cfu::VersionReport::fromBytes(b); }), pattern(60)},
        {"CFU offer response", {"seeds/CfuOfferResponse.hex"},
         bytes([](const QByteArray &b) { return Cfu::OfferResponse::fromBytes(b); }), pattern(16)},
        {"CFU content response", {"seeds/CfuContentResponse.hex"},
         bytes([](const QByteArray &b) { return Cfu::ContentResponse::fromBytes(b); }), pattern(16)},
        // Firmware files.
        {"segment file", {"seeds/SegmentFile.hex"}, bytes([](const QByteArray &b) { return parseFirmwareSegments(b); }), segmentFile},
        {"Trevel firmware file", {"seeds/SegmentFile.hex"},
         bytes([](const QByteArray &b) { return KeyBoardTrevelUpdateVC::parseFirmware(b); })},
        {"BootHeader", {"seeds/BootHeader.hex"}, wire<BootHeader>(), zeroRecord<BootHeader>()},
        // JSON stores and server replies.
        {"slot profile JSON", {"seeds/GamepadSlotConfig.json"}, json<GamepadSlotConfig>(),
         jsonOf(GamepadSlotConfig::defaultConfig(GamepadMode::switchMode)), 100},
        {"S_Gassin profile JSON", {"seeds/SGassinSlotModel.json"}, json<SGassinSlotModel>(), jsonOf(SGassinSlotModel::defaultModel()), 60},
        {"Corvat profile JSON", {"seeds/CorvatSlotModel.json"}, json<CorvatSlotModel>(), jsonOf(CorvatSlotModel::defaultModel()), 60},
        {"keyboard profile JSON", {"seeds/KeyboardMappingInfo.json"}, json<KeyboardMappingInfo>(),
         jsonOf(KeyboardMappingInfo::defaultConfig()), 60},
        {"Trevel profile JSON", {"seeds/KeyboardTrevelMappingInfo.json"}, json<KeyboardTrevelMappingInfo>(),
         jsonOf(KeyboardTrevelMappingInfo{}), 60},
        {"light theme JSON", {"seeds/LEDCustomTheme.json"}, json<LEDCustomTheme>(), jsonOf(LEDCustomTheme{}), 60},
        {"DynamicTheme JSON", {"fixtures/DynamicTheme.json"}, json<DynamicTheme>()},
        {"KeyboardConfig JSON", {"fixtures/KeyboardConfig.json"}, json<KeyboardConfig>()},
        {"controller macro JSON", {"seeds/ControllerMacroDataModel.json"}, json<ControllerMacroDataModel>(), jsonOf(ControllerMacroDataModel{})},
        {"keyboard macro JSON", {"seeds/MacroDataModel.json"}, json<MacroDataModel>(), jsonOf(MacroDataModel{})},
        {"profile store", {"seeds/ProfileList.json"}, profileStore<GamepadSlotConfig>(),
         jsonListOf(GamepadSlotConfig::defaultConfig(GamepadMode::switchMode)), 30},
        {"keyboard profile store", {"seeds/KeyboardProfileList.json"}, profileStore<KeyboardMappingInfo>(),
         jsonListOf(KeyboardMappingInfo::defaultConfig()), 30},
        {"firmware list entry", {"seeds/FirmwareListModel.json"}, json<FirmwareListModel>(), jsonOf(FirmwareListModel{})},
        {"update reply", {"seeds/UpdateModel.json"}, json<UpdateModel>(), jsonOf(UpdateModel{})},
        {"firmware segment JSON", {"seeds/FirmwareModel.json"}, bytes([](const QByteArray &b) {
             // Calls fromJson without the json() wrapper, so this row asks only for a decode or a
             // refusal and does not encode the result again.
             const QJsonDocument doc = QJsonDocument::fromJson(b);
             return doc.isObject() ? FirmwareModel::fromJson(doc.object()) : std::nullopt;
         }), jsonOf(FirmwareModel{FIRMWARE_HEADER_T{}, QByteArray("\x01\x02", 2)})},
        // QuessaMouse files and replies.
        {"QuessaMouse profile file", {"seeds/QuessaMouseProfile.json"},
         bytes([](const QByteArray &b) { return QuessaMouseFiles::decodeProfile(b); }),
         [] { return *QuessaMouseFiles::encodeProfile({QuessaMouseDeviceSettings{}, {{2, 1, QByteArray("\x02", 1)}}}); }, 60},
        {"QuessaMouse settings backup", {"seeds/QuessaMouseSettings.json"},
         bytes([](const QByteArray &b) { return QuessaMouseFiles::decodeGlobalSettings(b); }),
         [] { return *QuessaMouseFiles::encodeGlobalSettings(QuessaMouseDeviceSettings{}); }, 60},
        {"QuessaMouse firmware file", {"seeds/QuessaMouseFirmware.hex"},
         bytes([](const QByteArray &b) { return QuessaMouseImage::prepare(b, 0x02027000, 64 * 1024, true, 0xA5); }),
         [] { return QByteArray(":020000040202F6\n:0400000001020304F2\n:0400100005060708D2\n:00000001FF\n"); }},
        {"QuessaMouse macro events", {"seeds/QuessaMacroEvents.hex"}, bytes([](const QByteArray &b) {
             // A new macro for each input keeps actions from piling up. The grouping runs on
             // whatever actions the decoder left, with no look at its outcome, so lists from
             // damaged inputs are grouped too. The sum only gives both results a use.
             QuessaMouseMacro m;
             decodeQuessaMouseMacroEvents(b, m);
             return m.actions.size() + quessaMouseMacroActionGroups(m.actions).size();
         })},
        {"QuessaMouse macro file", {"seeds/QuessaMouseMacro.json"},
         bytes([](const QByteArray &b) { return parseQuessaMouseMacroFile(b); })},
        {"QuessaMouse macro name reply", {"seeds/QuessaMacroName.hex"},
         bytes([](const QByteArray &b) { return decodeQuessaMouseMacroName(b); })},
        {"QuessaMouse DPI table reply", {"seeds/QuessaDPITable.hex"},
         bytes([](const QByteArray &b) { return QuessaCodec::decodeDPIStageTable(b); }),
         [] { return QuessaDPITableWire{}.toBytes(); }},
        {"QuessaMouse read-back reply", {"seeds/QuessaVerifyReply.hex"},
         bytes([](const QByteArray &b) { return QuessaMouseBootFraming::verifyData(b, 4, 0x02027000); }),
         [] { return QByteArray::fromHex("A1000009B0830402027000AABBCCDD"); }},
    };
    return rows;
}

QString seedPath(const QString &seed)
{
    // Cuts off the prefix, 9 characters for "fixtures/" and 6 for "seeds/", and puts the directory
    // in front. Whatever does not start with "fixtures/" is taken to start with "seeds/", so a new
    // row must use one of the two.
    if (seed.startsWith(QLatin1String("fixtures/")))
        return QStringLiteral(TALLOWIN_RECORD_FIXTURES "/") + seed.mid(9);
    return QStringLiteral(TALLOWIN_FUZZ_SEEDS "/") + seed.mid(6);
}

std::optional<QByteArray> readSeed(const QString &seed)
{
    QFile f(seedPath(seed));
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray text = f.readAll();
    // fromHex() skips characters that are not hex digits, so the spaces and line breaks of the
    // seed files do no harm. A file without any digits gives an empty array, which is not the same
    // as nullopt for a file that cannot be opened; the caller checks for both.
    return seed.endsWith(QLatin1String(".hex")) ? QByteArray::fromHex(text) : text;
}

void writeSeed(const QString &seed, const QByteArray &data)
{
    QFile f(seedPath(seed));
    // A failure here returns to the caller, which then fails on reading the seed and stops. The
    // directory must exist already, as open() creates only the file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    if (seed.endsWith(QLatin1String(".hex"))) {
        // Sixteen bytes to a line keep the files readable and their diffs small; mid() makes the
        // last line shorter when the size is no multiple of 16.
        for (qsizetype i = 0; i < data.size(); i += 16)
            f.write(data.mid(i, 16).toHex(' ').toUpper() + '\n');
    } else {
        f.write(data + '\n');
    }
}

// Seeding by name gives each row its own sequence, so adding or moving rows leaves the mutations
// of the others as they were. Renaming a row changes its own. The quint8 cast matters because
// plain char is signed on some platforms, where a byte of 0x80 or more would otherwise give
// another hash.
quint32 nameSeed(const char *name)
{
    quint32 h = 2166136261u; // FNV-1a: the same on every run and platform
    for (const char *c = name; *c; ++c)
        h = (h ^ quint8(*c)) * 16777619u;
    return h;
}

// Values that break careless number handling, put in place of a number.
const char *const kJsonJunk[] = {"1e300", "-1e300", "18446744073709551616", "9223372036854775808", "4294967296",
                                 "65536", "256", "-1", "0.5", "1e-300", "\"7\"", "true", "null", "[]", "{}"};

// Inputs that are not JSON always get byte edits. JSON gets them about half the time and otherwise
// has one number replaced, which usually still parses and so reaches the field decoders behind the
// parser.
QByteArray mutate(QRandomGenerator &rng, const QByteArray &seed, bool jsonText)
{
    QByteArray out = seed;
    if (jsonText && rng.bounded(2)) {
        // The pattern knows nothing of JSON, so digits inside keys and strings count as well:
        // {"key1": 20} offers both 1 and 20. Replacing the first may break the syntax, which is a
        // valid input too.
        static const QRegularExpression number(QStringLiteral("-?\\d+(\\.\\d+)?([eE][+-]?\\d+)?"));
        const QString text = QString::fromUtf8(out);
        QList<QRegularExpressionMatch> found;
        for (auto it = number.globalMatch(text); it.hasNext();)
            found.append(it.next());
        // Text without any digits falls through to the byte edits, so the call still changes
        // something.
        if (!found.isEmpty()) {
            const auto &m = found.at(rng.bounded(int(found.size())));
            QString changed = text;
            // Positions count from the start of text, and changed is still equal to it here. In
            // {"v":20} the number starts at 5 with length 2, so 1e300 turns it into {"v":1e300}.
            changed.replace(m.capturedStart(), m.capturedLength(),
                            QString::fromLatin1(kJsonJunk[rng.bounded(int(std::size(kJsonJunk)))]));
            return changed.toUtf8();
        }
    }
    // One to four edits, each applied to the result of the one before. An earlier cut may have
    // left nothing, which is why the cases that pick a position check the size first.
    const int edits = 1 + rng.bounded(4);
    for (int e = 0; e < edits; ++e) {
        switch (rng.bounded(5)) {
        case 0: // flip a bit
            if (!out.isEmpty())
                out[rng.bounded(int(out.size()))] ^= char(1 << rng.bounded(8));
            break;
        case 1: // an edge value
            if (!out.isEmpty()) {
                // A list of single characters has no terminating zero, so sizeof is exactly the
                // number of values to pick from.
                static const char edges[] = {'\x00', '\x01', '\x7F', '\x80', '\xFE', '\xFF'};
                out[rng.bounded(int(out.size()))] = edges[rng.bounded(int(sizeof edges))];
            }
            break;
        case 2: // cut short
            // The new length runs from 0 to the current size, so the cut may empty the input or
            // leave it whole.
            out.truncate(rng.bounded(int(out.size()) + 1));
            break;
        case 3: // run on
            for (int i = rng.bounded(1, 9); i > 0; --i)
                out.append(char(rng.bounded(256)));
            break;
        default: // a piece repeated
            // The piece has 1 to 7 bytes, fewer near the end: with 10 bytes and at = 8, mid()
            // returns 2. Inserting it in front of itself moves all that follows, so later fields
            // are read from shifted bytes.
            if (out.size() > 2) {
                const int at = rng.bounded(int(out.size()) - 1);
                out.insert(at, out.mid(at, rng.bounded(1, 8)));
            }
            break;
        }
    }
    return out;
}

} // namespace

TEST(DecoderFuzz, EveryDecoderOnItsMutatedSeeds)
{
    // The variable adds a step and skips none: a seed written here is read back and fuzzed like
    // the others.
    const bool writing = qEnvironmentVariableIntValue("TALLOWIN_WRITE_FUZZ_SEEDS") == 1;
    for (const DecoderRow &row : decoders()) {
        SCOPED_TRACE(row.name);
        for (const QString &seedName : row.seeds) {
            // Only a missing file is written, so an existing seed keeps its content even when the
            // default value it came from has changed. Delete the file to have it made again.
            if (writing && row.make && !QFile::exists(seedPath(seedName)))
                writeSeed(seedName, row.make());
            const auto seed = readSeed(seedName);
            // These assertions end the whole test, so one missing or empty seed keeps the later
            // rows from running.
            ASSERT_TRUE(seed.has_value()) << "no seed file " << seedName.toStdString();
            ASSERT_FALSE(seed->isEmpty()) << seedName.toStdString();
            const bool jsonText = seedName.endsWith(QLatin1String(".json"));
            row.decode(*seed);
            // The generator starts anew for each seed, so adding a second seed to a row leaves the
            // mutations of the first unchanged.
            QRandomGenerator rng(nameSeed(row.name));
            // A fatal failure inside decode leaves only that function, so the loop has to ask for
            // it. The flag stays set for the rest of the test: later rows then decode just their
            // unchanged seed.
            for (int i = 0; i < row.rounds && !testing::Test::HasFatalFailure(); ++i)
                row.decode(mutate(rng, *seed, jsonText));
        }
    }
    // Runs once after all rows, so that nothing they left in StoreNotice reaches tests run later
    // in the same process.
    StoreNotice::resetForTesting();
}

// The seed files in seeds/ are all in use: a row removed takes its seed
// with it.
TEST(DecoderFuzz, EverySeedFileBelongsToADecoder)
{
    QSet<QString> used;
    for (const DecoderRow &row : decoders())
        for (const QString &seed : row.seeds)
            used.insert(seed);
    // A missing directory gives an empty list, which passes here. The test above is the one that
    // fails when a seed file is absent.
    const QStringList files = QDir(QStringLiteral(TALLOWIN_FUZZ_SEEDS)).entryList(QDir::Files);
    for (const QString &file : files)
        EXPECT_TRUE(used.contains(QStringLiteral("seeds/") + file)) << file.toStdString();
}
