// The pages of the families on the block bootloader protocol (the Brindle's
// and the QuessaPro's kinds) as a user opens them from the home carousel.

#include "support/QuietPageJourneys.h"

#include "device/DeviceType.h"

#include <gtest/gtest.h>

namespace {

// Each kind's firmware page shown, relabelled, reopened: nothing the
// device holds is written until the user starts an update.
TEST(BrindleJourneys, ShowingThePagesWritesNothing)
{
    struct Kind {
        const char *emulator;
        DeviceType kind;
    };
    using T = DeviceType;
    const Kind kinds[] = {
        {"brindle", T::S_Brindle},
        {"brindle-receiver", T::S_BrindleReceiver},
        {"brindle-boot", T::S_BrindleBoot},
        {"brindle-receiver-boot", T::S_BrindleReceiverBoot},
        {"quessapro", T::S_QuessaPro},
        {"quessapro-adapter", T::S_QuessaProVost},
        {"quessapro-boot", T::S_QuessaProBoot},
    };
    for (const Kind &k : kinds) {
        SCOPED_TRACE(k.emulator);
        expectJourneys(
            [k](Journey &j) {
                j.shell().showHiddenDevices();
                ASSERT_NE(j.plug(QString::fromLatin1(k.emulator)), nullptr);
            },
            quietPageRows({{.name = QStringLiteral("firmware"), .open = [k](Journey &j) {
                                ASSERT_TRUE(j.openCard(k.kind, Journey::CardButton::Firmware));
                                j.idle();
                            }}}));
    }
}

} // namespace
