#pragma once

#include "keyboard/views/KeyboardProfilePage.h"
#include "models/tamsk_mouse/TamskMouseData.h"

class PavlinKBDevice;
class STamskMouseFieldWriter;

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <optional>

// The Tamsk mouse profile cache as the shared profile page speaks to a store.
class STamskMouseProfileStore
{
public:
    static STamskMouseProfileStore &shared();
    explicit STamskMouseProfileStore(STamskMouseCacheManager &cache) : m_cache(cache) {}
    QList<STamskMouseStruct> loadConfigs() const { return m_cache.loadConfigs(); }
    bool addOrUpdateConfig(const STamskMouseStruct &p) { return m_cache.addOrUpdate(p); }
    bool containsConfig(const STamskMouseStruct &p) const { return m_cache.contains(p); }
    bool updateConfig(const STamskMouseStruct &p) { return m_cache.update(p); }
    bool removeConfig(const STamskMouseStruct &p) { return m_cache.remove(p); }

private:
    STamskMouseCacheManager &m_cache;
};

// The profile the Tamsk mouse pages edit: the mouse spoken to's own (the
// shown one's outside a mouse's work; STamskMouseFieldWriter::record()),
// the default record until it is read or given.
STamskMouseStruct &currentTamskMouseStruct();

// The Tamsk mouse's first page: the one profile the mouse holds (read from
// its 140-byte block each time the page is shown; "空" when its name is
// empty) over the profiles kept on the computer ("STamskMouseCacheManager").
//
// Every change of the mouse's profile is one 140-byte write at offset 0,
// and profiles move between the mouse and the list only once the mouse took
// the write: creating files the profile the mouse held, enabling swaps the
// chosen one with it, removing files it and deleting drops it, each then
// leaving the placeholder profile (named "空") in the mouse. A write that is
// refused or fails changes neither list, says so and reads the mouse again.
// The page's reads and writes go to the mouse it was opened for. While its
// last read failed the page writes nothing that depends on what the mouse
// holds: a change asked for then reads the mouse first and goes out only
// once that read succeeded; a profile moved into the list is the mouse's
// as it holds it once the writes out on it have ended.
// A profile's name opens "STamskMouseFunctionVC" on it; when that closes,
// the mouse is read again (its own profile was edited) or the stored
// profile is replaced by the edited record. GUI thread only.
class STamskMouseConfigVC : public KeyboardProfilePageOf<STamskMouseStruct, STamskMouseProfileStore>
{
    Q_OBJECT
public:
    explicit STamskMouseConfigVC(QWidget *parent = nullptr);
    ~STamskMouseConfigVC() override;

    static QString functionPageClass() { return QStringLiteral("STamskMouseFunctionVC"); }
    static void registerPage();

    // The block as the page takes it: the default record when shorter than
    // 140 bytes, the name's unpaired surrogates shown as U+FFFD.
    static STamskMouseStruct parseMouseConfig(const QByteArray &block);
    // A new profile: the default record named `name`.
    static STamskMouseStruct newProfile(const QString &name) { return withName(STamskMouseStruct::defaultConfig(), name); }
    // "空", "Null", the placeholder word of the current language or nothing.
    static bool isPlaceholderName(const QString &name);

    void refreshUI() override;
    void installHandlers() override;

    void readConfigFromDevice();
    bool isBusy() const { return m_reading || m_writing; }

    void createProfile(const QString &name) override;
    void archiveCurrentProfile() override;
    // The mouse's profile as the page shows it, to be kept in the list when
    // another takes its place (none for the placeholder).
    std::optional<STamskMouseStruct> leavingProfile() const;
    void renameCurrent(const QString &name) override;
    void applyListRow(int row) override;
    void clearKeyboard() override;
    void removeCurrent() override;

    void openFunctionPage(const STamskMouseStruct &profile);
    void functionPageClosed();

    // Messages (string-table keys).
    static QString readFailedText() { return QStringLiteral("读取鼠标配置失败，请检查连接后重试"); }
    static QString writeFailedText() { return QStringLiteral("写入鼠标失败，配置未改变。请检查连接后重试"); }
    static QString noMouseText() { return QStringLiteral("未连接鼠标"); }
    static QString busyText() { return QStringLiteral("鼠标正忙，请稍后再试"); }

signals:
    void currentConfigShown();
    void readFailed(const QString &reason);
    void writeEnded(bool ok);

protected:
    void readSlots() override { readConfigFromDevice(); }
    void openCurrentProfile() override;
    void openListProfile(int row) override;

private:
    // Writes a whole profile at offset 0 under the overlay; `done` hears on
    // the page whether the mouse took it. A failure says so and reads the
    // mouse again.
    void writeProfile(const STamskMouseStruct &profile, std::function<void()> done);
    void showMouseProfile(const STamskMouseStruct &held);
    void clearMouse(bool fileIt);
    // The writer of the page's mouse: its field writes, the block it holds
    // and the record its pages edit.
    STamskMouseFieldWriter &writer() const;
    // Runs `write` (a change that replaces or depends on what the mouse
    // holds) once the page knows it: once the mouse's field writes have
    // ended, and after a read of the mouse that succeeded when the page's
    // last read failed or is still out. A read that fails is told and
    // `write` is dropped: nothing is written over what was not read.
    void whenRead(std::function<void()> write);

    // The mouse the page was opened for (taken at its first read): every
    // read and write of the page goes to it, or fails as no mouse.
    QPointer<PavlinKBDevice> m_mouse;
    bool m_mouseTaken = false;
    // The page's last read of the mouse succeeded.
    bool m_read = false;
    QList<std::function<void()>> m_afterRead;
    bool m_reading = false;
    // The page covered while its read is out.
    bool m_readCovered = false;
    bool m_writing = false;
};
