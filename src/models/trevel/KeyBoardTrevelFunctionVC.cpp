#include "models/trevel/KeyBoardTrevelFunctionVC.h"

#include "kit/ConfigTableView.h"
#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KeyboardTarget.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/KeyTracking.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardPageHosting.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "keyboard/views/STrevelKbDownView.h"
#include "kit/Hud.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowKBPages.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "models/trevel/KeyBoardTrevelConfigManager.h"
#include "models/trevel/STrevelKbLeftView.h"
#include "models/trevel/STrevelKbLightView.h"
#include "models/trevel/STrevelLightEditor.h"
#include "platform/Localizer.h"

#include <QLabel>
#include <QHideEvent>
#include <QWindow>

namespace {

constexpr MacroDeviceType kTrevelStore = MacroDeviceType::SNorrowPavlinKb;

// The SNorrow views of the page speak to the keyboard the panel's page is
// opened for.
SNorrowKBPages pagesOf(const STrevelKbLeftView *panel)
{
    SNorrowKBPages pages = SNorrowKBPages::sNorrow();
    pages.keyboard = panel->keyboard();
    return pages;
}

std::unique_ptr<KeyPictureData> pictureDataOf(const STrevelKbLeftView *panel)
{
    return std::make_unique<SNorrowKeyPictureData>(SNorrowKBDataManager::of(DeviceHub::shared()), pagesOf(panel));
}

} // namespace

KeyBoardTrevelFunctionVC::KeyBoardTrevelFunctionVC(QWidget *parent)
    : KeyboardFunctionPage(&KeyboardTabBar::makeSNorrowTabBar, kTrevelStore, parent)
    , leftView(new STrevelKbLeftView(DeviceHub::shared(), this))
    , dwonView(new STrevelKbDownView(pictureDataOf(leftView), this))
    , macroCreateView(new SNorrowMacroCreateView(nullptr, pagesOf(leftView)))
    , lightView(new STrevelKbLightView(DeviceHub::shared()))
{
    // The light tab writes to the keyboard the page was opened for, as the
    // panel, the key picture and the macro editor do.
    lightView->editor()->openFor(leftView->keyboard());
    setObjectName(QStringLiteral("KeyBoardTrevelFunctionVC"));
    buildFrame(leftView, dwonView, macroCreateView, lightView);
    setupUI();
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    leftView->afterMacrosKnown = [self](std::function<void()> operation) {
        if (self)
            self->afterMacrosKnown(std::move(operation));
    };
    // A bound macro's record is written only while the page knows what the
    // keyboard's macros are.
    macroCreateView->writeGate = [self] { return self && self->leftView->mayWriteMacros(); };
}

KeyBoardTrevelFunctionVC::~KeyBoardTrevelFunctionVC()
{
    setZoomEnabled(true);
    if (isEditingMacro())
        KeyManager::shared().handlerKey = nullptr;
}

SNorrowKBDataManager *KeyBoardTrevelFunctionVC::data() const { return SNorrowKBDataManager::of(DeviceHub::shared()); }

void KeyBoardTrevelFunctionVC::onOwnKeyboard(const std::function<void()> &work) const { leftView->onOwnKeyboard(work); }

KeyboardTrevelMappingInfo &KeyBoardTrevelFunctionVC::editedProfile() const
{
    return KeyBoardTrevelConfigManager::editedProfileOf(m_tookKeyboard ? m_keyboard.data()
                                                                       : KeyBoardTrevelConfigManager::shownKeyboard());
}

// --- Building ------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    const int belowTabs = layoutFrame();
    // The key picture is 700 wide, centred 128 right of the middle, as far
    // as the page allows, ending above the version label; the left panel
    // ends 48 left of it.
    const int pictureWidth = qMin(700, qMax(0, w - 222 - 48 - 48));
    const int pictureLeft = qBound(222 + 48 + 20, (w - pictureWidth) / 2 + 128, qMax(0, w - pictureWidth));
    dwonView->setGeometry(pictureLeft, belowTabs, qMin(pictureWidth + KeyboardKeyPicture::scrollBarRoom, qMax(0, w - pictureLeft)),
                          qMax(0, versionLabelTop() - 2 - belowTabs));
    const int leftRight = pictureLeft - 48;
    titleLb->setGeometry(qMax(0, leftRight - 222), 152, 222, 22);
    titleDetailLb->setGeometry(qMax(0, leftRight - 222), 174, 300, 22);
    leftView->setGeometry(qMax(0, leftRight - 222), 238, 222, qMax(0, h - 238));
    layoutHostedViews(belowTabs);
}

