#include "keyboard/views/KeyboardMacroNaming.h"

#include "macro/MacroDataManager.h"

#include <QPointer>

namespace KeyboardMacroNaming {

QStringList storedNames(MacroDeviceType kind)
{
    QStringList names;
    for (const MacroDataModel &m : MacroDataManager::shared().macros(kind))
        names.append(m.name);
    return names;
}

void open(QWidget *page, CreateNewConfigView *&dialog, bool rename, const QString &name, MacroDeviceType kind,
          std::function<void(const QString &name, CreateConfigType type)> result)
{
    if (!dialog)
        dialog = new CreateNewConfigView;
    dialog->setParent(page);
    dialog->setGeometry(page->rect());
    dialog->setType(rename ? CreateConfigType::reNameMacro : CreateConfigType::Macro);
    dialog->str = name;
    dialog->inputTf->setText(name);
    dialog->names = storedNames(kind);
    dialog->resultHandle = std::move(result);
    dialog->show();
    dialog->raise();
}

void routeAction(const QList<MacroDataModel> &macros, bool create, int index, bool rename,
                 const MacroActionRoutes &routes)
{
    const bool inList = index >= 0 && index < macros.size();
    if (rename) {
        if (inList && routes.rename)
            routes.rename(macros.at(index).name);
        return;
    }
    if (create) {
        if (routes.create)
            routes.create();
        return;
    }
    if (inList && routes.edit)
        routes.edit(macros.at(index));
}

void close(QWidget *page, CreateNewConfigView *dialog)
{
    if (!isOpen(page, dialog))
        return;
    dialog->hide();
    dialog->setParent(nullptr);
}

void openOnPage(QWidget *page, CreateNewConfigView *&dialog, bool rename, const QString &name, MacroDeviceType kind,
                std::function<void(const QString &given, bool rename)> answered)
{
    QPointer<QWidget> alive(page);
    CreateNewConfigView **kept = &dialog;
    open(page, dialog, rename, name, kind, [alive, kept, answered](const QString &given, CreateConfigType type) {
        if (!alive || (type != CreateConfigType::reNameMacro && type != CreateConfigType::Macro))
            return;
        // The dialog goes first: what follows may hide the page's content.
        close(alive, *kept);
        answered(given, type == CreateConfigType::reNameMacro);
    });
}

} // namespace KeyboardMacroNaming
