#include "ParentChannel.h"

#include <glib-unix.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

ParentChannel::ParentChannel (int inputFd, int outputFd)
    : input (inputFd), output (outputFd)
{
    // Neither pipe may reach the engine's own processes: the client would never see this
    // process end while one of them held its end.
    fcntl (input, F_SETFD, FD_CLOEXEC);
    fcntl (output, F_SETFD, FD_CLOEXEC);
    fcntl (input, F_SETFL, fcntl (input, F_GETFL) | O_NONBLOCK);
}

ParentChannel::~ParentChannel()
{
    if (source != 0)
        g_source_remove (source);

    close (input);
    close (output);
}

void ParentChannel::start()
{
    source = g_unix_fd_add (input, (GIOCondition) (G_IO_IN | G_IO_HUP | G_IO_ERR), readable, this);
}

gboolean ParentChannel::readable (gint, GIOCondition, gpointer self)
{
    auto& channel = *static_cast<ParentChannel*> (self);

    if (channel.readWhatIsThere())
        return G_SOURCE_CONTINUE;

    channel.source = 0;
    channel.lose();
    return G_SOURCE_REMOVE;
}

bool ParentChannel::readWhatIsThere()
{
    char buffer[65536];

    for (;;)
    {
        const auto count = read (input, buffer, sizeof (buffer));

        if (count > 0)
        {
            if (! reader.add (buffer, (size_t) count))
                return false;

            // A message may end the child (quit): the rest is not read then.
            while (auto message = reader.next())
            {
                if (onMessage != nullptr)
                    onMessage (*message);

                if (gone)
                    return true;
            }

            continue;
        }

        if (count < 0 && errno == EINTR)
            continue;

        return count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

void ParentChannel::send (const WebViewMessage& message)
{
    if (gone)
        return;

    const auto frame = message.encode();

    // A report that cannot be put into a message (text that is not UTF-8, too large) is dropped;
    // the reports that must arrive are made so that they always can.
    if (frame.empty())
        return;

    for (size_t written = 0; written < frame.size();)
    {
        const auto count = write (output, frame.data() + written, frame.size() - written);

        if (count > 0)
            written += (size_t) count;
        else if (count < 0 && errno == EINTR)
            continue;
        else
            return lose();
    }
}

void ParentChannel::log (const char* level, const std::string& text)
{
    send ({ WebViewKind::log, { level, text } });
}

void ParentChannel::lose()
{
    if (std::exchange (gone, true))
        return;

    if (onGone != nullptr)
        onGone();
}
