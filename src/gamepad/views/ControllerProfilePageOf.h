#pragma once

#include "device/GamepadEnums.h"
#include "device/GamepadManager.h"
#include "device/KData.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/EditedSlotOwner.h"
#include "gamepad/views/ControllerProfilePage.h"
#include "gamepad/views/ControllerProfilePageRows.h"
#include "gamepad/views/GamepadConfigTableView.h"
#include "kit/BaseVC.h"
#include "kit/ConfigTableView.h"
#include "kit/KTextButtons.h"
#include "kit/PopTableView.h"
#include "macro/ProfileStore.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QList>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

// The slot menus' titles name their slot by number ("移动到配置2",
// "加载到配置3"): the first run of digits of `title`, if any.
std::optional<int> controllerMenuSlotNumber(const QString &title);

// The profile page of a controller whose configuration block (`Block`)
// holds `Block::slotCount` slot records (`Record`) side by side, with the
// profiles kept on the computer in one `ProfileStore<Record>` list. The
// rows, the two menus and their seven operations (move, load, rename, copy,
// remove, delete, create), the naming dialog, the taking of a read block,
// the write of the rows and the opening of the function page are made here
// once; a model states what differs (Declaration and the few virtual
// functions below) and nothing else.
//
// Rows: `currentRows` are the slots as last read (a slot without the
// configured tag is the placeholder "空", renamed when the language
// changes), `storedRows` the store's list. The slot menu is `slotMenu()`, the
// stored row's `storedMenu()`: a move or a load names its slot in its title,
// the other entries go by their place. Every change of a slot writes all
// rows (`writeConfigToController`); a move or a load into an occupied slot
// first keeps that slot's profile in the list, and a loaded profile leaves
// the list once the controller has saved it (a slot of the same name then
// takes its place). Deletes ask first. GUI thread.
template <typename Block, typename Record>
class ControllerSlotRowsPage : public ControllerSlotsPage
{
public:
    using Store = ProfileStore<Record>;
    // What a model states.
    struct Declaration {
        // Its name in the log lines ("Corvat block does not parse").
        QString logName;
        // The store of its profiles, and the list of it the page shows (by
        // default one list for every mode).
        Store *store = nullptr;
        GamepadMode (*listMode)() = nullptr;
        // The page opened on a row's name.
        QString functionPage;
        // The slots shown (from the first; 0: all the block holds).
        int shownSlots = 0;
        // A copy's name may hold at most this many UTF-16 units (fewer
        // when the limit is not included).
        int maxNameUnits = 16;
        bool copyLimitIncluded = true;
        // The create button's title size; whether the back button's look is
        // set again with the texts.
        int createTitleSize = 18;
        bool restyleBackButton = true;
        // The menus' widths (their height: a row per entry); a stored row's
        // menu opens beside the row (else beside the list's middle).
        int slotMenuWidth = 150;
        int listMenuWidth = 150;
        bool listMenuAtRow = false;
        // The stored row's load entry, when it is not "加载到配置<n>": its
        // title key and image.
        QString loadTitle = {};
        QString loadImage = {};
        // A click on an empty slot row / stored row does nothing.
        bool emptySlotsInert = false;
        bool emptyStoredInert = false;
        // Deletes are confirmed first ("确定删除？").
        bool confirmDeletes = true;
        // Opening a stored row also selects the slot of its number.
        bool storedRowSelectsSlot = true;
        // A loaded profile leaves the list at once and comes back if the
        // write fails (else it stays shown until the controller saved it).
        bool hideLoadedUntilSaved = false;
        // A loaded profile's key map is marked configured too.
        bool loadTagsKeyMap = true;
        // Said when a load is asked for before the slots were read (else
        // it is ignored).
        QString loadBeforeReadText = {};
        // The console line of a good save after a move, after another slot
        // change (rename, remove, delete) and after a load.
        ProfilePage::SaveLine moveLine = ProfilePage::SaveLine::AfterSending;
        ProfilePage::SaveLine changeLine = ProfilePage::SaveLine::AfterSending;
        ProfilePage::SaveLine loadLine = ProfilePage::SaveLine::AfterSending;
        // Where the record the function page edits is kept: with the
        // controller's owner, not the page, so that a slot filed once the
        // controller's writes have ended takes its edits from there whether
        // or not the page is still there.
        Record (*editedRecord)() = nullptr;
        // Whose slot that record holds: taken for the page's controller and
        // slot as the function page opens; the edits are a slot's only while
        // the record still holds it (another controller's page, or another
        // slot's, may have taken it since).
        EditedSlotOwner &(*editedOwner)() = nullptr;
        // A slot filed while a tab's edit of it was out: the edited record
        // `edited` as the writes left it, with what slotTaken() added to
        // `stored` (unset: the edited record as it is).
        Record (*filedAs)(const Record &stored, const Record &edited) = nullptr;
    };

