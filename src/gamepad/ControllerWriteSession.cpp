#include "gamepad/ControllerWriteSession.h"

#include "device/ConfigTransferLink.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "platform/Logging.h"

#include <QCoreApplication>

ControllerWriteSession::ControllerWriteSession(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("ControllerWriteSession"));
}

ControllerWriteSession &ControllerWriteSession::shared()
{
    if (DeviceHub *hub = DeviceHub::shared())
        return of(*hub);
    // No hub (tests of a page alone): one session for the application,
    // gone with it.
    static QPointer<ControllerWriteSession> loose;
    if (!loose)
        loose = new ControllerWriteSession(QCoreApplication::instance());
    return *loose;
}

ControllerWriteSession &ControllerWriteSession::of(DeviceHub &hub)
{
    if (auto *s = hub.findChild<ControllerWriteSession *>(QString(), Qt::FindDirectChildrenOnly))
        return *s;
    return *new ControllerWriteSession(&hub);
}

QString ControllerWriteSession::keyOf(const ControllerFieldProfile &p, const QString &linkTag)
{
    QStringList parts;
    const auto num = [&parts](quint64 v) { parts.append(QString::number(v, 16)); };
    num(p.blockLength);
    for (const ControllerFieldProfile::Place &place :
         {p.rumble, p.stickRanges, p.triggerRanges, p.specialFeatures, p.keyMap}) {
        num(place.base);
        num(place.slotStride);
    }
    num(p.featureCrc);
    num(quintptr(p.keys));
    num(quint64(p.resumePollAfterMs));
    num(reinterpret_cast<quintptr>(p.slotRecord));
    num(reinterpret_cast<quintptr>(p.keyMapRecord));
    num(p.squaredRumbleTest);
    num(p.saveAfterWrite);
    num(p.savedFields);
    parts.append(p.keyReportingSource);
    parts.append(linkTag);
    return parts.join(QLatin1Char('|'));
}

std::shared_ptr<GamepadDevice> ControllerWriteSession::connectedDevice() const
{
    DeviceHub *hub = qobject_cast<DeviceHub *>(parent());
    return hub ? hub->connectedGamepadDevice : nullptr;
}

void ControllerWriteSession::letGoOfGone()
{
    for (auto it = m_controllers.begin(); it != m_controllers.end();) {
        const std::shared_ptr<GamepadDevice> device = it->second.device.lock();
        // A controller that has gone keeps its writers until their writes
        // (its unplug ends them with the device lost) and what waits for
        // them have ended; plugged again it is a new controller.
        if (it->first == 0 || (device && !device->isRemoved()) || isBusy(it->second)
            || !it->second.afterWrites.isEmpty()) {
            ++it;
            continue;
        }
        const Controller gone = std::move(it->second);
        it = m_controllers.erase(it);
        for (SlotFieldWriter *w : gone.writers)
            w->deleteLater();
        for (ControllerMacroWriter *w : gone.macroWriters)
            w->deleteLater();
    }
}

ControllerWriteSession::Controller &ControllerWriteSession::controllerOf(const std::shared_ptr<GamepadDevice> &device)
{
    const qint32 id = device && !device->isRemoved() ? device->deviceId() : 0;
    if (id != 0) {
        // A controller object of the same device made again is the same
        // controller.
        if (auto it = m_controllers.find(id); it != m_controllers.end())
            it->second.device = device;
    }
    letGoOfGone();
    auto [it, made] = m_controllers.try_emplace(id);
    if (made && id != 0) {
        it->second.device = device;
        // The writes take their turns on the device's one line, beside the
        // requests of the receiver they go through (ReceiverManager).
        if (DeviceHub *hub = qobject_cast<DeviceHub *>(parent()))
            it->second.line = std::make_shared<ControllerWriteLine>(hub->line(id));
    }
    return it->second;
}

ControllerWriteSession::Controller &ControllerWriteSession::connected() { return controllerOf(connectedDevice()); }

