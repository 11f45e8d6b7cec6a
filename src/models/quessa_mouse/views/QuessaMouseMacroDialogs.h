#pragma once

// The QuessaMouse macro page's dialogs: the bind dialog (the mouse drawn
// with a numbered chip on each side button; one or none chosen), the import
// dialog (a macro file and the slot M1-M3 it goes to) and the short toast.
// The dialogs cover their host with a dark veil that takes every click.

#include "models/quessa_mouse/QuessaMouseMacroModel.h"

#include <QHash>
#include <QSet>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QSvgRenderer;
class KSymbolView;
class QuessaMousePanelView;
class QuessaMouseSettingRowView;

class QuessaMouseBindChipView : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseBindChipView(int number, QWidget *parent = nullptr);
    void setSelected(bool selected);
    bool isSelected = false;
    std::function<void()> onTap;
    QLabel *numberLabel;
    QColor fill() const { return m_fill; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QColor m_fill, m_border;
};

class QuessaMouseBindDiagramView : public QWidget
{
    Q_OBJECT
public:
    struct ChipPlace {
        MouseButtonID button;
        int number;
        QRect frame;
    };
    static const QList<ChipPlace> &chipLayout();

    explicit QuessaMouseBindDiagramView(QWidget *parent = nullptr);
    void updateSelection(const QSet<MouseButtonID> &selection);
    QHash<MouseButtonID, QuessaMouseBindChipView *> chipViews;
    std::function<void(MouseButtonID)> onToggle;
    bool hasDrawing() const { return m_drawing != nullptr; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_drawing = nullptr;
};

class QuessaMouseBindButtonDialog : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseBindButtonDialog(const QSet<MouseButtonID> &selection, QWidget *parent = nullptr);

    // Over `host`, following its size.
    void present(QWidget *host);
    QSet<MouseButtonID> selection;
    std::function<void(const QSet<MouseButtonID> &)> onConfirm;
    std::function<void()> onCancel;
    QuessaMousePanelView *card;
    QLabel *titleLabel;
    QLabel *subtitleLabel;
    QPushButton *cancelButton;
    QPushButton *confirmButton;
    QuessaMouseBindDiagramView *diagram;

    void confirmTapped();
    void cancelTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

class QuessaMouseMacroImportDialog : public QWidget
{
    Q_OBJECT
public:
    explicit QuessaMouseMacroImportDialog(QWidget *parent = nullptr);

    std::function<void(int slot, const QuessaMouseMacro &macro)> onConfirm;
    std::function<void()> onCancel;
    int selectedSlot = 1;
    std::optional<QuessaMouseMacro> importedMacro;

    QuessaMousePanelView *card;
    QLabel *titleLabel;
    QLabel *subtitleLabel;
    QuessaMouseSettingRowView *fileRow;
    QLabel *fileValueLabel;
    QLabel *slotTitle;
    QList<QPushButton *> slotButtons;
    QLabel *warningLabel;
    QPushButton *cancelButton;
    QPushButton *confirmButton;

    // Opens the file chooser (json files); its choice goes to loadFile.
    void chooseMacroFile();
    // Reads the file (at most 1 MiB) and takes it when it is a macro file;
    // otherwise shows the import error and drops any earlier macro.
    void loadFile(const QString &path);
    void selectSlot(int slot);
    void confirmTapped();
    void cancelTapped();
    QString fileValueColor() const { return m_fileColor; }
    void retranslate();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString m_fileColor = QStringLiteral("#9C9C9C");
    QString m_fileName;
};

class QuessaMouseMacroToastView : public QWidget
{
    Q_OBJECT
public:
    QuessaMouseMacroToastView(const QString &message, bool success, QWidget *parent = nullptr);
    QLabel *label;
    KSymbolView *iconView;
    bool success() const { return m_success; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_success;
};