void KeyBoardTrevelFunctionVC::refreshUI()
{
    const FunctionType tab = currentSelectedType();
    setupUI();
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(editedProfile().profileName)));
    if (isEditingMacro()) {
        // The open editor keeps its unsaved steps and is relabelled; the
        // page under it stays on its tab, hidden until the editor closes,
        // and the key reports stay as the editor keeps them.
        resetLeftPanel(tab);
        dwonView->functionType = tab;
        dwonView->updateForFunctionType();
        macroCreateView->retranslate();
        macroCreateView->raise();
        return;
    }
    KeyboardPageHosting::takeOff(this, lightView);
    setContentHidden(false);
    lightView->hide();
    setZoomEnabled(true);
    showTabAgain(tab);
}

// --- The window's zoom button ---------------------------------------------------------

namespace {

// Changes a window's flags in place: through QWidget::setWindowFlags a
// shown window would be hidden and made again, and every page in it would
// see itself disappear and appear.
void applyWindowFlags(QWidget *window, Qt::WindowFlags flags)
{
    window->overrideWindowFlags(flags);
    if (QWindow *handle = window->windowHandle())
        handle->setFlags(flags);
}

} // namespace

void KeyBoardTrevelFunctionVC::setZoomEnabled(bool enabled)
{
    if (enabled) {
        // Only what this page turned off is turned back on.
        if (m_zoomWindow)
            applyWindowFlags(m_zoomWindow, m_zoomWindowFlags);
        m_zoomWindow = nullptr;
        return;
    }
    QWidget *w = window();
    if (m_zoomWindow || !w)
        return;
    m_zoomWindow = w;
    m_zoomWindowFlags = w->windowFlags();
    Qt::WindowFlags flags = m_zoomWindowFlags;
    // Without the customise hint the window system decides the buttons:
    // the usual ones are named so that only the zoom button goes.
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                 | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
    flags.setFlag(Qt::WindowMaximizeButtonHint, false);
    applyWindowFlags(w, flags);
}

// --- Key reports --------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::sendKeyReports(bool on)
{
    // Written without a waiter: a switch never ends another flow's wait.
    onOwnKeyboard([this, on] {
        if (SNorrowKBDataManager *d = data(); d && d->isConnected())
            d->send(sNorrowPacket(0x08, quint8(on ? 1 : 0)));
    });
}

// --- The edited profile --------------------------------------------------------------

void KeyBoardTrevelFunctionVC::copyProfileIn()
{
    KSaveKeyData &d = KSaveKeyData::shared();
    // The keyboard its opener gave it, else the one shown now. The profile
    // the keyboard pages share is this keyboard's now; the panel's saves go
    // to it.
    if (!m_givenKeyboard)
        leftView->openFor(KeyboardTarget::connectedOn(DeviceHub::shared()));
    m_keyboard = m_givenKeyboard ? leftView->keyboard()->device() : KeyBoardTrevelConfigManager::shownKeyboard();
    m_tookKeyboard = m_keyboard != nullptr;
    SNorrowKBPages::editedKeyboard() = leftView->keyboard();
    const KeyboardTrevelMappingInfo &edited = KeyBoardTrevelConfigManager::editedProfileOf(m_keyboard);
    d.currentPavlinKbConfig.keyboardMappings = edited.keyboardMappings;
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(edited.profileName)));
}

void KeyBoardTrevelFunctionVC::openFor(const KeyboardTarget &keyboard)
{
    if (!keyboard.isTaken())
        return;
    leftView->openFor(keyboard);
    m_givenKeyboard = true;
}

void KeyBoardTrevelFunctionVC::copyProfileOut()
{
    // The keyboard gone, its record went with it.
    if (m_tookKeyboard && !m_keyboard)
        return;
    KSaveKeyData &d = KSaveKeyData::shared();
    KeyBoardTrevelConfigManager::editedProfileOf(m_keyboard).keyboardMappings = d.currentPavlinKbConfig.keyboardMappings;
}

void KeyBoardTrevelFunctionVC::back()
{
    copyProfileOut();
    dismiss();
}

