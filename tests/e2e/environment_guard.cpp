// Preloaded into a program: records every change of the environment that
// the program's own code makes (not a library's: the toolkit makes its own)
// while the process has more than one thread, since glibc's getenv is not
// safe against a setenv, unsetenv or putenv made meanwhile.
//
//   LD_PRELOAD=libenvironment_guard.so ENVIRONMENT_GUARD_LOG=FILE program
//
// Each such change adds a line to FILE: the function, the variable and the
// number of threads.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

template <typename Function>
Function real(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

link_map* programMap()
{
    static link_map* const map = [] {
        link_map* found = nullptr;
        if (void* program = ::dlopen(nullptr, RTLD_NOW | RTLD_NOLOAD))
            ::dlinfo(program, RTLD_DI_LINKMAP, &found);
        return found;
    }();
    return map;
}

bool inProgram(const void* caller)
{
    Dl_info info;
    link_map* map = nullptr;
    return ::dladdr1(caller, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map && map == programMap();
}

int threads()
{
    const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    char text[4096] = {};
    const ssize_t got = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
    if (fd >= 0)
        ::close(fd);
    const char* line = got > 0 ? std::strstr(text, "\nThreads:") : nullptr;
    return line ? std::atoi(line + std::strlen("\nThreads:")) : 0;
}

void check(const void* caller, const char* function, const char* variable)
{
    if (!inProgram(caller))
        return;
    const int count = threads();
    if (count <= 1)
        return;
    const char* log = ::secure_getenv("ENVIRONMENT_GUARD_LOG");
    if (!log)
        return;
    const std::string line =
        std::string(function) + " " + (variable ? variable : "") + " with " + std::to_string(count) + " threads\n";
    const int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
        (void)!::write(fd, line.data(), line.size());
        ::close(fd);
    }
}

}  // namespace

extern "C" {

int setenv(const char* name, const char* value, int overwrite)
{
    check(__builtin_return_address(0), "setenv", name);
    static const auto next = real<int (*)(const char*, const char*, int)>("setenv");
    return next(name, value, overwrite);
}

int unsetenv(const char* name)
{
    check(__builtin_return_address(0), "unsetenv", name);
    static const auto next = real<int (*)(const char*)>("unsetenv");
    return next(name);
}

int putenv(char* entry)
{
    check(__builtin_return_address(0), "putenv", entry);
    static const auto next = real<int (*)(char*)>("putenv");
    return next(entry);
}

int clearenv()
{
    check(__builtin_return_address(0), "clearenv", nullptr);
    static const auto next = real<int (*)()>("clearenv");
    return next();
}
}
