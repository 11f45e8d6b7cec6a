/*
 * Asks the keyboard for live key reports once per grid: the first show starts a timer, and the
 * keyboard's state when it fires decides whether the request goes out.
 */
#include "models/snorrow/SNorrowKBLightKBDownView.h"

#include "device/DeviceHub.h"
#include "keyboard/KeyboardRecords.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "platform/Scheduler.h"

SNorrowKBLightKBDownView::SNorrowKBLightKBDownView(DeviceHub *hub, QWidget *parent, const SNorrowKBPages &pages)
    : LightKeyGrid(pages.layout, LEDCustomTheme::colourKeyCount(pages.lightEdition), parent)
    , m_hub(hub ? hub : DeviceHub::shared())
    , m_pages(pages.openedOn(hub))
{
    setObjectName(QStringLiteral("SNorrowKBLightKBDownView"));
}

void SNorrowKBLightKBDownView::showEvent(QShowEvent *event)
{
    LightKeyGrid::showEvent(event);
    // The flag is never reset, so hiding the grid and showing it again schedules nothing more.
    if (std::exchange(m_scheduled, true))
        return;
    QPointer<SNorrowKBLightKBDownView> self(this);
    Scheduler::instance()->schedule(reportsOnDelayMs, [self] {
        if (self)
            self->switchReportsOn();
    }, this);
}

void SNorrowKBLightKBDownView::switchReportsOn()
{
    // The page's keyboard's reports, whichever is shown now.
    SNorrowKBDataManager *data = m_pages.dataOf(m_hub);
    m_pages.onKeyboard(data, [&] {
        if (!data || !data->isConnected() || (isBusy && isBusy()) || data->isBlockBusy()
            || data->isWaiting(SNorrowKBDataManager::Reply::KeyReports))
            return;
        // The first argument is the off state, so false turns the reports on.
        data->switchKeyReports(false, {});
    });
}
