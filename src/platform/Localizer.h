#pragma once

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QObject>
#include <QString>
#include <QStringList>

// String tables keyed as the pages key them, in English ("en") and
// Simplified Chinese ("zh-Hans"), switched at run time.
//
// Tables are JSON objects {"key": "text"} in the resources under
// ":/strings/<area>.<language>.json"; every area's table for the current
// language is loaded. A key missing from the current language falls back to
// English, then to the key itself.
class Localizer : public QObject
{
    Q_OBJECT
public:
    static Localizer *instance();

    QString language() const { return m_language; }
    // "en" or "zh-Hans"; anything else is taken as "en".
    void setLanguage(const QString &language);
    QString text(const QString &key) const;
    // The English text of `key` whatever the language shown (the key
    // itself when it has none).
    QString englishText(const QString &key) const;
    static QStringList languages() { return {QStringLiteral("en"), QStringLiteral("zh-Hans")}; }

    // The Chinese keys asked for in English since the last call that have
    // no English text (so showed as the key itself), sorted; the record is
    // cleared.
    QStringList takeUntranslatedKeys();
    // Whether `text` holds Chinese characters or full-width punctuation.
    static bool hasHanText(const QString &text);
    // The English tables, kept once for the whole program. Any thread may
    // ask (the start reads them beside the platform set-up); every caller
    // gets the one table published first, and none waits for another.
    static QHash<QString, QString> englishTables();

signals:
    void languageChanged(const QString &language);

private:
    explicit Localizer(QObject *parent = nullptr);
    static QHash<QString, QString> loadTables(const QString &language);

    QString m_language = QStringLiteral("en");
    QHash<QString, QString> m_current;
    QHash<QString, QString> m_english;
    mutable QMutex m_untranslatedMutex;
    mutable QSet<QString> m_untranslated;
};

// Shorthand: the localised text for `key`.
inline QString L(const QString &key) { return Localizer::instance()->text(key); }
