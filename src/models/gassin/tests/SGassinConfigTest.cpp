#include "gamepad/ControllerFixture.h"

#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinKeyCatalogue.h"

#include "gamepad/GamepadTransferLink.h"
#include "macro/MacroListStore.h"
#include "platform/Settings.h"

namespace {

struct ReadOutcome {
    int calls = 0;
    ChunkedTransfer::ReadResult result = std::unexpected(QString());
};

struct WriteOutcome {
    int calls = 0;
    ChunkedTransfer::WriteResult result = std::unexpected(QString());
};

// The block as a read gives it back: the skipped key-macro bytes as zeros.
QByteArray asRead(QByteArray block)
{
    block.replace(540, 1125, QByteArray(1125, '\0'));
    return block;
}

// One emulated controller holding a random SGassin block, the hub's
// connected controller.
class SGassinConfigTest : public ControllerFixture
{
protected:
    void SetUp() override
    {
        ControllerFixture::SetUp();
        block = randomBlock(2768, 23);
        controller->setBlock(block);
        manager = std::make_unique<SGassinConfigManager>();
        // Its reads are asked of the controller shown.
        manager->transfer().link()->address(hub->connectedGamepadDevice);
    }
    void TearDown() override
    {
        manager.reset();
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        ControllerFixture::TearDown();
    }

    void startRead(ReadOutcome &out)
    {
        manager->readConfig([&out](const ChunkedTransfer::ReadResult &r) {
            ++out.calls;
            out.result = r;
        });
    }
    ReadOutcome read()
    {
        ReadOutcome out;
        startRead(out);
        scheduler.runUntilIdle();
        return out;
    }
    WriteOutcome writeSection(ConfigBlockField type, const QByteArray &bytes)
    {
        GamepadTransferLink link(hub.get());
        link.address(hub->connectedGamepadDevice);
        SGassinSendDataManager writer(&link);
        WriteOutcome out;
        writer.writeSection(type, bytes, [&out](const ChunkedTransfer::WriteResult &r) {
            ++out.calls;
            out.result = r;
        });
        scheduler.runUntilIdle();
        return out;
    }

    QByteArray block;
    std::unique_ptr<SGassinConfigManager> manager;
};

TEST_F(SGassinConfigTest, AWholeReadIs37RequestsAroundTheKeyMacrosAndParsesBack)
{
    QList<quint32> offsets;
    for (quint32 o = 0; o <= 495; o += 45)
        offsets << o;
    for (quint32 o = 1665; o <= 2745; o += 45)
        offsets << o;
    ASSERT_EQ(offsets.size(), 37);

    for (GamepadMode platform : {GamepadMode::switchMode, GamepadMode::xinputMode}) {
        SCOPED_TRACE(int(platform));
        controller->clearRequests();
        GamepadManager::shared().currentPlatform = platform;
        const ReadOutcome out = read();
        ASSERT_EQ(out.calls, 1);
        ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
        EXPECT_EQ(*out.result, asRead(block));

        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), 37);
        for (int i = 0; i < 37; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(requests[i].cmd, 2);
            EXPECT_EQ(requests[i].cmdParams, quint16(platform));
            EXPECT_EQ(requests[i].offset, offsets[i]);
            EXPECT_EQ(requests[i].len, i < 36 ? 45 : 23);
            EXPECT_EQ(requests[i].totalLen, 2768u);
            EXPECT_TRUE(requests[i].crcOk);
        }

        const auto model = SGassinConfigManager::parseConfig(*out.result);
        ASSERT_TRUE(model.has_value()) << model.error().toStdString();
        EXPECT_EQ(model->toBytes(), *out.result);
    }
}

TEST_F(SGassinConfigTest, TheFirstXInputRequestCarriesItsHeaderCrc)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    ReadOutcome out;
    startRead(out);
    ASSERT_FALSE(controller->outputReports().isEmpty());
    EXPECT_EQ(controller->outputReports().first().mid(0, 18),
              hexBytes("81 04 02 00 03 00 2D 00 F7 A2 D0 0A 00 00 00 00 00 00"));
    scheduler.runUntilIdle();
    EXPECT_EQ(out.calls, 1);
}

