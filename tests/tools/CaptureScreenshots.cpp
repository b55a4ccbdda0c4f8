// Takes the README's pictures of the real client under the test display: the selector panel
// with three sessions, a session page, and the page of a server that stopped answering.
// Usage: quorel-screenshots <folder>

#include "ClientPicture.h"
#include "DirectorSimulator.h"
#include "RunningClient.h"

#include <iostream>
#include <thread>

using namespace std::chrono_literals;

namespace
{
bool save (X11Screen& screen, juce::Rectangle<int> area, const juce::File& file)
{
    juce::PNGImageFormat png;
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && png.writeImageToStream (screen.capture (area), out);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: quorel-screenshots <folder>\n";
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI framework;
    const juce::File folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    folder.createDirectory();

    TemporaryHome home;
    DirectorSimulator director ({ "--quiet",
                                  "--session", "name=Main Stage,id=main-stage,version=1.4.0",
                                  "--session", "name=Studio B,id=studio-b,version=1.3.2",
                                  "--session", "name=Rehearsal Room,id=rehearsal,version=1.1.0" });
    RunningClient client (home);

    const auto window = client.waitForWindow();

    if (! window.has_value())
    {
        std::cerr << "the client's window did not appear\n";
        return 1;
    }

    // Three rows heard, the first one selected (its version and address show under the list).
    std::this_thread::sleep_for (2500ms);
    client.click (ClientPicture::firstRow);
    std::this_thread::sleep_for (500ms);
    client.click ({ 880, 650 }); // the mouse away from the buttons
    std::this_thread::sleep_for (500ms);
    const auto panelSaved = save (client.screen, window->bounds, folder.getChildFile ("selector.png"));

    client.click (ClientPicture::connectButton);
    director.waitForEvent ("page-report", 15s);
    std::this_thread::sleep_for (1s);
    const auto pageSaved = save (client.screen, window->bounds, folder.getChildFile ("session-page.png"));

    director.command ("http off");
    director.waitForEvent ("http-stopped", 5s);
    std::this_thread::sleep_for (3s);
    const auto lostSaved = save (client.screen, window->bounds, folder.getChildFile ("connection-lost.png"));

    // Back on the panel, connecting to a server that does not answer.
    client.click (ClientPicture::stripSessionsButton);
    director.command ("http hang");
    director.waitForEvent ("http-listening", 5s, [] (const juce::var& e) { return e["mode"] == "hang"; });
    client.click (ClientPicture::connectButton);
    director.waitForEvent ("http-connection-held", 5s);
    client.click ({ 880, 650 });
    std::this_thread::sleep_for (500ms);
    const auto connectingSaved = save (client.screen, window->bounds, folder.getChildFile ("connecting.png"));

    client.quit();

    std::cout << "saved selector.png, session-page.png, connection-lost.png and connecting.png in " << folder.getFullPathName() << "\n";
    return panelSaved && pageSaved && lostSaved && connectingSaved ? 0 : 1;
}
