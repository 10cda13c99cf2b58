/*
 * Maps locations to page widgets and decides where the router starts and when a navigation is
 * redirected. createRouter takes the container of the app scope, and createRouterConfig gathers
 * the table, the first location and the redirect from it. The table holds builders, not pages: a
 * widget is made when its builder is called, from the container and the parameters in the
 * location. Pages that can be left get a callback to leavePushedPage, which looks the router up
 * again through the container.
 */
#include "app/shell/routes.h"

#include "app/account/account_screen.h"
#include "app/backup_ui/auto_backup_page.h"
#include "app/backup_ui/drive_backup_page.h"
#include "app/base/app_state.h"
#include "app/editor/screen/notebook_screen.h"
#include "app/focus/focus_screen.h"
#include "app/home/home_screen.h"
#include "app/lectures/detail/recording_detail_screen.h"
#include "app/lectures/import/audio_import_flow.h"
#include "app/lectures/list/lectures_screen.h"
#include "app/lectures/lock/recordings_lock.h"
#include "app/lectures/recording_indicators.h"
#include "app/library/notebook_versions_screen.h"
#include "app/library/notebooks_screen.h"
#include "app/library/search_screen.h"
#include "app/onboarding/input_setup_screen.h"
#include "app/onboarding/privacy_setup_screen.h"
#include "app/onboarding/welcome_screen.h"
#include "app/planner_ui/planner_screens.h"
#include "app/settings/privacy_settings.h"
#include "app/settings_page/language_screen.h"
#include "app/settings_page/privacy_data_page.h"
#include "app/settings_page/settings_screen.h"
#include "app/shell/app_scope.h"
#include "app/shell/placeholder_pages.h"
#include "app/shell/section_scaffold.h"
#include "app/study/all_study_materials.h"
#include "app/study/ask_ai_screen.h"
#include "app/study/oral_exam_screen.h"
#include "app/study/study_doc_screen.h"
#include "app/study/study_hub_screen.h"
#include "app/study/study_navigation.h"
#include "app/study/study_screen.h"
#include "app/sync_ui/devices_notebooks_screen.h"
#include "app/sync_ui/history_screen.h"
#include "app/sync_ui/sharing_screen.h"
#include "platform/async/task_chain.h"

#include <stdexcept>

