#pragma once

#include "kit/KLayerView.h"

#include <QLabel>
#include <QPointer>
#include <QStringList>

#include <functional>

// The option rows of the keyboard settings pages: a setting row (title on
// the left, value box on the right) whose value box opens a modal list of
// options laid over the whole page. The widgets know nothing of devices:
// the page supplies titles, value texts and option texts and hears the
// chosen index through closures.
//
// Keyboard: the value box and every option take focus with Tab (with a
// visible focus mark) and are chosen with Space or Enter; Esc closes the
// option list without a choice.

// A small symbol drawn in a tint colour: the drop-down chevron or the check
// mark of the chosen option.
class SymbolView : public QWidget
{
    Q_OBJECT
public:
    enum class Symbol { chevronDown, checkmark };
    explicit SymbolView(Symbol symbol, const QColor &tint, QWidget *parent = nullptr);
    Symbol symbol() const { return m_symbol; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    QColor m_tint;
};

// The rounded value box with a drop-down chevron; its width follows its
// text (text + 44). A click counts on release.
class ValueDisplayButton : public KLayerView
{
    Q_OBJECT
public:
    explicit ValueDisplayButton(QWidget *parent = nullptr);

    std::function<void()> clickHandler;
    QLabel *label;
    SymbolView *iconView;

    // Shows `text`; queued to the GUI thread, so any thread may call it.
    void setValueText(const QString &text);
    QString valueText() const { return label->text(); }

    QSize sizeHint() const override;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
};

// One setting row: the title 32 from the left, the value box ending 32
// before the right edge (36 high, at least 100 wide). The row has no
// background of its own; the page gives it one.
class SelectRowView : public KLayerView
{
    Q_OBJECT
public:
    explicit SelectRowView(const QString &title, QWidget *parent = nullptr);

    // The value box was clicked.
    std::function<void()> onSelectRequest;
    QLabel *titleLb;
    ValueDisplayButton *valueButton;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutContent();
};

// One entry of the option list: its position in the list, -1 for the
// cancel entry.
class OptionRowView : public KLayerView
{
    Q_OBJECT
public:
    explicit OptionRowView(int index = 0, QWidget *parent = nullptr);

    int index = 0;
    QLabel *titleLb = nullptr;
    SymbolView *checkView = nullptr;
    // Called on a click, Space or Enter.
    std::function<void(OptionRowView *)> clicked;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

// The modal option list: a dimmed backdrop over the whole page with a
// panel of the options (280 x 40 each, the current one checked), a gap and
// the cancel entry. Choosing an option calls onSelected once with its
// index and closes the list; the cancel entry, a click on the backdrop and
// Esc close it without a choice. The caller runs setupUI, sets onSelected,
// adds the overlay to the page and pins it to the page's edges. Not reused.
class SelectionOverlay : public QWidget
{
    Q_OBJECT
public:
    SelectionOverlay(const QRect &frame, const QStringList &items, int selectedIndex, QWidget *parent = nullptr);

    std::function<void(int)> onSelected;
    KLayerView *containerView;
    QStringList items;
    int selectedIndex;

    void setupUI();
    OptionRowView *makeOptionRow(const QString &title, bool selected, int index);
    void handleItemClick(QObject *sender);
    // Removes the overlay without a choice.
    void close();
    // The option rows, the cancel entry last.
    QList<OptionRowView *> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QList<OptionRowView *> m_rows;
    QPointer<QWidget> m_returnFocus;
    bool m_closed = false;
};
