#pragma once

// The tags of the library and their links to notebooks. Tag names are compared the way SQLite's
// NOCASE does: ASCII letters without case, everything else (accents, other alphabets) exactly,
// so "Physics" finds "physics" but "phýsics" is a tag of its own.
//
//   TagItem tag = co_await tags->findOrCreateTag(QStringLiteral(" Physics "));
//   co_await tags->setNotebookTag(notebookId, tag.id, true);

#include "app/core/app_database_provider.h"
#include "platform/async/stream.h"
#include "platform/providers/provider.h"
#include "platform/providers/stream_provider.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace brivane {

struct TagItem {
    QString id;
    QString name;

    bool operator==(const TagItem&) const = default;
};

class TagRepository {
public:
    using IdGenerator = std::function<QString()>;

    // New UUIDs (version 4) unless given.
    explicit TagRepository(std::shared_ptr<AppDatabase> database, IdGenerator ids = {});

    // Every tag by name (NOCASE), then id; re-runs on every write to tags.
    Stream<std::vector<TagItem>> watchTagList() const;
    // The tag named like the trimmed text (NOCASE), else a new one with the trimmed text, in one
    // transaction so two quick adds of the same name make one tag.
    QCoro::Task<TagItem> findOrCreateTag(QString name) const;
    // Links or unlinks; linking twice leaves one link, unlinking what is not linked does nothing.
    QCoro::Task<> setNotebookTag(QString notebookId, QString tagId, bool linked) const;
    // Stores the trimmed name. A name another tag has exactly fails (names are unique).
    QCoro::Task<> renameTag(QString id, QString name) const;
    // The links go with the tag.
    QCoro::Task<> deleteTag(QString id) const;

private:
    std::shared_ptr<AppDatabase> database_;
    IdGenerator ids_;
};

inline const Provider<std::shared_ptr<TagRepository>> tagRepositoryProvider{
    [](Ref& ref) { return std::make_shared<TagRepository>(ref.watch(appDatabaseProvider)); }, KeepAlive::yes,
    "tagRepository"};

inline const StreamProvider<std::vector<TagItem>> tagListProvider{
    [](Ref& ref) { return ref.watch(tagRepositoryProvider)->watchTagList(); }, KeepAlive::no, "tagList"};

} // namespace brivane
