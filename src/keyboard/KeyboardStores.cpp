/*
 * Hands out one shared profile store per keyboard family and keeps light themes by profile name.
 * Themes are stored as JSON through MacroListStore under an escaped key. addTheme() and
 * updateTheme() also record them in themeData, which saveTheme() and loadTheme() leave untouched.
 */
#include "keyboard/KeyboardStores.h"

#include "macro/MacroListStore.h"

KeyboardProfileStore &KeyboardProfileStore::pavlin()
{
    static KeyboardProfileStore store(QStringLiteral("PavlinKBConfigManager"));
    return store;
}

KeyboardProfileStore &KeyboardProfileStore::sNorrow()
{
    static KeyboardProfileStore store(QStringLiteral("SNorrowKBConfigManager"));
    return store;
}

KeyboardProfileStore &KeyboardProfileStore::sTamsk()
{
    static KeyboardProfileStore store(QStringLiteral("STamskConfigManager"));
    return store;
}

LightDataManager &LightDataManager::shared()
{
    static LightDataManager instance;
    return instance;
}

QString LightDataManager::keyFor(const QString &name)
{
    QString escaped;
    for (QChar c : name) {
        // Escaping '%' too keeps names apart: "a/b" becomes "a%2Fb", while a name that already
        // reads "a%2Fb" becomes "a%252Fb".
        if (c == QLatin1Char('%'))
            escaped += QStringLiteral("%25");
        else if (c == QLatin1Char('/'))
            escaped += QStringLiteral("%2F");
        else if (c == QLatin1Char('\\'))
            escaped += QStringLiteral("%5C");
        else
            escaped += c;
    }
    return themeKeyPrefix() + escaped;
}

std::optional<LEDCustomTheme> LightDataManager::loadTheme(const QString &name) const
{
    const QJsonObject object = MacroListStore::instance()->readObject(keyFor(name), [](const QJsonObject &o) {
        auto t = LEDCustomTheme::fromJson(o);
        return t ? QString() : t.error();
    });
    // A saved theme is never an empty object, since toJson() writes its keys even for default
    // values.
    if (object.isEmpty())
        return std::nullopt;
    auto theme = LEDCustomTheme::fromJson(object);
    return theme ? std::optional<LEDCustomTheme>(*theme) : std::nullopt;
}

bool LightDataManager::saveTheme(const LEDCustomTheme &theme, const QString &name)
{
    return MacroListStore::instance()->writeObject(keyFor(name), theme.toJson());
}

bool LightDataManager::addTheme(const LEDCustomTheme &theme, const QString &name)
{
    // The entry is set before the write, so it stays in themeData even when saving returns false.
    themeData.insert(name, theme);
    return saveTheme(theme, name);
}

bool LightDataManager::updateTheme(const LEDCustomTheme &theme, const QString &name)
{
    // A theme that was only loaded or saved does not count as known here; it must have gone
    // through addTheme() first.
    if (!themeData.contains(name))
        return false;
    themeData.insert(name, theme);
    return saveTheme(theme, name);
}
