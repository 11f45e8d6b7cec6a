#include "keyboard/views/KeyboardMacroNaming.h"

#include "kit/CreateNewConfigView.h"

#include <QLineEdit>
#include <QPointer>

namespace KeyboardMacroNaming {

void open(CreateNewConfigView *&dialog, QWidget *page, bool rename, const QString &name, const QStringList &names,
          std::function<void(const QString &given, bool rename)> result)
{
    if (!dialog)
        dialog = new CreateNewConfigView;
    dialog->setParent(page);
    dialog->setGeometry(page->rect());
    dialog->setType(rename ? CreateConfigType::reNameMacro : CreateConfigType::Macro);
    dialog->str = name;
    dialog->inputTf->setText(name);
    dialog->names = names;
    QPointer<QWidget> host(page);
    QPointer<CreateNewConfigView> self(dialog);
    dialog->resultHandle = [host, self, result = std::move(result)](const QString &given, CreateConfigType type) {
        if (!host || (type != CreateConfigType::reNameMacro && type != CreateConfigType::Macro))
            return;
        // The dialog goes first: what follows may hide the page's content.
        close(self, host);
        if (result)
            result(given, type == CreateConfigType::reNameMacro);
    };
    dialog->show();
    dialog->raise();
}

void close(CreateNewConfigView *dialog, QWidget *page)
{
    if (!dialog || dialog->parent() != page)
        return;
    dialog->hide();
    dialog->setParent(nullptr);
}

MacroDataModel newMacro(const QString &name)
{
    MacroDataModel created;
    created.name = name;
    created.timeGap = QStringLiteral("30");
    created.countForloop = QStringLiteral("1");
    created.doCountType = MacroExecuteEnum::single;
    return created;
}

} // namespace KeyboardMacroNaming
