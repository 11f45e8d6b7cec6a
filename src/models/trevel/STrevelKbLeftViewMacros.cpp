// The macro face of STrevelKbLeftView.
#include "models/trevel/STrevelKbLeftView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "kit/Hud.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBMacroUnknown.h"
#include "platform/Localizer.h"

namespace {

constexpr auto kTrevelMacroStore = MacroDeviceType::SNorrowPavlinKb;
constexpr int kMacroPanelAccessoryRecordSize = 64;

} // namespace

void STrevelKbLeftView::reloadMacroList()
{
    macroTb->reloadMacros(kTrevelMacroStore);
    refreshMacroNote();
}

void STrevelKbLeftView::refreshMacroNote()
{
    if (m_macroUnknown)
        m_macroUnknown->refresh();
}

bool STrevelKbLeftView::areMacrosUnknown() const { return m_macroUnknown && m_macroUnknown->unknown(); }

bool STrevelKbLeftView::mayWriteMacros() { return !m_macroUnknown || m_macroUnknown->mayWrite(); }


QList<MacroDataModel> STrevelKbLeftView::sortedMacros() { return SNorrowKbMacroTableView::sortedMacros(); }

void STrevelKbLeftView::toggleMacroBinding(const MacroDataModel &macro)
{
    startMacroTransfer(macro, SNorrowKbMacroTableView::isBoundToSelectedKey(macro) ? MacroTransfer::Unbind
                                                                                 : MacroTransfer::Bind);
}

void STrevelKbLeftView::deleteMacroAt(int index)
{
    QPointer<STrevelKbLeftView> self(this);
    showDeleteAlert([self, index](bool confirmed) {
        if (!self || !confirmed)
            return;
        // The macro as the list holds it now.
        const QList<MacroDataModel> now = sortedMacros();
        if (index >= now.size())
            return;
        const MacroDataModel m = now.at(index);
        if (m.isOpen)
            return self->startMacroTransfer(m, MacroTransfer::Delete);
        // Not on the keyboard: the keyboard need not be told.
        MacroDataManager::shared().removeMacro(m, kTrevelMacroStore);
        self->reloadMacroList();
    });
}

void STrevelKbLeftView::startMacroTransfer(const MacroDataModel &macro, MacroTransfer kind)
{
    QPointer<STrevelKbLeftView> self(this);
    // What an operation that ended unknown left is read first: nothing is
    // written over it until that read succeeded.
    if (areMacrosUnknown())
        return m_macroUnknown->whenKnown([self, macro, kind] {
            if (self)
                self->startMacroTransfer(macro, kind);
        });
    // A binding takes a free slot, and an unbinding or a delete changes what
    // the keyboard's keys run: each goes only over the macros the page read.
    if (!afterMacrosKnown)
        return runMacroTransfer(macro, kind);
    afterMacrosKnown([self, macro, kind] {
        if (self)
            self->runMacroTransfer(macro, kind);
    });
}

void STrevelKbLeftView::runMacroTransfer(const MacroDataModel &macro, MacroTransfer kind)
{
    // The operation is the page's keyboard's (its own macro manager's),
    // whichever keyboard is shown now or when it goes out.
    SNorrowKBDataManager *keyboard = data();
    SNorrowKBMacroManager *manager = nullptr;
    onOwnKeyboard([&] {
        if (keyboard && keyboard->isConnected())
            manager = macros();
    });
    if (!manager)
        return tell(noKeyboardText());
    const bool accessory = std::get<0>(KSaveKeyData::shared().quorlKeyInfo);
    const int slot = std::get<1>(KSaveKeyData::shared().quorlKeyInfo);
    QPointer<SNorrowKBDataManager> hub(keyboard);
    const KeyboardTarget target = *m_keyboard;
    MacroOperation operation = MacroOperation::save;
    QString name;
    SNorrowKBMacroManager::Then then;
    switch (kind) {
    case MacroTransfer::Unbind:
        operation = MacroOperation::unbind;
        break;
    case MacroTransfer::Delete:
        operation = MacroOperation::remove;
        then = [macro](std::function<void(bool)> done) {
            MacroDataManager::shared().removeMacro(macro, kTrevelMacroStore);
            done(true);
        };
        break;
    case MacroTransfer::Bind:
        // A macro bound elsewhere keeps its slot: it goes by its name.
        name = macro.isOpen ? macro.name : QString();
        // An accessory key's binding counts once its slot is flagged.
        if (accessory)
            then = [hub, target, slot](std::function<void(bool)> done) {
                if (!hub)
                    return done(false);
                hub->onKeyboard(target, [&] {
                    hub->writeMacroFlag(true, quint32(kMacroPanelAccessoryRecordSize * slot), done);
                });
            };
        break;
    }
    ++m_macrosOut;
    // The operation is the keyboard's (its macro manager's): key reports
    // off, the operation, back on however it ended; it runs to its end
    // after the panel went too, on the key selected now, and one asked for
    // while another is out goes out after it. The keyboard's profile page
    // reads the keyboard only once it has ended.
    manager->runUserOperation(macro, operation, name, SNorrowKBMacroManager::selectedKey(), std::move(then), this,
                              [this](MacroEnd end, bool limited) { macroTransferEnded(end, limited); });
}

void STrevelKbLeftView::macroTransferEnded(MacroEnd end, bool limited)
{
    if (m_macrosOut > 0)
        --m_macrosOut;
    reloadMacroList();
    m_macroUnknown->tellEnd(end, limited ? SNorrowKBMacroManager::macroLimitText() : macroTransferFailedText());
}
