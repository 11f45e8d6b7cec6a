#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class DeviceHub;

// Where the reports of the HarnelBlue and of the wireless Harnel's
// bootloader go: each is handed, as bytes, to the hub's receiver reply
// parser, which answers the Bluetooth module's update (version, controller
// information, product id, erase and write acknowledgements).
class HarnelBlueToothManager : public QObject
{
    Q_OBJECT
public:
    static HarnelBlueToothManager &shared();

    void setHub(DeviceHub *hub);
    // One input report of the module; without a hub it is dropped.
    void handleInputReport(const QByteArray &report);

private:
    QPointer<DeviceHub> m_hub;
};
