#include "models/tamsk_mouse/STamskMouseConfigVC.h"

#include "device/GlobalTool.h"
#include "device/KData.h"
#include "gamepad/KSaveGamepadData.h"
#include "kit/ConfigTableView.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "kit/PageFactory.h"
#include "kit/PopTableView.h"
#include "models/tamsk_mouse/STamskMouseFunctionVC.h"
#include "models/tamsk_mouse/STamskMousePanels.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

const bool registeredSTamskMouseConfigVC = PageFactory::registerPageOnFirstRequest(&STamskMouseConfigVC::registerPage);

// The name bytes with every unpaired surrogate unit replaced by U+FFFD, so
// the name shows what the mouse holds rather than dropping a unit.
QByteArray tamskMouseNameShown(QByteArray name)
{
    auto unit = [&name](qsizetype i) { return quint16((quint8(name.at(i)) << 8) | quint8(name.at(i + 1))); };
    const qsizetype units = name.size() / 2;
    for (qsizetype u = 0; u < units; ++u) {
        const quint16 c = unit(2 * u);
        if (c == 0)
            break;
        const bool high = c >= 0xD800 && c <= 0xDBFF;
        const bool low = c >= 0xDC00 && c <= 0xDFFF;
        const bool pairedHigh = high && u + 1 < units && unit(2 * (u + 1)) >= 0xDC00 && unit(2 * (u + 1)) <= 0xDFFF;
        if (pairedHigh) {
            ++u;
            continue;
        }
        if (high || low) {
            name[2 * u] = char(0xFF);
            name[2 * u + 1] = char(0xFD);
        }
    }
    return name;
}

} // namespace

STamskMouseProfileStore &STamskMouseProfileStore::shared()
{
    static STamskMouseProfileStore store(STamskMouseCacheManager::shared());
    return store;
}

STamskMouseStruct &currentTamskMouseStruct()
{
    return STamskMouseFieldWriter::ofMouse().record();
}

void STamskMouseConfigVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("STamskMouseConfigVC"), [] { return new STamskMouseConfigVC; });
}

STamskMouseConfigVC::STamskMouseConfigVC(QWidget *parent)
    : KeyboardProfilePageOf(new ConfigTableView, new ConfigTableView, STamskMouseProfileStore::shared(), parent)
{
    setObjectName(QStringLiteral("STamskMouseConfigVC"));
    currentTbView->enableWhenFilled = true;
    configTbView->enableWhenFilled = true;
    refreshUI();
}

STamskMouseConfigVC::~STamskMouseConfigVC()
{
    if (isBusy())
        Hud::shared()->hideLoading();
}

bool STamskMouseConfigVC::isPlaceholderName(const QString &name)
{
    return name.isEmpty() || name == QLatin1String("Null") || name == QStringLiteral("空") ||
           name == emptyProfileWord();
}

STamskMouseStruct STamskMouseConfigVC::parseMouseConfig(const QByteArray &block)
{
    if (block.size() < STamskMouseStruct::size) {
        debugLog() << "Config data length mismatch: expected >= 140, got " << block.size();
        return STamskMouseStruct::defaultConfig();
    }
    auto parsed = STamskMouseStruct::fromBytes(block);
    if (!parsed)
        return STamskMouseStruct::defaultConfig();
    parsed->profileName = tamskMouseNameShown(parsed->profileName);
    // A kind of assignment the mouse does not know reads as none.
    for (KeyboardMapping &m : parsed->keyboardMappings)
        if (!keyboardMappingTypeFromRaw(m.mappingType))
            m.mappingType = quint32(KeyboardMappingType::mappingNone);
    return *parsed;
}

void STamskMouseConfigVC::refreshUI()
{
    retranslateViews(16);
    // The placeholder row takes the placeholder word of the language.
    for (STamskMouseStruct &row : currentRows)
        if (isPlaceholderName(nameOf(row)))
            row = blankProfile();
    reloadCurrent();
}

void STamskMouseConfigVC::installHandlers()
{
    ControllerProfilePage::installHandlers();
    KData::shared().keyCode = 0;
}

