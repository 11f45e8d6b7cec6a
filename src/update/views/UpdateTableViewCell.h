#pragma once

#include "update/FirmwareRecords.h"

#include <QLabel>
#include <QWidget>
#include <functional>

class KLayerView;
class KTitleButton;

// The round selection mark of a firmware row.
class KSelectCricleButton : public QWidget
{
    Q_OBJECT
public:
    explicit KSelectCricleButton(QWidget *parent = nullptr);

    std::function<void()> clickHandle;
    bool status() const { return m_status; }
    void setStatus(bool status);

    QColor fillColor() const { return m_fill; }
    QColor borderColor() const { return m_border; }
    double borderWidth() const { return m_borderWidth; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintStatus(bool status);

    bool m_status = false;
    QColor m_fill = Qt::transparent;
    QColor m_border;
    double m_borderWidth = 2;
};

// One firmware file of the server's list: date, name, version and beta mark
// in one line, a short mark ("NEW"), the release-notes button and the
// selection mark. Texts from the server are shown as plain text.
class UpdateTableViewCell : public QWidget
{
    Q_OBJECT
public:
    explicit UpdateTableViewCell(QWidget *parent = nullptr);

    KLayerView *lineView;
    QLabel *leftLabel1;
    QLabel *leftLabel2;
    KTitleButton *rightButton2;
    KSelectCricleButton *rightBtn1;
    std::function<void()> clickHandle;
    std::function<void()> clickLogHandle;

    FirmwareListModel model() const { return m_model; }
    // `deviceKind` 3 names the keyboard's 2.4 GHz adapter, 2 anything else.
    void setModel(const FirmwareListModel &model, quint8 deviceKind);

    // The row text for a record.
    static QString rowText(const FirmwareListModel &model, quint8 deviceKind);

    // The keyboard edition in use, as its index (second special edition 8,
    // K_Blue 9); set by the keyboard core. Unset reads as no edition.
    static inline std::function<int()> keyboardEditionProvider;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void restoreTextColor();

    FirmwareListModel m_model;
};
