#include "MainComponent.h"

#include "../shared/PropertyIDs.h"
#include "AutosaveFile.h"

namespace
{
const juce::Colour backgroundColour { 0xff1e1e1e };
const juce::String backToSelectorFunction { "backToSelectorFunction" };
const juce::String errorMarkerProbe { "!!document.getElementById('quorel-error')" };
} // namespace

MainComponent::MainComponent (DiscoveryListener::Pacing pacingToUse)
    : juce::Thread ("sessionThread"),
      browser (createBrowserOptions()),
      discoverySocket (std::make_unique<juce::DatagramSocket> (true)),
      sessionControl (this),
      pacing (pacingToUse)
{
    masterNode = juce::ValueTree (AutosaveFile::treeType);

    iosLookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colours::silver);
    juce::LookAndFeel::setDefaultLookAndFeel (&iosLookAndFeel);
    iosLookAndFeel.getCurrentColourScheme().setUIColour (juce::LookAndFeel_V4::ColourScheme::widgetBackground, juce::Colour (0xff0f0f0f));

    const auto stateFolder = AutosaveFile::folder();
    stateFolder.createDirectory();
    autosaveFile = stateFolder.getChildFile ("autosave.qrs");

    // A file that yields no tree leaves the fresh tree in place, so the size and the URL are
    // remembered again from this run on.
    if (auto stored = AutosaveFile::read (autosaveFile); stored.isValid())
        masterNode = stored;

    const int width = masterNode.getProperty (PropertyIDs::windowWidth, 1000);
    const int height = masterNode.getProperty (PropertyIDs::windowHeight, 700);

    sessionControl.autoConnectButton.setToggleState (masterNode.hasProperty (PropertyIDs::autoConnectionUrl), juce::dontSendNotification);

    addChildComponent (browser);
    addChildComponent (sessionControl);

    browser.onPageFinished = [this] (const juce::String& url) { checkLoadedPage (url); };
    browser.onNetworkError = [this] (const juce::String&) { handleNetworkError(); };
    browser.onProcessEnded = [this] { handleWebProcessEnded(); };

    discoveryHandOff.onSessionsHeard = [this] (std::vector<QuorelSession> heard) { sessionControl.updateSessions (std::move (heard)); };
    discoveryHandOff.onListeningChanged = [this] (bool listening) { sessionControl.setListening (listening); };

    DiscoveryListener::prepareSocket (*discoverySocket);
    discoverySocket->bindToPort (discoveryPort);
    sessionControl.setListening (DiscoveryListener::isListening (discoverySocket.get()));

    startThread();

    const auto storedUrl = masterNode.getProperty (PropertyIDs::autoConnectionUrl).toString();

    if (storedUrl.isNotEmpty())
    {
        autoConnecting = true;
        sessionControl.setVisible (true);
        juce::MessageManager::callAsync ([safeThis = SafePointer<MainComponent> (this), storedUrl] {
            if (safeThis != nullptr)
                safeThis->startLoad (storedUrl);
        });
    }
    else
    {
        sessionControl.setVisible (true);
    }

    setSize (width, height);
}

MainComponent::~MainComponent()
{
    masterNode.setProperty (PropertyIDs::windowWidth, getWidth(), nullptr);
    masterNode.setProperty (PropertyIDs::windowHeight, getHeight(), nullptr);
    saveMasterNode();

    // The stop request wakes the listener at once.
    stopThread (2000);

    // The look-and-feel is destroyed with the members; nothing may use it as the default then.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
}

//==============================================================================
void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);
}

void MainComponent::resized()
{
    sessionControl.setBounds (0, 0, getWidth(), getHeight());
    browser.setBounds (0, 0, getWidth(), getHeight());
}

void MainComponent::run()
{
    DiscoveryListener listener (*this, discoverySocket, discoveryPort, receiveBuffer, pacing);
    discoveryHandOff.connect (listener);
    listener.run();
}

//==============================================================================
void MainComponent::saveMasterNode()
{
    AutosaveFile::write (masterNode, autosaveFile);
}

