#include "Gallery.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <memory>

namespace {

QString fileNameFor(const QString &section)
{
    QString name = section.toLower();
    name.replace(QRegularExpression(QStringLiteral("[^a-z0-9]+")), QStringLiteral("-"));
    return QStringLiteral("gallery-") + name + QStringLiteral(".png");
}

// Every registered section renders to a PNG a person can review.
TEST(Gallery, RendersEverySectionToPng)
{
    const QList<GallerySectionInfo> sections = Gallery::sections();
    ASSERT_FALSE(sections.isEmpty());
    const QDir out(testOutputDir());
    for (const GallerySectionInfo &s : sections) {
        std::unique_ptr<QWidget> w(s.factory());
        ASSERT_NE(w, nullptr) << s.name.toStdString();
        w->adjustSize();
        w->show();
        QApplication::processEvents();
        QApplication::processEvents();
        const QPixmap shot = w->grab();
        EXPECT_FALSE(shot.isNull()) << s.name.toStdString();
        const QString path = out.filePath(fileNameFor(s.name));
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
    }
}

TEST(Gallery, SectionsComeInNameOrder)
{
    const QList<GallerySectionInfo> sections = Gallery::sections();
    for (qsizetype i = 1; i < sections.size(); ++i)
        EXPECT_LE(sections[i - 1].name, sections[i].name);
}

} // namespace
