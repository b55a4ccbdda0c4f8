/*
 * Starts the client's main component in this process and checks what it makes of the stored state
 * file. It checks the window size and Auto button at start and the bounds of its two children. It
 * checks the exact tree written back at quit, and, last, how long the quit itself takes.
 */
#include "HostedClient.h"
#include "shared/PropertyIDs.h"

using namespace std::chrono_literals;

namespace
{
juce::ValueTree masterNode (std::initializer_list<juce::NamedValueSet::NamedValue> properties)
{
    return juce::ValueTree ("masterNode", properties);
}

// One start: the file's bytes to put in place, the size and auto-connection state expected at
// start, and the tree expected in the file after quit.
struct StateCase
{
    const char* what;
    std::optional<juce::MemoryBlock> file; // nothing: no file at all
    int width, height;
    bool autoToggle, autoConnecting;
    juce::ValueTree savedAtQuit;
};

// An empty subclass gives these tests a fixture name of their own over InProcessClient.
class StoredState : public InProcessClient
{
};

TEST_F (StoredState, StartsFromTheFileAndWritesItBackAtQuit)
{
    juce::MemoryBlock garbage (200);
    juce::Random (11).fillBitsRandomly (garbage.getData(), garbage.getSize());

    const juce::ValueTree other ("SomethingElse", { { "colour", "blue" }, { PropertyIDs::windowWidth, 900 } });
    const auto defaults = masterNode ({ { PropertyIDs::windowWidth, 1000 }, { PropertyIDs::windowHeight, 700 } });

    // Worked rows: the other type keeps its type and colour, takes width 900 from the file and
    // gets windowHeight 700 after the properties it had; a width stored as "1200" is written back
    // as the number 1200; an empty stored URL turns the Auto button on but starts no connection.
    const StateCase cases[] = {
        { "no file", std::nullopt, 1000, 700, false, false, defaults },
        // A file that yields no tree starts a fresh one, so the size is remembered again.
        { "empty file", juce::MemoryBlock(), 1000, 700, false, false, defaults },
        { "three zero bytes", juce::MemoryBlock (3, true), 1000, 700, false, false, defaults },
        { "garbage", garbage, 1000, 700, false, false, defaults },
        { "another type with more properties", streamOf (other), 900, 700, false, false,
          juce::ValueTree ("SomethingElse", { { "colour", "blue" }, { PropertyIDs::windowWidth, 900 }, { PropertyIDs::windowHeight, 700 } }) },
        { "a width stored as text", streamOf (masterNode ({ { PropertyIDs::windowWidth, "1200" } })), 1200, 700, false, false,
          masterNode ({ { PropertyIDs::windowWidth, 1200 }, { PropertyIDs::windowHeight, 700 } }) },
        { "an empty stored URL", streamOf (masterNode ({ { PropertyIDs::autoConnectionUrl, "" } })), 1000, 700, true, false,
          masterNode ({ { PropertyIDs::autoConnectionUrl, "" }, { PropertyIDs::windowWidth, 1000 }, { PropertyIDs::windowHeight, 700 } }) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each start begins without the file the previous case's quit wrote.
        home.stateFile().deleteFile();

        if (c.file.has_value())
            home.writeStateFile (*c.file);

        start();
        onClient ([&] (MainComponent& m) {
                      EXPECT_EQ (m.getWidth(), c.width);
                      EXPECT_EQ (m.getHeight(), c.height);
                      EXPECT_EQ (m.sessionControl.autoConnectButton.getToggleState(), c.autoToggle);
                      EXPECT_EQ (m.autoConnecting, c.autoConnecting);
                      EXPECT_TRUE (m.sessionControl.isVisible());
                      EXPECT_FALSE (m.browser.isVisible());
                      // Both children cover the whole component, the browser even while hidden.
                      EXPECT_EQ (m.sessionControl.getBounds(), m.getLocalBounds());
                      EXPECT_EQ (m.browser.getBounds(), m.getLocalBounds()); });

        EXPECT_EQ (home.stateFile().exists(), c.file.has_value()) << "nothing is written before the quit";
        quit();

        EXPECT_TRUE (home.storedState().isEquivalentTo (c.savedAtQuit));
        // A byte comparison, so the order of the properties counts as well as their values.
        EXPECT_EQ (home.readStateFile(), streamOf (c.savedAtQuit)) << "properties in the tree's order";
    }
}

TEST_F (StoredState, ResizingResizesBothChildren)
{
    start();
    onClient ([] (MainComponent& m) {
                  m.setSize (1300, 900);
                  // A resize reaches both children at once, the hidden browser too.
                  EXPECT_EQ (m.sessionControl.getBounds(), juce::Rectangle<int> (1300, 900));
                  EXPECT_EQ (m.browser.getBounds(), juce::Rectangle<int> (1300, 900)); });
}

TEST_F (StoredState, TheDiscoveryThreadStopsAtOnceAtQuit)
{
    start();
    // The client runs for 300 ms before the quit is timed.
    MessageThread::idle (300ms);

    const auto started = std::chrono::steady_clock::now();
    quit();
    // The quit must finish within 2 s.
    EXPECT_LT (std::chrono::steady_clock::now() - started, 2000ms);
}
} // namespace
