#pragma once

// The fonts the app carries (embedded as resources at build time) and their registration.
// Families are named as the font files name them; the compact spellings used by text-box
// styles ("DMSerifDisplay", "PatrickHand", "JetBrainsMono", ...) resolve to the same fonts.

#include "app/base/font_families.h"

#include <QString>
#include <QStringList>

#include <future>

namespace brivane {

// The text of one icon-font glyph, by its code point.
inline QString glyphText(char32_t code)
{
    return QString::fromUcs4(&code, 1);
}

// Every family above, text faces first.
QStringList bundledFontFamilies();

// Loads the embedded fonts into the application font database, once per process. Each text
// face comes as a basic Latin file and an extended Latin file; the extended one is registered
// under "<family> Ext" and set as the family's substitute, so accented letters of Polish or
// Romanian come from the same design. Answers how many font files were registered.
// Safe to call again: files already registered are skipped.
int registerBundledFonts();

// Only the faces of the interface text, titles and Lucide icons: what the first frame needs.
// The app registers these before its first frame and the rest right after it.
int registerInterfaceFonts();

// registerInterfaceFonts for start-up, in two steps: a worker puts the files into the font
// database (which may be used from any thread) while the caller goes on building; finish()
// waits for it and then sets the families' substitutions on the calling thread. It must be
// called before that thread lays out any text; the destructor calls it when nobody did. Then the
// worker loads each interface face once, so that the fallback lists Qt shares between threads
// are ready when the first screen is drawn; a later registration and the destructor wait for it.
class InterfaceFontsLoading {
public:
    InterfaceFontsLoading();
    ~InterfaceFontsLoading();
    InterfaceFontsLoading(const InterfaceFontsLoading&) = delete;
    InterfaceFontsLoading& operator=(const InterfaceFontsLoading&) = delete;

    // Answers how many font files are registered in all; rethrows, once, what the registration
    // threw.
    int finish();

private:
    std::future<void> loading_;
    std::future<int> ready_;     // the files are in the database
    std::promise<void> applied_; // the substitutions are set: the warm-up may start
    int count_ = 0;
};

} // namespace brivane
