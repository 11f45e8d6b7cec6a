/*
 * Keeps one process-wide list of named factories and builds a new emulated device each time a name
 * is asked for. Registration stores a callable, so no device exists until make() runs it.
 * addBuiltIn() gives way to names already taken while add() overwrites them, so a family's own
 * emulator ends up in the list whichever runs first. Lookups scan the list in registration order,
 * and no lock guards it.
 */
#include "emulator/DeviceEmulators.h"

#include "emulator/EmulatedHomeController.h"
#include "emulator/EmulatedHubDevices.h"
#include "platform/AppConfig.h"

#include <QList>

namespace DeviceEmulators {

namespace {

// A function-local static is built on the first call, so an add() that runs during static
// initialisation of another source file still finds a constructed list.
QList<Entry> &registry()
{
    static QList<Entry> r;
    return r;
}

std::unique_ptr<EmulatedHomeController> controller(quint16 pid, const QString &name)
{
    return std::make_unique<EmulatedHomeController>(makerDevice(pid, name));
}

} // namespace

// The handle comes from the product name alone: the records for "sgassin" and "sgassin-wireless"
// both carry "emulated-Kestrune Gassin", although their product ids differ.
HidDeviceInfo makerDevice(quint16 productId, const QString &productName)
{
    HidDeviceInfo info;
    info.vendorId = AppConfig::makerVendorId();
    info.productId = productId;
    info.reportSize = 64;
    info.productName = productName;
    info.systemHandle = QStringLiteral("emulated-%1").arg(productName);
    return info;
}

void add(const QString &name, const QString &description, Factory make)
{
    for (Entry &e : registry()) {
        if (e.name == name) {
            // Replacing in place keeps the entry's position, so names() and all() list it where it
            // was first registered.
            e = {name, description, std::move(make)};
            return;
        }
    }
    registry().append({name, description, std::move(make)});
}

namespace {

// A built-in emulator stands back for a family's own emulator of the same
// name (registered from the family's folder).
void addDefault(const QString &name, const QString &description, Factory make)
{
    // An existing name wins, which is also why a second addBuiltIn() leaves the list as it is.
    for (const Entry &e : registry())
        if (e.name == name)
            return;
    registry().append({name, description, std::move(make)});
}

} // namespace

// Returns a copy, so a caller's list does not follow later registrations.
QList<Entry> all() { return registry(); }

QStringList names()
{
    QStringList out;
    for (const Entry &e : registry())
        out << e.name;
    return out;
}

std::unique_ptr<EmulatedDevice> make(const QString &name)
{
    // An entry with an empty factory is passed over, because calling an empty std::function
    // throws; the caller then gets null, as for an unknown name.
    for (const Entry &e : registry())
        if (e.name == name && e.make)
            return e.make();
    return nullptr;
}

void addBuiltIn()
{
    addDefault(QStringLiteral("sgassin"), QStringLiteral("Gassin controller on USB"), [] {
        auto d = controller(0x600F, QStringLiteral("Kestrune Gassin"));
        d->workMode = 2;
        return d;
    });
    addDefault(QStringLiteral("sgassin-switch"), QStringLiteral("Gassin controller in its Switch work mode"), [] {
        auto d = controller(0x600F, QStringLiteral("Kestrune Gassin"));
        d->workMode = 0;
        return d;
    });
    addDefault(QStringLiteral("sgassin-wireless"), QStringLiteral("Gassin controller over its receiver"), [] {
        auto d = controller(0x6011, QStringLiteral("Kestrune Gassin"));
        d->workMode = 2;
        return d;
    });
    addDefault(QStringLiteral("lunden"), QStringLiteral("Lunden controller on USB (X-input)"), [] {
        auto d = controller(0x6009, QStringLiteral("Kestrune Lunden"));
        d->workMode = 5;
        d->edition = 2;
        return d;
    });
    addDefault(QStringLiteral("lunden-boot"), QStringLiteral("Lunden controller in its bootloader"), [] {
        // It enumerates as a Gassin and names the Lunden's product id.
        auto d = controller(0x600F, QStringLiteral("Kestrune Gassin"));
        d->answerPid = 0x6009;
        return d;
    });
    addDefault(QStringLiteral("lunden-receiver"), QStringLiteral("Lunden receiver with a controller linked"), [] {
        auto d = controller(0x600A, QStringLiteral("Kestrune Lunden Receiver"));
        d->controllerLinked = true;
        return d;
    });
    addDefault(QStringLiteral("corvat"), QStringLiteral("Corvat controller on USB"), [] {
        auto d = controller(0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC"));
        // Both Corvat entries enumerate as 0x310B; the answered id, 0x6012 here and 0x6013 in the
        // wireless entry, tells them apart, along with the edition and link fields.
        d->answerPid = 0x6012;
        d->edition = 1;
        return d;
    });
    addDefault(QStringLiteral("corvat-wireless"), QStringLiteral("Corvat receiver with its controller linked"), [] {
        auto d = controller(0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC"));
        d->answerPid = 0x6013;
        d->controllerLinked = true;
        return d;
    });
    addDefault(QStringLiteral("orlet"), QStringLiteral("Orlet controller (D-input)"), [] {
        auto d = controller(0x3019, QStringLiteral("Kestrune Orlet"));
        d->version = 104;
        return d;
    });
    addDefault(QStringLiteral("plinket"), QStringLiteral("Plinket arcade controller"), [] {
        return controller(0x600B, QStringLiteral("Kestrune Plinket Controller"));
    });
    addDefault(QStringLiteral("pavlin-keyboard"), QStringLiteral("Pavlin keyboard on USB"), [] {
        return std::make_unique<EmulatedPavlinKeyboard>(makerDevice(0x2028, QStringLiteral("Kestrune Pavlin")));
    });
    addDefault(QStringLiteral("pavlin-receiver"), QStringLiteral("Pavlin keyboard receiver, no keyboard linked"), [] {
        // Same class as the wired keyboard and no field set, so only the product id and name mark
        // this one as the receiver.
        return std::make_unique<EmulatedPavlinKeyboard>(makerDevice(0x202E, QStringLiteral("Kestrune Pavlin Receiver")));
    });
    addDefault(QStringLiteral("norrow-keyboard"), QStringLiteral("Norrow keyboard on USB"), [] {
        return std::make_unique<EmulatedPavlinKeyboard>(makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
    });
}

} // namespace DeviceEmulators
