#include "FontWarmUp.h"

#include <dlfcn.h>
#include <thread>

namespace app {

namespace {

// Joined at the latest when the program ends: a joinable thread must not be destroyed.
struct Joined {
    std::thread thread;
    ~Joined()
    {
        if (thread.joinable())
            thread.join();
    }
};

std::thread& warmUp()
{
    static Joined joined;
    return joined.thread;
}

} // namespace

void startFontWarmUp()
{
    // Qt's GUI library has loaded fontconfig already; with another font back end there is no
    // such library loaded and nothing to do.
    void* library = ::dlopen("libfontconfig.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    auto init = reinterpret_cast<Init>(::dlsym(library, "FcInit"));
    if (!init || warmUp().joinable()) {
        ::dlclose(library);
        return;
    }
    // FcInit keeps the configuration in an atomic pointer, so reading it here is safe; the GUI
    // thread only has to wait for it instead of reading it a second time.
    warmUp() = std::thread([init, library] {
        init();
        ::dlclose(library);
    });
}

void waitForFonts()
{
    if (warmUp().joinable())
        warmUp().join();
}

} // namespace app
