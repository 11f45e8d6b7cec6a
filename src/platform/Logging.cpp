#include "platform/Logging.h"

Q_LOGGING_CATEGORY(lcTallowin, "tallowin", QtWarningMsg)

QString hexDump(const QByteArray &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    QString out;
    out.reserve(bytes.size() * 3 + bytes.size() / 4);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            out += (i % 4 == 0) ? QLatin1String("  ") : QLatin1String(" ");
        const auto b = quint8(bytes[i]);
        out += QLatin1Char(digits[b >> 4]);
        out += QLatin1Char(digits[b & 0x0F]);
    }
    return out;
}
