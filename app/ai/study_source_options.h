#pragma once

// The candidate sources of the study screens as watched queries, newest first: notebooks with
// anything written on them (strokes, text boxes or photos; those of typed text alone marked
// typed), notebooks with PDF pages, and recordings with a transcript.

#include "app/ai/study_run.h"

#include <memory>

namespace brivane {

class AppDatabase;

Stream<QList<StudySourceOption>> watchNoteSourceOptions(const std::shared_ptr<AppDatabase>& database);
Stream<QList<StudySourceOption>> watchPdfSourceOptions(const std::shared_ptr<AppDatabase>& database);
Stream<QList<StudySourceOption>> watchTranscriptSourceOptions(const std::shared_ptr<AppDatabase>& database);

} // namespace brivane
