#include "app/l10n/generator/code_writer.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace brivane::l10n::gen {

namespace {

std::string className(const std::string& language)
{
    std::string suffix = language;
    suffix[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(suffix[0])));
    return "AppLocalizations" + suffix;
}

bool isFixedText(const CatalogueKey& key)
{
    return key.parameters.empty();
}

std::string parameterList(const CatalogueKey& key)
{
    std::string out;
    for (const Parameter& p : key.parameters) {
        if (!out.empty())
            out += ", ";
        out += p.type == Parameter::Type::integer ? "int " : "const QString& ";
        out += p.name;
    }
    return out;
}

std::string signature(const CatalogueKey& key, const std::string& owner)
{
    const std::string name = owner.empty() ? key.name : owner + "::" + key.name;
    if (isFixedText(key))
        return "const QString& " + name + "() const";
    return "QString " + name + "(" + parameterList(key) + ") const";
}

// Decodes UTF-8 into code points; the data files are read as UTF-8 by the JSON reader, which
// has already rejected malformed input.
std::vector<char32_t> codePoints(const std::string& utf8)
{
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        for (int k = 1; k <= extra && i + k < utf8.size(); ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// A u"..." literal that holds only ASCII, whatever the compiler's source encoding.
std::string utf16Literal(const std::string& utf8)
{
    std::string out = "u\"";
    char buffer[16];
    for (char32_t cp : codePoints(utf8)) {
        if (cp == '"' || cp == '\\') {
            out += '\\';
            out += static_cast<char>(cp);
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp >= 0x20 && cp < 0x7F) {
            out += static_cast<char>(cp);
        } else if (cp <= 0xFFFF) {
            std::snprintf(buffer, sizeof buffer, "\\u%04X", static_cast<unsigned>(cp));
            out += buffer;
        } else {
            std::snprintf(buffer, sizeof buffer, "\\U%08X", static_cast<unsigned>(cp));
            out += buffer;
        }
    }
    return out + "\"";
}

// The English text as a one-line comment for the base class.
std::string commentText(const std::string& utf8)
{
    std::string out;
    for (char c : utf8)
        out += c == '\n' ? ' ' : c;
    constexpr std::size_t limit = 110;
    if (out.size() > limit) {
        std::size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80)
            --cut;
        out = out.substr(0, cut) + "...";
    }
    return out;
}

std::string sourceText(const MessageParts& parts);

std::string sourceText(const MessagePart& part)
{
    if (part.kind == MessagePart::Kind::literal)
        return part.text;
    if (part.kind == MessagePart::Kind::argument)
        return "{" + part.text + "}";
    std::string out = "{" + part.text + (part.kind == MessagePart::Kind::plural ? ", plural," : ", select,");
    for (const MessageCase& c : part.cases)
        out += " " + c.key + "{" + sourceText(c.parts) + "}";
    return out + "}";
}

std::string sourceText(const MessageParts& parts)
{
    std::string out;
    for (const MessagePart& p : parts)
        out += sourceText(p);
    return out;
}

std::string pluralFormName(const std::string& caseKey)
{
    return caseKey == "=0" ? "exactZero" : caseKey;
}

std::size_t literalLength(const MessageParts& parts)
{
    std::size_t n = 0;
    for (const MessagePart& p : parts) {
        if (p.kind == MessagePart::Kind::literal)
            n += codePoints(p.text).size();
        else
            n += 8;
    }
    return n;
}

class MessageWriter {
public:
    MessageWriter(std::ostream& out, const CatalogueKey& key, const std::string& language)
        : out_(out)
        , key_(key)
        , language_(language)
    {
    }

    void writeBody(const MessageParts& parts)
    {
        out_ << "    QString out;\n";
        out_ << "    out.reserve(" << literalLength(parts) << ");\n";
        writeParts(parts, 1);
        out_ << "    return out;\n";
    }

private:
    void writeParts(const MessageParts& parts, int depth)
    {
        for (const MessagePart& part : parts)
            writePart(part, depth);
    }

    void writePart(const MessagePart& part, int depth)
    {
        const std::string pad(4 * depth, ' ');
        switch (part.kind) {
        case MessagePart::Kind::literal:
            out_ << pad << "out += QStringView(" << utf16Literal(part.text) << ");\n";
            break;
        case MessagePart::Kind::argument:
            if (isInteger(part.text))
                out_ << pad << "out += QString::number(" << part.text << ");\n";
            else
                out_ << pad << "out += " << part.text << ";\n";
            break;
        case MessagePart::Kind::plural: {
            std::string forms;
            for (const MessageCase& c : part.cases) {
                forms += forms.empty() ? "" : " | ";
                forms += "l10n::formBit(l10n::PluralForm::" + pluralFormName(c.key) + ")";
            }
            out_ << pad << "switch (l10n::pluralFormFor(l10n::AppLanguage::" << language_ << ", " << part.text << ", "
                 << forms << ")) {\n";
            const MessageCase* other = nullptr;
            for (const MessageCase& c : part.cases) {
                if (c.key == "other") {
                    other = &c;
                    continue;
                }
                out_ << pad << "case l10n::PluralForm::" << pluralFormName(c.key) << ":\n";
                writeParts(c.parts, depth + 1);
                out_ << pad << "    break;\n";
            }
            out_ << pad << "default:\n";
            writeParts(other->parts, depth + 1);
            out_ << pad << "    break;\n";
            out_ << pad << "}\n";
            break;
        }
        case MessagePart::Kind::select: {
            std::string keys;
            for (const MessageCase& c : part.cases) {
                if (c.key == "other")
                    continue;
                keys += keys.empty() ? "" : ", ";
                keys += utf16Literal(c.key);
            }
            out_ << pad << "switch (l10n::selectCaseIndex(" << part.text << ", {" << keys << "})) {\n";
            int index = 0;
            const MessageCase* other = nullptr;
            for (const MessageCase& c : part.cases) {
                if (c.key == "other") {
                    other = &c;
                    continue;
                }
                out_ << pad << "case " << index++ << ":\n";
                writeParts(c.parts, depth + 1);
                out_ << pad << "    break;\n";
            }
            out_ << pad << "default:\n";
            writeParts(other->parts, depth + 1);
            out_ << pad << "    break;\n";
            out_ << pad << "}\n";
            break;
        }
        }
    }

    bool isInteger(const std::string& name) const
    {
        for (const Parameter& p : key_.parameters) {
            if (p.name == name)
                return p.type == Parameter::Type::integer;
        }
        return false;
    }

    std::ostream& out_;
    const CatalogueKey& key_;
    const std::string& language_;
};

constexpr const char* kGeneratedNote =
    "// Generated by brivane_l10n_gen from app/l10n/texts/*.json. Do not edit: change the data files.\n";

std::string baseHeader(const Catalogue& catalogue)
{
    const LanguageTexts* english = nullptr;
    for (const LanguageTexts& l : catalogue.languages) {
        if (l.language == "en")
            english = &l;
    }
    std::ostringstream out;
    out << "#pragma once\n\n" << kGeneratedNote << "\n";
    out << "#include <QString>\n\n#include <utility>\n\n";
    out << "namespace brivane {\n\n";
    out << "// The interface-text catalogue: one accessor per fixed text, returning the same stored\n"
           "// text on every call, and one method per message, taking its parameters in order. One\n"
           "// subclass per language; get one with lookupAppTexts() or, in a screen, appTextsOf().\n"
           "// Immutable, so it can be shared and used on any thread.\n";
    out << "class AppLocalizations {\n";
    out << "public:\n";
    out << "    explicit AppLocalizations(QString localeName) : localeName_(std::move(localeName)) {}\n";
    out << "    virtual ~AppLocalizations() = default;\n";
    out << "    AppLocalizations(const AppLocalizations&) = delete;\n";
    out << "    AppLocalizations& operator=(const AppLocalizations&) = delete;\n\n";
    out << "    // The language code: \"de\", \"en\", \"es\", \"fr\", \"it\", \"pl\", \"pt\" or \"ro\".\n";
    out << "    const QString& localeName() const { return localeName_; }\n\n";
    for (const CatalogueKey& key : catalogue.keys) {
        out << "    // " << commentText(sourceText(english->texts.at(key.name))) << "\n";
        out << "    virtual " << signature(key, {}) << " = 0;\n";
    }
    out << "\nprivate:\n    QString localeName_;\n};\n\n} // namespace brivane\n";
    return out.str();
}

std::string languageHeader(const Catalogue& catalogue, const std::string& language)
{
    std::ostringstream out;
    out << "#pragma once\n\n" << kGeneratedNote << "\n";
    out << "#include \"app/l10n/app_localizations.h\"\n\n";
    out << "namespace brivane {\n\n";
    out << "class " << className(language) << " final : public AppLocalizations {\n";
    out << "public:\n";
    out << "    explicit " << className(language) << "(QString localeName = QStringLiteral(\"" << language
        << "\"))\n        : AppLocalizations(std::move(localeName)) {}\n\n";
    for (const CatalogueKey& key : catalogue.keys)
        out << "    " << signature(key, {}) << " override;\n";
    out << "};\n\n} // namespace brivane\n";
    return out.str();
}

std::string languageSource(const Catalogue& catalogue, const LanguageTexts& texts)
{
    const std::string cls = className(texts.language);
    std::ostringstream out;
    out << kGeneratedNote << "\n";
    out << "#include \"app/l10n/app_localizations_" << texts.language << ".h\"\n\n";
    out << "#include \"app/l10n/internal/message_support.h\"\n\n";
    out << "namespace brivane {\n\n";
    out << "namespace {\n\n";
    out << "// The fixed texts, built once on first use from static data (no allocation).\n";
    out << "const QString* fixedTexts()\n{\n    static const QString texts[] = {\n";
    std::map<std::string, int> index;
    int next = 0;
    for (const CatalogueKey& key : catalogue.keys) {
        if (!isFixedText(key))
            continue;
        const MessageParts& parts = texts.texts.at(key.name);
        index[key.name] = next++;
        out << "        QStringLiteral(" << utf16Literal(sourceText(parts)) << "),\n";
    }
    out << "    };\n    return texts;\n}\n\n} // namespace\n\n";
    for (const CatalogueKey& key : catalogue.keys) {
        out << signature(key, cls) << "\n{\n";
        if (isFixedText(key)) {
            out << "    return fixedTexts()[" << index[key.name] << "];\n";
        } else {
            MessageWriter(out, key, texts.language).writeBody(texts.texts.at(key.name));
        }
        out << "}\n\n";
    }
    out << "} // namespace brivane\n";
    return out.str();
}

std::string untranslatedReport(const Catalogue& catalogue)
{
    std::ostringstream out;
    out << "# Keys whose text is still the English one, by language (from \"@@untranslated\").\n";
    for (const LanguageTexts& l : catalogue.languages) {
        if (l.language == "en")
            continue;
        out << "\n[" << l.language << "] " << l.untranslated.size() << " of " << catalogue.keys.size() << "\n";
        for (const std::string& key : l.untranslated)
            out << key << "\n";
    }
    return out.str();
}

void writeIfChanged(const std::filesystem::path& path, const std::string& content)
{
    {
        std::ifstream in(path, std::ios::binary);
        if (in) {
            const std::string existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (existing == content)
                return;
        }
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

} // namespace

namespace {

// Names of the text parameters that any language uses as a selection.
std::vector<std::string> selectionArguments(const MessageParts& parts)
{
    std::vector<std::string> names;
    for (const MessagePart& part : parts) {
        if (part.kind == MessagePart::Kind::select)
            names.push_back(part.text);
        for (const MessageCase& c : part.cases) {
            for (const std::string& inner : selectionArguments(c.parts))
                names.push_back(inner);
        }
    }
    return names;
}

// A function for the tests that calls every accessor and every message once per sample count
// and sample device kind, so that each plural category and each selection case is rendered.
std::string samplesSource(const Catalogue& catalogue)
{
    std::ostringstream out;
    out << "// Generated by brivane_l10n_gen from app/l10n/texts. Do not edit.\n"
           "#include \"app/l10n/app_localizations.h\"\n\n#include <vector>\n\n"
           "namespace brivane::l10n {\n\n"
           "std::vector<QString> renderEveryText(const AppLocalizations& texts, const std::vector<int>& counts,\n"
           "                                     const std::vector<QString>& devices)\n{\n"
           "    std::vector<QString> out;\n"
           "    const QString sample = QStringLiteral(\"Sample\");\n";
    for (const CatalogueKey& key : catalogue.keys) {
        if (isFixedText(key)) {
            out << "    out.push_back(texts." << key.name << "());\n";
            continue;
        }
        std::vector<std::string> selections;
        for (const LanguageTexts& language : catalogue.languages) {
            auto it = language.texts.find(key.name);
            if (it == language.texts.end())
                continue;
            for (const std::string& name : selectionArguments(it->second))
                selections.push_back(name);
        }
        bool hasInt = false;
        bool hasSelection = false;
        std::string args;
        for (const Parameter& p : key.parameters) {
            if (!args.empty())
                args += ", ";
            if (p.type == Parameter::Type::integer) {
                hasInt = true;
                args += "count";
            } else if (std::find(selections.begin(), selections.end(), p.name) != selections.end()) {
                hasSelection = true;
                args += "device";
            } else {
                args += "sample";
            }
        }
        out << "    for (int count : " << (hasInt ? "counts" : "std::vector<int>{0}") << ") {\n"
            << "        for (const QString& device : " << (hasSelection ? "devices" : "std::vector<QString>{QString()}")
            << ") {\n"
            << "            (void)count;\n            (void)device;\n"
            << "            out.push_back(texts." << key.name << "(" << args << "));\n"
            << "        }\n    }\n";
    }
    out << "    return out;\n}\n\n} // namespace brivane::l10n\n";
    return out.str();
}

} // namespace

void writeCatalogueCode(const Catalogue& catalogue, const std::filesystem::path& folder)
{
    std::filesystem::create_directories(folder);
    writeIfChanged(folder / "app_localizations_samples.cpp", samplesSource(catalogue));
    writeIfChanged(folder / "app_localizations.h", baseHeader(catalogue));
    for (const LanguageTexts& texts : catalogue.languages) {
        writeIfChanged(folder / ("app_localizations_" + texts.language + ".h"),
                       languageHeader(catalogue, texts.language));
        writeIfChanged(folder / ("app_localizations_" + texts.language + ".cpp"), languageSource(catalogue, texts));
    }
    writeIfChanged(folder / "untranslated_texts.txt", untranslatedReport(catalogue));
}

} // namespace brivane::l10n::gen
