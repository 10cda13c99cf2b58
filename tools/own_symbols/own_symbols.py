#!/usr/bin/env python3
"""Holds the build to its own symbols.

No function that the build's executable or libraries export may also be defined by a Qt library,
fontconfig or the C library: such a definition would take the place of the library's own for
every caller in the process. And no source declares a function under another name with an asm
label, which is the other way to define a library's symbol under a different spelling.

  own_symbols.py --binary FILE... [--sources DIR...] [--skip DIR...]

Prints each finding and exits 1 when there is one, 0 when there is none.
"""

import argparse
import os
import re
import subprocess
import sys

# The libraries whose functions the build must not define again: Qt, fontconfig and the C
# library with its parts.
REFERENCE = re.compile(r"^(libQt6\w*|libfontconfig|libc|libm|libpthread|libdl|librt)\.so(\.|$)")
# Every binary has these; they are nobody's to take over.
IGNORED = {"_init", "_fini"}
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".cxx", ".h", ".hh", ".hpp", ".inl")
# A declarator's closing parenthesis (with what may follow it), then an asm label.
ASM_LABEL = re.compile(r"\)\s*(?:const\s*)?(?:noexcept\s*)?(?:__asm__|__asm|asm)\s*\(\s*\"")


def defined_functions(path, strong_only):
    """The functions `path` exports: names of type T (and W, i when not strong_only)."""
    out = subprocess.run(["nm", "-D", "--defined-only", path], capture_output=True, text=True,
                         check=True).stdout
    types = {"T"} if strong_only else {"T", "W", "i"}
    names = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 3 and fields[1] in types:
            names.add(fields[2].split("@")[0])
    return names - IGNORED


def reference_libraries(binaries):
    """The Qt, fontconfig and C libraries the binaries load, as the dynamic loader finds them."""
    found = set()
    for binary in binaries:
        out = subprocess.run(["ldd", binary], capture_output=True, text=True).stdout
        for line in out.splitlines():
            parts = line.split("=>")
            if len(parts) != 2:
                continue
            name = parts[0].strip()
            target = parts[1].split("(")[0].strip()
            if REFERENCE.match(name) and os.path.isfile(target):
                found.add(os.path.realpath(target))
    return sorted(found)


def asm_labels(roots, skipped):
    findings = []
    skipped = [os.path.realpath(s) for s in skipped]
    for root in roots:
        for folder, dirs, files in os.walk(root):
            real = os.path.realpath(folder)
            if any(real == s or real.startswith(s + os.sep) for s in skipped):
                dirs[:] = []
                continue
            dirs[:] = [d for d in dirs if not d.startswith(".") and d not in ("build", "third_party")]
            for name in files:
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                for match in ASM_LABEL.finditer(text):
                    line = text.count("\n", 0, match.start()) + 1
                    findings.append(f"{path}:{line}: a function declared with an asm label")
    return findings


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", nargs="+", required=True)
    parser.add_argument("--sources", nargs="*", default=[])
    parser.add_argument("--skip", nargs="*", default=[])
    args = parser.parse_args()

    findings = []
    libraries = reference_libraries(args.binary)
    if not libraries:
        findings.append("none of the binaries loads a Qt, fontconfig or C library: nothing to compare with")
    theirs = {}
    for library in libraries:
        for name in defined_functions(library, strong_only=False):
            theirs.setdefault(name, os.path.basename(library))
    for binary in args.binary:
        for name in sorted(defined_functions(binary, strong_only=True) & theirs.keys()):
            findings.append(f"{binary}: defines {name}, which {theirs[name]} defines")
    findings += asm_labels(args.sources, args.skip)

    for finding in findings:
        print(finding)
    print(f"checked {len(args.binary)} binaries against {len(libraries)} libraries: "
          f"{len(findings)} findings")
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