// An answer of the wrong length, an error answer or silence ends the read
// once with a failure; the next read starts again at offset 0 with an
// empty buffer and gives the whole block.
TEST_F(SGassinConfigTest, AFailedReadEndsOnceAndTheNextStartsAfresh)
{
    struct Case {
        const char *what;
        std::function<void(EmulatedConfigController &)> fault;
        std::function<void(EmulatedConfigController &)> clear;
        int requests;
        QString error;
    };
    const QList<Case> cases{
        {"short", [](auto &c) { c.setAnswerLength(14, 44); }, [](auto &c) { c.setAnswerLength(-1, 0); }, 14,
         ChunkedTransfer::shortReplyText()},
        {"long", [](auto &c) { c.setAnswerLength(13, 46); }, [](auto &c) { c.setAnswerLength(-1, 0); }, 13,
         ChunkedTransfer::shortReplyText()},
        {"last short", [](auto &c) { c.setAnswerLength(37, 22); }, [](auto &c) { c.setAnswerLength(-1, 0); }, 37,
         ChunkedTransfer::shortReplyText()},
        {"error answer", [](auto &c) { c.setErrorAnswer(20); }, [](auto &c) { c.setErrorAnswer(-1); }, 20,
         GamepadTransferLink::errorAnswerText()},
        {"silence", [](auto &c) { c.setAnswerLimit(12); }, [](auto &c) { c.setAnswerLimit(-1); }, -1,
         GamepadTransferLink::noAnswerText()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        controller->clearRequests();
        controller->resetAnswerCount();
        c.fault(*controller);
        const ReadOutcome bad = read();
        ASSERT_EQ(bad.calls, 1);
        ASSERT_FALSE(bad.result.has_value());
        EXPECT_EQ(bad.result.error(), c.error);
        if (c.requests > 0)
            EXPECT_EQ(controller->requests().size(), c.requests);

        c.clear(*controller);
        controller->resetAnswerCount();
        controller->clearRequests();
        const ReadOutcome good = read();
        ASSERT_EQ(good.calls, 1);
        ASSERT_TRUE(good.result.has_value());
        EXPECT_EQ(*good.result, asRead(block));
        EXPECT_EQ(controller->requests().size(), 37);
        EXPECT_EQ(controller->requests().first().offset, 0u);
    }
}

TEST_F(SGassinConfigTest, ASecondReadWhileOneRunsIsRefused)
{
    ReadOutcome first;
    ReadOutcome second;
    startRead(first);
    startRead(second);
    EXPECT_EQ(second.calls, 1);
    ASSERT_FALSE(second.result.has_value());
    EXPECT_EQ(second.result.error(), ChunkedTransfer::busyText());
    scheduler.runUntilIdle();
    ASSERT_EQ(first.calls, 1);
    ASSERT_TRUE(first.result.has_value());
    EXPECT_EQ(*first.result, asRead(block));
}

TEST_F(SGassinConfigTest, ParsingNeedsTheWholeBlockAndIgnoresWhatFollows)
{
    EXPECT_FALSE(SGassinConfigManager::parseConfig(block.left(2767)).has_value());
    const auto exact = SGassinConfigManager::parseConfig(block);
    ASSERT_TRUE(exact.has_value());
    const auto longer = SGassinConfigManager::parseConfig(block + randomBlock(232, 5));
    ASSERT_TRUE(longer.has_value());
    EXPECT_EQ(*longer, *exact);
    // The fields land where the layout puts them.
    EXPECT_EQ(exact->sixaxis[2].toBytes(), block.mid(2372, 12));
    EXPECT_EQ(exact->recordMacroFun[1].toBytes(), block.mid(1676 + 216, 216));
    EXPECT_EQ(exact->macroFun[0].toBytes(), block.mid(500, 392));
}

TEST_F(SGassinConfigTest, FieldOffsetsFollowTheBlockLayout)
{
    struct Row {
        ConfigBlockField field;
        quint32 base;
        quint32 stride; // 0: one place for every slot
    };
    const QList<Row> rows{
        {ConfigBlockField::flag, 0, 0},
        {ConfigBlockField::crcValue, 12, 0},
        {ConfigBlockField::gamepadMode, 16, 0},
        {ConfigBlockField::curSlot, 18, 0},
        {ConfigBlockField::configFileName, 20, 32},
        {ConfigBlockField::rumbleParamsRecord, 116, 12},
        {ConfigBlockField::joyParamsRecord, 152, 8},
        {ConfigBlockField::triggerParamsRecord, 176, 8},
        {ConfigBlockField::joyTriggerSpecialFeature, 200, 8},
        {ConfigBlockField::mapKeyRecord, 224, 92},
        {ConfigBlockField::macroFun, 500, 392},
        {ConfigBlockField::recordMacroFunRecord, 1676, 216},
        {ConfigBlockField::xinputRumbleParamsRecord, 2324, 8},
        {ConfigBlockField::sixaxis, 2348, 12},
        {ConfigBlockField::dynamic, 2384, 12},
        {ConfigBlockField::hotwheel, 2420, 16},
        {ConfigBlockField::single, 2468, 100},
        {ConfigBlockField::all, 2768, 0},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.field));
        for (int slot = 0; slot < 3; ++slot)
            EXPECT_EQ(SGassinConfigManager::fieldOffset(r.field, slot), r.base + r.stride * quint32(slot)) << slot;
        EXPECT_FALSE(SGassinConfigManager::fieldOffset(r.field, 3).has_value());
        EXPECT_FALSE(SGassinConfigManager::fieldOffset(r.field, -1).has_value());
    }
}

