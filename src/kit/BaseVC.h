#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <functional>

// The base of every page: the home page, the settings page and every device
// page. It carries the version label in the lower right corner, a
// placeholder for empty lists, the on-screen flag, relabelling on a language
// change (refreshUI), a hook run each time the page is about to appear
// (installHandlers) and the bookkeeping of one child page shown over it.
//
// Pages are opened as child pages through presentChildPage() and closed
// with closeChildPage(). A closed child page is deleted, so a page never
// lingers hidden with its device handlers still installed.
class BaseVC : public QWidget
{
    Q_OBJECT
public:
    explicit BaseVC(QWidget *parent = nullptr);
    ~BaseVC() override;

    // Set by the opener; the page runs it when the user leaves it.
    std::function<void()> dismissHandler;
    // The child page shown over this page, and the cover under it.
    QPointer<BaseVC> currentChildViewController;
    QPointer<QWidget> overlayView;
    // Shown by list pages when their list is empty.
    QLabel *noDataView;
    // True from "about to appear" until "about to disappear".
    bool isCurrent = false;
    // "<version> (<build>)".
    QLabel *verison;

    // Relabels texts and reloads contents; run on every language change.
    virtual void refreshUI() {}
    // Installs what the page needs each time it comes on screen (device
    // reply handlers, click handlers).
    virtual void installHandlers() {}

    // Closes the child page: the cover goes and the child is deleted. The
    // work is queued, so a presentation queued right after runs after it.
    void closeChildPage();

    // The page factory: closes the current child, then (queued) covers this
    // page, creates the page named `pageClass` (a placeholder when no page
    // of that name is registered yet), runs `configure` on it before it is
    // shown, installs it over this page, records it and runs `completion`.
    using PageStep = std::function<void(BaseVC *)>;
    void presentChildPage(const QString &pageClass, PageStep configure = {}, PageStep completion = {});

    // Runs dismissHandler (the page's back action).
    void dismiss();

    // The largest a child page is made: in a larger window it keeps this
    // size, in the middle, the room around it in its own background, so
    // that its content stands in the middle and not in a corner. A page
    // that makes use of any room says so (growsWithWindow()).
    static constexpr int largestPageWidth = 1100;
    static constexpr int largestPageHeight = 720;
    virtual bool growsWithWindow() const { return false; }
    // Where this page puts a child page shown over it.
    QRect childPageRect(const BaseVC *child) const;

    // "<short version> (<build>)", each "1" when unknown.
    static QString versionText();
    // Where the version label's text starts, down from the page's top: a
    // view reaching into the lower right corner (a scroll bar at its right
    // edge) ends above it.
    int versionLabelTop() const;

signals:
    // Emitted once a child page is installed and recorded.
    void childPagePresented(BaseVC *page);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void placeVersionLabel();

private:
    void fillChildren();
    void placeChildVersionLabel();
    // Whether this page's own version label is the one in the window's
    // corner: it is not shown over an opener, or it fills its opener and
    // the opener shows its own.
    bool showsOwnVersion() const;
};
