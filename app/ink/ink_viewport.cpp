#include "app/ink/ink_viewport.h"

#include <QByteArrayView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace brivane {

namespace {

QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// The text of the last member `key` of the JSON object in `json`, which must be valid JSON (the
// reader accepted it). Needed because the reader keeps a number written 2.0 as the integer 2.
class JsonMemberScanner {
public:
    explicit JsonMemberScanner(const QByteArray& json) : s_(json) {}

    std::optional<QByteArray> lexemeOf(const QString& key)
    {
        std::optional<QByteArray> found;
        skipSpace();
        if (!take('{'))
            return found;
        while (true) {
            skipSpace();
            if (at() != '"')
                return found;
            const qsizetype keyStart = i_;
            skipString();
            const bool matches = keyText(s_.mid(keyStart, i_ - keyStart)) == key;
            skipSpace();
            take(':');
            skipSpace();
            const qsizetype valueStart = i_;
            skipValue();
            if (matches)
                found = s_.mid(valueStart, i_ - valueStart);
            skipSpace();
            if (!take(','))
                return found;
        }
    }

private:
    char at() const { return i_ < s_.size() ? s_.at(i_) : '\0'; }
    bool take(char c)
    {
        if (at() != c)
            return false;
        ++i_;
        return true;
    }
    void skipSpace()
    {
        while (at() == ' ' || at() == '\t' || at() == '\n' || at() == '\r')
            ++i_;
    }
    void skipString()
    {
        ++i_; // the opening quote
        while (i_ < s_.size() && at() != '"')
            i_ += at() == '\\' ? 2 : 1;
        ++i_;
    }
    void skipValue()
    {
        if (at() == '"')
            return skipString();
        if (at() == '{' || at() == '[') {
            int depth = 0;
            while (i_ < s_.size()) {
                const char c = at();
                if (c == '"') {
                    skipString();
                    continue;
                }
                ++i_;
                if (c == '{' || c == '[')
                    ++depth;
                else if ((c == '}' || c == ']') && --depth == 0)
                    return;
            }
            return;
        }
        while (i_ < s_.size() && !QByteArrayView(",}] \t\r\n").contains(at()))
            ++i_;
    }
    static QString keyText(const QByteArray& quoted)
    {
        if (!quoted.contains('\\'))
            return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
        return QJsonDocument::fromJson('[' + quoted + ']').array().at(0).toString(); // escapes
    }

    const QByteArray& s_;
    qsizetype i_ = 0;
};

} // namespace

double InkViewport::fitScaleFor(QSizeF page) const
{
    if (viewSize.width() <= kMargin || viewSize.height() <= kMargin)
        return 1;
    return std::min((viewSize.width() - kMargin) / page.width(), (viewSize.height() - kMargin) / page.height());
}

double InkViewport::clampPan(double value, double content, double view)
{
    const double free = view - content;
    if (free > kMargin)
        return free / 2;
    return std::clamp(value, free - kPanSlack, kPanSlack);
}

QPointF InkViewport::clampPanOffset(QPointF offset) const
{
    const QSizeF scaled = pageSize * viewScale();
    return QPointF(clampPan(offset.x(), scaled.width(), viewSize.width()),
                   clampPan(offset.y(), scaled.height(), viewSize.height() - bottomInset));
}

void InkViewport::restoreView(std::optional<QPointF> centre, double newZoom)
{
    const PendingRestore restore{centre, newZoom};
    if (viewSize.width() > 0 && viewSize.height() > 0)
        applyRestore(restore);
    else
        pendingRestore = restore;
}

void InkViewport::applyRestore(const PendingRestore& restore)
{
    zoom = std::clamp(std::isfinite(restore.zoom) ? restore.zoom : 1.0, kMinZoom, kMaxZoom);
    const QPointF viewCentre(viewSize.width() / 2, viewSize.height() / 2);
    pan = clampPanOffset(restore.centre ? viewCentre - *restore.centre * viewScale() : QPointF(0, 0));
    pageTurnOffset = 0;
    notifyListeners();
}

