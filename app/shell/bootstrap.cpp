#include "app/shell/bootstrap.h"
#include "app/focus/alarm_player.h"
#include "app/focus/alarm_sound_section.h"
#include "app/focus/alarm_status.h"
#include "app/focus/focus_lock.h"
#include "app/shell/app_scope.h"
#include "app/shell/data_export_sections.h"
#include "app/shell/oral_answer_adapter.h"
#include "app/shell/planner_ai_access.h"
#include "app/shell/routes.h"

#include "app/account/account_providers.h"
#include "app/account/account_screen.h"
#include "app/account/google_sign_in.h"
#include "app/account/installation_id.h"
#include "app/account/server_base.h"
#include "app/ai/ai_providers.h"
#include "app/ai/page_reading.h"
#include "app/ai/speech_service.h"
#include "app/ai/study_source_options.h"
#include "app/backup/backup_now.h"
#include "app/backup/backup_paths.h"
#include "app/backup/backup_service.h"
#include "app/backup/drive/drive_access.h"
#include "app/backup/export_file_service.h"
#include "app/backup/file_dialog.h"
#include "app/backup/pending_restore.h"
#include "app/backup/recording_flag.h"
#include "app/backup_ui/backup_section.h"
#include "app/backup_ui/data_export.h"
#include "app/base/app_state.h"
#include "app/base/crash_reporter.h"
#include "app/base/error_reporting.h"
#include "app/base/navigator.h"
#include "app/base/network_status.h"
#include "app/base/text_helpers.h"
#include "app/core/app_database.h"
#include "app/core/app_database_provider.h"
#include "app/core/database_closes.h"
#include "app/editor/screen/editor_pane_ports.h"
#include "app/editor/wiring/notebook_view_wiring.h"
#include "app/editor/wiring/playback_links.h"
#include "app/focus/notification_service.h"
#include "app/home/home_study_slot.h"
#include "app/home/home_texts.h"
#include "app/l10n/app_texts_scope.h"
#include "app/lectures/audio_input.h"
#include "app/lectures/cloud_transcriber.h"
#include "app/lectures/import/audio_converter.h"
#include "app/lectures/list/recordings_list.h"
#include "app/lectures/lock/recordings_lock.h"
#include "app/lectures/on_device_recognizer.h"
#include "app/lectures/pcm_decoder.h"
#include "app/lectures/player/lecture_player.h"
#include "app/lectures/player/replay_audio_bar.h"
#include "app/lectures/recorder_flows.h"
#include "app/lectures/recording_hooks.h"
#include "app/lectures/recording_indicators.h"
#include "app/lectures/speech_model_settings.h"
#include "app/lectures/speech_model_store.h"
#include "app/lectures/transcription_queue.h"
#include "app/library/handwriting/handwriting_search.h"
#include "app/library/handwriting/handwriting_search_views.h"
#include "app/library/handwriting/native_handwriting_recognizer.h"
#include "app/library/library_lists.h"
#include "app/library/library_ports.h"
#include "app/library/library_providers.h"
#include "app/library/new_notebook_dialog.h"
#include "app/library/notebook_cover.h"
#include "app/library/search_repository.h"
#include "app/library/search_screen.h"
#include "app/notebook/notebook_repository.h"
#include "app/pages/import/import_ports.h"
#include "app/pages/import/office_converter.h"
#include "app/planner/planner_repository.h"
#include "app/planner/timetable_reading.h"
#include "app/planner_ui/event_detail.h"
#include "app/planner_ui/planner_rows.h"
#include "app/planner_ui/planner_state.h"
#include "app/settings/ai_switches.h"
#include "app/settings/app_version.h"
#include "app/settings/full_screen.h"
#include "app/settings/pam_device_authenticator.h"
#include "app/settings/preference_store_provider.h"
#include "app/settings/profile_name.h"
#include "app/settings/settings_sections.h"
#include "app/settings_page/settings_rows.h"
#include "app/shell/section_scaffold.h"
#include "app/shell/source_text_loading.h"
#include "app/study/lecture_study_panel.h"
#include "app/study/study_navigation.h"
#include "app/study/study_views.h"
#include "app/sync/planner_sync_engine.h"
#include "app/sync/sync_providers.h"
#include "app/sync_ui/page_comments.h"
#include "app/sync_ui/sharing_flows.h"
#include "app/sync_ui/sharing_state.h"
#include "app/updates/desktop_update_platform.h"
#include "app/updates/update_checker.h"
#include "app/updates/update_settings.h"
#include "app/updates_ui/update_views.h"
#include "platform/channels/method_channel.h"
#include "platform/engine/plugin_registry.h"
#include "platform/plugins/audio_player.h"
#include "platform/plugins/audio_recorder.h"
#include "platform/plugins/connectivity.h"
#include "platform/plugins/local_authenticator.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QThreadPool>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace brivane {

const std::shared_ptr<TabletPenState>& processTabletPen()
{
    static const auto state = std::make_shared<TabletPenState>();
    return state;
}

QCoro::Task<std::optional<qint64>> readTotalMemory()
{
    const MethodChannel device(QStringLiteral("varnelode/device"));
    const QString method = QStringLiteral("totalMemory");
    try {
        auto call = device.invokeMethod(method);
        const QVariant answer = co_await std::move(call);
        switch (answer.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            co_return answer.toLongLong();
        default:
            co_return std::nullopt;
        }
    } catch (...) {
        co_return std::nullopt;
    }
}

