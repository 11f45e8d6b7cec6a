#pragma once

#include "emulator/EmulatedDevice.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// The emulated devices the developer launcher and the shell's tests plug by
// name ("sgassin", "lunden-receiver", ...). Each answers what the hub asks
// when it arrives and what the home page asks while its card is shown.
//
// A device family adds its emulator with one registration:
//     DeviceEmulators::add("name", "what it is", [] { return std::make_unique<MyEmulator>(...); });
namespace DeviceEmulators {

using Factory = std::function<std::unique_ptr<EmulatedDevice>()>;

struct Entry {
    QString name;
    QString description;
    Factory make;
};

// Registers (or replaces) an emulator.
void add(const QString &name, const QString &description, Factory make);
// Registers the emulators of the families built into the program, except
// where a family's folder has registered its own under the same name. Safe
// to call more than once.
void addBuiltIn();
QList<Entry> all();
QStringList names();
// A new emulated device, or null for an unknown name.
std::unique_ptr<EmulatedDevice> make(const QString &name);

// The device record of an emulated device of the maker.
HidDeviceInfo makerDevice(quint16 productId, const QString &productName);

} // namespace DeviceEmulators
