#include "models/snorrow/SNorrowKBFunctionVC.h"

#include <algorithm>

#include "kit/ConfigTableView.h"
#include "kit/PageFactory.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "gamepad/views/FunctionTopView.h"
#include "keyboard/views/KeyboardCallbacks.h"
#include "keyboard/views/KeyboardTabBar.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/UnreadNotice.h"
#include "macro/MacroDataManager.h"
#include "models/snorrow/SNorrowKBConfigManager.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBDownView.h"
#include "models/snorrow/SNorrowKBLeftView.h"
#include "models/snorrow/SNorrowKBLightView.h"
#include "models/snorrow/SNorrowKBSingleLightView.h"
#include "models/snorrow/SNorrowKBMacroEditor.h"
#include "models/snorrow/SNorrowKBMacroLists.h"
#include "models/snorrow/SNorrowKBMacroManager.h"
#include "models/snorrow/SNorrowQuorlKeyDataManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QLabel>

SNorrowKBFunctionVC::SNorrowKBFunctionVC(QWidget *parent, const SNorrowKBPages &pages)
    : SNorrowKBFunctionVC(pages.openedOn(DeviceHub::shared()), parent)
{
}

SNorrowKBFunctionVC::SNorrowKBFunctionVC(const SNorrowKBPages &pages, QWidget *parent)
    : KeyboardFunctionPage(&KeyboardTabBar::makeSNorrowTabBar, pages.macroKind, parent)
    , leftView(new SNorrowKBLeftView(DeviceHub::shared(), this, pages))
    , dwonView(new SNorrowKBDownView(DeviceHub::shared(), this, pages))
    , macroCreateView(new SNorrowMacroCreateView(nullptr, pages))
    , lightView(new SNorrowKBLightView(DeviceHub::shared(), nullptr, pages))
    , m_pages(pages)
{
    setObjectName(pages.functionPage);
    buildFrame(leftView, dwonView, macroCreateView, lightView);
    setupUI();
    m_unread = new UnreadNotice(this);
    QPointer<SNorrowKBFunctionVC> self(this);
    m_unread->onReadAgain = [self] {
        if (self)
            self->readFromKeyboard();
    };
    const auto gate = [self] { return self && self->mayWrite(); };
    leftView->writeGate = gate;
    // A macro record is written only while the page knows what the keys run.
    macroCreateView->writeGate = [self, gate] { return gate() && self->leftView->mayWriteMacros(); };
}

bool SNorrowKBFunctionVC::mayWrite()
{
    if (m_known)
        return true;
    // Said once: the notice stays until a read succeeds.
    if (m_unread->isHidden())
        m_unread->tell();
    return false;
}

void SNorrowKBFunctionVC::setKnown(bool known)
{
    m_known = known;
    // What writes the keyboard takes no input while the page does not know
    // what it holds; the key picture still shows it.
    for (QWidget *w : {static_cast<QWidget *>(leftView), static_cast<QWidget *>(lightView),
                       static_cast<QWidget *>(macroCreateView)})
        w->setEnabled(known);
    if (known)
        m_unread->dismiss();
    else
        m_unread->tell();
}

DeviceHub *SNorrowKBFunctionVC::hub() const { return DeviceHub::shared(); }

SNorrowKBDataManager *SNorrowKBFunctionVC::data() const { return m_pages.dataOf(hub()); }

void SNorrowKBFunctionVC::setConfigModel(const KeyboardMappingInfo &profile)
{
    m_configModel = profile;
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(profile.profileName)));
    KSaveKeyData::shared().currentPavlinKbConfig = profile;
    // The profile the pages share is this page's keyboard's now.
    SNorrowKBPages::editedKeyboard() = m_pages.keyboard;
}

// --- Building ----------------------------------------------------------------------

void SNorrowKBFunctionVC::resetLeftPanel(FunctionType type)
{
    KeyboardFunctionPage::resetLeftPanel(type);
    leftView->refreshMacroNote();
    KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
}

void SNorrowKBFunctionVC::reloadLightView()
{
    lightView->reload();
    // The notice stays in view over the light tab, once the tab is up.
    QPointer<SNorrowKBFunctionVC> self(this);
    QMetaObject::invokeMethod(this, [self] {
        if (self && !self->m_known && self->currentSelectedType() == FunctionType::light)
            self->m_unread->tell();
    }, Qt::QueuedConnection);
}