namespace {

// The browser sign-in for Drive: the account's desktop flow with Drive's own wait limit.
QCoro::Task<std::optional<DriveAuthCode>> signInForDrive(std::shared_ptr<GoogleSignInService> signIn, QString scope,
                                                         std::optional<QString> loginHint,
                                                         std::optional<QString> prompt)
{
    const auto desktop = std::dynamic_pointer_cast<DesktopGoogleSignIn>(signIn);
    if (!desktop)
        co_return std::nullopt; // no client id: the browser could only fail
    GoogleLoopbackSignIn flow = desktop->flow();
    flow.waitLimit = std::chrono::seconds(300);
    auto running = runGoogleLoopbackAuth(flow, scope, loginHint, prompt, desktop->clientId());
    const std::optional<LoopbackAuthResult> result = co_await std::move(running);
    if (!result)
        co_return std::nullopt;
    co_return DriveAuthCode{result->code, result->verifier, result->redirectUri};
}

// Drive backups when this build has a server: the desktop's browser sign-in, the code exchanged
// by the server with the install token, the app's preferences and a client of the build's API base.
std::shared_ptr<DriveBackupService> driveBackupServiceOf(Ref& ref)
{
    const QString base = ref.watch(serverBaseUrlProvider);
    if (base.isEmpty())
        return std::make_shared<DisabledDriveBackupService>();
    std::shared_ptr<GoogleSignInService> signIn = ref.watch(googleSignInProvider);
    TokenGetter bearer = ref.watch(installTokenGetterProvider);
    auto tokens = std::make_shared<LoopbackDriveTokenSource>(
        driveAppDataScope(),
        [signIn](QString scope, std::optional<QString> hint, std::optional<QString> prompt) {
            return signInForDrive(signIn, std::move(scope), std::move(hint), std::move(prompt));
        },
        [base, bearer](DriveAuthCode code) { return exchangeDriveAuthCode(base, bearer, std::move(code)); },
        [](QString token) { return revokeGoogleToken(std::move(token)); });
    return std::make_shared<GoogleDriveBackupService>(std::move(tokens), ref.watch(backupPreferencesProvider),
                                                      std::make_shared<DriveClient>());
}

// The app's preference store as the backup engine sees it.
BackupPreferences backupPreferencesOf(std::shared_ptr<PreferenceStore> store)
{
    return BackupPreferences{
        .readAll = [store] { return store->readAllPreferences(); },
        .write = [store](QString key,
                         QString value) { return store->writePreference(std::move(key), std::move(value)); },
        .remove = [store](QString key) { return store->removePreference(std::move(key)); }};
}

// The settings page's sections whose owners are part of every build, in page order.
std::vector<SettingsSection> baseSettingsSections()
{
    return std::vector<SettingsSection>{
        {[](QWidget* context) { return appTextsOf(context).lectureTranscript(); }, buildSpeechModelSettingsSection},
        {[](QWidget* context) { return appTextsOf(context).settingsSectionSearch(); }, buildHandwritingSearchTile},
        {[](QWidget* context) { return appTextsOf(context).settingsPrivacyTitle(); },
         [](QWidget* parent, ProviderContainer& container) -> QWidget* {
             // The data page's link, then the recordings lock's switch.
             auto* tiles = new QWidget(parent);
             tiles->setObjectName(QStringLiteral("settingsDataTiles"));
             auto* column = new QVBoxLayout(tiles);
             column->setContentsMargins(0, 0, 0, 0);
             column->setSpacing(0);
             column->addWidget(buildYourDataTile(tiles, container));
             column->addWidget(buildRecordingsLockSwitch(tiles, container));
             return tiles;
         }},
        {[](QWidget* context) { return appTextsOf(context).backupTitle(); }, buildBackupSettingsSection},
        {[](QWidget* context) { return appTextsOf(context).settingsIntroGuideSection(); }, buildIntroGuideTile},
    };
}

// A pushed placeholder of the study tools with the transcript as its source.
TranscriptHook studyPlaceholder(Ref& ref, QString path)
{
    std::shared_ptr<Router> router = ref.watch(navigatorProvider);
    return [router, path](QWidget*, QString recordingId, QString title) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("kind"), QStringLiteral("transcript"));
        query.addQueryItem(QStringLiteral("id"), recordingId);
        query.addQueryItem(QStringLiteral("title"), title);
        pushDetached(router, path + u'?' + query.toString(QUrl::FullyEncoded));
    };
}

std::shared_ptr<const SharingActions> sharingActionsOf(Ref& ref)
{
    ProviderContainer* scope = ref.watch(appContainerProvider);
    std::shared_ptr<Router> router = ref.watch(navigatorProvider);
    if (!scope)
        return nullptr;
    auto actions = std::make_shared<SharingActions>();
    actions->share = [scope](QWidget* context, QString notebookId, QString title) {
        return shareNotebook(context, scope, std::move(notebookId), std::move(title));
    };
    actions->joinByCode = [scope](QWidget* context) { return joinSharedNotebookByCode(context, scope); };
    actions->openSharedNotebooks = [router](QWidget*) -> QCoro::Task<std::optional<QString>> {
        if (!router)
            co_return std::nullopt;
        auto pushing = router->push(QString::fromLatin1(kDevicesNotebooksLocation));
        const QVariant result = co_await std::move(pushing);
        if (result.typeId() != QMetaType::QString)
            co_return std::nullopt;
        co_return result.toString();
    };
    return actions;
}

} // namespace

