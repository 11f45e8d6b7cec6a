#include "platform/HidDescriptor.h"

#include <QHash>
#include <QList>

namespace HidDescriptor {

int largestInputReportSize(const QByteArray &descriptor)
{
    struct Globals {
        quint32 reportSize = 0;
        quint32 reportCount = 0;
        quint32 reportId = 0;
    };
    Globals g;
    QList<Globals> stack;
    QHash<quint32, quint64> inputBits; // by report id
    bool numbered = false;

    const auto *p = reinterpret_cast<const quint8 *>(descriptor.constData());
    const qsizetype n = descriptor.size();
    qsizetype i = 0;
    while (i < n) {
        const quint8 prefix = p[i];
        if (prefix == 0xFE) { // long item: size in the next byte, skipped whole
            if (i + 1 >= n)
                break;
            i += 3 + p[i + 1];
            continue;
        }
        static const int sizes[4] = {0, 1, 2, 4};
        const int size = sizes[prefix & 0x03];
        if (i + 1 + size > n)
            break;
        quint32 value = 0;
        for (int b = 0; b < size; ++b)
            value |= quint32(p[i + 1 + b]) << (8 * b);
        const quint8 tag = prefix & 0xFC;
        switch (tag) {
        case 0x80: // Input
            inputBits[g.reportId] += quint64(g.reportSize) * g.reportCount;
            break;
        case 0x74: g.reportSize = value; break;
        case 0x94: g.reportCount = value; break;
        case 0x84:
            g.reportId = value;
            numbered = true;
            break;
        case 0xA4: stack.append(g); break; // Push
        case 0xB4:                         // Pop
            if (!stack.isEmpty())
                g = stack.takeLast();
            break;
        default: break;
        }
        i += 1 + size;
    }

    quint64 largest = 0;
    for (auto it = inputBits.cbegin(); it != inputBits.cend(); ++it) {
        if (it.value() == 0)
            continue;
        const quint64 bytes = (it.value() + 7) / 8 + (numbered ? 1 : 0);
        largest = qMax(largest, bytes);
    }
    return int(qMin<quint64>(largest, 1 << 20));
}

} // namespace HidDescriptor
