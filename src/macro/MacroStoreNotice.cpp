/*
 * Shows a toast when MacroListStore reports a stored entry it could not read, worded by whether a
 * copy was kept and whether the key belongs to a profile or a macro. Reports emitted before
 * install() are not shown, so it has to run before the lists are read.
 */
#include "macro/MacroStoreNotice.h"

#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "macro/MacroListStore.h"
#include "macro/ProfileStore.h"
#include "platform/Localizer.h"

void MacroStoreNotice::install()
{
    // Lasts for the whole process. Without it each further call would connect again and one report
    // would show several toasts.
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // With the Hud as context object, the connection ends when the Hud is destroyed.
    QObject::connect(MacroListStore::instance(), &MacroListStore::unreadableListSetAside, Hud::shared(),
                     [](const QString &key, const QString &, const QString &) {
                         Hud::shared()->showToast(L(ProfileStoreKeys::isProfileKey(key)
                                                        ? QStringLiteral("已保存的配置无法读取，已另存备份")
                                                        : QStringLiteral("已保存的宏无法读取，已另存备份")),
                                                  topContentView(), 3.0);
                     });
    QObject::connect(MacroListStore::instance(), &MacroListStore::unreadableListNotKeptAside, Hud::shared(),
                     [](const QString &key, const QString &) {
                         Hud::shared()->showToast(L(ProfileStoreKeys::isProfileKey(key)
                                                        ? QStringLiteral("已保存的配置无法读取，也无法备份；未作改动")
                                                        : QStringLiteral("已保存的宏无法读取，也无法备份；未作改动")),
                                                  topContentView(), 3.0);
                     });
}