// --- Reading ----------------------------------------------------------------------------

STamskMouseFieldWriter &STamskMouseConfigVC::writer() const
{
    return STamskMouseFieldWriter::of(m_mouse);
}

void STamskMouseConfigVC::whenRead(std::function<void()> write)
{
    QPointer<STamskMouseConfigVC> self(this);
    // Once the mouse's writes out have ended: the profile the page files
    // or replaces is the mouse's with them.
    auto go = [self, write] {
        if (!self)
            return;
        self->writer().whenIdle([self, write] {
            if (self)
                write();
        });
    };
    if (m_read && !m_reading && writer().heldKnown())
        return go();
    m_afterRead.append(go);
    readConfigFromDevice();
}

void STamskMouseConfigVC::readConfigFromDevice()
{
    if (m_reading)
        return;
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    // The mouse the page is for: the one spoken to as it first reads.
    if (!std::exchange(m_mouseTaken, true) && io)
        m_mouse = io->mouseSpokenTo();
    QPointer<STamskMouseConfigVC> self(this);
    QPointer<STamskMouseFieldWriter> own(&writer());
    auto finished = [self, own](const STamskMouseInOutManager::ReadResult &result) {
        if (result && own) {
            // What the mouse holds, whether or not the page is still there.
            const STamskMouseStruct held = parseMouseConfig(*result);
            own->record() = held;
            own->noteHeld(held);
        }
        if (!self)
            return;
        if (self->m_reading) {
            self->m_reading = false;
            if (std::exchange(self->m_readCovered, false))
                Hud::shared()->hideLoading();
        }
        const QList<std::function<void()>> after = std::exchange(self->m_afterRead, {});
        if (!result) {
            debugLog() << "Config read failed: " << result.error().domain << result.error().detail;
            // Nothing asked for meanwhile is written over what was not read.
            self->m_read = false;
            self->toast(L(result.error().is(SNorrowKBError::deviceNotConnected()) ? noMouseText() : readFailedText()));
            emit self->readFailed(result.error().domain);
            return;
        }
        self->m_read = true;
        const STamskMouseStruct held = parseMouseConfig(*result);
        debugLog() << "Config parsed successfully: " << nameOf(held);
        self->showMouseProfile(held);
        emit self->currentConfigShown();
        for (const auto &write : after)
            write();
    };
    if (!io || !m_mouse)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    m_reading = true;
    // The page is covered while its read is out, not while the read waits
    // for what the mouse is still doing (a write that outlived its page):
    // meanwhile the user may leave, for another device among others.
    auto started = [self] {
        if (!self || !self->m_reading || !self->isVisible() || self->m_readCovered)
            return;
        self->m_readCovered = true;
        Hud::shared()->showLoading(topContentView());
    };
    // The field writes asked for before it (the function page's, on its way
    // back here) go out first: the read shows the mouse with them.
    own->whenIdle([io = QPointer<STamskMouseInOutManager>(io), mouse = m_mouse, finished, started] {
        if (!io)
            return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
        io->readConfig(finished, started, mouse);
    });
}

void STamskMouseConfigVC::showMouseProfile(const STamskMouseStruct &held)
{
    setCurrentRow(isPlaceholderName(nameOf(held)) ? blankProfile() : held);
    reloadList();
}

// --- Writing ----------------------------------------------------------------------------

