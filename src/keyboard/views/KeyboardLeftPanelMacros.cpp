// The macro list panel of KeyboardLeftPanel.
#include "keyboard/views/KeyboardLeftPanel.h"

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
    if (m_macroTransfer)
        return; // one transfer at a time
    if (!keyboardDevice()) {
        tell(noKeyboardText());
        return;
    }
    if (!KeyboardMacroListManager::shared()) {
        tell(macroTransferFailedText());
        return;
    }
    const int generation = ++m_macroGeneration;
    m_macroTransfer = generation;
    m_macroKey = KData::shared().keyCode;
    m_macroReportsOff = kind != MacroTransferKind::Delete;
    Scheduler *scheduler = m_hub->scheduler();
    QPointer<KeyboardLeftPanel> self(this);
    const auto done = [self, generation](bool ok, const QString &error) {
        if (self)
            self->macroTransferEnded(generation, ok, error);
    };
    const auto start = [self, generation, kind, macro, done] {
        if (!self || self->m_macroTransfer != generation)
            return;
        KeyboardMacroListManager *manager = KeyboardMacroListManager::shared();
        if (!manager) {
            self->macroTransferEnded(generation, false, macroTransferFailedText());
            return;
        }
        switch (kind) {
        case MacroTransferKind::Bind:
            manager->enableMacro(macro, done);
            break;
        case MacroTransferKind::Unbind:
            manager->removeMacroBinding(macro, done);
            break;
        case MacroTransferKind::Delete:
            manager->deleteMacro(macro, done);
            break;
        }
    };
    m_macroWatch = scheduler->schedule(macroTransferTimeoutMs, [this, generation] {
        m_macroWatch.reset();
        macroTransferEnded(generation, false, ChunkedTransfer::noAnswerText());
    }, this);
    if (kind == MacroTransferKind::Delete) {
        start();
        if (m_macroTransfer == generation)
            reloadMacroList();
        return;
    }
    // Key reports stay off from here until the transfer has ended.
    sendKeyReports(false);
    scheduler->schedule(macroStartDelayMs, start, this);
    if (kind == MacroTransferKind::Bind)
        scheduler->schedule(KeyboardEnableCheck::holdOffMs, [this] { enableCheck->schedule(); }, this);
}

void KeyboardLeftPanel::macroTransferEnded(int generation, bool ok, const QString &error)
{
    if (m_macroTransfer != generation)
        return; // a late answer of a transfer already ended
    m_macroTransfer.reset();
    if (m_macroWatch && m_hub)
        m_hub->scheduler()->cancel(*m_macroWatch);
    m_macroWatch.reset();
    if (!ok) {
        putBackKeyEntry(m_macroKey);
        KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
    }
    reloadMacroList();
    if (m_macroReportsOff)
        sendKeyReports(true);
    m_macroReportsOff = false;
    if (!ok) {
        const QString text = L(macroTransferFailedText()) + QStringLiteral(": ") + L(error);
        Hud::shared()->showToast(text, window());
        emit userTold(text);
    }
}

void KeyboardLeftPanel::sendKeyReports(bool on)
{
    // 2 switches this keyboard's key reports back on.
    if (PavlinKBDevice *device = keyboardDevice())
        device->sendCommand(PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD,
                                                    QByteArray(1, on ? '\2' : '\0'));
}