// A field lands in the current slot's entry, in pieces of at most 45 bytes
// that all carry the block's length; nothing is saved by the writer.
TEST_F(SGassinConfigTest, ASectionWriteLandsInTheCurrentSlotsEntry)
{
    struct Case {
        ConfigBlockField field;
        ConfigSlotState slot;
        GamepadMode platform;
        int length;
        quint16 params;
        QList<quint32> offsets;
        QList<quint16> lengths;
    };
    const QList<Case> cases{
        {ConfigBlockField::sixaxis, ConfigSlotState::configSlot2, GamepadMode::xinputMode, 12, 0x0301, {2360}, {12}},
        {ConfigBlockField::single, ConfigSlotState::configSlot1, GamepadMode::switchMode, 100, 0x0000, {2468, 2513, 2558},
         {45, 45, 10}},
        {ConfigBlockField::hotwheel, ConfigSlotState::configSlot3, GamepadMode::dinputMode, 16, 0x0102, {2452}, {16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.field));
        controller->setBlock(block);
        controller->clearRequests();
        GamepadManager::shared().currentSlot = c.slot;
        GamepadManager::shared().currentPlatform = c.platform;
        const QByteArray bytes = randomBlock(c.length, quint32(c.length));
        const WriteOutcome out = writeSection(c.field, bytes);
        ASSERT_EQ(out.calls, 1);
        ASSERT_TRUE(out.result.has_value()) << out.result.error().toStdString();
        const auto requests = controller->requests();
        ASSERT_EQ(requests.size(), c.offsets.size());
        for (int i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].cmd, 1);
            EXPECT_EQ(requests[i].cmdParams, c.params);
            EXPECT_EQ(requests[i].offset, c.offsets[i]);
            EXPECT_EQ(requests[i].len, c.lengths[i]);
            EXPECT_EQ(requests[i].totalLen, 2768u);
        }
        QByteArray expected = block;
        expected.replace(qsizetype(c.offsets.first()), c.length, bytes);
        EXPECT_EQ(controller->staged(), expected);
        EXPECT_EQ(controller->saveCount(), 0);
    }
}

