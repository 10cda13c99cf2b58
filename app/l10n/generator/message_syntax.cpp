/*
 * Turns one text into a tree of parts by recursive descent. parseParts and parseArgument call each
 * other for nested cases and share one cursor, pos_, which only moves forward. parseParts stops at
 * a '}' without consuming it, so its caller decides whether that brace closes a case or is an
 * error. The first error throws with a byte offset and no partial tree is returned. argumentsOf
 * later walks a finished tree.
 */
#include "app/l10n/generator/message_syntax.h"

#include <algorithm>
#include <cctype>

namespace brivane::l10n::gen {

namespace {

class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text)
    {
    }

    MessageParts parseAll()
    {
        MessageParts parts = parseParts();
        // parseParts returns before the end only at a '}', so leftover text means a brace that
        // nothing opened: "a}b" fails at offset 1.
        if (pos_ < text_.size())
            throw MessageSyntaxError("unexpected '}'", pos_);
        return parts;
    }

private:
    // Parses up to an unmatched '}' or the end.
    MessageParts parseParts()
    {
        MessageParts parts;
        std::string literal;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '}')
                break;
            if (c == '{') {
                // Emptying the literal here lets the text after the argument start a new part: "Hi
                // {name}!" becomes literal "Hi ", argument "name", literal "!". Empty literals are
                // never stored.
                if (!literal.empty())
                    parts.push_back({MessagePart::Kind::literal, std::exchange(literal, {}), {}});
                parts.push_back(parseArgument());
                continue;
            }
            literal.push_back(c);
            ++pos_;
        }
        if (!literal.empty())
            parts.push_back({MessagePart::Kind::literal, std::move(literal), {}});
        return parts;
    }

    MessagePart parseArgument()
    {
        const std::size_t open = pos_++;
        skipSpaces();
        MessagePart part;
        part.kind = MessagePart::Kind::argument;
        part.text = parseName("argument name");
        skipSpaces();
        if (peek() == '}') {
            ++pos_;
            return part;
        }
        expect(',');
        skipSpaces();
        const std::string kind = parseName("choice kind");
        if (kind == "plural")
            part.kind = MessagePart::Kind::plural;
        else if (kind == "select")
            part.kind = MessagePart::Kind::select;
        else
            throw MessageSyntaxError("unknown choice kind \"" + kind + "\"", open);
        skipSpaces();
        expect(',');
        skipSpaces();
        // At the end of the text peek() gives '\0', not '}', so the loop is still entered and the
        // check inside reports the unclosed argument.
        while (peek() != '}') {
            if (pos_ >= text_.size())
                throw MessageSyntaxError("unclosed argument", open);
            MessageCase oneCase;
            if (peek() == '=') {
                ++pos_;
                // Appended rather than "=" + name: g++ 12 warns falsely about the operator+ form.
                oneCase.key = "=";
                oneCase.key += parseName("exact value");
            } else {
                // Keys are not checked against plural categories, and repeated ones are kept, in
                // the order written.
                oneCase.key = parseName("case key");
            }
            skipSpaces();
            const std::size_t bodyOpen = pos_;
            expect('{');
            oneCase.parts = parseParts();
            if (peek() != '}')
                throw MessageSyntaxError("unclosed case \"" + oneCase.key + "\"", bodyOpen);
            ++pos_;
            part.cases.push_back(std::move(oneCase));
            skipSpaces();
        }
        ++pos_;
        if (part.cases.empty())
            throw MessageSyntaxError("choice without cases", open);
        return part;
    }

    std::string parseName(const char* what)
    {
        const std::size_t start = pos_;
        // The cast is needed because isalnum is undefined for negative char values, which UTF-8
        // bytes can be.
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        if (pos_ == start)
            throw MessageSyntaxError(std::string("expected ") + what, start);
        return std::string(text_.substr(start, pos_ - start));
    }

    void expect(char c)
    {
        if (peek() != c)
            throw MessageSyntaxError(std::string("expected '") + c + "'", pos_);
        ++pos_;
    }

    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }

    void skipSpaces()
    {
        while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_])))
            ++pos_;
    }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// A choice's own name goes in before those of its cases, and repeats are skipped: "{n, plural,
// one{{who}} other{{n}}}" gives n, who.
void collectArguments(const MessageParts& parts, std::vector<std::string>& names)
{
    for (const MessagePart& part : parts) {
        if (part.kind != MessagePart::Kind::literal && std::find(names.begin(), names.end(), part.text) == names.end())
            names.push_back(part.text);
        for (const MessageCase& c : part.cases)
            collectArguments(c.parts, names);
    }
}

} // namespace

MessageParts parseMessage(std::string_view text)
{
    return Parser(text).parseAll();
}

std::vector<std::string> argumentsOf(const MessageParts& parts)
{
    std::vector<std::string> names;
    collectArguments(parts, names);
    return names;
}

} // namespace brivane::l10n::gen
