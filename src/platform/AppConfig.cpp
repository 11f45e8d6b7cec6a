#include "platform/AppConfig.h"

#include "platform/Settings.h"

#include <QMutex>
#include <optional>

namespace {

// Built-in defaults. They are shared with the devices' firmware and the
// maker's servers; a deployment overrides them under "config/..." in the
// settings.
constexpr quint16 kMakerVendorId = 0x2E95;
constexpr quint32 kReportSwitchKey = 0x5A3C9E71;
constexpr quint32 kBootInfoTag = 0x5AA5C33C;
constexpr quint8 kQuessaMouseImageKey = 0xA5;
const QList<quint32> kReceiverIdentityKeys = {0x4B525331, 0x4B525332, 0x4B525333};
const QList<quint32> kJoystickIdentityKeys = {0x4F4A5331, 0x4F4A5332, 0x4F4A5333, 0x4F4A5334,
                                              0x4F4A5335, 0x4F4A5336, 0x4F4A5337, 0x4F4A5338,
                                              0x4F4A5339, 0x4F4A533A, 0x4F4A533B, 0x4F4A533C,
                                              0x4F4A533D, 0x4F4A533E, 0x4F4A533F, 0x4F4A5340};
const char *const kServerProduction = "https://fw.kestrune.com";
const char *const kServerTest = "https://fw-test.kestrune.com";

struct Cache {
    std::optional<quint16> vendorId;
    std::optional<quint32> switchKey;
    std::optional<quint32> bootTag;
    std::optional<quint8> quessaImageKey;
    std::optional<QList<quint32>> receiverKeys;
    std::optional<QList<quint32>> joystickKeys;
    std::optional<QString> production;
    std::optional<QString> test;
    std::optional<QString> environment;
};

QMutex g_mutex;
Cache g_cache;

// Reads an unsigned number, decimal or "0x" hexadecimal; anything that does
// not parse, or does not fit, keeps the default.
quint64 readNumber(const QString &key, quint64 fallback, quint64 max)
{
    auto s = Settings::open();
    const QVariant v = s->value(key);
    if (!v.isValid())
        return fallback;
    bool ok = false;
    const QString text = v.toString().trimmed();
    const quint64 n = text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)
                          ? text.mid(2).toULongLong(&ok, 16)
                          : text.toULongLong(&ok, 10);
    return (ok && n <= max) ? n : fallback;
}

QString readText(const QString &key, const QString &fallback)
{
    auto s = Settings::open();
    const QString v = s->value(key).toString().trimmed();
    return v.isEmpty() ? fallback : v;
}

template <typename T, typename F>
T cached(std::optional<T> Cache::*field, F compute)
{
    QMutexLocker lock(&g_mutex);
    auto &slot = g_cache.*field;
    if (!slot)
        slot = compute();
    return *slot;
}

} // namespace

namespace AppConfig {

quint16 makerVendorId()
{
    return cached(&Cache::vendorId, [] {
        return quint16(readNumber(QStringLiteral("config/makerVendorId"), kMakerVendorId, 0xFFFF));
    });
}

quint8 quessaMouseImageKey()
{
    return cached(&Cache::quessaImageKey, [] {
        return quint8(readNumber(QStringLiteral("config/quessaMouseImageKey"), kQuessaMouseImageKey, 0xFF));
    });
}

quint32 reportSwitchKey()
{
    return cached(&Cache::switchKey, [] {
        return quint32(readNumber(QStringLiteral("config/reportSwitchKey"), kReportSwitchKey, 0xFFFFFFFFu));
    });
}

quint32 bootInfoTag()
{
    return cached(&Cache::bootTag, [] {
        return quint32(readNumber(QStringLiteral("config/bootInfoTag"), kBootInfoTag, 0xFFFFFFFFu));
    });
}

namespace {

// A key table under `key`: a list of numbers, decimal or "0x" hexadecimal;
// an empty or bad table gives the default whole.
QList<quint32> readKeyTable(const QString &key, const QList<quint32> &fallback)
{
    auto s = Settings::open();
    const QStringList items = s->value(key).toStringList();
    QList<quint32> keys;
    for (const QString &item : items) {
        bool ok = false;
        const QString t = item.trimmed();
        const quint64 n = t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive) ? t.mid(2).toULongLong(&ok, 16)
                                                                                    : t.toULongLong(&ok, 10);
        if (!ok || n > 0xFFFFFFFFu)
            return fallback; // a bad table is ignored whole
        keys.append(quint32(n));
    }
    return keys.isEmpty() ? fallback : keys;
}

} // namespace

QList<quint32> receiverIdentityKeys()
{
    return cached(&Cache::receiverKeys,
                  [] { return readKeyTable(QStringLiteral("config/receiverIdentityKeys"), kReceiverIdentityKeys); });
}

QList<quint32> joystickIdentityKeys()
{
    return cached(&Cache::joystickKeys,
                  [] { return readKeyTable(QStringLiteral("config/joystickIdentityKeys"), kJoystickIdentityKeys); });
}

QString firmwareServerProduction()
{
    return cached(&Cache::production, [] {
        return readText(QStringLiteral("config/firmwareServerProduction"), QString::fromLatin1(kServerProduction));
    });
}

QString firmwareServerTest()
{
    return cached(&Cache::test, [] {
        return readText(QStringLiteral("config/firmwareServerTest"), QString::fromLatin1(kServerTest));
    });
}

QString serverEnvironment()
{
    return cached(&Cache::environment, [] {
        const QString env = readText(QStringLiteral("config/serverEnvironment"), QStringLiteral("production"));
        return env == QLatin1String("test") ? env : QStringLiteral("production");
    });
}

void reload()
{
    QMutexLocker lock(&g_mutex);
    g_cache = Cache{};
}

} // namespace AppConfig
