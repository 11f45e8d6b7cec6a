#pragma once

#include <QString>

// Qt's own texts (the standard dialog buttons "OK", "Cancel", the file
// dialog) follow the program's language: Qt's translations of the language
// the Localizer switches to are loaded from Qt's translations folder, and
// unloaded again for English. Follows every later switch once called.
namespace QtTranslations {
void followLanguage();
// The Qt translation file name stem for a Localizer language ("zh-Hans" ->
// "qtbase_zh_CN"); empty for English.
QString qtbaseFileFor(const QString &language);
} // namespace QtTranslations
