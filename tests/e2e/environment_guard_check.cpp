// The guard's own check: a program that changes its environment once with
// one thread, which must not be recorded, then twice with two, which must.
#include <atomic>
#include <cstdlib>
#include <thread>

int main()
{
    ::setenv("GUARD_ONE_THREAD", "1", 1);
    std::atomic<bool> done = false;
    std::thread waiting([&done] {
        while (!done)
            std::this_thread::yield();
    });
    ::setenv("GUARD_TWO_THREADS", "1", 1);
    ::unsetenv("GUARD_TWO_THREADS");
    done = true;
    waiting.join();
}
