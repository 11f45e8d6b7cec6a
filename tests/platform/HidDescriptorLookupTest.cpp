#include "support/TestSupport.h"

#include "platform/HidDescriptor.h"

namespace {

using HidDescriptor::ReportKind;

// A mouse collection, then a CFU-style vendor collection whose reports sit
// at ids other than the host's defaults, with push/pop, a usage range, an
// extended (4-byte) usage and a usage 0x62 on another page.
QByteArray cfuStyleDescriptor()
{
    return hexBytes(
        // Mouse: buttons 1-3 and X/Y under report id 1.
        "05 01 09 02 A1 01 85 01 09 01 A1 00"
        "  05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02"
        "  95 01 75 05 81 03"
        "  05 01 09 30 09 31 15 81 25 7F 75 08 95 02 81 06"
        " C0 C0"
        // CFU collection 0xFF0B / 0x0104.
        "06 0B FF 0A 04 01 A1 01 15 00 26 FF 00 75 08"
        "  85 2A 09 62 95 3C B1 02"      // version feature
        "  85 2B 09 61 95 3C 91 02"      // content output
        "  A4 85 2C 09 66 95 10 81 02 B4" // content response, report id pushed
        "  09 67 95 01 81 02"            // after the pop: report id 0x2B again
        "  85 2D 09 8E 95 10 91 02"      // offer output
        "  09 8A 95 10 81 02"            // offer response, same id
        "  85 2E 19 70 29 72 95 03 81 02" // usage range 0x70-0x72
        "  05 01 0B 99 00 0B FF 85 2F 95 01 B1 02" // extended usage 0xFF0B:0x0099
        "  09 62 85 30 95 01 B1 02"      // 0x62 on the generic desktop page
        " C0");
}

TEST(HidDescriptorLookup, ReportIdOfAUsage)
{
    struct Case {
        const char *name;
        ReportKind kind;
        quint16 page;
        quint16 usage;
        std::optional<quint8> expected;
    };
    const Case cases[] = {
        {"version feature", ReportKind::Feature, 0xFF0B, 0x62, 0x2A},
        {"content output", ReportKind::Output, 0xFF0B, 0x61, 0x2B},
        {"content response input", ReportKind::Input, 0xFF0B, 0x66, 0x2C},
        {"offer output", ReportKind::Output, 0xFF0B, 0x8E, 0x2D},
        {"offer response input shares the offer's id", ReportKind::Input, 0xFF0B, 0x8A, 0x2D},
        {"report id restored by pop", ReportKind::Input, 0xFF0B, 0x67, 0x2B},
        {"inside a usage range", ReportKind::Input, 0xFF0B, 0x71, 0x2E},
        {"just past a usage range", ReportKind::Input, 0xFF0B, 0x73, std::nullopt},
        {"extended usage names its own page", ReportKind::Feature, 0xFF0B, 0x99, 0x2F},
        {"same usage on another page", ReportKind::Feature, 0x0001, 0x62, 0x30},
        {"usage under another kind of item", ReportKind::Input, 0xFF0B, 0x61, std::nullopt},
        {"usage not in the descriptor", ReportKind::Output, 0xFF0B, 0x1234, std::nullopt},
        {"mouse axis", ReportKind::Input, 0x0001, 0x31, 0x01},
        {"mouse button from a range", ReportKind::Input, 0x0009, 0x02, 0x01},
    };
    const QByteArray d = cfuStyleDescriptor();
    for (const Case &c : cases)
        EXPECT_EQ(HidDescriptor::reportIdOf(d, c.kind, c.page, c.usage), c.expected) << c.name;
}

TEST(HidDescriptorLookup, UnnumberedTruncatedAndEmpty)
{
    const QByteArray unnumbered = hexBytes("06 0B FF 0A 04 01 A1 01 09 62 75 08 95 3C B1 02 C0");
    EXPECT_EQ(HidDescriptor::reportIdOf(unnumbered, ReportKind::Feature, 0xFF0B, 0x62), quint8(0));
    EXPECT_EQ(HidDescriptor::reportIdOf({}, ReportKind::Feature, 0xFF0B, 0x62), std::nullopt);

    // Cut before the offer's output item: the content report is still
    // found, the offer is not; no prefix reads past the end.
    const QByteArray full = cfuStyleDescriptor();
    const qsizetype offerAt = full.indexOf(hexBytes("85 2D 09 8E"));
    ASSERT_GT(offerAt, 0);
    const QByteArray cut = full.left(offerAt + 6);
    EXPECT_EQ(HidDescriptor::reportIdOf(cut, ReportKind::Output, 0xFF0B, 0x61), quint8(0x2B));
    EXPECT_EQ(HidDescriptor::reportIdOf(cut, ReportKind::Output, 0xFF0B, 0x8E), std::nullopt);
    for (qsizetype n = 0; n <= full.size(); ++n)
        (void)HidDescriptor::reportIdOf(full.left(n), ReportKind::Input, 0xFF0B, 0x8A);
}

TEST(HidDescriptorLookup, TopLevelCollections)
{
    struct Case {
        const char *name;
        quint16 page;
        quint16 usage;
        bool expected;
    };
    const Case cases[] = {
        {"first collection", 0x0001, 0x0002, true},
        {"second collection", 0xFF0B, 0x0104, true},
        {"nested collection is not top level", 0x0001, 0x0001, false},
        {"a report usage is no collection", 0xFF0B, 0x0062, false},
    };
    const QByteArray d = cfuStyleDescriptor();
    for (const Case &c : cases)
        EXPECT_EQ(HidDescriptor::hasTopLevelCollection(d, c.page, c.usage), c.expected) << c.name;
}

} // namespace
