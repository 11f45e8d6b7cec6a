#include "device/CustomConfigRecord.h"
#include "device/DevVersion.h"
#include "device/FirmwareVersion.h"
#include "device/GamepadHeader.h"
#include "device/GamepadSlotConfig.h"
#include "device/GlobalTool.h"
#include "device/KeyboardMapping.h"
#include "device/RecordMacroFunRecord.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

// Random bytes of random lengths into every decoder: each either decodes or
// says why not, never reads past its input (run under AddressSanitizer), and
// whatever decodes encodes back to the bytes it came from.
namespace {

QByteArray randomBytes(QRandomGenerator &rng, qsizetype maxLength)
{
    QByteArray out(qsizetype(rng.bounded(int(maxLength) + 1)), '\0');
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

template <typename R>
void checkBytes(const QByteArray &data)
{
    const Decoded<R> decoded = R::fromBytes(data);
    if (data.size() < R::size) {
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
    for (int i = 0; i < rounds; ++i)
        checkBytes<R>(randomBytes(rng, R::size + 8));
}

} // namespace

TEST(DecoderFuzz, WireRecords)
{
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
        EXPECT_EQ(steps.size(), data.size() / 10);
        const auto version = parseFirmwareVersion(data);
        EXPECT_EQ(version.has_value(), data.size() >= 6);
        const QString name = GlobalTool::stringFromUTF16BEBytes(data);
        EXPECT_LE(name.size(), data.size() / 2);
        // Whatever was read back packs to the same units up to its end.
        const QByteArray packed = GlobalTool::stringToUTF16BEBytes(name);
        EXPECT_LE(packed.size(), data.size());
        const int offset = rng.bounded(-4, 90);
        const int length = rng.bounded(-4, 90);
        const QByteArray slice = GlobalTool::clampedSubdata(data, offset, length);
        EXPECT_LE(slice.size(), qMax(0, length));
        if (!slice.isEmpty()) {
            EXPECT_EQ(slice, data.mid(offset, slice.size()));
        }
        GlobalTool::crc16Modbus(data);
    }
}

// Random JSON values in place of every field of a slot record: a decode
// either gives a record or an error, never a crash or a partial record.
TEST(DecoderFuzz, SlotRecordJson)
{
    QRandomGenerator rng(99);
    const QJsonObject good = GamepadSlotConfig::defaultConfig(GamepadMode::switchMode).toJson();
    const QList<QJsonValue> junk = {QJsonValue(), QJsonValue(-1), QJsonValue(1e20), QJsonValue(0.5),
                                    QJsonValue(QStringLiteral("7")), QJsonValue(true), QJsonArray{},
                                    QJsonArray{1, 2, 3}, QJsonObject{}};
    const QStringList keys = good.keys();
    for (int i = 0; i < 500; ++i) {
        QJsonObject spoiled = good;
        const QString key = keys.at(rng.bounded(int(keys.size())));
        if (spoiled.value(key).isObject() && rng.bounded(2)) {
            QJsonObject inner = spoiled.value(key).toObject();
            const QStringList innerKeys = inner.keys();
            inner[innerKeys.at(rng.bounded(int(innerKeys.size())))] = junk.at(rng.bounded(int(junk.size())));
            spoiled[key] = inner;
        } else {
            spoiled[key] = junk.at(rng.bounded(int(junk.size())));
        }
        const auto decoded = GamepadSlotConfig::fromJson(spoiled);
        if (decoded.has_value()) {
            EXPECT_EQ(decoded->toJson(), spoiled); // only junk that happens to be valid
        } else {
            EXPECT_FALSE(decoded.error().isEmpty());
        }
    }
}
