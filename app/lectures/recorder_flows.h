#pragma once

// The screen side of the recorder: every record button starts through startRecordingFromScreen
// (the consent notice once, the start dialog, the start itself and its notices), and the live
// screen stops and marks through the flows below. A flow touches its screen after an await
// only while that screen is still shown.

#include "app/lectures/recorder_service.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class QWidget;

namespace brivane {

class ProviderContainer;

// Whether the consent notice is asked for before the first recording (start-up turns it on).
inline const Provider<bool> recorderNoticeEnabledProvider{[](Ref&) { return false; }, KeepAlive::yes,
                                                          "recorderNoticeEnabled"};
inline constexpr char kRecorderNoticeSeenKey[] = "recorder.notice_seen";

// A title for a new lecture, or none (then "Lecture of <date>").
using DefaultLectureTitleSource = std::function<std::optional<QString>()>;
inline const Provider<DefaultLectureTitleSource> defaultLectureTitleSourceProvider{
    [](Ref&) { return DefaultLectureTitleSource(); }, KeepAlive::yes, "defaultLectureTitleSource"};

// "m:ss" below one hour, "h:mm:ss" from one hour on; parts of a second dropped.
QString formatPlaybackPosition(std::chrono::microseconds position);

// Pushes "/recording/<id>", with "?at=<ms>" when a position is given.
void openRecording(ProviderContainer* scope, const QString& recordingId,
                   std::optional<std::chrono::microseconds> at = std::nullopt);
void openLiveRecording(ProviderContainer* scope);

struct RecordingStartRequest {
    std::optional<QString> title;
    std::optional<QString> notebookId;
    bool askDetails = true; // the lecture start dialog
    bool openLive = true;   // the live screen afterwards
};

QCoro::Task<bool> ensureRecorderNoticeAccepted(QWidget* screen, ProviderContainer* scope);
QCoro::Task<> startRecordingFromScreen(QWidget* screen, ProviderContainer* scope, RecordingStartRequest request = {});
// Stops; the live screen gives way to the stopped recording's page.
QCoro::Task<> stopLiveRecordingScreen(QWidget* screen, ProviderContainer* scope);
QCoro::Task<> addMarkWithNotice(QWidget* screen, ProviderContainer* scope);

// The start-failed notice in the app's notices, for a recording that stopped by itself because
// its next file could not be made.
RecorderFailureNotice recordingStoppedNotice(Ref& ref);

} // namespace brivane