void InkViewport::setViewSize(QSizeF size)
{
    viewSize = size;
    if (pendingRestore && size.width() > 0 && size.height() > 0) {
        const PendingRestore restore = *pendingRestore;
        pendingRestore.reset();
        applyRestore(restore);
    }
}

void InkViewport::jumpToPageEdge(bool top)
{
    pageTurnOffset = 0;
    const double far = std::numeric_limits<double>::infinity();
    pan = clampPanOffset(QPointF(pan.x(), top ? far : -far));
    notifyListeners();
}

void InkViewport::setPageNeighbours(bool hasNext, bool hasPrevious)
{
    hasNextPage = hasNext;
    hasPreviousPage = hasPrevious;
}

void InkViewport::setPageSize(QSizeF size)
{
    if (size == pageSize)
        return;
    pageSize = size;
    pan = clampPanOffset(pan);
}

QString viewStateKey(const QString& notebookId)
{
    return QStringLiteral("notebook.view.") + notebookId;
}

QString viewStateToJson(const NotebookViewState& state)
{
    QString text = QStringLiteral("{\"page\":") + QString::number(state.page) + QStringLiteral(",\"zoom\":")
                   + number(state.zoom);
    if (state.centre)
        text += QStringLiteral(",\"x\":") + number(state.centre->x()) + QStringLiteral(",\"y\":") + number(state.centre->y());
    return text + QLatin1Char('}');
}

std::optional<NotebookViewState> viewStateFromJson(const QJsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject json = value.toObject();
    const QJsonValue page = json.value(QLatin1String("page"));
    // Whole numbers are kept as integers by the JSON reader; 2.0 arrives as a double.
    if (!page.isDouble() || page.toVariant().typeId() != QMetaType::LongLong)
        return std::nullopt;
    const qint64 index = page.toInteger();
    if (index < std::numeric_limits<int>::min() || index > std::numeric_limits<int>::max())
        return std::nullopt;
    NotebookViewState state;
    state.page = int(index);
    const QJsonValue zoom = json.value(QLatin1String("zoom"));
    state.zoom = zoom.isDouble() ? zoom.toDouble() : 1.0;
    const QJsonValue x = json.value(QLatin1String("x"));
    const QJsonValue y = json.value(QLatin1String("y"));
    if (x.isDouble() && y.isDouble())
        state.centre = QPointF(x.toDouble(), y.toDouble());
    return state;
}

std::optional<NotebookViewState> parseViewState(const QString& text)
{
    QJsonParseError error;
    const QByteArray utf8 = text.toUtf8();
    const QJsonDocument document = QJsonDocument::fromJson(utf8, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    if (!document.isObject())
        return std::nullopt; // an array, or nothing at all
    // A page written with a fraction or an exponent (2.0, 2e0) is no integer.
    const std::optional<QByteArray> page = JsonMemberScanner(utf8).lexemeOf(QStringLiteral("page"));
    if (page && (page->contains('.') || page->contains('e') || page->contains('E')))
        return std::nullopt;
    return viewStateFromJson(document.object());
}

ViewStateSaver::ViewStateSaver(QString notebookId, const InkViewport& viewport, Writer writer, int delayMs)
    : notebookId_(std::move(notebookId)), viewport_(viewport), writer_(std::move(writer))
{
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // never before the quiet time is over
    timer_.setInterval(delayMs);
    QObject::connect(&timer_, &QTimer::timeout, [this] { saveViewState(); });
}

ViewStateSaver::~ViewStateSaver()
{
    if (timer_.isActive())
        saveViewState();
}

void ViewStateSaver::setCurrentPage(int index)
{
    page_ = index;
    scheduleViewStateSave();
}

void ViewStateSaver::scheduleViewStateSave()
{
    if (!page_)
        return;
    timer_.start();
}

void ViewStateSaver::saveViewState()
{
    timer_.stop();
    if (!page_ || viewport_.viewSize.width() <= 0 || viewport_.viewSize.height() <= 0)
        return;
    writer_(viewStateKey(notebookId_), viewStateToJson({*page_, viewport_.zoom, viewport_.viewCentreOnPage()}));
}

} // namespace brivane