void STamskMouseConfigVC::writeProfile(const STamskMouseStruct &profile, std::function<void()> done)
{
    if (isBusy()) {
        toast(L(busyText()));
        emit writeEnded(false);
        return;
    }
    STamskMouseInOutManager *io = STamskMouseInOutManager::of();
    QPointer<STamskMouseConfigVC> self(this);
    QPointer<STamskMouseFieldWriter> own(&writer());
    auto finished = [self, own, done, profile](const STamskMouseInOutManager::WriteResult &result) {
        debugLog() << "配置写完了";
        // Taken by the mouse, the stored list and the working record follow
        // whether or not the page is still there (`done` sees to the page).
        if (result && own) {
            own->noteHeld(profile);
            own->record() = profile;
        }
        if (!self) {
            if (result)
                done();
            else
                Hud::shared()->showToast(
                    L(result.error().is(SNorrowKBError::deviceNotConnected()) ? noMouseText() : writeFailedText()),
                    nullptr);
            return;
        }
        if (self->m_writing) {
            self->m_writing = false;
            Hud::shared()->hideLoading();
        }
        if (!result) {
            debugLog() << "profile write failed:" << result.error().domain << result.error().detail;
            const bool gone = result.error().is(SNorrowKBError::deviceNotConnected());
            // Neither the write nor its read-back answered: what the mouse
            // holds is not known, and nothing is written over it until a
            // read succeeds.
            const bool unknown = result.error().is(SNorrowKBError::readFailed());
            if (unknown)
                self->m_read = false;
            self->toast(L(gone ? noMouseText() : unknown ? STamskMousePanel::noAnswerText() : writeFailedText()));
            emit self->writeEnded(false);
            // What the mouse holds now is shown again.
            if (!gone && !unknown)
                self->readConfigFromDevice();
            return;
        }
        done();
        emit self->writeEnded(true);
    };
    if (!io || !m_mouse)
        return finished(std::unexpected(SNorrowKBError::deviceNotConnected()));
    m_writing = true;
    Hud::shared()->showLoading(topContentView());
    // A write the mouse did not answer may have been taken: the block read
    // back tells (taken when the mouse holds the profile written).
    QPointer<PavlinKBDevice> mouse = m_mouse;
    io->writeConfig(profile.toBytes(), 0, [io = QPointer<STamskMouseInOutManager>(io), mouse, profile, finished](
                                              const STamskMouseInOutManager::WriteResult &result) {
        if (result || !io || !STamskMouseInOutManager::unanswered(result.error()))
            return finished(result);
        io->readConfig([profile, result, finished](const STamskMouseInOutManager::ReadResult &read) {
            if (read && *read == profile.toBytes())
                return finished({});
            finished(read ? result : std::unexpected(SNorrowKBError::readFailed(SNorrowKBDataManager::noAnswerText())));
        }, {}, mouse);
    }, m_mouse);
}

// --- Actions ----------------------------------------------------------------------------

void STamskMouseConfigVC::createProfile(const QString &name)
{
    if (name.isEmpty())
        return;
    const STamskMouseStruct created = newProfile(name);
    if (created.profileName.size() > STamskMouseStruct::nameSize)
        return toast(L(QStringLiteral("文件名过长")));
    QPointer<STamskMouseConfigVC> self(this);
    whenRead([self, created, name] {
        const std::optional<STamskMouseStruct> leaving = self->leavingProfile();
        self->writeProfile(created, [self, created, name, leaving] {
            // The profile leaving the mouse stays on the computer.
            if (leaving)
                STamskMouseProfileStore::shared().addOrUpdateConfig(*leaving);
            KData::shared().configName = name;
            if (!self)
                return;
            self->reloadList();
            self->setCurrentRow(created);
            self->currentConfig = created;
        });
    });
}

std::optional<STamskMouseStruct> STamskMouseConfigVC::leavingProfile() const
{
    // What the mouse holds (its field writes taken), once the page read it.
    STamskMouseStruct p = currentRows.isEmpty() ? currentConfig : currentRows.first();
    if (m_read && writer().heldKnown() && writer().mouse())
        p = writer().held();
    if (isPlaceholderName(nameOf(p)))
        return std::nullopt;
    return p;
}

void STamskMouseConfigVC::archiveCurrentProfile()
{
    if (!currentRows.isEmpty())
        currentConfig = currentRows.first();
    if (isPlaceholderName(nameOf(currentConfig)))
        return;
    m_store.addOrUpdateConfig(currentConfig);
    reloadList();
}

