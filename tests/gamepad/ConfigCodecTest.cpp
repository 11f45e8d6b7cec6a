/*
 * Pins the binary layout of three controller configuration models by comparing encoded bytes with
 * literals at fixed offsets. The path runs from per-slot models through fromSlots into a block
 * model, out as bytes with toBytes, and back through fromBytes and slotModel. Blocks are
 * field-major: the slots of one field lie side by side before the next field starts, so a wrong
 * record size moves what follows it. Random blocks test the round trip, and damaged models test
 * that encoding refuses them. The last part walks the models' own field tables and compares
 * decoded records with the raw bytes.
 */
#include "support/TestSupport.h"

#include "models/corvat/CorvatModel.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "models/gassin/SGassinModel.h"

#include <QJsonDocument>
#include <QtEndian>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// mid() clamps at the end of the array, so an offset past a short block gives fewer bytes and a
// failed comparison, not a read out of bounds.
QByteArray at(const QByteArray &b, qsizetype offset, qsizetype n) { return b.mid(offset, n); }

QByteArray randomBytes(qsizetype size, quint32 seed)
{
    // The fixed seed makes the same bytes on each run, so a failing block can be reproduced from
    // its seed alone.
    QRandomGenerator rng(seed);
    QByteArray b(size, '\0');
    for (char &c : b)
        c = char(rng.bounded(256));
    return b;
}

template <typename M>
QByteArray encoded(const M &m)
{
    auto bytes = m.toBytes();
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. After a refusal the caller gets an empty array, which then fails its size
    // or content check.
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().toStdString());
    return bytes.value_or(QByteArray());
}

// --- Corvat -------------------------------------------------------------

TEST(CorvatCodec, DefaultSlotsGiveTheBlockOfTheLayout)
{
    const CorvatSlotModel d = CorvatSlotModel::defaultModel();
    const QByteArray b = encoded(CorvatModel::fromSlots({d, d, d}));
    ASSERT_EQ(b.size(), 1592);
    // The block starts with one 32-bit flag for each of the three slots, 12 bytes in all, and the
    // default slot leaves them zero.
    EXPECT_EQ(at(b, 0, 12), QByteArray(12, '\0'));
    // These four bytes are the record tag 0x20200911 in little-endian order.
    EXPECT_EQ(at(b, 500, 4), hexBytes("11 09 20 20"));
    EXPECT_EQ(at(b, 1208, 8), hexBytes("11 09 20 20 32 00 26 00"));
    // Slot 2 of sixaxis (its flag is 0 in the default slot), slot 1 of single.
    EXPECT_EQ(at(b, 1196, 12), hexBytes("00 00 00 00 00 40 00 00 01 05 28 00"));
    EXPECT_EQ(at(b, 1392, 8), hexBytes("11 09 20 20 00 32 7E 00"));
    // Slot 1 of the stick ranges and of the key map.
    EXPECT_EQ(at(b, 160, 8), hexBytes("11 09 20 20 0B 80 0B 80"));
    // 224 is where the key map starts and 92 is the size of one record, so slot 1 starts at 316.
    EXPECT_EQ(at(b, 224 + 92, 8), hexBytes("11 09 20 20 00 20 00 00"));
}

TEST(CorvatCodec, SlotListsArePaddedOrCutToThree)
{
    CorvatSlotModel s = CorvatSlotModel::defaultModel();
    s.crcValue = 7;
    s.gamepadMode = 3;
    s.curSlot = 1;
    const CorvatModel one = CorvatModel::fromSlots({s});
    EXPECT_EQ(one.flag.size(), 3);
    EXPECT_EQ(one.single.size(), 3);
    // Missing slots are filled from zeroSlot(), not from a copy of the given slot or from the
    // default one.
    EXPECT_EQ(one.mapKey[1], CorvatSlotModel::zeroSlot().mapKey);
    // The block has one crcValue, gamepadMode and curSlot for all its slots. They come from the
    // slot that was given, not from the zero padding behind it.
    EXPECT_EQ(one.crcValue, 7u);
    EXPECT_EQ(one.curSlot, 1);
    EXPECT_EQ(encoded(one).size(), 1592);

    QList<CorvatSlotModel> five(5, CorvatSlotModel::defaultModel());
    for (int i = 0; i < 5; ++i)
        five[i].curSlot = quint16(10 + i);
    const CorvatModel three = CorvatModel::fromSlots(five);
    EXPECT_EQ(three.flag.size(), 3);
    // The slots carry curSlot 10 to 14. Only the first three are kept, and the last of those
    // supplies the shared value: 10 + 2 = 12.
    EXPECT_EQ(three.curSlot, 12);

    EXPECT_FALSE(three.slotModel(3).has_value());
    EXPECT_FALSE(three.slotModel(-1).has_value());
    ASSERT_TRUE(three.slotModel(2).has_value());
    EXPECT_EQ(three.slotModel(2)->curSlot, 12);
    // The empty model is a full block too (every record at its size).
    EXPECT_EQ(encoded(CorvatModel::emptyModel()).size(), 1592);
}

