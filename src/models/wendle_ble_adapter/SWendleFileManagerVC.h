#pragma once

#include "kit/BaseVC.h"

#include "models/wendle_ble_adapter/SWendleLocalFileManager.h"

#include <QList>
#include <memory>
#include <optional>
#include <utility>

class FunctionTopView;
class GamepadDevice;
class KBackTextImgButton;
class KWendleTextImgButton;
class QLabel;
class QListWidget;

// The Wendle adapter's save page: the built-in save ("空" when it holds the
// blank template, else "默认存档") with initialise, back up and insert, and
// the local saves with rename, copy and delete. The device work is the
// adapter's save transfer; every transfer shows its progress text until it
// ends (a transfer that gets no answer ends with a message). Built once;
// the lists are refreshed from the store and the adapter.
class SWendleFileManagerVC : public BaseVC
{
    Q_OBJECT
public:
    explicit SWendleFileManagerVC(QWidget *parent = nullptr);
    ~SWendleFileManagerVC() override;

    KBackTextImgButton *backBtn;
    // The adapter's tab bar (one tab, this page), 100 wide per tab.
    FunctionTopView *topView;
    static constexpr int tabWidth = 100;
    QLabel *builtinTitleLabel;
    QLabel *builtinItemLabel;
    KWendleTextImgButton *initBtn;
    KWendleTextImgButton *backupBtn;
    KWendleTextImgButton *insertBtn;
    QLabel *localTitleLabel;
    QListWidget *localTableView;
    KWendleTextImgButton *reNameBtn;
    KWendleTextImgButton *copyBtn;
    KWendleTextImgButton *deleteBtn;

    std::optional<QString> builtinFileName;
    QList<std::pair<QString, ProfileModel>> localFiles;
    // Local saves that do not decode: left out of the list, untouched on
    // disk, told once ("这个存档无法读取：%1") and their names kept taken.
    QStringList unreadableFiles;
    int selectedLocalRow = -1;

    static constexpr double toastSeconds = 2.0;
    static constexpr double unreadableToastSeconds = 6.0;
    static QString unreadableText(const QStringList &names);

    void refreshBuiltinSave();
    void refreshLocalButtons();
    void reloadLocalFiles();
    void startBlankCheck();
    void startInitialise();
    void startBackup();
    void startInsert();
    void renameLocal(int row);
    void copyLocal(int row);
    void deleteLocal();
    void refreshUI() override;

    // The naming dialog; tests replace it (an empty name cancels).
    std::function<void(QWidget *page, const QString &start, const QStringList &names,
                       std::function<void(const QString &)> done)>
        askName;

protected:
    void showConfirm(const QString &messageKey, std::function<void(bool)> handler);
    static void applyEnabledLook(KWendleTextImgButton *button, bool enabled);

private:
    void writeImage(const QByteArray &image, const QString &successToast, const QString &progressKey);
    // Takes the progress text down and shows `toast` (none: nothing) on
    // the page shown.
    static void endTransfer(const QString &toast);
    // The names a new, renamed or copied save may not take.
    QStringList takenNames() const;
    // The last blank check's answer (none before the first, or when the
    // adapter did not answer it: m_builtinUnknown).
    std::optional<bool> m_builtinBlank;
    bool m_builtinUnknown = false;
    // The adapter the page was opened for.
    std::weak_ptr<GamepadDevice> m_adapter;
    static QString unknownSaveKey() { return QStringLiteral("内置存档未知"); }
    static QString unreadSaveKey() { return QStringLiteral("接收器没有响应，无法读取内置存档，请重新打开此页"); }
    static QString notKeptKey() { return QStringLiteral("存档写入失败，未能恢复接收器中原来的存档"); }
    void retranslate();
};

// The step guide of the legacy receiver update page: how to bring the
// adapter into its update mode (unplug it, then hold its pairing key while
// plugging it back in). It covers its host and swallows every click but the
// close button's, which calls dismissHandler.
class SWendleGuideShowView : public QWidget
{
    Q_OBJECT
public:
    explicit SWendleGuideShowView(QWidget *parent = nullptr);

    std::function<void()> dismissHandler;
    QWidget *panel;
    QLabel *titleLb;
    QLabel *contentLb1;
    QLabel *contentLb2;
    class KImageView *iconImg;
    class BaseButton *sureBtn;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
};
