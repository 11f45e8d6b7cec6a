#include "platform/Localizer.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

Localizer *Localizer::instance()
{
    static Localizer *self = new Localizer;
    return self;
}

Localizer::Localizer(QObject *parent) : QObject(parent)
{
    m_english = loadTables(QStringLiteral("en"));
    m_current = m_english;
}

QHash<QString, QString> Localizer::loadTables(const QString &language)
{
    QHash<QString, QString> table;
    const QDir dir(QStringLiteral(":/strings"));
    const QString suffix = QLatin1Char('.') + language + QStringLiteral(".json");
    const QStringList files = dir.entryList({QLatin1Char('*') + suffix}, QDir::Files, QDir::Name);
    for (const QString &name : files) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QJsonParseError err{};
        const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
        if (err.error != QJsonParseError::NoError || !doc.isObject()) {
            qWarning("String table %s does not parse: %s", qPrintable(name), qPrintable(err.errorString()));
            continue;
        }
        const QJsonObject obj = doc.object();
        for (auto it = obj.begin(); it != obj.end(); ++it)
            table.insert(it.key(), it.value().toString());
    }
    return table;
}

void Localizer::setLanguage(const QString &language)
{
    const QString lang = language == QLatin1String("zh-Hans") ? language : QStringLiteral("en");
    if (lang == m_language)
        return;
    m_language = lang;
    m_current = lang == QLatin1String("en") ? m_english : loadTables(lang);
    emit languageChanged(m_language);
}

QString Localizer::text(const QString &key) const
{
    auto it = m_current.constFind(key);
    if (it != m_current.constEnd() && !it->isEmpty())
        return *it;
    it = m_english.constFind(key);
    if (it != m_english.constEnd() && !it->isEmpty())
        return *it;
    return key;
}