TEST(CorvatCodec, RandomBlocksRoundTrip)
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const QByteArray block = randomBytes(1592, seed);
        auto model = CorvatModel::fromBytes(block);
        ASSERT_TRUE(model.has_value()) << model.error().toStdString();
        // Bytes are compared rather than models, since random bits in a float field may form a
        // NaN, which is unequal to itself. It also shows that decoding keeps out-of-range values
        // as they are.
        EXPECT_EQ(encoded(*model), block);
        // Through the slots and back.
        QList<CorvatSlotModel> slotList;
        for (int i = 0; i < 3; ++i)
            slotList.append(*model->slotModel(i));
        // This holds only because slotModel copies the shared header values into the slots, from
        // which fromSlots takes them again.
        EXPECT_EQ(encoded(CorvatModel::fromSlots(slotList)), block);
    }
}

TEST(CorvatCodec, SlotJsonRoundTripAndNeedsEveryKey)
{
    auto model = CorvatModel::fromBytes(randomBytes(1592, 99));
    ASSERT_TRUE(model.has_value());
    CorvatSlotModel s = *model->slotModel(1);
    // A random float here could be a NaN, which JSON cannot express. Both of these values are
    // exact in binary, so they survive the trip through text.
    s.rumble.zoomOut = {0.5f, 2.25f}; // finite floats compare equal
    const QJsonObject json = s.toJson();
    // Going through the serialized text, not just the QJsonObject, also covers how numbers are
    // written and parsed.
    const auto back = CorvatSlotModel::fromJson(QJsonDocument::fromJson(QJsonDocument(json).toJson()).object());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, s);

    for (const char *key : {"hotwheel", "single", "flag", "xRumble"}) {
        QJsonObject missing = json;
        missing.remove(QLatin1String(key));
        EXPECT_FALSE(CorvatSlotModel::fromJson(missing).has_value()) << key;
    }
    QJsonObject shortColours = json;
    // toObject() and toArray() return copies, so the shortened array has to be put back level by
    // level before shortColours changes.
    QJsonObject single = shortColours["single"].toObject();
    QJsonArray colours = single["color"].toArray();
    colours.removeLast();
    single["color"] = colours;
    shortColours["single"] = single;
    EXPECT_FALSE(CorvatSlotModel::fromJson(shortColours).has_value());
}

TEST(CorvatCodec, LightModeTitles)
{
    EXPECT_EQ(rgbTypeTitleKey(RGBType::off), rgbTypeTitleKey(RGBType::max));
    EXPECT_EQ(rgbTypeTitleKey(RGBType::off), QStringLiteral("关闭"));
    EXPECT_EQ(rgbTypeTitleKey(RGBType::hotwheel), QStringLiteral("风火轮"));
    EXPECT_FALSE(rgbTypeFromRaw(7).has_value());
    EXPECT_EQ(rgbTypeFromRaw(4), RGBType::solid);
}

// --- SGassin ------------------------------------------------------------