const ControllerWriteSession::Controller *ControllerWriteSession::connectedIfKnown() const
{
    const std::shared_ptr<GamepadDevice> device = connectedDevice();
    const auto it = m_controllers.find(device && !device->isRemoved() ? device->deviceId() : 0);
    return it == m_controllers.end() ? nullptr : &it->second;
}

SlotFieldWriter &ControllerWriteSession::writer(const ControllerFieldProfile &profile, const QString &linkTag,
                                                const LinkMaker &makeLink)
{
    Controller &c = connected();
    const QString key = keyOf(profile, linkTag);
    if (SlotFieldWriter *w = c.writers.value(key)) {
        // (The controller's object may have been made again.)
        if (const auto device = c.device.lock())
            w->setDevice(device);
        return *w;
    }
    ConfigTransferLink *link = makeLink ? makeLink() : nullptr;
    auto *w = new SlotFieldWriter(profile, link, this);
    // Every write of this writer goes to its controller, whatever card is
    // shown when its turn comes.
    w->setDevice(c.device.lock());
    w->setLine(c.line);
    if (link)
        link->setParent(w); // the link lives as long as the writer that uses it
    c.writers.insert(key, w);
    connect(w, &SlotFieldWriter::idle, this, &ControllerWriteSession::writerIdle, Qt::QueuedConnection);
    return *w;
}

ControllerMacroWriter &ControllerWriteSession::macroWriter(const QString &linkTag,
                                                          const ControllerMacroWriter::LinkMaker &makeLink)
{
    Controller &c = connected();
    if (ControllerMacroWriter *w = c.macroWriters.value(linkTag)) {
        if (const auto device = c.device.lock())
            w->setDevice(device);
        return *w;
    }
    auto *w = new ControllerMacroWriter(makeLink, this);
    w->setDevice(c.device.lock());
    w->setLine(c.line);
    c.macroWriters.insert(linkTag, w);
    connect(w, &ControllerMacroWriter::idle, this, &ControllerWriteSession::writerIdle, Qt::QueuedConnection);
    return *w;
}

std::shared_ptr<ControllerWriteLine> ControllerWriteSession::line() { return connected().line; }

std::shared_ptr<ControllerWriteLine> ControllerWriteSession::lineOf(const std::shared_ptr<GamepadDevice> &device)
{
    return device ? controllerOf(device).line : line();
}

void ControllerWriteSession::afterWrites(std::function<void()> fn)
{
    Controller &c = connected();
    if (!isBusy(c)) {
        runInTurn(c.line, std::move(fn));
        return;
    }
    c.afterWrites.append(std::move(fn));
}

void ControllerWriteSession::runInTurn(const std::shared_ptr<ControllerWriteLine> &line, std::function<void()> fn)
{
    // Behind the writes out that are no writer's of this session (the
    // motion tab's): those hold the controller's line, not a writer.
    line->hold(this, [this, line, fn = std::move(fn)] {
        fn();
        line->letGo(this);
    });
}

void ControllerWriteSession::writerIdle()
{
    // Taken out first: what runs may ask the session again.
    QList<std::pair<std::shared_ptr<ControllerWriteLine>, std::function<void()>>> due;
    for (auto &[id, c] : m_controllers) {
        if (isBusy(c))
            continue;
        for (auto &fn : std::exchange(c.afterWrites, {}))
            due.append({c.line, std::move(fn)});
    }
    for (const auto &[line, fn] : due)
        runInTurn(line, fn);
    letGoOfGone();
}

bool ControllerWriteSession::isBusy(const Controller &c)
{
    for (const SlotFieldWriter *w : c.writers)
        if (w->isBusy())
            return true;
    for (const ControllerMacroWriter *w : c.macroWriters)
        if (w->isBusy())
            return true;
    return false;
}

bool ControllerWriteSession::isBusy() const
{
    const Controller *c = connectedIfKnown();
    return c && isBusy(*c);
}

void ControllerWriteSession::blockRead()
{
    for (SlotFieldWriter *w : connected().writers)
        w->forgetUnknown();
}

int ControllerWriteSession::writerCount() const
{
    const Controller *c = connectedIfKnown();
    return c ? int(c->writers.size()) : 0;
}
