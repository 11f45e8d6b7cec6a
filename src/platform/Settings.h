#pragma once

#include <QSettings>
#include <memory>

// The program's user defaults: QSettings of organisation "Kestrune",
// application "Tallowin". Tests call useTemporaryLocation() first so they
// never touch the user's own settings.
namespace Settings {

std::unique_ptr<QSettings> open();
void useTemporaryLocation(const QString &dir);

// Whether `value` is a stored yes/no as this program writes it.
bool isStoredBool(const QVariant &value);

// Finds the stored values that do not decode (a serialized value the
// settings cannot read, or a yes/no key holding something else) and keeps
// each aside: its raw text is copied under "<key>.unreadable" (once; an
// earlier copy is never replaced). Returns the keys found, for the user to
// be told. Called at start-up before anything writes the settings, which
// would replace the undecodable values.
QStringList keepUnreadableAside();

} // namespace Settings