TEST(SGassinCodec, DefaultSlotsGiveTheBlockOfTheLayout)
{
    const SGassinSlotModel d = SGassinSlotModel::defaultModel();
    const QByteArray b = encoded(SGassinModel::fromSlots({d, d, d}));
    ASSERT_EQ(b.size(), 2768);
    EXPECT_EQ(at(b, 0, 12), QByteArray(12, '\0'));
    // 00 00 80 3F is the float 1.0 in little-endian order, so the tag is followed by two scales of
    // 1.0.
    EXPECT_EQ(at(b, 116, 12), hexBytes("11 09 20 20 00 00 80 3F 00 00 80 3F"));
    EXPECT_EQ(at(b, 152, 8), hexBytes("11 09 20 20 0B 80 0B 80"));
    EXPECT_EQ(at(b, 2348, 12), hexBytes("11 09 20 20 00 40 00 00 01 05 28 00"));
    EXPECT_EQ(at(b, 2384, 12), hexBytes("11 09 20 20 32 00 26 00 50 4E 08 00"));
    // Slot 2 of single, slot 1 of macroFun (flag 0), slot 2 of recordMacroFun.
    EXPECT_EQ(at(b, 2668, 8), hexBytes("11 09 20 20 00 32 7E 00"));
    EXPECT_EQ(at(b, 892, 8), QByteArray(8, '\0'));
    EXPECT_EQ(at(b, 2108, 4), hexBytes("11 09 20 20"));
}

TEST(SGassinCodec, ModelsOfFewerSlotsAndTheStoreDefaultAreFullBlocks)
{
    EXPECT_EQ(encoded(SGassinModel::fromSlots({SGassinSlotModel::defaultModel()})).size(), 2768);
    const QByteArray d = encoded(SGassinModel::defaultModel());
    ASSERT_EQ(d.size(), 2768);
    EXPECT_EQ(at(d, 116, 4), hexBytes("11 09 20 20"));
    // The store default is not tagged throughout: bytes 116 to 119 hold the tag while 200 to 203
    // stay zero.
    EXPECT_EQ(at(d, 200, 4), QByteArray(4, '\0'));

    SGassinSlotModel s = SGassinSlotModel::defaultModel();
    s.curSlot = 2;
    // The macros exist in the slot model only. The block has no place for them, so slot 1 comes
    // back below with an empty list.
    s.macros = QJsonArray{QJsonObject{{"isActive", true}}};
    const SGassinModel m = SGassinModel::fromSlots({s, s, s});
    EXPECT_FALSE(m.slotModel(3).has_value());
    const auto one = m.slotModel(1);
    ASSERT_TRUE(one.has_value());
    // Slot 1 reports 2 because curSlot is the block's shared value, not the index that was asked
    // for.
    EXPECT_EQ(one->curSlot, 2);
    EXPECT_TRUE(one->macros.isEmpty());
}

TEST(SGassinCodec, RandomBlocksRoundTrip)
{
    for (quint32 seed = 100; seed < 120; ++seed) {
        const QByteArray block = randomBytes(2768, seed);
        auto model = SGassinModel::fromBytes(block);
        ASSERT_TRUE(model.has_value()) << model.error().toStdString();
        EXPECT_EQ(encoded(*model), block);
        QList<SGassinSlotModel> slotList;
        for (int i = 0; i < 3; ++i)
            slotList.append(*model->slotModel(i));
        EXPECT_EQ(encoded(SGassinModel::fromSlots(slotList)), block);
    }
}

TEST(SGassinCodec, SlotJsonKeepsTheCachedMacros)
{
    SGassinSlotModel s = SGassinSlotModel::defaultModel();
    s.macros = QJsonArray{QJsonObject{{"isActive", true}, {"lundenDatas", QJsonArray()}}};
    const auto back = SGassinSlotModel::fromJson(s.toJson());
    ASSERT_TRUE(back.has_value()) << back.error().toStdString();
    EXPECT_EQ(*back, s);
    QJsonObject noMacros = s.toJson();
    // The key is required even though the block never carries macros; its absence is an error and
    // is not read as an empty list.
    noMacros.remove("macros");
    EXPECT_FALSE(SGassinSlotModel::fromJson(noMacros).has_value());
}