    explicit ControllerSlotRowsPage(Declaration declaration, QWidget *parent = nullptr)
        : ControllerSlotsPage(parent), m_decl(std::move(declaration))
    {
    }
    // The blocks of the writes still to be sent are made of the rows before
    // they go.
    ~ControllerSlotRowsPage() override { handOverWrites(); }

    // The records behind the two lists (the tables show their names).
    QList<Record> currentRows;
    QList<Record> storedRows;

    static Record defaultRecord()
    {
        if constexpr (requires { Record::defaultModel(); })
            return Record::defaultModel();
        else
            return Record::defaultConfig();
    }
    static Record emptyPlaceholder() { return ControllerProfileRows::renamed(defaultRecord(), emptyProfileWord()); }
    static QString nameOf(const Record &record) { return record.fileName.text(); }
    static bool isEmptyRow(const Record &record) { return nameOf(record) == emptyProfileWord(); }
    static std::optional<int> slotNumberOf(const QString &title) { return controllerMenuSlotNumber(title); }

    void refreshUI() override
    {
        retranslateViews(m_decl.createTitleSize);
        relabelReadAgain();
        if (m_decl.restyleBackButton)
            backBtn->applyEnabled();
        // Empty slots carry the placeholder name of the language in use.
        const QString emptyWord = emptyProfileWord();
        for (Record &row : currentRows)
            if (nameOf(row) == m_emptyWord)
                row = emptyPlaceholder();
        m_emptyWord = emptyWord;
        currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
        currentTbView->reloadDataOnMain();
        configTbView->reloadDataOnMain();
    }

    // --- Rows ---------------------------------------------------------------

    // The slots as this page last read them from its controller.
    void reloadLists()
    {
        if (!m_lastRead)
            return;
        const Block &model = *m_lastRead;
        currentRows.clear();
        for (int i = 0; i < slotCount(); ++i) {
            const auto slot = heldSlot(model, i);
            currentRows << (slot ? *slot : emptyPlaceholder());
        }
        currentTbView->isCurrent = true;
        m_heldRows = currentRows;
        showCurrentRows();
        refreshStoredList();
    }

    // The list the page shows (the store's list for storeMode()).
    GamepadMode storeMode() const { return m_decl.listMode ? m_decl.listMode() : GamepadMode::none; }

    void refreshStoredList()
    {
        storedRows = m_decl.store->configs(storeMode());
        // Profiles on their way into a slot are kept in the store until the
        // controller has saved them, but are no longer offered.
        storedRows.removeIf([this](const Record &r) { return m_leaving.contains(r); });
        configTbView->isCurrent = false;
        configTbView->datas = ControllerProfileRows::tableRows(storedRows);
        configTbView->reloadDataOnMain();
    }

    QStringList allConfigNames() const
    {
        QStringList names;
        for (const auto *rows : {&currentRows, &storedRows})
            for (const Record &r : *rows)
                names << nameOf(r);
        return names;
    }

    // --- Clicks and menus ---------------------------------------------------