void SNorrowKBFunctionVC::layoutViews()
{
    const int w = width();
    const int h = height();
    const int tabBottom = layoutFrame();
    // Below the tab bar: the title, the left panel and the key picture, the
    // picture 700 wide and centred 128 right of the middle where it fits.
    // On a narrow page the margins beside the left panel (48 each) shrink
    // first, so that the picture keeps its width. The picture (and its
    // scroll bar at its right edge) ends above the version label.
    const int margin = std::clamp((w - 700 - 222 - 16) / 2, 0, 48);
    titleLb->setGeometry(std::min(48, margin), tabBottom + 24, 200, 22);
    titleDetailLb->setGeometry(std::min(48, margin), titleLb->geometry().bottom() + 1, 300, 22);
    const int pictureWidth = qMin(700, qMax(0, w - 2 * margin - 222 - 16));
    const int pictureLeft = qMax(2 * margin + 222, (w - pictureWidth) / 2 + 128 - (w - pictureWidth) % 2);
    const int pictureX = qMin(pictureLeft, qMax(0, w - pictureWidth - 16));
    dwonView->setGeometry(pictureX, tabBottom, qMin(pictureWidth + KeyboardKeyPicture::scrollBarRoom, qMax(0, w - pictureX)),
                          qMax(0, versionLabelTop() - 2 - tabBottom));
    const int leftTop = 238;
    leftView->setGeometry(qMax(0, pictureX - margin - 222), leftTop, 222, qMax(0, h - leftTop));
    layoutHostedViews(titleDetailLb->geometry().bottom() + 1);
}

void SNorrowKBFunctionVC::refreshUI()
{
    // The relabelled page stays on the tab shown.
    const FunctionType tab = currentSelectedType();
    // The light tab stays on the editor shown (custom colours chosen but
    // not yet written are not in the profile's flag).
    const bool custom = lightView && lightView->isVisible() && lightView->shownEditor() == lightView->singlelightView();
    setupUI();
    titleDetailLb->setText(shownProfileName(GlobalTool::utf16BigEndianString(m_configModel.profileName)));
    detachLightView();
    setContentHidden(false);
    lightView->hide();
    showTabAgain(tab);
    if (custom && tab == FunctionType::light)
        lightView->showLightView(true);
}

// --- Key reports ---------------------------------------------------------------------

void SNorrowKBFunctionVC::sendKeyReports(bool on)
{
    // The page's keyboard's reports, whichever is shown now.
    SNorrowKBDataManager *data = this->data();
    m_pages.onKeyboard(data, [data, on] {
        if (!data || !data->isConnected())
            return;
        // A transfer that switched the reports itself waits for the answer
        // to its own switch; this one then goes out without a waiter of its
        // own.
        if (data->isWaiting(SNorrowKBDataManager::Reply::KeyReports))
            data->send(sNorrowPacket(0x08, on ? 1 : 0));
        else
            data->switchKeyReports(!on, {});
    });
}

// --- Showing ---------------------------------------------------------------------------

void SNorrowKBFunctionVC::readFromKeyboard()
{
    SNorrowKBDataManager *data = this->data();
    if (!data)
        return;
    QPointer<SNorrowKBFunctionVC> self(this);
    const auto read = [self, reading = holdReading()](const SNorrowQuorlKeyDataManager::Result &result) {
        if (!self)
            return;
        if (!result) {
            // The page stays as it was, with no macro read, and writes
            // nothing; the failure is told, unless there was no keyboard to
            // ask.
            debugLog() << "SNorrow accessory read failed:" << result.error().domain << result.error().code;
            if (result.error().code != SNorrowKBError::deviceNotConnected().code)
                ReadingNote::markFailed(reading);
            self->setKnown(false);
            return;
        }
        SNorrowKBManager::shared().quorlkeyData = *result;
        self->reloadMacrosFromDevice(reading);
    };
    // The page's keyboard, whichever is shown now.
    m_pages.onKeyboard(data, [data, &read] { SNorrowQuorlKeyDataManager::of(data)->readAll(read); });
}