TEST(SGassinCodec, RangeConversions)
{
    struct Case {
        // Chooses the scale: 255 for triggers, 128 for joysticks. The four values are the start
        // and end of range 0, then the start and end of range 1.
        bool trigger;
        double v[4];
        quint8 bytes[4];
    };
    // Values are scaled, rounded with halves going up, and clamped. Trigger 0.5 gives 127.5, so
    // 128, and 0.002 gives 0.51, so 1, while 2 and 1e9 stop at 255. Joystick 0.1 gives 12.8, so
    // 13, 0.00390625 gives exactly 0.5, so 1, 0.996 gives 127.488, so 127, and -1 stops at 0.
    const Case cases[] = {
        {true, {0, 1, 0.5, 2}, {0, 255, 128, 255}},
        {false, {0.1, 1, -1, 0.5}, {13, 128, 0, 64}},
        {true, {-0.0, 0.002, 0.001, 1e9}, {0, 1, 0, 255}},
        {false, {0.00390625, 0.5, 0.996, 0.25}, {1, 64, 127, 32}},
    };
    for (const Case &c : cases) {
        const RangeParamsRecord r = c.trigger ? triggerRangeBytes(c.v[0], c.v[1], c.v[2], c.v[3])
                                              : joystickRangeBytes(c.v[0], c.v[1], c.v[2], c.v[3]);
        EXPECT_EQ(r.flag, 0x20200911u);
        EXPECT_EQ(r.range[0].startValue, c.bytes[0]);
        EXPECT_EQ(r.range[0].endValue, c.bytes[1]);
        EXPECT_EQ(r.range[1].startValue, c.bytes[2]);
        EXPECT_EQ(r.range[1].endValue, c.bytes[3]);
    }
}

TEST(SGassinCodec, EnabledSpecialFeaturesInMemberOrder)
{
    SGassinSlotModel s;
    // 0x90 has bits 4 and 7 set, which come out as 0x10 and then 0x80, lowest first.
    s.specialFeature.feature = 0x90;
    const auto f = s.enabledSpecialFeatures();
    ASSERT_EQ(f.size(), 2);
    EXPECT_EQ(f[0].rawValue, 0x10u);
    EXPECT_EQ(f[1].rawValue, 0x80u);
    // 0x70107 has seven bits set: three in 0x7, one in 0x100 and three in 0x70000.
    s.specialFeature.feature = 0x70107;
    EXPECT_EQ(s.enabledSpecialFeatures().size(), 7);
}

// --- PlinketPro ---------------------------------------------------------

TEST(PlinketProCodec, DefaultModelGivesTheBlockOfTheLayout)
{
    const QByteArray b = encoded(PlinketProModel::defaultModel());
    ASSERT_EQ(b.size(), 2664);
    EXPECT_EQ(at(b, 104, 8), hexBytes("11 09 20 20 11 80 11 80"));
    EXPECT_EQ(at(b, 124, 4), hexBytes("4D 4D 4D FF"));
    EXPECT_EQ(at(b, 1584, 4), hexBytes("11 09 20 20"));
    EXPECT_EQ(at(b, 2336, 4), hexBytes("11 09 20 20"));
    // Each combo of slot 1 carries the tag as well.
    EXPECT_EQ(at(b, 2500 + 4, 4), hexBytes("11 09 20 20"));
    // Combos follow a 4-byte head and are 32 bytes apart, so the second tag of slot 1 is at 2536.
    EXPECT_EQ(at(b, 2500 + 4 + 32, 4), hexBytes("11 09 20 20"));

    using F = PlinketProModel::Field;
    EXPECT_EQ(PlinketProModel::offset(F::rgbConfig, 1), 1960);
    EXPECT_EQ(*PlinketProModel::offset(F::rgbConfig, 1) + 96, 2056);
    EXPECT_EQ(PlinketProModel::offset(F::comboConfig, 1), 2500);
    EXPECT_FALSE(PlinketProModel::offset(F::comboConfig, 2).has_value());
    // curSlot is stored once for the whole block, so asking for its slot 1 gives no offset instead
    // of the address of the next field.
    EXPECT_FALSE(PlinketProModel::offset(F::curSlot, 1).has_value());
    EXPECT_EQ(PlinketProModel::base(F::all), 2664);
}