void listenTabletChannel()
{
    MethodChannel(QStringLiteral("varnelode/tablet")).setSyncMethodCallHandler([](const MethodCall& call) {
        if (call.method == u"pointerDown")
            processTabletPen()->setDown(call.arguments.typeId() == QMetaType::Bool && call.arguments.toBool());
        return MethodResult::success();
    });
}

namespace {

// The notebook editor: the pen, reading pages with the AI, the recording it follows and the
// shared notebook it shows.
std::vector<Override> editorOverrides()
{
    return {
        tabletPenStateProvider.overrideWithValue(processTabletPen()),
        // The editor reads pages with the online AI over the reading renderer.
        pageReadRendererProvider.overrideWith([](Ref& ref) { return appPageReadRenderer(ref); }),
        notebookAiReaderProvider.overrideWithValue(NotebookAiReader(recognizeNotebookTextWithAi)),
        // New strokes of the notebook being recorded point into the recording.
        strokeAudioLinkSourceProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<RecorderService> recorder = ref.read(recorderServiceProvider.notifier());
            return StrokeAudioLinkSource([recorder](const QString& notebookId) -> std::optional<StrokeAudioLink> {
                const RecorderActive* active = activeRecording(recorder->state());
                if (!active || active->paused || active->notebookId != notebookId)
                    return std::nullopt;
                return StrokeAudioLink{active->recordingId, recorder->currentPosition()};
            });
        }),
        // A notebook opened to replay a recording plays it in the lecture player's bar: its
        // positions move the replay, and a tap on a linked stroke seeks it and plays.
        replayAudioBarProvider.overrideWithValue(ReplayAudioBarBuilder(
            [](ProviderContainer& scope, QString recordingId, PlaybackBinding& replay, QWidget* parent) -> QWidget* {
                return new ReplayAudioBar(
                    scope, std::move(recordingId),
                    [&replay](std::chrono::microseconds position) { setPlaybackPosition(replay, position); },
                    [&replay](ReplayAudioBar::SeekFunction seek) { replay.seek = std::move(seek); }, parent);
            })),
        recordingInProgressProvider.overrideWith(
            [](Ref& ref) { return activeRecording(ref.watch(recorderServiceProvider)) != nullptr; }),
        notebookRecordButtonProvider.overrideWithValue(
            NotebookRecordButtonBuilder([](ProviderContainer& scope, QString notebookId, std::function<QString()> title,
                                           QWidget* parent) -> QWidget* {
                return new NotebookRecordButton(scope, std::move(notebookId), std::move(title), parent);
            })),
        // An editor's opening and closing tells the poller which shared notebooks to keep fresh;
        // pages that other members changed reload in the editors that show them.
        openNotebookReporterProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<OpenNotebookRegistry> registry = ref.watch(openNotebookRegistryProvider);
            return OpenNotebookReporter(
                [registry](const QString& notebookId, bool open) { registry->setNotebookOpen(notebookId, open); });
        }),
        remotePageChangesProvider.overrideWith([](Ref& ref) {
            return ref.watch(sharedNotebookPullerProvider)->pageChanges().map([](const SharedPageChanges& change) {
                return RemotePageChange{change.notebookId, change.pageIds};
            });
        }),
        sharedNotebookBarProvider.overrideWithValue(SharedNotebookBarBuilder(
            [](ProviderContainer& scope, QString notebookId, std::function<QString()> currentPageId,
               std::function<void(const QString&)> openPage, QWidget* parent) {
                return sharedNotebookBarItems(scope, std::move(notebookId), std::move(currentPageId),
                                              std::move(openPage), parent);
            })),
    };
}

// The library: the editor's stored views, the new-notebook form, covers and sharing.
std::vector<Override> libraryOverrides()
{
    return {
        // The library forgets a deleted notebook's view in the editor's store.
        notebookViewStateForgetterProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<NotebookViewStateStore> store = ref.watch(notebookViewStateStoreProvider);
            return NotebookViewStateForgetter([store](QString notebookId) { return store->remove(notebookId); });
        }),
        // The import's blank notebook asks through the library's dialog; its choosers draw covers.
        newNotebookFormProvider.overrideWith([](Ref& ref) { return newNotebookDialogRunner(ref); }),
        notebookCoverFactoryProvider.overrideWithValue(NotebookCoverFactory(notebookCoverWidget)),
        // The library shares, joins and opens the account's notebooks through the sharing flows;
        // its badges follow the links. The sharing name is the profile name.
        sharingActionsProvider.overrideWith([](Ref& ref) { return sharingActionsOf(ref); }),
        sharedNotebookIdsProvider.overrideWith([](Ref& ref) {
            QSet<QString> ids;
            for (const SharedLink& link : ref.watch(sharedLinksProvider).valueOrNull().value_or(QList<SharedLink>()))
                ids.insert(link.notebookId);
            return ids;
        }),
    };
}

