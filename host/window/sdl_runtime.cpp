// Loading SDL2 at run time; see sdl_runtime.h.
#include "host/window/sdl_runtime.h"

#include <dlfcn.h>

namespace host {

// Opens SDL 2 with dlopen and resolves each function listed in TAVX_SDL_FUNCTIONS by name into
// this table, through which callers reach SDL. LoadSdl must succeed before an entry is called, as
// the entries are null until then. SdlSymbol looks up further names through the same handle.
SdlFunctions sdl;

namespace {

// The run-time name of SDL 2 on every distribution, as its own build makes it.
const char* const SDL_LIBRARY = "libSDL2-2.0.so.0";

void* library = nullptr;

}  // namespace

bool LoadSdl(std::string* error) {
    if (library != nullptr) return true;
    void* handle = dlopen(SDL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* reason = dlerror();
        *error = std::string("SDL2 is not available (") + (reason ? reason : SDL_LIBRARY) + ")";
        return false;
    }
    // Filled aside and copied to sdl only when complete, so a missing function leaves sdl and
    // library as they were and a later call starts again from dlopen.
    SdlFunctions loaded{};
#define TAVX_SDL_RESOLVE(name)                                                                   \
    loaded.name = reinterpret_cast<decltype(loaded.name)>(dlsym(handle, "SDL_" #name));          \
    if (loaded.name == nullptr) {                                                                \
        *error = std::string(SDL_LIBRARY) + " lacks SDL_" #name " (SDL 2.0.12 or later needed)"; \
        dlclose(handle);                                                                         \
        return false;                                                                            \
    }
    TAVX_SDL_FUNCTIONS(TAVX_SDL_RESOLVE)
#undef TAVX_SDL_RESOLVE
    sdl = loaded;
    library = handle;
    return true;
}

void* SdlSymbol(const char* name) {
    return library != nullptr ? dlsym(library, name) : nullptr;
}

}  // namespace host
