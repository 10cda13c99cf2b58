#pragma once

// The text syntax of the catalogue's data files: literal text with {name} arguments, plural
// choices "{count, plural, =0{...} one{...} other{...}}" and selections
// "{device, select, phone{...} other{...}}", nested freely. Unlike full ICU MessageFormat,
// the apostrophe is an ordinary character and "#" is not special: the texts keep their
// typography unquoted, and a count is always written as its argument, "{count}".

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brivane::l10n::gen {

struct MessagePart;
using MessageParts = std::vector<MessagePart>;

struct MessageCase {
    std::string key; // "=0", "one", "few", "many", "other" for plurals; a name for selections
    MessageParts parts;
};

struct MessagePart {
    enum class Kind { literal, argument, plural, select };
    Kind kind = Kind::literal;
    std::string text;               // the literal text (UTF-8), or the argument's name
    std::vector<MessageCase> cases; // plural and select only, in the order written
};

class MessageSyntaxError : public std::runtime_error {
public:
    MessageSyntaxError(const std::string& what, std::size_t offset)
        : std::runtime_error(what + " at offset " + std::to_string(offset))
        , offset_(offset)
    {
    }
    std::size_t offset() const { return offset_; }

private:
    std::size_t offset_;
};

// Parses one text; throws MessageSyntaxError on unbalanced braces, an unknown choice kind or a
// case without a body.
MessageParts parseMessage(std::string_view text);

// Every argument name the text uses, choices included, in order of first use.
std::vector<std::string> argumentsOf(const MessageParts& parts);

} // namespace brivane::l10n::gen
