// The macro face of STrevelKbLeftView.
#include "models/trevel/STrevelKbLeftView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "kit/Hud.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

namespace {

constexpr auto kTrevelMacroStore = MacroDeviceType::SNorrowPavlinKb;
constexpr int kMacroPanelAccessoryRecordSize = 64;

} // namespace

void STrevelKbLeftView::reloadMacroList() { macroTb->reloadMacros(kTrevelMacroStore); }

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
    if (m_macroGeneration)
        return; // one transfer at a time
    SNorrowKBDataManager *keyboard = data();
    SNorrowKBMacroManager *manager = macros();
    if (!keyboard || !keyboard->isConnected() || !manager)
        return tell(noKeyboardText());
    const int generation = ++m_generations;
    m_macroGeneration = generation;
    QPointer<STrevelKbLeftView> self(this);
    m_macroWatch = m_hub->scheduler()->schedule(macroTransferTimeoutMs, [self, generation] {
        if (self)
            self->macroTransferEnded(generation, false);
    }, this);
    const auto done = [self, generation](bool ok) {
        if (self)
            self->macroTransferEnded(generation, ok);
    };
    const bool accessory = std::get<0>(KSaveKeyData::shared().quorlKeyInfo);
    const int slot = std::get<1>(KSaveKeyData::shared().quorlKeyInfo);
    QPointer<SNorrowKBDataManager> hubData(keyboard);
    QPointer<SNorrowKBMacroManager> macroManager(manager);
    // Key reports off first; the transfer goes on whatever that answer.
    keyboard->switchKeyReports(true, [self, hubData, macroManager, macro, kind, accessory, slot, generation,
                                      done](bool) {
        if (!self || self->m_macroGeneration != generation || !macroManager)
            return done(false);
        switch (kind) {
        case MacroTransfer::Unbind:
            macroManager->performMacroOperation(macro, MacroOperation::unbind, QString(), done);
            return;
        case MacroTransfer::Delete:
            macroManager->performMacroOperation(macro, MacroOperation::remove, QString(), [macro, done](bool ok) {
                if (ok)
                    MacroDataManager::shared().removeMacro(macro, kTrevelMacroStore);
                done(ok);
            });
            return;
        case MacroTransfer::Bind:
            break;
        }
        // A macro bound elsewhere keeps its slot: it goes by its name.
        const QString name = macro.isOpen ? macro.name : QString();
        macroManager->performMacroOperation(macro, MacroOperation::save, name, [hubData, accessory, slot,
                                                                                 done](bool ok) {
            if (!ok || !accessory || !hubData)
                return done(ok);
            // An accessory key's binding counts once its slot is flagged.
            hubData->writeMacroFlag(true, quint32(kMacroPanelAccessoryRecordSize * slot), done);
        });
    });
}

void STrevelKbLeftView::macroTransferEnded(int generation, bool ok)
{
    if (m_macroGeneration != generation)
        return; // a late end of a transfer already ended
    m_macroGeneration.reset();
    cancelWatch(m_macroWatch);
    reloadMacroList();
    switchKeyReportsOn();
    if (!ok)
        tell(macroTransferFailedText());
}
