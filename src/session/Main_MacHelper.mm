// The address dialog on macOS: an AppKit alert with a text field, shown as a sheet on the asking
// window when there is one and application-modally otherwise. Compiled with ARC.

#include "Main_MacHelper.h"

#import <AppKit/AppKit.h>

void ShowNativeDialogAndReturnIpOrCancel (const juce::String& message,
                                          std::function<void (const juce::String&)> onAddress,
                                          std::function<void()> onCancel,
                                          juce::ComponentPeer* peer)
{
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        juce::MessageManager::callAsync ([message, onAddress, onCancel, peer]
                                         { ShowNativeDialogAndReturnIpOrCancel (message, onAddress, onCancel, peer); });
        return;
    }

    @autoreleasepool
    {
        NSAlert* alert = [[NSAlert alloc] init];
        [alert setMessageText:[NSString stringWithUTF8String:message.toRawUTF8()]];
        [alert addButtonWithTitle:@"OK"];
        [alert addButtonWithTitle:@"Cancel"];

        NSTextField* field = [[NSTextField alloc] initWithFrame:NSMakeRect (0, 0, 200, 24)];
        [field setPlaceholderString:@"0.0.0.0"];
        [alert setAccessoryView:field];
        [[alert window] setInitialFirstResponder:field];

        auto answer = [alert, field, onAddress, onCancel] (NSModalResponse response)
        {
            if (response == NSAlertFirstButtonReturn)
            {
                if (onAddress != nullptr)
                {
                    const char* text = [[field stringValue] UTF8String];
                    onAddress (text != nullptr ? juce::String::fromUTF8 (text) : juce::String());
                }
            }
            else if (onCancel != nullptr)
            {
                onCancel();
            }
        };

        NSView* view = peer != nullptr ? (__bridge NSView*) peer->getNativeHandle() : nil;
        NSWindow* window = view != nil ? [view window] : nil;

        if (window != nil)
            [alert beginSheetModalForWindow:window completionHandler:^(NSModalResponse response) { answer (response); }];
        else
            answer ([alert runModal]);
    }
}
