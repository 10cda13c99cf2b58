#include "app/library/subject_icons.h"

#include "app/base/text_helpers.h"
#include "app/ui/components/icon_glyphs.h"

namespace brivane {

namespace {

struct SubjectStem {
    const char16_t* stem;
    char32_t icon;
};

constexpr char32_t kChemistry = icons::flaskConical;
constexpr char32_t kComputing = icons::code;
constexpr char32_t kLanguages = icons::bookOpen;
constexpr char32_t kPhysics = icons::atom;
constexpr char32_t kMathematics = icons::brain;
constexpr char32_t kHumanities = icons::library;

// Group by group, in the order they are tried: "Storia della chimica" is chemistry, not history.
constexpr SubjectStem kSubjectStems[] = {
    {u"chim", kChemistry},      {u"chem", kChemistry},      {u"quim", kChemistry},     {u"chimi", kChemistry},
    {u"chemi", kChemistry},     {u"program", kComputing},   {u"informat", kComputing}, {u"codic", kComputing},
    {u"coding", kComputing},    {u"software", kComputing},  {u"comput", kComputing},   {u"ingl", kLanguages},
    {u"engl", kLanguages},      {u"lingu", kLanguages},     {u"letter", kLanguages},   {u"litera", kLanguages},
    {u"francese", kLanguages},  {u"spagn", kLanguages},     {u"fisic", kPhysics},      {u"physi", kPhysics},
    {u"fizic", kPhysics},       {u"fizyk", kPhysics},       {u"matem", kMathematics},  {u"anali", kMathematics},
    {u"algebr", kMathematics},  {u"geometr", kMathematics}, {u"math", kMathematics},   {u"calcol", kMathematics},
    {u"statist", kMathematics}, {u"stori", kHumanities},    {u"histor", kHumanities},  {u"geograf", kHumanities},
    {u"filosof", kHumanities},  {u"philos", kHumanities},
};

} // namespace

char32_t subjectIconForName(const QString& name)
{
    const QString folded = foldDiacritics(name);
    // Stems come group by group, so the first one found belongs to the first group that matches.
    for (const SubjectStem& entry : kSubjectStems) {
        if (folded.contains(QStringView(entry.stem)))
            return entry.icon;
    }
    return kDefaultSubjectIcon;
}

} // namespace brivane
