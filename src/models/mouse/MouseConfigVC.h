#pragma once

#include "models/mouse/MouseRecords.h"

#include "kit/BaseVC.h"
#include "platform/Scheduler.h"

#include <optional>

class MouseManager;
class QLineEdit;
class QListWidget;
class QPushButton;

// The mouse's profile list: the profile on the mouse (named by the mouse,
// "空" while it has no name) and the stored profiles ("MouseDataManager").
// The mouse's row opens the function page on the mouse; a stored row opens
// it on that profile, whose edited copy is stored on return. "新建" starts a
// new profile on the mouse and names it a second later; "应用" writes the
// chosen stored profile to the mouse and takes it off the list once every
// write was answered.
class MouseConfigVC : public BaseVC
{
    Q_OBJECT
public:
    static constexpr int nameDelayMs = 1000;
    static constexpr int axisDelayMs = 500;
    static constexpr int nameUnits = 16;

    explicit MouseConfigVC(MouseManager *mouse = nullptr, QWidget *parent = nullptr);
    static void registerPage();

    void refreshUI() override;
    void installHandlers() override;

    // Re-reads the mouse's name and the stored list.
    void reload();
    // Starts a new profile on the mouse named `name`; false (with the
    // message shown) when the name is refused.
    bool createProfile(const QString &name);
    // Writes stored row `row` to the mouse.
    void applyStored(int row);
    // Opens the function page on the mouse (-1) or on stored row `row`.
    void openFunctionPage(int row);

    // Why a stored profile cannot be written to a mouse (nothing: it can).
    static std::optional<QString> profileProblem(const MouseSlotConfig &c);

    QString currentName() const { return m_currentName; }
    QString message() const { return m_message; }
    QList<MouseSlotConfig> stored() const { return m_stored; }

    QPushButton *currentRow;
    QListWidget *list;
    QLineEdit *nameEdit;
    QPushButton *createBtn;
    QPushButton *applyBtn;
    QPushButton *backBtn;

    static QString nameTooLongText() { return QStringLiteral("文件名过长"); }
    static QString nameTakenText() { return QStringLiteral("已经存在"); }
    static QString invalidProfileText() { return QStringLiteral("配置数据无效"); }

signals:
    // A stored profile was written to the mouse (or failed to be).
    void applyEnded(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showMessage(const QString &key);
    void showCurrentName(const QString &name);
    void functionPageClosed(int row);

    MouseManager *m_mouse;
    QString m_currentName;
    QString m_message;
    QList<MouseSlotConfig> m_stored;
    QLabel *m_titleLb;
    QLabel *m_storedLb;
    QLabel *m_messageLb;
    quint64 m_applyRun = 0;
};
