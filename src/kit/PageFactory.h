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
// Keeps `registration` (a page's own registerPage) for the first request,
// with the registrations above; never replaced. A family's static
// registration stores a pointer this way and runs none of the page's code
// at start. True (for static registration).
bool registerPageOnFirstRequest(void (*registration)());
bool isRegistered(const QString &pageClass);
// A new page, never null.
BaseVC *create(const QString &pageClass);

// Every page class the shell opens or that opens another.
QStringList knownPageClasses();

} // namespace PageFactory
