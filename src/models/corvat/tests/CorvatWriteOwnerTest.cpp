/*
 * Closes the motion tab of an emulated controller at different moments of a write, then compares
 * the controller's block, the record in memory and the toasts. The fixture clears the shared
 * record before each test and collects toasts, so a test sees only what it caused. Each test arms
 * a fault, changes the tab, destroys it and waits, in that order, because the fault must be in
 * place before the write goes out.
 */
#include "models/corvat/tests/CorvatTabFixture.h"

#include "models/corvat/CorvatGyroscopeTab.h"
#include "models/corvat/CorvatModel.h"

#include "kit/Hud.h"

#include <functional>

// The Corvat motion tab does not hold its writes: a tab that goes while
// its write is out, or while a change waits for the write interval, leaves
// the change to reach the controller, saved, and the record in memory then
// holds it.
namespace corvat_write_owner {

using Kind = EmulatedDevice::RequestFault;
constexpr quint16 kCmdWrite = 0x0001;
constexpr quint16 kCmdSave = 0x0006;
constexpr quint32 kFlag = 0x20200911;

class CorvatWriteOwnerTest : public CorvatTabTest
{
protected:
    void SetUp() override
    {
        CorvatTabTest::SetUp();
        // The record belongs to a shared object that outlives a test, so a value left by an
        // earlier one could pass for this test's result.
        memory() = SixAxisParamsRecord{};
        // `listeners` is the connection's context object, so the connection ends with the fixture
        // although the Hud lives on.
        QObject::connect(Hud::shared(), &Hud::toastShown, &listeners, [this](const QString &m) { toasts << m; });
    }
    static SixAxisParamsRecord &memory() { return CorvatConfigData::shared().currentCorvatConfig.sixaxis; }
    // Cuts one slot's 12-byte record out of the block: slot 1 starts at 1172 + 12 * 1 = 1184.
    QByteArray onDevice(int slot) const { return corvat->block().mid(1172 + 12 * slot, 12); }

    QObject listeners;
    QStringList toasts;
};

TEST_F(CorvatWriteOwnerTest, AMotionChangeOutlivesItsTab)
{
    struct Case {
        const char *what;
        std::function<void(CorvatGyroscopeTab *)> act;
        // 200 ms is shorter than the 300 ms delay of the answer, so the tab goes while its first
        // write is still unanswered.
        qint64 leaveAfterMs;
        int writes;
    };
    const Case cases[] = {
        {"left while the answer is late", [](CorvatGyroscopeTab *t) { t->chooseMapping(1); }, 200, 1},
        {"left at once, before the write started", [](CorvatGyroscopeTab *t) { t->chooseMapping(1); }, 0, 1},
        {"a second change waiting for the interval",
         [](CorvatGyroscopeTab *t) {
             t->chooseMapping(2);
             t->setSensitivity(0.5);
         },
         200, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GamepadManager::shared().currentSlot = ConfigSlotState(1);
        memory() = SixAxisParamsRecord{};
        toasts.clear();
        auto *t = open<CorvatGyroscopeTab>(FunctionType::gyroscope);
        ASSERT_NE(t, nullptr);
        corvat->failRequests(kCmdWrite, 1, Kind::Late, 300);
        c.act(t);
        // Copied before the reset, since `t` must not be used once the tab is gone.
        const SixAxisParamsRecord expected = t->record();
        wait(c.leaveAfterMs);
        tab.reset();
        wait(3000);

        // In the last case the sensitivity change follows the mapping change as a write of its
        // own, hence two.
        EXPECT_EQ(requestsOf(kCmdWrite).size(), c.writes);
        ASSERT_FALSE(corvat->requests().isEmpty());
        EXPECT_EQ(corvat->requests().last().cmd, kCmdSave) << "the save follows";
        EXPECT_EQ(onDevice(1), expected.toBytes()) << "the controller holds the last change";
        EXPECT_EQ(memory(), expected) << "and so does memory";
        EXPECT_NE(expected.flag, 0u);
        EXPECT_EQ(expected.flag, kFlag);
        EXPECT_TRUE(toasts.isEmpty()) << toasts.join(QStringLiteral(", ")).toStdString();
        corvat->clearFaults();
    }
}

TEST_F(CorvatWriteOwnerTest, AMotionWriteRefusedAfterItsTabWentIsToldAndMemoryKeepsTheControllers)
{
    GamepadManager::shared().currentSlot = ConfigSlotState(1);
    auto *t = open<CorvatGyroscopeTab>(FunctionType::gyroscope);
    ASSERT_NE(t, nullptr);
    // Read before the change, so the comparison below shows that the refused write left the slot
    // as it was.
    const QByteArray held = onDevice(1);
    corvat->failRequests(kCmdWrite, 1, Kind::Refuse);
    t->chooseMapping(1);
    tab.reset();
    wait(3000);
    EXPECT_EQ(onDevice(1), held);
    EXPECT_EQ(memory(), SixAxisParamsRecord{});
    EXPECT_EQ(toasts.size(), 1) << toasts.join(QStringLiteral(", ")).toStdString();
}

} // namespace corvat_write_owner
