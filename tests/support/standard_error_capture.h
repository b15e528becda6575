/*
 * Points file descriptor 2 at a temporary file, which catches output from C libraries as well as
 * from the program's own streams. Calling text() ends the capture early.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <unistd.h>

namespace tests::support {

// Whatever the program writes to standard error (file descriptor 2) while
// it lives.
class StandardErrorCapture {
public:
    StandardErrorCapture() : file_(std::tmpfile()), saved_(::dup(2))
    {
        // Text buffered earlier must still reach the old target.
        std::fflush(stderr);
        ::dup2(::fileno(file_), 2);
    }
    ~StandardErrorCapture()
    {
        restore();
        std::fclose(file_);
    }
    QString text()
    {
        restore();
        // Reading from the start lets a repeated call return the same text.
        std::rewind(file_);
        QByteArray all;
        char buffer[4096];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;)
            all.append(buffer, qsizetype(got));
        return QString::fromUtf8(all);
    }

private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        // Marks the descriptor as restored, so the destructor does not repeat it after text().
        saved_ = -1;
    }
    std::FILE* file_;
    int saved_;
};

}  // namespace tests::support
