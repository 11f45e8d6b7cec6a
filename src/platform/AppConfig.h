#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Deployment values shared with the devices' firmware and the maker's
// servers. Each has a built-in default and can be overridden in the
// settings under "config/<name>"; none of them is ever written to a log.
namespace AppConfig {

// The maker's USB vendor id, carried by every catalogue entry not marked
// with Nintendo's vendor id.
quint16 makerVendorId();
inline constexpr quint16 nintendoVendorId = 0x057E;

// The 32-bit key the controller firmware expects in the offset field of the
// report-switch command.
quint32 reportSwitchKey();

// The receiver identity key table: one 32-bit key per receiver kind that the
// receiver answers identity queries with.
QList<quint32> receiverIdentityKeys();

// The Orlet joystick's identity key table, used the same way by its update's
// identity step.
QList<quint32> joystickIdentityKeys();

// The tag word a device's boot-information block starts with.
quint32 bootInfoTag();

// The byte the QuessaMouse bootloader expects every byte of a plain
// application image to be combined with (exclusive or) before it is sent.
quint8 quessaMouseImageKey();

// Firmware server base addresses ("https://host"), by environment.
QString firmwareServerProduction();
QString firmwareServerTest();
// "production" or "test".
QString serverEnvironment();

// Forgets cached values (tests change settings between cases).
void reload();

} // namespace AppConfig
