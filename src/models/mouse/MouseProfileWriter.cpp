/*
 * Turns a profile into a list of steps, each a wait and a request, and runs them as a chain: a
 * step is handed a callback, and the next one starts only when that callback hears success. The
 * chain keeps comparing its own run number with the one it shares with the writer, so a new write,
 * a stop or the writer's deletion silences whatever is still pending. The list is built whole,
 * from copies of the profile and its macros, before the first request goes out.
 */
#include "models/mouse/MouseProfileWriter.h"

#include "models/mouse/MouseButtonRules.h"
#include "models/mouse/MouseManager.h"
#include "models/mouse/MouseMacroTransfer.h"

#include "device/MouseDevice.h"
#include "platform/Scheduler.h"

#include <QHash>
#include <QList>
#include <QObject>

#include <utility>

namespace {

using ProfileStepDone = std::function<void(bool)>;
using ProfileStep = std::function<void(ProfileStepDone)>;

// A step's wait before it, and the request it makes.
struct TimedProfileStep {
    int delayMs = 0;
    ProfileStep step;
};

} // namespace

MouseProfileWriter &MouseProfileWriter::of(MouseManager *mouse)
{
    // The map owns the writers and hands out references, so a reference is good only until its
    // manager is destroyed.
    static QHash<MouseManager *, MouseProfileWriter *> writers;
    if (MouseProfileWriter *w = writers.value(mouse))
        return *w;
    auto *w = new MouseProfileWriter(mouse);
    writers.insert(mouse, w);
    // The run goes with its mouse's manager.
    QObject::connect(mouse, &QObject::destroyed, [mouse] { delete writers.take(mouse); });
    return *w;
}

// With the seven buttons of MouseSlotConfig::makeDefault() this is 1 + 2 + 7 + 5 + 2 = 17.
int MouseProfileWriter::requestsFor(const MouseSlotConfig &profile)
{
    // Reset, the name's two halves, the buttons, five settings, two axes.
    return 1 + 2 + int(profile.functionKey.size()) + 5 + 2;
}

// Gives up at the first macro button without a known position or a matching macro, so a returned
// map covers each macro button. Where several stored macros match, the first in the list wins. A
// profile without macro buttons gives an empty map, not nullopt.
std::optional<QMap<quint8, MacroDataModel>> MouseProfileWriter::macrosFor(const MouseSlotConfig &profile,
                                                                           const QList<MacroDataModel> &stored)
{
    QMap<quint8, MacroDataModel> out;
    for (const MouseFunctionKeyModel &k : profile.functionKey) {
        if (!k.isMacro)
            continue;
        const std::optional<int> position = mouseButtonOfHardwareIndex(k.hardwareIndex);
        if (!position)
            return std::nullopt;
        // The entry names its macro; a profile stored before entries named
        // theirs takes the macro bound to that button.
        const auto it = std::find_if(stored.begin(), stored.end(), [&](const MacroDataModel &m) {
            return k.macroName.isEmpty() ? m.macroKeyCode.contains(quint8(*position)) : m.name == k.macroName;
        });
        if (it == stored.end())
            return std::nullopt;
        out.insert(k.hardwareIndex, *it);
    }
    return out;
}

void MouseProfileWriter::write(const MouseSlotConfig &c, const QMap<quint8, MacroDataModel> &macros,
                               std::function<void(bool)> done)
{
    writeCounting(c, macros, [done = std::move(done)](bool answered, int) {
        if (done)
            done(answered);
    });
}

