#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/views/KeyboardProfilePage.h"
#include "models/pavlin_keyboard/PavlinConfigTransfer.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

struct LEDCustomTheme;
class DeviceHub;
class PavlinProfileWrites;

// The Pavlin keyboard's profile page, the entry page of its page set. It
// shows the one profile the keyboard holds (read each time the page is
// shown; the "空" placeholder when the block carries no valid profile) over
// the profiles kept on the computer (KeyboardProfileStore::pavlin()).
//
// Profiles move between the keyboard and the list: creating one or removing
// the keyboard's files the keyboard's profile into the list first; applying
// a stored one files the keyboard's profile and takes the applied one out
// of the list once the keyboard has acknowledged the whole block; deleting
// the keyboard's profile leaves a blank profile in it. A new profile also
// clears the keyboard's custom light area (erase 0x0D, then a zero theme).
// Renaming the keyboard's profile writes its name field (0xA4) only.
//
// The writes are the keyboard's (PavlinProfileWrites of the hub), not the
// page's: Back or the carousel while one is out never ends it, and the
// store follows the keyboard's acknowledgement with or without the page.
// Every write ends once: acknowledged, or failed with the reason told to
// the user (over the page shown when this one went), the rows put back as
// they were before it and the keyboard's profile read again, so the rows
// show what the keyboard really holds (a read-back that fails too leaves
// the rows from before and tells nothing more); a failed apply keeps the
// profile listed. A read waits for the writes out.
//
// The page writes only over what it read: an apply, a new profile, a
// remove, a delete or a rename asked for while the page's read has failed,
// is out, or waits for the keyboard's writes (a key save, a light packet,
// a macro operation, another profile write), goes out once the keyboard has
// been read again after them, and files what that read found; when that
// read fails nothing is written. The keyboard's own profile opens only
// once it was read. The loading overlay never outlives its request.
class PavlinConfigVC : public KeyboardMappingProfilePage
{
    Q_OBJECT
public:
    explicit PavlinConfigVC(QWidget *parent = nullptr);
    ~PavlinConfigVC() override;

    // The light theme written after a new profile: every colour zero.
    const LEDCustomTheme &lightStats() const { return *m_lightStats; }

    void refreshUI() override;
    void installHandlers() override;

    // --- The keyboard's profile and the list ---------------------------------
    void readCurrentConfig();
    // The read itself, once nothing else holds the keyboard's answers.
    void startConfigRead();
    bool isReading() const { return m_reading; }
    void showCurrentConfig();

    // --- Actions -------------------------------------------------------------
    void createProfile(const QString &name) override;
    void archiveCurrentProfile() override;
    void renameCurrent(const QString &name) override;
    void applyListRow(int row) override;
    // Writes the blank profile to the keyboard (remove and delete).
    void clearKeyboard() override;
    void removeCurrent() override;
    // A profile write of the keyboard is out or waiting.
    bool isWriting() const;

    // --- The function page ----------------------------------------------------------
    void openFunctionPage(const KeyboardMappingInfo &profile);
    void openUKFunctionPage(const KeyboardMappingInfo &profile);
    void functionPageClosed();

    // Stored profiles named exactly "Null" or "空" are dropped.
    static void cleanUpStore();

    // Messages (string-table keys).
    static QString readFailedText() { return QStringLiteral("读取配置失败"); }
    static QString writeFailedText() { return QStringLiteral("配置写入失败"); }
    static QString noKeyboardText() { return QStringLiteral("未连接键盘"); }

signals:
    // A write of the page ended (block, name or light data), with its result.
    void writeEnded(bool ok);
    // The keyboard's profile was read and shown, or the read failed.
    void currentConfigShown();
    void readFailed(const QString &reason);

protected:
    void readSlots() override { readCurrentConfig(); }
    bool isReadingHeld() const override { return m_reading; }
    bool keyboardChanging() const override;
    // The edition's function page: the layout editions (UK) have their own.
    void openCurrentProfile() override;
    void openListProfile(int row) override;

private:
    DeviceHub *hub() const;
    // The keyboard's profile writes (PavlinProfileWrites of the hub).
    PavlinProfileWrites *writes() const;
    // Writes `profile` (with the keyboard's volume level) as the whole block,
    // `delayMs` after the writes before it; `done` hears the result once
    // while the page lives, `taken` runs on the acknowledgement with or
    // without the page. Without a keyboard it fails at once.
    void writeBlock(const KeyboardMappingInfo &profile, std::function<void(bool ok, const QString &error)> done,
                    int delayMs = 0, std::function<void()> taken = {});
    // The zero theme written after a new profile, in the light area's bytes.
    QByteArray clearedLightTheme();
    // A write failed: told, the rows back to `before`, the keyboard read
    // again (quietly: the failure told is the write's).
    void writeFailed(const QString &error, const QList<KeyboardMappingInfo> &before);
    // The actions themselves, once the page knows what the keyboard holds.
    void applyProfile(KeyboardMappingInfo chosen);
    void writeNewProfile(const QString &name);
    void writeBlankProfile();
    void writeName(const QString &name);
    // Runs `then` once the first of the keyboard's requests out has ended;
    // false when none is out.
    bool waitForKeyboard(const std::function<void()> &then);
    void openFunctionPageOf(const KeyboardMappingInfo &profile, bool uk);

    std::unique_ptr<PavlinConfigManager> m_reader;
    // This page's writes not yet heard of.
    int m_writesOut = 0;
    std::unique_ptr<LEDCustomTheme> m_lightStats;
    bool m_reading = false;
    // The read running is a write's read-back: its failure is not told.
    bool m_quietRead = false;
    // The loading cover of the read is up: from its start, and while it is
    // out, not while it waits for the keyboard's writes.
    bool m_readCovered = false;
    void coverRead(bool on);
};