// The planner: alarms, the library's folders and the AI's timetable reader.
std::vector<Override> plannerOverrides()
{
    return {
        // The desktop's alarm sounds are the app's own: they can always ring.
        alarmSoundServiceProvider.overrideWithValue(std::make_shared<DesktopAlarmSoundService>()),
        // A subject may be tied to a notebook folder: the library's folders, in tree order.
        folderOptionsProvider.overrideWith([](Ref& ref) {
            return ref.watch(folderRepositoryProvider)
                ->watchFolderList()
                .map([](const std::vector<FolderItem>& folders) {
                    std::vector<FolderNode> nodes;
                    nodes.reserve(folders.size());
                    for (const FolderItem& folder : folders)
                        nodes.push_back({folder.id, folder.name, folder.parentId, folder.colorArgb});
                    return folderOptionsInTreeOrder(nodes);
                });
        }),
        // An exam's sheet opens its subject's notebook folder in the library.
        openSubjectNotebooksProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<Router> router = ref.watch(navigatorProvider);
            return std::optional<OpenSubjectNotebooks>([router](QWidget*, const QString& folderId) {
                pushDetached(router, QStringLiteral("/notebooks/folder/") + folderId);
            });
        }),
        // The timetable reader asks the AI service when the app has an AI client.
        plannerAiAccessProvider.overrideWith([](Ref& ref) -> std::shared_ptr<PlannerAiAccess> {
            if (!ref.watch(aiClientProvider))
                return nullptr;
            return std::make_shared<PlannerAiOverGeneration>(ref.watch(aiGenerationServiceProvider));
        }),
    };
}

// AI Study: the cloud notice and the oral exam's spoken answers.
std::vector<Override> studyOverrides()
{
    return {
        // Adult students accept the cloud-AI notice once before the first online request.
        cloudAiNoticeSwitch.overrideWithValue(true),
        // The oral exam takes spoken answers through the lectures' microphone and recognizer.
        oralAnswerRecorderProvider.overrideWith([](Ref& ref) -> std::shared_ptr<OralAnswerRecorder> {
            return std::make_shared<OralAnswerAdapter>(ref.watch(spokenAnswerServiceProvider));
        }),
    };
}

// Lectures: transcription, the planner's subjects and the ways to the other features.
std::vector<Override> lecturesOverrides()
{
    return {
        // Lectures go online through the AI service when the app has one.
        cloudTranscriberProvider.overrideWith([](Ref& ref) { return cloudTranscriberOverAi(ref); }),
        // Lectures are grouped by the planner's subjects, in the planner's order.
        subjectLabelsProvider.overrideWith([](Ref& ref) {
            return ref.watch(plannerRepositoryProvider)->watchSubjects().map([](const std::vector<Subject>& subjects) {
                std::vector<SubjectLabel> labels;
                labels.reserve(subjects.size());
                for (const Subject& subject : subjects)
                    labels.push_back({subject.name, subject.colorArgb});
                return labels;
            });
        }),
        // Lectures: the notebooks to record for, and the ways from a lecture to the other features.
        notebookChoicesProvider.overrideWith([](Ref& ref) {
            return ref.watch(notebookRepositoryProvider)
                ->watchNotebookSummaries()
                .map([](const std::vector<NotebookSummary>& notebooks) {
                    std::vector<NotebookChoice> choices;
                    choices.reserve(notebooks.size());
                    for (const NotebookSummary& notebook : notebooks)
                        choices.push_back({notebook.id, notebook.title});
                    return choices;
                });
        }),
        openNotebookHookProvider.overrideWith([](Ref& ref) {
            const NotebookOpener opener = ref.watch(notebookOpenerProvider);
            return std::optional<OpenNotebookHook>(
                [opener](QWidget* context, QString notebookId) { opener(context, notebookId); });
        }),
        replayInNotebookHookProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<Router> router = ref.watch(navigatorProvider);
            return std::optional<ReplayInNotebookHook>([router](QWidget*, QString notebookId, QString recordingId) {
                QUrlQuery query;
                query.addQueryItem(QStringLiteral("replay"), recordingId);
                pushDetached(router,
                             QStringLiteral("/notebook/") + notebookId + u'?' + query.toString(QUrl::FullyEncoded));
            });
        }),
        studyTranscriptHookProvider.overrideWith([](Ref& ref) {
            return std::optional<TranscriptHook>(studyPlaceholder(ref, QStringLiteral("/study/new")));
        }),
        askTranscriptHookProvider.overrideWith([](Ref& ref) {
            return std::optional<TranscriptHook>(studyPlaceholder(ref, QStringLiteral("/study/ask")));
        }),
        lectureStudyPanelHookProvider.overrideWithValue(std::optional<LectureStudyPanelHook>(
            [](ProviderContainer& scope, QString recordingId, QString title, QWidget* parent) -> QWidget* {
                return new LectureStudyPanel(scope, std::move(recordingId), std::move(title), parent);
            })),
        recorderFailureNoticeProvider.overrideWith(recordingStoppedNotice),
    };
}

