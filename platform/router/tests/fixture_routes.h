#pragma once

// A route table in the shape the app runs on, with stand-in screens: each page is a QLabel
// named after its route pattern and showing its location, so tests can tell pages apart.

#include "platform/router/router.h"

#include <QLabel>
#include <QVBoxLayout>

namespace brivane::testing {

inline int& builtPages()
{
    static int count = 0;
    return count;
}

inline PageBuilder dummyPage(const QString& name)
{
    return [name](const RouteState& state) -> QWidget* {
        ++builtPages();
        auto* label = new QLabel(state.locationText());
        label->setObjectName(name);
        return label;
    };
}

inline Route page(const QString& path, std::vector<Route> children = {}, PageIdentity identity = PageIdentity::path)
{
    return Route{path, dummyPage(path), std::move(children), identity};
}

inline Route childPage(const QString& parent, const QString& path)
{
    return Route{path, dummyPage(parent + u'/' + path), {}, PageIdentity::path};
}

// The frame of the five sections: a widget named "sectionFrame" holding the branch pages.
inline QWidget* sectionFrame(Router&, QWidget* content)
{
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("sectionFrame"));
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(content);
    return frame;
}

enum Section { home = 0, notebooks = 1, planner = 2, recorder = 3, ai = 4 };

inline std::vector<RouteEntry> fixtureRoutes()
{
    const auto S = [](const char* text) { return QString::fromUtf8(text); };
    ShellRoute shell;
    shell.build = sectionFrame;
    shell.branches = {
        ShellBranch{{page(S("/home"))}},
        ShellBranch{{page(S("/notebooks"), {childPage(S("/notebooks"), S("folder/:folderId"))})}},
        ShellBranch{{page(S("/planner"),
                          {childPage(S("/planner"), S("tasks")), childPage(S("/planner"), S("exams")),
                           childPage(S("/planner"), S("timetable"))})}},
        ShellBranch{{page(S("/recorder"))}},
        ShellBranch{{page(S("/ai"), {childPage(S("/ai"), S("all"))})}},
    };
    return {
        page(S("/privacy-setup")),
        page(S("/input")),
        page(S("/welcome")),
        std::move(shell),
        page(S("/recording/live")),
        page(S("/recording/:recordingId"), {}, PageIdentity::location),
        page(S("/study/new")),
        page(S("/study/ask")),
        page(S("/study/oral")),
        page(S("/study/:docId")),
        page(S("/sharing/:notebookId/history")),
        page(S("/sharing/:notebookId")),
        page(S("/notebook-versions/:notebookId")),
        page(S("/notebook/:notebookId"), {}, PageIdentity::location),
        page(S("/focus")),
        page(S("/settings")),
        page(S("/search")),
        page(S("/settings/auto-backup")),
        page(S("/settings/drive-backup")),
        page(S("/settings/data")),
        page(S("/settings/account")),
        page(S("/settings/language")),
    };
}

// The age-band rule: until a band of "minor" or "adult" is stored, every location but the
// privacy set-up path leads there.
inline Redirect privacyRedirect(const std::optional<QString>* band)
{
    return [band](const RouteState& state) -> std::optional<QString> {
        const bool known = *band && (**band == u"minor" || **band == u"adult");
        if (!known && state.path() != u"/privacy-setup")
            return QStringLiteral("/privacy-setup");
        return std::nullopt;
    };
}

} // namespace brivane::testing