    // Table clicks: true for the name cell (opens the function page), false
    // for the menu cell.
    void currentRowClicked(bool primary, int row)
    {
        if (row < 0 || row >= currentRows.size() || (m_decl.emptySlotsInert && isEmptyRow(currentRows.at(row))))
            return;
        if (primary) {
            // A slot's edits go to the controller over what was read of it.
            if (refuseUnread())
                return;
            openFunctionPage(currentRows.at(row), row, true);
            return;
        }
        debugLog() << "弹出菜单";
        showCurrentMenu(row);
    }

    void listRowClicked(bool primary, int row) override
    {
        debugLog() << QStringLiteral("选中：%1 %2行")
                          .arg(primary ? QStringLiteral("true") : QStringLiteral("false"))
                          .arg(row);
        if (row < 0 || row >= storedRows.size() || (m_decl.emptyStoredInert && isEmptyRow(storedRows.at(row))))
            return;
        if (primary) {
            openFunctionPage(storedRows.at(row), row, false);
            return;
        }
        debugLog() << "弹出菜单";
        showListMenu(row);
    }

    // The entries of the menu open (or last open).
    const QList<MenuEntry> &shownMenu() const { return m_menu; }

    void showCurrentMenu(int row)
    {
        currentConfigIndex = row;
        QPointer<ControllerSlotRowsPage> self(this);
        openMenu(slotMenu(slotCount(), row), [self](int index) {
            if (self)
                self->handleCurrentMenu(index);
        });
        popTb->setGeometry(configTbView->geometry().right() + 1 + 5,
                           currentTbView->geometry().top() + GamepadConfigTableView::rowHeight * row,
                           m_decl.slotMenuWidth, menuHeight());
    }

    void showListMenu(int row)
    {
        QPointer<ControllerSlotRowsPage> self(this);
        QList<MenuEntry> entries = storedMenu(slotCount());
        if (!m_decl.loadTitle.isEmpty())
            for (MenuEntry &e : entries)
                if (e.action == MenuAction::Load)
                    e = MenuEntry{MenuAction::Load, e.slot, L(m_decl.loadTitle), m_decl.loadImage};
        openMenu(entries, [self, row](int index) {
            if (self)
                self->handleListMenu(row, index);
        });
        const QRect list = configTbView->geometry();
        const int top = m_decl.listMenuAtRow ? list.top() + GamepadConfigTableView::rowHeight * row
                                             : list.center().y() - menuHeight() / 2;
        popTb->setGeometry(list.right() + 1 + 5, top, m_decl.listMenuWidth, menuHeight());
    }

    // Entry `index` of the slot menu of row currentConfigIndex chosen.
    void handleCurrentMenu(int index)
    {
        popTb->hide();
        if (index < 0 || index >= m_menu.size() || currentRows.size() != slotCount())
            return;
        const MenuEntry entry = m_menu.at(index);
        QPointer<ControllerSlotRowsPage> self(this);
        const int row = currentConfigIndex;
        const Record kept = currentRows.value(row);
        switch (entry.action) {
        case MenuAction::Move:
            moveToSlot(entry.slot);
            break;
        case MenuAction::Rename:
            showRenameDialog(kept, [self, kept](const QString &name) {
                if (self)
                    self->handleCurrentRename(name, kept);
            });
            break;
        case MenuAction::Copy:
            copyConfig(kept, row);
            break;
        case MenuAction::Remove:
            removeCurrentConfig();
            break;
        case MenuAction::Delete:
            confirmDelete([self](bool confirmed) {
                if (self)
                    self->deleteCurrentConfig(confirmed);
            });
            break;
        case MenuAction::Load:
            break;
        }
    }

