/*
 * Opens a new QSettings object on each call, on an INI file inside g_dir when a directory has been
 * set and on the platform's native per-user store otherwise. keepUnreadableAside() looks at one
 * store in two ways, as raw lines of its file and as values decoded by QSettings, and saves the
 * raw text where the decoded value is missing or of the wrong kind. g_dir is guarded by
 * g_settingsMutex, and a change to it reaches only later open() calls, not objects already handed
 * out.
 */
#include "platform/Settings.h"

#include <QFile>
#include <QMutex>

namespace {
QMutex g_settingsMutex;
QString g_dir;
}

namespace Settings {

std::unique_ptr<QSettings> open()
{
    QMutexLocker lock(&g_settingsMutex);
    if (!g_dir.isEmpty())
        return std::make_unique<QSettings>(g_dir + QStringLiteral("/Tallowin.ini"), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Kestrune"), QStringLiteral("Tallowin"));
}

void useTemporaryLocation(const QString &dir)
{
    QMutexLocker lock(&g_settingsMutex);
    g_dir = dir;
}

bool isStoredBool(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return true;
    // An INI file gives text back, so "true" and "false" count as stored booleans while "1" or
    // "yes" do not.
    const QString text = value.toString();
    return text == QLatin1String("true") || text == QLatin1String("false");
}

namespace {

// The keys this program stores as yes/no.
bool isBoolKey(const QString &key)
{
    return key == QLatin1String("HasLaunchedBefore") || key == QLatin1String("isOpenGetTestFirmware");
}

// The raw "key=value" lines of an INI file, by key path ("group/key"; the
// general group has none).
QList<std::pair<QString, QString>> rawEntries(const QString &fileName)
{
    QList<std::pair<QString, QString>> out;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    QString group;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            group = line.mid(1, line.size() - 2);
            if (group == QLatin1String("General"))
                group.clear();
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        // QSettings writes subgroups inside an INI key with backslashes: under [ota], the line
        // a\b=1 becomes ota/a/b, the path value() expects.
        const QString key = line.left(eq).trimmed().replace(QLatin1Char('\\'), QLatin1Char('/'));
        out.append({group.isEmpty() ? key : group + QLatin1Char('/') + key, line.mid(eq + 1).trimmed()});
    }
    return out;
}

} // namespace

QStringList keepUnreadableAside()
{
    auto s = open();
    // Brings the file and the settings object into step before the file is read directly.
    s->sync();
    QStringList found;
    const auto entries = rawEntries(s->fileName());
    for (const auto &[key, raw] : entries) {
        if (key.endsWith(QLatin1String(".unreadable")) || raw.isEmpty())
            continue;
        const QVariant value = s->value(key);
        const QString leaf = key.section(QLatin1Char('/'), -1);
        // An ordinary key is unreadable only when nothing decodes; a yes/no key also when it
        // decodes to something else.
        const bool unreadable = !value.isValid() || (isBoolKey(leaf) && !isStoredBool(value));
        if (!unreadable)
            continue;
        found.append(key);
        const QString aside = key + QStringLiteral(".unreadable");
        if (!s->contains(aside))
            s->setValue(aside, raw);
    }
    if (!found.isEmpty())
        s->sync();
    return found;
}

} // namespace Settings
