#include "RunningClient.h"

#include <juce_data_structures/juce_data_structures.h>

#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

RunningClient::RunningClient (const TemporaryHome& home, const std::string& program)
    : screen(), process ({ { program }, { { "HOME", home.folder().getFullPathName().toStdString() } } })
{
}

std::optional<X11Screen::Window> RunningClient::waitForWindow (int timeoutMs)
{
    return screen.waitForWindow ("Quorel Client", process.pid(), timeoutMs);
}

bool RunningClient::listensOnUdpPort (int port) const
{
    std::set<std::string> inodes;
    const auto fdFolder = "/proc/" + std::to_string (process.pid()) + "/fd";

    if (auto* folder = opendir (fdFolder.c_str()))
    {
        while (auto* entry = readdir (folder))
        {
            char target[256] = {};
            const auto length = readlink ((fdFolder + "/" + entry->d_name).c_str(), target, sizeof (target) - 1);
            const std::string link (target, length > 0 ? (size_t) length : 0);

            if (link.rfind ("socket:[", 0) == 0)
                inodes.insert (link.substr (8, link.size() - 9));
        }

        closedir (folder);
    }

    std::ifstream table ("/proc/net/udp");
    std::string line;
    std::getline (table, line); // the heading

    while (std::getline (table, line))
    {
        std::istringstream fields (line);
        std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;

        const auto localPort = std::stoi (local.substr (local.find (':') + 1), nullptr, 16);

        if (localPort == port && inodes.count (inode) > 0)
            return true;
    }

    return false;
}

juce::ValueTree storedState (const TemporaryHome& home)
{
    const auto bytes = home.readStateFile();
    return juce::ValueTree::readFromData (bytes.getData(), bytes.getSize());
}

void storeState (const TemporaryHome& home, const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    home.writeStateFile (out.getMemoryBlock());
}
