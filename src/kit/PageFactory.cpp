#include "kit/PageFactory.h"

#include "kit/PlaceholderPage.h"

#include <QHash>
#include <QList>

#include <utility>

namespace PageFactory {

namespace {
QHash<QString, Creator> &pageRegistry()
{
    static QHash<QString, Creator> r;
    return r;
}

std::function<void()> &waitingRegistrations()
{
    static std::function<void()> w;
    return w;
}

QList<void (*)()> &waitingPageRegistrations()
{
    static QList<void (*)()> w;
    return w;
}

// The page registry, with the registrations still waiting done first.
QHash<QString, Creator> &registeredPages()
{
    for (void (*registration)() : std::exchange(waitingPageRegistrations(), {}))
        registration();
    if (std::function<void()> registrations = std::exchange(waitingRegistrations(), nullptr))
        registrations();
    return pageRegistry();
}
} // namespace

void registerPage(const QString &pageClass, Creator creator)
{
    // Moved in: a copy would run the creator's own code (its copy and
    // destruction), in the family's code, at start.
    pageRegistry().emplace(pageClass, std::move(creator));
}

void registerOnFirstRequest(std::function<void()> registrations)
{
    waitingRegistrations() = std::move(registrations);
}

bool registerPageOnFirstRequest(void (*registration)())
{
    waitingPageRegistrations().append(registration);
    return true;
}

bool isRegistered(const QString &pageClass)
{
    return registeredPages().contains(pageClass);
}

BaseVC *create(const QString &pageClass)
{
    const QHash<QString, Creator> &pages = registeredPages();
    const auto it = pages.constFind(pageClass);
    if (it != pages.constEnd() && *it) {
        if (BaseVC *page = (*it)())
            return page;
    }
    return new PlaceholderPage(pageClass);
}

QStringList knownPageClasses()
{
    return {
        QStringLiteral("RRRRRRVC"), QStringLiteral("ReceiverUpdateOldFuncVC"),
        QStringLiteral("LundenConfigVC"), QStringLiteral("LundenFunctionVC"), QStringLiteral("LundenUpdateVC"),
        QStringLiteral("CorvatConfigVC"), QStringLiteral("CorvatFunctionVC"), QStringLiteral("CorvatUpdateVC"),
        QStringLiteral("SGassinUpdateVC"), QStringLiteral("SGassinConfigVC"), QStringLiteral("SGassinFunctionVC"),
        QStringLiteral("PlinketProFunctionVC"), QStringLiteral("PlinketProSettingVC"),
        QStringLiteral("PlinketProUpdateVC"), QStringLiteral("PlinketXboxConfigVC"),
        QStringLiteral("PlinketXboxFunctionVC"), QStringLiteral("PlinketUpdateVC"),
        QStringLiteral("SNorrowKBUpdateVC"), QStringLiteral("SNorrowKBConfigVC"),
        QStringLiteral("SNorrowKBFunctionVC"), QStringLiteral("SNorrowKBSettingVC"),
        QStringLiteral("SNorrowKBSuperKeyExtenseVC"), QStringLiteral("KeyBoardTrevelConfigVC"),
        QStringLiteral("KeyBoardTrevelFunctionVC"), QStringLiteral("KeyBoardTrevelUpdateVC"),
        QStringLiteral("PavlinConfigVC"), QStringLiteral("PavlinFunctionVC"), QStringLiteral("UKPavlinFunctionVC"),
        QStringLiteral("PavlinUpdateVC"), QStringLiteral("MouseUpdateVC"), QStringLiteral("MouseConfigVC"),
        QStringLiteral("MouseFunctionVC"), QStringLiteral("STamskMouseConfigVC"),
        QStringLiteral("STamskMouseFunctionVC"), QStringLiteral("STamskConfigVC"),
        QStringLiteral("STamskFunctionVC"), QStringLiteral("STamskSettingVC"),
        QStringLiteral("STamskKBSuperKeyExtenseVC"), QStringLiteral("STamskKeyBoardUpdateVC"),
        QStringLiteral("QuessaMouseUpdateVC"), QStringLiteral("QuessaMouseMainVC"),
        QStringLiteral("QuessaMouseMappingVC"), QStringLiteral("OrletUpdateVC"),
        QStringLiteral("SOrletSingleJoyCheckVC"), QStringLiteral("SWendleJoyStickCheckVC"),
        QStringLiteral("SWendleFileManagerVC"), QStringLiteral("SowdenUpdateVC"), QStringLiteral("Tobren2UpdateVC"),
        QStringLiteral("QuessaProUpdateVC"), QStringLiteral("BrindleUpdateVC"), QStringLiteral("HarnelBlueToothVC"),
        QStringLiteral("YorrenVC"), QStringLiteral("IlvanePlusUpdateVC"), QStringLiteral("FenlowUpdateVC"),
    };
}

} // namespace PageFactory
