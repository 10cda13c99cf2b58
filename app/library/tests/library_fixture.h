#pragma once

// A real database with short helpers for library rows: folders, notebooks, tags and pages,
// each write reporting its table so that watched lists re-run.

#include "app/core/tests/database_fixture.h"

namespace brivane::testing {

class LibraryDatabaseTest : public DatabaseTest {
protected:
    void addFolder(const QString& id, const QString& name, const SqlValue& parentId = {}, const SqlValue& color = {})
    {
        exec(QStringLiteral("INSERT INTO folders (id, name, parent_id, created_at, color_argb) VALUES (?, ?, ?, 0, ?)"),
             {id, name, parentId, color}, {{QStringLiteral("folders"), UpdateKind::insert}});
    }
    void addNotebook(const QString& id, const QString& title, const SqlValue& folderId = {}, qint64 updatedAt = 0)
    {
        exec(QStringLiteral(
                 "INSERT INTO notebooks (id, title, folder_id, created_at, updated_at) VALUES (?, ?, ?, 0, ?)"),
             {id, title, folderId, updatedAt}, {{QStringLiteral("notebooks"), UpdateKind::insert}});
    }
    void addTag(const QString& id, const QString& name)
    {
        exec(QStringLiteral("INSERT INTO tags (id, name) VALUES (?, ?)"), {id, name},
             {{QStringLiteral("tags"), UpdateKind::insert}});
    }
    void linkTag(const QString& notebookId, const QString& tagId)
    {
        exec(QStringLiteral("INSERT INTO notebook_tags (notebook_id, tag_id) VALUES (?, ?)"), {notebookId, tagId},
             {{QStringLiteral("notebook_tags"), UpdateKind::insert}});
    }
    // Folders A (top level) and B (in A); notebooks X (in no folder), Y (in A) and Z (in B).
    void addSmallLibrary()
    {
        addFolder(QStringLiteral("A"), QStringLiteral("Algebra"));
        addFolder(QStringLiteral("B"), QStringLiteral("Matrices"), QStringLiteral("A"));
        addNotebook(QStringLiteral("X"), QStringLiteral("Diary"));
        addNotebook(QStringLiteral("Y"), QStringLiteral("Groups"), QStringLiteral("A"));
        addNotebook(QStringLiteral("Z"), QStringLiteral("Determinants"), QStringLiteral("B"));
    }
};

} // namespace brivane::testing
