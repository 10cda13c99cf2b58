#pragma once

// The files an import run makes for itself (a converted PDF, a downsized cover photo) live in
// the app's private temporary folder, and only files in that folder are ever removed. Files the
// student picked are theirs: the desktop pickers hand over the original file, never a copy, so
// no run lists them for removal, and the folder check keeps them safe even if one did.
//
//   deleteAssetFiles({convertedPdf, "/home/ana/Notes.docx"}, temporaryDirectory());
//   // removes the converted PDF only

#include "app/core/app_database.h"
#include "app/core/temporary_directory.h"

#include <QStringList>

namespace brivane {

// Whether the file lies below `directory` once both are made absolute, cleaned and, for
// existing folders, followed through symbolic links.
bool isInsideDirectory(const QString& path, const QString& directory);

// Removes each given file that exists and lies inside `temporaryDirectory`; nothing else is
// touched and every error is ignored.
void deleteAssetFiles(const QStringList& paths, const QString& temporaryDirectory);

} // namespace brivane
