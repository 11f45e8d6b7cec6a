#include "platform/Localizer.h"

#include "platform/Logging.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <atomic>
#include <memory>

Localizer *Localizer::instance()
{
    static Localizer *self = new Localizer;
    return self;
}

QHash<QString, QString> Localizer::englishTables()
{
    // Published once and kept for the whole program. Two first callers at
    // once (the start-up thread and the GUI thread) each read; the first to
    // finish publishes and the other takes the published table, so nobody
    // waits on a thread that may be running at idle priority.
    static std::atomic<const QHash<QString, QString> *> published{nullptr};
    if (const QHash<QString, QString> *tables = published.load(std::memory_order_acquire))
        return *tables;
    auto mine = std::make_unique<const QHash<QString, QString>>(loadTables(QStringLiteral("en")));
    const QHash<QString, QString> *earlier = nullptr;
    if (!published.compare_exchange_strong(earlier, mine.get(), std::memory_order_acq_rel, std::memory_order_acquire))
        return *earlier;
    return *mine.release();
}

Localizer::Localizer(QObject *parent) : QObject(parent)
{
    m_english = englishTables();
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

QString Localizer::englishText(const QString &key) const
{
    const QString text = m_english.value(key);
    return text.isEmpty() ? key : text;
}

QString Localizer::text(const QString &key) const
{
    auto it = m_current.constFind(key);
    if (it != m_current.constEnd() && !it->isEmpty())
        return *it;
    it = m_english.constFind(key);
    if (it != m_english.constEnd() && !it->isEmpty())
        return *it;
    // A Chinese key with no English text shows as Chinese on an English
    // page: remembered so that tests can name it.
    if (m_language == QLatin1String("en") && hasHanText(key)) {
        const QMutexLocker lock(&m_untranslatedMutex);
        m_untranslated.insert(key);
    }
    return key;
}

QStringList Localizer::takeUntranslatedKeys()
{
    const QMutexLocker lock(&m_untranslatedMutex);
    QStringList keys(m_untranslated.begin(), m_untranslated.end());
    m_untranslated.clear();
    keys.sort();
    return keys;
}

bool Localizer::hasHanText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x4E00 && u <= 0x9FFF) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x3000 && u <= 0x303F) || (u >= 0xFF01 && u <= 0xFF5E))
            return true;
    }
    return false;
}