void STamskMouseConfigVC::renameCurrent(const QString &name)
{
    const STamskMouseStruct shown = currentRows.isEmpty() ? STamskMouseStruct::defaultConfig() : currentRows.first();
    if (name.isEmpty() || name == nameOf(shown))
        return;
    if (withName(shown, name).profileName.size() > STamskMouseStruct::nameSize)
        return toast(L(QStringLiteral("文件名过长")));
    QPointer<STamskMouseConfigVC> self(this);
    whenRead([self, name] {
        // The profile as the mouse holds it, renamed.
        const std::optional<STamskMouseStruct> held = self->leavingProfile();
        const STamskMouseStruct profile =
            held ? *held : (self->currentRows.isEmpty() ? STamskMouseStruct::defaultConfig() : self->currentRows.first());
        const STamskMouseStruct renamed = withName(profile, name);
        self->writeProfile(renamed, [self, renamed, name] {
            KData::shared().configName = name;
            if (!self)
                return;
            self->setCurrentRow(renamed);
            self->currentConfig = renamed;
        });
    });
}

void STamskMouseConfigVC::applyListRow(int row)
{
    if (row < 0 || row >= listRows.size())
        return;
    const STamskMouseStruct chosen = listRows.at(row);
    QPointer<STamskMouseConfigVC> self(this);
    whenRead([self, chosen] {
        const std::optional<STamskMouseStruct> leaving =
            self->currentRows.isEmpty() ? std::nullopt : self->leavingProfile();
        self->writeProfile(chosen, [self, chosen, leaving] {
            // The two change places, with or without the page: the mouse's
            // profile (unless the placeholder) into the list, the chosen one
            // out of it.
            if (leaving)
                STamskMouseProfileStore::shared().addOrUpdateConfig(*leaving);
            STamskMouseProfileStore::shared().removeConfig(chosen);
            if (!self)
                return;
            self->setCurrentRow(chosen);
            self->currentConfig = chosen;
            self->reloadList();
        });
    });
}

void STamskMouseConfigVC::clearKeyboard() { clearMouse(false); }

void STamskMouseConfigVC::removeCurrent() { clearMouse(true); }

void STamskMouseConfigVC::clearMouse(bool fileIt)
{
    QPointer<STamskMouseConfigVC> self(this);
    whenRead([self, fileIt] {
        const std::optional<STamskMouseStruct> leaving = fileIt ? self->leavingProfile() : std::nullopt;
        self->writeProfile(blankProfile(), [self, leaving] {
            if (leaving)
                STamskMouseProfileStore::shared().addOrUpdateConfig(*leaving);
            KData::shared().configName.clear();
            if (!self)
                return;
            self->currentConfig = leaving.value_or(self->currentConfig);
            self->reloadList();
            self->setCurrentRow(blankProfile());
        });
    });
}

// --- The function page --------------------------------------------------------------------

void STamskMouseConfigVC::openCurrentProfile()
{
    // The mouse's own profile is edited on the mouse: only once the page
    // knows what it holds.
    QPointer<STamskMouseConfigVC> self(this);
    const auto open = [self] {
        if (!self || self->currentRows.isEmpty())
            return;
        self->openedOnCurrentRow();
        self->openFunctionPage(self->currentRows.first());
    };
    if (m_read && !m_reading)
        return open();
    whenRead(open);
}

void STamskMouseConfigVC::openListProfile(int row)
{
    openedOnListRow(row);
    openFunctionPage(listRows.at(row));
}

void STamskMouseConfigVC::openFunctionPage(const STamskMouseStruct &profile)
{
    popTb->hide();
    QPointer<STamskMouseConfigVC> self(this);
    presentChildPage(
        functionPageClass(),
        [profile](BaseVC *page) {
            if (auto *functionPage = qobject_cast<STamskMouseFunctionVC *>(page))
                functionPage->setConfigModel(profile);
        },
        [self](BaseVC *page) {
            page->dismissHandler = [self] {
                if (self)
                    self->functionPageClosed();
            };
        });
}

void STamskMouseConfigVC::functionPageClosed()
{
    finishFunctionPage([this] { readConfigFromDevice(); }, [this] { return writer().record(); });
}
