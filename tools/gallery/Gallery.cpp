/*
 * Collects the sections that static GallerySection objects register while the program starts, and
 * builds the window that browses them. Every registration goes into one shared list, which is read
 * back as a sorted copy. The window calls each factory afresh whenever it fills itself, at first
 * and after each language switch, so factories must be repeatable and keep no widget between
 * calls. List rows and stack pages are added in step, which lets a row number serve as the page
 * index.
 */
#include "Gallery.h"

#include "platform/Localizer.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QList<GallerySectionInfo> &registry()
{
    // Built at the first call, so a section registered by another source file's static initialiser
    // finds the list ready whatever order the files are initialised in.
    static QList<GallerySectionInfo> list;
    return list;
}

} // namespace

void Gallery::add(const QString &name, std::function<QWidget *()> factory)
{
    registry().append({name, std::move(factory)});
}

QList<GallerySectionInfo> Gallery::sections()
{
    QList<GallerySectionInfo> list = registry();
    // Sorts the copy, not the registry; sections of equal name keep the order they were registered
    // in.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto &a, const auto &b) { return a.name < b.name; });
    return list;
}

QWidget *Gallery::makeWindow()
{
    auto *window = new QWidget;
    window->setWindowTitle(QStringLiteral("Tallowin widget gallery"));
    auto *lay = new QHBoxLayout(window);
    auto *side = new QVBoxLayout;
    // The interface language: widgets that follow the language change
    // relabel themselves; every section is then built again, so texts
    // their owners set show in the new language as well.
    auto *language = new QPushButton;
    auto *list = new QListWidget;
    list->setFixedWidth(200);
    language->setFixedWidth(200);
    auto *stack = new QStackedWidget;
    const auto build = [list, stack, language] {
        // No row is current at the first build (-1), which becomes 0; later the chosen row is
        // carried over the rebuild.
        const int row = std::max(0, list->currentRow());
        while (QWidget *w = stack->widget(0)) {
            // removeWidget only takes the page out of the stack; the delete frees it together with
            // its section. The loop ends when widget(0) is null.
            stack->removeWidget(w);
            delete w;
        }
        list->clear();
        for (const GallerySectionInfo &s : sections()) {
            list->addItem(s.name);
            auto *scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setWidget(s.factory());
            stack->addWidget(scroll);
        }
        // With no sections this is min(0, -1) = -1, no row at all.
        list->setCurrentRow(std::min(row, list->count() - 1));
        language->setText(Localizer::instance()->language() == QLatin1String("en") ? QStringLiteral("中文")
                                                                                   : QStringLiteral("English"));
    };
    QObject::connect(list, &QListWidget::currentRowChanged, stack, &QStackedWidget::setCurrentIndex);
    // The lambda holds its own copy of build, since the local one is gone once makeWindow returns.
    // The language changes first, so the factories already read the new one.
    QObject::connect(language, &QPushButton::clicked, window, [build] {
        Localizer *l = Localizer::instance();
        l->setLanguage(l->language() == QLatin1String("en") ? QStringLiteral("zh-Hans") : QStringLiteral("en"));
        build();
    });
    side->addWidget(language);
    side->addWidget(list, 1);
    lay->addLayout(side);
    lay->addWidget(stack, 1);
    build();
    window->resize(1100, 760);
    return window;
}

GalleryPage::GalleryPage(int columns, QWidget *parent)
    : QWidget(parent)
    , m_columns(qMax(1, columns))
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x17, 0x17, 0x17));
    pal.setColor(QPalette::WindowText, QColor(0xC8, 0xC8, 0xC8));
    setPalette(pal);
    setAutoFillBackground(true);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);
}

QWidget *GalleryPage::add(const QString &caption, QWidget *w, QSize size)
{
    auto *cell = new QWidget;
    auto *v = new QVBoxLayout(cell);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto *label = new QLabel(caption);
    QFont f = label->font();
    f.setPixelSize(11);
    label->setFont(f);
    v->addWidget(label);
    if (size.isValid())
        w->setFixedSize(size);
    v->addWidget(w, 0, Qt::AlignLeft | Qt::AlignTop);
    v->addStretch();
    auto *grid = static_cast<QGridLayout *>(layout());
    // Fills row by row: with 3 columns the fifth widget (m_count 4) lands in row 1, column 1. The
    // constructor keeps m_columns at 1 or more, so neither operation divides by zero.
    grid->addWidget(cell, m_count / m_columns, m_count % m_columns, Qt::AlignLeft | Qt::AlignTop);
    ++m_count;
    return w;
}
