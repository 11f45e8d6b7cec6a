#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class BaseVC;
class QWidget;

// Creates pages by their class name. Device families register their pages
// here; a name without a registered page gives a placeholder page that says
// the page is not available yet.
namespace PageFactory {

using Creator = std::function<BaseVC *()>;

void registerPage(const QString &pageClass, Creator creator);
// Runs `registrations` (calls of registerPage) on the first request for a
// page, a creation or a lookup, rather than now: the program registers the
// families' pages this way, so that their code is not touched at start
// for pages nobody opens yet. A later call replaces registrations still
// waiting.
void registerOnFirstRequest(std::function<void()> registrations);
bool isRegistered(const QString &pageClass);
// A new page, never null.
BaseVC *create(const QString &pageClass);

// Every page class the shell opens or that opens another.
QStringList knownPageClasses();

} // namespace PageFactory
