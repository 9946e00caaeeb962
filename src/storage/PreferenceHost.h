#pragma once

#include "storage/Preferences.h"

#include <juce_data_structures/juce_data_structures.h>

#include <type_traits>

/** What the preferences need of the plug-in they belong to: the state tree they live on and
    the processor settings they hand over. Storage works against this, not the processor, so
    the storage code never depends on the engine's processor. */
class PreferenceHost
{
public:
    virtual ~PreferenceHost() = default;

    /** The tree the host saves with the project. Never a copy: a host restore assigns a new
        tree, and the preferences must follow it. */
    virtual juce::ValueTree& preferenceState() = 0;

    /** Sets one property of that tree the way the plug-in guards its state against a host
        saving it from another thread at the same moment. */
    virtual void setStateProperty (const juce::Identifier& key, const juce::var& value) = 0;

    virtual void setAudition (AuditionMode mode, AuditionBoost boost, AuditionDuck duck) = 0;
    virtual void setBypassCorrections (bool shouldBypass) = 0;
};

/** Adapts the plug-in's processor (anything with its value-tree state and these setters) to
    `PreferenceHost`, at the place that knows both, without this layer naming the processor. */
template <typename Processor>
class PreferenceHostFor final : public PreferenceHost
{
public:
    explicit PreferenceHostFor (Processor& p)
        : processor (p)
    {
    }

    juce::ValueTree& preferenceState() override { return processor.getValueTreeState().state; }
    void setStateProperty (const juce::Identifier& key, const juce::var& value) override { processor.setStateProperty (key, value); }
    /** The processor's control block keeps the choices as the numbers of its tables. */
    void setAudition (AuditionMode mode, AuditionBoost boost, AuditionDuck duck) override
    {
        processor.setAuditionMode (static_cast<int> (mode));
        processor.setAuditionBoost (static_cast<int> (boost));
        processor.setAuditionDuck (static_cast<int> (duck));
    }
    void setBypassCorrections (bool shouldBypass) override { processor.setBypassCorrections (shouldBypass); }

private:
    Processor& processor;
};
