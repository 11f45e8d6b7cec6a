#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// The interface language the user chose.
enum class LanguageType { Chinese, English, Default };

QString languageTypeRaw(LanguageType type);
// Only an exact raw value converts back.
std::optional<LanguageType> languageTypeFromRaw(const QString &raw);

// Keeps the language choice in the settings ("LanguageInfo": "Chinese" or
// "English"; absent means follow the system), resolves "follow the system"
// to one of the two languages, and switches the Localizer, whose
// languageChanged signal makes every window and page relabel itself.
class LanguageManager
{
public:
    static LanguageManager &shared();

    static inline const QString kLanguageInfo = QStringLiteral("LanguageInfo");
    static inline const QString kHasLaunchedBefore = QStringLiteral("HasLaunchedBefore");

    // On the first launch of an installation any stored choice is dropped,
    // so a fresh installation follows the system language. The check only
    // reads: from it on currentLanguage() follows the system, and what it
    // decided (the choice dropped, the launch noted) is written by
    // storeFirstLaunch(), which the start-up calls once the window is
    // shown, so that the first window waits for no write to disk.
    void firstLaunchCheck();
    // Writes what firstLaunchCheck() decided, in one write; nothing when
    // it decided nothing or it has been written.
    void storeFirstLaunch();
    // Chinese or English, never Default.
    LanguageType currentLanguage() const;
    // Stores the choice and switches the interface language.
    void setLanguage(LanguageType type);
    LanguageType systemLanguage() const;

    // "zh-Hans" for Chinese, "en" otherwise.
    static QString languageCode(LanguageType resolved);

    // The user's preferred languages (first first); tests replace them.
    QStringList preferredLanguages() const;
    void setPreferredLanguagesForTesting(std::optional<QStringList> languages) { m_preferred = std::move(languages); }

private:
    LanguageManager() = default;
    std::optional<QStringList> m_preferred;
    bool m_firstLaunchPending = false;
};

// The one other user switch kept here: whether firmware lists include test
// (beta) firmware. Never set reads false.
namespace UserSettings {
inline const QString boolKey = QStringLiteral("isOpenGetTestFirmware");
bool isOpenGetTestFirmware();
void setOpenGetTestFirmware(bool on);
} // namespace UserSettings