TEST_F(SGassinConfigTest, ASectionWriteOutsideTheSlotsOrOfNothingSendsNothing)
{
    GamepadManager::shared().currentSlot = ConfigSlotState::configSlotMax;
    WriteOutcome refused = writeSection(ConfigBlockField::sixaxis, randomBlock(12, 1));
    ASSERT_EQ(refused.calls, 1);
    ASSERT_FALSE(refused.result.has_value());
    EXPECT_EQ(refused.result.error(), ControllerFieldWriter::badSlotText());

    GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
    const WriteOutcome empty = writeSection(ConfigBlockField::single, {});
    ASSERT_EQ(empty.calls, 1);
    EXPECT_TRUE(empty.result.has_value());
    EXPECT_TRUE(controller->requests().isEmpty());
}

TEST_F(SGassinConfigTest, ASectionWriteFailingHalfwayEndsOnceWithoutFurtherPieces)
{
    controller->setErrorAnswer(2);
    const WriteOutcome out = writeSection(ConfigBlockField::single, randomBlock(100, 3));
    ASSERT_EQ(out.calls, 1);
    EXPECT_FALSE(out.result.has_value());
    EXPECT_EQ(controller->requests().size(), 2);
}

// --- Profile cache ------------------------------------------------------------

class SGassinCacheTest : public ::testing::Test
{
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear()
    {
        const auto settings = Settings::open();
        for (const QString &k : settings->allKeys())
            if (k.startsWith(SGassinCacheManager::storePrefix()))
                settings->remove(k);
        settings->sync();
    }
    static QString key() { return SGassinCacheManager::storePrefix() + QStringLiteral("AllConfigs"); }
    static SGassinSlotModel named(const QByteArray &name, quint32 tag = 0)
    {
        SGassinSlotModel m = SGassinSlotModel::defaultModel();
        m.fileName.name = name.leftJustified(32, '\0', true);
        m.crcValue = tag;
        return m;
    }
};

TEST_F(SGassinCacheTest, ProfilesAreMatchedByTheirNameBytesAndKeepTheirMacros)
{
    SGassinCacheManager &cache = SGassinCacheManager::shared();
    SGassinSlotModel first = named(QByteArray("\0A", 2), 1);
    first.macros = QJsonArray{QJsonObject{{QStringLiteral("note"), QStringLiteral("kept")}}};
    SGassinSlotModel other = named(QByteArray("\0A\0B", 4), 2);
    ASSERT_TRUE(cache.addOrUpdateConfig(first));
    ASSERT_TRUE(cache.addOrUpdateConfig(other));
    // A name that differs only after its text is another profile.
    SGassinSlotModel trailing = first;
    trailing.fileName.name[31] = 1;
    EXPECT_FALSE(cache.containsConfig(trailing));

    // Replacing keeps the place in the list.
    SGassinSlotModel changed = named(QByteArray("\0A", 2), 7);
    changed.macros = first.macros;
    ASSERT_TRUE(cache.addOrUpdateConfig(changed));
    const auto list = cache.keyboardMappingInfos();
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0], changed);
    EXPECT_EQ(list[0].macros, first.macros);
    EXPECT_EQ(list[1], other);

    ASSERT_TRUE(cache.removeConfig(other));
    EXPECT_EQ(cache.keyboardMappingInfos().size(), 1);
}

TEST_F(SGassinCacheTest, ACorruptStoredListIsSetAsideAndReadsEmpty)
{
    const QByteArray corrupt("[{\"fileName\": 3");
    {
        const auto settings = Settings::open();
        settings->setValue(key(), corrupt);
        settings->sync();
    }
    SGassinCacheManager &cache = SGassinCacheManager::shared();
    EXPECT_TRUE(cache.keyboardMappingInfos().isEmpty());
    // The unreadable list is kept aside; the next change starts a new one.
    EXPECT_EQ(Settings::open()->value(MacroListStore::asideKeyFor(key(), 1)).toByteArray(), corrupt);
    ASSERT_TRUE(cache.addOrUpdateConfig(named(QByteArray("\0C", 2))));
    EXPECT_EQ(cache.keyboardMappingInfos().size(), 1);
}