// Settings: the page's sections and what the data page offers.
std::vector<Override> settingsOverrides()
{
    return {
        // The data page names the Office conversion only while a converter exists.
        officeConversionAvailableProvider.overrideWith(
            [](Ref& ref) { return ref.watch(officeConverterProvider) != nullptr; }),
        // The settings page's sections, "Updates" last in a build that updates itself.
        settingsSectionsProvider.overrideWith([](Ref& ref) {
            std::vector<SettingsSection> sections = baseSettingsSections();
            if (ref.watch(updatesSupportedProvider))
                sections.push_back({[](QWidget* context) { return appTextsOf(context).settingsUpdatesTitle(); },
                                    buildUpdatesSettingsSection});
            return sections;
        }),
        // The account row at the top of the settings page, only when this build has a server.
        accountSettingsSectionProvider.overrideWith([](Ref& ref) -> std::optional<SettingsSectionBuilder> {
            if (ref.watch(serverBaseUrlProvider).isEmpty())
                return std::nullopt;
            return SettingsSectionBuilder([](QWidget* parent, ProviderContainer& container) -> QWidget* {
                return new AccountSettingsTile(container, parent);
            });
        }),
    };
}

// Backups: what stays on this device, the preferences and the search index's rebuild.
std::vector<Override> backupOverrides()
{
    return {
        // The backup engine: the keys that stay with this device, the app's preference store and
        // the library's full-text rebuild statements for the database copy.
        keptPreferenceKeysProvider.overrideWithValue(deviceKeptPreferenceKeys()),
        backupPreferencesProvider.overrideWith(
            [](Ref& ref) { return backupPreferencesOf(ref.watch(preferenceStoreProvider)); }),
        ftsRebuildStatementsProvider.overrideWithValue(FtsRebuildStatements(&ftsRebuildStatements)),
        // Backups on Google Drive, when this build has a server.
        driveBackupServiceProvider.overrideWith(driveBackupServiceOf),
    };
}

// Search: handwriting recognition and where a hit opens.
std::vector<Override> searchOverrides()
{
    return {
        // Handwriting search: the host's recogniser, sent each line as a PNG; the switch kept as
        // "search.handwriting"; the search screen's footer while a recogniser is there.
        handwritingRecognizerProvider.overrideWith([](Ref&) -> std::shared_ptr<HandwritingRecognizer> {
            return std::make_shared<NativeHandwritingRecognizer>(true);
        }),
        handwritingSwitchStoreProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
            const QString key = QString::fromLatin1(kHandwritingSwitchKey);
            return HandwritingSwitchStore{
                [store, key] { return store->readPreference(key); },
                [store, key](bool on) {
                    return on ? store->writePreference(key, QStringLiteral("true")) : store->removePreference(key);
                },
            };
        }),
        searchFooterBuilderProvider.overrideWith([](Ref& ref) -> std::optional<SearchFooterBuilder> {
            if (!ref.watch(handwritingSearchProvider).available)
                return std::nullopt;
            return SearchFooterBuilder(buildHandwritingSearchFooter);
        }),
        // Full-text search: the notebooks screen searches contents there; a lecture hit opens
        // the recording at the segment, a sheet hit the sheet, a page hit the notebook at the page.
        contentSearchOpenerProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<Router> router = ref.watch(navigatorProvider);
            return ContentSearchOpener([router](QString query) { openSearch(router, query); });
        }),
        openSearchHitProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<Router> router = ref.watch(navigatorProvider);
            return SearchHitOpener([router](QWidget*, const SearchHit& hit) {
                if (hit.kind == SearchHitKind::lecture)
                    pushDetached(router,
                                 QStringLiteral("/recording/") + hit.ownerId + QStringLiteral("?at=") +
                                     QString::number(hit.at.value_or(std::chrono::milliseconds(0)).count()));
                else if (hit.kind == SearchHitKind::studySheet)
                    pushDetached(router, QStringLiteral("/study/") + hit.ownerId);
                else
                    pushDetached(router,
                                 QStringLiteral("/notebook/") + hit.ownerId + QStringLiteral("?page=") +
                                     QString::number(hit.page.value_or(0)));
            });
        }),
    };
}

// Sharing: sync on, and the members' name and presence from the profile.
std::vector<Override> sharingOverrides()
{
    return {
        // Shared notebooks sync in this app; their members go by the profile name.
        sharingSyncEnabledProvider.overrideWithValue(true),
        sharingNameProvider.overrideWith(
            [](Ref& ref) { return ref.watch(profileNameProvider).valueOrNull().value_or(std::optional<QString>()); }),
        sharingNameSaverProvider.overrideWith([](Ref& ref) {
            ProviderContainer* scope = ref.watch(appContainerProvider);
            return SharingNameSaver([scope](QString name) { return saveProfileName(*scope, std::move(name)); });
        }),
        presenceStoreProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<PreferenceStore> store = ref.watch(preferenceStoreProvider);
            return PresenceStore([store](bool on) {
                return store->writePreference(QStringLiteral("sharing.presence"),
                                              on ? QStringLiteral("true") : QStringLiteral("false"));
            });
        }),
    };
}

} // namespace

const std::vector<Override>& baseProviderOverrides()
{
    // Listed by the feature whose ports they fill.
    static const std::vector<Override> overrides = [] {
        std::vector<Override> all;
        for (std::vector<Override> (*group)() :
             {editorOverrides, libraryOverrides, plannerOverrides, studyOverrides, lecturesOverrides, settingsOverrides,
              backupOverrides, searchOverrides, sharingOverrides})
            for (Override& entry : group())
                all.push_back(std::move(entry));
        return all;
    }();
    return overrides;
}