// --- Showing ------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::installHandlers()
{
    KeyboardFunctionPage::installHandlers();
    leftView->installHandlers();
}

void KeyBoardTrevelFunctionVC::pageAppearing()
{
    if (!m_dismissWrapped) {
        // However the page is left, the edits go back into the profile
        // before the opener looks at it.
        m_dismissWrapped = true;
        QPointer<KeyBoardTrevelFunctionVC> self(this);
        dismissHandler = [self, opener = std::move(dismissHandler)] {
            if (self)
                self->copyProfileOut();
            if (opener)
                opener();
        };
        copyProfileIn();
    }
    installHandlers();
    if (currentSelectedType() == FunctionType::light)
        setZoomEnabled(false);
}

void KeyBoardTrevelFunctionVC::hideEvent(QHideEvent *event)
{
    BaseVC::hideEvent(event);
    // Leaving the page gives the window its zoom button back; a minimised
    // window keeps the page as it was.
    if (!event->spontaneous())
        setZoomEnabled(true);
}

// --- The appearance read ------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::readFromKeyboard()
{
    // Every read of the page (the accessory keys, the bound macros, the
    // accessories' indexes) goes to the keyboard it was opened for.
    onOwnKeyboard([this] { readAccessoryKeys(); });
}

void KeyBoardTrevelFunctionVC::readAccessoryKeys()
{
    SNorrowKBDataManager *d = data();
    SNorrowQuorlKeyDataManager *reader = SNorrowQuorlKeyDataManager::of(d);
    if (!reader || m_reading)
        return;
    m_reading = true;
    m_readingShown = holdReading();
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    reader->readAll([self](const SNorrowQuorlKeyDataManager::Result &result) {
        if (!self)
            return;
        if (!result) {
            // Nothing changes; the failure is told, unless there was no
            // keyboard to ask.
            if (result.error().code == SNorrowKBError::deviceNotConnected().code)
                self->m_readingShown.reset();
            return self->endRead(false);
        }
        SNorrowKBManager::shared().quorlkeyData = *result;
        self->reloadMacrosFromDevice();
    });
}

SNorrowKBMacroManager *KeyBoardTrevelFunctionVC::ownMacros() const
{
    SNorrowKBMacroManager *macros = nullptr;
    onOwnKeyboard([&] { macros = SNorrowKBMacroManager::of(data()); });
    return macros;
}

void KeyBoardTrevelFunctionVC::reloadMacrosFromDevice()
{
    SNorrowKBMacroManager *macros = ownMacros();
    if (!macros)
        return endRead(false);
    m_reading = true;
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    onOwnKeyboard([&] {
        macros->readMacros([self](bool ok) {
            if (self)
                self->handleMacrosRead(ok);
        });
    });
}

void KeyBoardTrevelFunctionVC::handleMacrosRead(bool ok)
{
    // Read: the store counts as bound the macros the keyboard runs, those
    // alone. Not read (the keyboard refused, did not answer or left): the
    // store stays as it was, since a macro it counts as bound may be one the
    // keyboard runs.
    if (SNorrowKBMacroManager *macros = ok ? ownMacros() : nullptr) {
        MacroDataManager::shared().resetAll(kTrevelStore);
        MacroDataManager::shared().mergeMacros(macros->macroArrs, kTrevelStore);
    }
    leftView->reloadMacroList();
    m_macrosKnown = ok;
    const QList<std::function<void()>> waiting = std::exchange(m_afterMacros, {});
    if (!ok) {
        // What the keyboard's keys run is not known: nothing asked meanwhile
        // is written.
        if (!waiting.isEmpty())
            Hud::shared()->showToast(L(readFailedText()), this);
        return endRead(false);
    }
    for (const std::function<void()> &operation : waiting)
        operation();
    pushQuorlKeyData();
}

void KeyBoardTrevelFunctionVC::afterMacrosKnown(std::function<void()> operation)
{
    if (m_macrosKnown)
        return operation();
    m_afterMacros.append(std::move(operation));
    if (!m_reading)
        reloadMacrosFromDevice();
}

