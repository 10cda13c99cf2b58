#pragma once

#include <stdexcept>

namespace brivane {

// A reply that the caller's parser cannot use. The structured generation answers it by asking
// its next model; the message is the whole text of the error.
class ReplyFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace brivane
