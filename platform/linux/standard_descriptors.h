#pragma once

namespace platform {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed. A
// program started with one of them closed would otherwise give that number
// to the next file it opens (a display connection, a bus socket), and text
// meant for standard error would be written into it. Call it first in
// main, before anything opens a file. Nothing is reported: there is nowhere
// to report it to.
void keepStandardDescriptorsOpen() noexcept;

}  // namespace platform
