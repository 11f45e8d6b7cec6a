/*
 * Checks how a choice on the motion tab becomes a 12-byte record, and whether that record goes to
 * the emulated controller or stays in memory. The tests set the platform, slot and starting record
 * first, then open the tab, change it through its own methods and let time pass with wait(). They
 * then compare the write requests the controller received with the record held in memory.
 */
#include "models/gassin/tests/SGassinStickTabFixture.h"

#include "models/gassin/SGassinGyroTab.h"

#include "device/RecordMacroFunRecord.h"
#include "kit/KSliders.h"
#include "kit/LightRows.h"

#include <functional>

namespace {

using M = GamepadMode;
using F = FunctionType;

class SGassinGyroTabTest : public SGassinTabTest
{
protected:
    CorvatGyroscopeTab *openGyro() { return open<CorvatGyroscopeTab>(F::gyroscope); }
};

TEST_F(SGassinGyroTabTest, EachChoiceWritesTheMotionRecordOfTheSlotWithoutASave)
{
    struct Case {
        const char *name;
        M platform;
        int slot;
        int mapping;
        quint16 cmdParams;
        quint32 offset;
        const char *payload;
    };
    // Each slot's record is 12 bytes long, so the offsets step 2348, 2360, 2372. The low byte of
    // cmdParams is the slot, the high byte differs by platform. Turning motion off also zeroes the
    // four tag bytes, while key, sensitivity and dead zone stay.
    const Case cases[] = {
        {"off on the first slot in X-input", M::xinputMode, 0, 0, 0x0300, 2348, "00 00 00 00 00 40 00 00 01 05 28 00"},
        {"right stick on the second slot in X-input", M::xinputMode, 1, 1, 0x0301, 2360,
         "11 09 20 20 00 40 00 00 01 05 28 01"},
        {"left stick on the third slot on the Switch", M::switchMode, 2, 2, 0x0002, 2372,
         "11 09 20 20 00 40 00 00 01 05 28 02"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlatformAndSlot(c.platform, c.slot);
        // The starting mapping always differs from the one chosen below, so every case is a real
        // change.
        record().sixaxis = {recordTag, 0x4000, 1, 5, 40, quint8(c.mapping == 0 ? 1 : 0)};
        auto *page = openGyro();
        ASSERT_NE(page, nullptr);
        // The two sliders scale differently: a stored 5 shows as 0.5, a stored 40 as 0.4.
        EXPECT_DOUBLE_EQ(page->sensitivityRow()->kSlider->doubleValue(), 0.5);
        EXPECT_DOUBLE_EQ(page->deadZoneRow()->kSlider->doubleValue(), 0.4);
        const int saves = gassin->saveCount();
        page->chooseMapping(c.mapping);
        wait(1000);
        const QList<Request> writes = requestsOf(kWrite);
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(writes[0].cmdParams, c.cmdParams);
        EXPECT_EQ(writes[0].totalLen, 2768u);
        EXPECT_EQ(writes[0].offset, c.offset);
        EXPECT_EQ(writes[0].payload.toHex(' '), hex(c.payload).toHex(' '));
        EXPECT_EQ(gassin->saveCount(), saves);
        EXPECT_EQ(record().sixaxis.toBytes(), hex(c.payload));
        // isVisibleTo asks about the panel relative to the page, so the result does not depend on
        // the page itself being on screen.
        EXPECT_EQ(page->activationPanel()->isVisibleTo(page), c.mapping != 0);
    }
    EXPECT_EQ(CorvatGyroscopeTab::sensitivityValue(0.5), 5);
    EXPECT_EQ(CorvatGyroscopeTab::deadZoneValue(0.4), 40);
}

TEST_F(SGassinGyroTabTest, AChangeWithinTheWaitIsWrittenOnceTheWaitIsOver)
{
    record().sixaxis = {recordTag, 0x4000, 1, 5, 40, 1};
    auto *page = openGyro();
    ASSERT_NE(page, nullptr);
    page->chooseMapping(2);
    wait(200);
    page->setSensitivity(1.0);
    wait(50);
    // At 250 ms only the mapping change is out; byte 9 of the payload is the sensitivity, still 5.
    ASSERT_EQ(requestsOf(kWrite).size(), 1);
    EXPECT_EQ(requestsOf(kWrite)[0].payload.at(9), char(5)) << "the first write holds the first change only";
    EXPECT_EQ(record().sixaxis.sensitivity, 5) << "memory holds what was written";
    wait(1000);
    const QList<Request> writes = requestsOf(kWrite);
    ASSERT_EQ(writes.size(), 2);
    // The second write carries the whole record again: sensitivity 1.0 as 0A, with mapping 2 kept
    // from the first.
    EXPECT_EQ(writes[1].payload.toHex(' '), hex("11 09 20 20 00 40 00 00 01 0A 28 02").toHex(' '));
    EXPECT_EQ(record().sixaxis.sensitivity, 10);
    EXPECT_EQ(gassin->saveCount(), 0);
}

TEST_F(SGassinGyroTabTest, AStoredProfileOrASlotOutsideTheThreeChangesOnlyMemory)
{
    struct Case {
        const char *name;
        bool sync;
        int slot;
    };
    // Either condition alone is enough to hold the write back: no sync with a valid slot, or sync
    // with slot 3.
    const Case cases[] = {{"a stored profile", false, 0}, {"slot state 3", true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlatformAndSlot(M::xinputMode, c.slot);
        KSaveKeyData::shared().isNeedSync = c.sync;
        auto *page = openGyro();
        ASSERT_NE(page, nullptr);
        page->chooseMapping(1);
        wait(1000);
        EXPECT_TRUE(requestsOf(kWrite).isEmpty());
        EXPECT_EQ(record().sixaxis.mappingType, 1);
    }
}

} // namespace
