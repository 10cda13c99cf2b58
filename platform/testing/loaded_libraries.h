#pragma once

// Whether a shared library is mapped into the test's own process: for the modules that must stay
// out of the start until their first use.

#include <cstring>
#include <link.h>

namespace brivane::testing {

// True when a loaded object's path contains `name` (such as "libQt6Pdf.so").
inline bool isLibraryLoaded(const char* name)
{
    struct Search {
        const char* name;
        bool found;
    } search{name, false};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            if (info->dlpi_name && std::strstr(info->dlpi_name, s->name))
                s->found = true;
            return 0;
        },
        &search);
    return search.found;
}

} // namespace brivane::testing