    // Entry `index` of the menu of stored row `row` chosen.
    void handleListMenu(int row, int index)
    {
        popTb->hide();
        if (index < 0 || index >= m_menu.size() || row < 0 || row >= storedRows.size())
            return;
        const MenuEntry entry = m_menu.at(index);
        QPointer<ControllerSlotRowsPage> self(this);
        const Record kept = storedRows.at(row);
        switch (entry.action) {
        case MenuAction::Load:
            loadIntoSlot(entry.slot, row);
            break;
        case MenuAction::Rename:
            showRenameDialog(kept, [self, kept, row](const QString &name) {
                if (self)
                    self->handleListRename(name, kept, row);
            });
            break;
        case MenuAction::Copy:
            copyConfig(kept, std::nullopt);
            break;
        case MenuAction::Delete:
            confirmDelete([self, row](bool confirmed) {
                if (self)
                    self->deleteListConfig(row, confirmed);
            });
            break;
        case MenuAction::Move:
        case MenuAction::Remove:
            break;
        }
    }

    // --- Dialogs ------------------------------------------------------------

    void showCreateDialog()
    {
        QPointer<ControllerSlotRowsPage> self(this);
        ControllerProfilePage::showCreateDialog(allConfigNames(), [self](const QString &name, CreateConfigType type) {
            if (self)
                self->handleCreateResult(name, type);
        });
    }

    void handleCreateResult(const QString &name, CreateConfigType type)
    {
        if (type != CreateConfigType::New)
            return;
        if (!name.isEmpty()) {
            m_decl.store->addOrUpdateConfig(newRecord(name), storeMode());
            refreshStoredList();
        }
        closeDialog();
    }

    void showRenameDialog(const Record &record, std::function<void(const QString &)> result)
    {
        ControllerProfilePage::showRenameDialog(nameOf(record), allConfigNames(), std::move(result));
    }

    void handleCurrentRename(const QString &name, const Record &kept)
    {
        const int row = currentConfigIndex;
        if (name.isEmpty() || name == nameOf(kept) || row < 0 || row >= currentRows.size() || refuseUnread()
            || refuseWhenBusy())
            return;
        setCurrentRow(row, ControllerProfileRows::renamed(kept, name));
        writeConfigToController({}, m_decl.changeLine);
    }

    void handleListRename(const QString &name, const Record &kept, int row)
    {
        if (row < 0 || row >= storedRows.size() || name == nameOf(kept))
            return;
        if (ControllerProfileRows::renameStored<Record>(*m_decl.store, storeMode(), storedRows.at(row), name))
            refreshStoredList();
    }

    // --- Operations ---------------------------------------------------------

    // Copies a stored profile, or (`slot` set) a controller slot with what
    // the model keeps of it beside the record (slotTaken()).
    void copyConfig(const Record &record, std::optional<int> slot = std::nullopt)
    {
        const GamepadMode mode = storeMode();
        const auto copied = ControllerProfileRows::copyOf<Record>(record, *m_decl.store, mode, m_decl.maxNameUnits,
                                                                  m_decl.copyLimitIncluded);
        if (!copied)
            return;
        if (!slot) {
            m_decl.store->addOrUpdateConfig(*copied, mode);
            refreshStoredList();
            return;
        }
        if (refuseWhenBusy())
            return;
        QPointer<ControllerSlotRowsPage> self(this);
        Store *store = m_decl.store;
        slotTaken(*slot, record, *copied, [self, store, mode](const Record &stored) {
            store->addOrUpdateConfig(stored, mode);
            if (self)
                self->refreshStoredList();
        });
    }

    // The slot goes into the list (with what slotTaken() adds) and is emptied.
    void removeCurrentConfig()
    {
        const int row = currentConfigIndex;
        if (row < 0 || row >= currentRows.size() || refuseUnread() || refuseWhenBusy())
            return;
        const Record kept = currentRows.at(row);
        QPointer<ControllerSlotRowsPage> self(this);
        Store *store = m_decl.store;
        const GamepadMode mode = storeMode();
        slotTaken(row, kept, kept, [self, store, row, mode](const Record &stored) {
            store->addOrUpdateConfig(stored, mode);
            if (!self)
                return;
            self->refreshStoredList();
            self->setCurrentRow(row, emptyPlaceholder());
            self->writeConfigToController({}, self->m_decl.changeLine);
        });
    }

