#include "platform/HidDescriptor.h"

#include <QHash>
#include <QList>

#include <algorithm>
#include <functional>

namespace HidDescriptor {

namespace {

// Item tags (prefix byte with the size bits cleared).
constexpr quint8 kInput = 0x80;
constexpr quint8 kOutput = 0x90;
constexpr quint8 kFeature = 0xB0;
constexpr quint8 kCollection = 0xA0;
constexpr quint8 kEndCollection = 0xC0;
constexpr quint8 kUsagePage = 0x04;
constexpr quint8 kReportSize = 0x74;
constexpr quint8 kReportId = 0x84;
constexpr quint8 kReportCount = 0x94;
constexpr quint8 kPush = 0xA4;
constexpr quint8 kPop = 0xB4;
constexpr quint8 kUsage = 0x08;
constexpr quint8 kUsageMinimum = 0x18;
constexpr quint8 kUsageMaximum = 0x28;

// Calls `item(tag, value, size)` for every short item, in order; long items
// are skipped whole. Stops at the first item that runs off the end.
void forEachItem(const QByteArray &descriptor, const std::function<void(quint8, quint32, int)> &item)
{
    const auto *p = reinterpret_cast<const quint8 *>(descriptor.constData());
    const qsizetype n = descriptor.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 prefix = p[i];
        if (prefix == 0xFE) { // long item: data size in the next byte
            if (i + 1 >= n)
                return;
            i += 3 + p[i + 1];
            continue;
        }
        static const int sizes[4] = {0, 1, 2, 4};
        const int size = sizes[prefix & 0x03];
        if (i + 1 + size > n)
            return;
        quint32 value = 0;
        for (int b = 0; b < size; ++b)
            value |= quint32(p[i + 1 + b]) << (8 * b);
        item(quint8(prefix & 0xFC), value, size);
        i += 1 + size;
    }
}

struct Globals {
    quint32 usagePage = 0;
    quint32 reportSize = 0;
    quint32 reportCount = 0;
    quint32 reportId = 0;
};

// A local usage item: a 4-byte usage names its own page, a shorter one
// takes the usage page in effect at the main item that uses it.
struct LocalUsage {
    quint32 value = 0;
    bool extended = false;
    quint32 full(quint32 page) const { return extended ? value : (page << 16) | (value & 0xFFFF); }
};

// Walks the descriptor keeping the global state (with push and pop) and the
// local usages; `main(tag, value, globals, usages, rangeMin, rangeMax)` runs
// for every main item before its locals are cleared.
using MainItem = std::function<void(quint8 tag, quint32 value, const Globals &g, const QList<quint32> &usages,
                                    std::optional<quint32> rangeMin, std::optional<quint32> rangeMax)>;

void walk(const QByteArray &descriptor, const MainItem &main)
{
    Globals g;
    QList<Globals> stack;
    QList<LocalUsage> usages;
    std::optional<LocalUsage> minimum;
    std::optional<LocalUsage> maximum;
    forEachItem(descriptor, [&](quint8 tag, quint32 value, int size) {
        switch (tag) {
        case kInput:
        case kOutput:
        case kFeature:
        case kCollection:
        case kEndCollection: {
            QList<quint32> full;
            for (const LocalUsage &u : std::as_const(usages))
                full.append(u.full(g.usagePage));
            main(tag, value, g, full, minimum ? std::optional(minimum->full(g.usagePage)) : std::nullopt,
                 maximum ? std::optional(maximum->full(g.usagePage)) : std::nullopt);
            usages.clear();
            minimum.reset();
            maximum.reset();
            break;
        }
        case kUsagePage: g.usagePage = value & 0xFFFF; break;
        case kReportSize: g.reportSize = value; break;
        case kReportCount: g.reportCount = value; break;
        case kReportId: g.reportId = value; break;
        case kPush: stack.append(g); break;
        case kPop:
            if (!stack.isEmpty())
                g = stack.takeLast();
            break;
        case kUsage: usages.append({value, size == 4}); break;
        case kUsageMinimum: minimum = LocalUsage{value, size == 4}; break;
        case kUsageMaximum: maximum = LocalUsage{value, size == 4}; break;
        default: break;
        }
    });
}

} // namespace

int largestInputReportSize(const QByteArray &descriptor)
{
    // Sizes beyond any real report saturate here, so that no sum of
    // (hostile) fields can wrap round to a small size.
    constexpr quint64 kCapBits = quint64(1) << 24;
    QHash<quint32, quint64> inputBits; // by report id
    bool numbered = false;
    walk(descriptor, [&](quint8 tag, quint32, const Globals &g, const QList<quint32> &, auto, auto) {
        if (tag != kInput)
            return;
        const quint64 add = std::min<quint64>(quint64(g.reportSize) * g.reportCount, kCapBits);
        quint64 &bits = inputBits[g.reportId];
        bits = std::min(bits + add, kCapBits);
    });
    forEachItem(descriptor, [&](quint8 tag, quint32, int) { numbered = numbered || tag == kReportId; });

    quint64 largest = 0;
    for (auto it = inputBits.cbegin(); it != inputBits.cend(); ++it) {
        if (it.value() == 0)
            continue;
        const quint64 bytes = (it.value() + 7) / 8 + (numbered ? 1 : 0);
        largest = qMax(largest, bytes);
    }
    return int(qMin<quint64>(largest, 1 << 20));
}

std::optional<quint8> reportIdOf(const QByteArray &descriptor, ReportKind kind, quint16 usagePage, quint16 usage)
{
    const quint8 wanted = kind == ReportKind::Input ? kInput : kind == ReportKind::Output ? kOutput : kFeature;
    const quint32 target = (quint32(usagePage) << 16) | usage;
    std::optional<quint8> found;
    walk(descriptor, [&](quint8 tag, quint32, const Globals &g, const QList<quint32> &usages,
                         std::optional<quint32> lo, std::optional<quint32> hi) {
        if (found || tag != wanted || g.reportId > 0xFF)
            return;
        if (usages.contains(target) || (lo && hi && *lo <= target && target <= *hi))
            found = quint8(g.reportId);
    });
    return found;
}

bool hasTopLevelCollection(const QByteArray &descriptor, quint16 usagePage, quint16 usage)
{
    const quint32 target = (quint32(usagePage) << 16) | usage;
    int depth = 0;
    bool found = false;
    walk(descriptor, [&](quint8 tag, quint32, const Globals &, const QList<quint32> &usages, auto, auto) {
        if (tag == kCollection) {
            if (depth == 0 && !usages.isEmpty() && usages.first() == target)
                found = true;
            ++depth;
        } else if (tag == kEndCollection && depth > 0) {
            --depth;
        }
    });
    return found;
}

} // namespace HidDescriptor