void MouseProfileWriter::writeCounting(const MouseSlotConfig &c, const QMap<quint8, MacroDataModel> &macros,
                                       std::function<void(bool, int)> done)
{
    // Must come before m_run is read below: it raises the number, so callbacks of the former run
    // no longer match.
    stop();
    MouseManager *mouse = m_mouse;
    // The whole run goes to the mouse addressed as it starts, whatever card
    // is shown while it waits between its steps.
    const std::shared_ptr<MouseDevice> to = mouse->addressed();
    auto answered = [](ProfileStepDone next) { return [next](const auto &r) { next(bool(r)); }; };
    // The request is encoded here only to work out which answer to wait for, so it has to be one
    // buildMouseRequest() can encode.
    auto send = [mouse](const RequestType &r) {
        return [mouse, r](ProfileStepDone next) {
            mouse->request(r, MouseManager::answerFor(*buildMouseRequest(r)),
                           [next](const MouseManager::Result<QByteArray> &a) { next(bool(a)); });
        };
    };
    auto steps = std::make_shared<QList<TimedProfileStep>>();
    steps->append({0, send(RequestType::plain(RequestType::Kind::mouseCreateNewConfigFactoryReset))});
    steps->append({nameDelayMs, [mouse, c, answered](ProfileStepDone n) { mouse->writeDeviceName(c.configName, answered(n)); }});
    for (const MouseFunctionKeyModel &k : c.functionKey) {
        if (k.isMacro) {
            // The macro written for the button binds it; a button never goes
            // out as function 0 ("none") in its place.
            const std::optional<int> position = mouseButtonOfHardwareIndex(k.hardwareIndex);
            // Starts as an error and is replaced only when the button has both a position and a
            // macro. The error fails the step when the run reaches it, after the earlier writes
            // have gone out.
            std::expected<QList<QByteArray>, QString> packets = std::unexpected(MacroConfigurationManager::badIndexText());
            if (position && macros.contains(k.hardwareIndex))
                packets = MacroConfigurationManager::macroPackets(macros.value(k.hardwareIndex), *position,
                                                                  MouseManager::connectionOf(to.get()) == ConnectionType::usb);
            steps->append({0, [mouse, packets](ProfileStepDone n) {
                               if (!packets)
                                   return n(false);
                               mouse->sendPaced(*packets, MacroConfigurationManager::packetGapMs,
                                                [n](const MouseManager::Result<QByteArray> &r) { n(bool(r)); });
                           }});
            continue;
        }
        steps->append({0, [mouse, k, answered](ProfileStepDone n) {
                           mouse->configureKey(k.hardwareIndex, k.functionIndex, answered(n));
                       }});
    }
    steps->append({0, [mouse, c, answered](ProfileStepDone n) {
                       mouse->setHandMode(c.handMode == HandMode::leftHand, answered(n));
                   }});
    // The rate index comes from dpiConfig.currentIndex; mouseReportRateLevel is not used by this
    // run.
    steps->append({0, [mouse, c, answered](ProfileStepDone n) { mouse->setReportRate(c.dpiConfig.currentIndex, answered(n)); }});
    steps->append({0, [mouse, c, answered](ProfileStepDone n) { mouse->setWheelSpeed(quint8(c.mouseSpeed), answered(n)); }});
    steps->append({0, [mouse, c, answered](ProfileStepDone n) {
                       mouse->setLODDistance(quint8(c.mouseLODDistance), answered(n));
                   }});
    steps->append({0, [mouse, c, answered](ProfileStepDone n) {
                       mouse->setWheelDirection(quint8(c.mouseWheelDirection), answered(n));
                   }});
    for (int axis = 0; axis < 2 && axis < c.xyAxisDPIConfig.size(); ++axis) {
        // The entry's place in the list decides the axis number, whatever number it was stored
        // with.
        XYAxisDPIConfig a = c.xyAxisDPIConfig[axis];
        a.axis = quint8(axis);
        steps->append({axis == 0 ? axisDelayMs : 0, send(RequestType::xyAxisDPIConfig(a))});
    }

    // Each step runs only while this run is the writer's current one.
    const std::weak_ptr<quint64> run = m_run;
    // A copy of the number, to compare later with the shared one; the weak pointer also tells when
    // the writer itself is gone.
    const quint64 mine = *m_run;
    auto current = [run, mine] {
        const auto r = run.lock();
        return r && *r == mine;
    };
    auto runStep = std::make_shared<std::function<void(qsizetype)>>();
    // The function holds itself only weakly, since a strong pointer inside it would be a cycle
    // that is never freed. Between steps it is kept alive by the strong copy in the callbacks
    // waiting for a timer or an answer.
    std::weak_ptr<std::function<void(qsizetype)>> weakStep = runStep;
    *runStep = [steps, weakStep, current, mouse, to, done = std::move(done)](qsizetype i) {
        if (!current())
            return;
        if (i == steps->size()) {
            if (done)
                done(true, int(i));
            return;
        }
        const auto self = weakStep.lock();
        auto go = [steps, self, current, done, i, mouse, to] {
            // The wait may have outlasted the run, so it is checked again before anything is sent.
            if (!current())
                return;
            auto next = [self, current, done, i](bool ok) {
                if (!current())
                    return;
                if (!ok) {
                    // i steps had succeeded before this one: 0 if the reset fails, 1 if the name
                    // does.
                    if (done)
                        done(false, int(i));
                    return;
                }
                (*self)(i + 1);
            };
            // The lambda refers to this call's variables, so it has to run before addressing()
            // returns.
            mouse->addressing(to, [&] { (*steps)[i].step(next); });
        };
        const int delay = (*steps)[i].delayMs;
        if (delay > 0)
            Scheduler::instance()->schedule(delay, go);
        else
            go();
    };
    (*runStep)(0);
}
