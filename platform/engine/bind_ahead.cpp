#include "platform/engine/bind_ahead.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstddef>
#include <cstdint>

namespace brivane {

#if defined(__x86_64__)

namespace {

struct Tables {
    const Elf64_Rela* calls = nullptr;
    std::size_t callsSize = 0;
    const Elf64_Sym* symbols = nullptr;
    const char* names = nullptr;
    const Elf64_Half* versions = nullptr;
    const Elf64_Verneed* needed = nullptr;
    bool rela = false;
};

// The loader rewrites most of the dynamic section's addresses to where the library lies; the
// others are still offsets from its start.
template <typename T>
const T* at(Elf64_Addr base, Elf64_Addr value)
{
    return reinterpret_cast<const T*>(value < base ? base + value : value);
}

Tables tablesOf(const link_map* map)
{
    Tables tables;
    const Elf64_Addr base = map->l_addr;
    for (const Elf64_Dyn* entry = map->l_ld; entry->d_tag != DT_NULL; ++entry) {
        const Elf64_Addr value = entry->d_un.d_ptr;
        switch (entry->d_tag) {
        case DT_JMPREL:
            tables.calls = at<Elf64_Rela>(base, value);
            break;
        case DT_PLTRELSZ:
            tables.callsSize = entry->d_un.d_val;
            break;
        case DT_PLTREL:
            tables.rela = entry->d_un.d_val == DT_RELA;
            break;
        case DT_SYMTAB:
            tables.symbols = at<Elf64_Sym>(base, value);
            break;
        case DT_STRTAB:
            tables.names = at<char>(base, value);
            break;
        case DT_VERSYM:
            tables.versions = at<Elf64_Half>(base, value);
            break;
        case DT_VERNEED:
            tables.needed = at<Elf64_Verneed>(base, value);
            break;
        default:
            break;
        }
    }
    return tables;
}

// The version records are chained by byte offsets from one to the next.
template <typename T>
const T* stepped(const void* from, std::size_t bytes)
{
    return reinterpret_cast<const T*>(static_cast<const char*>(from) + bytes);
}

// The version a reference asks for ("Qt_6", "GLIBC_2.14"), or null for none.
const char* versionOf(const Tables& tables, Elf64_Word symbol)
{
    if (!tables.versions || !tables.needed)
        return nullptr;
    const Elf64_Half index = tables.versions[symbol] & 0x7fff;
    if (index <= 1)
        return nullptr;
    for (const Elf64_Verneed* need = tables.needed;;) {
        const auto* aux = stepped<Elf64_Vernaux>(need, need->vn_aux);
        for (Elf64_Half i = 0; i < need->vn_cnt; ++i) {
            if (aux->vna_other == index)
                return tables.names + aux->vna_name;
            aux = stepped<Elf64_Vernaux>(aux, aux->vna_next);
        }
        if (need->vn_next == 0)
            return nullptr;
        need = stepped<Elf64_Verneed>(need, need->vn_next);
    }
}

void* definitionOf(void* handle, const char* name, const char* version)
{
    void* found = version ? ::dlvsym(handle, name, version) : ::dlsym(handle, name);
    if (!found)
        found = version ? ::dlvsym(RTLD_DEFAULT, name, version) : ::dlsym(RTLD_DEFAULT, name);
    return found;
}

} // namespace

int bindCallsAhead(void* handle)
{
    link_map* map = nullptr;
    if (!handle || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map)
        return 0;
    const Tables tables = tablesOf(map);
    if (!tables.calls || !tables.rela || !tables.symbols || !tables.names)
        return 0;
    int bound = 0;
    const std::size_t count = tables.callsSize / sizeof(Elf64_Rela);
    for (std::size_t i = 0; i < count; ++i) {
        const Elf64_Rela& call = tables.calls[i];
        if (ELF64_R_TYPE(call.r_info) != R_X86_64_JUMP_SLOT)
            continue;
        const Elf64_Word index = ELF64_R_SYM(call.r_info);
        const Elf64_Sym& symbol = tables.symbols[index];
        // A weak reference nothing defines keeps its stub, as the loader would leave it.
        void* definition = definitionOf(handle, tables.names + symbol.st_name, versionOf(tables, index));
        if (!definition)
            continue;
        auto* slot = reinterpret_cast<void**>(map->l_addr + call.r_offset);
        // The GUI thread may be binding this call itself meanwhile: both store the same address.
        __atomic_store_n(slot, definition, __ATOMIC_RELAXED);
        ++bound;
    }
    return bound;
}

#else

int bindCallsAhead(void*)
{
    return 0;
}

#endif

} // namespace brivane
