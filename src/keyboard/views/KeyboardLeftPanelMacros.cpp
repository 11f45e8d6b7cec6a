// The macro list panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"
#include "keyboard/views/KeyboardMacroRun.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "device/ChunkedTransfer.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardMacroListManager.h"
#include "keyboard/views/KeyboardMacroSort.h"
#include "keyboard/views/KeyPanelRules.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "macro/MacroDataManager.h"
#include "macro/MacroTableView.h"
#include "platform/Localizer.h"

#include <QLabel>

namespace {

bool boundToSelectedKey(const MacroDataModel &m)
{
    return KeyboardMacroSort::isBoundToSelectedKey(m, KData::shared().keyCode);
}

bool selectedKeyHasMacro()
{
    return KeyboardMacroSort::keyHasMacro(KSaveKeyData::shared().currentPavlinKbConfig, KData::shared().keyCode);
}

// A binding change the keyboard did not take: the edited profile's entry of
// `keyCode` (changed as the binding went out) takes again what the
// keyboard's own profile holds, which changes only on an acknowledgement.
void putBackKeyEntry(qint64 keyCode)
{
    KSaveKeyData &d = KSaveKeyData::shared();
    if (!d.isNeedSync)
        return;
    for (KeyboardMapping &e : d.currentPavlinKbConfig.keyboardMappings) {
        if (qint64(e.keyCode) != keyCode)
            continue;
        for (const KeyboardMapping &held : d.pavlinKbConfig.keyboardMappings)
            if (held.keyCode == e.keyCode) {
                e.mapping = held.mapping;
                e.mappingType = held.mappingType;
            }
    }
}

} // namespace

void KeyboardLeftPanel::buildMacroPanel()
{
    KeyPanelRules::showMacroControls(titleLb, createBtn);
    macroTb->isMacroBound = boundToSelectedKey;
    macroTb->show();
    reloadMacroList();
}

void KeyboardLeftPanel::reloadMacroList() { macroTb->reloadMacros(MacroDeviceType::PavlinKb); }

QList<MacroDataModel> KeyboardLeftPanel::sortedMacros() const
{
    return KeyboardMacroSort::boundFirst(MacroDataManager::shared().macros(MacroDeviceType::PavlinKb),
                                         boundToSelectedKey);
}

void KeyboardLeftPanel::handleMacroRowClick(bool mainArea, int row, double scrollOffset)
{
    KeyPanelRules::macroRowClicked(mainArea, row, [&] { showMacroMenu(row, scrollOffset); });
}

void KeyboardLeftPanel::showMacroMenu(int row, double scrollOffset)
{
    if (!m_pop)
        return;
    QWidget *host = window();
    const QPoint listTopRight = macroTb->mapTo(host, QPoint(macroTb->width(), 0));
    KeyPanelRules::showMacroMenu(m_pop, host,
                                 {listTopRight.x() + 5, listTopRight.y() + int(row * macroMenuRowPitch - scrollOffset)},
                                 selectedKeyHasMacro(), row);
}

void KeyboardLeftPanel::handleMacroAction(int index, int action)
{
    const QList<MacroDataModel> macros = sortedMacros();
    if (index < 0 || index >= macros.size())
        return;
    const MacroDataModel macro = macros.at(index);
    switch (action) {
    case 0:
        startMacroTransfer(macro, selectedKeyHasMacro() ? MacroTransferKind::Unbind : MacroTransferKind::Bind);
        return;
    case 1:
        KeyboardCallbacks::call(KeyboardCallbacks::macroEditorHandler, false, index, true);
        return;
    case 2: {
        if (const auto error = KeyPanelRules::storeMacroCopy(macro, MacroDeviceType::PavlinKb, false)) {
            tell(*error);
            return;
        }
        reloadMacroList();
        return;
    }
    case 3: {
        QPointer<KeyboardLeftPanel> self(this);
        showDeleteAlert([self, macro](bool confirmed) {
            if (!self || !confirmed)
                return;
            self->startMacroTransfer(macro, MacroTransferKind::Delete);
        });
        return;
    }
    default:
        return;
    }
}

void KeyboardLeftPanel::startMacroTransfer(const MacroDataModel &macro, MacroTransferKind kind)
{
    if (!keyboardDevice()) {
        tell(noKeyboardText());
        return;
    }
    // For the key selected and the keyboard shown now, once the page knows
    // the macros the keyboard's keys run.
    const int key = KData::shared().keyCode;
    const KeyboardTarget keyboard = KeyboardTarget::connectedOn(m_hub);
    if (!afterMacrosKnown)
        return runMacroTransfer(macro, kind, key, keyboard);
    QPointer<KeyboardLeftPanel> self(this);
    afterMacrosKnown([self, macro, kind, key, keyboard] {
        if (self)
            self->runMacroTransfer(macro, kind, key, keyboard);
    });
}

void KeyboardLeftPanel::runMacroTransfer(const MacroDataModel &macro, MacroTransferKind kind, int key,
                                         const KeyboardTarget &keyboard)
{
    KeyboardMacroListManager *manager = KeyboardMacroListManager::shared();
    KeyboardMacroRun *run = KeyboardMacroRun::of(m_hub);
    if (!manager || !run) {
        tell(macroTransferFailedText());
        return;
    }
    // The operation, its wait with key reports off and the switch back are
    // the hub's: leaving the page meanwhile drops none of them, and one
    // asked for while another is out goes out after it.
    // The operation is for the key selected now, whatever is selected (or
    // whether the page is still there) when it starts.
    // So is the keyboard: the one shown then, wherever the carousel turns
    // before the operation's turn comes.
    const auto operation = [manager, kind, keyboard, macro, key](const KeyboardMacroListManager::Completion &done) {
        switch (kind) {
        case MacroTransferKind::Bind:
            manager->enableMacro(keyboard, macro, key, done);
            break;
        case MacroTransferKind::Unbind:
            manager->removeMacroBinding(keyboard, macro, key, done);
            break;
        case MacroTransferKind::Delete:
            manager->deleteMacro(keyboard, macro, key, done);
            break;
        }
    };
    const bool delete_ = kind == MacroTransferKind::Delete;
    ++m_macroTransfers;
    const bool started =
        run->run(keyboard, operation, !delete_, macroStartDelayMs, macroTransferTimeoutMs, this,
                 [this, key](bool ok, const QString &error) { macroTransferEnded(key, ok, error); });
    if (!started) {
        --m_macroTransfers;
        tell(macroTransferFailedText());
        return;
    }
    if (delete_) {
        reloadMacroList();
        return;
    }
    if (kind == MacroTransferKind::Bind)
        m_hub->scheduler()->schedule(KeyboardEnableCheck::holdOffMs, [this, keyboard] { enableCheck->schedule(keyboard); },
                                     this);
}

void KeyboardLeftPanel::macroTransferEnded(qint64 key, bool ok, const QString &error)
{
    --m_macroTransfers;
    if (!ok) {
        // The binding was changed on screen as it was sent: a refusal puts
        // back what the keyboard holds for that key.
        putBackKeyEntry(key);
        KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    }
    reloadMacroList();
    if (!ok) {
        const QString text = L(macroTransferFailedText()) + QStringLiteral(": ") + L(error);
        Hud::shared()->showToast(text, window());
        emit userTold(text);
    }
}

