#pragma once

#include "kit/BaseVC.h"
#include "app/LanguageManager.h"

#include <QList>

class KSelectButton;
class KSettingButton;
class KSettingTitleButton;
class KTextLineButton;
class SettingTableView;
class KImageView;

// The settings and about page of the settings window: a tab list on the
// left ("常规" general, "关于" about) and the chosen tab's pane on the right.
// General: the interface language and the beta-firmware switch. About: logo,
// web site, version, copyright, the application's update check and
// feedback by mail.
class PavlinSettingVC : public BaseVC
{
    Q_OBJECT
public:
    explicit PavlinSettingVC(QWidget *parent = nullptr);
    ~PavlinSettingVC() override;

    SettingTableView *leftTb;
    QWidget *rightView;
    QLabel *titleLb;
    QLabel *versionLb;
    QLabel *copyRightLb;
    KImageView *logo;
    KTextLineButton *webBtn;
    KSettingTitleButton *checkUpdate;
    KSettingTitleButton *qestion;
    QWidget *centerLine;
    QWidget *languageView;
    QLabel *languageTitleLb;
    KSelectButton *selectBtn;
    KSettingButton *autoUpdate;
    QLabel *updateTitleLb;
    SettingTableView *selectTb;
    const QList<LanguageType> languageDatas{LanguageType::Chinese, LanguageType::English, LanguageType::Default};

    void refreshUI() override;
    void installHandlers() override;
    void showGeneralPane();
    void showAboutPane();
    void refreshLanguageTitle();
    // The name of the current language as the language button shows it.
    static QString currentLanguageName();
    // The addresses the web-site and feedback buttons open.
    static QUrl webSiteUrl();
    static QUrl feedbackUrl();

    void openLanguageList();
    void chooseLanguage(int row);
    void toggleBeta();
    void chooseTab(int index);

signals:
    // The beta-firmware switch changed; an open firmware page reloads its list.
    void betaFirmwareChanged(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void relabelCopyright();
    void relabelTabs();
};
