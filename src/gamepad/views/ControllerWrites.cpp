#include "gamepad/views/ControllerWrites.h"

#include "kit/Hud.h"
#include "platform/Localizer.h"

namespace {

constexpr const char *kTold = "tallowinFailuresTold";

} // namespace

namespace ControllerWrites {

SlotFieldWriter &writer(const ControllerFieldProfile &profile, const QString &linkTag,
                        const ControllerWriteSession::LinkMaker &makeLink)
{
    SlotFieldWriter &w = ControllerWriteSession::shared().writer(profile, linkTag, makeLink);
    if (!w.property(kTold).toBool()) {
        w.setProperty(kTold, true);
        QObject::connect(&w, &SlotFieldWriter::writeFailed, &w, [](const QString &error) {
            // Over the page shown now, whichever page started the write.
            Hud::shared()->showToast(L(error), nullptr);
        });
    }
    return w;
}

} // namespace ControllerWrites
