#pragma once

#include <QString>

// Folders the program writes to. Tests point them at a temporary folder.
namespace AppPaths {

// The user's Documents folder (QStandardPaths::DocumentsLocation).
QString documentsDir();
void setDocumentsDirForTesting(const QString &dir);

// Where downloaded firmware is kept: a fixed folder below Documents.
QString downloadsDir();

} // namespace AppPaths
