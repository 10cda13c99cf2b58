#pragma once

// The two paths of a host call that turns one file into another (decoding, importing audio).

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace brivane {

struct FileCallPaths {
    QString input;
    QString output;
};

// "input" and "output" of the call's arguments; none unless they are a map holding both as
// text.
inline std::optional<FileCallPaths> fileCallPaths(const QVariant& arguments)
{
    const QVariantMap args = arguments.toMap();
    const QVariant input = args.value(QStringLiteral("input"));
    const QVariant output = args.value(QStringLiteral("output"));
    if (arguments.typeId() != QMetaType::QVariantMap || input.typeId() != QMetaType::QString ||
        output.typeId() != QMetaType::QString)
        return std::nullopt;
    return FileCallPaths{input.toString(), output.toString()};
}

} // namespace brivane
