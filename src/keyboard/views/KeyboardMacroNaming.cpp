#include "keyboard/views/KeyboardMacroNaming.h"

#include "macro/MacroDataManager.h"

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

} // namespace KeyboardMacroNaming
