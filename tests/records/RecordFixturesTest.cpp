#include "support/TestSupport.h"

#include "device/CustomConfigRecord.h"
#include "device/FirmwareVersion.h"
#include "device/GamepadHeader.h"
#include "models/orlet/OrletRecords.h"
#include "device/GamepadSlotConfig.h"
#include "device/KeyboardMapping.h"
#include "device/RecordMacroFunRecord.h"
#include "device/WireRecord.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/LightThemes.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/plinket_pro/PlinketProRecords.h"
#include "models/gassin/SGassinModel.h"
#include "models/quessa_mouse/QuessaMouseRecords.h"
#include "models/tamsk_mouse/TamskMouseRecords.h"
#include "device/DevVersion.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <functional>
#include <optional>

// Every wire record decodes its stored bytes, encodes them back byte for
// byte, and gives its stored JSON (which decodes back to the same bytes).
// The stored files were taken from the records as they were first written;
// a changed layout, byte order or JSON key shows up here.
//
// TALLOWIN_WRITE_RECORD_FIXTURES=1 writes the files afresh from a fixed
// byte pattern instead of checking them (only for a new record).
namespace {

QString fixturePath(const QString &name) { return QStringLiteral(TALLOWIN_RECORD_FIXTURES "/") + name; }

bool writing() { return qEnvironmentVariableIntValue("TALLOWIN_WRITE_RECORD_FIXTURES") == 1; }

// A fixed, non-trivial pattern. The top byte of every aligned word keeps
// its two high bits clear, so every float field holds a finite, positive
// number (its JSON form is exact).
QByteArray pattern(qsizetype size, int seed)
{
    QByteArray b(size, '\0');
    for (qsizetype i = 0; i < size; ++i) {
        quint8 v = quint8(i * 73 + seed * 29 + 5);
        if (i % 4 == 3)
            v &= 0x3F;
        b[i] = char(v);
    }
    return b;
}

QByteArray hexText(const QByteArray &bytes)
{
    QByteArray out;
    for (qsizetype i = 0; i < bytes.size(); i += 16)
        out += bytes.mid(i, 16).toHex(' ').toUpper() + '\n';
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(data);
}

QByteArray jsonText(const QJsonObject &o) { return QJsonDocument(o).toJson(QJsonDocument::Indented); }

// What one record gives for the stored bytes and JSON.
struct Forms {
    QByteArray bytes;                  // the decoded bytes encoded again
    std::optional<QJsonObject> json;   // the decoded value's JSON form
    std::optional<QByteArray> fromJson; // the stored JSON decoded and encoded
};

using Run = std::function<Decoded<Forms>(const QByteArray &bytes, const QJsonObject &storedJson)>;

struct Case {
    const char *name;
    qsizetype size;
    Run run;
    // The record reads some bytes into a canonical form (a keyboard block
    // keeps one byte of each entry's key): its fixture is the pattern read
    // and written once.
    bool canonicalPattern = false;
};

template <typename R>
QByteArray encodeJsonValue(const QJsonObject &o)
{
    const auto back = R::fromJson(o);
    if (!back)
        return "json refused: " + back.error().toUtf8();
    return encodeRecord(*back);
}

// A wire record with read/write and, when withJson, toJson/fromJson.
template <typename R, bool withJson>
Run recordRun()
{
    return [](const QByteArray &bytes, const QJsonObject &stored) -> Decoded<Forms> {
        const auto value = decodeRecord<R>(bytes);
        if (!value)
            return std::unexpected(value.error());
        Forms f;
        f.bytes = encodeRecord(*value);
        if constexpr (withJson) {
            f.json = value->toJson();
            f.fromJson = encodeJsonValue<R>(stored);
        }
        return f;
    };
}

// A field-major block: its bytes, and the JSON of its slot 1 where its
// slots have one (the stored slot JSON put back into slot 1 gives the
// stored block again).
template <typename M, bool slotJson>
Run blockRun()
{
    return [](const QByteArray &bytes, const QJsonObject &stored) -> Decoded<Forms> {
        const auto model = M::fromBytes(bytes);
        if (!model)
            return std::unexpected(model.error());
        const auto again = model->toBytes();
        if (!again)
            return std::unexpected(again.error());
        Forms f;
        f.bytes = *again;
        if constexpr (slotJson) {
            f.json = model->slotModel(1)->toJson();
            const auto slot = M::Slot::fromJson(stored);
            if (!slot) {
                f.fromJson = "json refused: " + slot.error().toUtf8();
                return f;
            }
            QList<typename M::Slot> slotList;
            for (int i = 0; i < M::slotCount; ++i)
                slotList.append(i == 1 ? *slot : *model->slotModel(i));
            f.fromJson = M::fromSlots(slotList).toBytes().value_or("block refused");
        }
        return f;
    };
}

QJsonObject devVersionFields(const DevVersion &v)
{
    return {{"mainVersion", v.mainVersion}, {"betaVersion", v.betaVersion}, {"reversion", v.reversion}};
}

const Case cases[] = {
    {"ConfigFileName", 32, recordRun<ConfigFileName, true>()},
    {"RumbleParamsRecord", 12, recordRun<RumbleParamsRecord, true>()},
    {"ActionRange", 2, recordRun<ActionRange, true>()},
    {"RangeParamsRecord", 8, recordRun<RangeParamsRecord, true>()},
    {"JoyTriggerSpecialFeatureStruct", 8, recordRun<JoyTriggerSpecialFeatureStruct, true>()},
    {"MapKeyRecord", 92, recordRun<MapKeyRecord, true>()},
    {"NewMacroKeyRecord", 96, recordRun<NewMacroKeyRecord, true>()},
    {"NewMacroFunRecord", 392, recordRun<NewMacroFunRecord, true>()},
    {"RecordContent", 10, recordRun<RecordContent, true>()},
    {"RecordMacroContent", 52, recordRun<RecordMacroContent, true>()},
    {"RecordMacroFunRecord", 216, recordRun<RecordMacroFunRecord, true>()},
    {"GamepadHeader", 16, recordRun<GamepadHeader, false>()},
    {"OrletJoySerialAck", 20, recordRun<Orlet::OrletJoySerialAck, false>()},
    {"KeyboardMapping", 12, recordRun<KeyboardMapping, true>()},
    {"KeyboardConfig", 6, recordRun<KeyboardConfig, true>()},
    // The 1532-byte keyboard block the SNorrow, Pavlin and Tamsk keyboards share.
    {"KeyboardMappingInfo", 1532, recordRun<KeyboardMappingInfo, true>(), true},
    {"SDPIConfig", 5, recordRun<SDPIConfig, true>()},
    {"STamskMouseStruct", 140, recordRun<STamskMouseStruct, true>()},
    {"SixAxisParamsRecord", 12, recordRun<SixAxisParamsRecord, true>()},
    {"DynamicTheme", 12, recordRun<DynamicTheme, true>()},
    {"HotwheelTheme", 16, recordRun<HotwheelTheme, true>()},
    {"SingleTheme", 100, recordRun<SingleTheme, true>()},
    {"PlinketProMapKeyRecord", 100, recordRun<PlinketProMapKeyRecord, true>()},
    {"QuessaDPITableWire", 26, recordRun<QuessaDPITableWire, false>()},
    {"QuessaStageColorsWire", 18, recordRun<QuessaStageColorsWire, false>()},
    {"AW20144S_RGB_Config", 376, recordRun<AW20144S_RGB_Config, false>()},
    {"ComboContent", 32, recordRun<ComboContent, false>()},
    {"ComboConfig", 164, recordRun<ComboConfig, false>()},
    // The three-slot record, with the JSON of its slot 1.
    {"CustomConfigRecord", 2348,
     [](const QByteArray &bytes, const QJsonObject &stored) -> Decoded<Forms> {
         const auto record = CustomConfigRecord::fromBytes(bytes);
         if (!record)
             return std::unexpected(record.error());
         Forms f;
         f.bytes = record->toBytes();
         f.json = record->slotConfig(1)->toJson();
         const auto slot = GamepadSlotConfig::fromJson(stored);
         if (!slot) {
             f.fromJson = "json refused: " + slot.error().toUtf8();
             return f;
         }
         QList<GamepadSlotConfig> slotList = {*record->slotConfig(0), *slot, *record->slotConfig(2)};
         // The single values come from slot 0.
         slotList[0].curSlot = record->curSlot;
         f.fromJson = CustomConfigRecord::fromSlots(slotList).toBytes();
         return f;
     }},
    {"CorvatModel", 1592, blockRun<CorvatModel, true>()},
    {"SGassinModel", 2768, blockRun<SGassinModel, true>()},
    {"PlinketProModel", 2664, blockRun<PlinketProModel, false>()},
    // Read-only records: their fields as JSON.
    {"DevVersion", 6,
     [](const QByteArray &bytes, const QJsonObject &) -> Decoded<Forms> {
         const auto v = readDevVersion(bytes);
         if (!v)
             return std::unexpected(QStringLiteral("no version"));
         return Forms{bytes, devVersionFields(*v), std::nullopt};
     }},
    {"PlinketProDeviceInfo", 26,
     [](const QByteArray &bytes, const QJsonObject &) -> Decoded<Forms> {
         const auto info = parseDeviceInfoBlock(bytes);
         if (!info)
             return std::unexpected(QStringLiteral("no device information"));
         QJsonArray colour;
         for (quint8 c : info->lighting.color)
             colour.append(c);
         const QJsonObject json{{"controller", devVersionFields(info->controller)},
                                {"second", devVersionFields(info->second)},
                                {"receiver", devVersionFields(info->receiver)},
                                {"lightmode", info->lighting.lightmode},
                                {"color", colour},
                                {"product_id", double(info->lighting.product_id)}};
         return Forms{bytes, json, std::nullopt};
     }},
    {"FirmwareVersion", 6,
     [](const QByteArray &bytes, const QJsonObject &) -> Decoded<Forms> {
         const auto v = parseFirmwareVersion(bytes);
         if (!v)
             return std::unexpected(QStringLiteral("no version"));
         const QJsonObject json{{"version", v->version},
                                {"beta", v->beta},
                                {"extraByte", v->extraByte},
                                {"extraWord", v->extraWord}};
         return Forms{bytes, json, std::nullopt};
     }},
};

class RecordFixtures : public ::testing::TestWithParam<Case>
{
};

TEST_P(RecordFixtures, StoredBytesAndJsonRoundTrip)
{
    const Case &c = GetParam();
    const QString base = QString::fromLatin1(c.name);
    if (writing()) {
        QByteArray bytes = pattern(c.size, int(c.size % 97));
        if (c.canonicalPattern) {
            const auto once = c.run(bytes, {});
            ASSERT_TRUE(once.has_value()) << once.error().toStdString();
            bytes = once->bytes;
        }
        const auto forms = c.run(bytes, {});
        ASSERT_TRUE(forms.has_value()) << forms.error().toStdString();
        ASSERT_EQ(forms->bytes, bytes);
        writeFile(fixturePath(base + QStringLiteral(".hex")), hexText(bytes));
        if (forms->json)
            writeFile(fixturePath(base + QStringLiteral(".json")), jsonText(*forms->json));
        return;
    }

    const QByteArray bytes = hexBytes(readFile(fixturePath(base + QStringLiteral(".hex"))).constData());
    ASSERT_EQ(bytes.size(), c.size) << "fixture " << c.name;
    const QByteArray storedJsonText = readFile(fixturePath(base + QStringLiteral(".json")));
    const QJsonObject storedJson = QJsonDocument::fromJson(storedJsonText).object();

    const auto forms = c.run(bytes, storedJson);
    ASSERT_TRUE(forms.has_value()) << forms.error().toStdString();
    EXPECT_EQ(forms->bytes.toHex(' '), bytes.toHex(' '));
    // Shorter input is refused, longer input is read up to the record's end.
    EXPECT_FALSE(c.run(bytes.first(c.size - 1), storedJson).has_value());
    const auto longer = c.run(bytes + QByteArray(3, '\x5A'), storedJson);
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(longer->bytes.first(c.size), bytes);
    EXPECT_EQ(forms->json.has_value(), !storedJsonText.isEmpty());
    if (forms->json) {
        EXPECT_EQ(jsonText(*forms->json), storedJsonText);
    }
    if (forms->fromJson) {
        EXPECT_EQ(forms->fromJson->toHex(' '), bytes.toHex(' '));
    }
}

INSTANTIATE_TEST_SUITE_P(Records, RecordFixtures, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });

} // namespace
