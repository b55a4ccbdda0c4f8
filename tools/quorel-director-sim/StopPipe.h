#pragma once

// Lets a thread that waits for a file descriptor be told to stop: it waits for the descriptor and
// this pipe together, and stop() makes the pipe readable.
class StopPipe final
{
public:
    StopPipe();
    ~StopPipe();

    void stop();

    // Waits until fd can be read; false once stop() was called (or waiting failed).
    bool waitForReadable (int fd);

    StopPipe (const StopPipe&) = delete;
    StopPipe& operator= (const StopPipe&) = delete;

private:
    int ends[2] = { -1, -1 };
};
