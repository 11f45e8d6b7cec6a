#pragma once

#include "models/quessa_mouse/views/QuessaMouseFirmwareTexts.h"
#include "models/quessa_mouse/views/QuessaMousePanelView.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class KImageView;
class QLabel;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;

// One firmware release in the QuessaMouse firmware panel: name and version,
// the red dot of the newest, date, tag pill and chevron; expanded, its
// notes below a divider and a blue border. A press anywhere reports.
class QuessaMouseFirmwareRowView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseFirmwareRowView(QWidget *parent = nullptr);
    void configure(const FirmwareListModel &entry, bool isNew, QuessaMouseFirmwareTexts::Tag tag);
    void setExpanded(bool expanded);
    bool isExpanded() const { return m_expanded; }
    QuessaMouseFirmwareTexts::Tag tag() const { return m_tag; }

    static constexpr int collapsedHeight = 64;
    static constexpr int notesTop = 74;
    static constexpr int bottomMargin = 16;
    static constexpr int notesWidth = 357;

    QLabel *titleLabel;
    QWidget *newDot;
    QLabel *dateLabel;
    QLabel *chevronLabel;
    QWidget *divider;
    QLabel *bodyLabel;
    QLabel *tagPill;
    int bodyHeight = 0;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    QVBoxLayout *m_column;
    QSpacerItem *m_gapAbove;
    QSpacerItem *m_gapBelow;
    bool m_expanded = false;
    QuessaMouseFirmwareTexts::Tag m_tag = QuessaMouseFirmwareTexts::Tag::recommended;
};

// The QuessaMouse's firmware panel: the mouse's name and picture, the
// update button (enabled over USB with a list; it hands over the newest
// entry), the USB hint and the releases newest first, the first expanded,
// one open at a time. It talks to no device and no server: a hosting page
// (the main page's firmware tab) gives it the list, the installed version
// and the connection, and starts the update on updateRequested (or
// onUpdate), showing QuessaMouseFirmwareUpdateDialog over itself.
class QuessaMouseFirmwareView : public QuessaMousePanelView
{
    Q_OBJECT
public:
    explicit QuessaMouseFirmwareView(QWidget *parent = nullptr);

    void setDevice(const QString &name, const QString &imageName);
    void refreshLocalizedTexts();
    // Texts again in the current language (also on the localizer's change).
    void applyLanguage();
    void setFirmwareList(const QList<FirmwareListModel> &list, std::optional<double> currentVersion);
    void setUSBConnected(bool usb);
    bool isUpdateEnabled() const;
    QList<QuessaMouseFirmwareRowView *> rows() const { return m_rows; }

    std::function<void(const FirmwareListModel &)> onUpdate;

signals:
    // The user started an update of `entry` (the newest), over USB.
    void updateRequested(const FirmwareListModel &entry);

public:

    KImageView *deviceIcon;
    QLabel *deviceNameLabel;
    QPushButton *updateButton;
    QLabel *usbHintLabel;
    QScrollArea *scrollView;
    QLabel *loadingLabel;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyButtonRule();
    void rowPressed(QuessaMouseFirmwareRowView *row);

    QWidget *m_doc;
    QVBoxLayout *m_docLayout;
    QList<QuessaMouseFirmwareRowView *> m_rows;
    QList<FirmwareListModel> m_models;
    std::optional<double> m_currentVersion;
    QString m_nameKey;
    bool m_isUSB = true;
};
