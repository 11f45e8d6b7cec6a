/*
 * Decides the interface language from a stored choice or the system's list, and keeps a stored
 * switch for test firmware. firstLaunchCheck() just marks a first launch in memory; while the mark
 * stands currentLanguage() follows the system, and storeFirstLaunch() later writes it down.
 * setLanguage() settles that mark first, then stores the choice and hands the resolved code to
 * Localizer.
 */
#include "app/LanguageManager.h"

#include "platform/Localizer.h"
#include "platform/Settings.h"

#include <QLocale>

#include <utility>

QString languageTypeRaw(LanguageType type)
{
    switch (type) {
    case LanguageType::Chinese: return QStringLiteral("Chinese");
    case LanguageType::English: return QStringLiteral("English");
    case LanguageType::Default: break;
    }
    return QStringLiteral("Default");
}

std::optional<LanguageType> languageTypeFromRaw(const QString &raw)
{
    // Compares with languageTypeRaw(), so both directions stay in step. The match is exact:
    // "Chinese" is found, "chinese" gives nullopt.
    for (LanguageType t : {LanguageType::Chinese, LanguageType::English, LanguageType::Default})
        if (languageTypeRaw(t) == raw)
            return t;
    return std::nullopt;
}

LanguageManager &LanguageManager::shared()
{
    static LanguageManager manager;
    return manager;
}

void LanguageManager::firstLaunchCheck()
{
    auto s = Settings::open();
    if (s->value(kHasLaunchedBefore).toBool())
        return;
    // A value there that does not read as yes or no (kept aside at start-up)
    // says the program has run before: the stored language stays.
    if (s->contains(kHasLaunchedBefore) && !Settings::isStoredBool(s->value(kHasLaunchedBefore)))
        return;
    m_firstLaunchPending = true;
}

void LanguageManager::storeFirstLaunch()
{
    // The exchange clears the mark as it reads it, so a second call cannot drop a language chosen
    // since.
    if (!std::exchange(m_firstLaunchPending, false))
        return;
    auto s = Settings::open();
    s->remove(kLanguageInfo);
    s->setValue(kHasLaunchedBefore, true);
    s->sync();
}

LanguageType LanguageManager::currentLanguage() const
{
    // A first launch drops the stored choice.
    if (m_firstLaunchPending)
        return systemLanguage();
    auto s = Settings::open();
    const QVariant v = s->value(kLanguageInfo);
    // A value of another type or with other text, "Default" included, falls through to the system
    // language.
    if (v.typeId() == QMetaType::QString) {
        const QString text = v.toString();
        if (text == languageTypeRaw(LanguageType::Chinese))
            return LanguageType::Chinese;
        if (text == languageTypeRaw(LanguageType::English))
            return LanguageType::English;
    }
    return systemLanguage();
}

QStringList LanguageManager::preferredLanguages() const
{
    if (m_preferred)
        return *m_preferred;
    return QLocale::system().uiLanguages();
}

LanguageType LanguageManager::systemLanguage() const
{
    const QStringList langs = preferredLanguages();
    // The first preference alone decides: "zh-Hant-TW" gives Chinese, while "fr-FR" followed by
    // "zh-CN" gives English.
    const QString first = langs.isEmpty() ? QStringLiteral("en") : langs.first();
    return first.startsWith(QLatin1String("zh")) ? LanguageType::Chinese : LanguageType::English;
}

QString LanguageManager::languageCode(LanguageType resolved)
{
    return resolved == LanguageType::Chinese ? QStringLiteral("zh-Hans") : QStringLiteral("en");
}

void LanguageManager::setLanguage(LanguageType type)
{
    // The first launch's drop comes before this choice, never over it.
    storeFirstLaunch();
    auto s = Settings::open();
    QString code;
    switch (type) {
    case LanguageType::Chinese:
    case LanguageType::English:
        s->setValue(kLanguageInfo, languageTypeRaw(type));
        code = languageCode(type);
        break;
    case LanguageType::Default:
        // Default is stored as the absence of the key, so currentLanguage() keeps following the
        // system if its language changes later.
        s->remove(kLanguageInfo);
        code = languageCode(systemLanguage());
        break;
    }
    s->sync();
    Localizer::instance()->setLanguage(code);
}

namespace UserSettings {

bool isOpenGetTestFirmware()
{
    // Reads as off until it has been set.
    return Settings::open()->value(boolKey, false).toBool();
}

void setOpenGetTestFirmware(bool on)
{
    auto s = Settings::open();
    s->setValue(boolKey, on);
    s->sync();
}

} // namespace UserSettings
