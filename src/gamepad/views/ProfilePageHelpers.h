#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

class CreateNewConfigView;
class KBackTextImgButton;
class KTitleButton;
class PopTableView;
class QEvent;
class QKeyEvent;
class QLabel;
class QWidget;

// Small pieces every controller profile page shares: its title and caption
// labels, the switch that hides its content while the naming dialog is up,
// and the controller's save-data command.
namespace ProfilePage {

// The page title: centred, 30 pt, white on clear, not editable; the page
// sets its text.
QLabel *makeTitleLabel(QWidget *parent);
// A caption showing the translation of `key`: centred, 20 pt, "#FFFFFF" on
// clear. The key is kept on the label, so retranslate() can set it again.
QLabel *makeSectionLabel(const QString &key, QWidget *parent);
// Sets the caption's text again from its key (after a language change).
void retranslate(QLabel *sectionLabel);

// Hides every direct child of `page` that is shown now (hidden = true), or
// shows again exactly those it hid (hidden = false): a child that was
// hidden before stays hidden, and views added in between are left alone.
void setSubviewsHidden(QWidget *page, bool hidden);

// Whether `event` closes the open row menu `menu`: a left press or a wheel
// turn anywhere outside it (false while the menu is hidden).
bool closesMenu(const QWidget *menu, const QEvent *event);

// The views at the top of every profile page, made in tab order: the back
// button ("back" picture), the title, the create button and the two list
// captions ("当前配置", "配置列表").
struct HeaderViews {
    KBackTextImgButton *backBtn = nullptr;
    QLabel *titleLb = nullptr;
    KTitleButton *createBtn = nullptr;
    QLabel *currentLb = nullptr;
    QLabel *configListLb = nullptr;
};
HeaderViews makeHeaderViews(QWidget *page);
// Sets their texts again: "主页", "配置", "创建新配置" at `createTitleSize`
// points with corners of `createRadius`, and the captions.
void retranslateHeader(const HeaderViews &views, int createTitleSize, float createRadius);

// Opens the row menu with `items` (the items it holds already when `items`
// is empty); `click` hears the index chosen.
void showMenu(PopTableView *menu, const QList<QPair<QString, QString>> &items, std::function<void(int)> click);

// Esc on a profile page: cancels the naming dialog while it is over `page`,
// otherwise closes the open row menu. Whether the key was used.
bool escapeCloses(const QKeyEvent *event, const QWidget *page, CreateNewConfigView *dialog, QWidget *menu);

// Shows `text` (already translated) as a toast over the window's content.
void showToast(const QString &text);

// Asks "确定删除？" over `page`; `action` hears whether it was confirmed.
void showDeleteConfirm(QWidget *page, std::function<void(bool)> action);

// The console line written with the save-data command.
enum class SaveLine {
    AfterSending,  // "配置写完了" after the command (after a move)
    BeforeSending, // "配置写完了" before the command (rename, remove, delete)
    AllData,       // "写完所有配置数据" before the command (after a load)
};
QString saveLineText(SaveLine line);

// Asks the connected controller to keep the configuration it was sent: the
// save command (a bare header, command 6) armed as the controller's pending
// request, which the device object resends until it is answered or gives
// up. Does not wait for the answer. With no controller connected nothing is
// sent; the console line is written either way.
void sendGamepadSaveDataCommand(SaveLine line);

} // namespace ProfilePage
