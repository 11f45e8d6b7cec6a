#include "device/HIDDeviceCatalog.h"

#include "platform/AppConfig.h"

namespace HIDDeviceCatalog {

namespace {

struct Entry {
    int productId;
    const char *name;
    bool nintendo = false;
};

Series makeSeries(const char *name, bool hidden, std::initializer_list<Entry> entries)
{
    const int maker = AppConfig::makerVendorId();
    Series s{QString::fromUtf8(name), hidden, {}};
    for (const Entry &e : entries)
        s.devices.append(Device{e.nintendo ? int(AppConfig::nintendoVendorId) : maker,
                                e.productId, QString::fromUtf8(e.name), std::nullopt});
    return s;
}

QList<Series> buildCatalogue()
{
    return {
        makeSeries("keyboard and mouse", false,
                   {{0x5200, "keyboard"}, {0x6003, "keyboard"}, {0x2028, "Xbox keyboard"},
                    {0x3026, "European keyboard"}, {0x3027, "European keyboard receiver"},
                    {0x202E, "Xbox keyboard 2.4 GHz"}, {0x5205, "mouse"}, {0x5206, "mouse receiver"}}),
        makeSeries("Lunden / Gassin / arcade controller", false,
                   {{0x6009, "Lunden D"}, {0x310B, "Lunden S/X, Gassin receiver, arcade controller"},
                    {0x600B, "arcade controller"}, {0x600C, "arcade controller receiver"},
                    {0x3109, "Gassin receiver / Plinket receiver"}, {0x2009, "Lunden S, Gassin", true},
                    {0x600A, "Lunden receiver"}, {0x3208, "boot mode"}, {0x6013, "Corvat receiver"},
                    {0x6011, "Gassin"}, {0x600F, "Gassin"}}),
        makeSeries("Harnel second generation / Yorren", false,
                   {{0x301A, "Harnel Bluetooth"}, {0x3018, "Harnel Bluetooth"}, {0x310A, "Harnel Yorren"},
                    {0x301C, "Harnel Yorren receiver"}}),
        makeSeries("idle receivers / Wendle receiver", false,
                   {{0x902A, "idle receiver (Obrin receiver)"}, {0x902B, "idle receiver (Ombrel receiver)"},
                    {0x9028, "Wendle Bluetooth receiver"}}),
        makeSeries("Merrow", false, {{0x301E, "Merrow"}, {0x3106, "Merrow (Xbox)"}}),
        makeSeries("Obrin / Orlet", false,
                   {{0x5750, "Obrin kit"}, {0x2019, "Orlet", true}, {0x3019, "Orlet D"},
                    {0x3021, "Orlet joystick V2"}}),
        makeSeries("Tobren 2", false,
                   {{0x2039, "Tobren 2"}, {0x2054, "Tobren 2 receiver"}, {0x2056, "Tobren 2 receiver"}}),
        makeSeries("Sowden", false, {{0x3022, "Sowden"}}),
        makeSeries("NorrowKB keyboard", false,
                   {{0x203A, "keyboard"}, {0x203B, "keyboard boot"}, {0x2049, "receiver"},
                    {0x204A, "receiver boot"}}),
        makeSeries("wireless Quorl", false,
                   {{0x203C, "single"}, {0x203E, "dual"}, {0x203F, "dual"}, {0x2040, "stick"}}),
        makeSeries("Tamsk keyboard / mouse", true,
                   {{0x205A, "keyboard"}, {0x2059, "keyboard boot"}, {0x2060, "keyboard adapter"},
                    {0x205F, "keyboard adapter boot"}, {0x205D, "mouse"}, {0x205C, "mouse boot"}}),
        makeSeries("QuessaPro / Vost", true,
                   {{0x207C, "QuessaPro"}, {0x207B, "QuessaPro boot"}, {0x2079, "QuessaPro Vost"},
                    {0x207A, "QuessaPro Vost boot"}}),
        makeSeries("Brindle receiver", true,
                   {{0x206E, "receiver"}, {0x206C, "receiver boot"}, {0x2084, "XInput"}, {0x206A, "boot"}}),
        makeSeries("IlvanePlus", true,
                   {{0x2066, "controller"}, {0x2065, "controller boot"}, {0x207D, "receiver idle"},
                    {0x2068, "receiver boot"}}),
        makeSeries("Ilvane", true,
                   {{0x208C, "controller"}, {0x208A, "controller boot"}, {0x208F, "receiver idle"},
                    {0x208D, "receiver boot"}}),
        makeSeries("arcade controller Pro", false,
                   {{0x2062, "application"}, {0x2061, "boot"}, {0x2064, "receiver application"},
                    {0x2063, "receiver boot"}, {0x2085, "receiver idle"}}),
        makeSeries("Quessa mouse", true,
                   {{0x2076, "mouse"}, {0x2087, "mouse boot"}, {0x2075, "dongle"}, {0x2086, "dongle boot"}}),
        makeSeries("Trevel keyboard", true, {{0xA002, "keyboard"}}),
        makeSeries("Fenlow / Hollet", true, {{0x2089, "controller"}}),
    };
}

} // namespace

const QList<Series> &allSeries()
{
    static const QList<Series> catalogue = buildCatalogue();
    return catalogue;
}

bool isHidden(const Series &series, const Device &device)
{
    return device.hiddenInRelease.value_or(series.hiddenInRelease);
}

HidMatchingList monitorMatchingList(bool includeHidden)
{
    HidMatchingList list;
    for (const Series &series : allSeries())
        for (const Device &device : series.devices)
            if (includeHidden || !isHidden(series, device))
                list.append(HidMatch{quint16(device.vendorId), quint16(device.productId)});
    return list;
}

} // namespace HIDDeviceCatalog