namespace brivane {

// The input check comes first: with no input setup chosen the answer is "/input" even when the
// welcome pages were already seen. Once a setup exists, the seen flag decides between the home
// route and "/welcome".
QString startLocation(ProviderContainer& container)
{
    if (container.read(needsInputSetupProvider))
        return QStringLiteral("/input");
    if (container.read(welcomeSeenProvider))
        return container.read(homeRouteProvider);
    return QStringLiteral("/welcome");
}

QString initialAppLocation(ProviderContainer& container)
{
    if (ageBandAdmits(container.read(ageBandProvider)))
        return startLocation(container);
    return kPrivacySetupLocation;
}

std::optional<QString> privacySetupRedirect(ProviderContainer& container, const RouteState& state)
{
    // The path test is what ends the redirect. Without it the privacy set-up would be redirected
    // to itself for as long as the band does not admit.
    if (!ageBandAdmits(container.read(ageBandProvider)) && state.path() != kPrivacySetupLocation)
        return kPrivacySetupLocation;
    return std::nullopt;
}

void openMainSection(Router& router, const QString& route)
{
    // These two are sections of the shell, so go switches to them. "/focus" is a page outside the
    // shell and is pushed, which leaves the current screen below it to come back to.
    if (route == u"/planner" || route == u"/ai")
        router.go(route);
    else if (route == u"/focus")
        runDetached([](QPointer<Router> target) -> QCoro::Task<> {
            // The router comes in as a parameter and not as a capture, because parameters are
            // copied into the coroutine frame while the lambda object is a temporary that is gone
            // after the call. The QPointer reads null if the router was destroyed before this line
            // runs.
            if (target)
                co_await target->push(QStringLiteral("/focus"));
        }(&router));
}

void leavePushedPage(ProviderContainer& container)
{
    // Looked up at the moment of leaving: the route table is built before its router exists, so
    // the page callbacks have no router they could capture. The local shared_ptr also keeps the
    // router alive while it pops.
    const std::shared_ptr<Router> router = container.read(appRouterProvider);
    if (!router->pop())
        router->go(container.read(homeRouteProvider));
}

namespace {

// A planner section's page over the hub; its back button leaves it.
Route plannerSectionRoute(ProviderContainer* scope, const QString& path, PlannerSection section)
{
    // The path has no leading slash because the route is nested under "/planner". Section and
    // container pointer are copied into the builder, and the back callback copies the pointer once
    // more, as it runs after the builder has returned.
    return Route{path, [scope, section](const RouteState&) -> QWidget* {
                     return new PlannerSectionPage(*scope, section, [scope] { leavePushedPage(*scope); });
                 }};
}

// The lectures screen's import: the new recording shows beside the list when the screen is
// wide, else on its own page; nothing happens if the screen went away meanwhile.
QCoro::Task<> importIntoLecturesScreen(QPointer<LecturesScreen> screen, ProviderContainer* scope)
{
    auto importing = importAudioRecordingFromScreen(screen.data(), *scope);
    const std::optional<QString> id = co_await std::move(importing);
    // Both tests are needed: the id is empty when the import gave no recording, and the pointer
    // turns null when the screen was deleted during the await.
    if (id && screen)
        screen->showImported(*id);
}

} // namespace

std::vector<RouteEntry> appRoutes(ProviderContainer& container)
{
    // The builders run after this function has returned, so they capture this pointer by value.
    // Nothing here extends the container's life: it has to outlive the router and the pages built
    // from the table.
    ProviderContainer* scope = &container;
    // A function and not QStringLiteral, which accepts literals only: kDevicesNotebooksLocation, a
    // const char*, goes through it too. The paths are plain ASCII, so Latin-1 reads them exactly.
    const auto S = [](const char* text) { return QString::fromLatin1(text); };

    // The screen gets a function and not a finished location, so the next step is worked out when
    // the screen asks for it, from the input setup and welcome state of that moment.
    Route privacy{kPrivacySetupLocation, [scope](const RouteState&) -> QWidget* {
                      return new PrivacySetupScreen(*scope, [scope] { return startLocation(*scope); });
                  }};

    ShellRoute shell;
    shell.build = [scope](Router& router, QWidget* content) -> QWidget* {
        return new SectionScaffold(*scope, router, content);
    };
    // One branch for each main section. Routes in these branches appear as the content of the
    // scaffold above, while routes added straight to the list below are pages without it.
    shell.branches = {
        ShellBranch{{Route{S("/home"), [scope](const RouteState&) -> QWidget* { return new HomeScreen(*scope); }}}},
        ShellBranch{{Route{S("/notebooks"),
                           [scope](const RouteState&) -> QWidget* { return new NotebooksScreen(*scope, std::nullopt); },
                           {Route{S("folder/:folderId"),
                                  [scope](const RouteState& state) -> QWidget* {
                                      // The same screen serves the library and its folders:
                                      // nullopt above means no folder, and here "folder/42" hands
                                      // over "42".
                                      return new NotebooksScreen(*scope,
                                                                 state.pathParameter(QStringLiteral("folderId")));
                                  }}}}}},
        ShellBranch{{Route{S("/planner"),
                           [scope](const RouteState&) -> QWidget* { return new PlannerHubScreen(*scope); },
                           {plannerSectionRoute(scope, S("tasks"), PlannerSection::tasks),
                            plannerSectionRoute(scope, S("exams"), PlannerSection::exams),
                            plannerSectionRoute(scope, S("timetable"), PlannerSection::timetable)}}}},
        ShellBranch{{Route{S("/recorder"),
                           [scope](const RouteState&) -> QWidget* {
                               // The callback receives the screen as an argument because the
                               // variable is not yet assigned while the constructor runs. The
                               // address becomes a QPointer on its way into the coroutine, which
                               // may outlast the screen.
                               auto* screen = new LecturesScreen(*scope, [scope](LecturesScreen& shown) {
                                   runDetached(importIntoLecturesScreen(&shown, scope));
                               });
                               screen->setObjectName(QStringLiteral("/recorder"));
                               return screen;
                           }}}},
        ShellBranch{{Route{S("/ai"),
                           [scope](const RouteState&) -> QWidget* { return new StudyHubScreen(*scope); },
                           {Route{S("all"),
                                  [scope](const RouteState& state) -> QWidget* {
                                      // The page is keyed by its whole location, so another
                                      // "select" value gives a new page instead of reusing one
                                      // built for the old selection.
                                      return new AllStudyMaterialsScreen(*scope, state.queryParameter(u"select"),
                                                                         [scope] { leavePushedPage(*scope); });
                                  },
                                  {},
                                  PageIdentity::location}}}}},
    };

    // Entries are tried in the order they are added, so a fixed path has to come before a pattern
    // that would fit it too.
    std::vector<RouteEntry> routes;
    routes.emplace_back(std::move(privacy));
    routes.emplace_back(Route{S("/input"), [scope](const RouteState& state) -> QWidget* {
                                  // True for "again=1" alone: a missing parameter or another
                                  // value, such as "again=true", gives false.
                                  return new InputSetupScreen(*scope, state.queryParameter(u"again") == u"1");
                              }});
    routes.emplace_back(Route{S("/welcome"), [scope](const RouteState& state) -> QWidget* {
                                  return new WelcomeScreen(*scope, state.queryParameter(u"again") == u"1");
                              }});
    routes.emplace_back(std::move(shell));
    // Must stay ahead of "/recording/:recordingId", which would otherwise take "live" for the id
    // of a recording.
    routes.emplace_back(Route{S("/recording/live"), [scope](const RouteState&) -> QWidget* {
                                  // Behind the recordings lock, as a page of its own.
                                  auto* gate = new RecordingsLockGate(*scope, new LiveRecordingScreen(*scope),
                                                                      RecordingsLockGateForm::page,
                                                                      [scope] { leavePushedPage(*scope); });
                                  // Pages of the route table are known by their path.
                                  gate->setObjectName(QStringLiteral("/recording/live"));
                                  return gate;
                              }});
    // Keyed by the whole location: the same recording with another "at" is a new page.
    routes.emplace_back(Route{S("/recording/:recordingId"),
                              [scope](const RouteState& state) -> QWidget* {
                                  // Tells a missing or malformed "at" from a real zero. "at=90000"
                                  // starts at 90 seconds and "at=0" at the beginning, while no
                                  // "at", an empty one or "at=1.5" fails the conversion and passes
                                  // nullopt.
                                  bool numeric = false;
                                  const qint64 at =
                                      state.queryParameter(u"at").value_or(QString()).toLongLong(&numeric);
                                  auto* screen = new RecordingDetailScreen(
                                      *scope, state.pathParameter(QStringLiteral("recordingId")).value_or(QString()),
                                      numeric ? std::optional<std::chrono::milliseconds>(at) : std::nullopt);
                                  // The gate, and not the detail screen inside it, is the page the
                                  // router receives, so the object name goes on the gate.
                                  auto* gate = new RecordingsLockGate(*scope, screen, RecordingsLockGateForm::page,
                                                                      [scope] { leavePushedPage(*scope); });
                                  // The name is the pattern as written, not the actual location,
                                  // so pages of different recordings share it.
                                  gate->setObjectName(QStringLiteral("/recording/:recordingId"));
                                  return gate;
                              },
                              {},
                              PageIdentity::location});
    // "new", "ask" and "oral" are added before "/study/:docId", which would otherwise read these
    // words as document ids. Source and output are parsed from the whole location, not from single
    // parameters.
    routes.emplace_back(Route{S("/study/new"), [scope](const RouteState& state) -> QWidget* {
                                  return new StudyScreen(*scope, studySourceFromQuery(state.location),
                                                         studyOutputFromQuery(state.location),
                                                         [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/study/ask"),
                              [scope](const RouteState& state) -> QWidget* {
                                  // "doc" is passed on as an optional, so the screen can tell a
                                  // missing document from an empty id. The path ids in this table
                                  // fall back to an empty string instead.
                                  return new AskAiScreen(*scope, studySourceFromQuery(state.location),
                                                         state.queryParameter(u"doc"),
                                                         [scope] { leavePushedPage(*scope); });
                              },
                              {},
                              PageIdentity::location});
    routes.emplace_back(Route{S("/study/oral"),
                              [scope](const RouteState& state) -> QWidget* {
                                  return new OralExamScreen(*scope, state.queryParameter(u"doc"),
                                                            [scope] { leavePushedPage(*scope); });
                              },
                              {},
                              PageIdentity::location});
    // Last of the study routes, as it fits every single segment after "/study/" that the fixed
    // paths above did not take.
    routes.emplace_back(Route{S("/study/:docId"), [scope](const RouteState& state) -> QWidget* {
                                  return new StudyDocScreen(
                                      *scope, state.pathParameter(QStringLiteral("docId")).value_or(QString()),
                                      [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/sharing/:notebookId/history"), [scope](const RouteState& state) -> QWidget* {
                                  auto* screen = new SharedHistoryScreen(
                                      *scope, state.pathParameter(QStringLiteral("notebookId")).value_or(QString()),
                                      [scope] { leavePushedPage(*scope); });
                                  screen->setObjectName(QStringLiteral("/sharing/:notebookId/history"));
                                  return screen;
                              }});
    routes.emplace_back(Route{S("/sharing/:notebookId"), [scope](const RouteState& state) -> QWidget* {
                                  auto* screen = new SharingScreen(
                                      *scope, state.pathParameter(QStringLiteral("notebookId")).value_or(QString()),
                                      [scope] { leavePushedPage(*scope); });
                                  screen->setObjectName(QStringLiteral("/sharing/:notebookId"));
                                  return screen;
                              }});
    // Closes with the id of the notebook opened here, which its opener then opens.
    routes.emplace_back(Route{S(kDevicesNotebooksLocation), [scope](const RouteState&) -> QWidget* {
                                  // There are two ways out. Back uses leavePushedPage with its
                                  // fallback to the home route; choosing a notebook pops with the
                                  // id as the result of the page, which leavePushedPage could not
                                  // carry.
                                  return new DevicesNotebooksScreen(
                                      *scope, [scope] { leavePushedPage(*scope); },
                                      [scope](QString id) { scope->read(appRouterProvider)->pop(id); });
                              }});
    routes.emplace_back(Route{S("/notebook-versions/:notebookId"), [scope](const RouteState& state) -> QWidget* {
                                  return new NotebookVersionsScreen(
                                      *scope, state.pathParameter(QStringLiteral("notebookId")).value_or(QString()),
                                      [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/notebook/:notebookId"),
                              [scope](const RouteState& state) -> QWidget* {
                                  // Missing query parameters become empty strings:
                                  // "/notebook/7?page=3" gives "7", "3" and "". Making sense of
                                  // these texts is left to notebookScreenConfigFromRoute. As the
                                  // page is keyed by location, the same notebook with another
                                  // "page" or "replay" is a new page.
                                  return new NotebookScreen(
                                      *scope,
                                      notebookScreenConfigFromRoute(
                                          state.pathParameter(QStringLiteral("notebookId")).value_or(QString()),
                                          state.queryParameter(u"page").value_or(QString()),
                                          state.queryParameter(u"replay").value_or(QString())));
                              },
                              {},
                              PageIdentity::location});
    routes.emplace_back(Route{S("/focus"), [scope](const RouteState& state) -> QWidget* {
                                  // Both parameters are optional; openMainSection pushes plain
                                  // "/focus", so the screen then gets neither subject nor task.
                                  return new FocusScreen(*scope, state.queryParameter(u"subject"),
                                                         state.queryParameter(u"task"),
                                                         [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/settings"), [scope](const RouteState&) -> QWidget* {
                                  return new SettingsScreen(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/search"), [scope](const RouteState& state) -> QWidget* {
                                  // Without "q" the search opens with an empty text.
                                  return new SearchScreen(*scope, state.queryParameter(u"q").value_or(QString()),
                                                          [scope] { leavePushedPage(*scope); });
                              }});
    // The settings pages are entries of their own and not children of "/settings". Back therefore
    // leads to whatever lies below on the stack, and to the home route when there is nothing, not
    // necessarily to the settings.
    routes.emplace_back(Route{S("/settings/auto-backup"), [scope](const RouteState&) -> QWidget* {
                                  return new AutoBackupPage(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/settings/drive-backup"), [scope](const RouteState&) -> QWidget* {
                                  return new DriveBackupPage(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/settings/data"), [scope](const RouteState&) -> QWidget* {
                                  return new PrivacyDataPage(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/settings/account"), [scope](const RouteState&) -> QWidget* {
                                  return new AccountScreen(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    routes.emplace_back(Route{S("/settings/language"), [scope](const RouteState&) -> QWidget* {
                                  return new LanguageScreen(*scope, [scope] { leavePushedPage(*scope); });
                              }});
    return routes;
}

RouterConfig createRouterConfig(ProviderContainer& container)
{
    ProviderContainer* scope = &container;
    RouterConfig config;
    config.routes = appRoutes(container);
    // Worked out once, here. An age band stored later does not change it, which is why the privacy
    // screen has its own callback for where to go next.
    config.initialLocation = initialAppLocation(container);
    config.redirect = [scope](const RouteState& state) { return privacySetupRedirect(*scope, state); };
    // privacySetupRedirect needs one step at most, since it lets its own target through, so it
    // stays well within this limit.
    config.redirectLimit = 5;
    return config;
}

std::shared_ptr<Router> createRouter(Ref& ref)
{
    ProviderContainer* container = ref.read(appContainerProvider);
    // Checked before the config is made, because createRouterConfig takes a reference and the
    // builders would keep the pointer. Reading the router outside an app scope is a programming
    // error, hence logic_error and no fallback.
    if (!container)
        throw std::logic_error("the app router needs the container of an app scope");
    return std::make_shared<Router>(createRouterConfig(*container));
}

} // namespace brivane