TEST(PlinketProCodec, SlotsAndPadding)
{
    PlinketProSingleModel a = PlinketProSingleModel::defaultModel();
    a.curSlot = 1;
    a.crcValue = 5;
    const PlinketProModel one = PlinketProModel::fromSlots({a});
    EXPECT_EQ(one.rgbConfig.size(), 2);
    // Padding here is not all zero as it is for Corvat: the added slot's colour record carries the
    // tag, while its flag stays 0.
    EXPECT_EQ(one.rgbConfig[1].flag, 0x20200911u);
    EXPECT_EQ(one.flag[1], 0u);
    EXPECT_EQ(encoded(one).size(), 2664);

    PlinketProSingleModel b = a, c = a;
    b.crcValue = 6;
    c.crcValue = 7;
    const PlinketProModel two = PlinketProModel::fromSlots({a, b, c});
    // The first slot supplies the shared crcValue, where Corvat takes it from the last slot kept.
    // The third slot is dropped.
    EXPECT_EQ(two.crcValue, 5u);
    EXPECT_EQ(two.flag.size(), 2);

    PlinketProModel m = PlinketProModel::defaultModel();
    m.curSlot = 0;
    ASSERT_TRUE(m.slotModel(1).has_value());
    // The number comes from the index asked for, although the block's own curSlot is 0.
    EXPECT_EQ(m.slotModel(1)->curSlot, 1);
    EXPECT_FALSE(m.slotModel(2).has_value());
    EXPECT_EQ(m.slotModels().size(), 2);
}

TEST(PlinketProCodec, RandomBlocksRoundTrip)
{
    for (quint32 seed = 200; seed < 220; ++seed) {
        QByteArray block = randomBytes(2664, seed);
        auto model = PlinketProModel::fromBytes(block);
        ASSERT_TRUE(model.has_value()) << model.error().toStdString();
        // This check has to come before curSlot is cleared below, while model and block still
        // agree on it.
        EXPECT_EQ(encoded(*model), block);
        // Taking the slots out sets each slot's number; with curSlot 0 the
        // model built back from them is the block again.
        model->curSlot = 0;
        // curSlot lies at bytes 14 and 15: two flags take 8 bytes, crcValue 4 and gamepadMode 2.
        block[14] = 0;
        block[15] = 0;
        EXPECT_EQ(encoded(PlinketProModel::fromSlots(model->slotModels())), block);
    }
}

TEST(PlinketProCodec, EnumerationsFromBytes)
{
    // The accepted values have a gap: 13 and 255 are valid but 14 is not, so a plain upper bound
    // would not do.
    EXPECT_EQ(rgbKeyIdxFromRaw(255), RGBKeyIdx::none);
    EXPECT_FALSE(rgbKeyIdxFromRaw(14).has_value());
    EXPECT_EQ(rgbKeyIdxFromRaw(13), RGBKeyIdx::max);
    EXPECT_FALSE(rgbModeFromRaw(8).has_value());
    EXPECT_EQ(rgbModeFromRaw(7), RGBMode::none);
    EXPECT_FALSE(rgbModeFrequencyIdxFromRaw(5).has_value());
    EXPECT_FALSE(rgbModeBrightnessMaximumFromRaw(3).has_value());
}

// --- Refusals: never shifted into the neighbouring field ------------------

template <typename M>
void expectRefusals(M model, const char *what)
{
    // The same lines run for three models, so the trace tells which one failed.
    SCOPED_TRACE(what);
    // The untouched model must encode first; otherwise the refusals below could come from some
    // other cause.
    ASSERT_TRUE(model.toBytes().has_value());
    struct Fault {
        const char *name;
        std::function<void(M &)> apply;
    };
    // Each entry breaks one rule. Without the count check, one missing flag would move all later
    // fields by 4 bytes. Names have 32 bytes of room, and longer ones must be refused, not cut.
    const QList<Fault> faults = {
        {"one flag too few", [](M &m) { m.flag.removeLast(); }},
        {"one flag too many", [](M &m) { m.flag.append(0); }},
        {"two trigger entries", [](M &m) { m.trigger.removeLast(); }},
        {"extra name", [](M &m) { m.fileName.append(ConfigFileName()); }},
        {"name of 33 bytes", [](M &m) { m.fileName[1].name = QByteArray(33, 'a'); }},
        {"name of 40 bytes", [](M &m) { m.fileName[0].name = QByteArray(40, 'a'); }},
    };
    for (const Fault &f : faults) {
        // A fresh copy for each fault, so that faults do not add up and hide one another.
        M m = model;
        f.apply(m);
        const auto bytes = m.toBytes();
        EXPECT_FALSE(bytes.has_value()) << f.name;
    }
    // A name of exactly 32 bytes fits; a shorter one is zero-filled.
    M m = model;
    m.fileName[1].name = QByteArray(32, 'b');
    // The explicit length is needed because the string starts with a zero byte, at which a plain C
    // string would end.
    m.fileName[0].name = QByteArray("\x00\x41", 2);
    const auto bytes = m.toBytes();
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), M::size);
    const auto back = M::fromBytes(*bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->fileName[1].name, QByteArray(32, 'b'));
    // Decoding returns the full 32 bytes without trimming zeros, so a 2-byte name comes back with
    // 30 zero bytes behind it.
    EXPECT_EQ(back->fileName[0].name, QByteArray("\x00\x41", 2) + QByteArray(30, '\0'));
    // A block one byte short is refused.
    EXPECT_FALSE(M::fromBytes(bytes->first(M::size - 1)).has_value());
}

