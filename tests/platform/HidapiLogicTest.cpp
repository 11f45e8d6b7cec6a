#include "support/TestSupport.h"

#include "platform/HidDescriptor.h"
#include "platform/HidEnumeration.h"
#include "platform/Logging.h"

#include <algorithm>
#include <memory>

TEST(HidDescriptor, LargestInputReportSize)
{
    struct Case {
        const char *name;
        const char *descriptor;
        int expected;
    };
    const Case cases[] = {
        // Vendor page, report id 0x81, 63 bytes in and out: 64 with the id.
        {"numbered 63-byte vendor report",
         "06 00 FF 09 01 A1 01 85 81 15 00 26 FF 00 75 08 95 3F 09 01 81 02 09 01 91 02 C0", 64},
        // No report id, 64 bytes of input.
        {"unnumbered 64-byte report", "06 00 FF 09 01 A1 01 75 08 95 40 09 01 81 02 C0", 64},
        // Two reports: 30 bytes under id 1, 8 under id 2 -> 31.
        {"largest of two reports",
         "06 00 FF 09 01 A1 01 85 01 75 08 95 1E 81 02 85 02 95 08 81 02 C0", 31},
        // Output and feature only: no input report.
        {"no input report", "06 00 FF 09 01 A1 01 75 08 95 40 91 02 B1 02 C0", 0},
        // Bits add up within a report and round up to whole bytes.
        {"bit fields", "05 09 A1 01 75 01 95 0B 81 02 75 05 95 01 81 03 C0", 2},
        // Push/pop restore the globals.
        {"push and pop", "75 08 95 04 A4 95 10 81 02 B4 81 02", 20},
        {"truncated item", "75 08 95", 0},
        // Huge sizes and counts whose sum would wrap: capped, never small.
        // (2^32-1)^2 + 2^33 + 63 bits: a 64-bit sum wraps round to 64 bits.
        {"sizes whose sum would wrap",
         "77 FF FF FF FF 97 FF FF FF FF 81 02 77 00 00 00 80 97 04 00 00 00 81 02 75 3F 95 01 81 02", 1 << 20},
        {"empty", "", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(HidDescriptor::largestInputReportSize(hexBytes(c.descriptor)), c.expected) << c.name;
}

TEST(HidDescriptor, NeverReadsPastTheEnd)
{
    // Every prefix of a real descriptor, and a long item running off the end.
    // Each prefix lies in a buffer of exactly its size, so a read past it is
    // a sanitizer fault; an item cut short adds nothing, and what came before
    // it still counts: the 63-byte input report (64 with its id) from the
    // prefix that holds its whole input item (15 bytes) on.
    const QByteArray full = hexBytes("06 00 FF 09 01 A1 01 85 81 75 08 95 3F 81 02 FE 10 00");
    constexpr int inputItemEnd = 15;
    for (int n = 0; n <= full.size(); ++n) {
        const std::unique_ptr<char[]> exact(new char[std::max(n, 1)]);
        std::copy_n(full.constData(), n, exact.get());
        EXPECT_EQ(HidDescriptor::largestInputReportSize(QByteArray::fromRawData(exact.get(), n)),
                  n >= inputItemEnd ? 64 : 0)
            << n << " bytes";
    }
}

TEST(HidEnumeration, DiffReportsMatchingArrivalsAndRemovals)
{
    const HidMatchingList matching = {{0x2E95, 0x2001}, {0x057E, 0x2009}};
    auto node = [](const char *path, quint16 vid, quint16 pid, quint16 usage = 1) {
        EnumeratedHid e;
        e.path = QString::fromLatin1(path);
        e.vendorId = vid;
        e.productId = pid;
        e.usage = usage;
        return e;
    };
    const QList<EnumeratedHid> current = {
        node("/dev/hidraw0", 0x2E95, 0x2001, 1),
        node("/dev/hidraw0", 0x2E95, 0x2001, 2), // a second collection of the same node
        node("/dev/hidraw1", 0x046D, 0xC52B),    // not on the list
        node("/dev/hidraw2", 0x057E, 0x2009),
    };
    const EnumerationDiff first = diffEnumeration({}, current, matching);
    ASSERT_EQ(first.arrived.size(), 2);
    EXPECT_EQ(first.arrived[0].path, "/dev/hidraw0");
    EXPECT_EQ(first.arrived[0].usage, 1);
    EXPECT_EQ(first.arrived[1].path, "/dev/hidraw2");
    EXPECT_TRUE(first.removed.isEmpty());

    const EnumerationDiff second =
        diffEnumeration({"/dev/hidraw0", "/dev/hidraw2"}, {current[0], current[1]}, matching);
    EXPECT_TRUE(second.arrived.isEmpty());
    EXPECT_EQ(second.removed, QList<QString>({"/dev/hidraw2"}));
}

// Where a model exposes a vendor-defined collection only those nodes are
// opened; a model without one keeps every node.
TEST(HidEnumeration, OnlyTheVendorInterfacesOfAModelAreOpened)
{
    const HidMatchingList matching = {{0x2E95, 0x2001}, {0x2E95, 0x5206}, {0x057E, 0x2009}};
    auto node = [](const char *path, quint16 pid, quint16 page, quint16 usage = 1, quint16 vid = 0x2E95) {
        EnumeratedHid e;
        e.path = QString::fromLatin1(path);
        e.vendorId = vid;
        e.productId = pid;
        e.usagePage = page;
        e.usage = usage;
        return e;
    };
    const QList<EnumeratedHid> current = {
        node("/dev/hidraw0", 0x2001, 0x0001, 5),          // gamepad input
        node("/dev/hidraw1", 0x2001, 0xFF00, 1),          // configuration
        node("/dev/hidraw2", 0x5206, 0x0001, 2),          // mouse input
        node("/dev/hidraw2", 0x5206, 0xFF0B, 0x104),      // the same node's update collection
        node("/dev/hidraw3", 0x5206, 0x000C, 1),          // consumer keys
        node("/dev/hidraw4", 0x2009, 0x0001, 5, 0x057E),  // a model with one generic interface
        node("/dev/hidraw5", 0x2001, 0xFF00, 1),          // a second unit of the first model
    };
    const EnumerationDiff diff = diffEnumeration({"/dev/hidraw0"}, current, matching);
    QStringList paths;
    for (const EnumeratedHid &e : diff.arrived)
        paths << QStringLiteral("%1 %2").arg(e.path).arg(e.usagePage, 4, 16, QLatin1Char('0'));
    EXPECT_EQ(paths, (QStringList{"/dev/hidraw1 ff00", "/dev/hidraw2 ff0b", "/dev/hidraw4 0001",
                                  "/dev/hidraw5 ff00"}));
    // A node taken before that is no longer chosen is reported gone.
    EXPECT_EQ(diff.removed, QList<QString>({"/dev/hidraw0"}));
}

TEST(HidEnumeration, PermissionMessageNamesTheRule)
{
    const QString m = hidPermissionMessage(QStringLiteral("Corvat"), QStringLiteral("/dev/hidraw3"));
    EXPECT_TRUE(m.contains("70-tallowin.rules"));
    EXPECT_TRUE(m.contains("/dev/hidraw3"));
    EXPECT_TRUE(m.contains("Corvat"));
}

TEST(Logging, HexDumpGroupsByFour)
{
    EXPECT_EQ(hexDump(hexBytes("81 04 07 00 01 00 00 00 ab")), "81 04 07 00  01 00 00 00  AB");
    EXPECT_EQ(hexDump({}), "");
    EXPECT_EQ(hexDump(hexBytes("0f")), "0F");
}
