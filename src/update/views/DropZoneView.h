#pragma once

#include <QLabel>
#include <QStringList>
#include <QWidget>
#include <optional>

class KImageView;
class QMimeData;

// The target onto which the user drags a firmware file on an update page.
// It shows the accepted type with its icon and a prompt, takes the first
// dragged local file that is a regular file of an accepted type, shows its
// name and reports it; presses are reported so the page can open its own
// file dialog and hand the chosen file back through setFile().
class DropZoneView : public QWidget
{
    Q_OBJECT
public:
    DropZoneView(const QStringList &fileTypes, const std::optional<QString> &text,
                 const std::optional<QString> &detailText, QWidget *parent = nullptr);

    QWidget *containerView;
    QLabel *iconImageView;
    QLabel *fileTypeTextField;
    QLabel *textTextField;
    QLabel *detailTextTextField;

    // Lower-case types, each with a leading dot.
    QStringList fileTypes() const { return m_fileTypes; }
    void setFileTypes(const QStringList &types);
    void setText(const std::optional<QString> &text);
    void setDetailText(const std::optional<QString> &text);

    std::optional<QString> file() const { return m_file; }
    // Holds `path` (or nothing); the name of the file replaces the text.
    void setFile(const std::optional<QString> &path);

    bool isHoveringFile() const { return m_hovering; }
    // A regular file (not a folder, not missing) whose name ends with an
    // accepted type, compared without case; any regular file when no type
    // is given.
    bool isAcceptable(const QString &path) const;
    // The first local file of a drag, when it is acceptable.
    std::optional<QString> acceptableFile(const QMimeData *data) const;

signals:
    void didReceiveFile(const QString &path);
    void mouseDown();
    void rightMouseDown();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void setupUI();

    QStringList m_fileTypes;
    std::optional<QString> m_file;
    std::optional<QString> m_defaultText;
    std::optional<QString> m_defaultDetailText;
    bool m_hovering = false;
};
