#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Decides once, at construction, whether this plug-in instance is the one that may process.

    Two layers, because a POSIX file lock belongs to a process, not to an object: a second
    instance in the same host process would "get" the system-wide lock too, and closing its
    descriptor would drop the first instance's lock as well. So an instance first claims a
    process-wide flag; only the holder of that flag touches the system-wide lock, which then
    decides between processes. An instance that loses either race stays silent for its whole
    life, even after the holder is gone; one constructed after the holder is gone claims anew. */
class SingleInstanceClaim
{
public:
    static constexpr const char* kLockName = "Nimbrel.Sonvel.SingleInstance";

    SingleInstanceClaim();
    ~SingleInstanceClaim();

    bool isHeld() const noexcept { return held; }

private:
    std::unique_ptr<juce::InterProcessLock> systemLock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (SingleInstanceClaim)
};
