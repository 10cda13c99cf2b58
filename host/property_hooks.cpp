// The executable's stand-in for QObject::property(const char*). Qt's style-sheet style works out
// a widget's rules by reading the "styleSheet" property of the widget and of every ancestor by
// name, which Qt answers by searching the names of every property the class and its bases
// declare: about two thousand such searches before the first screen's first frame, a few tenths
// of a millisecond. Defined in the executable, it comes before Qt Core's for every library's
// call. For a widget whose class takes "styleSheet" from QWidget (what the property reads is
// QWidget::styleSheet()) it answers from there; every other question, and a class that declares
// a "styleSheet" of its own, goes to Qt Core's.

#include "host/next_definition.h"

#include <QHash>
#include <QMetaObject>
#include <QVariant>
#include <QWidget>

#include <cstring>
#include <mutex>

namespace {

using PropertyFunction = QVariant (*)(const QObject*, const char*);

constexpr char kStyleSheet[] = "styleSheet";

constinit brivane::NextDefinition<PropertyFunction> qtProperty("_ZNK7QObject8propertyEPKc", "Qt's QObject::property");
[[maybe_unused]] const bool qtPropertyFound = qtProperty.lookUpAtStart();

// Whether the class's "styleSheet" is QWidget's own, worked out once per class.
bool takesWidgetStyleSheet(const QMetaObject* meta)
{
    static std::mutex mutex;
    static QHash<const QMetaObject*, bool> known;
    const std::lock_guard lock(mutex);
    auto found = known.constFind(meta);
    if (found == known.cend()) {
        static const int widgetIndex = QWidget::staticMetaObject.indexOfProperty(kStyleSheet);
        found = known.insert(meta, meta->indexOfProperty(kStyleSheet) == widgetIndex);
    }
    return *found;
}

} // namespace

// `QVariant QObject::property(const char*) const` under its own symbol. The value is returned
// through the caller's memory and the object comes first, so the plain function below has the
// member's calling convention.
extern "C" QVariant brivaneObjectProperty(const QObject* object, const char* name) __asm__("_ZNK7QObject8propertyEPKc");

extern "C" QVariant brivaneObjectProperty(const QObject* object, const char* name)
{
    if (name && object->isWidgetType() && std::strcmp(name, kStyleSheet) == 0 &&
        takesWidgetStyleSheet(object->metaObject()))
        return QVariant(static_cast<const QWidget*>(object)->styleSheet());
    return qtProperty.get()(object, name);
}