std::vector<Override> startupProviderOverrides(const StartupValues& values,
                                               std::shared_ptr<NotificationService> notifications,
                                               RestartFunction restart, std::shared_ptr<PreferenceStore> store)
{
    return {
        initialFullScreenProvider.overrideWithValue(values.fullScreen),
        preferenceStoreProvider.overrideWithValue(std::move(store)),
        initialLocaleTextProvider.overrideWithValue(values.localeText),
        themeModeTextProvider.overrideWithValue(values.themeModeText),
        onboardingSeenProvider.overrideWithValue(values.onboardingSeen),
        initialAgeBandProvider.overrideWithValue(values.ageBand),
        ageBandChangedAtProvider.overrideWithValue(values.ageBandChangedAt),
        initialSharingPresenceProvider.overrideWithValue(values.sharingPresence),
        initialInputSetupProvider.overrideWithValue(values.inputSetup),
        initialProvenInputsProvider.overrideWithValue(values.provenInputs),
        notificationServiceProvider.overrideWithValue(std::move(notifications)),
        restartFunctionProvider.overrideWithValue(std::move(restart)),
        crashReporterOptionsProvider.overrideWithValue(configureCrashReportOptions()),
        // The recordings lock asks for the computer's password, checked by the host's PAM plug-in.
        deviceAuthServiceProvider.overrideWith([](Ref&) -> std::shared_ptr<DeviceAuthenticator> {
            return std::make_shared<PamDeviceAuthenticator>(PluginRegistry::instance().find<LocalAuthenticator>(),
                                                            [] { return appWindowFor(); });
        }),
        // The host's microphone; the consent notice before the first recording.
        audioInputProvider.overrideWith([](Ref&) -> std::shared_ptr<AudioInput> {
            return std::make_shared<MicrophoneAudioInput>(PluginRegistry::instance().find<AudioRecorder>());
        }),
        recorderNoticeEnabledProvider.overrideWithValue(true),
        // Imports are converted by the host; its progress calls are heard from the start.
        audioConverterProvider.overrideWithValue(
            std::shared_ptr<AudioConverter>(std::make_shared<ChannelAudioConverter>())),
        // The recordings lock as "recordings.lock" was at start.
        recordingsLockStoredProvider.overrideWithValue(values.recordingsLock),
        // Recordings play through the host's audio player, one of its own for each screen.
        lecturePlayerFactoryProvider.overrideWithValue(LecturePlayerFactory([]() -> std::unique_ptr<LecturePlayer> {
            auto plugin = PluginRegistry::instance().find<AudioPlayerPlugin>();
            if (!plugin)
                return std::make_unique<SilentLecturePlayer>();
            return std::make_unique<AudioLecturePlayer>(plugin->newPlayer());
        })),
        // The desktop's connectivity for the work that waits for a network.
        networkOnlineProvider.overrideWith([](Ref&) { return desktopNetworkOnlineStream(); }),
        wifiAvailableProvider.overrideWith([](Ref&) { return desktopWifiAvailableStream(); }),
        // The sections' offline banner hears the host's connectivity plug-in.
        onlineProvider.overrideWith([](Ref& ref) { return watchOnline(ref.watch(connectivityWatcherProvider)); }),
        // What the study sources give an AI request.
        sourceTextLoaderProvider.overrideWith([](Ref& ref) { return appSourceTextLoader(ref); }),
        noteSourceOptionsProvider.overrideWith(
            [](Ref& ref) { return watchNoteSourceOptions(ref.watch(appDatabaseProvider)); }),
        pdfSourceOptionsProvider.overrideWith(
            [](Ref& ref) { return watchPdfSourceOptions(ref.watch(appDatabaseProvider)); }),
        // While the recordings lock hides the lectures, no recording is offered as a source.
        transcriptSourceOptionsProvider.overrideWith([](Ref& ref) {
            if (ref.watch(recordingsLockProvider).hidesRecordings())
                return Stream<QList<StudySourceOption>>::value({});
            return watchTranscriptSourceOptions(ref.watch(appDatabaseProvider));
        }),
        // Search leaves the lectures out while the recordings lock hides them.
        searchRepositoryProvider.overrideWith([](Ref& ref) {
            return std::make_shared<SearchRepository>(ref.watch(appDatabaseProvider), recordingsHiddenCheck(ref));
        }),
        // Planner rows outside the planner's screens (home's cards) open the items' editors.
        plannerItemActionsProvider.overrideWith(
            [](Ref& ref) { return plannerItemActions(ref.watch(appContainerProvider)); }),
        // Home invites a student without study material to make a first one.
        homeStudySlotProvider.overrideWith([](Ref& ref) {
            ProviderContainer* scope = ref.watch(appContainerProvider);
            return HomeStudySlot([scope](QWidget* parent, QWidget* card) -> QWidget* {
                if (!scope)
                    return card;
                return new StudyInvitationSlot(*scope, card, parent);
            });
        }),
        // A cited source opens where it was said: a recording at the moment, a notebook at the
        // page (counted from 0 there); an image has nowhere to open.
        studySourceOpenerProvider.overrideWith([](Ref& ref) {
            std::shared_ptr<Router> router = ref.watch(navigatorProvider);
            return StudySourceOpener([router](QWidget*, const StudySource& source,
                                              std::optional<std::chrono::milliseconds> position,
                                              std::optional<int> page) {
                if (source.kind == AiSourceKind::transcript) {
                    QueryItems query;
                    if (position)
                        query.append({QStringLiteral("at"), QString::number(position->count())});
                    pushDetached(router,
                                 Location(QStringList{QStringLiteral("recording"), source.id}, query).toString());
                } else if (source.kind == AiSourceKind::pdf || source.kind == AiSourceKind::note)
                    pushDetached(
                        router,
                        Location(QStringList{QStringLiteral("notebook"), source.id},
                                 {{QStringLiteral("page"), QString::number(std::max(0, page.value_or(1) - 1))}})
                            .toString());
            });
        }),
        // The speech models on this device and recognition in the helper beside the executable.
        speechModelStoreProvider.overrideWithValue(
            makeSpeechModelStore(defaultSpeechModelFor(values.totalMemory), values.lightTranscriptionModel)),
        onDeviceRecognizerProvider.overrideWithValue(
            std::shared_ptr<SpeechRecognizer>(std::make_shared<OnDeviceRecognizer>())),
        // Segments are decoded to PCM by the host's audio decoder.
        pcmDecoderProvider.overrideWithValue(PcmDecoder(&decodeAudioToPcm)),
        crashReportAnswerProvider.overrideWithValue(values.crashReportAnswer),
        errorReporterProvider.overrideWithValue(std::make_shared<CrashReportingErrorReporter>()),
        exportFileServiceProvider.overrideWithValue(std::make_shared<DesktopExportFileService>()),
        // The data export's sections: notebooks, lectures, study sheets, planner.
        exportSectionsProvider.overrideWith(dataExportSections),
        // Backups leave through the same save dialog and atomic copy; one to restore is picked.
        backupFilesProvider.overrideWith([](Ref& ref) {
            return BackupFiles{ref.watch(exportFileServiceProvider), PickBackupInto(&pickBackupFileWithDialog)};
        }),
        restoreOutcomeProvider.overrideWithValue(values.restoreOutcome),
        // Updates only with a usable download address and the manifest's key, both build settings.
        updatesSupportedProvider.overrideWithValue(
            updatesConfigured(configuredUpdateBaseUrl(), configuredUpdatePublicKey())),
        updatePlatformProvider.overrideWith([](Ref& ref) -> std::shared_ptr<UpdatePlatform> {
            if (!ref.watch(updatesSupportedProvider))
                return std::make_shared<DisabledUpdatePlatform>();
            DesktopUpdateConfig config;
            config.base = configuredUpdateBaseUrl();
            config.publicKey = configuredUpdatePublicKey();
            config.updatesFolder = QDir(appDataDirectory()).filePath(QStringLiteral("updates"));
            config.executablePath = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
            config.processId = QCoreApplication::applicationPid();
            config.clock = ref.watch(updateClockProvider);
            config.build = []() -> QCoro::Task<int> { co_return readAppVersionInfo().build; };
            return std::make_shared<DesktopUpdatePlatform>(std::move(config));
        }),
        // The exit path waits for a ready update to be installed; "Update now" closes the window,
        // which takes that same path.
        backgroundUpdateInstallProvider.overrideWith([](Ref& ref) -> BackgroundUpdateInstall {
            if (!ref.watch(updatesSupportedProvider))
                return {};
            std::weak_ptr<UpdateChecker> checker = ref.read(updateCheckerProvider.notifier());
            return [checker]() -> QCoro::Task<> {
                if (auto held = checker.lock()) {
                    auto installing = held->installUpdateInBackground();
                    co_await std::move(installing);
                }
            };
        }),
        exitAppProvider.overrideWithValue(std::function<void()>([] { QApplication::closeAllWindows(); })),
        initialNotificationsEnabledProvider.overrideWithValue(values.notificationsEnabled),
        // The desktop host offers no device lock: the focus screen hides "Block other apps".
        focusLockServiceProvider.overrideWithValue(
            std::shared_ptr<FocusLockService>(std::make_shared<ChannelFocusLockService>(false))),
        alarmPlayerProvider.overrideWith([](Ref& ref) {
            return std::make_shared<AlarmPlayer>(makeAudibleLoopingPlayer, ref.watch(alarmSoundBaseDirectoryProvider));
        }),
        // The end sound's own file comes from the platform's file dialog, audio files only.
        alarmSoundFilePickerProvider.overrideWithValue(
            AlarmSoundFilePicker([](QWidget* parent) -> QCoro::Task<std::optional<PickedAlarmSoundFile>> {
                const AppLocalizations* texts = parent ? findAppTexts(parent) : nullptr;
                const QString path = QFileDialog::getOpenFileName(
                    parent, texts ? texts->focusAlarmChooseAudioFile() : QString(), QString(),
                    QStringLiteral("*.mp3 *.m4a *.aac *.wav *.ogg *.oga *.opus *.flac"));
                if (path.isEmpty())
                    co_return std::nullopt;
                co_return PickedAlarmSoundFile{QFileInfo(path).fileName(), path};
            })),
        appVersionSourceProvider.overrideWithValue(
            []() -> QCoro::Task<AppVersionInfo> { co_return readAppVersionInfo(); }),
        // Texts are read aloud by the host's speech engine; without one the service stays silent.
        speechServiceProvider.overrideWith([](Ref&) -> std::shared_ptr<SpeechService> {
            return std::make_shared<EngineSpeechService>(PluginRegistry::instance().find<TextToSpeech>());
        }),
        // Values whose owners (lectures, the speech models) come later.
        startupValuesProvider.overrideWithValue(values),
        // Planner sync: offered on this build, following the account, from the stored answer;
        // the account screen's switch shows and changes that answer.
        plannerSyncSupportedProvider.overrideWithValue(true),
        plannerSyncInitialChoiceProvider.overrideWithValue(values.plannerSyncChoice),
        plannerSyncChoiceWriterProvider.overrideWith([](Ref& ref) -> PlannerSyncChoiceWriter {
            const std::shared_ptr<PreferenceStore> preferences = ref.watch(preferenceStoreProvider);
            return [preferences](bool sync) {
                return preferences->writePreference(QString::fromLatin1(kPlannerSyncChoiceKey),
                                                    sync ? QStringLiteral("true") : QStringLiteral("false"));
            };
        }),
        plannerSyncSignedInProvider.overrideWith([](Ref& ref) -> std::optional<bool> {
            const AsyncValue<AccountState> state = ref.watch(accountStateProvider);
            if (state.isLoading() || !state.hasValue())
                return std::nullopt;
            return state.valueOrNull()->signedIn;
        }),
        plannerSyncToggleProvider.overrideWith([](Ref& ref) -> std::optional<PlannerSyncToggle> {
            const PlannerSyncChoiceSetter setter = ref.watch(plannerSyncChoiceSetterProvider);
            const std::shared_ptr<const ErrorReporter> reporter = ref.watch(errorReporterProvider);
            return PlannerSyncToggle{ref.watch(plannerSyncChoiceProvider).value_or(false), [setter, reporter](bool on) {
                                         runDetached(setter(on), [reporter](std::exception_ptr error) {
                                             reporter->reportError(error, QString(), QStringLiteral("planner_sync"));
                                         });
                                     }};
        }),
        // The server clients send the signed-in account's session.
        sessionGetterProvider.overrideWith([](Ref& ref) -> SessionGetter {
            const std::weak_ptr<AccountService> weak = ref.watch(accountClientProvider);
            return [weak]() -> QCoro::Task<std::optional<QString>> {
                const std::shared_ptr<AccountService> account = weak.lock();
                if (!account)
                    co_return std::nullopt;
                auto reading = account->currentSessionId();
                co_return co_await reading;
            };
        }),
    };
}

