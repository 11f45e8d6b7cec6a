#pragma once

#include <QSettings>
#include <memory>

// The program's user defaults: QSettings of organisation "Kestrune",
// application "Tallowin". Tests call useTemporaryLocation() first so they
// never touch the user's own settings.
namespace Settings {

std::unique_ptr<QSettings> open();
void useTemporaryLocation(const QString &dir);

} // namespace Settings