    void deleteCurrentConfig(bool confirmed)
    {
        const int row = currentConfigIndex;
        if (!confirmed || row < 0 || row >= currentRows.size() || refuseUnread() || refuseWhenBusy())
            return;
        setCurrentRow(row, emptyPlaceholder());
        writeConfigToController({}, m_decl.changeLine);
    }

    void deleteListConfig(int row, bool confirmed)
    {
        if (!confirmed || row < 0 || row >= storedRows.size())
            return;
        m_decl.store->removeConfig(storedRows.at(row), storeMode());
        refreshStoredList();
    }

    // Moves the menu's slot to slot `to` (from 0); a profile there is kept
    // in the list first.
    void moveToSlot(int to)
    {
        const int from = currentConfigIndex;
        if (to < 0 || to >= currentRows.size() || to == from || from < 0 || from >= currentRows.size()
            || refuseUnread() || refuseWhenBusy())
            return;
        const Record &target = currentRows.at(to);
        if (!isEmptyRow(target)) {
            m_decl.store->addOrUpdateConfig(target, storeMode());
            refreshStoredList();
        }
        debugLog() << "执行移动到配置" << to + 1;
        const Record source = currentRows.at(from);
        currentRows[from] = emptyPlaceholder();
        setCurrentRow(to, source);
        writeConfigToController({}, m_decl.moveLine);
    }

    // Loads stored row `row` into slot `to` (from 0).
    void loadIntoSlot(int to, int row)
    {
        if (row < 0 || row >= storedRows.size())
            return;
        if (currentRows.isEmpty() && !readHasFailed() && !m_decl.loadBeforeReadText.isEmpty()) {
            // Nothing is known yet of what the controller holds.
            ProfilePage::showToast(L(m_decl.loadBeforeReadText));
            return;
        }
        if (refuseUnread())
            return;
        if (to < 0 || to >= currentRows.size() || refuseWhenBusy())
            return;
        // The chosen record is taken before the slot's own joins the list
        // (which may reorder it or, under the same name, replace it).
        const Record chosen = storedRows.at(row);
        const Record former = currentRows.at(to);
        Store *store = m_decl.store;
        const GamepadMode mode = storeMode();
        const bool sameName = chosen.fileName.name == former.fileName.name;
        if (isEmptyRow(former) || sameName)
            return loadChosen(to, chosen, former, sameName);
        // The slot's profile goes into the list with what the model keeps
        // beside its record (slotTaken(): the S_Gassin's macros, read from
        // the slot before the load replaces them) and as the slot is once
        // the controller's writes out have ended (a tab's edit still out
        // when the function page closed). The load is asked for at once,
        // behind that read: it is the controller's, whether or not the page
        // is still there when the read ends.
        const bool editsOut = this->editsOut(to);
        QPointer<ControllerSlotRowsPage> self(this);
        const auto edited = m_decl.editedRecord;
        const auto filedAs = m_decl.filedAs;
        const auto holdsEdits = [owner = m_decl.editedOwner, device = controller(), to] {
            return !owner || owner().holds(device, to);
        };
        slotTaken(to, former, former, [self, store, mode, former, editsOut, edited, filedAs, holdsEdits](const Record &stored) {
            ControllerWriteSession::shared().afterWrites([self, store, mode, former, editsOut, edited, filedAs, holdsEdits, stored] {
                Record filed = stored;
                if (editsOut && edited && holdsEdits()) {
                    const Record now = edited();
                    if (now.fileName.name == former.fileName.name)
                        filed = filedAs ? filedAs(stored, now) : now;
                }
                store->addOrUpdateConfig(filed, mode);
                if (self)
                    self->refreshStoredList();
            });
        });
        loadChosen(to, chosen, former, false);
    }

