// The macro list panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"
#include "device/KeyboardHeld.h"
#include "keyboard/views/KeyboardMacroRun.h"
#include "gamepad/views/UnknownValueNote.h"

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
void putBackKeyEntry(DeviceHub *hub, qint64 keyCode)
{
    KSaveKeyData &d = KSaveKeyData::shared();
    if (!d.isNeedSync)
        return;
    const KeyboardMappingInfo &read = KeyboardHeld::shownProfile(hub);
    for (KeyboardMapping &e : d.currentPavlinKbConfig.keyboardMappings) {
        if (qint64(e.keyCode) != keyCode)
            continue;
        for (const KeyboardMapping &held : read.keyboardMappings)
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
    m_macroNote->refresh();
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
    QPointer<KeyboardLeftPanel> self(this);
    const auto run = [self, macro, kind, key, keyboard] {
        if (!self)
            return;
        if (!self->afterMacrosKnown)
            return self->runMacroTransfer(macro, kind, key, keyboard);
        self->afterMacrosKnown([self, macro, kind, key, keyboard] {
            if (self)
                self->runMacroTransfer(macro, kind, key, keyboard);
        });
    };
    // What a transfer that ended unknown left is read first: nothing is
    // written over it until that read succeeded.
    if (!m_macroUnknown)
        return run();
    readMacrosAgain([run](bool known) {
        if (known)
            run();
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
                 [this, macro, kind, key, keyboard](bool ok, const QString &error) {
                     macroTransferEnded(macro, kind, key, keyboard, ok, error);
                 });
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

void KeyboardLeftPanel::macroTransferEnded(const MacroDataModel &macro, MacroTransferKind kind, int key,
                                           const KeyboardTarget &keyboard, bool ok, const QString &error)
{
    --m_macroTransfers;
    const bool unknown = !ok && error == KeyboardMacroListManager::unknownText();
    if (!ok) {
        // The binding was changed on screen as it was sent: a refusal puts
        // back what the keyboard holds for that key (as read back after a
        // transfer left unanswered), an outcome not known what it held
        // before.
        putBackKeyEntry(m_hub, key);
        KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    }
    if (unknown)
        m_macroUnknown = UnknownMacroTransfer{macro, kind, key, keyboard};
    setMacrosUnknown(m_macroUnknown.has_value());
    reloadMacroList();
    if (!ok) {
        const QString text = unknown ? L(error) : L(macroTransferFailedText()) + QStringLiteral(": ") + L(error);
        Hud::shared()->showToast(text, window());
        emit userTold(text);
    }
}

void KeyboardLeftPanel::readMacrosAgain(const std::function<void(bool known)> &ended)
{
    KeyboardMacroListManager *manager = KeyboardMacroListManager::shared();
    KeyboardMacroRun *run = KeyboardMacroRun::of(m_hub);
    if (!m_macroUnknown)
        return ended(true);
    if (!manager || !run) {
        tell(KeyboardMacroListManager::unknownText());
        return ended(false);
    }
    const UnknownMacroTransfer u = *m_macroUnknown;
    using Transfer = KeyboardMacroListManager::Transfer;
    const Transfer transfer = u.kind == MacroTransferKind::Bind     ? Transfer::Bind
                              : u.kind == MacroTransferKind::Unbind ? Transfer::Unbind
                                                                    : Transfer::Delete;
    const auto operation = [manager, u, transfer](const KeyboardMacroListManager::Completion &done) {
        manager->readBack(u.keyboard, u.macro, u.key, transfer, done);
    };
    QPointer<KeyboardLeftPanel> self(this);
    const bool started = run->run(
        u.keyboard, operation, true, macroStartDelayMs, macroTransferTimeoutMs, this,
        [self, key = u.key, ended](bool ok, const QString &error) {
            if (!self)
                return;
            // Held or not, the keyboard answered: the key's entry is what it
            // holds. Only another silence leaves it unknown.
            const bool known = ok || error == KeyboardMacroListManager::notTakenText();
            if (known) {
                self->m_macroUnknown.reset();
                putBackKeyEntry(self->m_hub, key);
                KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
                self->reloadMacroList();
            } else {
                self->tell(KeyboardMacroListManager::unknownText());
            }
            self->setMacrosUnknown(self->m_macroUnknown.has_value());
            ended(known);
        });
    if (!started) {
        tell(KeyboardMacroListManager::unknownText());
        ended(false);
    }
}

void KeyboardLeftPanel::setMacrosUnknown(bool unknown)
{
    if (!unknown)
        m_macroUnknown.reset();
    if (m_macroNote)
        m_macroNote->refresh();
}