// --- Key catalogue ------------------------------------------------------------

TEST(SGassinKeyCatalogue, FaceButtonsShoulderTitlesAndBackKeysFollowThePlatform)
{
    using K = SGassinKeyType;
    struct Row {
        K key;
        GamepadMode platform;
        const char *title;
        const char *image;
        int index;
        QPointF firstPoint;
    };
    const QList<Row> rows{
        {K::Key_A, GamepadMode::xinputMode, "B", "mapping_B_Normal", 13, {838, 383}},
        {K::Key_A, GamepadMode::switchMode, "A", "mapping_A_Normal", 14, {838, 383}},
        {K::Key_B, GamepadMode::xinputMode, "A", "mapping_A_Normal", 14, {838, 493}},
        {K::Key_B, GamepadMode::dinputMode, "B", "mapping_B_Normal", 13, {838, 493}},
        {K::Key_X, GamepadMode::xinputMode, "Y", "mapping_Y_Normal", 6, {836, 326}},
        {K::Key_Y, GamepadMode::xinputMode, "X", "mapping_X_Normal", 5, {841, 438}},
        {K::Key_Y, GamepadMode::switchMode, "Y", "mapping_Y_Normal", 6, {841, 438}},
        {K::Key_L, GamepadMode::switchMode, "L", "mapping_L_Normal", 11, {827, 272}},
        {K::Key_L2, GamepadMode::switchMode, "ZL", "mapping_ZL_Normal", 15, {836, 326}},
        {K::Key_R2, GamepadMode::switchMode, "ZR", "mapping_ZR_Normal", 16, {0, 326}},
        {K::Key_R2, GamepadMode::dinputMode, "R2", "mapping_R2_Normal", 16, {0, 326}},
        {K::Key_R4, GamepadMode::xinputMode, "R4", "mapping_Null_Normal", 28, {0, 381}},
        {K::Key_L4, GamepadMode::switchMode, "L4", "mapping_Null_Normal", 27, {836, 381}},
        {K::Key_PR, GamepadMode::switchMode, "PR", "mapping_Null_Normal", 25, {0, 437}},
        {K::Key_PL, GamepadMode::xinputMode, "PL", "mapping_Null_Normal", 24, {836, 439}},
        {K::Key_Reduce, GamepadMode::xinputMode, "Select", "mapping_View_Normal", 4, {0, 272}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(std::string(CorvatKeys::caseName(r.key).toStdString()) + " " + std::to_string(int(r.platform)));
        const CorvatKeyDisplay d = SGassinKeys::keyConfig(r.key, r.platform);
        EXPECT_EQ(d.title, QString::fromLatin1(r.title));
        EXPECT_EQ(d.imageName, QString::fromLatin1(r.image));
        EXPECT_EQ(d.index, r.index);
        EXPECT_EQ(d.points[0], r.firstPoint);
    }
}

TEST(SGassinKeyCatalogue, LookupFollowsThePlatformsIndices)
{
    using K = SGassinKeyType;
    struct Row {
        quint8 index;
        GamepadMode platform;
        std::optional<K> key;
    };
    const QList<Row> rows{
        {24, GamepadMode::switchMode, K::Key_PL}, {25, GamepadMode::switchMode, K::Key_PR},
        {14, GamepadMode::switchMode, K::Key_A},  {14, GamepadMode::xinputMode, K::Key_B},
        {13, GamepadMode::xinputMode, K::Key_A},  {29, GamepadMode::xinputMode, K::Key_Turbo},
        {5, GamepadMode::xinputMode, K::Key_Y},   {31, GamepadMode::switchMode, std::nullopt},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(int(r.index));
        EXPECT_EQ(SGassinKeys::keyIndexLookup(r.index, r.platform), r.key);
    }
}

} // namespace
