/*
 * Wraps a close-on-exec pipe: stop() writes one byte, and waitForReadable polls the caller's
 * descriptor together with the read end, returning false once that byte is there.
 */
#include "StopPipe.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

StopPipe::StopPipe()
{
    if (pipe2 (ends, O_CLOEXEC) != 0)
        ends[0] = ends[1] = -1;
}

StopPipe::~StopPipe()
{
    for (auto fd : ends)
        if (fd >= 0)
            close (fd);
}

void StopPipe::stop()
{
    [[maybe_unused]] const auto written = write (ends[1], "x", 1);
}

bool StopPipe::waitForReadable (int fd)
{
    for (;;)
    {
        pollfd fds[] = { { fd, POLLIN, 0 }, { ends[0], POLLIN, 0 } };

        if (ends[0] < 0 || (poll (fds, 2, -1) < 0 && errno != EINTR) || fds[1].revents != 0)
            return false;

        if (fds[0].revents != 0)
            return true;
    }
}