TEST(ConfigCodecRefusals, WrongCountsAndLongNames)
{
    // A fatal assertion inside the helper leaves only that call, so the remaining models are still
    // checked.
    expectRefusals(CorvatModel::emptyModel(), "Corvat");
    expectRefusals(SGassinModel::defaultModel(), "SGassin");
    expectRefusals(PlinketProModel::defaultModel(), "PlinketPro");
}

} // namespace

#include "gamepad/FieldMajorBlock.h"

namespace {

// Every field of every slot sits at its offset + slot * size: each entry
// decoded from a random block is the record at that place, byte for byte.
template <typename M>
void expectFieldsAtTheirOffsets(quint32 seed)
{
    const QByteArray block = randomBytes(M::size, seed);
    const auto model = M::fromBytes(block);
    ASSERT_TRUE(model.has_value());
    for (int s = 0; s < M::slotCount; ++s)
        EXPECT_EQ(model->flag[s], qFromLittleEndian<quint32>(block.constData() + 4 * s));
    // Size of the flags ahead of the shared values: 12 with three slots, 8 with two. crcValue
    // follows at +0, gamepadMode at +4 and curSlot at +6.
    const qsizetype singles = 4 * M::slotCount;
    EXPECT_EQ(model->crcValue, qFromLittleEndian<quint32>(block.constData() + singles));
    EXPECT_EQ(model->gamepadMode, qFromLittleEndian<quint16>(block.constData() + singles + 4));
    EXPECT_EQ(model->curSlot, qFromLittleEndian<quint16>(block.constData() + singles + 6));
    int fields = 0;
    // Has to be a generic lambda: the field descriptors differ in type, and the constexpr branches
    // are dropped for a field only when they depend on its type.
    const auto checkField = [&](const auto &f) {
        using F = std::remove_cvref_t<decltype(f)>;
        if constexpr (Wire::ListTraits<typename F::Type>::value) {
            using T = typename Wire::ListTraits<typename F::Type>::Element;
            // Single values and lists of plain numbers have no toBytes() or record size. They are
            // skipped here, and the header ones are checked above.
            if constexpr (Wire::Record<T>) {
                const qsizetype base = f.offset;
                ++fields;
                for (int s = 0; s < M::slotCount; ++s)
                    EXPECT_EQ(((*model).*(f.member))[s].toBytes(), block.mid(base + s * T::size, T::size))
                        << "field at " << base << " slot " << s;
            }
        }
    };
    // Unpacks the tuple of descriptors and calls checkField on them one after another through a
    // fold over the comma operator.
    std::apply([&](const auto &...f) { (checkField(f), ...); }, M::fields);
    // Guards against an empty pass: if the type tests above matched nothing, no record would have
    // been compared.
    EXPECT_GT(fields, 10);
}

// A round trip cannot see two fields swapped alike in encoding and decoding, because the errors
// cancel out. Comparing with the raw block at the declared offsets does.
TEST(ConfigCodecLayout, EveryFieldOfEverySlotAtItsOffset)
{
    expectFieldsAtTheirOffsets<CorvatModel>(301);
    expectFieldsAtTheirOffsets<SGassinModel>(302);
    expectFieldsAtTheirOffsets<PlinketProModel>(303);
}

} // namespace