void MainComponent::connectToSession (const juce::String& address)
{
    startLoad ("http://" + address + ":" + juce::String (sessionPagePort));
}

void MainComponent::startLoad (const juce::String& url)
{
    loadPending = true;
    ++loadNumber;
    browser.goToURL (url);
}

//==============================================================================
juce::WebBrowserComponent::Options MainComponent::createBrowserOptions()
{
    using Options = juce::WebBrowserComponent::Options;
    Options options;

#if JUCE_WINDOWS
    options = options.withBackend (Options::Backend::webview2)
                  .withWinWebView2Options (Options::WinWebView2().withUserDataFolder (juce::File::getSpecialLocation (juce::File::tempDirectory)));
#endif

    return options.withNativeIntegrationEnabled()
        .withInitialisationData ("app", "true")
        .withNativeFunction (backToSelectorFunction,
                             [this] (const juce::Array<juce::var>&, juce::WebBrowserComponent::NativeFunctionCompletion completion) {
                                 // The call is never completed: the page gets no result for it.
                                 const auto neverCompleted = std::move (completion);
                                 backToSelector();
                             });
}

void MainComponent::checkLoadedPage (const juce::String& url)
{
    // Blank pages and other schemes are not session pages.
    if (! url.startsWith ("http"))
        return;

    // A server's error page (404, 500, ...) is no session page either, whatever it holds.
    const auto status = browser.getLastPageStatusCode();

    browser.evaluateJavascript (errorMarkerProbe,
                                [this, url, status, number = loadNumber] (juce::WebBrowserComponent::EvaluationResult result) {
                                    // The check of a page that another load has replaced since is of no use.
                                    if (number == loadNumber)
                                        pageChecked (url, status, result);
                                });
}

void MainComponent::pageChecked (const juce::String& url, int status, const juce::WebBrowserComponent::EvaluationResult& result)
{
    loadPending = false;

    if (result.getError() != nullptr)
    {
        showSelector();
        return;
    }

    const auto* value = result.getResult();

    if (status >= 400 || (value != nullptr && value->isBool() && (bool) *value))
    {
        showSelector();
        showWarning ("Connection failed", "Quorel Client was not found. Please reinstall Quorel Director.");
        return;
    }

    if (sessionControl.autoConnectButton.getToggleState())
    {
        masterNode.setProperty (PropertyIDs::autoConnectionUrl, url, nullptr);
        saveMasterNode();
    }
    else if (! autoConnecting && masterNode.hasProperty (PropertyIDs::autoConnectionUrl))
    {
        masterNode.removeProperty (PropertyIDs::autoConnectionUrl, nullptr);
        saveMasterNode();
    }

    autoConnecting = false;
    shownPageUrl = url;
    browser.setVisible (true);
    sessionControl.setVisible (false);
}

void MainComponent::handleNetworkError()
{
    loadPending = false;

    if (autoConnecting)
    {
        autoConnecting = false;
        sessionControl.setVisible (true);
        return;
    }

    showWarning ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again.");
}

void MainComponent::handleWebProcessEnded()
{
    // A load under way has failed with its process.
    if (loadPending)
    {
        handleNetworkError();
        return;
    }

    if (! browser.isVisible())
        return;

    // The shown page is gone with its process: it is loaded again once, unless its process
    // ended shortly before as well.
    const auto now = juce::Time::getMillisecondCounter();
    const auto endedRecently = lastShownPageLoss.has_value() && now - *lastShownPageLoss < shownPageLossWindowMs;
    lastShownPageLoss = now;

    if (endedRecently)
    {
        showSelector();
        showWarning ("Connection failed", "Quorel Client could not connect to the Quorel Director session.\n\nPlease try again.");
        return;
    }

    startLoad (shownPageUrl);
}

void MainComponent::backToSelector()
{
    loadPending = false;
    browser.stop();
    browser.setVisible (false);
    sessionControl.setVisible (true);
}

void MainComponent::showSelector()
{
    sessionControl.setVisible (true);
    browser.setVisible (false);
}

void MainComponent::showWarning (const juce::String& title, const juce::String& message)
{
    juce::NativeMessageBox::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, message, nullptr, nullptr);
}
