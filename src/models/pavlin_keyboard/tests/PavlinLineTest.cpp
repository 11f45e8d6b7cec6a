// The Pavlin keyboard's operations take their turns on the keyboard's line
// (DeviceLine) beside every other family speaking to that device: each waits
// while another family's turn is out, and what another family asks while
// one is out waits for its end.

#include "PavlinKeyboardFixture.h"

#include "device/DeviceLine.h"
#include "keyboard/views/KeyboardEnableCheck.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "models/pavlin_keyboard/PavlinProfileWrites.h"
#include "models/pavlin_keyboard/PavlinVersionRead.h"

#include <QWidget>

#include <functional>

namespace {

using PavlinLineTest = PavlinKeyboardTest;

struct Ask {
    DeviceHub *hub = nullptr;
    VirtualScheduler *scheduler = nullptr;
    QObject *caller = nullptr;
    QWidget *host = nullptr;
    std::function<void(bool ok)> ended;
};

struct LineRow {
    const char *name;
    // Whether the operation sends a report of its own (a macro operation's
    // steps are the caller's).
    bool sends;
    std::function<void(Ask &)> ask;
};

TEST_F(PavlinLineTest, EachOperationAndAnotherFamilysTakeTurnsOnTheKeyboardsLine)
{
    const LineRow rows[] = {
        {"its version read", true,
         [](Ask &a) {
             readPavlinVersion(a.hub, PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD, a.caller,
                               [ended = a.ended](const QByteArray &) { ended(true); });
         }},
        {"a profile write", true,
         [](Ask &a) {
             ASSERT_TRUE(PavlinProfileWrites::of(a.hub)
                             ->writeBlock(PavlinKeyboardTest::pattern(1532, 5), 0, a.caller,
                                          [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         }},
        {"a macro operation", false,
         [](Ask &a) {
             ASSERT_TRUE(KeyboardMacroRun::of(a.hub)
                             ->run([](const KeyboardMacroRun::Completion &done) { done(true, {}); }, false, 0, 15000,
                                   a.caller, [ended = a.ended](bool ok, const QString &) { ended(ok); }));
         }},
        {"the configuration check after a key save", true,
         [](Ask &a) {
             auto *check = new KeyboardEnableCheck(a.hub, a.host);
             QObject::connect(check, &KeyboardEnableCheck::checked, a.caller,
                              [ended = a.ended](const std::expected<quint8, QString> &r) { ended(r.has_value()); });
             check->holdOff();
             a.scheduler->advance(KeyboardEnableCheck::holdOffMs);
             check->schedule(KeyboardTarget::connectedOn(a.hub));
         }},
    };
    const std::shared_ptr<DeviceLine> line = hub.line(hub.connectedPavlinKBDevice->deviceId());
    for (const LineRow &row : rows) {
        SCOPED_TRACE(row.name);
        QObject caller;
        QWidget host;
        int ended = 0;
        bool ok = false;
        Ask a{.hub = &hub, .scheduler = &scheduler, .caller = &caller, .host = &host, .ended = [&ended, &ok](bool o) {
                  ++ended;
                  ok = o;
              }};

        // Another family's turn is out: the operation waits for it.
        keyboard->clearRecorded();
        bool otherOut = false;
        DeviceLine::Turn other = line->ask(DataManagerFamily::Controller, [&otherOut](DeviceLine::Turn) { otherOut = true; });
        ASSERT_TRUE(otherOut);
        row.ask(a);
        advance(20000);
        EXPECT_EQ(ended, 0);
        EXPECT_TRUE(keyboard->outputReports().isEmpty());
        line->end(other);
        advance(20000);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        EXPECT_EQ(!keyboard->outputReports().isEmpty(), row.sends);
        EXPECT_TRUE(line->isFree());

        // The operation is out, its answers slow: another family's turn
        // asked meanwhile waits for its end.
        if (!row.sends)
            continue;
        keyboard->setLatency(300);
        ended = 0;
        ok = false;
        keyboard->clearRecorded();
        row.ask(a);
        // Until its first report is out (the check goes 0.9 s after it is
        // asked).
        for (int i = 0; i < 2000 && keyboard->outputReports().isEmpty(); ++i)
            advance(1);
        ASSERT_FALSE(keyboard->outputReports().isEmpty());
        ASSERT_EQ(ended, 0);
        otherOut = false;
        other = line->ask(DataManagerFamily::Controller, [&otherOut, &ended](DeviceLine::Turn) {
            otherOut = true;
            EXPECT_EQ(ended, 1) << "another family's turn started while the operation was out";
        });
        advance(20000);
        EXPECT_EQ(ended, 1);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(otherOut);
        line->end(other);
        keyboard->setLatency(0);
    }
}

} // namespace