void SNorrowKBFunctionVC::reloadMacrosFromDevice(ReadingNote::Hold reading)
{
    SNorrowKBDataManager *data = this->data();
    if (!data)
        return;
    QPointer<SNorrowKBFunctionVC> self(this);
    // The bindings are those of the profile the page edits and of the
    // accessories it read, as they are now; read from the page's keyboard
    // by its own macro manager.
    const auto read = [self, reading](bool ok) {
        if (!self)
            return;
        if (!ok) {
            // The store stays as it was: a macro it counts as bound may be
            // one the keyboard runs.
            debugLog() << "SNorrow macro read incomplete";
            ReadingNote::markFailed(reading);
            self->setKnown(false);
            self->leftView->reloadMacroList();
            return;
        }
        MacroDataManager::shared().resetAll(self->m_pages.macroKind);
        self->setKnown(true);
        self->handleMacrosRead(reading);
    };
    m_pages.onKeyboard(data, [data, &read] { SNorrowKBMacroManager::of(data)->readMacros(read); });
}

void SNorrowKBFunctionVC::handleMacrosRead(ReadingNote::Hold reading)
{
    if (SNorrowKBDataManager *data = this->data())
        m_pages.onKeyboard(data, [this, data] {
            MacroDataManager::shared().mergeMacros(SNorrowKBMacroManager::of(data)->macroArrs, m_pages.macroKind);
        });
    dwonView->reloadQuorlStates([reading](bool answered) {
        if (!answered)
            ReadingNote::markFailed(reading);
    });
    leftView->reloadMacroList();
}

// --- Macros ----------------------------------------------------------------------------------

void SNorrowKBFunctionVC::renameMacro(const MacroDataModel &old, const QString &name)
{
    // A macro the keyboard holds is rewritten under its new name: only once
    // the page read what the keyboard runs.
    if (old.isOpen && (!mayWrite() || !leftView->mayWriteMacros()))
        return;
    MacroDataManager &store = MacroDataManager::shared();
    const MacroDeviceType kStore = m_pages.macroKind;
    MacroDataModel renamed = old;
    renamed.name = name;
    if (!old.isOpen) {
        store.removeMacro(old, kStore);
        store.addMacro(renamed, kStore);
        leftView->reloadMacroList();
        return;
    }
    // Renamed in the store first, so nothing is lost whatever the keyboard
    // does; the keyboard's record is rewritten under the new name in its
    // own slot (erased first; the old record put back when the new one is
    // not taken), then the macros are read back.
    store.updateMacro(old.name, renamed, kStore);
    leftView->reloadMacroList();
    SNorrowKBDataManager *data = this->data();
    // The page's keyboard's own macro manager.
    QPointer<SNorrowKBMacroManager> macros;
    bool connected = false;
    m_pages.onKeyboard(data, [&] {
        macros = data ? SNorrowKBMacroManager::of(data) : nullptr;
        connected = data && data->isConnected();
    });
    QPointer<SNorrowKBFunctionVC> self(this);
    auto finished = [self, old, renamed, kStore](MacroEnd end) {
        // The keyboard kept its record: so does the store, with or without
        // the page, and the failure is told on the page shown.
        if (end == MacroEnd::refused) {
            MacroDataManager::shared().updateMacro(renamed.name, old, kStore);
            Hud::shared()->showToast(L(QStringLiteral("宏写入键盘失败")), messageHostFor(self.data()));
        }
        if (end == MacroEnd::unknown) {
            // What the slot holds is read by "Read again": until then the
            // store keeps the new name and nothing else is read.
            Hud::shared()->showToast(L(SNorrowKBMacroManager::unknownText()), messageHostFor(self.data()));
            if (self)
                self->leftView->reloadMacroList();
            KeyboardCallbacks::call(KeyboardCallbacks::refreshKeyPicture);
            return;
        }
        if (self)
            self->reloadMacrosFromDevice();
    };
    // A selected key the rewrite would refuse is found before the erase.
    if (!macros || !connected || !macros->selectedKeyResolves())
        return finished(MacroEnd::refused);
    macros->rewrite(old, renamed, [finished](MacroEnd end, bool) { finished(end); });
}

void SNorrowKBFunctionVC::loadIntoEditor(const MacroDataModel &macro) { macroCreateView->loadModel(macro); }

void SNorrowKBFunctionVC::restoreContent()
{
    setContentHidden(false);
    if (currentSelectedType() == FunctionType::light) {
        // The light tab keeps only its container in view.
        titleLb->hide();
        titleDetailLb->hide();
    }
}

namespace {

const bool registeredSNorrowKBFunctionVC = [] {
    PageFactory::registerPage(QStringLiteral("SNorrowKBFunctionVC"), [] { return new SNorrowKBFunctionVC; });
    return true;
}();

} // namespace