void KeyBoardTrevelFunctionVC::pushQuorlKeyData()
{
    SNorrowKBDataManager *d = data();
    const QList<QUORL_KEYBOARD_MAPPING_INFO> records = SNorrowKBManager::shared().quorlkeyData;
    if (!d || records.isEmpty())
        return endRead(d != nullptr);
    QList<quint32> uuids;
    for (const QUORL_KEYBOARD_MAPPING_INFO &r : records)
        uuids.append(r.uuid);
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    onOwnKeyboard([&] {
        d->requestQuorlConfigIndex(uuids, [self, records](std::optional<QByteArray> payload) {
            if (!self)
                return;
            if (payload) {
                QPointer<STrevelKbDownView> picture(self->dwonView);
                STrevelKbDownView::applyKeyData(*payload, records, SNorrowKBManager::shared().quorlkeyData,
                                                self->dwonView, [picture] {
                                                    // The indexes are in: the cards redraw
                                                    // without asking the keyboard again.
                                                    if (picture)
                                                        picture->refreshAccessoryCards();
                                                });
            }
            self->endRead(payload.has_value());
        });
    });
}

void KeyBoardTrevelFunctionVC::endRead(bool ok)
{
    if (!m_reading)
        return;
    m_reading = false;
    if (!ok)
        ReadingNote::markFailed(m_readingShown);
    m_readingShown.reset();
    // Macro operations still waiting for the macros' read: it never came.
    if (!ok && !std::exchange(m_afterMacros, {}).isEmpty())
        Hud::shared()->showToast(L(readFailedText()), this);
    // A step that failed may have left the keyboard's key reports off.
    if (!ok && (currentSelectedType() == FunctionType::key || currentSelectedType() == FunctionType::macro))
        sendKeyReports(true);
    emit appearanceReadEnded(ok);
}

// --- Tabs ----------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::handleTabSelection(FunctionType type)
{
    setZoomEnabled(type != FunctionType::light);
    KeyboardFunctionPage::handleTabSelection(type);
}

void KeyBoardTrevelFunctionVC::reloadLightView() { lightView->reload(); }

void KeyBoardTrevelFunctionVC::resetLeftPanel(FunctionType type)
{
    KeyboardFunctionPage::resetLeftPanel(type);
    leftView->refreshMacroNote();
}

// --- Macros ----------------------------------------------------------------------------------

void KeyBoardTrevelFunctionVC::renameMacro(const MacroDataModel &from, const QString &to)
{
    // A macro the keyboard holds is rewritten under its new name: only
    // while the page knows what the keyboard's macros are.
    if (from.isOpen && !leftView->mayWriteMacros())
        return;
    // Renamed in the store first, so a failed rewrite loses nothing.
    MacroDataModel renamed = from;
    renamed.name = to;
    MacroDataManager::shared().updateMacro(from.name, renamed, kTrevelStore);
    leftView->reloadMacroList();
    SNorrowKBMacroManager *macros = ownMacros();
    if (!from.isOpen || !macros)
        return;
    // On the keyboard the record carries the name: its slot is erased and
    // written again, its bindings stay (the old record is put back when the
    // new one is not taken).
    QPointer<KeyBoardTrevelFunctionVC> self(this);
    onOwnKeyboard([&] {
        macros->rewrite(from, renamed, [self, from, renamed](MacroEnd end, bool) {
            // A failure that comes after the page went is told on the page shown.
            QWidget *host = self ? self->window() : nullptr;
            if (end == MacroEnd::refused) {
                // The keyboard kept its record: so does the store.
                MacroDataManager::shared().updateMacro(renamed.name, from, kTrevelStore);
                Hud::shared()->showToast(L(STrevelKbLeftView::macroTransferFailedText()), host);
            }
            if (end == MacroEnd::unknown) {
                // What the slot holds is read by "Read again".
                Hud::shared()->showToast(L(SNorrowKBMacroManager::unknownText()), host);
                if (self)
                    self->leftView->reloadMacroList();
                KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
                return;
            }
            if (self)
                self->reloadMacrosFromDevice();
        });
    });
}

void KeyBoardTrevelFunctionVC::loadIntoEditor(const MacroDataModel &macro) { macroCreateView->loadModel(macro); }

namespace {

const bool registeredKeyBoardTrevelFunctionVC = [] {
    PageFactory::registerPage(QStringLiteral("KeyBoardTrevelFunctionVC"), [] { return new KeyBoardTrevelFunctionVC; });
    return true;
}();

} // namespace
