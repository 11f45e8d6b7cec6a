#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QWidget>
#include <functional>

class KTitleButton;
class LineView;
class OverlayView;

// What the naming dialog names.
enum class CreateConfigType { New, Rename, Macro, reNameMacro };

// The dialog with which the user names (or renames) a configuration or a
// macro. While the user types it keeps the name to ASCII letters, digits
// and the ideographs U+4E00…U+9FA5, at a weight of at most `maxCharacters`
// (an ideograph weighs 2). On confirmation it refuses an empty name and a
// name in `names` with a toast, and hands any other name to `resultHandle`;
// cancel reports an empty name. The page removes the dialog itself.
//
// A name is stored on the device in a 32-byte UTF-16 field, so no name of
// more than 16 UTF-16 units ever leaves the dialog: a longer name the
// caller put in the field is cleaned like typed text and refused once with
// the rule hint.
//
// The dialog leaves Escape to the page that holds it: pages cancel it then
// (cancelOnEscape), as its cancel button does. The layout keeps its distances where
// the dialog is tall enough (450 points); a shorter
// dialog (the smallest window's tab) closes up the gaps above the title,
// above the field and above the buttons, so the buttons stay inside it.
class CreateNewConfigView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kDeviceNameUnits = 16;

    explicit CreateNewConfigView(QWidget *parent = nullptr);

    std::function<void(const QString &name, CreateConfigType type)> resultHandle;
    QLabel *titleLb;
    QLineEdit *inputTf;
    QLabel *infoLb;
    KTitleButton *sureBtn;
    KTitleButton *cancleBtn;
    QString str;
    LineView *lineView;
    int maxCharacters = 16;
    QStringList names;

    CreateConfigType type() const { return m_type; }
    // Re-titles the dialog; for New and Macro it also empties the field.
    void setType(CreateConfigType type);

    // The allowed characters of `text`, cut to the longest prefix whose
    // weight is at most `maxWeight`.
    static QString filteredName(const QString &text, int maxWeight);
    static int nameWeight(const QString &text);

    // The confirm path (button and Return).
    void finish();
    // The cancel path: an empty name, no checks.
    void cancel();
    // For the page that holds `dialog`: Esc pressed inside it cancels it.
    static void cancelOnEscape(CreateNewConfigView *dialog);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void applyType();
    void applyTexts();
    void filterInput();
    void focusInputSoon();

    CreateConfigType m_type = CreateConfigType::New;
    OverlayView *m_overlay;
};