BootstrapSteps BootstrapSteps::standard()
{
    BootstrapSteps steps;
    steps.awaitPendingCloses = [] { return awaitPendingDatabaseCloses(); };
    steps.applyPendingRestore = [](std::shared_ptr<PreferenceStore> store) {
        // A clean-up error after the swap leaves the restore done: it is told, not turned into
        // "your data is unchanged".
        return brivane::applyPendingRestore(
            backupPreferencesOf(std::move(store)), backupPathsFor(), [](std::exception_ptr error) {
                CrashReportingErrorReporter().reportError(error, QString(), QStringLiteral("restore"));
            });
    };
    steps.readTotalMemory = [] { return brivane::readTotalMemory(); };
    steps.requestFullScreen = [](bool on) { return brivane::requestFullScreen(on); };
    return steps;
}

QCoro::Task<std::unique_ptr<AppScope>> bootstrapApp(std::shared_ptr<NotificationService> notifications,
                                                    RestartFunction restart, std::shared_ptr<PreferenceStore> store,
                                                    BootstrapSteps steps)
{
    // 1. The database of an earlier scope is closed before a restore may touch its files.
    co_await steps.awaitPendingCloses();

    // 2. A restore staged by the previous run.
    std::optional<RestoreOutcome> outcome;
    try {
        auto applying = steps.applyPendingRestore(store);
        if (co_await std::move(applying))
            outcome = RestoreOutcome::restored;
    } catch (...) {
        CrashReportingErrorReporter().reportError(std::current_exception(), QString(), QStringLiteral("restore"));
        outcome = RestoreOutcome::failed;
    }

    // 3. The start-up preferences, after the restore so they see the restored ones.
    auto reading = readStartupPreferences(store);
    StartupValues values = co_await std::move(reading);
    values.restoreOutcome = outcome;
    // Taken after every start-up read, so damage any of them found is told once, by this scope.
    values.preferencesSetAside = !store->takeSetAsideCopies().isEmpty();
    // The first screen formats dates in the app's language, and opening that language's date
    // patterns costs milliseconds, and each of the home heading's formatters tens of
    // microseconds more: a worker opens them while the scope is built.
    const QString locale = resolveAppLocale(matchSupportedLocale(values.localeText), QLocale::system().uiLanguages());
    QThreadPool::globalInstance()->start([locale] { prepareDateFormats(locale, homeDateSkeletons()); });

    // 4. and 5. Device memory and the tablet channel.
    values.totalMemory = co_await steps.readTotalMemory();
    listenTabletChannel();

    // 6. Full screen only when stored as on; nothing is sent otherwise.
    if (values.fullScreen.value_or(kDefaultFullScreen))
        co_await steps.requestFullScreen(true);

    // 7. and 8. The scope with the base overrides followed by the start-up ones.
    std::vector<Override> overrides = baseProviderOverrides();
    for (Override& entry : startupProviderOverrides(values, std::move(notifications), std::move(restart), store))
        overrides.push_back(std::move(entry));
    co_return std::make_unique<AppScope>(std::move(overrides), std::move(values));
}

} // namespace brivane
