/*
 * Reads one JSON file per language, parses each message and gathers what is wrong as a list of
 * problems instead of stopping at the first. English is read first: its file defines the keys and
 * their parameters, and the arguments its texts use are the measure for the other languages. Each
 * parsed text goes through a Checker, which tests it against its key's parameters and ICU's plural
 * rules for the language. Texts that parse are kept even when a check fails, so a caller has to
 * look at the problems before using the catalogue.
 */
#include "app/l10n/generator/catalogue.h"

#include <nlohmann/json.hpp>
#include <unicode/locid.h>
#include <unicode/plurrule.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>

namespace brivane::l10n::gen {

namespace {

using Json = nlohmann::ordered_json;

// What the plural rules of one language allow, taken from ICU.
struct PluralFacts {
    std::set<std::string> categories;
    std::vector<int> oneCounts; // the integers below 1000 that fall in "one"
};

// English yields oneCounts {1}, French {0, 1}, since French treats 0 as singular. If ICU gives no
// rules, both fields stay empty, which loadCatalogue reports.
PluralFacts pluralFactsOf(const std::string& language)
{
    PluralFacts facts;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(language.c_str()), status));
    if (U_FAILURE(status) || !rules)
        return facts;
    std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
    while (const char* keyword = keywords ? keywords->next(nullptr, status) : nullptr)
        facts.categories.insert(keyword);
    for (int n = 0; n < 1000; ++n) {
        if (rules->select(static_cast<int32_t>(n)) == icu::UnicodeString(u"one"))
            facts.oneCounts.push_back(n);
    }
    return facts;
}

bool isIdentifier(const std::string& name)
{
    // The cast is needed: isalpha and isalnum are undefined for negative char values, which the
    // bytes of UTF-8 letters can be.
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A "1" standing alone in literal text, not part of a larger number.
bool writesFixedOne(const MessageParts& parts)
{
    for (const MessagePart& part : parts) {
        if (part.kind == MessagePart::Kind::literal) {
            const std::string& t = part.text;
            for (std::size_t i = 0; i < t.size(); ++i) {
                if (t[i] != '1')
                    continue;
                // "1 note" counts; "10 notes" and "21 notes" do not, because there the 1 touches
                // another digit.
                const bool digitBefore = i > 0 && std::isdigit(static_cast<unsigned char>(t[i - 1]));
                const bool digitAfter = i + 1 < t.size() && std::isdigit(static_cast<unsigned char>(t[i + 1]));
                if (!digitBefore && !digitAfter)
                    return true;
            }
        }
        // Looks inside nested cases too, so a 1 written in a select within the "one" form is
        // found.
        for (const MessageCase& c : part.cases) {
            if (writesFixedOne(c.parts))
                return true;
        }
    }
    return false;
}

// Checks one message of one key in one language. It holds references to the problem list, the
// plural facts and the key, so it must not outlive them; loadCatalogue makes a new one for each
// text and drops it in the same statement.
class Checker {
public:
    Checker(std::vector<CatalogueProblem>& problems, std::string file, std::string language, const PluralFacts& plural,
            const CatalogueKey& key)
        : problems_(problems)
        , file_(std::move(file))
        , language_(std::move(language))
        , plural_(plural)
        , key_(key)
    {
    }

    void check(const MessageParts& parts)
    {
        if (parts.empty())
            report("empty text");
        for (const MessagePart& part : parts)
            checkPart(part);
    }

private:
    void checkPart(const MessagePart& part)
    {
        if (part.kind == MessagePart::Kind::literal)
            return;
        const Parameter* parameter = nullptr;
        for (const Parameter& p : key_.parameters) {
            if (p.name == part.text)
                parameter = &p;
        }
        // Without a parameter there is no type to test against, so an unknown name ends the check
        // of this part and its cases. A wrong type is only reported, and the cases are still
        // checked.
        if (!parameter) {
            report("uses {" + part.text + "}, which is not a parameter of the key");
            return;
        }
        if (part.kind == MessagePart::Kind::plural) {
            if (parameter->type != Parameter::Type::integer)
                report("plural on {" + part.text + "}, which is not an int parameter");
            checkPlural(part);
        } else if (part.kind == MessagePart::Kind::select) {
            if (parameter->type != Parameter::Type::text)
                report("select on {" + part.text + "}, which is not a text parameter");
            checkSelect(part);
        }
        // The recursion gives a plural inside a select the same tests as one at the top level.
        for (const MessageCase& c : part.cases) {
            if (c.parts.empty())
                report("empty case \"" + c.key + "\"");
            for (const MessagePart& inner : c.parts)
                checkPart(inner);
        }
    }

    void checkPlural(const MessagePart& part)
    {
        std::set<std::string> seen;
        bool hasZero = false;
        const MessageCase* one = nullptr;
        for (const MessageCase& c : part.cases) {
            if (!seen.insert(c.key).second)
                report("plural case \"" + c.key + "\" given twice");
            // "=0" is remembered because it takes the count 0 away from "one" further down. The
            // test for "=" comes before the category test, so "=2" is reported as an unsupported
            // exact case and not as an unknown category.
            if (c.key == "=0") {
                hasZero = true;
            } else if (c.key[0] == '=') {
                report("plural case \"" + c.key + "\": only the exact case =0 is supported");
            } else if (!plural_.categories.count(c.key)) {
                report("plural category \"" + c.key + "\" does not occur in " + language_);
            }
            if (c.key == "one")
                one = &c;
        }
        if (!seen.count("other"))
            report("plural without an \"other\" case");
        if (one) {
            // Asks whether "one" is chosen for any count besides 1. With French {0, 1}, the 0
            // makes this true, so a "one" form saying "1 note" would also appear for 0 and is
            // reported. If the message has an "=0" case, 0 is left out and the fixed 1 is
            // accepted. With English {1} it is false from the start.
            const bool takesOtherCounts = std::any_of(plural_.oneCounts.begin(), plural_.oneCounts.end(),
                                                      [&](int n) { return n != 1 && !(n == 0 && hasZero); });
            if (takesOtherCounts && writesFixedOne(one->parts))
                report("the \"one\" form writes a fixed 1, but in " + language_ +
                       " it is also chosen for other counts (such as 0): write {" + part.text + "} instead");
        }
    }

    // Case names are not compared with any list of values, so a misspelt name passes; what gets
    // reported is a repeated name, a key starting with "=" and a missing "other".
    void checkSelect(const MessagePart& part)
    {
        std::set<std::string> seen;
        for (const MessageCase& c : part.cases) {
            if (!seen.insert(c.key).second)
                report("select case \"" + c.key + "\" given twice");
            if (c.key[0] == '=')
                report("select case \"" + c.key + "\" is not a name");
        }
        if (!seen.count("other"))
            report("The 'other' case must be specified");
    }

    void report(const std::string& message) { problems_.push_back({file_, key_.name, message}); }

    std::vector<CatalogueProblem>& problems_;
    std::string file_;
    std::string language_;
    const PluralFacts& plural_;
    const CatalogueKey& key_;
};

// When this returns false, exactly one problem has been added and the caller only has to skip the
// file. The problem's key stays empty because it concerns the whole file.
bool readJson(const std::filesystem::path& path, Json& out, std::vector<CatalogueProblem>& problems)
{
    const std::string file = path.filename().string();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        problems.push_back({file, {}, "cannot be read"});
        return false;
    }
    try {
        out = Json::parse(in);
    } catch (const Json::exception& e) {
        problems.push_back({file, {}, std::string("is not valid JSON: ") + e.what()});
        return false;
    }
    if (!out.is_object()) {
        problems.push_back({file, {}, "is not a JSON object"});
        return false;
    }
    return true;
}

