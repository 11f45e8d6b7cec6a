#include "models/trevel/STrevelKbLeftView.h"

#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "kit/Hud.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBMacroUnknown.h"
#include "platform/Localizer.h"

STrevelKbLeftView::STrevelKbLeftView(DeviceHub *hub, QWidget *parent)
    : KeyboardKeyPanel(hub,
                       {MacroDeviceType::SNorrowPavlinKb, &SNorrowKbMacroTableView::sortedMacros,
                        &SNorrowKbMacroTableView::isBoundToSelectedKey, &KeyType::categoryList},
                       parent)
    , macroTb(new SNorrowKbMacroTableView(this))
    , m_keyboard(std::make_shared<KeyboardTarget>())
{
    setObjectName(QStringLiteral("STrevelKbLeftView"));
    finishBuilding(macroTb);
    m_macroUnknown = std::make_unique<SNorrowKBMacroUnknown>(
        this, SNorrowKBMacroUnknown::Panel{
                  .macros =
                      [this]() -> SNorrowKBMacroManager * {
                          SNorrowKBDataManager *d = data();
                          return d && d->isConnected() ? SNorrowKBMacroManager::existing(d) : nullptr;
                      },
                  .onMacroTab = [this] { return functionType == FunctionType::macro; },
                  .tell = [this](const QString &key) { tell(key); },
                  .reload =
                      [this] {
                          reloadMacroList();
                          KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
                      },
                  .counted = [this](int delta) { m_macrosOut = qMax(0, m_macrosOut + delta); },
              });
}

STrevelKbLeftView::~STrevelKbLeftView() = default;

SNorrowKBDataManager *STrevelKbLeftView::data() const { return SNorrowKBDataManager::of(m_hub); }

void STrevelKbLeftView::openFor(const KeyboardTarget &target)
{
    if (target.isTaken())
        *m_keyboard = target;
}

PavlinKBDevice *STrevelKbLeftView::ownKeyboard() const
{
    if (!m_keyboard->isTaken())
        *m_keyboard = KeyboardTarget::connectedOn(m_hub ? m_hub.data() : DeviceHub::shared());
    return m_keyboard->device();
}

void STrevelKbLeftView::onOwnKeyboard(const std::function<void()> &work) const
{
    SNorrowKBDataManager *d = data();
    if (!d)
        return work();
    ownKeyboard();
    d->onKeyboard(*m_keyboard, work);
}

SNorrowKBMacroManager *STrevelKbLeftView::macros() const { return SNorrowKBMacroManager::of(data()); }

void STrevelKbLeftView::switchKeyReportsOn()
{
    // Written without a waiter: the switch never ends another flow's wait.
    onOwnKeyboard([this] {
        if (SNorrowKBDataManager *d = data(); d && d->isConnected())
            d->send(sNorrowPacket(0x08, 1));
    });
}

