/*
 * Keeps at most one translator for Qt's own strings installed in the application and swaps it when
 * the Localizer changes language. followLanguage applies the current language at once and then
 * connects the language signal to apply, which removes and deletes the old translator before it
 * loads the next.
 */
#include "app/QtTranslations.h"

#include "platform/Localizer.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace QtTranslations {
namespace {

QTranslator *&installed()
{
    static QTranslator *translator = nullptr;
    return translator;
}

void apply(const QString &language)
{
    if (QTranslator *old = installed()) {
        QCoreApplication::removeTranslator(old);
        delete old;
        installed() = nullptr;
    }
    const QString file = qtbaseFileFor(language);
    if (file.isEmpty())
        return;
    auto *translator = new QTranslator;
    if (!translator->load(file, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed() = translator;
}

} // namespace

QString qtbaseFileFor(const QString &language)
{
    return language == QLatin1String("zh-Hans") ? QStringLiteral("qtbase_zh_CN") : QString();
}

void followLanguage()
{
    // Later calls apply the language again but must not connect again, or each switch would run
    // apply twice.
    static bool following = false;
    apply(Localizer::instance()->language());
    if (following)
        return;
    following = true;
    QObject::connect(Localizer::instance(), &Localizer::languageChanged, QCoreApplication::instance(), &apply);
}

} // namespace QtTranslations