// Carries on after a problem: a badly named key, or a parameter of unknown type (kept as text),
// still ends up in the result, so its texts are checked as well. A key without metadata has no
// parameters.
std::vector<CatalogueKey> readKeys(const Json& english, const std::string& file,
                                   std::vector<CatalogueProblem>& problems)
{
    std::vector<CatalogueKey> keys;
    std::set<std::string> names;
    for (const auto& [name, value] : english.items()) {
        // Must come before the test for a single "@", or "@@locale" would be read as metadata of a
        // key named "@locale".
        if (name.rfind("@@", 0) == 0)
            continue;
        if (name[0] == '@') {
            const std::string keyName = name.substr(1);
            // Relies on ordered_json keeping the file's order: metadata belongs to the key read
            // just before it. In an object sorted by name, "@" would come before the letters and
            // so ahead of its key.
            if (keys.empty() || keys.back().name != keyName) {
                problems.push_back({file, keyName, "metadata does not follow its key"});
                continue;
            }
            const Json* parameters = value.is_object() && value.contains("parameters") ? &value["parameters"] : nullptr;
            if (!parameters || !parameters->is_object()) {
                problems.push_back({file, keyName, "metadata without a \"parameters\" object"});
                continue;
            }
            for (const auto& [paramName, type] : parameters->items()) {
                Parameter p{paramName, Parameter::Type::text};
                if (type == "int")
                    p.type = Parameter::Type::integer;
                else if (type != "text")
                    problems.push_back(
                        {file, keyName, "parameter " + paramName + " has a type other than int or text"});
                if (!isIdentifier(paramName))
                    problems.push_back({file, keyName, "parameter name " + paramName + " is not a name"});
                keys.back().parameters.push_back(std::move(p));
            }
            continue;
        }
        if (!isIdentifier(name))
            problems.push_back({file, name, "key is not a name"});
        if (!names.insert(name).second)
            problems.push_back({file, name, "key given twice"});
        keys.push_back({name, {}});
    }
    return keys;
}

} // namespace

