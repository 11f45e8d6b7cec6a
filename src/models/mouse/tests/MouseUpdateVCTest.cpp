// The mouse's firmware page: every update ends once and the page is idle
// again; rows take the edition's name.

#include "MouseCfuRig.h"

#include "device/KData.h"
#include "support/TestSupport.h"

namespace {

using Behaviour = EmulatedCfuDevice::Behaviour;

using MouseUpdateVCTest = VirtualTimeTest;

// Each row gets a fresh rig, so no state carries over from one update to the next. The outcome is
// then read from four sides: the end signal, the image on the device, the page's busy state and
// the shared update flag.
TEST_F(MouseUpdateVCTest, EveryUpdateEndsOnceAndThePageIsIdleAgain)
{
    struct Case {
        const char *name;
        bool receiver;
        std::optional<Behaviour> behaviour; // none: the device leaves half way
        int fileSize;                       // 0: the whole image
        bool ok;
    } cases[] = {
        {"success", false, Behaviour::Accept, 0, true},
        {"receiver success", true, Behaviour::Accept, 0, true},
        {"rejection", false, Behaviour::Reject, 0, false},
        {"stall", false, Behaviour::StallContent, 0, false},
        {"removal", false, std::nullopt, 0, false},
        {"15-byte file", false, Behaviour::Accept, 15, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MouseCfuRig rig(scheduler, c.receiver);
        // The removal row has no behaviour of its own, so it falls back to stalling: the update
        // must still be under way when the device is unplugged.
        rig.device->setBehaviour(c.behaviour.value_or(Behaviour::StallContent), 2);
        // Raised by hand before the start, so the check for false below shows that the flag was
        // cleared, not that it was never set.
        KSaveKeyData::shared().isUpdateStatus = true;
        rig.start(c.fileSize ? rig.image().left(c.fileSize) : rig.image());
        // For removal, the clock first moves by the page's busy delay, so the unplug comes after
        // the start and not together with it.
        if (!c.behaviour) {
            scheduler.advance(LegacyReceiverUpdatePage::busyDelayMs);
            rig.unplug();
        }
        scheduler.runUntilIdle();
        // This must be an assertion that stops the test, because first() below needs a non-empty
        // list.
        ASSERT_EQ(rig.ends.size(), 1);
        EXPECT_EQ(rig.ends.first().first, c.ok);
        EXPECT_EQ(rig.holdsImage(), c.ok);
        EXPECT_FALSE(rig.page->isUpdating());
        EXPECT_EQ(rig.page->busyCover(), nullptr);
        EXPECT_FALSE(KSaveKeyData::shared().isUpdateStatus);
        // A 15-byte file is refused with its own message, and the empty offer list proves that
        // this happened before the device was offered the firmware.
        if (c.fileSize) {
            EXPECT_EQ(rig.ends.first().second, QStringLiteral("固件文件无效"));
            EXPECT_TRUE(rig.device->offers().isEmpty());
        }
        if (c.ok)
            EXPECT_EQ(rig.ends.first().second, UpdateManager::successText());
    }
}

// The table includes a gap: edition 2 lies between two named editions and must give an empty name,
// not a neighbour's.
TEST(MouseUpdateVCRows, NamesByEdition)
{
    struct Case {
        DeviceType kind;
        int edition;
        const char *name;
    } cases[] = {
        {DeviceType::MouseAdapter, 7, "Pavlin Mirel Mouse Receiver"},
        {DeviceType::Mouse, 0, "Pavlin Mirel Mouse - Xbox Edition"},
        {DeviceType::Mouse, 1, "Pavlin Mirel Mouse - Saveth Edition"},
        {DeviceType::Mouse, 3, "Pavlin Mirel Mouse - Umbrik Edition"},
        {DeviceType::Mouse, 2, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MouseUpdateVC::rowNameFor(c.kind, c.edition), QString::fromLatin1(c.name)) << c.edition;
    EXPECT_EQ(LegacyReceiverUpdatePage::firmwareType(DeviceType::Mouse), 84);
    EXPECT_EQ(LegacyReceiverUpdatePage::firmwareType(DeviceType::MouseAdapter), 85);
}

} // namespace