    // The load of `chosen` into slot `to`, whose profile `former` is filed
    // already (or is empty, or has the chosen one's name).
    void loadChosen(int to, const Record &chosen, const Record &former, bool sameName)
    {
        if (to < 0 || to >= currentRows.size())
            return;
        Store *store = m_decl.store;
        const GamepadMode mode = storeMode();
        Record loaded = chosen;
        loaded.flag = recordTag;
        if (m_decl.loadTagsKeyMap)
            loaded.mapKey.flag = recordTag;
        setCurrentRow(to, loaded);
        // The chosen record leaves the list once the controller has saved
        // it; a slot of the same name takes its place in the list.
        QPointer<ControllerSlotRowsPage> self(this);
        if (m_decl.hideLoadedUntilSaved) {
            if (!sameName) {
                m_leaving << chosen;
                refreshStoredList();
            }
            writeLoad(to, [self, store, chosen, former, sameName, mode](bool saved) {
                if (self)
                    self->m_leaving.removeOne(chosen);
                if (!saved) {
                    // The chosen profile stays in the list.
                    if (self)
                        self->refreshStoredList();
                    return;
                }
                if (sameName) {
                    if (!isEmptyRow(former))
                        store->addOrUpdateConfig(former, mode);
                } else {
                    store->removeExactConfig(chosen, mode);
                }
                if (self && self->storeMode() == mode)
                    self->refreshStoredList();
            });
            return;
        }
        writeLoad(to, [self, store, chosen, former, sameName, mode](bool saved) {
            if (!saved)
                return;
            if (sameName)
                store->updateConfig(former, mode);
            else
                store->removeExactConfig(chosen, mode);
            if (self)
                self->refreshStoredList();
        });
    }

    // Writes the rows as they are when the write starts (the values the
    // slots share as last read), then the save; `done` hears whether the
    // controller acknowledged the save.
    virtual void writeConfigToController(std::function<void(bool)> done = {},
                                         ProfilePage::SaveLine line = ProfilePage::SaveLine::AfterSending)
    {
        writeRows([this]() -> std::expected<QByteArray, QString> {
            Block model = Block::fromSlots(currentRows);
            if (m_lastRead) {
                // The values the slots share stay as the controller has them.
                model.crcValue = m_lastRead->crcValue;
                model.gamepadMode = m_lastRead->gamepadMode;
                model.curSlot = m_lastRead->curSlot;
            }
            if constexpr (std::is_same_v<decltype(model.toBytes()), QByteArray>) {
                return model.toBytes();
            } else {
                const auto bytes = model.toBytes();
                if (!bytes) {
                    debugLog() << m_decl.logName + QStringLiteral(" block not written:") << bytes.error();
                    return std::unexpected(QStringLiteral("配置数据无法解析"));
                }
                return *bytes;
            }
        }, line, std::move(done));
    }

    // --- The function page --------------------------------------------------

    // The function page closed: its record goes back into its row (and a
    // stored record into the store).
    virtual void functionPageClosed(int row, bool currentList)
    {
        if (currentList && row >= 0 && row < currentRows.size()) {
            setCurrentRow(row, editedRecord());
            keepHeldRow(row);
            takeEditsOnceWritten(row);
        } else if (!currentList)
            keepEditedStoredRow(row);
        closeChildPage();
    }

    // Reads the controller's slots (see ControllerSlotsPage).
    virtual void readConfig() { startRead(); }

protected:
    void readSlots() override { readConfig(); }
    void createRequested() override { showCreateDialog(); }
    void slotRowClicked(bool primary, int row) override { currentRowClicked(primary, row); }

    // The block read: parsed with the model's codec, kept, handed to
    // blockRead() and shown.
    std::expected<void, QString> takeBlock(const QByteArray &block) override
    {
        const auto model = parseBlock(block);
        if (!model) {
            debugLog() << m_decl.logName + QStringLiteral(" block does not parse:") << model.error();
            return std::unexpected(QStringLiteral("配置数据无法解析"));
        }
        m_lastRead = *model;
        blockRead(*model);
        reloadLists();
        return {};
    }

    // --- What a model states --------------------------------------------

