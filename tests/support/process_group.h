#pragma once

// A child that a test stops (SIGSTOP) starts in a process group of its own.
// Left in the test's group, it would make that group one with a stopped
// process in it; once the group loses its last parent outside it (the
// shell or CI job that started the run ends, or goes to the background),
// the kernel hangs up and continues every process of the group: the stopped
// child wakes or dies, and so do the programs of every test beside it.
// In a group of its own, under the test that started it, it stays stopped
// until the test continues it, and is hung up when the test ends.
#include <QProcess>
#include <unistd.h>

namespace tests::support {

inline void startInOwnProcessGroup(QProcess& process)
{
    process.setChildProcessModifier([] { ::setpgid(0, 0); });
}

}  // namespace tests::support