std::string CatalogueProblem::describe() const
{
    // With a key this gives "it.json: title: missing", without one "it.json: cannot be read".
    return key.empty() ? file + ": " + message : file + ": " + key + ": " + message;
}

CatalogueLoad loadCatalogue(const std::filesystem::path& folder, const std::vector<std::string>& languages)
{
    CatalogueLoad result;
    auto& problems = result.problems;
    Json english;
    // Without English there are no keys to check against, so the result is an empty catalogue and
    // the problem just added.
    if (!readJson(folder / "en.json", english, problems))
        return result;
    result.catalogue.keys = readKeys(english, "en.json", problems);
    const auto& keys = result.catalogue.keys;

    // The arguments that the English text uses: every other language uses the same ones.
    std::map<std::string, std::set<std::string>> englishArguments;

    // English first: the other languages are compared with it.
    std::vector<std::string> order{"en"};
    // English is loaded even when the caller did not list it, because the others are measured by
    // it; its absence is reported below.
    for (const std::string& language : languages) {
        if (language != "en")
            order.push_back(language);
    }
    if (std::find(languages.begin(), languages.end(), "en") == languages.end())
        problems.push_back({"en.json", {}, "English must be among the languages"});

    // A language whose file cannot be read is left out of the result, and the remaining ones still
    // load.
    for (const std::string& language : order) {
        const std::string file = language + ".json";
        Json doc;
        if (language == "en")
            doc = english;
        else if (!readJson(folder / file, doc, problems))
            continue;
        if (doc.value("@@locale", std::string()) != language)
            problems.push_back({file, {}, "\"@@locale\" is not \"" + language + "\""});
        const PluralFacts plural = pluralFactsOf(language);
        if (plural.categories.empty())
            problems.push_back({file, {}, "no plural rules known for " + language});

        LanguageTexts texts;
        texts.language = language;
        std::set<std::string> known;
        for (const CatalogueKey& key : keys) {
            // Noted before the checks, so a key whose text is rejected below is not reported a
            // second time as unknown to the catalogue.
            known.insert(key.name);
            if (!doc.contains(key.name)) {
                problems.push_back({file, key.name, "missing"});
                continue;
            }
            const Json& value = doc[key.name];
            if (!value.is_string()) {
                problems.push_back({file, key.name, "is not a text"});
                continue;
            }
            MessageParts parts;
            try {
                parts = parseMessage(value.get<std::string>());
            } catch (const MessageSyntaxError& e) {
                problems.push_back({file, key.name, e.what()});
                continue;
            }
            Checker(problems, file, language, plural, key).check(parts);
            const auto used = argumentsOf(parts);
            // Compared as sets, so a translation may use the parameters in another order or repeat
            // one.
            const std::set<std::string> usedSet(used.begin(), used.end());
            // English is first in the order, so its sets are filled before any comparison. A key
            // whose English text was missing or did not parse has no entry, and the comparison is
            // skipped rather than made against an empty set.
            if (language == "en") {
                englishArguments[key.name] = usedSet;
                for (const Parameter& p : key.parameters) {
                    if (!usedSet.count(p.name))
                        problems.push_back({file, key.name, "parameter " + p.name + " is never used"});
                }
            } else if (englishArguments.count(key.name) && usedSet != englishArguments[key.name]) {
                problems.push_back({file, key.name, "does not use the same parameters as English"});
            }
            texts.texts.emplace(key.name, std::move(parts));
        }
        for (const auto& [name, value] : doc.items()) {
            // Names starting with "@" are passed over, so metadata in a translation is neither
            // read nor reported.
            if (name[0] != '@' && !known.count(name))
                problems.push_back({file, name, "is not a key of the catalogue"});
        }
        if (doc.contains("@@untranslated")) {
            const Json& list = doc["@@untranslated"];
            std::set<std::string> listed;
            // A value that is not an array counts as an empty list, and an entry that is not a
            // string is looked up as an empty name.
            for (const Json& entry : list.is_array() ? list : Json::array()) {
                const std::string name = entry.is_string() ? entry.get<std::string>() : std::string();
                if (!known.count(name))
                    problems.push_back({file, name, "listed as untranslated but not a key"});
                else if (!listed.insert(name).second)
                    problems.push_back({file, name, "listed as untranslated twice"});
            }
            // Walks the keys and not the set, so the names come out in the order of en.json rather
            // than alphabetically.
            for (const CatalogueKey& key : keys) {
                if (listed.count(key.name))
                    texts.untranslated.push_back(key.name);
            }
        }
        result.catalogue.languages.push_back(std::move(texts));
    }
    return result;
}

} // namespace brivane::l10n::gen