    virtual std::expected<Block, QString> parseBlock(const QByteArray &bytes) = 0;
    // A good read: the model keeps the block where its pages find it (the
    // rows are shown from the page's own copy, m_lastRead).
    virtual void blockRead(const Block &model) = 0;
    // A new stored profile named `name`.
    virtual Record newRecord(const QString &name)
    {
        Record record = ControllerProfileRows::renamed(defaultRecord(), name);
        record.flag = recordTag;
        return record;
    }
    // A slot's record `source` is stored as `target` (a copy or the slot
    // itself): `done` gets what is stored (by default `target` as it is).
    virtual void slotTaken(int slot, const Record &source, const Record &target,
                           std::function<void(const Record &)> done)
    {
        Q_UNUSED(slot);
        Q_UNUSED(source);
        done(target);
    }
    // The write of a load into `slot`; by default the rows' write.
    virtual void writeLoad(int slot, std::function<void(bool)> done)
    {
        Q_UNUSED(slot);
        writeConfigToController(std::move(done), m_decl.loadLine);
    }
    // True (with a message) when a slot change must wait.
    virtual bool refuseWhenBusy() { return false; }
    // The function page: what the controller is told before it opens, the
    // record it edits (set before it opens, taken when it closes) and what
    // the page is told.
    virtual void beforeFunctionPage(int row, bool currentList)
    {
        Q_UNUSED(row);
        Q_UNUSED(currentList);
    }
    virtual void setEditedRecord(const Record &record) = 0;
    // The record the function page edits (Declaration::editedRecord).
    Record editedRecord() const { return m_decl.editedRecord ? m_decl.editedRecord() : defaultRecord(); }
    virtual void configureFunctionPage(BaseVC *page, const Record &record, int row) = 0;

    // A tab's write still out when the function page closed puts what the
    // controller took into the edited record only once it is answered (the
    // motion tab's): once the controller's writes asked for until now have
    // ended, the slot's row takes the edited record again, unless the row
    // or the record edited changed meanwhile.
    void takeEditsOnceWritten(int row)
    {
        const Record taken = currentRows.at(row);
        QPointer<ControllerSlotRowsPage> self(this);
        m_editsOut << row;
        ControllerWriteSession::shared().afterWrites([self, row, taken] {
            if (self)
                self->m_editsOut.remove(row);
            if (!self || row >= self->currentRows.size() || !(self->currentRows.at(row) == taken))
                return;
            // The record edits another slot (or controller) by now.
            if (self->m_decl.editedOwner && !self->m_decl.editedOwner().holds(self->controller(), row))
                return;
            const Record edited = self->editedRecord();
            if (edited.fileName.name == taken.fileName.name && !(edited == taken)) {
                self->setCurrentRow(row, edited);
                self->keepHeldRow(row);
            }
        });
    }

    // Whether the function page left edits of slot `row` out (its row takes
    // them once the controller's writes end).
    bool editsOut(int row) const { return m_editsOut.contains(row); }

    // A stored record was edited: it is kept under its name.
    void keepEditedStoredRow(int row)
    {
        if (row < 0 || row >= storedRows.size())
            return;
        const Record edited = editedRecord();
        storedRows[row] = edited;
        m_decl.store->updateConfig(edited, storeMode());
        configTbView->datas = ControllerProfileRows::tableRows(storedRows);
        configTbView->reloadDataOnMain();
    }

    // Slot `row` as the function page's writes left it on the controller.
    void keepHeldRow(int row)
    {
        if (m_heldRows && row >= 0 && row < m_heldRows->size() && row < currentRows.size())
            (*m_heldRows)[row] = currentRows.at(row);
    }

    void setCurrentRow(int row, const Record &record)
    {
        currentRows[row] = record;
        showCurrentRows();
    }

