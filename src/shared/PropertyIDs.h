#pragma once

#include <juce_core/juce_core.h>

#if JUCE_MODULE_AVAILABLE_juce_graphics
#    include <juce_graphics/juce_graphics.h>
#endif

// Names of the stored-state tree's properties. Every file that reads or writes the tree takes its
// identifiers from here.
namespace PropertyIDs
{
inline const juce::Identifier windowWidth { "windowWidth" };
inline const juce::Identifier windowHeight { "windowHeight" };
inline const juce::Identifier autoConnectionUrl { "autoConnectionUrl" };
} // namespace PropertyIDs

// The 30 characters with which every session announcement begins.
inline const juce::String quorelSessionCheck { "QuorelDirectorSession_________" };

#if JUCE_MODULE_AVAILABLE_juce_graphics
// Fill of every selector-panel button whose toggle state is on.
inline const juce::Colour toggleOnColour { 0xff2d5bc1 };
#endif
