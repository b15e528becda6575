#pragma once

// Starting a program for a benchmark and waiting for one line from it.

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

// A program started with one of its outputs (STDOUT_FILENO or STDERR_FILENO)
// on a pipe to us, and the environment with `extra` added.
class Spawned {
public:
    Spawned(const std::vector<std::string>& argv, int captured, std::vector<std::string> extra = {})
    {
        std::vector<char*> env;
        for (char** e = environ; *e; ++e)
            env.push_back(*e);
        for (std::string& entry : extra)
            env.push_back(entry.data());
        env.push_back(nullptr);
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        int ends[2];
        if (::pipe(ends) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ends[1], captured);
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        const int failed = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), env.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(ends[1]);
        fd_ = ends[0];
        if (failed) {
            ::close(fd_);
            throw std::runtime_error("cannot start " + argv[0]);
        }
    }
    ~Spawned()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(fd_);
    }
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    // Reads the captured output until a line starting with `prefix`, which
    // goes into `line` when one is given; false on timeout or when the output
    // ends first.
    bool waitForLine(const std::string& prefix, int timeoutMs, std::string* line = nullptr)
    {
        pollfd watch{fd_, POLLIN, 0};
        for (;;) {
            for (std::size_t start = 0, end; (end = seen_.find('\n', start)) != std::string::npos; start = end + 1) {
                if (seen_.compare(start, prefix.size(), prefix) == 0) {
                    if (line)
                        *line = seen_.substr(start, end - start);
                    return true;
                }
            }
            if (::poll(&watch, 1, timeoutMs) != 1)
                return false;
            char buffer[4096];
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            seen_.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // Waits for the end; the exit status (or -1 after a signal) and the peak
    // resident memory in MiB.
    int wait(double& peakMiB)
    {
        int status = 0;
        rusage usage{};
        ::wait4(pid_, &status, 0, &usage);
        pid_ = 0;
        peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void stop(int signal) const { ::kill(pid_, signal); }

private:
    pid_t pid_ = 0;
    int fd_ = -1;
    std::string seen_;
};

}  // namespace bench