    // Writes the block `encode` makes of the rows when the write starts
    // (ControllerSlotsPage::writeBlock()); the rows it was made of are what
    // the controller holds once it has saved them.
    void writeRows(std::function<std::expected<QByteArray, QString>()> encode, ProfilePage::SaveLine line,
                   std::function<void(bool)> done)
    {
        QPointer<ControllerSlotRowsPage> self(this);
        const auto sent = std::make_shared<std::optional<QList<Record>>>();
        writeBlock(
            [self, sent, encode]() -> std::expected<QByteArray, QString> {
                if (!self)
                    return std::unexpected(QStringLiteral("配置数据无法解析"));
                *sent = self->currentRows;
                return encode();
            },
            line,
            [self, sent, done](bool ok) {
                // A block replaced by a later one before it went was never made.
                if (ok && self && *sent)
                    self->rowsSaved(**sent);
                if (done)
                    done(ok);
            });
    }
    // The controller saved slots `rows` (a model writing its own way says so).
    void rowsSaved(const QList<Record> &rows) { m_heldRows = rows; }
    void showHeldRows() override
    {
        if (!m_heldRows || m_heldRows->size() != currentRows.size())
            return;
        currentRows = *m_heldRows;
        showCurrentRows();
    }

    const Declaration &declaration() const { return m_decl; }
    // The block last read: the values the slots share are written back.
    std::optional<Block> m_lastRead;

private:
    static std::optional<Record> heldSlot(const Block &model, int i)
    {
        if constexpr (requires { model.slotModel(i); }) {
            const auto slot = model.slotModel(i);
            if (i < model.flag.size() && model.flag.at(i) == recordTag && slot)
                return *slot;
        } else {
            const auto slot = model.slotConfig(i);
            if (model.flag[i] == recordTag && slot)
                return *slot;
        }
        return std::nullopt;
    }

    int slotCount() const { return m_decl.shownSlots > 0 ? m_decl.shownSlots : Block::slotCount; }
    int menuHeight() const { return PopTableView::kRowHeight * int(m_menu.size()); }

    void openMenu(const QList<MenuEntry> &entries, std::function<void(int)> click)
    {
        m_menu = entries;
        showMenu(menuItems(entries), std::move(click));
    }

    void confirmDelete(std::function<void(bool)> action)
    {
        if (m_decl.confirmDeletes)
            showDeleteConfirm(std::move(action));
        else
            action(true);
    }

    void showCurrentRows()
    {
        currentTbView->datas = ControllerProfileRows::tableRows(currentRows);
        currentTbView->reloadDataOnMain();
    }

    void openFunctionPage(const Record &record, int row, bool currentList)
    {
        KSaveKeyData::shared().isNeedSync = currentList;
        beforeFunctionPage(row, currentList);
        if (currentList || m_decl.storedRowSelectsSlot)
            GamepadManager::shared().currentSlot = row >= 0 && row <= int(ConfigSlotState::configSlotNone)
                                                       ? ConfigSlotState(row)
                                                       : ConfigSlotState::configSlot1;
        setEditedRecord(record);
        if (m_decl.editedOwner)
            m_decl.editedOwner().take(controller(), currentList ? ControllerMacroLayout::currentSlot() : std::nullopt);
        QPointer<ControllerSlotRowsPage> self(this);
        const auto configure = [self, record, row](BaseVC *page) {
            if (!self)
                return;
            self->handControllerTo(page);
            self->configureFunctionPage(page, record, row);
        };
        presentChildPage(m_decl.functionPage, configure, [self, row, currentList](BaseVC *page) {
            page->dismissHandler = [self, row, currentList] {
                if (self)
                    self->functionPageClosed(row, currentList);
            };
        });
    }

    Declaration m_decl;
    // The placeholder name of the language the rows were last named in.
    QString m_emptyWord;
    QList<MenuEntry> m_menu;
    // Stored profiles being loaded into a slot, until the save is answered.
    QList<Record> m_leaving;
    // Slots whose edits the function page left out (takeEditsOnceWritten()).
    QSet<int> m_editsOut;
    // The slots as the controller holds them: as last read, or as last
    // saved by a write of the page.
    std::optional<QList<Record>> m_heldRows;
};
