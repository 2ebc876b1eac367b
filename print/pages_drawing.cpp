// The drawing libraries, cairo and libpng: opened when the first PDF or PNG page is
// drawn, or linked as ordinary shared libraries (QUADR_LINK_DRAWING).
#include "print/pages_drawing.h"

#include <dlfcn.h>
#include <sys/mman.h>

#include <cstddef>

namespace pages {

#define QUADR_POINTER(name) decltype(&::name) name = nullptr;
QUADR_DRAWING_CALLS(QUADR_POINTER)
#undef QUADR_POINTER


#ifdef QUADR_LINK_DRAWING
// Linked as ordinary shared libraries: every call is the library's own.
const DrawingLibraries& LoadDrawingLibraries() {
    static const DrawingLibraries loaded = [] {
#define QUADR_LOAD(name) name = &::name;
        QUADR_DRAWING_CALLS(QUADR_LOAD)
#undef QUADR_LOAD
        return DrawingLibraries{};
    }();
    return loaded;
}
#else
// The libraries' file names: the sonames the program was built against.
constexpr const char* CairoLibrary = "libcairo.so.2";
constexpr const char* PngLibrary = "libpng16.so.16";
// Address space that loading the libraries and those they bring takes, at least.
constexpr size_t LibrariesSpace = size_t{16} << 20;

// Opens both libraries and finds every call.
const DrawingLibraries& LoadDrawingLibraries() {
    static const DrawingLibraries loaded = [] {
        // The loader's message does not say why a mapping failed: where the system has
        // no room even for a mapping of the libraries' size, it was for want of memory
        // (under an address space limit), else for another reason (a folder that
        // forbids running code, a broken file).
        const auto failed = [] {
            void* probe = mmap(nullptr, LibrariesSpace, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
            const bool noMemory = probe == MAP_FAILED;
            if (!noMemory) munmap(probe, LibrariesSpace);
            return DrawingLibraries{dlerror(), noMemory};
        };
        void* cairo = dlopen(CairoLibrary, RTLD_NOW | RTLD_LOCAL);
        if (cairo == nullptr) return failed();
        void* png = dlopen(PngLibrary, RTLD_NOW | RTLD_LOCAL);
        if (png == nullptr) return failed();
        std::string missing;
#define QUADR_LOAD(name)                                                    \
    {                                                                       \
        void* f = dlsym(cairo, #name);                                      \
        if (f == nullptr) f = dlsym(png, #name);                            \
        if (f != nullptr) name = reinterpret_cast<decltype(name)>(f);       \
        else missing = #name;                                               \
    }
        QUADR_DRAWING_CALLS(QUADR_LOAD)
#undef QUADR_LOAD
        if (missing.empty()) return DrawingLibraries{};
        return DrawingLibraries{"no " + missing + " in " + CairoLibrary + " or " + PngLibrary, false};
    }();
    return loaded;
}
#endif

}  // namespace pages
