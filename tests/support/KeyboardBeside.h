#pragma once

#include "support/EmulatedControllerHub.h"

#include "emulator/EmulatedHubDevices.h"

#include <QList>

#include <memory>

// A keyboard-class device plugged beside the rig's controller and made the
// hub's connected keyboard, as the controller pages meet one; values() is
// every key-report switch (81 04 08 <value>) it was sent, oldest first.
// Unplugged when it goes.
template <typename Controller>
class KeyboardBeside
{
public:
    KeyboardBeside(EmulatedControllerHub<Controller> &rig, VirtualScheduler &scheduler) : m_rig(rig), m_scheduler(scheduler)
    {
        HidDeviceInfo info;
        info.vendorId = rig.device->info().vendorId;
        info.productId = 0x202E;
        info.reportSize = 64;
        info.systemHandle = QStringLiteral("emulated-keyboard");
        keyboard = std::make_unique<EmulatedPavlinKeyboard>(info);
        rig.backend->setMatchingList({{info.vendorId, rig.device->info().productId}, {info.vendorId, info.productId}});
        rig.backend->plug(keyboard.get());
        scheduler.runUntilIdle();
        rig.hub->connectedPavlinKBDevice = rig.hub.makePavlinKBDevice(keyboard->info());
        scheduler.runUntilIdle();
    }
    ~KeyboardBeside()
    {
        m_rig.hub->connectedPavlinKBDevice.reset();
        m_rig.backend->unplug(keyboard.get());
        m_scheduler.runUntilIdle();
    }

    bool connected() const { return bool(m_rig.hub->connectedPavlinKBDevice); }
    QList<quint8> values() const
    {
        QList<quint8> out;
        for (const QByteArray &r : keyboard->outputReports())
            if (r.startsWith(QByteArray::fromHex("810408")) && r.size() > 3)
                out << quint8(r.at(3));
        return out;
    }

    std::unique_ptr<EmulatedPavlinKeyboard> keyboard;

private:
    EmulatedControllerHub<Controller> &m_rig;
    VirtualScheduler &m_scheduler;
};
