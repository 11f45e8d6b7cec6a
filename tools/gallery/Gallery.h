#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

// The widget gallery's sections. A section is a name and a factory that
// builds a widget showing some kit widgets in their states. To add one,
// drop a .cpp file into tools/gallery/ with
//
//     static GallerySection section(QStringLiteral("Switches"), [] {
//         auto *w = new QWidget;
//         ...
//         return w;
//     });
//
// It is listed in the gallery program and rendered to a PNG by the
// gallery test, in name order, once in each interface language: texts of
// the string tables go through L() so they show in the chosen one.
struct GallerySectionInfo
{
    QString name;
    std::function<QWidget *()> factory;
};

class Gallery
{
public:
    static void add(const QString &name, std::function<QWidget *()> factory);
    // All sections, sorted by name.
    static QList<GallerySectionInfo> sections();
    // A window with a list of the sections and the chosen one beside it.
    static QWidget *makeWindow();
};

// Registers a section at program start.
struct GallerySection
{
    GallerySection(const QString &name, std::function<QWidget *()> factory)
    {
        Gallery::add(name, std::move(factory));
    }
};

// Helpers for section builders: a dark page with captioned cells laid out
// in a grid of `columns`.
class GalleryPage : public QWidget
{
    Q_OBJECT
public:
    explicit GalleryPage(int columns = 3, QWidget *parent = nullptr);
    // Adds `w` (at `size` when given) under a caption.
    QWidget *add(const QString &caption, QWidget *w, QSize size = {});

private:
    int m_columns;
    int m_count = 0;
};
